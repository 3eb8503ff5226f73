#include "DSI/SharedSingletonManager.h"

#include "DSI/DSIDriverProperties.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/SharedSingletonFactory.h"
#include "Support/DMCharacteristics.h"
#include "Support/Logging.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/ProcessFacts.h"
#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"
#include "Support/PlatformAbstraction/Threading/ThreadPool.h"
#include "Support/Security/VelmoSecurity.h"
#include "Support/SingletonWrapperT.h"
#include "Support/Step/StepUtilities.h"
#include "Support/TypedDataWrapper/SqlCDataPool.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Tools/Abort.h"

namespace Velmo::DSI
{
using namespace Support;

namespace
{
CriticalSection s_managerLock;
std::uint32_t s_initCount = 0;
// Whether this manager holds a start of the platform layer.
bool s_isPlatformStarted = false;

constexpr const char LOG_NAMESPACE[] = "Velmo::DSI";
constexpr const char LOG_CLASS[] = "SharedSingletonManager";
constexpr const char LOG_METHOD[] = "LogVersionsAndLocation";

template <class T> void Install(AutoPtr<T> in_instance)
{
    SingletonWrapperT<T>::SetInstance(std::move(in_instance));
}
} // namespace

std::uint32_t SharedSingletonManager::GetInitCount()
{
    CriticalSectionLock lock(s_managerLock);
    return s_initCount;
}

void SharedSingletonManager::Initialize(std::int32_t in_driverType)
{
    CriticalSectionLock lock(s_managerLock);
    const std::uint32_t previousCount = s_initCount++;
    if (0 != previousCount)
    {
        Platform::GetPlatform()->AddDriverType(in_driverType);
        return;
    }
    try
    {
        Build(in_driverType);
    }
    catch (...)
    {
        // Leave nothing half built behind: a later Initialize must find the count at 0 and build again.
        try
        {
            TearDown();
        }
        catch (...)
        {
            VELMO_ERROR_TRACE();
        }
        s_initCount = 0;
        VELMO_RETHROW();
    }
}

void SharedSingletonManager::Build(std::int32_t in_driverType)
{
    Platform* platform = Platform::InitializePlatform(false, in_driverType);
    s_isPlatformStarted = true;
    if (platform->HasDriverType(Platform::DRIVER_TYPE_SERVER))
    {
        VelmoSettingReader::SetConfiguration(velmo_wstring(u"velmoserver.ini"), velmo_wstring(u"Velmo"),
                                             velmo_wstring(u"Server"));
    }
    else
    {
        VelmoSettingReader::SetConfiguration(velmo_wstring(u"velmo.ini"), velmo_wstring(u"Velmo"),
                                             velmo_wstring(u"Driver"));
        StepUtilities::GetStepKey();
        Install(AutoPtr<DMCharacteristics>(new DMCharacteristics()));
    }

    ModuleHandle moduleHandle = nullptr;
    AutoPtr<IDriver> driver = CreateDSIDriver(moduleHandle);
    IDriver* dsiDriver = driver.Get();
    VELMO_ASSERT(dsiDriver);
    if (nullptr != Platform::GetPlatform())
        LogVersionsAndLocation(*dsiDriver);
    DSIDriverSingleton::SetInstance(driver.Detach(), moduleHandle);

    Platform::SetLogToStdErr(VelmoSettingReader::GetTraceToStdErr());

    AutoPtr<ThreadPool> pool(new ThreadPool());
    pool->SetThreadCallback(dsiDriver->GetThreadEventCallback());
    ThreadPool* poolPointer = pool.Get();
    Install(std::move(pool));
    poolPointer->Start();

    Install(AutoPtr<VelmoSecurity>(new VelmoSecurity()));

    AutoPtr<SharedSingletonFactory> factory = dsiDriver->CreateSharedSingletonFactory();

    velmo_wstring::SetDefaultDatabaseWCharEncoding(static_cast<EncodingType>(
        dsiDriver->GetProperty(DSI_DRIVER_WIDE_STRING_DATA_ENCODING)->GetInt16Value()));
    velmo_wstring::SetDefaultDatabaseCharEncoding(
        static_cast<EncodingType>(dsiDriver->GetProperty(DSI_DRIVER_STRING_DATA_ENCODING)->GetInt16Value()));

    velmo_wstring::SetDriverManagerEncoding(VelmoSettingReader::GetDriverManagerEncoding());
    velmo_wstring::InitializeAppCharEncoding();

    AutoPtr<SqlConverterFactory> converterFactory = factory->CreateConverterFactory();
    converterFactory->SetContext(static_cast<IConversionSettings*>(dsiDriver));
    AutoPtr<SqlDataFactory> dataFactory = factory->CreateDataFactory();
    AutoPtr<SqlDataTypeUtilities> dataTypeUtilities = factory->CreateDataTypeUtilities();
    AutoPtr<SqlTypeMetadataFactory> typeMetadataFactory = factory->CreateTypeMetadataFactory();
    typeMetadataFactory->SetConversionSettings(dsiDriver);
    AutoPtr<SqlCDataTypeUtilities> cDataTypeUtilities = factory->CreateCDataTypeUtilities();
    AutoPtr<SqlCTypeMetadataFactory> cTypeMetadataFactory = factory->CreateCTypeMetadataFactory();

    Install(std::move(converterFactory));
    Install(std::move(dataFactory));
    Install(std::move(dataTypeUtilities));
    Install(std::move(typeMetadataFactory));
    Install(std::move(cDataTypeUtilities));
    Install(std::move(cTypeMetadataFactory));

    if (!SingletonWrapperT<SqlCDataPool>::HasInstance())
        Install(AutoPtr<SqlCDataPool>(
            new SqlCDataPool(SingletonWrapperT<SqlCTypeMetadataFactory>::GetInstance())));
}

void SharedSingletonManager::Uninitialize()
{
    {
        CriticalSectionLock lock(s_managerLock);
        VELMO_ASSERT(s_initCount);
        if (1 != s_initCount--)
            return;
    }
    TearDown();
}

void SharedSingletonManager::TearDown()
{
    IDriver* driver = DSIDriverSingleton::GetInstance();
    if ((nullptr != driver) && !driver->IsShutDown())
        driver->ShutDown();

    SingletonWrapperT<DMCharacteristics>::DeleteInstance();
    SingletonWrapperT<SqlCDataTypeUtilities>::DeleteInstance();
    SingletonWrapperT<SqlCTypeMetadataFactory>::DeleteInstance();
    SingletonWrapperT<SqlConverterFactory>::DeleteInstance();
    SingletonWrapperT<SqlDataFactory>::DeleteInstance();
    SingletonWrapperT<SqlDataTypeUtilities>::DeleteInstance();
    SingletonWrapperT<SqlTypeMetadataFactory>::DeleteInstance();
    SingletonWrapperT<VelmoSecurity>::DeleteInstance();
    SingletonWrapperT<SqlCDataPool>::DeleteInstance();

    DSIDriverSingleton::SetInstance(nullptr, nullptr);
    delete driver;

    VelmoSettingReader::Clear();

    if (SingletonWrapperT<ThreadPool>::HasInstance())
    {
        ThreadPool* pool = SingletonWrapperT<ThreadPool>::GetInstance();
        // The pool is started only once it is installed; one that never started has nothing to stop.
        if (!pool->IsInactive())
            pool->Stop();
        if (pool->IsInactive())
            SingletonWrapperT<ThreadPool>::DeleteInstance();
    }

    if (s_isPlatformStarted)
    {
        s_isPlatformStarted = false;
        Platform::UninitializePlatform();
    }
}

void SharedSingletonManager::LogVersionsAndLocation(IDriver& in_driver)
{
    ILogger* log = nullptr;
    try
    {
        log = in_driver.GetDriverLog();
        const LogLevel level = log->GetLogLevel();
        if ((LOG_OFF == level) && (0 == velmo_trace_level()))
            return;
        struct LevelRestorer
        {
            ILogger* m_log;
            LogLevel m_level;
            ~LevelRestorer() { m_log->SetLogLevel(m_level); }
        } restorer{log, level};
        if (LOG_OFF != level)
            log->SetLogLevel(LOG_INFO);

        INFO_LOG(log, LOG_NAMESPACE, LOG_CLASS, LOG_METHOD, "SDK Version: %02d.%02d.%02d.%02d", 10, 2, 10,
                 1052);
        INFO_LOG(log, LOG_NAMESPACE, LOG_CLASS, LOG_METHOD, "DSII Version: %s",
                 in_driver.GetProperty(DSI_DRIVER_DRIVER_VER)->GetWStringValue().GetAsAnsiString().c_str());
        INFO_LOG(log, LOG_NAMESPACE, LOG_CLASS, LOG_METHOD, "Executing binary located at %s",
                 GetModuleFilePath().GetAsUTF8().c_str());
    }
    catch (...)
    {
        ERROR_LOG(log, LOG_NAMESPACE, LOG_CLASS, LOG_METHOD, "Wasn't able to log versions and/or location.");
    }
}
} // namespace Velmo::DSI
