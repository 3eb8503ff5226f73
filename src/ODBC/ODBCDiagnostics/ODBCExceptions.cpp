#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"

#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "Support/Exceptions/LocalizableDiagnostic.h"
#include "Support/NumberConverter.h"
#include "Tools/Trace.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <string>
#include <string_view>

namespace Velmo::ODBC
{
using Support::DIAG_FUNC_SQNCE_ERR;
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

CallRefusedException::CallRefusedException()
    : ErrorException(DIAG_FUNC_SQNCE_ERR, ODBC_ERROR, velmo_wstring(OdbcErrFuncSeqErr))
{
}

void ThrowCallRefused()
{
    VELMO_THROW(CallRefusedException());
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

Support::ErrorException GetCurrentExceptionAsDiagnostic()
{
    try
    {
        throw;
    }
    catch (const Support::ErrorException& e)
    {
        return e;
    }
    catch (const std::bad_alloc&)
    {
        return Support::ErrorException(Support::DIAG_MEM_ALLOC_ERR, ODBC_ERROR,
                                       velmo_wstring(OdbcErrMemAllocErr));
    }
    catch (...)
    {
        return Support::ErrorException(DIAG_GENERAL_ERROR, ODBC_ERROR, velmo_wstring(OdbcErrInternalErr));
    }
}

Support::ErrorException GetCurrentExceptionAsGeneralError()
{
    try
    {
        throw;
    }
    catch (const Support::ErrorException&)
    {
    }
    catch (const std::bad_alloc&)
    {
    }
    catch (...)
    {
        return GetCurrentExceptionAsDiagnostic();
    }
    return Support::ErrorException(
        DIAG_GENERAL_ERROR, KEL_LOCALIZABLE_DIAG1(ODBC_ERROR, OdbcErrGenErr1,
                                                  Support::GetCurrentExceptionAsLocalizableDiagnostic()));
}

bool IsInternalFailure(const Support::ErrorException& in_exception)
{
    // The checks whose messages name source files, functions, lines, or the failed condition.
    static constexpr std::u16string_view INTERNAL_KEYS[] = {u"InvalidArgument", u"InvalidArgumentParam",
                                                            u"InvalidOperation", u"NumberCastError",
                                                            u"TDWNumericArithmeticError"};
    if ((DIAG_GENERAL_ERROR != in_exception.GetDiagState()) ||
        (Support::SUPPORT_ERROR != in_exception.GetComponentId()) || in_exception.HasPreformattedMessage())
        return false;
    const std::u16string key = in_exception.GetDiagnostic().GetMessageKey().GetAsU16String();
    return std::find(std::begin(INTERNAL_KEYS), std::end(INTERNAL_KEYS), key) != std::end(INTERNAL_KEYS);
}
} // namespace Velmo::ODBC
