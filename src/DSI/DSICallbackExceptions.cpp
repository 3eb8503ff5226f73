#include "DSI/DSICallbackExceptions.h"

namespace Velmo::DSI
{
using Support::DIAG_GENERAL_ERROR;

CallbackException::CallbackException(std::int32_t in_componentId, const velmo_wstring& in_messageKey,
                                     const std::vector<velmo_wstring>& in_messageParams,
                                     velmo_row_t in_rowNumber, std::int32_t in_columnNumber)
    : ErrorException(DIAG_GENERAL_ERROR, in_componentId, in_messageKey, in_messageParams, in_rowNumber,
                     in_columnNumber)
{
}

CallbackException::CallbackException(std::int32_t in_componentId, const velmo_wstring& in_messageKey,
                                     velmo_row_t in_rowNumber, std::int32_t in_columnNumber)
    : ErrorException(DIAG_GENERAL_ERROR, in_componentId, in_messageKey, in_rowNumber, in_columnNumber)
{
}

CallbackException::CallbackException(std::int32_t in_componentId, const velmo_wstring& in_messageKey)
    : ErrorException(DIAG_GENERAL_ERROR, in_componentId, in_messageKey, -1, -1)
{
}

CallbackException::CallbackException(Support::LocalizableDiagnostic in_diagnostic, velmo_row_t in_rowNumber,
                                     std::int32_t in_columnNumber)
    : ErrorException(DIAG_GENERAL_ERROR, std::move(in_diagnostic), in_rowNumber, in_columnNumber)
{
}
} // namespace Velmo::DSI
