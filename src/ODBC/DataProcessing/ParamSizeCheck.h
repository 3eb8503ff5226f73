#pragma once
// Holds a value of a character or binary parameter to the size the application declared for the parameter
// (ImplParamDescriptorRecord::GetDeclaredSize): characters for a character type, counted in the encoding of
// the converted value (UTF-8, UTF-16 and UTF-32 code points; code units in other encodings), bytes for a
// binary type. Whole values and values sent in pieces keep to the same rule: the counts of the pieces of a
// value add up to the count of the value.

#include "Support/PlatformAbstraction/EncodingType.h"

#include <cstdint>
#include <limits>

namespace Velmo::Support
{
class SqlData;
}

namespace Velmo::ODBC
{
class ImplParamSource;

class ParamSizeCheck
{
  public:
    // No limit.
    ParamSizeCheck() = default;
    // For the values of the parameter that the source describes.
    explicit ParamSizeCheck(ImplParamSource& in_source);

    // A new value of the same parameter.
    void Restart()
    {
        m_total = 0;
        m_totalBytes = 0;
    }

    // Counts data converted into the parameter's type, the value's next piece; false once the value has
    // passed the size.
    bool Add(const Support::SqlData& in_converted);

  private:
    static constexpr std::uint64_t UNLIMITED = std::numeric_limits<std::uint64_t>::max();

    std::uint64_t m_maximum = UNLIMITED;
    bool m_isCountingCharacters = false;
    Support::EncodingType m_encoding = Support::ENC_UTF8;
    // What the value has used of the size, and its converted bytes so far.
    std::uint64_t m_total = 0;
    std::uint64_t m_totalBytes = 0;
};
} // namespace Velmo::ODBC
