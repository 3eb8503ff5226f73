#pragma once
// A message key of a component with its parameters, or a ready text with a native error code. The text of a
// key is produced only when someone asks for it, in their locale, through a message source.

#include "Support/Exceptions/LocalizableString.h"
#include "Support/Exceptions/LocalizableStringVecBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velmo::Support
{
class LocalizableDiagnostic : public LocalizableString
{
  public:
    // What every diagnostic implementation answers (key-based or ready text).
    class Impl : public LocalizableString::Impl
    {
      public:
        // The message text in the locale; also yields the native error code.
        virtual velmo_wstring GetMessage(IMessageSource* in_messageSource, const std::string& in_locale,
                                         std::int32_t& out_nativeErrorCode) const = 0;

        // 0 for a ready text.
        virtual std::int32_t GetComponentId() const = 0;

        // The key; the text itself for a ready text.
        virtual const velmo_wstring& GetMessageKey() const = 0;

        virtual const std::vector<LocalizableString>& GetParameters() const = 0;

        // The native error code known without a message source: only a ready text has one; asking a key-based
        // diagnostic is a programming error that ends the process.
        virtual std::int32_t GetNativeErrorCode() const = 0;

        // The native error code, asking the source when need be.
        virtual std::int32_t GetNativeErrorCode(IMessageSource* in_messageSource) const = 0;

        virtual bool IsPreformatted() const = 0;
    };

    // A key with literal parameters, each a copy of the given text, in order.
    LocalizableDiagnostic(std::int32_t in_componentId, velmo_wstring in_messageKey,
                          const std::vector<velmo_wstring>& in_parameters);

    // A key with the given parameters, moved in (the form the throw sites use).
    LocalizableDiagnostic(std::int32_t in_componentId, velmo_wstring in_messageKey,
                          std::vector<LocalizableString> in_parameters);

    // A ready text with its native error code.
    LocalizableDiagnostic(velmo_wstring in_messageText, std::int32_t in_nativeErrorCode);

    // Shares the given diagnostic implementation, which must not be null.
    explicit LocalizableDiagnostic(Impl* in_impl);

    LocalizableDiagnostic(const LocalizableDiagnostic& in_other) = default;
    LocalizableDiagnostic& operator=(const LocalizableDiagnostic& in_other) = default;
    ~LocalizableDiagnostic() override = default;

    bool IsDiagnostic() const override { return true; }
    virtual bool IsPreformatted() const;

    std::int32_t GetComponentId() const;
    const velmo_wstring& GetMessageKey() const;
    const std::vector<LocalizableString>& GetParameters() const;
    velmo_wstring GetMessage(IMessageSource* in_messageSource, const std::string& in_locale,
                             std::int32_t& out_nativeErrorCode) const;
    std::int32_t GetNativeErrorCode() const;
    std::int32_t GetNativeErrorCode(IMessageSource* in_messageSource) const;

  private:
    const Impl& GetImpl() const;
};
} // namespace Velmo::Support

// A diagnostic of a key with zero to six parameters (each anything LocalizableStringVecBuilder::AddParameter
// takes).
#define KEL_LOCALIZABLE_DIAG(componentId, messageKey)                                                        \
    ::Velmo::Support::LocalizableDiagnostic((componentId), ::Velmo::Support::velmo_wstring(messageKey),      \
                                            std::vector<::Velmo::Support::LocalizableString>())
#define KEL_LOCALIZABLE_DIAG1(componentId, messageKey, p1)                                                   \
    ::Velmo::Support::LocalizableDiagnostic((componentId), ::Velmo::Support::velmo_wstring(messageKey),      \
                                            KEL_LOCALIZABLE_STRING_VEC1(p1))
#define KEL_LOCALIZABLE_DIAG2(componentId, messageKey, p1, p2)                                               \
    ::Velmo::Support::LocalizableDiagnostic((componentId), ::Velmo::Support::velmo_wstring(messageKey),      \
                                            KEL_LOCALIZABLE_STRING_VEC2(p1, p2))
#define KEL_LOCALIZABLE_DIAG3(componentId, messageKey, p1, p2, p3)                                           \
    ::Velmo::Support::LocalizableDiagnostic((componentId), ::Velmo::Support::velmo_wstring(messageKey),      \
                                            KEL_LOCALIZABLE_STRING_VEC3(p1, p2, p3))
#define KEL_LOCALIZABLE_DIAG4(componentId, messageKey, p1, p2, p3, p4)                                       \
    ::Velmo::Support::LocalizableDiagnostic((componentId), ::Velmo::Support::velmo_wstring(messageKey),      \
                                            KEL_LOCALIZABLE_STRING_VEC4(p1, p2, p3, p4))
#define KEL_LOCALIZABLE_DIAG5(componentId, messageKey, p1, p2, p3, p4, p5)                                   \
    ::Velmo::Support::LocalizableDiagnostic((componentId), ::Velmo::Support::velmo_wstring(messageKey),      \
                                            KEL_LOCALIZABLE_STRING_VEC5(p1, p2, p3, p4, p5))
#define KEL_LOCALIZABLE_DIAG6(componentId, messageKey, p1, p2, p3, p4, p5, p6)                               \
    ::Velmo::Support::LocalizableDiagnostic((componentId), ::Velmo::Support::velmo_wstring(messageKey),      \
                                            KEL_LOCALIZABLE_STRING_VEC6(p1, p2, p3, p4, p5, p6))
