#include "DriverSupport/Resources/ConfigDSN.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIMessageSource.h"
#include "DSI/IDriver.h"
#include "DSI/SharedSingletonManager.h"
#include "DriverSupport/Core/DSErrors.h"
#include "DriverSupport/Resources/DSInstaller.h"
#include "DriverSupport/Resources/Dialogs/DSDialogHelpers.h"
#include "DriverSupport/Resources/Dialogs/DSSetupException.h"
#include "DriverSupport/Resources/Dialogs/DSSetupStrings.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"
#include "Support/SharedPtr.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"
#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"
#include "Tools/Trace.h"

#include <odbcinst.h>

#include <algorithm>
#include <mutex>

namespace Velmo::DriverSupport
{
using Support::velmo_wstring;

namespace
{
constexpr char LOG_NAMESPACE[] = "Velmo::DriverSupport";
constexpr char LOG_CLASS[] = "ConfigDSN";
constexpr std::int32_t DS_TRUE = 1;
constexpr std::int32_t DS_FALSE = 0;

std::mutex s_hooksMutex;

// Made on first use: a static with a destructor would add an exit handler to every load of the library.
DSSetupHooks& RegisteredHooks()
{
    static DSSetupHooks hooks;
    return hooks;
}

// Takes the singleton lock (when there is one) for a start-up or shut-down.
class SingletonLock
{
  public:
    explicit SingletonLock(Support::CriticalSection* in_lock) : m_lock(in_lock)
    {
        if (nullptr != m_lock)
            m_lock->Enter();
    }
    ~SingletonLock()
    {
        if (nullptr != m_lock)
            m_lock->Leave();
    }
    SingletonLock(const SingletonLock&) = delete;
    SingletonLock& operator=(const SingletonLock&) = delete;

  private:
    Support::CriticalSection* m_lock;
};

// Releases the shared singletons on every way out.
class SingletonScope
{
  public:
    explicit SingletonScope(Support::CriticalSection* in_lock) : m_lock(in_lock)
    {
        SingletonLock lock(m_lock);
        DSI::SharedSingletonManager::Initialize(DSI::SharedSingletonManager::DRIVER_TYPE_DRIVER);
    }
    ~SingletonScope()
    {
        try
        {
            SingletonLock lock(m_lock);
            DSI::SharedSingletonManager::Uninitialize();
        }
        catch (...)
        {
            VELMO_ERROR_TRACE();
        }
    }
    SingletonScope(const SingletonScope&) = delete;
    SingletonScope& operator=(const SingletonScope&) = delete;

  private:
    Support::CriticalSection* m_lock;
};

Support::ILogger* DriverLog()
{
    DSI::IDriver* driver = DSI::DSIDriverSingleton::GetInstance();
    return (nullptr == driver) ? nullptr : driver->GetDriverLog();
}

// The main dialog, or a clean failure when no dialog can be shown.
bool ShowMainDialog(const DSSetupHooks& in_hooks, DSWindowHandle in_parent,
                    DSDSNConfiguration& io_configuration)
{
    velmo_wstring reason;
    if (!in_hooks.m_showMainDialog)
        reason = velmo_wstring("the driver's set-up dialog is not available");
    else if (!DSDialogHost::Get().CanShowDialogs(reason))
        reason = reason.IsEmpty() ? velmo_wstring("no dialog can be shown") : reason;
    else
        return in_hooks.m_showMainDialog(in_parent, io_configuration);
    throw DSError("DSSetupDialogUnavailable", {reason});
}

std::int32_t RunRequest(const DSSetupHooks& in_hooks, Support::ILogger* in_log, DSWindowHandle in_parent,
                        std::uint16_t in_request, const velmo_wstring& in_driver,
                        const velmo_wstring& in_attributes)
{
    if ((in_request < ODBC_ADD_DSN) || (in_request > ODBC_REMOVE_SYS_DSN))
        throw DSSetupException(DS_SETUP_INVALID_REQUEST_TYPE);
    if (!in_hooks.m_createConfiguration)
        throw DSSetupException(DS_SETUP_REQUEST_FAILED);
    IDSInstaller& installer = DSInstaller::Get();
    switch (in_request)
    {
    case ODBC_ADD_DSN:
    case ODBC_ADD_SYS_DSN:
    {
        std::unique_ptr<DSDSNConfiguration> configuration =
            in_hooks.m_createConfiguration(in_driver, in_log, DS_REQUEST_ADD_DSN);
        INFO_LOG(in_log, LOG_NAMESPACE, LOG_CLASS, "ConfigDSNInternal", "Adding new DSN.");
        configuration->Load(in_attributes);
        if ((nullptr == in_parent) || ShowMainDialog(in_hooks, in_parent, *configuration))
            configuration->Save();
        return DS_TRUE;
    }
    case ODBC_CONFIG_DSN:
    case ODBC_CONFIG_SYS_DSN:
    {
        std::unique_ptr<DSDSNConfiguration> configuration =
            in_hooks.m_createConfiguration(in_driver, in_log, DS_REQUEST_CONFIG_DSN);
        configuration->Load(in_attributes);
        const velmo_wstring oldName = configuration->GetDSN();
        INFO_LOG(in_log, LOG_NAMESPACE, LOG_CLASS, "ConfigDSNInternal", "Modifying existing DSN: %s",
                 oldName.GetAsUTF8().c_str());
        if ((nullptr != in_parent) && !ShowMainDialog(in_hooks, in_parent, *configuration))
            return DS_TRUE;
        const velmo_wstring newName = configuration->GetDSN();
        INFO_LOG(in_log, LOG_NAMESPACE, LOG_CLASS, "ConfigDSNInternal", "Saving settings for DSN: %s",
                 newName.GetAsUTF8().c_str());
        configuration->Save();
        if (!configuration->AreKeysEqual(oldName, newName))
            return installer.RemoveDSNFromIni(oldName) ? DS_TRUE : DS_FALSE;
        return DS_TRUE;
    }
    default:
    {
        std::unique_ptr<DSDSNConfiguration> configuration =
            in_hooks.m_createConfiguration(in_driver, in_log, DS_REQUEST_REMOVE_DSN);
        configuration->Load(in_attributes);
        const velmo_wstring name = configuration->GetDSN();
        INFO_LOG(in_log, LOG_NAMESPACE, LOG_CLASS, "ConfigDSNInternal", "Removing DSN: %s",
                 name.GetAsUTF8().c_str());
        return installer.RemoveDSNFromIni(name) ? DS_TRUE : DS_FALSE;
    }
    }
}
} // namespace

void DSSetupHooks::Register(const DSSetupHooks& in_hooks)
{
    const std::lock_guard<std::mutex> guard(s_hooksMutex);
    RegisteredHooks() = in_hooks;
}

DSSetupHooks DSSetupHooks::GetRegistered()
{
    const std::lock_guard<std::mutex> guard(s_hooksMutex);
    return RegisteredHooks();
}

namespace ConfigDSN
{
std::int32_t ConfigDSNNarrow(DSWindowHandle in_parent, std::uint16_t in_request, const char* in_driver,
                             const char* in_attributes)
{
    try
    {
        const velmo_wstring driver = velmo_wstring::FromUTF8((nullptr == in_driver) ? "" : in_driver);
        return ConfigDSNInternal(DSSetupHooks::GetRegistered(), in_parent, in_request, driver,
                                 AttributeText(in_attributes));
    }
    catch (...)
    {
        VELMO_ERROR_TRACE();
        DSInstaller::Get().PostInstallerError(ODBC_ERROR_REQUEST_FAILED, velmo_wstring("Request failed."));
        return DS_FALSE;
    }
}

std::int32_t ConfigDSNWide(DSWindowHandle in_parent, std::uint16_t in_request, const char16_t* in_driver,
                           const char16_t* in_attributes)
{
    try
    {
        const velmo_wstring driver((nullptr == in_driver) ? u"" : in_driver);
        return ConfigDSNInternal(DSSetupHooks::GetRegistered(), in_parent, in_request, driver,
                                 AttributeText(in_attributes));
    }
    catch (...)
    {
        VELMO_ERROR_TRACE();
        DSInstaller::Get().PostInstallerError(ODBC_ERROR_REQUEST_FAILED, velmo_wstring("Request failed."));
        return DS_FALSE;
    }
}

std::int32_t ConfigDSNInternal(const DSSetupHooks& in_hooks, DSWindowHandle in_parent,
                               std::uint16_t in_request, const velmo_wstring& in_driver,
                               const velmo_wstring& in_attributes)
{
    IDSInstaller& installer = DSInstaller::Get();
    std::unique_ptr<SingletonScope> singletons;
    try
    {
        singletons = std::make_unique<SingletonScope>(in_hooks.m_singletonLock);
    }
    catch (const Support::ErrorException& exception)
    {
        installer.PostInstallerError(ODBC_ERROR_REQUEST_FAILED, GetExceptionMessage(exception));
        return DS_FALSE;
    }
    catch (...)
    {
        VELMO_ERROR_TRACE();
        installer.PostInstallerError(ODBC_ERROR_REQUEST_FAILED,
                                     DSSetupException(DS_SETUP_REQUEST_FAILED).GetErrorMessage());
        return DS_FALSE;
    }

    Support::ILogger* log = DriverLog();
    ENTRANCE_LOG(log, LOG_NAMESPACE, LOG_CLASS, "ConfigDSNInternal");
    try
    {
        return RunRequest(in_hooks, log, in_parent, in_request, in_driver, in_attributes);
    }
    catch (const Support::ErrorException& exception)
    {
        EXCEPTION_LOG(log, LOG_NAMESPACE, LOG_CLASS, "ConfigDSNInternal", exception);
        installer.PostInstallerError(ODBC_ERROR_REQUEST_FAILED, GetExceptionMessage(exception));
    }
    catch (const DSSetupException& exception)
    {
        const velmo_wstring message = exception.GetErrorMessage();
        ERROR_LOG(log, LOG_NAMESPACE, LOG_CLASS, "ConfigDSNInternal", "%s", message.GetAsUTF8().c_str());
        installer.PostInstallerError(
            std::min<std::int32_t>(exception.GetErrorCode(), ODBC_ERROR_REQUEST_FAILED), message);
    }
    catch (...)
    {
        ERROR_LOG(log, LOG_NAMESPACE, LOG_CLASS, "ConfigDSNInternal", "Unknown error.");
        const DSSetupException failed(DS_SETUP_REQUEST_FAILED);
        installer.PostInstallerError(failed.GetErrorCode(), failed.GetErrorMessage());
    }
    return DS_FALSE;
}
} // namespace ConfigDSN
} // namespace Velmo::DriverSupport
