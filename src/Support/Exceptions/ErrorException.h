#pragma once
// Root of every exception the driver reports to an application. It carries no finished message: a diagnostic
// state, an optional custom SQLSTATE, a localizable diagnostic (component, key, parameters) and the row and
// column of the failure. The text is produced late, in the locale of whoever reports it, through a message
// source.

#include "Support/Exceptions/DiagState.h"
#include "Support/Exceptions/IMessageSource.h"
#include "Support/Exceptions/LocalizableDiagnostic.h"
#include "Support/Exceptions/SQLState.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/SharedPtr.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace Velmo::Support
{
// The ODBC row-number type: signed, as wide as a pointer.
using velmo_row_t = std::intptr_t;

// Selects the constructors that take a ready message text instead of a message key.
struct PreformattedTag
{
    explicit PreformattedTag() = default;
};
inline constexpr PreformattedTag PREFORMATTED{};

class ErrorException : public std::exception
{
  public:
    // What an exception has already worked out about its text. Never modified once published: filling
    // something in builds a new cache and replaces the exception's pointer.
    struct MessageCache
    {
        std::int32_t m_nativeErrorCode = 0;
        // UTF-8; empty when not built.
        std::string m_narrowText;
        // Null when no message was loaded.
        velmo_wstring m_wideText;
        // The parameters as texts; empty when not converted.
        std::vector<velmo_wstring> m_paramTexts;
        // The cache this one replaced, kept alive so that what() pointers and the references handed out by
        // GetMessageKeyOrText and GetMessageParams stay valid while the exception lives.
        std::shared_ptr<const MessageCache> m_previous;
    };

    // 1. Custom state, key of a component with literal parameters; diag state DIAG_GENERAL_ERROR.
    ErrorException(const SQLState& in_customState, std::int32_t in_componentId,
                   const velmo_wstring& in_messageKey, const std::vector<velmo_wstring>& in_messageParams,
                   velmo_row_t in_rowNumber = -1, std::int32_t in_columnNumber = -1);

    // 2. The same without parameters.
    ErrorException(const SQLState& in_customState, std::int32_t in_componentId,
                   const velmo_wstring& in_messageKey, velmo_row_t in_rowNumber = -1,
                   std::int32_t in_columnNumber = -1);

    // 3. Diag state, key of a component with literal parameters.
    ErrorException(DiagState in_diagState, std::int32_t in_componentId, const velmo_wstring& in_messageKey,
                   const std::vector<velmo_wstring>& in_messageParams, velmo_row_t in_rowNumber = -1,
                   std::int32_t in_columnNumber = -1);

    // 4. The same without parameters.
    ErrorException(DiagState in_diagState, std::int32_t in_componentId, const velmo_wstring& in_messageKey,
                   velmo_row_t in_rowNumber = -1, std::int32_t in_columnNumber = -1);

    // 5. Diag state and a diagnostic, whose implementation the exception shares.
    ErrorException(DiagState in_diagState, LocalizableDiagnostic in_diagnostic, velmo_row_t in_rowNumber = -1,
                   std::int32_t in_columnNumber = -1);

    // 6. Custom state and a ready text with its native error code; diag state DIAG_GENERAL_ERROR.
    ErrorException(PreformattedTag, const SQLState& in_customState, std::int32_t in_nativeErrorCode,
                   velmo_wstring in_messageText, velmo_row_t in_rowNumber = -1,
                   std::int32_t in_columnNumber = -1);

    // 7. Diag state and a ready text with its native error code.
    ErrorException(PreformattedTag, DiagState in_diagState, std::int32_t in_nativeErrorCode,
                   velmo_wstring in_messageText, velmo_row_t in_rowNumber = -1,
                   std::int32_t in_columnNumber = -1);

    // Copies share the diagnostic and the message cache.
    ErrorException(const ErrorException& in_other) = default;
    ErrorException& operator=(const ErrorException& in_other) = default;
    ~ErrorException() override;

    // The UTF-8 text, valid as long as this exception and its cache live.
    const char* what() const noexcept override;

    DiagState GetDiagState() const { return m_diagState; }
    SQLState GetCustomState() const { return m_customState; }
    bool HasCustomState() const { return m_customState.IsSet(); }
    velmo_row_t GetRowNumber() const { return m_rowNumber; }
    std::int32_t GetColumnNumber() const { return m_columnNumber; }

    // Store the value when the field is unknown (-1) or when in_overwrite is set.
    void SetRowNumber(velmo_row_t in_rowNumber, bool in_overwrite = false);
    void SetColumnNumber(std::int32_t in_columnNumber, bool in_overwrite = false);

    // 0 for a ready-text diagnostic.
    std::int32_t GetComponentId() const;

    const LocalizableDiagnostic& GetDiagnostic() const { return m_diagnostic; }

    // The loaded text when one is cached, else the key (the text itself for a ready-text diagnostic).
    const velmo_wstring& GetMessageKeyOrText() const;
    velmo_wstring GetMessageKeyOrTextCopy() const { return GetMessageKeyOrText(); }

    bool HasMessageParams() const;

    // True for the ready-text constructors.
    bool HasPreformattedMessage() const { return m_diagnostic.IsPreformatted(); }

    // The parameters' own texts, in order.
    const std::vector<velmo_wstring>& GetMessageParams() const;

    // True when GetMessageText can answer without a message source.
    bool IsMessageAvailable() const;

    // The message text in the locale. A ready text is returned as it is; a key is loaded once (a null source
    // caches a fixed complaint) and the cached text is returned from then on whatever the arguments.
    velmo_wstring GetMessageText(IMessageSource* in_messageSource, const std::string& in_locale) const;
    velmo_wstring GetMessageText(SharedPtr<IMessageSource> in_messageSource,
                                 const std::string& in_locale) const;

    // The native error code that came with the loaded text (0 before any load).
    std::int32_t GetNativeErrorCode() const { return m_messageCache->m_nativeErrorCode; }

    // The text for traces and logs.
    velmo_wstring ToString() const;

    // The exception being handled as an ErrorException (only inside a handler).
    static ErrorException GetCurrentExceptionAsErrorException(std::int32_t in_nativeErrorCode = 0);

  private:
    static std::shared_ptr<const MessageCache> GetEmptyCache();

    DiagState m_diagState;
    SQLState m_customState;
    LocalizableDiagnostic m_diagnostic;
    velmo_row_t m_rowNumber;
    std::int32_t m_columnNumber;
    mutable std::shared_ptr<const MessageCache> m_messageCache;
};

// The exception being handled as a diagnostic (only inside a handler).
LocalizableDiagnostic GetCurrentExceptionAsLocalizableDiagnostic(std::int32_t in_nativeErrorCode = 0);

// The text of the exception being handled (only inside a handler); without a source, the exception's own
// text.
velmo_wstring GetCurrentExceptionMessage();
velmo_wstring GetCurrentExceptionMessage(IMessageSource* in_messageSource, const std::string& in_locale);
} // namespace Velmo::Support
