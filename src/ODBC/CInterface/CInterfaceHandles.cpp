// The bodies of handle allocation and freeing, of SQLEndTran and of the environment attributes; the driver
// state's transitions and the exit handler.

#include "ODBC/CInterface/CInterface.h"
#include "ODBC/CInterface/CInterfaceBody.h"
#include "ODBC/CInterface/ConnectionTasks.h"
#include "ODBC/CInterface/DoTask.h"
#include "ODBC/CInterface/EntryPoint.h"
#include "ODBC/Driver/DriverState.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"
#include "Support/Step/StepUtilities.h"
#include "Support/Variant.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
constexpr const char LOG_NAMESPACE[] = "";
constexpr const char LOG_CLASS[] = "CInterface";
constexpr const char* SOURCE_PATH = GetProjectSourcePath(__FILE__);
// The bound on the wait of the last environment's free for the entry points in flight.
constexpr std::uint32_t ENTRY_POINT_DRAIN_MILLISECONDS = 5000;

// Read as the settings reader and Variant read a boolean: false when absent.
bool ReadBooleanSetting(const char* in_key)
{
    const std::string value = VelmoSettingReader::ReadSetting(in_key);
    return !value.empty() && Variant(value).GetBoolValue();
}

// Marks the driver destroyed: every entry point refuses from now on. Runs at process exit, or when the
// library is unloaded.
void MarkDriverDestroyed()
{
    DriverState::s_driverState.store(DriverState::DRIVER_DESTROYED, std::memory_order_release);
}

// The exit handler is registered once per load of the library, however often the driver becomes ready; the
// environment-allocation lock is held.
bool RegisterExitHandlerOnce(ILogger* in_log)
{
    static bool s_isRegistered = false;
    if (s_isRegistered)
        return true;
    if (0 != std::atexit(&MarkDriverDestroyed))
    {
        VELMO_TRACE(1, "atexit() failed:");
        ERROR_LOG(in_log, "<GLOBAL NAMESPACE>", "<NAMESPACE SCOPE>", "SQLAllocHandle", "atexit() failed:");
        return false;
    }
    s_isRegistered = true;
    INFO_LOG(in_log, LOG_NAMESPACE, LOG_CLASS, "SQLAllocHandle", "Exit handler registered.");
    return true;
}

// SQLAllocHandle for an environment, the environment-allocation lock held.
SQLRETURN FreeHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle, AutoPtr<Driver>& out_takenDriver);

SQLRETURN AllocateEnvironment(Driver& io_driver, DriverCreationRollback& io_rollback,
                              SQLHANDLE in_inputHandle, SQLHANDLE* out_outputHandle)
{
    ILogger* log = io_driver.GetLog();
    INFO_LOG(log, LOG_NAMESPACE, LOG_CLASS, "SQLAllocHandle", "Allocating environment handle.");
    if (nullptr != in_inputHandle)
    {
        ERROR_LOG(log, LOG_NAMESPACE, LOG_CLASS, "SQLAllocHandle", "Invalid non-null handle.");
        return SQL_INVALID_HANDLE;
    }
    const SQLRETURN result = io_driver.CreateEnvironment(out_outputHandle);
    if (!SQL_SUCCEEDED(result))
        return result;
    io_rollback.SetSucceeded();
    if (DriverState::DRIVER_NOT_INITIALIZED != DriverState::s_driverState.load(std::memory_order_acquire))
        return result;
    if (CInterface::SetFakeCleanupDuringStaticDestruction(log) || !RegisterExitHandlerOnce(log))
    {
        // The driver goes with its only environment; it is destroyed after this call's exit line.
        AutoPtr<Driver> takenDriver;
        const SQLRETURN freed = FreeHandle(SQL_HANDLE_ENV, *out_outputHandle, takenDriver);
        VELMO_ASSERT(SQL_SUCCEEDED(freed));
        io_rollback.AdoptDriver(std::move(takenDriver));
        *out_outputHandle = SQL_NULL_HANDLE;
        return SQL_ERROR;
    }
    DriverState::s_driverState.store(DriverState::DRIVER_READY, std::memory_order_release);
    return result;
}

// The failure of an allocation, reported on the parent handle (an environment's on the standard error
// stream).
void ReportAllocationFailure(SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle) noexcept
{
    try
    {
        const ErrorException error = ErrorException::GetCurrentExceptionAsErrorException();
        if (velmo_trace_maybe_on())
            Impl::Tr4ceErrorException("SQLAllocHandle", __FILE__, __LINE__, error);
        ILogger* log = GetDriverLog();
        EXCEPTION_LOG(log, LOG_NAMESPACE, LOG_CLASS, "SQLAllocHandle", error);
        if (SQL_HANDLE_DBC == in_handleType)
        {
            LogErrorMessage<Environment>(in_inputHandle, GetCurrentExceptionAsDiagnostic(), "SQLAllocHandle");
        }
        else if ((SQL_HANDLE_STMT == in_handleType) || (SQL_HANDLE_DESC == in_handleType))
        {
            LogErrorMessage<Connection>(in_inputHandle, GetCurrentExceptionAsDiagnostic(), "SQLAllocHandle");
        }
        else
        {
            const std::string line =
                "[ODBC] Failed to allocate environment handle: " + velmo_wstring(error.what()).GetAsUTF8() +
                "\n";
            std::fputs(line.c_str(), stderr);
            std::fflush(stderr);
        }
    }
    catch (...)
    {
        std::fputs("[ODBC] Unknown error.\n", stderr);
        std::fflush(stderr);
    }
}

// The kind of handle whose object holds the diagnostics of a free that fails.
void ReportFreeFailure(SQLSMALLINT in_handleType, SQLHANDLE in_handle) noexcept
{
    switch (in_handleType)
    {
    case SQL_HANDLE_ENV:
        LogODBCApiException<Environment>(in_handle, "SQLFreeHandle");
        break;
    case SQL_HANDLE_DBC:
        LogODBCApiException<Connection>(in_handle, "SQLFreeHandle");
        break;
    case SQL_HANDLE_STMT:
        LogODBCApiException<Statement>(in_handle, "SQLFreeHandle");
        break;
    case SQL_HANDLE_DESC:
        LogODBCApiException<Descriptor>(in_handle, "SQLFreeHandle");
        break;
    default:
        VELMO_ERROR_TRACE();
        break;
    }
}

// An unknown handle given to SQLFreeHandle.
SQLRETURN RefuseUnknownHandle(ILogger* in_log, const char* in_message)
{
    VELMO_TRACE(1, "%s", in_message);
    ERROR_LOG(in_log, LOG_NAMESPACE, LOG_CLASS, "SQLFreeHandle", "%s", in_message);
    return SQL_INVALID_HANDLE;
}

// Nothing frees a handle while a call on it (or on one of its children), or an asynchronous task of it, is
// under way: HY010, the freeing thread's own record on the handle (FreeHandle's catch).
[[noreturn]] void ThrowFreeUnderRunningTask()
{
    ThrowCallRefused();
}

// The refused free of a statement or descriptor: its HY010 is also the freeing thread's own record on the
// connection, where unixODBC reads the records of a failed statement free (at once, on the freeing thread);
// the statement's or descriptor's records stay those of the call under way there.
[[noreturn]] void RefuseChildFree(Connection* in_connection)
{
    if (nullptr != in_connection)
    {
        try
        {
            in_connection->GetDiagManager().PostThreadError(CallRefusedException());
        }
        catch (...)
        {
            VELMO_ERROR_TRACE();
        }
    }
    ThrowCallRefused();
}
// SQLFreeHandle's work; after the last environment the driver goes to out_takenDriver, for the caller to
// destroy after this call's end event and exit line.
SQLRETURN FreeHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle, AutoPtr<Driver>& out_takenDriver)
{
    // The free of a statement or descriptor is a call on it (HandleCall), counted on its own life, which it
    // then marks ending, and on its connection's until it returns, its exit line and end event included.
    std::optional<HandleCall<Statement>> statementCall;
    std::optional<HandleCall<Descriptor>> descriptorCall;
    if (SQL_HANDLE_STMT == in_handleType)
        statementCall.emplace(in_handle, "SQLFreeHandle");
    else if (SQL_HANDLE_DESC == in_handleType)
        descriptorCall.emplace(in_handle, "SQLFreeHandle");
    ProfileLogger profile("SQLFreeHandle");
    EventHandlerHelper events(SQL_API_SQLFREEHANDLE);
    Driver* driver = Driver::GetDriverUnlocked();
    ILogger* log = driver->GetLog();
    try
    {
        switch (in_handleType)
        {
        case SQL_HANDLE_ENV:
        {
            INFO_LOG(log, LOG_NAMESPACE, LOG_CLASS, "SQLFreeHandle", "Freeing environment handle.");
            Environment* environment = driver->GetEnvironment(in_handle);
            // The environment and its connections end with it: first marked ending, as SQLDisconnect does.
            if ((nullptr != environment) && !environment->TryEnd())
                ThrowFreeUnderRunningTask();
            // The last one takes the driver along: the not-ready state is published first, so that no entry
            // point begins, and the entry points in flight (which can only be refused or find no handle
            // now) drain before anything is destroyed. Should one still be in flight after the bound, the
            // free is refused and nothing changes.
            if ((nullptr != environment) && driver->IsLastEnvironment(environment))
            {
                const std::int32_t state =
                    DriverState::s_driverState.exchange(DriverState::DRIVER_NOT_INITIALIZED);
                if (!DriverState::WaitForEntryPointsToDrain(ENTRY_POINT_DRAIN_MILLISECONDS))
                {
                    DriverState::s_driverState.store(state);
                    environment->FinishEnd();
                    ERROR_LOG(log, LOG_NAMESPACE, LOG_CLASS, "SQLFreeHandle", "%s",
                              "Refused: calls are still in flight in the driver.");
                    ThrowFreeUnderRunningTask();
                }
            }
            const SQLRETURN result = driver->FreeEnvironment(in_handle, out_takenDriver);
            if ((SQL_SUCCESS != result) && (nullptr != environment) &&
                (environment == driver->GetEnvironment(in_handle)))
                environment->FinishEnd();
            if (!out_takenDriver.IsNull())
                DriverState::s_driverState.store(DriverState::DRIVER_NOT_INITIALIZED);
            return result;
        }
        case SQL_HANDLE_DBC:
        {
            INFO_LOG(log, LOG_NAMESPACE, LOG_CLASS, "SQLFreeHandle", "Freeing connection handle.");
            Connection* connection = driver->GetConnection(in_handle);
            if (nullptr == connection)
                return RefuseUnknownHandle(log, "Invalid connection handle.");
            // It is destroyed with its statements and descriptors: marked ending first, as SQLDisconnect
            // does (HandleLife.h).
            HandleEnd ending(connection->GetLife());
            const Connection::EndRefusal refusal = connection->IsEndRefused(ending, true);
            if (Connection::EndRefusal::NONE != refusal)
                connection->RefuseEnd("SQLFreeHandle", refusal);
            StartEvent(events, *connection);
            const SQLRETURN result =
                connection->GetParentEnvironment()->SQLFreeHandle(SQL_HANDLE_DBC, in_handle);
            if (connection != driver->GetConnection(in_handle))
                ending.Release();
            return result;
        }
        case SQL_HANDLE_STMT:
        {
            INFO_LOG(log, LOG_NAMESPACE, LOG_CLASS, "SQLFreeHandle", "Freeing statement handle.");
            Statement* statement = statementCall->Get();
            if (nullptr == statement)
                return (SQL_ERROR == statementCall->GetFailure())
                           ? SQL_ERROR
                           : RefuseUnknownHandle(log, "Invalid statement handle.");
            // Not while another call on the statement (or on its implicit descriptors) is under way, or its
            // task runs: HY010, and nothing freed. A call on it that comes meanwhile is refused.
            HandleEnd ending(*statementCall->GetOwnLife(), 1);
            if (!ending.IsMarked() || statement->IsTaskRunning() || !ending.IsConfirmed())
            {
                ending.Abandon();
                RefuseChildFree(statement->GetParentConnection());
            }
            StartEvent(events, *statement);
            const SQLRETURN result =
                statement->GetParentConnection()->SQLFreeHandle(SQL_HANDLE_STMT, in_handle);
            // A free that succeeded destroyed the statement, and its life with it.
            if (SQL_SUCCEEDED(result))
            {
                ending.Release();
                statementCall->ForgetOwnLife();
            }
            return result;
        }
        case SQL_HANDLE_DESC:
        {
            INFO_LOG(log, LOG_NAMESPACE, LOG_CLASS, "SQLFreeHandle", "Freeing descriptor handle.");
            Descriptor* descriptor = descriptorCall->Get();
            if (nullptr == descriptor)
                return (SQL_ERROR == descriptorCall->GetFailure())
                           ? SQL_ERROR
                           : RefuseUnknownHandle(log, "Invalid descriptor handle.");
            // Not while another call on the descriptor is under way (an implicit one's free is refused
            // anyway, under its statement's mark).
            HandleEnd ending(*descriptorCall->GetOwnLife(), 1);
            if (!ending.IsMarked() || !ending.IsConfirmed())
            {
                ending.Abandon();
                RefuseChildFree(descriptor->GetParentConnection());
            }
            StartEvent(events, *descriptor);
            const SQLRETURN result =
                descriptor->GetParentConnection()->SQLFreeHandle(SQL_HANDLE_DESC, in_handle);
            if (SQL_SUCCEEDED(result))
            {
                ending.Release();
                descriptorCall->ForgetOwnLife();
            }
            return result;
        }
        default:
            return SQL_ERROR;
        }
    }
    catch (...)
    {
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(log, LOG_NAMESPACE, LOG_CLASS, "SQLFreeHandle");
        ReportFreeFailure(in_handleType, in_handle);
        return SQL_ERROR;
    }
}

} // namespace

SQLRETURN RefuseForDriverState(std::int32_t in_state, const char* in_sourcePath, const char* in_functionName,
                               int in_line) noexcept
{
    std::fprintf(stderr, "%s:%s:%d: %s\n", in_sourcePath, in_functionName, in_line,
                 (DriverState::DRIVER_DESTROYED == in_state) ? "Driver already destroyed!"
                                                             : "Driver not yet initialized!");
    std::fflush(stderr);
    return SQL_ERROR;
}

namespace CInterface
{
bool SetFakeCleanupDuringStaticDestruction(ILogger* in_log)
{
    try
    {
        DriverState::s_fakeCleanupDuringStaticDestruction.store(
            ReadBooleanSetting("RelaxedErrorReportingDuringUnload"), std::memory_order_relaxed);
        return false;
    }
    catch (...)
    {
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(in_log, "<ANONYMOUS NAMESPACE>", "<NAMESPACE SCOPE>",
                                         "SetFakeCleanupDuringStaticDestruction");
        return true;
    }
}

SQLRETURN SQLAllocHandle(SQLSMALLINT in_handleType, SQLHANDLE in_inputHandle, SQLHANDLE* out_outputHandle)
{
    if (nullptr != out_outputHandle)
        *out_outputHandle = SQL_NULL_HANDLE;
    OptionalCriticalSectionLock environmentLock(DriverState::GetEnvironmentLock(),
                                                SQL_HANDLE_ENV == in_handleType);
    // A child's allocation, let in while the driver was ready, before it reads the driver's state.
    if (SQL_HANDLE_ENV != in_handleType)
        StepUtilities::Step("Enter_SQLAllocHandle");
    // Only an environment's allocation creates the driver: any other was let in while the driver was ready,
    // and finds it (the free of the last environment waits for it) even if that free has begun meanwhile.
    const bool isFirst =
        (SQL_HANDLE_ENV == in_handleType) &&
        (DriverState::DRIVER_NOT_INITIALIZED == DriverState::s_driverState.load(std::memory_order_acquire));
    // A connection's or a child's allocation is a call on its parent (HandleCall), until after its exit line
    // and its failure's report.
    std::optional<HandleCall<Environment>> environmentCall;
    std::optional<HandleCall<Connection>> connectionCall;
    try
    {
        Driver* driver = isFirst ? Driver::GetDriver() : Driver::GetDriverUnlocked();
        DriverCreationRollback rollback(isFirst);
        ILogger* log = driver->GetLog();
        if (nullptr == log)
        {
            Platform::LogToStdErr(
                "[ODBC] Failed to initialize IDriver log, check that a non-null log is being "
                "returned for your IDriver instance.");
            return SQL_ERROR;
        }
        if (isFirst)
        {
            const bool skipGuard = ReadBooleanSetting("SkipFPExceptionDisable");
            DriverState::s_fpExceptionDisablerEnabled.store(!skipGuard, std::memory_order_relaxed);
            if (skipGuard)
                INFO_LOG(log, LOG_NAMESPACE, LOG_CLASS, "SQLAllocHandle",
                         "FPExceptionDisabler disabled by config.");
        }

        ProfileLogger profile("SQLAllocHandle");
        EventHandlerHelper events(SQL_API_SQLALLOCHANDLE);
        SQLRETURN result = SQL_ERROR;
        switch (in_handleType)
        {
        case SQL_HANDLE_ENV:
            return AllocateEnvironment(*driver, rollback, in_inputHandle, out_outputHandle);
        case SQL_HANDLE_DBC:
        {
            INFO_LOG(log, LOG_NAMESPACE, LOG_CLASS, "SQLAllocHandle", "Allocating connection handle.");
            environmentCall.emplace(in_inputHandle, "SQLAllocHandle");
            Environment* environment = environmentCall->Get();
            if (nullptr == environment)
                return environmentCall->GetFailure();
            StartEvent(events, *environment);
            result = environment->SQLAllocHandle(in_handleType, in_inputHandle, out_outputHandle);
            break;
        }
        case SQL_HANDLE_STMT:
        case SQL_HANDLE_DESC:
        {
            if (SQL_HANDLE_STMT == in_handleType)
                INFO_LOG(log, LOG_NAMESPACE, LOG_CLASS, "SQLAllocHandle", "Allocating statement handle.");
            connectionCall.emplace(in_inputHandle, "SQLAllocHandle");
            Connection* connection = connectionCall->Get();
            if (nullptr == connection)
                return connectionCall->GetFailure();
            StartEvent(events, *connection);
            result = connection->SQLAllocHandle(in_handleType, in_inputHandle, out_outputHandle);
            break;
        }
        default:
            return SQL_ERROR;
        }
        if ((SQL_ERROR == result) && (nullptr != out_outputHandle))
            *out_outputHandle = SQL_NULL_HANDLE;
        return result;
    }
    catch (...)
    {
        if (DriverState::DRIVER_READY == DriverState::s_driverState.load(std::memory_order_acquire))
            ReportAllocationFailure(in_handleType, in_inputHandle);
        else
            VELMO_ERROR_TRACE();
        if (nullptr != out_outputHandle)
            *out_outputHandle = SQL_NULL_HANDLE;
        return SQL_ERROR;
    }
}

SQLRETURN SQLFreeHandle_IMPL(SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    return RunRelaxedEntryPoint(SOURCE_PATH, "Velmo::ODBC::CInterface::SQLFreeHandle_IMPL", __LINE__,
                                SQL_HANDLE_ENV != in_handleType,
                                [&]
                                {
                                    OptionalCriticalSectionLock environmentLock(
                                        DriverState::GetEnvironmentLock(), SQL_HANDLE_ENV == in_handleType);
                                    return DoSQLFreeHandle(in_handleType, in_handle);
                                });
}

SQLRETURN DoSQLFreeHandle(SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    // Destroyed after the end event and the exit line of the free; no entry point is in flight then
    // (FreeHandle waited for them).
    AutoPtr<Driver> takenDriver;
    return FreeHandle(in_handleType, in_handle, takenDriver);
}

SQLRETURN SQLEndTran(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_completionType)
{
    if (SQL_HANDLE_DBC == in_handleType)
    {
        EndTranParameters parameters{in_completionType};
        return DoTask<SQLEndTranTask>("SQLEndTran", in_handle, parameters);
    }
    if (SQL_HANDLE_ENV == in_handleType)
    {
        return RunHandleBody<Environment>("SQLEndTran", SQL_API_SQLENDTRAN, in_handle,
                                          [&](Environment& io_environment)
                                          { return io_environment.SQLEndTran(in_completionType); });
    }
    ProfileLogger profile("SQLEndTran");
    ERROR_LOG(GetDriverLog(), LOG_NAMESPACE, LOG_CLASS, "SQLEndTran", "Invalid handle.");
    return SQL_INVALID_HANDLE;
}

SQLRETURN SQLGetEnvAttr(SQLHENV in_environmentHandle, SQLINTEGER in_attribute, SQLPOINTER out_value,
                        SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    return RunHandleBody<Environment>(
        "SQLGetEnvAttr", SQL_API_SQLGETENVATTR, in_environmentHandle,
        [&](Environment& io_environment)
        { return io_environment.SQLGetEnvAttr(in_attribute, out_value, in_bufferLength, out_stringLength); });
}

SQLRETURN SQLSetEnvAttr(SQLHENV in_environmentHandle, SQLINTEGER in_attribute, SQLPOINTER in_value,
                        SQLINTEGER in_stringLength)
{
    return RunHandleBody<Environment>(
        "SQLSetEnvAttr", SQL_API_SQLSETENVATTR, in_environmentHandle,
        [&](Environment& io_environment)
        { return io_environment.SQLSetEnvAttr(in_attribute, in_value, in_stringLength); });
}
} // namespace CInterface
} // namespace Velmo::ODBC
