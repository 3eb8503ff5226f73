#pragma once
// The one process-wide object of the ODBC layer. The first environment allocation creates it; it starts the
// shared services of the DSI layer (among them the data-source driver) and the connection-state singletons,
// reads the driver-wide settings the ODBC layer obeys, owns the five handle maps and lists the environments.
// Freeing the last environment hands it out to be destroyed; a later allocation builds a new one.

#include "DSI/IDriver.h"
#include "ODBC/Driver/HandleMap.h"
#include "ODBC/ODBCHeaders.h"
#include "Support/AutoPtr.h"
#include "Support/Include/HandleGenerator.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/Threading/ThreadShards.h"

#include <atomic>
#include <vector>

namespace Velmo::DSI
{
class ODBCSemantics;
}

namespace Velmo::Support
{
class ILogger;
}

namespace Velmo::ODBC
{
class AppDescriptor;
class Connection;
class Descriptor;
class DriverSingleton;
class Environment;
class Statement;

class Driver
{
  public:
    // The driver, created and initialised by the first caller; initialisation failures propagate and leave
    // no driver behind.
    static Driver* GetDriver();

    // The driver, which must exist (fatal otherwise). Never locks.
    static Driver* GetDriverUnlocked();

    // Whether a driver exists now.
    static bool HasDriver();
    // The driver when one exists now, else null (HasDriver and GetDriverUnlocked in one). Never locks.
    static Driver* FindDriver();

    // Takes the driver out of its holder for the caller to destroy; there must be one, and it must have no
    // environment left (fatal otherwise).
    static Support::AutoPtr<Driver> TakeDriver();

    ~Driver();

    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Creates, lists and registers an environment (its DSI environment told that the client is ODBC).
    // SQL_ERROR, with nothing left behind, when that fails; never throws.
    SQLRETURN CreateEnvironment(SQLHANDLE* out_environmentHandle);

    // Unregisters and destroys an environment (and so its connections); SQL_INVALID_HANDLE for a handle that
    // is not an environment's. After the last environment the driver takes itself out of its holder into
    // out_driver, which the caller destroys.
    SQLRETURN FreeEnvironment(SQLHANDLE in_environmentHandle, Support::AutoPtr<Driver>& out_driver);
    // Whether the environment is the only one left (its free then takes the driver along); the caller holds
    // the environment lock.
    bool IsLastEnvironment(const Environment* in_environment) const
    {
        return (1 == m_environments.size()) && (in_environment == m_environments.front());
    }

    // The object behind a handle of each kind, or null.
    Environment* GetEnvironment(SQLHANDLE in_handle);
    Connection* GetConnection(SQLHANDLE in_handle);
    Statement* GetStatement(SQLHANDLE in_handle);
    // Implementation descriptors first, then application descriptors.
    Descriptor* GetDescriptor(SQLHANDLE in_handle);
    // The same, with a function run on the object found under its map's lock (HandleMap::HandleToObject).
    Environment* GetEnvironment(SQLHANDLE in_handle, HandleMap<Environment>::WhileFound in_whileFound,
                                void* io_context);
    Connection* GetConnection(SQLHANDLE in_handle, HandleMap<Connection>::WhileFound in_whileFound,
                              void* io_context);
    Statement* GetStatement(SQLHANDLE in_handle, HandleMap<Statement>::WhileFound in_whileFound,
                            void* io_context);
    Descriptor* GetDescriptor(SQLHANDLE in_handle, HandleMap<Descriptor>::WhileFound in_whileFoundImpl,
                              HandleMap<AppDescriptor>::WhileFound in_whileFoundApp, void* io_context);
    AppDescriptor* GetAppDescriptor(SQLHANDLE in_handle);
    // The maps themselves, for the lookups of the calls (HandleMap::FindInline).
    HandleMap<Environment>& GetEnvironmentMap() { return *m_environmentMap; }
    HandleMap<Connection>& GetConnectionMap() { return *m_connectionMap; }
    HandleMap<Statement>& GetStatementMap() { return *m_statementMap; }
    // The maps' locks, in one order (for a fork, Driver.cpp).
    template <class TDo> void ForEachMapLock(TDo&& in_do)
    {
        in_do(m_environmentMap->GetLock());
        in_do(m_connectionMap->GetLock());
        in_do(m_statementMap->GetLock());
        in_do(m_descriptorMap->GetLock());
        in_do(m_appDescriptorMap->GetLock());
    }

    // A new handle, stored in the object too; HY014 "TooManyHandles" when none is left.
    SQLHANDLE RegisterEnvironment(Environment* in_environment);
    SQLHANDLE RegisterConnection(Connection* in_connection);
    SQLHANDLE RegisterStatement(Statement* in_statement);
    SQLHANDLE RegisterImplDescriptor(Descriptor* in_descriptor);
    SQLHANDLE RegisterAppDescriptor(AppDescriptor* in_descriptor);

    // The handle leaves its map (and its value goes back to the generator).
    void UnregisterEnvironment(SQLHANDLE in_handle);
    void UnregisterConnection(SQLHANDLE in_handle);
    void UnregisterStatement(SQLHANDLE in_handle);
    void UnregisterImplDescriptor(SQLHANDLE in_handle);
    void UnregisterAppDescriptor(SQLHANDLE in_handle);

    // The data-source driver's hooks on ODBC behaviour.
    DSI::ODBCSemantics* GetSemantics();

    // The data-source driver's log; null before initialisation.
    Support::ILogger* GetLog() { return m_log; }

    // The data-source driver's function-start and function-end handler, or null.
    DSI::DriverEventHandler GetEventHandler() { return m_eventHandler; }

    // Driver-wide switches, fixed by the initialisation of a driver before any handle exists:
    // "SqlGetDataCanBeCancelledOrRunAsynchronously", "DisableOdbcAsyncExecution", and whether DSI driver
    // property 29 is 1 (some connection and statement calls then skip the connection lock). Read by every
    // call: on cache lines of their own.
    alignas(Support::SHARD_ALIGNMENT) static std::atomic<bool> s_sqlGetDataCancelableOrAsync;
    static std::atomic<bool> s_asyncExecutionDisabled;
    static std::atomic<bool> s_skipConnectionLock;

  private:
    friend class DriverSingleton;

    Driver();
    void Initialize();
    void InitializeSingletons();
    void InitializeFromDSIDriver();
    void Uninitialize();
    void CreateHandleMaps(bool in_isValidated);

    Support::CriticalSection m_criticalSection;
    // Whether this driver holds a start of the shared services.
    bool m_isStarted = false;
    Support::ILogger* m_log = nullptr;
    Support::AutoPtr<DSI::ODBCSemantics> m_odbcSemantics;
    DSI::DriverEventHandler m_eventHandler = nullptr;
    Support::HandleGenerator<void*> m_handleGenerator;
    Support::AutoPtr<HandleMap<Statement>> m_statementMap;
    Support::AutoPtr<HandleMap<Connection>> m_connectionMap;
    Support::AutoPtr<HandleMap<Environment>> m_environmentMap;
    Support::AutoPtr<HandleMap<Descriptor>> m_descriptorMap;
    Support::AutoPtr<HandleMap<AppDescriptor>> m_appDescriptorMap;
    std::vector<Environment*> m_environments;
};
} // namespace Velmo::ODBC
