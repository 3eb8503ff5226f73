#pragma once
// The exceptions of the DSI layer. DSIException is an ErrorException of the DSI component (DSI_ERROR) with no
// data of its own; the subclasses only tell a catcher which kind of refusal it is.

#include "Support/Exceptions/ErrorException.h"

#include <cstdint>
#include <vector>

namespace Velmo::DSI
{
using Support::DiagState;
using Support::velmo_row_t;
using Support::velmo_wstring;

class DSIException : public Support::ErrorException
{
  public:
    // Diag state DIAG_GENERAL_ERROR and a diagnostic of the caller's making.
    explicit DSIException(Support::LocalizableDiagnostic in_diagnostic);

    DSIException(DiagState in_diagState, Support::LocalizableDiagnostic in_diagnostic);

    // A key of the DSI component with literal parameters.
    DSIException(DiagState in_diagState, const velmo_wstring& in_messageKey,
                 const std::vector<velmo_wstring>& in_messageParams, velmo_row_t in_rowNumber = -1,
                 std::int32_t in_columnNumber = -1);

    // A key of the DSI component without parameters.
    DSIException(DiagState in_diagState, const velmo_wstring& in_messageKey, velmo_row_t in_rowNumber = -1,
                 std::int32_t in_columnNumber = -1);

    // A ready text with its native error code, not looked up; diag state DIAG_GENERAL_ERROR.
    DSIException(Support::PreformattedTag, const velmo_wstring& in_messageText,
                 std::int32_t in_nativeErrorCode, velmo_row_t in_rowNumber = -1,
                 std::int32_t in_columnNumber = -1);
};

// An unknown column: "InvalidColumnNum" with the index, or "InvalidColumnName" with the name.
class BadColumnException : public DSIException
{
  public:
    using DSIException::DSIException;
};

// A current catalog the driver refuses (SQLSTATE 3D000).
class InvalidCatalogException : public DSIException
{
  public:
    using DSIException::DSIException;
};

// An operation that saw its own cancellation: state DIAG_OPERATION_CANCELED (HY008), no row or column.
class OperationCanceledException : public Support::ErrorException
{
  public:
    OperationCanceledException(std::int32_t in_componentId, const velmo_wstring& in_messageKey);
};

// Throw a copy of the exception, traced as every throw is.
[[noreturn]] void ThrowErrorException(const Support::ErrorException& in_exception);
[[noreturn]] void ThrowDSIException(const DSIException& in_exception);

// A DSIException of the general-error state with the key and its parameters, as most DSI defaults throw it.
[[noreturn]] void ThrowGeneralError(const velmo_wstring& in_messageKey,
                                    const std::vector<velmo_wstring>& in_messageParams = {});

// BadColumnException "InvalidColumnNum" with the column index (or output-column tag) in decimal.
[[noreturn]] void ThrowBadColumnException(std::int64_t in_column);

// DSIException "DSIReqSettingNotFound" (SQLSTATE 28000) naming a required connection setting that is absent.
[[noreturn]] void ThrowRequiredSettingNotFound(const velmo_wstring& in_settingName);
} // namespace Velmo::DSI
