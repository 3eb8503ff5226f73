#include "ODBC/CInterface/EventHandlerHelper.h"
#include "ODBC/CInterface/CInterfaceReporting.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/Statement/Statement.h"
#include "ODBC/Task/ODBCTask.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"

#include <new>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
void PostOn(DiagManager& io_diagnostics, const char* in_taskName, const ErrorException& in_exception) noexcept
{
    try
    {
        EXCEPTION_LOG(GetDriverLog(), "", in_taskName, "Run", in_exception);
        io_diagnostics.Clear();
        io_diagnostics.PostError(in_exception);
    }
    catch (...)
    {
    }
}

// in_end runs once the body is over, before the result is stored (after it the task may be deleted).
template <class H, class TStart, class TEnd>
void Run(ODBCTaskBase& io_task, H* in_handle, const char* in_taskName, TaskBody in_body, TStart&& in_start,
         TEnd&& in_end) noexcept
{
    EventHandlerHelper events(io_task.GetFunctionID());
    DiagManager& diagnostics = in_handle->GetDiagManager();
    // A refusal inside the body (an end refused beside a call under way) is the task's own record.
    const DiagManager::TaskScope taskScope;
    try
    {
        in_start(events);
        const SQLRETURN result = in_body(io_task);
        in_end();
        io_task.SetResult(result);
        return;
    }
    catch (const ErrorException& e)
    {
        PostOn(diagnostics, in_taskName, e);
    }
    catch (const std::bad_alloc&)
    {
        PostOn(diagnostics, in_taskName, ErrorException(DIAG_MEM_ALLOC_ERR, ODBC_ERROR, OdbcErrMemAllocErr));
    }
    catch (...)
    {
        try
        {
            // The exception's own text is the log's; the application reads that the driver failed.
            EXCEPTION_LOG_SWALLOW_EXCEPTIONS(GetDriverLog(), "", in_taskName, "Run");
            PostOn(diagnostics, in_taskName, GetCurrentExceptionAsDiagnostic());
        }
        catch (...)
        {
            EXCEPTION_LOG_SWALLOW_EXCEPTIONS(GetDriverLog(), "", in_taskName, "Run");
        }
    }
    in_end();
    io_task.SetResult(SQL_ERROR);
}
} // namespace

void RunODBCTask(ODBCTaskBase& io_task, Connection* in_connection, const char* in_taskName,
                 TaskBody in_body) noexcept
{
    Run(
        io_task, in_connection, in_taskName, in_body,
        [in_connection](EventHandlerHelper& io_events)
        { io_events.StartConnectionFunction(in_connection->GetDSIConnection()); },
        [] {});
}

void RunODBCTask(ODBCTaskBase& io_task, Statement* in_statement, const char* in_taskName,
                 TaskBody in_body) noexcept
{
    Run(
        io_task, in_statement, in_taskName, in_body,
        [in_statement](EventHandlerHelper& io_events)
        { io_events.StartStatementFunction(in_statement->GetDSIStatement()); },
        // The call is over for a cancel from here on, though its result waits to be collected.
        [in_statement] { in_statement->EndCall(); });
}

void PostTaskError(Connection* in_connection, const char* in_taskName,
                   const ErrorException& in_exception) noexcept
{
    PostOn(in_connection->GetDiagManager(), in_taskName, in_exception);
}

void PostTaskError(Statement* in_statement, const char* in_taskName,
                   const ErrorException& in_exception) noexcept
{
    PostOn(in_statement->GetDiagManager(), in_taskName, in_exception);
}

void PostTaskError(Connection* in_connection, const char* in_taskName, DiagState in_diagState,
                   const char16_t* in_messageKey) noexcept
{
    try
    {
        PostTaskError(in_connection, in_taskName,
                      ErrorException(in_diagState, ODBC_ERROR, velmo_wstring(in_messageKey)));
    }
    catch (...)
    {
    }
}

void PostTaskError(Statement* in_statement, const char* in_taskName, DiagState in_diagState,
                   const char16_t* in_messageKey) noexcept
{
    try
    {
        PostTaskError(in_statement, in_taskName,
                      ErrorException(in_diagState, ODBC_ERROR, velmo_wstring(in_messageKey)));
    }
    catch (...)
    {
    }
}
} // namespace Velmo::ODBC
