#include "DriverSupport/Product/DSProductHelper.h"

#include "DriverSupport/Product/DSIdentityFile.h"
#include "Support/Exceptions/ExceptionTrace.h"
#include "Support/LibraryStatic.h"
#include "Support/Logging.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/ProcessFacts.h"
#include "Support/PlatformAbstraction/Settings/IniFileConfigurationReader.h"
#include "Support/PlatformAbstraction/Settings/KeyComparator.h"
#include "Support/PlatformAbstraction/Settings/RegistryConfigurationReader.h"
#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"
#include "Tools/Trace.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

namespace Velmo::DriverSupport
{
using Support::ConfigurationMap;
using Support::CriticalSection;
using Support::CriticalSectionLock;
using Support::LibraryStatic;
using Support::velmo_wstring;

namespace
{
constexpr char LOG_NAMESPACE[] = "DriverSupport";
constexpr char LOG_CLASS[] = "DSProductHelper";
constexpr char DRIVER_WIDE_SECTION[] = "Driver";
constexpr char LOCAL_MACHINE_ROOT[] = "HKEY_LOCAL_MACHINE";
// Characters a log file name never takes from the driver name.
constexpr std::u16string_view FILE_NAME_UNSAFE_CHARACTERS = u"#%&{}\\<>*?/$!'\":@+`|= \v\n\t\r\f";

// Stands for this library when the start-up set no module handle.
const char s_moduleAnchor = 0;

// The value when it is neither null nor empty, else the fall-back.
velmo_wstring NonEmptyOr(velmo_wstring in_value, const velmo_wstring& in_fallback)
{
    return (in_value.IsNull() || in_value.IsEmpty()) ? in_fallback : in_value;
}

bool IsExactly(const velmo_wstring& in_value, const char16_t* in_text)
{
    return !in_value.IsNull() && (in_value == velmo_wstring(in_text));
}

void RemoveCharacters(velmo_wstring& io_text, std::u16string_view in_characters)
{
    std::u16string text = io_text.GetAsU16String();
    std::erase_if(text, [&](char16_t c) { return std::u16string_view::npos != in_characters.find(c); });
    io_text = velmo_wstring(text);
}
} // namespace

struct DSProductHelper::State
{
    // The four locks of the product identity, created before anything else and kept until the unload.
    CriticalSection m_productLock;
    CriticalSection m_moduleLock;
    CriticalSection m_directoryLock;
    CriticalSection m_driverWideLock;

    // Guarded by the product lock.
    velmo_wstring m_identityFileName;
    velmo_wstring m_driverName;
    velmo_wstring m_versionNumber;
    velmo_wstring m_defaultVendorName{DEFAULT_VENDOR_NAME};
    velmo_wstring m_identityFilePath;
    bool m_isIdentityFilePathSet = false;
    // The product INI file name that came after driver-wide settings were loaded; null when none.
    velmo_wstring m_ignoredIniFileName;

    // Guarded by the module lock.
    Support::ModuleHandle m_moduleHandle = nullptr;
    bool m_isModuleHandleSet = false;

    // Guarded by the directory lock.
    bool m_isDirectoryComputed = false;
    velmo_wstring m_driverDirectory;
    velmo_wstring m_driverFileName;

    // Guarded by the driver-wide lock; never changed once loaded.
    bool m_areDriverWideSettingsLoaded = false;
    ConfigurationMap m_driverWideSettings[2] = {
        ConfigurationMap(Support::CaseInsensitiveWStringLess(DRIVER_WIDE_MAP_DEFAULT_LOCALE)),
        ConfigurationMap(Support::CaseInsensitiveWStringLess(DRIVER_WIDE_MAP_LOCALE_NEUTRAL))};
};

DSProductHelper::State& DSProductHelper::GetState()
{
    // Kept until the unload: logging at unload still asks for the identity.
    static constinit LibraryStatic<State> s_state;
    return s_state.Get();
}

// ---- Identity

void DSProductHelper::SetProductInfo(const velmo_wstring& in_identityFileName,
                                     const velmo_wstring& in_driverName,
                                     const velmo_wstring& in_versionNumber,
                                     const velmo_wstring& in_iniFileName,
                                     const velmo_wstring& in_defaultVendorName)
{
    State& state = GetState();
    CriticalSectionLock lock(state.m_productLock);

    if (velmo_wstring::IsTurkishLocale())
    {
        try
        {
            Support::VelmoSettingReader::OverrideKeyComparator(Support::KEY_COMPARATOR_CASE_FOLDED);
        }
        catch (const std::runtime_error&)
        {
            // Settings read already hold keys the folded order would merge; they keep their order.
            VELMO_ERROR_TRACE();
        }
    }

    state.m_identityFileName = in_identityFileName;
    state.m_driverName = in_driverName;
    state.m_versionNumber = in_versionNumber;
    state.m_defaultVendorName = in_defaultVendorName;

    // The first property lookup reads the identity file, which may rename vendor and driver.
    const velmo_wstring vendor = GetVendorName();
    const velmo_wstring driver = GetDriverName();
    Support::VelmoSettingReader::SetBranding(vendor + u"\\" + driver);

    velmo_wstring iniFileName;
    if (!in_iniFileName.IsNull())
    {
        iniFileName = vendor + in_iniFileName;
    }
    else
    {
        velmo_wstring lowerVendor = vendor;
        lowerVendor.ToLower(Support::CASE_LOCALE_US);
        velmo_wstring name = driver + u".ini";
        name.ToLower(Support::CASE_LOCALE_US);
        if (!lowerVendor.IsEmpty())
            name.Replace(lowerVendor, velmo_wstring::GetEmptyString());
        name.Replace(velmo_wstring(u"driver"), velmo_wstring::GetEmptyString());
        iniFileName = vendor + u"." + name;
    }
    RemoveCharacters(iniFileName, u" ");
    iniFileName.ToLower(Support::CASE_LOCALE_US);

    if (Support::VelmoSettingReader::IsLoaded())
    {
        state.m_ignoredIniFileName = iniFileName;
        VELMO_TRACE(1,
                    "Driver-wide settings were read before the product INI file name was set; %s is ignored",
                    iniFileName.GetAsUTF8().c_str());
    }
    Support::VelmoSettingReader::SetIniFileName(iniFileName);

    CriticalSectionLock moduleLock(state.m_moduleLock);
    if (state.m_isModuleHandleSet)
        Support::VelmoSettingReader::SetModuleHandle(state.m_moduleHandle);
}

void DSProductHelper::SetModuleHandle(Support::ModuleHandle in_moduleHandle)
{
    State& state = GetState();
    CriticalSectionLock lock(state.m_moduleLock);
    state.m_moduleHandle = in_moduleHandle;
    state.m_isModuleHandleSet = true;
}

Support::ModuleHandle DSProductHelper::GetModuleHandle()
{
    State& state = GetState();
    CriticalSectionLock lock(state.m_moduleLock);
    return state.m_moduleHandle;
}

velmo_wstring DSProductHelper::GetVendorName()
{
    State& state = GetState();
    CriticalSectionLock lock(state.m_productLock);
    return NonEmptyOr(GetProductProperty(PRODUCT_VENDOR_NAME), state.m_defaultVendorName);
}

velmo_wstring DSProductHelper::GetDriverName()
{
    State& state = GetState();
    CriticalSectionLock lock(state.m_productLock);
    return NonEmptyOr(GetProductProperty(PRODUCT_DRIVER_NAME), state.m_driverName);
}

velmo_wstring DSProductHelper::GetVersionNumber()
{
    State& state = GetState();
    CriticalSectionLock lock(state.m_productLock);
    return NonEmptyOr(GetProductProperty(PRODUCT_VERSION_NUMBER), state.m_versionNumber);
}

velmo_wstring DSProductHelper::GetProductProperty(const velmo_wstring& in_key)
{
    State& state = GetState();
    velmo_wstring path;
    {
        CriticalSectionLock lock(state.m_productLock);
        // Before the driver registers its identity-file name there is no file to read; reading one now would
        // latch a wrong path for the life of the process.
        if (state.m_identityFileName.IsNull() || state.m_identityFileName.IsEmpty())
            return velmo_wstring();
        if (!state.m_isIdentityFilePathSet)
        {
            const velmo_wstring directory = GetDriverDirectory();
            state.m_identityFilePath =
                directory.IsNull() ? state.m_identityFileName : (directory + state.m_identityFileName);
            state.m_isIdentityFilePathSet = true;
        }
        path = state.m_identityFilePath;
    }
    return DSIdentityFile::GetIdentityProperty(path, in_key);
}

bool DSProductHelper::GetBooleanProductProperty(const velmo_wstring& in_key, bool& io_value)
{
    const velmo_wstring value = GetProductProperty(in_key);
    if (value.IsNull())
        return false;
    if (value.CaseInsensitiveEquals(velmo_wstring(u"1"), Support::CASE_LOCALE_US) ||
        value.CaseInsensitiveEquals(velmo_wstring(u"true"), Support::CASE_LOCALE_US))
    {
        io_value = true;
        return true;
    }
    if (value.CaseInsensitiveEquals(velmo_wstring(u"0"), Support::CASE_LOCALE_US) ||
        value.CaseInsensitiveEquals(velmo_wstring(u"false"), Support::CASE_LOCALE_US))
    {
        io_value = false;
        return true;
    }
    return false;
}

bool DSProductHelper::GetDefaultCheckCertRevocation()
{
    return !IsExactly(GetProductProperty(PRODUCT_CHECK_CERT_REVOCATION), u"0");
}

bool DSProductHelper::GetDefaultUseSystemTrustStore()
{
    return IsExactly(GetProductProperty(PRODUCT_USE_SYSTEM_TRUST_STORE), u"1");
}

bool DSProductHelper::GetDisableNonBinarySetCcrAllowUndeterminedRevoke()
{
    return IsExactly(GetProductProperty(PRODUCT_DISABLE_NONBINARY_SETCCR_ALLOWUNDETERMINEDREVOKE), u"1");
}

bool DSProductHelper::GetDisableCallingAppName()
{
    return IsExactly(GetProductProperty(PRODUCT_DISABLE_CALLINGAPPNAME), u"1");
}

bool DSProductHelper::GetDisableMaxPreparedStmt()
{
    return IsExactly(GetProductProperty(PRODUCT_DISABLE_MAXPREPAREDSTMT), u"1");
}

void DSProductHelper::LogProductInfo(Support::ILogger* in_logger)
{
    constexpr char FUNCTION[] = "LogProductInfo";
    INFO_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "Vendor name: %s",
             GetVendorName().GetAsUTF8().c_str());
    INFO_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "Driver name: %s",
             GetDriverName().GetAsUTF8().c_str());
    INFO_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "Driver version: %s",
             GetVersionNumber().GetAsUTF8().c_str());
    INFO_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "Driver is %s",
             ("rw" == GetProductProperty(PRODUCT_ACCESS_MODE).GetAsUTF8()) ? "read-write" : "read-only");
    INFO_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "%s loaded this 64-bit driver",
             Support::Platform::GetProcessExecutablePath().GetAsUTF8().c_str());

    velmo_wstring ignoredIniFileName;
    {
        State& state = GetState();
        CriticalSectionLock lock(state.m_productLock);
        ignoredIniFileName = state.m_ignoredIniFileName;
    }
    if (!ignoredIniFileName.IsNull())
    {
        WARNING_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION,
                    "Driver-wide settings were read before the product INI file name was set; %s is ignored",
                    ignoredIniFileName.GetAsUTF8().c_str());
    }
}

// ---- Log file names

namespace
{
velmo_wstring GetFileSafeDriverName()
{
    velmo_wstring name = DSProductHelper::GetDriverName();
    name.ToLower(Support::CASE_LOCALE_US);
    RemoveCharacters(name, FILE_NAME_UNSAFE_CHARACTERS);
    return name;
}
} // namespace

velmo_wstring DSProductHelper::GetDriverLogFileName()
{
    const velmo_wstring prefix = GetProductProperty(PRODUCT_DRIVER_LOG_FILE_NAME_PREFIX);
    return NonEmptyOr(prefix, GetFileSafeDriverName()) + u".log";
}

velmo_wstring DSProductHelper::GetConnectionLogFileName(std::uint64_t in_connectionNumber)
{
    const velmo_wstring prefix = GetProductProperty(PRODUCT_CONNECTION_LOG_FILE_NAME_PREFIX);
    const velmo_wstring name =
        (prefix.IsNull() || prefix.IsEmpty()) ? (GetFileSafeDriverName() + u"_connection_") : prefix;
    return name + Support::NumberConverter::ConvertUInt64ToWString(in_connectionNumber) + u".log";
}

// ---- The driver library

velmo_wstring DSProductHelper::GetDriverDirectory()
{
    State& state = GetState();
    CriticalSectionLock lock(state.m_directoryLock);
    if (!state.m_isDirectoryComputed)
    {
        const velmo_wstring& directory = Support::GetModuleDirectory();
        if (!directory.IsNull() && !directory.IsEmpty())
        {
            state.m_driverDirectory = directory;
            state.m_driverFileName = Support::GetModuleFileName();
        }
        state.m_isDirectoryComputed = true;
    }
    return state.m_driverDirectory;
}

velmo_wstring DSProductHelper::GetDriverFileName()
{
    GetDriverDirectory();
    State& state = GetState();
    CriticalSectionLock lock(state.m_directoryLock);
    return state.m_driverFileName;
}

bool DSProductHelper::IsSafeDirectoryPath(const std::string& in_path)
{
    if (in_path.empty() || ('.' == in_path[0]) || Support::IsRelativePath(in_path))
        return false;
    // No ".." component anywhere: "/a/../b", "/a/..".
    for (std::size_t start = 0; start <= in_path.size();)
    {
        const std::size_t end = std::min(in_path.find('/', start), in_path.size());
        if (std::string_view(in_path).substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

// ---- Driver-wide settings

const ConfigurationMap& DSProductHelper::GetDriverWideSettings(DriverWideMapSelector in_selector)
{
    VELMO_ASSERT((DRIVER_WIDE_MAP_DEFAULT_LOCALE == in_selector) ||
                 (DRIVER_WIDE_MAP_LOCALE_NEUTRAL == in_selector));
    State& state = GetState();
    CriticalSectionLock lock(state.m_driverWideLock);
    if (!state.m_areDriverWideSettingsLoaded)
    {
        const velmo_wstring keyPath = velmo_wstring(u"SOFTWARE\\") + GetVendorName() + u"\\" +
                                      GetDriverName() + u"\\" + DRIVER_WIDE_SECTION;
        // Names are read as written: upper-casing them in the default locale would turn "uid" into "UİD"
        // under a Turkish locale. The maps compare them without case.
        const Support::CaseInsensitiveWStringLess neutral(DRIVER_WIDE_MAP_LOCALE_NEUTRAL);
        ConfigurationMap registryValues(neutral);
        Support::RegistryConfigurationReader(true).LoadConfiguration(
            registryValues, velmo_wstring(LOCAL_MACHINE_ROOT), keyPath, nullptr, true);
        ConfigurationMap iniValues(neutral);
        const Support::ModuleHandle moduleHandle = GetModuleHandle();
        const velmo_wstring section(DRIVER_WIDE_SECTION);
        Support::IniFileConfigurationReader(true, (nullptr != moduleHandle) ? moduleHandle : &s_moduleAnchor)
            .LoadConfiguration(iniValues, Support::VelmoSettingReader::GetIniFileName(), &section);

        // Both maps are filled the same way, so the INI value wins in each whatever its letter case.
        for (ConfigurationMap& settings : state.m_driverWideSettings)
        {
            for (const auto& [name, value] : registryValues)
                settings.insert_or_assign(name, value);
            for (const auto& [name, value] : iniValues)
                settings.insert_or_assign(name, value);
        }
        state.m_areDriverWideSettingsLoaded = true;
    }
    return state.m_driverWideSettings[in_selector];
}

velmo_wstring DSProductHelper::GetDriverWideSetting(const velmo_wstring& in_key,
                                                    DriverWideMapSelector in_selector)
{
    const ConfigurationMap& settings = GetDriverWideSettings(in_selector);
    const ConfigurationMap::const_iterator found = settings.find(in_key);
    return (settings.end() == found) ? velmo_wstring() : found->second.GetWStringValue();
}

velmo_wstring DSProductHelper::GetDriverWideSetting(const velmo_wstring& in_key,
                                                    const velmo_wstring& in_default,
                                                    DriverWideMapSelector in_selector)
{
    const velmo_wstring value = GetDriverWideSetting(in_key, in_selector);
    return value.IsNull() ? in_default : value;
}

void DSProductHelper::Reset()
{
    State& state = GetState();
    {
        CriticalSectionLock productLock(state.m_productLock);
        state.m_identityFileName.Clear();
        state.m_driverName.Clear();
        state.m_versionNumber.Clear();
        state.m_defaultVendorName = velmo_wstring(DEFAULT_VENDOR_NAME);
        state.m_identityFilePath.Clear();
        state.m_isIdentityFilePathSet = false;
        state.m_ignoredIniFileName.Clear();
    }
    {
        CriticalSectionLock moduleLock(state.m_moduleLock);
        state.m_moduleHandle = nullptr;
        state.m_isModuleHandleSet = false;
    }
    {
        CriticalSectionLock driverWideLock(state.m_driverWideLock);
        for (ConfigurationMap& settings : state.m_driverWideSettings)
            settings.clear();
        state.m_areDriverWideSettingsLoaded = false;
    }
    DSIdentityFile::Reset();
}
} // namespace Velmo::DriverSupport
