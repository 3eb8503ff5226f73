#include "DSI/DSIException.h"

#include "Support/NumberConverter.h"
#include "Tools/Trace.h"

namespace Velmo::DSI
{
using Support::DIAG_GENERAL_ERROR;
using Support::DSI_ERROR;
using Support::ErrorException;
using Support::LocalizableDiagnostic;

DSIException::DSIException(LocalizableDiagnostic in_diagnostic)
    : ErrorException(DIAG_GENERAL_ERROR, std::move(in_diagnostic))
{
}

DSIException::DSIException(DiagState in_diagState, LocalizableDiagnostic in_diagnostic)
    : ErrorException(in_diagState, std::move(in_diagnostic))
{
}

DSIException::DSIException(DiagState in_diagState, const velmo_wstring& in_messageKey,
                           const std::vector<velmo_wstring>& in_messageParams, velmo_row_t in_rowNumber,
                           std::int32_t in_columnNumber)
    : ErrorException(in_diagState, DSI_ERROR, in_messageKey, in_messageParams, in_rowNumber, in_columnNumber)
{
}

DSIException::DSIException(DiagState in_diagState, const velmo_wstring& in_messageKey,
                           velmo_row_t in_rowNumber, std::int32_t in_columnNumber)
    : ErrorException(in_diagState, DSI_ERROR, in_messageKey, in_rowNumber, in_columnNumber)
{
}

DSIException::DSIException(Support::PreformattedTag, const velmo_wstring& in_messageText,
                           std::int32_t in_nativeErrorCode, velmo_row_t in_rowNumber,
                           std::int32_t in_columnNumber)
    : ErrorException(Support::PREFORMATTED, DIAG_GENERAL_ERROR, in_nativeErrorCode, in_messageText,
                     in_rowNumber, in_columnNumber)
{
}

OperationCanceledException::OperationCanceledException(std::int32_t in_componentId,
                                                       const velmo_wstring& in_messageKey)
    : ErrorException(Support::DIAG_OPERATION_CANCELED, in_componentId, in_messageKey, -1, -1)
{
}

void ThrowErrorException(const ErrorException& in_exception)
{
    VELMO_THROW(ErrorException(in_exception));
}

void ThrowDSIException(const DSIException& in_exception)
{
    VELMO_THROW(DSIException(in_exception));
}

void ThrowGeneralError(const velmo_wstring& in_messageKey, const std::vector<velmo_wstring>& in_messageParams)
{
    VELMO_THROW(DSIException(DIAG_GENERAL_ERROR, in_messageKey, in_messageParams));
}

void ThrowBadColumnException(std::int64_t in_column)
{
    VELMO_THROW(BadColumnException(DIAG_GENERAL_ERROR, velmo_wstring(u"InvalidColumnNum"),
                                   {Support::NumberConverter::ConvertInt64ToWString(in_column)}));
}

void ThrowRequiredSettingNotFound(const velmo_wstring& in_settingName)
{
    VELMO_THROW(DSIException(Support::DIAG_INVALID_AUTHORIZATION, velmo_wstring(u"DSIReqSettingNotFound"),
                             {in_settingName}));
}
} // namespace Velmo::DSI
