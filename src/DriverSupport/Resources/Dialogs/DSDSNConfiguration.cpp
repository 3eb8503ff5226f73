#include "DriverSupport/Resources/Dialogs/DSDSNConfiguration.h"

#include "DSI/DSILogger.h"
#include "DriverSupport/Core/DSSecretSettings.h"
#include "DriverSupport/Product/DSProductHelper.h"
#include "DriverSupport/Resources/DSInstaller.h"
#include "DriverSupport/Resources/Dialogs/DSSetupException.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/ProcessFacts.h"
#include "Support/PlatformAbstraction/Registry/Registry.h"

#include <odbcinst.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace Velmo::DriverSupport
{
using Support::velmo_wstring;

namespace
{
constexpr char LOG_NAMESPACE[] = "Velmo::DriverSupport";
constexpr char LOG_CLASS[] = "DSDSNConfiguration";

constexpr char KEY_DSN[] = "DSN";
constexpr char KEY_DRIVER[] = "Driver";
constexpr char KEY_DESCRIPTION[] = "DESCRIPTION";
constexpr char KEY_LOG_LEVEL[] = "LogLevel";
constexpr char KEY_LOG_NAMESPACE[] = "LogNamespace";
constexpr char KEY_LOG_PATH[] = "LogPath";
constexpr char KEY_LOG_FILE_COUNT[] = "LogFileCount";
constexpr char KEY_LOG_FILE_SIZE[] = "LogFileSize";
constexpr char FILE_ODBC_INI_READ[] = "odbc.ini";
constexpr char FILE_ODBC_INI_WRITE[] = "ODBC.INI";

constexpr std::uint64_t BYTES_PER_MB = 1048576;
constexpr std::uint32_t DEFAULT_LOG_FILE_SIZE_MB = 20;
constexpr std::uint32_t LARGEST_LOG_FILE_SIZE_MB = 4096;

bool IsAnyOf(const velmo_wstring& in_key, std::initializer_list<const char*> in_keys)
{
    return std::any_of(
        in_keys.begin(), in_keys.end(),
        [&](const char* in_candidate)
        { return in_key.CaseInsensitiveEquals(velmo_wstring(in_candidate), Support::CASE_LOCALE_US); });
}

bool IsLoggingKey(const velmo_wstring& in_key)
{
    return IsAnyOf(in_key, {KEY_LOG_LEVEL, KEY_LOG_PATH, KEY_LOG_FILE_COUNT, KEY_LOG_FILE_SIZE});
}

// "{" + text with every "}" doubled + "}".
velmo_wstring Braced(const velmo_wstring& in_text)
{
    std::u16string braced = u"{";
    for (char16_t unit : in_text.GetAsU16String())
    {
        braced.push_back(unit);
        if (u'}' == unit)
            braced.push_back(u'}');
    }
    braced.push_back(u'}');
    return velmo_wstring(braced);
}

// The attribute text for the log: pairs separated by ";", secret values masked.
std::string DescribeAttributes(const std::u16string& in_text)
{
    std::string described;
    std::size_t start = 0;
    while (start < in_text.size())
    {
        std::size_t end = in_text.find(u'\0', start);
        if (std::u16string::npos == end)
            end = in_text.size();
        const std::u16string pair = in_text.substr(start, end - start);
        start = end + 1;
        if (pair.empty())
            continue;
        if (!described.empty())
            described += ";";
        const std::size_t equals = pair.find(u'=');
        const velmo_wstring key(pair.substr(0, equals));
        if ((std::u16string::npos != equals) && DSSecretSettings::IsSecretSetting(key))
            described += key.GetAsUTF8() + "=****";
        else
            described += velmo_wstring(pair).GetAsUTF8();
    }
    return described;
}
} // namespace

DSDSNConfiguration::DSDSNConfiguration(const velmo_wstring& in_driverName, Support::ILogger* in_log,
                                       std::int32_t in_requestType, bool in_promptFlag,
                                       const DSKeySet* in_excludedKeys, const DSKeyAliases* in_keyAliases,
                                       bool in_isTurkishLocale)
    : m_settings(Support::CaseInsensitiveWStringLess(in_isTurkishLocale ? 1 : 0)),
      m_excludedKeys(in_excludedKeys), m_isTurkishLocale(in_isTurkishLocale), m_keyAliases(in_keyAliases),
      m_driverName(in_driverName), m_log(in_log), m_requestType(in_requestType), m_promptFlag(in_promptFlag),
      m_storedExcludedValues(Support::CaseInsensitiveWStringLess(in_isTurkishLocale ? 1 : 0))
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "DSDSNConfiguration");
}

DSDSNConfiguration::~DSDSNConfiguration() = default;

const DSKeySet& DSDSNConfiguration::GetPlainSecretKeys()
{
    static const DSKeySet keys({velmo_wstring("PWD"), velmo_wstring("ProxyPWD"),
                                velmo_wstring("ClientPrivateKeyPWD"), velmo_wstring("AccessToken"),
                                velmo_wstring("ExtraCredentials"), velmo_wstring("KerberosPassword")},
                               Support::CaseInsensitiveWStringLess(1));
    return keys;
}

bool DSDSNConfiguration::AreKeysEqual(const velmo_wstring& in_left, const velmo_wstring& in_right) const
{
    return m_settings.key_comp().AreEqual(in_left, in_right);
}

bool DSDSNConfiguration::IsExcluded(const velmo_wstring& in_key) const
{
    return (nullptr != m_excludedKeys) && (m_excludedKeys->end() != m_excludedKeys->find(in_key));
}

std::int32_t DSDSNConfiguration::DriverWideSelector() const
{
    return m_isTurkishLocale ? DRIVER_WIDE_MAP_LOCALE_NEUTRAL : DRIVER_WIDE_MAP_DEFAULT_LOCALE;
}

void DSDSNConfiguration::Load(const velmo_wstring& in_attributes)
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "Load");
    m_isConnectionDialog = false;
    m_storedExcludedValues.clear();
    ParseDSNAttribute(in_attributes);

    const velmo_wstring dsn = GetDSN();
    if (!dsn.IsEmpty())
    {
        IDSInstaller& installer = DSInstaller::Get();
        if (!installer.ValidDSN(dsn))
            throw DSSetupException(DS_SETUP_INVALID_KEYWORD_VALUE);
        for (const velmo_wstring& key : installer.GetKeyNames(dsn, FILE_ODBC_INI_READ))
        {
            const velmo_wstring value = installer.GetValue(dsn, key, FILE_ODBC_INI_READ);
            if (IsExcluded(key))
            {
                m_storedExcludedValues.emplace(key, value);
                continue;
            }
            m_settings.emplace(key, value);
        }
    }
    MergeKeyAliases();
    LoadDefaults();
    InitializeAfterDSNLoad(in_attributes);
}

void DSDSNConfiguration::Load(const Support::ConnectionSettingMap& in_settings, bool in_isConnectionDialog)
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "Load");
    m_isConnectionDialog = in_isConnectionDialog;
    LoadConnSettingDefaults();
    LoadSettings(in_settings);
    MergeKeyAliases();
    InitializeAfterConnSettingsLoad(in_settings);
}

void DSDSNConfiguration::ParseDSNAttribute(const velmo_wstring& in_attributes)
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "ParseDSNAttribute");
    const std::u16string text = in_attributes.IsNull() ? std::u16string() : in_attributes.GetAsU16String();
    INFO_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "ParseDSNAttribute", "%s", DescribeAttributes(text).c_str());
    std::size_t start = 0;
    while (start < text.size())
    {
        std::size_t end = text.find(u'\0', start);
        if (std::u16string::npos == end)
            end = text.size();
        const std::u16string pair = text.substr(start, end - start);
        start = end + 1;
        const std::size_t equals = pair.find(u'=');
        if (std::u16string::npos == equals)
            continue;
        const std::u16string key = pair.substr(0, equals);
        const velmo_wstring value(pair.substr(equals + 1));
        if (u"DSN" == key)
            SetDSN(value);
        else
            Set(velmo_wstring(key), value);
    }
}

void DSDSNConfiguration::MergeKeyAliases()
{
    if (nullptr == m_keyAliases)
        return;
    for (const auto& [canonical, aliases] : *m_keyAliases)
    {
        if (Has(canonical))
            continue;
        bool isFound = false;
        for (const velmo_wstring& alias : aliases)
        {
            const auto entry = m_settings.find(alias);
            if (m_settings.end() == entry)
                continue;
            if (!isFound)
            {
                m_settings.emplace(canonical, entry->second);
                isFound = true;
            }
            m_settings.erase(alias);
        }
    }
}

void DSDSNConfiguration::LoadDefaults()
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "LoadDefaults");
    Set(KEY_DRIVER, m_driverName);
    LoadLoggingProperties();
    const DriverWideMapSelector selector = static_cast<DriverWideMapSelector>(DriverWideSelector());
    for (const auto& [key, defaultValue] : GetDefaultDriverProperties())
    {
        if (Has(key))
            continue;
        m_settings.emplace(key, DSProductHelper::GetDriverWideSetting(key, defaultValue, selector));
    }
}

void DSDSNConfiguration::LoadConnSettingDefaults()
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "LoadConnSettingDefaults");
    LoadLoggingProperties();
    for (const auto& [key, defaultValue] : GetDefaultDriverProperties())
        Set(key, defaultValue);
}

void DSDSNConfiguration::LoadLoggingProperties()
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "LoadLoggingProperties");
    const DriverWideMapSelector selector = static_cast<DriverWideMapSelector>(DriverWideSelector());
    const velmo_wstring level =
        DSProductHelper::GetDriverWideSetting(KEY_LOG_LEVEL, velmo_wstring("0"), selector);
    Set(KEY_LOG_LEVEL, Support::NumberConverter::ConvertInt32ToWString(
                           static_cast<std::int32_t>(DSI::ParseLogLevel(level.GetAsUTF8()))));
    Set(KEY_LOG_PATH, DSProductHelper::GetDriverWideSetting(KEY_LOG_PATH, velmo_wstring(""), selector));
    Set(KEY_LOG_FILE_COUNT,
        DSProductHelper::GetDriverWideSetting(KEY_LOG_FILE_COUNT, velmo_wstring("50"), selector));

    const velmo_wstring bytes = DSProductHelper::GetDriverWideSetting(
        KEY_LOG_FILE_SIZE,
        Support::NumberConverter::ConvertToWString(
            static_cast<std::uint32_t>(DEFAULT_LOG_FILE_SIZE_MB * BYTES_PER_MB)),
        selector);
    std::uint32_t megabytes = DEFAULT_LOG_FILE_SIZE_MB;
    try
    {
        megabytes = static_cast<std::uint32_t>(Support::NumberConverter::ConvertWStringToUInt32(bytes, true) /
                                               BYTES_PER_MB);
    }
    catch (const Support::ErrorException&)
    {
        megabytes = DEFAULT_LOG_FILE_SIZE_MB;
    }
    Set(KEY_LOG_FILE_SIZE, Support::NumberConverter::ConvertToWString(megabytes));
}

void DSDSNConfiguration::LoadSettings(const Support::ConnectionSettingMap& in_settings)
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "LoadSettings");
    for (const auto& [key, value] : in_settings)
    {
        Set(key, value.GetWStringValue());
        if (key == KEY_DRIVER)
            m_driverName = value.GetWStringValue();
    }
}

void DSDSNConfiguration::Save()
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "Save");
    FinalizeBeforeSave();

    IDSInstaller& installer = DSInstaller::Get();
    const velmo_wstring dsn = GetDSN();
    // The installer refuses when it cannot write the store (a system data source without a writable system
    // odbc.ini): that is a failed request, not a saved one.
    if (!installer.WriteDSNToIni(dsn, m_driverName))
    {
        ERROR_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "Save", "The installer refused to register the DSN %s.",
                  dsn.GetAsUTF8().c_str());
        throw DSSetupException(DS_SETUP_REQUEST_FAILED);
    }

    // A plain secret is never stored, and one left in the section (by a template, or by an older save) goes.
    for (const velmo_wstring& key : GetPlainSecretKeys())
        installer.WritePrivateProfileString(dsn, key, velmo_wstring(), FILE_ODBC_INI_WRITE);
    if (nullptr != m_excludedKeys)
    {
        for (const velmo_wstring& key : *m_excludedKeys)
            installer.WritePrivateProfileString(dsn, key, velmo_wstring(), FILE_ODBC_INI_WRITE);
    }

    for (const auto& [key, value] : m_settings)
    {
        if (IsExcluded(key) || IsLoggingKey(key) || IsAnyOf(key, {KEY_DSN}) ||
            (GetPlainSecretKeys().end() != GetPlainSecretKeys().find(key)))
            continue;
        if (key.IsEmpty())
        {
            installer.WritePrivateProfileString(dsn, key, velmo_wstring(), FILE_ODBC_INI_WRITE);
            continue;
        }
        const velmo_wstring written = value.IsNull() ? velmo_wstring("") : value;
        if (!installer.WritePrivateProfileString(dsn, key, written, FILE_ODBC_INI_WRITE))
        {
            ERROR_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "Save", "Failed to write the key %s of the DSN %s.",
                      key.GetAsUTF8().c_str(), dsn.GetAsUTF8().c_str());
            throw DSSetupException(DS_SETUP_REQUEST_FAILED);
        }
    }
    SaveLoggingProperties();
    FinalizeAfterSave();
}

void DSDSNConfiguration::SaveLoggingProperties()
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "SaveLoggingProperties");
    try
    {
        SetDriverRegistryValue(KEY_LOG_LEVEL, GetLogLevel());
        SetDriverRegistryValue(KEY_LOG_PATH, GetLogPath());
        SetDriverRegistryValue(KEY_LOG_FILE_COUNT, GetLogFileCount());

        // In 64 bits, clamped to what the log reader takes: 4096 MB must not wrap to 0 ("never rotate").
        std::uint64_t bytes = 0;
        const velmo_wstring& megabytes = GetLogFileSize();
        if (!megabytes.IsEmpty())
            bytes = std::min<std::uint64_t>(
                Support::NumberConverter::ConvertWStringToUInt32(megabytes, true) * BYTES_PER_MB, UINT32_MAX);
        SetDriverRegistryValue(KEY_LOG_FILE_SIZE,
                               Support::NumberConverter::ConvertToWString(static_cast<std::uint32_t>(bytes)));
    }
    catch (const DSSetupException& exception)
    {
        ERROR_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "SaveLoggingProperties", "%s",
                  exception.GetErrorMessage().GetAsUTF8().c_str());
        std::uint16_t mode = 0;
        if (DSInstaller::Get().GetConfigMode(mode) && (ODBC_USER_DSN == mode))
            return;
        throw;
    }
}

void DSDSNConfiguration::SetDriverRegistryValue(const velmo_wstring& in_key, const velmo_wstring& in_value)
{
    const std::string path = "SOFTWARE\\" + DSProductHelper::GetVendorName().GetAsUTF8() + "\\" +
                             DSProductHelper::GetDriverName().GetAsUTF8() + "\\Driver";
    const velmo_wstring value = in_value.IsNull() ? velmo_wstring("") : in_value;
    const int error =
        Support::Registry::SetValue(Support::REGISTRY_HIVE_LOCAL_MACHINE, path,
                                    Support::RegistryValue::MakeString(in_key.GetAsUTF8(), value));
    if (0 != error)
    {
        ERROR_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "SetDriverRegistryValue",
                  "Error occurred while saving configuration %s=%s. Error message: %s",
                  in_key.GetAsUTF8().c_str(), value.GetAsUTF8().c_str(),
                  Support::velmo_strerror(error).c_str());
        throw DSSetupException(DS_SETUP_REGISTRY_WRITE_FAILED);
    }
}

void DSDSNConfiguration::UpdateConnectionSettings(Support::ConnectionSettingMap& io_settings)
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "UpdateConnectionSettings");
    FinalizeBeforeSave();
    for (const auto& [key, value] : m_settings)
    {
        if (IsLoggingKey(key))
            continue;
        io_settings.insert_or_assign(key, Support::Variant(value));
    }
    FinalizeAfterConnSettingsUpdate(io_settings);
}

velmo_wstring DSDSNConfiguration::GetConnectionString() const
{
    velmo_wstring text("Driver=");
    text += Braced(m_driverName);
    for (const auto& [key, value] : m_settings)
    {
        if (key.IsEmpty() || IsAnyOf(key, {KEY_LOG_LEVEL, KEY_LOG_NAMESPACE, KEY_LOG_PATH, KEY_DSN}))
            continue;
        text += velmo_wstring(";");
        text += key;
        text += velmo_wstring("=");
        text += Braced(value);
    }
    return text;
}

const velmo_wstring& DSDSNConfiguration::Get(const velmo_wstring& in_key) const
{
    const auto entry = m_settings.find(in_key);
    return (m_settings.end() == entry) ? velmo_wstring::GetEmptyString() : entry->second;
}

void DSDSNConfiguration::Set(const velmo_wstring& in_key, const velmo_wstring& in_value)
{
    const auto entry = m_settings.find(in_key);
    if (m_settings.end() == entry)
        m_settings.emplace(in_key, in_value);
    else
        entry->second = in_value;
}

bool DSDSNConfiguration::Has(const velmo_wstring& in_key) const
{
    return m_settings.end() != m_settings.find(in_key);
}

void DSDSNConfiguration::Remove(const velmo_wstring& in_key)
{
    m_settings.erase(in_key);
}

bool DSDSNConfiguration::GetStoredExcludedValue(const velmo_wstring& in_key, velmo_wstring& out_value) const
{
    const auto entry = m_storedExcludedValues.find(in_key);
    if (m_storedExcludedValues.end() == entry)
        return false;
    out_value = entry->second;
    return true;
}

const velmo_wstring& DSDSNConfiguration::GetDSN() const
{
    return Get(KEY_DSN);
}

void DSDSNConfiguration::SetDSN(const velmo_wstring& in_name)
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "SetDSN");
    if (m_isConnectionDialog)
        return;
    if (!DSInstaller::Get().ValidDSN(in_name))
        throw DSSetupException(DS_SETUP_INVALID_DSN);
    Set(KEY_DSN, in_name);
}

const velmo_wstring& DSDSNConfiguration::GetDescription() const
{
    return Get(KEY_DESCRIPTION);
}

void DSDSNConfiguration::SetDescription(const velmo_wstring& in_text)
{
    Set(KEY_DESCRIPTION, in_text);
}

const velmo_wstring& DSDSNConfiguration::GetLogLevel() const
{
    return Get(KEY_LOG_LEVEL);
}

const velmo_wstring& DSDSNConfiguration::GetLogPath() const
{
    return Get(KEY_LOG_PATH);
}

const velmo_wstring& DSDSNConfiguration::GetLogFileCount() const
{
    return Get(KEY_LOG_FILE_COUNT);
}

const velmo_wstring& DSDSNConfiguration::GetLogFileSize() const
{
    return Get(KEY_LOG_FILE_SIZE);
}

void DSDSNConfiguration::SetLogLevel(const velmo_wstring& in_value)
{
    Set(KEY_LOG_LEVEL, in_value);
}

void DSDSNConfiguration::SetLogPath(const velmo_wstring& in_value)
{
    Set(KEY_LOG_PATH, in_value);
}

void DSDSNConfiguration::SetLogFileCount(const velmo_wstring& in_value)
{
    if (!in_value.IsEmpty())
    {
        try
        {
            Support::NumberConverter::ConvertWStringToUInt32(in_value, true);
        }
        catch (const Support::ErrorException&)
        {
            throw DSSetupException(DS_SETUP_INVALID_LOG_FILE_COUNT);
        }
    }
    Set(KEY_LOG_FILE_COUNT, in_value);
}

void DSDSNConfiguration::SetLogFileSize(const velmo_wstring& in_value)
{
    if (!in_value.IsEmpty())
    {
        std::uint16_t megabytes = 0;
        try
        {
            megabytes = Support::NumberConverter::ConvertWStringToUInt16(in_value, true);
        }
        catch (const Support::ErrorException&)
        {
            throw DSSetupException(DS_SETUP_INVALID_LOG_FILE_SIZE);
        }
        if (megabytes > LARGEST_LOG_FILE_SIZE_MB)
            throw DSSetupException(DS_SETUP_INVALID_LOG_FILE_SIZE);
    }
    Set(KEY_LOG_FILE_SIZE, in_value);
}
} // namespace Velmo::DriverSupport
