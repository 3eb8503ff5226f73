#include "ODBC/ODBCDiagnostics/OperationFrame.h"

#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "Support/Exceptions/ExceptionTrace.h"
#include "Support/Logging.h"
#include "Tools/Trace.h"

#include <new>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
constexpr const char LOG_NAMESPACE[] = "Velmo::ODBC";

void Post(DiagManager& io_diagnostics, const ErrorException& in_exception)
{
    io_diagnostics.PostError(in_exception);
}
} // namespace

void ClearDiagnostics(DiagManager& io_diagnostics)
{
    io_diagnostics.Clear();
}

SQLRETURN WithWarnings(DiagManager& in_diagnostics, SQLRETURN in_result, bool in_isOwnRecords)
{
    // SQL_SUCCESS leaves no record; an error record of a call that succeeded (a failed parameter set of an
    // array that also had sets that ran) must be reachable, and a Driver Manager reads a driver's records
    // only after SQL_SUCCESS_WITH_INFO or SQL_ERROR. Records kept from an earlier call are not this one's.
    const bool hasRecords = in_diagnostics.HasWarning() || (in_isOwnRecords && in_diagnostics.HasError());
    return ((SQL_SUCCESS == in_result) && hasRecords) ? SQL_SUCCESS_WITH_INFO : in_result;
}

SQLRETURN HandleOperationException(DiagManager& io_diagnostics, ILogger* in_log, const char* in_className,
                                   const char* in_functionName, std::uint32_t in_flags) noexcept
{
    try
    {
        try
        {
            throw;
        }
        catch (const NoDataException&)
        {
            if (0 == (in_flags & FRAME_NO_DATA))
                throw;
            return SQL_NO_DATA;
        }
    }
    catch (...)
    {
        // Logged first, so that a failure to post still leaves a trace of the cause.
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(in_log, LOG_NAMESPACE, in_className, in_functionName);
        try
        {
            try
            {
                throw;
            }
            catch (const CallRefusedException& e)
            {
                // Another call's records stay as they are.
                io_diagnostics.PostThreadError(e);
            }
            catch (const ErrorException& e)
            {
                if (0 != (in_flags & FRAME_ONLY_GENERAL_ERROR))
                    throw;
                Post(io_diagnostics, e);
            }
            catch (const std::bad_alloc&)
            {
                if (0 != (in_flags & FRAME_ONLY_GENERAL_ERROR))
                    throw;
                Post(io_diagnostics, ErrorException(DIAG_MEM_ALLOC_ERR, ODBC_ERROR, OdbcErrMemAllocErr));
            }
        }
        catch (...)
        {
            try
            {
                Post(io_diagnostics, GetCurrentExceptionAsGeneralError());
            }
            catch (...)
            {
                VELMO_ERROR_TRACE();
            }
        }
    }
    return SQL_ERROR;
}

void ThrowFuncNotSupported()
{
    VELMO_THROW(ErrorException(DIAG_OPTL_FEAT_NOT_IMPLD, DSI_ERROR, velmo_wstring(u"FuncNotSupported")));
}
} // namespace Velmo::ODBC
