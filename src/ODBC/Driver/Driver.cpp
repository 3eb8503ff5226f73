#include "ODBC/Driver/Driver.h"

#include "DSI/DSIDriverProperties.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/ODBCSemantics.h"
#include "DSI/SharedSingletonManager.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Connection/ConnectionState.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Driver/DriverState.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/Statement/Statement.h"
#include "Support/DMCharacteristics.h"
#include "Support/Exceptions/ExceptionTrace.h"
#include "Support/Include/ThreadSafeLazy.h"
#include "Support/Logging.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"
#include "Support/PlatformAbstraction/ICU/ICUUtils.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Variant.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <algorithm>
#include <pthread.h>
#include <string>

namespace Velmo::ODBC
{
using namespace Support;

alignas(Support::SHARD_ALIGNMENT) std::atomic<bool> Driver::s_sqlGetDataCancelableOrAsync{false};
std::atomic<bool> Driver::s_asyncExecutionDisabled{false};
std::atomic<bool> Driver::s_skipConnectionLock{false};

namespace
{
constexpr const char LOG_NAMESPACE[] = "Velmo::ODBC";
constexpr const char LOG_CLASS[] = "Driver";

// A boolean driver-wide setting; false when absent or empty.
bool ReadBooleanSetting(const char* in_key)
{
    const std::string value = VelmoSettingReader::ReadSetting(in_key);
    return !value.empty() && Variant(value).GetBoolValue();
}

template <class T> void InstallConnectionState()
{
    SingletonWrapperT<T>::SetInstance(AutoPtr<T>(new T()));
}

// The text of a failed initialisation for the standard error stream, when there is no log to take it.
std::string DescribeInitializationFailure()
{
    std::string text("[ODBC] Driver initialization error: ");
    const velmo_wstring message = GetCurrentExceptionMessage();
    if (!velmo_wstring::IsAppCharEncodingInitialized())
    {
        text += "Initialization failed before the ANSI character encoding was set. ";
        text += "Therefore the driver cannot print the error message properly: ";
        text += message.GetAsUTF8();
    }
    else
    {
        text += message.GetAsAnsiString();
    }
    return text;
}
} // namespace

class DriverSingleton : public ThreadSafeLazy<Driver, DriverSingleton, NonDeleter<Driver>>
{
  public:
    AutoPtr<Driver> TakeDriver()
    {
        VELMO_ASSERT(HasInstance());
        return AutoPtr<Driver>(TakeInstance());
    }

  protected:
    Driver* DoCreateInstance() override
    {
        AutoPtr<Driver> driver(new Driver());
        driver->Initialize();
        return driver.Detach();
    }
};

namespace
{
// Its pointer is read by every call: on cache lines of its own, padded so that nothing shares them.
struct alignas(SHARD_ALIGNMENT) PaddedDriverHolder
{
    DriverSingleton m_holder;
} s_padded;
DriverSingleton& s_driverHolder = s_padded.m_holder;
} // namespace

Driver* Driver::GetDriver()
{
    return s_driverHolder.GetInstance();
}

Driver* Driver::GetDriverUnlocked()
{
    Driver* result = s_driverHolder.HasInstance() ? s_driverHolder.GetInstanceUnlocked() : nullptr;
    VELMO_ASSERT(result);
    return result;
}

bool Driver::HasDriver()
{
    return s_driverHolder.HasInstance();
}

Driver* Driver::FindDriver()
{
    return s_driverHolder.HasInstance() ? s_driverHolder.GetInstanceUnlocked() : nullptr;
}

namespace
{
// A fork while other threads are inside the driver. The child has only the forking thread (which is not
// inside the driver: fork is not an ODBC call): every count of the parent's threads there is stale, and a
// lock one of them held would be held for good. So the forking thread takes the environment lock and every
// handle map's lock exclusive before the fork (waiting for the lookups under way, which are short), and gives
// them back after it in both processes; in the child the entry points in flight are counted afresh. The
// driver whose maps were taken is kept, so that the same ones are given back.
Driver* s_forkedDriver = nullptr;

void TakeLocksBeforeFork() noexcept
{
    DriverState::GetEnvironmentLock().Enter();
    s_forkedDriver = Driver::FindDriver();
    if (nullptr != s_forkedDriver)
        s_forkedDriver->ForEachMapLock([](ShardedLock& io_lock) { io_lock.lock(); });
}

void GiveLocksBackInParent() noexcept
{
    if (nullptr != s_forkedDriver)
        s_forkedDriver->ForEachMapLock([](ShardedLock& io_lock) { io_lock.unlock(); });
    s_forkedDriver = nullptr;
    DriverState::GetEnvironmentLock().Leave();
}

void ResetInForkedChild() noexcept
{
    DriverState::s_entryPointsInFlight.ResetInForkedChild();
    DriverState::s_callSlots.ResetInForkedChild();
    if (nullptr != s_forkedDriver)
        s_forkedDriver->ForEachMapLock([](ShardedLock& io_lock) { io_lock.ResetInForkedChild(); });
    s_forkedDriver = nullptr;
    DriverState::GetEnvironmentLock().Leave();
}

// Registered once, at load; the C library drops a library's handlers when it is unloaded.
[[maybe_unused]] const int s_forkHandlers =
    pthread_atfork(&TakeLocksBeforeFork, &GiveLocksBackInParent, &ResetInForkedChild);
} // namespace

AutoPtr<Driver> Driver::TakeDriver()
{
    AutoPtr<Driver> result = s_driverHolder.TakeDriver();
    VELMO_ASSERT(result->m_environments.empty());
    return result;
}

Driver::Driver() = default;

Driver::~Driver()
{
    try
    {
        Uninitialize();
    }
    catch (...)
    {
        VELMO_ERROR_TRACE();
    }
}

void Driver::Initialize()
{
    DSI::SharedSingletonManager::Initialize(DSI::SharedSingletonManager::DRIVER_TYPE_DRIVER);
    m_isStarted = true;
    try
    {
        InitializeSingletons();
        try
        {
            InitializeFromDSIDriver();
        }
        catch (...)
        {
            if (nullptr != m_log)
            {
                EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, "Initialize");
                m_log = nullptr;
            }
            else
            {
                Platform::SetLogToStdErr(true);
                Platform::LogToStdErr(DescribeInitializationFailure());
            }
            throw;
        }
    }
    catch (...)
    {
        Uninitialize();
        VELMO_RETHROW();
    }
}

void Driver::InitializeSingletons()
{
    try
    {
        DSI::IDriver* dsiDriver = DSI::DSIDriverSingleton::GetInstance();
        VELMO_ASSERT(dsiDriver);
        m_log = dsiDriver->GetDriverLog();
        InstallConnectionState<ConnectionState2>();
        InstallConnectionState<ConnectionState3>();
        InstallConnectionState<ConnectionState4>();
        InstallConnectionState<ConnectionState5>();
        InstallConnectionState<ConnectionState6>();
    }
    catch (...)
    {
        if (nullptr != m_log)
        {
            EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, "InitializeSingletons");
            m_log = nullptr;
        }
        VELMO_RETHROW();
    }
}

void Driver::InitializeFromDSIDriver()
{
    DSI::IDriver* dsiDriver = DSI::DSIDriverSingleton::GetInstance();
    VELMO_ASSERT(dsiDriver);
    m_odbcSemantics = dsiDriver->CreateODBCSemantics();
    m_eventHandler = dsiDriver->GetEventHandler();
    s_skipConnectionLock.store(
        1 == dsiDriver->GetProperty(DSI::DSI_DRIVER_SKIP_CONNECTION_LOCK)->GetUInt32Value());

    s_sqlGetDataCancelableOrAsync.store(ReadBooleanSetting("SqlGetDataCanBeCancelledOrRunAsynchronously"));
    if (s_sqlGetDataCancelableOrAsync.load())
    {
        INFO_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "Initialize",
                 "SqlGetDataCanBeCancelledOrRunAsynchronously enabled by config.");
    }
    s_asyncExecutionDisabled.store(ReadBooleanSetting("DisableOdbcAsyncExecution"));
    if (s_asyncExecutionDisabled.load())
    {
        INFO_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "Initialize",
                 "DisableOdbcAsyncExecution enabled by config (async execution support disabled).");
    }

    INFO_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "Initialize", "Default Database CHAR Encoding: %s",
             ICUUtils::GetEncoding(velmo_wstring::GetDefaultDatabaseCharEncoding()));
    INFO_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "Initialize", "Default Database WCHAR Encoding: %s",
             ICUUtils::GetEncoding(velmo_wstring::GetDefaultDatabaseWCharEncoding()));
    INFO_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "Initialize", "Driver ANSI CHAR Encoding: %s",
             ICUUtils::GetEncoding(velmo_wstring::GetAppCharEncoding()));
    INFO_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "Initialize", "Driver Manager WCHAR Encoding: %s",
             ICUUtils::GetEncoding(velmo_wstring::GetDriverManagerEncoding()));
    if (Impl::IsLogOrTr4ceEnabled(m_log, LOG_INFO))
    {
        const DMCharacteristics* dm = SingletonWrapperT<DMCharacteristics>::GetInstance();
        INFO_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "Initialize", "Detected Driver Manager: %s, %s",
                 dm->GetName().c_str(), dm->GetVersion().c_str());
        INFO_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "Initialize", "Locale name: %s",
                 Platform::GetPlatform()->GetDefaultLocaleName().GetAsAnsiString().c_str());
        INFO_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "Initialize", "Bitness: %d-bit",
                 static_cast<int>(8 * sizeof(void*)));
    }

    CreateHandleMaps(VelmoSettingReader::GetEnableODBCHandleValidation());
}

void Driver::Uninitialize()
{
    if (!m_isStarted)
        return;
    m_isStarted = false;
    m_odbcSemantics.Reset();
    SingletonWrapperT<ConnectionState6>::DeleteInstance();
    SingletonWrapperT<ConnectionState5>::DeleteInstance();
    SingletonWrapperT<ConnectionState4>::DeleteInstance();
    SingletonWrapperT<ConnectionState3>::DeleteInstance();
    SingletonWrapperT<ConnectionState2>::DeleteInstance();
    DSI::SharedSingletonManager::Uninitialize();
}

void Driver::CreateHandleMaps(bool in_isValidated)
{
    if (in_isValidated)
    {
        m_statementMap.Reset(new GeneratedHandleMap<Statement>(&m_handleGenerator));
        m_connectionMap.Reset(new GeneratedHandleMap<Connection>(&m_handleGenerator));
        m_environmentMap.Reset(new GeneratedHandleMap<Environment>(&m_handleGenerator));
        m_descriptorMap.Reset(new GeneratedHandleMap<Descriptor>(&m_handleGenerator));
        m_appDescriptorMap.Reset(new GeneratedHandleMap<AppDescriptor>(&m_handleGenerator));
    }
    else
    {
        m_statementMap.Reset(new PointerHandleMap<Statement>());
        m_connectionMap.Reset(new PointerHandleMap<Connection>());
        m_environmentMap.Reset(new PointerHandleMap<Environment>());
        m_descriptorMap.Reset(new PointerHandleMap<Descriptor>());
        m_appDescriptorMap.Reset(new PointerHandleMap<AppDescriptor>());
    }
}

SQLRETURN Driver::CreateEnvironment(SQLHANDLE* out_environmentHandle)
{
    ENTRANCE_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, "CreateEnvironment");
    VELMO_ASSERT(out_environmentHandle);
    CriticalSectionLock lock(m_criticalSection);
    try
    {
        DSI::IDriver* dsiDriver = DSI::DSIDriverSingleton::GetInstance();
        VELMO_ASSERT(dsiDriver);
        AutoPtr<Environment> environment(new Environment(dsiDriver->CreateEnvironment()));
        DSI::DSIEnvironment* dsiEnvironment = environment->GetDSIEnvironment();
        dsiEnvironment->SetWarningListener(&environment->GetDiagManager());
        dsiEnvironment->SetProperty(
            DSI::DSI_ENV_CLIENT_INTERFACE,
            AutoPtr<AttributeData>(AttributeData::MakeNewUInt16AttrData(DSI::DSI_CLIENT_ODBC)));
        m_environments.push_back(environment.Get());
        try
        {
            *out_environmentHandle = RegisterEnvironment(environment.Get());
        }
        catch (...)
        {
            m_environments.pop_back();
            VELMO_RETHROW();
        }
        environment.Detach();
        return SQL_SUCCESS;
    }
    catch (...)
    {
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, "CreateEnvironment");
        return SQL_ERROR;
    }
}

SQLRETURN Driver::FreeEnvironment(SQLHANDLE in_environmentHandle, AutoPtr<Driver>& out_driver)
{
    ENTRANCE_LOG_SWALLOW_EXCEPTIONS(m_log, LOG_NAMESPACE, LOG_CLASS, "FreeEnvironment");
    CriticalSectionLock lock(m_criticalSection);
    Environment* environment = GetEnvironment(in_environmentHandle);
    if (nullptr == environment)
        return SQL_INVALID_HANDLE;
    m_environments.erase(std::find(m_environments.begin(), m_environments.end(), environment));
    UnregisterEnvironment(in_environmentHandle);
    delete environment;
    if (m_environments.empty())
        out_driver = s_driverHolder.TakeDriver();
    return SQL_SUCCESS;
}

Environment* Driver::GetEnvironment(SQLHANDLE in_handle)
{
    return m_environmentMap->HandleToObject(in_handle);
}

Connection* Driver::GetConnection(SQLHANDLE in_handle)
{
    return m_connectionMap->HandleToObject(in_handle);
}

Statement* Driver::GetStatement(SQLHANDLE in_handle)
{
    return m_statementMap->HandleToObject(in_handle);
}

Descriptor* Driver::GetDescriptor(SQLHANDLE in_handle)
{
    if (Descriptor* descriptor = m_descriptorMap->HandleToObject(in_handle))
        return descriptor;
    return m_appDescriptorMap->HandleToObject(in_handle);
}

Environment* Driver::GetEnvironment(SQLHANDLE in_handle, HandleMap<Environment>::WhileFound in_whileFound,
                                    void* io_context)
{
    return m_environmentMap->HandleToObject(in_handle, in_whileFound, io_context);
}

Connection* Driver::GetConnection(SQLHANDLE in_handle, HandleMap<Connection>::WhileFound in_whileFound,
                                  void* io_context)
{
    return m_connectionMap->HandleToObject(in_handle, in_whileFound, io_context);
}

Statement* Driver::GetStatement(SQLHANDLE in_handle, HandleMap<Statement>::WhileFound in_whileFound,
                                void* io_context)
{
    return m_statementMap->HandleToObject(in_handle, in_whileFound, io_context);
}

Descriptor* Driver::GetDescriptor(SQLHANDLE in_handle, HandleMap<Descriptor>::WhileFound in_whileFoundImpl,
                                  HandleMap<AppDescriptor>::WhileFound in_whileFoundApp, void* io_context)
{
    if (Descriptor* descriptor = m_descriptorMap->HandleToObject(in_handle, in_whileFoundImpl, io_context))
        return descriptor;
    return m_appDescriptorMap->HandleToObject(in_handle, in_whileFoundApp, io_context);
}

AppDescriptor* Driver::GetAppDescriptor(SQLHANDLE in_handle)
{
    return m_appDescriptorMap->HandleToObject(in_handle);
}

namespace
{
template <class T>
SQLHANDLE Register(ILogger* in_log, const char* in_method, HandleMap<T>& io_map, T* in_object)
{
    ENTRANCE_LOG_SWALLOW_EXCEPTIONS(in_log, LOG_NAMESPACE, LOG_CLASS, in_method);
    VELMO_ASSERT(in_object);
    const SQLHANDLE handle = io_map.DoGenerateHandle(in_object);
    in_object->SetHandle(handle);
    return handle;
}

template <class T>
void Unregister(ILogger* in_log, const char* in_method, HandleMap<T>& io_map, SQLHANDLE in_handle)
{
    ENTRANCE_LOG_SWALLOW_EXCEPTIONS(in_log, LOG_NAMESPACE, LOG_CLASS, in_method);
    io_map.RemoveHandle(in_handle);
}
} // namespace

SQLHANDLE Driver::RegisterEnvironment(Environment* in_environment)
{
    return Register(m_log, "RegisterEnvironment", *m_environmentMap, in_environment);
}

SQLHANDLE Driver::RegisterConnection(Connection* in_connection)
{
    return Register(m_log, "RegisterConnection", *m_connectionMap, in_connection);
}

SQLHANDLE Driver::RegisterStatement(Statement* in_statement)
{
    return Register(m_log, "RegisterStatement", *m_statementMap, in_statement);
}

SQLHANDLE Driver::RegisterImplDescriptor(Descriptor* in_descriptor)
{
    return Register(m_log, "RegisterImplDescriptor", *m_descriptorMap, in_descriptor);
}

SQLHANDLE Driver::RegisterAppDescriptor(AppDescriptor* in_descriptor)
{
    return Register(m_log, "RegisterAppDescriptor", *m_appDescriptorMap, in_descriptor);
}

void Driver::UnregisterEnvironment(SQLHANDLE in_handle)
{
    Unregister(m_log, "UnregisterEnvironment", *m_environmentMap, in_handle);
}

void Driver::UnregisterConnection(SQLHANDLE in_handle)
{
    Unregister(m_log, "UnregisterConnection", *m_connectionMap, in_handle);
}

void Driver::UnregisterStatement(SQLHANDLE in_handle)
{
    Unregister(m_log, "UnregisterStatement", *m_statementMap, in_handle);
}

void Driver::UnregisterImplDescriptor(SQLHANDLE in_handle)
{
    Unregister(m_log, "UnregisterImplDescriptor", *m_descriptorMap, in_handle);
}

void Driver::UnregisterAppDescriptor(SQLHANDLE in_handle)
{
    Unregister(m_log, "UnregisterAppDescriptor", *m_appDescriptorMap, in_handle);
}

DSI::ODBCSemantics* Driver::GetSemantics()
{
    VELMO_ASSERT(!m_odbcSemantics.IsNull());
    return m_odbcSemantics.Get();
}
} // namespace Velmo::ODBC
