#include "ODBC/CInterface/CInterfaceReporting.h"

#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/Descriptor.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/Statement/Statement.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"

#include <new>
#include <type_traits>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
constexpr const char LOG_NAMESPACE[] = "";
constexpr const char LOG_CLASS[] = "CInterface";

// What the lookup of a call's object found under the handle map's lock.
template <class TOwnLife> struct LifeEntry
{
    TOwnLife* m_ownLife = nullptr;
    PerThreadLife* m_connectionLife = nullptr;
    SQLUSMALLINT m_pollFunctionId = 0;
    bool m_isEnd = false;
    bool m_isRefused = false;
};

// The connection whose life a call on the object is counted on besides the object's own, if any.
PerThreadLife* GetConnectionLife(Environment&)
{
    return nullptr;
}
PerThreadLife* GetConnectionLife(Connection&)
{
    return nullptr;
}
PerThreadLife* GetConnectionLife(Statement& io_statement)
{
    Connection* connection = io_statement.GetParentConnection();
    return (nullptr != connection) ? &connection->GetLife() : nullptr;
}
PerThreadLife* GetConnectionLife(Descriptor& io_descriptor)
{
    Connection* connection = io_descriptor.GetParentConnection();
    return (nullptr != connection) ? &connection->GetLife() : nullptr;
}

// Whether the object holds a task of the function: the call is then a poll (or the collection) of it.
template <class T> bool HoldsTaskOf(const T& in_object, SQLUSMALLINT in_functionId) noexcept
{
    if constexpr (std::is_base_of_v<ODBCTaskContainer, T>)
        return in_object.HoldsTaskOf(in_functionId);
    else
        return false;
}

// A call enters the lives of its object; run under the handle map's lock. A refusal is posted here, while
// the object cannot yet be destroyed.
// Inline where a lookup runs it on every call (HandleMap::FindInline).
template <class T>
inline __attribute__((always_inline)) void EnterLives(T& io_object, void* io_entry) noexcept
{
    auto* entry = static_cast<LifeEntry<typename OwnLifeOf<T>::Type>*>(io_entry);
    // A call of this thread begins on the handle: its own records of an earlier refusal go.
    io_object.GetDiagManager().ForgetThreadRecords();
    typename OwnLifeOf<T>::Type* ownLife = entry->m_isEnd ? nullptr : &io_object.GetLife();
    PerThreadLife* connectionLife = GetConnectionLife(io_object);
    const auto isPoll = [&]() noexcept { return HoldsTaskOf(io_object, entry->m_pollFunctionId); };
    if ((nullptr == ownLife) || ownLife->EnterCall(isPoll))
    {
        if ((nullptr == connectionLife) || connectionLife->EnterCall(isPoll))
        {
            entry->m_ownLife = ownLife;
            entry->m_connectionLife = connectionLife;
        }
        else
        {
            if (nullptr != ownLife)
                ownLife->LeaveCall();
            entry->m_isRefused = true;
        }
    }
    else
    {
        entry->m_isRefused = true;
    }
    if (!entry->m_isRefused)
        return;
    try
    {
        // The records of the handle may be those of the call under way there.
        io_object.GetDiagManager().PostThreadError(CallRefusedException());
    }
    catch (...)
    {
        VELMO_TRACE(1, "%s", "The refusal of a call during an end could not be posted.");
    }
}

// How each handle kind is found and named.
template <class T> struct HandleKind;

template <> struct HandleKind<Environment>
{
    static constexpr const char* INVALID = "Invalid environment handle.";
    static Environment* Find(Driver& in_driver, SQLHANDLE in_handle)
    {
        return in_driver.GetEnvironment(in_handle);
    }
    static Environment* FindForCall(Driver& in_driver, SQLHANDLE in_handle, void* io_entry)
    {
        return in_driver.GetEnvironmentMap().FindInline(in_handle, [io_entry](Environment& io_object)
                                                        { EnterLives(io_object, io_entry); });
    }
};

template <> struct HandleKind<Connection>
{
    static constexpr const char* INVALID = "Invalid connection handle.";
    static Connection* Find(Driver& in_driver, SQLHANDLE in_handle)
    {
        return in_driver.GetConnection(in_handle);
    }
    static Connection* FindForCall(Driver& in_driver, SQLHANDLE in_handle, void* io_entry)
    {
        return in_driver.GetConnectionMap().FindInline(in_handle, [io_entry](Connection& io_object)
                                                       { EnterLives(io_object, io_entry); });
    }
};

template <> struct HandleKind<Statement>
{
    static constexpr const char* INVALID = "Invalid statement handle.";
    static Statement* Find(Driver& in_driver, SQLHANDLE in_handle)
    {
        return in_driver.GetStatement(in_handle);
    }
    static Statement* FindForCall(Driver& in_driver, SQLHANDLE in_handle, void* io_entry)
    {
        return in_driver.GetStatementMap().FindInline(in_handle, [io_entry](Statement& io_object)
                                                      { EnterLives(io_object, io_entry); });
    }
};

template <> struct HandleKind<Descriptor>
{
    static constexpr const char* INVALID = "Invalid descriptor handle.";
    static Descriptor* Find(Driver& in_driver, SQLHANDLE in_handle)
    {
        return in_driver.GetDescriptor(in_handle);
    }
    static Descriptor* FindForCall(Driver& in_driver, SQLHANDLE in_handle, void* io_entry)
    {
        return in_driver.GetDescriptor(in_handle, &EnterLives<Descriptor>, &EnterLives<AppDescriptor>,
                                       io_entry);
    }
};

// Swallows a failure of the reporting itself, leaving a trace line.
void TraceReportingFailure() noexcept
{
    try
    {
        if (velmo_trace_maybe_on())
            Impl::Tr4ceErrorException("LogErrorMessage", __FILE__, __LINE__,
                                      ErrorException::GetCurrentExceptionAsErrorException());
    }
    catch (...)
    {
        VELMO_TRACE(1, "%s",
                    "VELMO_ERROR_TRACE(ErrorException::GetCurrentExceptionAsErrorException()) threw!");
    }
}
} // namespace

ILogger* GetDriverLog() noexcept
{
    return Driver::HasDriver() ? Driver::GetDriverUnlocked()->GetLog() : nullptr;
}

ProfileLogger::ProfileLogger(const char* in_functionName) noexcept
    : ProfileLogger(in_functionName, GetDriverLog())
{
}

void ProfileLogger::LogEntry() noexcept
{
    ENTRANCE_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, m_functionName);
}

void ProfileLogger::LogExit()
{
    TRACE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, m_functionName, "----- exit -----");
}

template <class T> T* GetHandleObject(SQLHANDLE in_handle, const char* in_functionName) noexcept
{
    if (!Driver::HasDriver())
        return nullptr;
    Driver* driver = Driver::GetDriverUnlocked();
    T* object = HandleKind<T>::Find(*driver, in_handle);
    if (nullptr == object)
        ERROR_LOG(driver->GetLog(), LOG_NAMESPACE, LOG_CLASS, in_functionName, "%s", HandleKind<T>::INVALID);
    return object;
}

template <class T>
HandleCall<T>::HandleCall(SQLHANDLE in_handle, const char* in_functionName, SQLUSMALLINT in_pollFunctionId,
                          bool in_isEnd) noexcept
{
    Driver* driver = Driver::FindDriver();
    if (nullptr == driver)
        return;
    m_log = driver->GetLog();
    m_eventHandler = driver->GetEventHandler();
    LifeEntry<typename OwnLifeOf<T>::Type> entry;
    entry.m_pollFunctionId = in_pollFunctionId;
    entry.m_isEnd = in_isEnd;
    T* object = HandleKind<T>::FindForCall(*driver, in_handle, &entry);
    m_ownLife = entry.m_ownLife;
    m_connectionLife = entry.m_connectionLife;
    m_isRefused = entry.m_isRefused;
    if (m_isRefused)
    {
        ERROR_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, in_functionName, "%s",
                  "Refused: the handle's object, or its connection, is being ended.");
        return;
    }
    m_object = object;
    if (nullptr == object)
        ERROR_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, in_functionName, "%s", HandleKind<T>::INVALID);
}

ConnectionRead::ConnectionRead(SQLHANDLE in_handle) noexcept : m_slot(GetThreadSlot())
{
    if (!DriverState::s_callSlots.TryTake(m_slot))
        return;
    Driver* driver =
        (DriverState::DRIVER_READY == DriverState::s_driverState.load()) ? Driver::FindDriver() : nullptr;
    Connection* connection =
        (nullptr != driver) ? driver->GetConnectionMap().FindWithoutLock(in_handle) : nullptr;
    if ((nullptr == connection) || !connection->GetLife().EnterCallOnWord(m_slot))
    {
        DriverState::s_callSlots.Free(m_slot);
        return;
    }
    connection->GetDiagManager().ForgetThreadRecords();
    m_connection = connection;
    m_log = driver->GetLog();
    m_eventHandler = driver->GetEventHandler();
}

template <class T>
void LogErrorMessage(SQLHANDLE in_handle, const ErrorException& in_exception,
                     const char* in_functionName) noexcept
{
    try
    {
        EXCEPTION_LOG(GetDriverLog(), LOG_NAMESPACE, LOG_CLASS, in_functionName, in_exception);
        if (T* object = GetHandleObject<T>(in_handle, in_functionName))
        {
            DiagManager& diagnostics = object->GetDiagManager();
            diagnostics.Clear();
            diagnostics.PostError(in_exception);
        }
    }
    catch (...)
    {
        TraceReportingFailure();
    }
}

template <class T>
void LogRefusal(SQLHANDLE in_handle, const ErrorException& in_exception, const char* in_functionName) noexcept
{
    try
    {
        EXCEPTION_LOG(GetDriverLog(), LOG_NAMESPACE, LOG_CLASS, in_functionName, in_exception);
        if (T* object = GetHandleObject<T>(in_handle, in_functionName))
            object->GetDiagManager().PostThreadError(in_exception);
    }
    catch (...)
    {
        TraceReportingFailure();
    }
}

template <class T>
void LogErrorMessage(SQLHANDLE in_handle, DiagState in_diagState, const char16_t* in_messageKey,
                     const char* in_functionName) noexcept
{
    try
    {
        LogErrorMessage<T>(in_handle, ErrorException(in_diagState, ODBC_ERROR, velmo_wstring(in_messageKey)),
                           in_functionName);
    }
    catch (...)
    {
        TraceReportingFailure();
    }
}

template <class T> void LogODBCApiException(SQLHANDLE in_handle, const char* in_functionName) noexcept
{
    try
    {
        try
        {
            throw;
        }
        catch (const CallRefusedException& e)
        {
            LogRefusal<T>(in_handle, e, in_functionName);
        }
        catch (const ErrorException& e)
        {
            LogErrorMessage<T>(in_handle, e, in_functionName);
        }
        catch (const std::bad_alloc&)
        {
            LogErrorMessage<T>(in_handle, DIAG_MEM_ALLOC_ERR, OdbcErrMemAllocErr, in_functionName);
        }
        catch (...)
        {
            // The exception's own text is the log's; the application reads that the driver failed.
            EXCEPTION_LOG_SWALLOW_EXCEPTIONS(GetDriverLog(), LOG_NAMESPACE, LOG_CLASS, in_functionName);
            LogErrorMessage<T>(in_handle, GetCurrentExceptionAsDiagnostic(), in_functionName);
        }
    }
    catch (...)
    {
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(GetDriverLog(), LOG_NAMESPACE, LOG_CLASS, in_functionName);
        LogErrorMessage<T>(in_handle, DIAG_GENERAL_ERROR, OdbcErrGenErr, in_functionName);
    }
}

#define VELMO_REPORTING_FOR(T)                                                                               \
    template T* GetHandleObject<T>(SQLHANDLE, const char*) noexcept;                                         \
    template class HandleCall<T>;                                                                            \
    template void LogErrorMessage<T>(SQLHANDLE, const ErrorException&, const char*) noexcept;                \
    template void LogRefusal<T>(SQLHANDLE, const ErrorException&, const char*) noexcept;                     \
    template void LogErrorMessage<T>(SQLHANDLE, DiagState, const char16_t*, const char*) noexcept;           \
    template void LogODBCApiException<T>(SQLHANDLE, const char*) noexcept;
VELMO_REPORTING_FOR(Environment)
VELMO_REPORTING_FOR(Connection)
VELMO_REPORTING_FOR(Statement)
VELMO_REPORTING_FOR(Descriptor)
#undef VELMO_REPORTING_FOR

OptionalCriticalSectionLock::OptionalCriticalSectionLock(CriticalSection& io_lock, bool in_isNeeded)
    : m_lock(io_lock), m_isHeld(in_isNeeded)
{
    if (m_isHeld)
        m_lock.Enter();
}

OptionalCriticalSectionLock::~OptionalCriticalSectionLock()
{
    Leave();
}

void OptionalCriticalSectionLock::Leave()
{
    if (m_isHeld)
    {
        m_isHeld = false;
        m_lock.Leave();
    }
}

DriverCreationRollback::DriverCreationRollback(bool in_isCreatedHere) : m_isCreatedHere(in_isCreatedHere) {}

void DriverCreationRollback::AdoptDriver(AutoPtr<Driver> in_driver)
{
    m_adopted = std::move(in_driver);
}

DriverCreationRollback::~DriverCreationRollback()
{
    try
    {
        m_adopted.Reset();
    }
    catch (...)
    {
        VELMO_ERROR_TRACE();
    }
    if (!m_isCreatedHere || m_isSucceeded || !Driver::HasDriver())
        return;
    try
    {
        AutoPtr<Driver> driver = Driver::TakeDriver();
    }
    catch (...)
    {
        VELMO_ERROR_TRACE();
    }
}
} // namespace Velmo::ODBC
