#pragma once
// Builds the parameter vector of a diagnostic in place, one literal parameter per AddParameter.

#include "Support/Exceptions/LocalizableString.h"
#include "Support/PlatformAbstraction/EncodingType.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Velmo::Support
{
class LocalizableStringVecBuilder
{
  public:
    // Reserves exactly in_count elements; a count above 536870911 throws std::length_error "vector too long".
    explicit LocalizableStringVecBuilder(std::size_t in_count);

    // Narrow text in the application encoding.
    LocalizableStringVecBuilder& AddParameter(const std::string& in_string);
    LocalizableStringVecBuilder& AddParameter(const char* in_string);
    // UTF-16 text.
    LocalizableStringVecBuilder& AddParameter(const std::u16string& in_string);
    // The platform's wide text (UTF-32 here).
    LocalizableStringVecBuilder& AddParameter(const std::wstring& in_string);
    // in_lengthInBytes bytes (or VELMO_NTS) in the given encoding.
    LocalizableStringVecBuilder& AddParameter(const char* in_buffer, std::int32_t in_lengthInBytes,
                                              EncodingType in_encoding);
    // UTF-16 text of in_length code units, or up to its terminating zero with VELMO_NTS.
    LocalizableStringVecBuilder& AddParameter(const char16_t* in_buffer, std::int32_t in_length);
    LocalizableStringVecBuilder& AddParameter(velmo_wstring in_string);
    LocalizableStringVecBuilder& AddParameter(LocalizableString&& in_string);
    LocalizableStringVecBuilder& AddParameter(const LocalizableString& in_string);

    // Hands the vector over; the builder is empty afterwards.
    std::vector<LocalizableString> GetParameters() { return std::move(m_parameters); }

  private:
    std::vector<LocalizableString> m_parameters;
};
} // namespace Velmo::Support

#define KEL_LOCALIZABLE_STRING_VEC1(p1)                                                                      \
    ::Velmo::Support::LocalizableStringVecBuilder(1).AddParameter(p1).GetParameters()
#define KEL_LOCALIZABLE_STRING_VEC2(p1, p2)                                                                  \
    ::Velmo::Support::LocalizableStringVecBuilder(2).AddParameter(p1).AddParameter(p2).GetParameters()
#define KEL_LOCALIZABLE_STRING_VEC3(p1, p2, p3)                                                              \
    ::Velmo::Support::LocalizableStringVecBuilder(3)                                                         \
        .AddParameter(p1)                                                                                    \
        .AddParameter(p2)                                                                                    \
        .AddParameter(p3)                                                                                    \
        .GetParameters()
#define KEL_LOCALIZABLE_STRING_VEC4(p1, p2, p3, p4)                                                          \
    ::Velmo::Support::LocalizableStringVecBuilder(4)                                                         \
        .AddParameter(p1)                                                                                    \
        .AddParameter(p2)                                                                                    \
        .AddParameter(p3)                                                                                    \
        .AddParameter(p4)                                                                                    \
        .GetParameters()
#define KEL_LOCALIZABLE_STRING_VEC5(p1, p2, p3, p4, p5)                                                      \
    ::Velmo::Support::LocalizableStringVecBuilder(5)                                                         \
        .AddParameter(p1)                                                                                    \
        .AddParameter(p2)                                                                                    \
        .AddParameter(p3)                                                                                    \
        .AddParameter(p4)                                                                                    \
        .AddParameter(p5)                                                                                    \
        .GetParameters()
#define KEL_LOCALIZABLE_STRING_VEC6(p1, p2, p3, p4, p5, p6)                                                  \
    ::Velmo::Support::LocalizableStringVecBuilder(6)                                                         \
        .AddParameter(p1)                                                                                    \
        .AddParameter(p2)                                                                                    \
        .AddParameter(p3)                                                                                    \
        .AddParameter(p4)                                                                                    \
        .AddParameter(p5)                                                                                    \
        .AddParameter(p6)                                                                                    \
        .GetParameters()
#define KEL_LOCALIZABLE_STRING_VEC7(p1, p2, p3, p4, p5, p6, p7)                                              \
    ::Velmo::Support::LocalizableStringVecBuilder(7)                                                         \
        .AddParameter(p1)                                                                                    \
        .AddParameter(p2)                                                                                    \
        .AddParameter(p3)                                                                                    \
        .AddParameter(p4)                                                                                    \
        .AddParameter(p5)                                                                                    \
        .AddParameter(p6)                                                                                    \
        .AddParameter(p7)                                                                                    \
        .GetParameters()
