#pragma once
// How the entry points trace themselves, find their handle object and turn a failure into a diagnostic record
// on the handle. Every line is logged with an empty namespace, the class "CInterface" and the entry point's
// name as method. None of these helpers lets an exception escape.

#include "DSI/IDriver.h"
#include "ODBC/Driver/HandleLife.h"
#include "ODBC/ODBCHeaders.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/DiagState.h"
#include "Support/Logging.h"
#include "Support/PlatformAbstraction/CriticalSection.h"

namespace Velmo::Support
{
class ErrorException;
class ILogger;
} // namespace Velmo::Support

namespace Velmo::ODBC
{
class Connection;
class Descriptor;
class Driver;
class Environment;
class Statement;

// The life a call on an object of kind T is counted on first (HandleLife.h): a connection's calls come from
// every thread that shares it, the other objects' from few.
template <class T> struct OwnLifeOf
{
    using Type = OneWordLife;
};
template <> struct OwnLifeOf<Connection>
{
    using Type = PerThreadLife;
};

// The log of the driver when there is one, else null.
Support::ILogger* GetDriverLog() noexcept;

// The entry line of an entry point now and "----- exit -----" when the scope ends, both at trace level.
class ProfileLogger
{
  public:
    explicit ProfileLogger(const char* in_functionName) noexcept;
    // With the driver's log already at hand (null when there is none). Inline: the level is asked once, at
    // the entry; the exit line follows an entry line, so the two stay paired in the log.
    ProfileLogger(const char* in_functionName, Support::ILogger* in_log) noexcept
        : m_functionName(in_functionName), m_log(in_log), m_isLogged(MayLog(in_log))
    {
        if (m_isLogged)
            LogEntry();
    }
    ~ProfileLogger()
    {
        if (m_isLogged)
            LogExit();
    }

    ProfileLogger(const ProfileLogger&) = delete;
    ProfileLogger& operator=(const ProfileLogger&) = delete;

  private:
    // Whether a trace-level line may be written (also when the question itself failed: the line's own
    // frame then tells).
    static bool MayLog(Support::ILogger* in_log) noexcept
    {
        try
        {
            return Support::Impl::IsLogOrTr4ceEnabled(in_log, Support::LOG_TRACE);
        }
        catch (...)
        {
            return true;
        }
    }
    void LogEntry() noexcept;
    void LogExit();

    const char* m_functionName;
    Support::ILogger* m_log;
    const bool m_isLogged;
};

// The object behind a handle of kind T (Environment, Connection, Statement or Descriptor), or null after an
// error line "Invalid ... handle.". No diagnostic is posted: there is no handle to hold it.
template <class T> T* GetHandleObject(SQLHANDLE in_handle, const char* in_functionName) noexcept;

// The object behind an application's handle for one call (by GetHandleObject's rules), found once at the
// call's entry. The call is counted (HandleLife.h) from the lookup, under the handle map's lock, to the end
// of the scope on the lives of what could destroy its object: an environment's call on the environment's; a
// connection's on the connection's; a statement's on its own and its connection's; a descriptor's on its own
// (an implicit one's: its statement's) and its connection's. So nothing ends them and destroys the object
// meanwhile. While one of them is ending the call is refused: HY010 is posted on the handle as the calling
// thread's own record (under the map's lock, while the object is known alive) and Get() answers null; a poll
// (in_pollFunctionId: the call's function, when the object holds a task of it) is admitted all the same. An
// end of the object itself (in_isEnd: SQLDisconnect, its task's polls) is not counted on the object's own
// life. The lookup drops the calling thread's own records on the object (DiagManager::ForgetThreadRecords).
template <class T> class HandleCall
{
  public:
    HandleCall(SQLHANDLE in_handle, const char* in_functionName, SQLUSMALLINT in_pollFunctionId = 0,
               bool in_isEnd = false) noexcept;
    ~HandleCall()
    {
        if (nullptr != m_ownLife)
            m_ownLife->LeaveCall();
        if (nullptr != m_connectionLife)
            m_connectionLife->LeaveCall();
    }

    HandleCall(const HandleCall&) = delete;
    HandleCall& operator=(const HandleCall&) = delete;

    // Null for an unknown handle and for a refused call.
    T* Get() const { return m_object; }
    // What the call answers when Get() is null: SQL_INVALID_HANDLE for an unknown handle, SQL_ERROR when
    // refused.
    SQLRETURN GetFailure() const { return m_isRefused ? SQL_ERROR : SQL_INVALID_HANDLE; }
    // The object's own life, for its free, which counts itself there.
    typename OwnLifeOf<T>::Type* GetOwnLife() const { return m_ownLife; }
    // The call destroyed its object (a free that succeeded): its own life went with it.
    void ForgetOwnLife() { m_ownLife = nullptr; }
    // The driver's log and event handler, read once for the call's frame (null without a driver).
    Support::ILogger* GetLog() const { return m_log; }
    DSI::DriverEventHandler GetEventHandler() const { return m_eventHandler; }

  private:
    T* m_object = nullptr;
    Support::ILogger* m_log = nullptr;
    DSI::DriverEventHandler m_eventHandler = nullptr;
    // The object's own life, and its connection's (a statement's or a descriptor's).
    typename OwnLifeOf<T>::Type* m_ownLife = nullptr;
    PerThreadLife* m_connectionLife = nullptr;
    bool m_isRefused = false;
};

// A cheap read of a connection (SQLGetInfo, SQLGetConnectAttr) admitted on the calling thread's call word
// (DriverState::s_callSlots) with one locked operation, instead of the entry points' count, the handle
// map's lock and the connection's life (HandleCall): taken unsettled, it stands for all three while the
// driver state is read and the handle is looked up without the map's lock, and is settled on the
// connection's life once the life's ending mark was found clear; the scope frees it. Get() is null, and the
// word free, when the word was taken already, the driver is not ready, a writer holds the connection map,
// the handle is unknown or the connection is being ended: the call then goes the way of every call, which
// tells each of those as it does. The lookup drops the calling thread's own records on the connection.
class ConnectionRead
{
  public:
    explicit ConnectionRead(SQLHANDLE in_handle) noexcept;
    ~ConnectionRead()
    {
        if (nullptr != m_connection)
            PerThreadLife::LeaveCallOnWord(m_slot);
    }
    ConnectionRead(const ConnectionRead&) = delete;
    ConnectionRead& operator=(const ConnectionRead&) = delete;

    Connection* Get() const { return m_connection; }
    // The driver's log and event handler, read once for the call's frame.
    Support::ILogger* GetLog() const { return m_log; }
    DSI::DriverEventHandler GetEventHandler() const { return m_eventHandler; }

  private:
    Connection* m_connection = nullptr;
    Support::ILogger* m_log = nullptr;
    DSI::DriverEventHandler m_eventHandler = nullptr;
    const std::size_t m_slot;
};

// Logs the exception and makes it the only diagnostic record of the handle (when the handle still exists).
template <class T>
void LogErrorMessage(SQLHANDLE in_handle, const Support::ErrorException& in_exception,
                     const char* in_functionName) noexcept;
// Logs the refusal of a call (HY010 beside another call, an end or a task under way on the handle) and makes
// it the calling thread's own record on the handle (when the handle still exists), leaving the handle's
// records, which may be those of the call under way, as they are.
template <class T>
void LogRefusal(SQLHANDLE in_handle, const Support::ErrorException& in_exception,
                const char* in_functionName) noexcept;
// The same as LogErrorMessage for an ODBC-component diagnostic made of a state and a message key.
template <class T>
void LogErrorMessage(SQLHANDLE in_handle, Support::DiagState in_diagState, const char16_t* in_messageKey,
                     const char* in_functionName) noexcept;

// Only inside a handler: reports the exception being handled on the handle. A CallRefusedException is the
// thread's own record (LogRefusal), any other ErrorException is posted as it is, memory exhaustion as HY001
// "MemAllocErr", anything else as HY000 "InternalErr", its own text only logged (and, when even that fails,
// as HY000 "GenErr").
template <class T> void LogODBCApiException(SQLHANDLE in_handle, const char* in_functionName) noexcept;

// A lock taken only when the owner asks for it; released early or by the destructor.
class OptionalCriticalSectionLock
{
  public:
    explicit OptionalCriticalSectionLock(Support::CriticalSection& io_lock, bool in_isNeeded);
    ~OptionalCriticalSectionLock();

    OptionalCriticalSectionLock(const OptionalCriticalSectionLock&) = delete;
    OptionalCriticalSectionLock& operator=(const OptionalCriticalSectionLock&) = delete;

    void Leave();

  private:
    Support::CriticalSection& m_lock;
    bool m_isHeld;
};

// Destroys a driver that this call created, unless the call says it succeeded, so that a failed first
// environment allocation leaves no half-initialised driver behind. A driver handed over with AdoptDriver is
// destroyed too. Made before the call's other scope objects, so destroyed after them.
class DriverCreationRollback
{
  public:
    explicit DriverCreationRollback(bool in_isCreatedHere);
    ~DriverCreationRollback();

    DriverCreationRollback(const DriverCreationRollback&) = delete;
    DriverCreationRollback& operator=(const DriverCreationRollback&) = delete;

    void SetSucceeded() { m_isSucceeded = true; }
    void AdoptDriver(Support::AutoPtr<Driver> in_driver);

  private:
    bool m_isCreatedHere;
    bool m_isSucceeded = false;
    Support::AutoPtr<Driver> m_adopted;
};
} // namespace Velmo::ODBC
