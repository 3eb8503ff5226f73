#pragma once
// The diagnostics target of ConversionResult::Check: the ODBC layer's diagnostics manager, or any object that
// turns posted conversion problems into diagnostic records. Each PostError adds one error record and each
// PostWarning one warning record, built from exactly what it is given; implementations do their own locking.

#include "Support/Exceptions/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SQLState.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velmo::Support
{
class IWarningListener
{
  public:
    virtual ~IWarningListener() = default;

    virtual std::string GetLocale() const = 0;

    virtual void PostError(const ErrorException& in_exception) = 0;

    // Custom SQLSTATE, message key of a component.
    virtual void PostError(const SQLState& in_sqlState, std::int32_t in_componentId,
                           const velmo_wstring& in_messageKey, velmo_row_t in_rowNumber,
                           std::int32_t in_columnNumber) = 0;

    virtual void PostError(const SQLState& in_sqlState, std::int32_t in_componentId,
                           const velmo_wstring& in_messageKey,
                           const std::vector<velmo_wstring>& in_messageParams, velmo_row_t in_rowNumber,
                           std::int32_t in_columnNumber) = 0;

    // Diagnostic state, message key of a component.
    virtual void PostError(DiagState in_diagState, std::int32_t in_componentId,
                           const velmo_wstring& in_messageKey, velmo_row_t in_rowNumber,
                           std::int32_t in_columnNumber) = 0;

    virtual void PostError(DiagState in_diagState, std::int32_t in_componentId,
                           const velmo_wstring& in_messageKey,
                           const std::vector<velmo_wstring>& in_messageParams, velmo_row_t in_rowNumber,
                           std::int32_t in_columnNumber) = 0;

    // Ready message texts with a native error code.
    virtual void PostError(PreformattedTag, const SQLState& in_sqlState, std::int32_t in_nativeErrorCode,
                           const velmo_wstring& in_messageText, velmo_row_t in_rowNumber,
                           std::int32_t in_columnNumber) = 0;

    virtual void PostError(PreformattedTag, DiagState in_diagState, std::int32_t in_nativeErrorCode,
                           const velmo_wstring& in_messageText, velmo_row_t in_rowNumber,
                           std::int32_t in_columnNumber) = 0;

    // Ready message texts with a native error code; a custom SQLSTATE is posted with DiagState 01000.
    virtual void PostWarning(PreformattedTag, const SQLState& in_sqlState, std::int32_t in_nativeErrorCode,
                             const velmo_wstring& in_messageText, velmo_row_t in_rowNumber,
                             std::int32_t in_columnNumber) = 0;

    virtual void PostWarning(PreformattedTag, DiagState in_diagState, std::int32_t in_nativeErrorCode,
                             const velmo_wstring& in_messageText, velmo_row_t in_rowNumber,
                             std::int32_t in_columnNumber) = 0;

    // The exception's diagnostic, row and column as a warning, with the given SQLSTATE or diagnostic state in
    // place of the exception's own.
    virtual void PostWarning(const ErrorException& in_exception, const SQLState& in_sqlState) = 0;

    virtual void PostWarning(const ErrorException& in_exception, DiagState in_diagState) = 0;

    // Custom SQLSTATE (DiagState 01000) or diagnostic state, message key of a component, with parameters.
    virtual void PostWarning(const SQLState& in_sqlState, std::int32_t in_componentId,
                             const velmo_wstring& in_messageKey,
                             const std::vector<velmo_wstring>& in_messageParams, velmo_row_t in_rowNumber,
                             std::int32_t in_columnNumber) = 0;

    virtual void PostWarning(DiagState in_diagState, std::int32_t in_componentId,
                             const velmo_wstring& in_messageKey,
                             const std::vector<velmo_wstring>& in_messageParams, velmo_row_t in_rowNumber,
                             std::int32_t in_columnNumber) = 0;

    // The same without parameters.
    virtual void PostWarning(const SQLState& in_sqlState, std::int32_t in_componentId,
                             const velmo_wstring& in_messageKey, velmo_row_t in_rowNumber,
                             std::int32_t in_columnNumber) = 0;

    virtual void PostWarning(DiagState in_diagState, std::int32_t in_componentId,
                             const velmo_wstring& in_messageKey, velmo_row_t in_rowNumber,
                             std::int32_t in_columnNumber) = 0;

    virtual void SetLocale(const std::string& in_locale) = 0;
};
} // namespace Velmo::Support
