#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"

#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "Support/NumberConverter.h"
#include "Tools/Trace.h"

namespace Velmo::ODBC
{
using Support::DIAG_GENERAL_ERROR;
using Support::ODBC_ERROR;

ODBCInternalException::ODBCInternalException(const velmo_wstring& in_messageKey)
    : ErrorException(DIAG_GENERAL_ERROR, ODBC_ERROR, in_messageKey, -1, -1)
{
}

ODBCInternalException::ODBCInternalException(const velmo_wstring& in_messageKey,
                                             const std::vector<velmo_wstring>& in_messageParams)
    : ErrorException(DIAG_GENERAL_ERROR, ODBC_ERROR, in_messageKey, in_messageParams, -1, -1)
{
}

ODBCInternalException::ODBCInternalException(Support::LocalizableDiagnostic in_diagnostic)
    : ErrorException(DIAG_GENERAL_ERROR, std::move(in_diagnostic), -1, -1)
{
}

// The state is of no consequence: the frames turn the exception into SQL_NO_DATA without a record.
NoDataException::NoDataException(const velmo_wstring& in_messageKey)
    : ErrorException(DIAG_GENERAL_ERROR, ODBC_ERROR, in_messageKey, -1, -1)
{
}

InvalidTypeException::InvalidTypeException(std::int16_t in_type)
    : ODBCInternalException(velmo_wstring(OdbcErrIllegalDescConciseType), NumberParameter(in_type))
{
}

std::vector<velmo_wstring> NumberParameter(std::int64_t in_value)
{
    return {Support::NumberConverter::ConvertInt64ToWString(in_value)};
}

void ThrowODBCInternalException(const ODBCInternalException& in_exception)
{
    VELMO_THROW(ODBCInternalException(in_exception));
}
} // namespace Velmo::ODBC
