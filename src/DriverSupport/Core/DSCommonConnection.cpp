#include "DriverSupport/Core/DSCommonConnection.h"

#include "DSI/DSIConnProperties.h"
#include "DriverSupport/Core/DSConnectionUtils.h"
#include "DriverSupport/Core/DSErrors.h"
#include "DriverSupport/Core/DSLogger.h"
#include "DriverSupport/Core/DSSecretSettings.h"
#include "Support/Logging.h"
#include "Support/NarrowStringUtils.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/Settings/IniFileConfigurationReader.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Tools/Abort.h"

#include <string>
#include <vector>

namespace Velmo::DriverSupport
{
using Support::velmo_wstring;

namespace
{
constexpr char LOG_NAMESPACE[] = "Velmo::DriverSupport";
constexpr char LOG_CLASS[] = "DSCommonConnection";
constexpr char16_t FILE_DSN_SECTION[] = u"ODBC";

// One maximum identifier length: its setting, its connection property and the line of an invalid value.
struct NameLimit
{
    const char16_t* m_settingName;
    std::int32_t m_property;
    const char* m_invalidValueFormat;
};

// In the order of DSCommonConnection's NameKind.
constexpr NameLimit NAME_LIMITS[] = {
    {u"MaxCatalogNameLen", DSI::DSI_CONN_MAX_CATALOG_NAME_LEN,
     "Invalid max catalog name length value %s. Error: %s"},
    {u"MaxSchemaNameLen", DSI::DSI_CONN_MAX_SCHEMA_NAME_LEN,
     "Invalid max schema name length value %s. Error: %s"},
    {u"MaxTableNameLen", DSI::DSI_CONN_MAX_TABLE_NAME_LEN,
     "Invalid max table name length value %s. Error: %s"},
    {u"MaxColumnNameLen", DSI::DSI_CONN_MAX_COLUMN_NAME_LEN,
     "Invalid max column name length value %s. Error: %s"},
};

// The setting's text trimmed; null or empty when absent.
velmo_wstring ReadTrimmedSetting(const char16_t* in_key, const DSIConnSettingRequestMap& in_settings,
                                 Support::ILogger* in_logger, const DSConnSettingProperties& in_properties)
{
    velmo_wstring value;
    DSConnectionUtils::ReadSetting(velmo_wstring(in_key), in_settings, value, in_logger, false,
                                   in_properties);
    value.Trim();
    return value;
}
} // namespace

DSCommonConnection::DSCommonConnection(DSI::DSIEnvironment* in_environment)
    : DSI::DSIConnection(in_environment)
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "DSCommonConnection");
}

DSCommonConnection::~DSCommonConnection()
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "~DSCommonConnection");
}

void DSCommonConnection::BeginTransaction()
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "BeginTransaction");
    if (!m_ignoreTransactions)
        DSI::DSIConnection::BeginTransaction();
}

void DSCommonConnection::Commit()
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "Commit");
    if (!m_ignoreTransactions)
        DSI::DSIConnection::Commit();
}

void DSCommonConnection::Rollback()
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "Rollback");
    if (!m_ignoreTransactions)
        DSI::DSIConnection::Rollback();
}

void DSCommonConnection::Connect(DSI::ConnectionSettingsRequest& in_request)
{
    const DSIConnSettingRequestMap& settings = in_request.GetSettings();
    // The connection's own log settings take effect before anything of this connect is logged.
    if (DSLogger* connectionLogger = GetConnectionLogger())
        connectionLogger->ConfigureFromSettings(settings);
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "Connect");

    const Support::AutoPtr<DSConnSettingProperties> properties = DSConnectionSettingProperties(settings);
    VELMO_ASSERT(!properties.IsNull());
    DSIConnSettingRequestMap mergeMap(settings.key_comp());
    const DSIConnSettingRequestMap& settingsToUse =
        ReadSettingsValuesFromFileDSN(settings, *properties, mergeMap);

    TestConfigValue(settingsToUse, *properties);
    ReadMaxCatalogNameLen(settingsToUse, *properties);
    ReadMaxColumnNameLen(settingsToUse, *properties);
    ReadMaxSchemaNameLen(settingsToUse, *properties);
    ReadMaxTableNameLen(settingsToUse, *properties);
    ReadIgnoreTransactions(settingsToUse, *properties);
    HandleConnect(settingsToUse);
    SetIdentiferMaxNameLenProperies();
}

bool DSCommonConnection::IsSensitiveAttribute(const velmo_wstring& in_name)
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "IsSensitiveAttribute");
    return DSSecretSettings::IsSecretSetting(in_name) || DSI::DSIConnection::IsSensitiveAttribute(in_name);
}

void DSCommonConnection::UpdateConnectionSettings(DSI::ConnectionSettingsRequest& in_request,
                                                  DSIConnSettingResponseMap& out_response)
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "UpdateConnectionSettings");
    const DSIConnSettingRequestMap& settings = in_request.GetSettings();
    VerifyMaxCatalogNameLen(settings, out_response);
    VerifyMaxColumnNameLen(settings, out_response);
    VerifyMaxSchemaNameLen(settings, out_response);
    VerifyMaxTableNameLen(settings, out_response);
    VerifyIgnoreTransactions(settings, out_response);
    HandleUpdateConnectionSettings(settings, out_response);
}

bool DSCommonConnection::AreTransactionsIgnored()
{
    return m_ignoreTransactions;
}

Support::AutoPtr<DSConnSettingProperties>
DSCommonConnection::DSConnectionSettingProperties(const DSIConnSettingRequestMap& /*in_settings*/)
{
    return Support::AutoPtr<DSConnSettingProperties>(new DSConnSettingProperties());
}

DSLogger* DSCommonConnection::GetConnectionLogger()
{
    return nullptr;
}

void DSCommonConnection::ReadIgnoreTransactions(const DSIConnSettingRequestMap& in_settings,
                                                const DSConnSettingProperties& in_properties)
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "ReadIgnoreTransactions");
    DSConnectionUtils::ReadBooleanSetting(velmo_wstring(u"IgnoreTransactions"), in_settings,
                                          m_ignoreTransactions, false, GetLog(), in_properties);
}

void DSCommonConnection::ReadMaxCatalogNameLen(const DSIConnSettingRequestMap& in_settings,
                                               const DSConnSettingProperties& in_properties)
{
    ReadMaxNameLen(CATALOG_NAME, in_settings, in_properties);
}

void DSCommonConnection::ReadMaxColumnNameLen(const DSIConnSettingRequestMap& in_settings,
                                              const DSConnSettingProperties& in_properties)
{
    ReadMaxNameLen(COLUMN_NAME, in_settings, in_properties);
}

void DSCommonConnection::ReadMaxSchemaNameLen(const DSIConnSettingRequestMap& in_settings,
                                              const DSConnSettingProperties& in_properties)
{
    ReadMaxNameLen(SCHEMA_NAME, in_settings, in_properties);
}

void DSCommonConnection::ReadMaxTableNameLen(const DSIConnSettingRequestMap& in_settings,
                                             const DSConnSettingProperties& in_properties)
{
    ReadMaxNameLen(TABLE_NAME, in_settings, in_properties);
}

void DSCommonConnection::ReadMaxNameLen(NameKind in_kind, const DSIConnSettingRequestMap& in_settings,
                                        const DSConnSettingProperties& in_properties)
{
    const NameLimit& limit = NAME_LIMITS[in_kind];
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "ReadMaxNameLen");
    velmo_wstring value;
    if (!DSConnectionUtils::ReadSetting(velmo_wstring(limit.m_settingName), in_settings, value, GetLog(),
                                        false, in_properties))
    {
        return;
    }
    try
    {
        Support::NumberConverter::ConvertWStringToUInt16(value, true);
        m_maxNameLengths[in_kind] = value;
    }
    catch (const Support::ErrorException& e)
    {
        ERROR_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "ReadMaxNameLen", limit.m_invalidValueFormat,
                  value.GetAsUTF8().c_str(), GetErrorMessageText(e).GetAsUTF8().c_str());
    }
}

const DSIConnSettingRequestMap&
DSCommonConnection::ReadSettingsValuesFromFileDSN(const DSIConnSettingRequestMap& in_settings,
                                                  const DSConnSettingProperties& in_properties,
                                                  DSIConnSettingRequestMap& io_mergeMap)
{
    constexpr char FUNCTION[] = "ReadSettingsValuesFromFileDSN";
    Support::ILogger* log = GetLog();
    ENTRANCE_LOG(log, LOG_NAMESPACE, LOG_CLASS, FUNCTION);

    const velmo_wstring listedNames =
        ReadTrimmedSetting(u"ConfigsFromFileDSN", in_settings, log, in_properties);
    if (listedNames.IsEmpty())
    {
        INFO_LOG(log, LOG_NAMESPACE, LOG_CLASS, FUNCTION,
                 "Unable to read a valid value for ConfigsFromFileDSN");
        return in_settings;
    }
    std::vector<std::string> names;
    Support::Split(listedNames.GetAsUTF8(), ',', names);

    velmo_wstring path;
    if (!DSConnectionUtils::ReadSetting(velmo_wstring(u"FILEDSN"), in_settings, path, log, false,
                                        in_properties))
    {
        DSConnectionUtils::ReadSetting(velmo_wstring(u"FILEDSNPATH"), in_settings, path, log, false,
                                       in_properties);
    }
    path.Trim();
    if (path.IsEmpty())
    {
        INFO_LOG(log, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "Unable to read a valid value for FILEDSN");
        return in_settings;
    }
    const std::string shownPath = path.GetAsUTF8();

    // Without a module handle a relative path is the application's, not the driver library's. Names are kept
    // as written and found without case, locale-neutrally.
    Support::ConfigurationMap section{Support::CaseInsensitiveWStringLess(1)};
    bool isLoaded = false;
    try
    {
        const velmo_wstring sectionName(FILE_DSN_SECTION);
        isLoaded =
            Support::IniFileConfigurationReader(true, nullptr).LoadConfiguration(section, path, &sectionName);
    }
    catch (...)
    {
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(log, LOG_NAMESPACE, LOG_CLASS, FUNCTION);
    }
    if (!isLoaded)
    {
        INFO_LOG(log, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "Unable to open the file DSN %s.",
                 shownPath.c_str());
        return in_settings;
    }
    INFO_LOG(log, LOG_NAMESPACE, LOG_CLASS, FUNCTION,
             "Successfully read the section %s from the file DSN %s.", "ODBC", shownPath.c_str());

    io_mergeMap.insert(in_settings.begin(), in_settings.end());
    bool isAnyFound = false;
    for (const std::string& listed : names)
    {
        std::string name = listed;
        Support::TrimLeft(name);
        Support::TrimRight(name);
        INFO_LOG(log, LOG_NAMESPACE, LOG_CLASS, FUNCTION,
                 "Attempting to read the value of the configuration, %s, from the file DSN.", name.c_str());
        const Support::ConfigurationMap::const_iterator found =
            section.find(velmo_wstring::FromUTF8(name.c_str()));
        if (section.end() == found)
        {
            INFO_LOG(log, LOG_NAMESPACE, LOG_CLASS, FUNCTION,
                     "The configuration, %s, cannot be found in the file DSN.", name.c_str());
            continue;
        }
        INFO_LOG(log, LOG_NAMESPACE, LOG_CLASS, FUNCTION,
                 "The configuration, %s, can be found in the file DSN.", name.c_str());
        io_mergeMap.insert_or_assign(velmo_wstring::FromUTF8(name.c_str()), found->second);
        isAnyFound = true;
    }
    return isAnyFound ? io_mergeMap : in_settings;
}

void DSCommonConnection::SetIdentiferMaxNameLenProperies()
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "SetIdentiferMaxNameLenProperies");
    for (const NameKind kind : {CATALOG_NAME, SCHEMA_NAME, TABLE_NAME, COLUMN_NAME})
    {
        if (m_maxNameLengths[kind].IsNull())
            continue;
        SetProperty(NAME_LIMITS[kind].m_property,
                    Support::AutoPtr<Support::AttributeData>(Support::AttributeData::MakeNewUInt16AttrData(
                        Support::NumberConverter::ConvertWStringToUInt16(m_maxNameLengths[kind], true))));
    }
}

void DSCommonConnection::VerifyIgnoreTransactions(const DSIConnSettingRequestMap& in_settings,
                                                  DSIConnSettingResponseMap& io_response)
{
    VerifyOptionalSetting(velmo_wstring(u"IgnoreTransactions"), in_settings, io_response, true);
}

void DSCommonConnection::VerifyMaxCatalogNameLen(const DSIConnSettingRequestMap& in_settings,
                                                 DSIConnSettingResponseMap& io_response)
{
    VerifyOptionalSetting(velmo_wstring(NAME_LIMITS[CATALOG_NAME].m_settingName), in_settings, io_response,
                          true);
}

void DSCommonConnection::VerifyMaxColumnNameLen(const DSIConnSettingRequestMap& in_settings,
                                                DSIConnSettingResponseMap& io_response)
{
    VerifyOptionalSetting(velmo_wstring(NAME_LIMITS[COLUMN_NAME].m_settingName), in_settings, io_response,
                          true);
}

void DSCommonConnection::VerifyMaxSchemaNameLen(const DSIConnSettingRequestMap& in_settings,
                                                DSIConnSettingResponseMap& io_response)
{
    VerifyOptionalSetting(velmo_wstring(NAME_LIMITS[SCHEMA_NAME].m_settingName), in_settings, io_response,
                          true);
}

void DSCommonConnection::VerifyMaxTableNameLen(const DSIConnSettingRequestMap& in_settings,
                                               DSIConnSettingResponseMap& io_response)
{
    VerifyOptionalSetting(velmo_wstring(NAME_LIMITS[TABLE_NAME].m_settingName), in_settings, io_response,
                          true);
}

void DSCommonConnection::DoReset()
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "DoReset");
    HandleDoReset();
    SetIdentiferMaxNameLenProperies();
}

void DSCommonConnection::TestConfigValue(const DSIConnSettingRequestMap& in_settings,
                                         const DSConnSettingProperties& in_properties)
{
    constexpr char FUNCTION[] = "TestConfigValue";
    Support::ILogger* log = GetLog();
    velmo_wstring name;
    if (!DSConnectionUtils::ReadSetting(velmo_wstring(u"ConfigValToTest"), in_settings, name, log, false,
                                        in_properties))
    {
        return;
    }
    name.Trim();
    if (name.IsEmpty())
    {
        DEBUG_LOG(
            log, LOG_NAMESPACE, LOG_CLASS, FUNCTION,
            "An empty string was passed in via the ConfigValToTest configuration. The test will not proceed. "
            "Please check if this is intended. The ConfigValToTest should only be used for testing "
            "purposes.");
        return;
    }
    ERROR_LOG(
        log, LOG_NAMESPACE, LOG_CLASS, FUNCTION,
        "The configuration, %s, was passed in via the ConfigValToTest configuration. The ConfigValToTest "
        "should only be used for testing purposes.",
        name.GetAsUTF8().c_str());
    // A secret is never read, so that it can't reach a diagnostic.
    if (IsSensitiveAttribute(name))
        VELMO_THROW(DSError("DSSensitiveConfigUsedInTestError", {name}));
    velmo_wstring value;
    if (DSConnectionUtils::ReadSetting(name, in_settings, value, log, false, in_properties))
        VELMO_THROW(DSError("DSConfigValTest", {name, value}));
    VELMO_THROW(DSError("DSTestConfigNotPassedInError", {name}));
}
} // namespace Velmo::DriverSupport
