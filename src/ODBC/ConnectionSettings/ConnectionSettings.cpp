#include "ODBC/ConnectionSettings/ConnectionSettings.h"

#include "DSI/IConnection.h"
#include "DSI/ODBCSemantics.h"
#include "ODBC/CInterface/VelmoWStringHelper.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/ConnectionSettings/ODBCIniCache.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Driver/ODBCIniNames.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "Support/ConnectionSettingParser.h"
#include "Support/Exceptions/InvalidArgumentException.h"
#include "Support/Logging.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <string>

namespace Velmo::ODBC
{
using namespace Support;
using DSI::DSIConnectionSetting;
using DSI::DSIConnSettingRequestMap;
using DSI::DSIConnSettingResponseMap;

namespace
{
constexpr const char LOG_NAMESPACE[] = "Velmo::ODBC";
constexpr const char LOG_CLASS[] = "ConnectionSettings";
constexpr char16_t DSN_KEY[] = u"DSN";
constexpr char16_t DRIVER_KEY[] = u"DRIVER";
constexpr char16_t UID_KEY[] = u"UID";
constexpr char16_t PWD_KEY[] = u"PWD";
constexpr char16_t HIDDEN_VALUE[] = u"***";

// The name order of every map: case-folded when the driver says the locale needs it.
CaseInsensitiveWStringLess MakeNameOrder(Connection* in_connection)
{
    const bool isCaseFolded = Driver::GetDriverUnlocked()->GetSemantics()->IsTurkishOrAzeriLocale(
        in_connection->GetDSIConnection());
    return CaseInsensitiveWStringLess(isCaseFolded ? 1 : 0);
}

std::string Utf8(const velmo_wstring& in_text)
{
    return in_text.GetAsUTF8();
}

// "{[A] [B]}" over the names the predicate keeps; empty when it keeps none.
template <class TMap, class TPredicate> velmo_wstring ListNames(const TMap& in_settings, TPredicate in_keep)
{
    velmo_wstring names;
    for (const auto& entry : in_settings)
    {
        if (!in_keep(entry.first))
            continue;
        names += velmo_wstring(names.IsEmpty() ? u"[" : u" [");
        names += entry.first;
        names += velmo_wstring(u"]");
    }
    if (names.IsEmpty())
        return velmo_wstring::GetEmptyString();
    return velmo_wstring(u"{") + names + velmo_wstring(u"}");
}

// Whether the value is one the setting allows ("?" first: any).
bool IsAllowedValue(const DSIConnectionSetting& in_setting, const Variant& in_value)
{
    const std::vector<Variant>& values = in_setting.GetValues();
    if (values.empty() || (velmo_wstring(u"?") == values.front().GetWStringValue()))
        return true;
    for (const Variant& allowed : values)
    {
        if (allowed.GetWStringValue() == in_value.GetWStringValue())
            return true;
    }
    return false;
}

// A value as a connection string carries it: braced (with "}" doubled) when it holds ";", "{" or "}", or
// begins or ends with white space, which the parser would cut or skip; as it is otherwise.
velmo_wstring AsWritten(const velmo_wstring& in_value)
{
    const std::u16string text = in_value.IsNull() ? std::u16string() : in_value.GetAsU16String();
    const bool isBraced = (std::u16string::npos != text.find_first_of(u";{}")) ||
                          (!text.empty() && ((u' ' == text.front()) || (u' ' == text.back()) ||
                                             (u'\t' == text.front()) || (u'\t' == text.back())));
    if (!isBraced)
        return velmo_wstring(text);
    std::u16string braced = u"{";
    for (char16_t unit : text)
    {
        braced.push_back(unit);
        if (u'}' == unit)
            braced.push_back(u'}');
    }
    braced.push_back(u'}');
    return velmo_wstring(braced);
}
} // namespace

ConnectionSettings::ConnectionSettings(const velmo_wstring& in_dsn, const velmo_wstring& in_uid,
                                       const velmo_wstring& in_pwd, Connection* in_connection)
    : m_connection(in_connection), m_masterSettings(MakeNameOrder(in_connection)),
      m_requiredUnknownSettings(m_masterSettings.key_comp()),
      m_optionalUnknownSettings(m_masterSettings.key_comp()),
      m_userInputSettings(m_masterSettings.key_comp()), m_odbcSectionSettings(m_masterSettings.key_comp())
{
    ILogger* log = m_connection->GetLog();
    m_masterSettings.insert_or_assign(velmo_wstring(DSN_KEY), Variant(in_dsn));
    m_userInputSettings.insert_or_assign(velmo_wstring(DSN_KEY), Variant(in_dsn));
    INFO_LOG(log, LOG_NAMESPACE, LOG_CLASS, "ConnectionSettings", "DSN = \"%s\"", Utf8(in_dsn).c_str());

    bool ignoreEmptyUid = false;
    bool ignoreEmptyPwd = false;
    Driver::GetDriverUnlocked()->GetSemantics()->GetEmptyCredentialRules(ignoreEmptyUid, ignoreEmptyPwd);
    if (!in_uid.IsNull() && (!in_uid.IsEmpty() || !ignoreEmptyUid))
    {
        m_masterSettings.insert_or_assign(velmo_wstring(UID_KEY), Variant(in_uid));
        m_userInputSettings.insert_or_assign(velmo_wstring(UID_KEY), Variant(in_uid));
        const std::string shown = IsSensitive(velmo_wstring(UID_KEY)) ? std::string("*****") : Utf8(in_uid);
        INFO_LOG(log, LOG_NAMESPACE, LOG_CLASS, "ConnectionSettings", "UID = \"%s\"", shown.c_str());
    }
    if (!in_pwd.IsNull() && (!in_pwd.IsEmpty() || !ignoreEmptyPwd))
    {
        m_masterSettings.insert_or_assign(velmo_wstring(PWD_KEY), Variant(in_pwd));
        m_userInputSettings.insert_or_assign(velmo_wstring(PWD_KEY), Variant(in_pwd));
        INFO_LOG(log, LOG_NAMESPACE, LOG_CLASS, "ConnectionSettings", "PWD specified.");
    }

    InitializeFromDSN(in_dsn);
    LoadFromOdbcIni(velmo_wstring(ODBC_SECTION_NAME), m_odbcSectionSettings);
    m_isSettingClear = false;
}

ConnectionSettings::ConnectionSettings(const velmo_wstring& in_connectionString, Connection* in_connection)
    : m_connection(in_connection), m_masterSettings(MakeNameOrder(in_connection)),
      m_requiredUnknownSettings(m_masterSettings.key_comp()),
      m_optionalUnknownSettings(m_masterSettings.key_comp()),
      m_userInputSettings(m_masterSettings.key_comp()), m_odbcSectionSettings(m_masterSettings.key_comp())
{
    LoadSettings(in_connectionString);
}

ConnectionSettings::ConnectionSettings(const ConnectionSettings& in_other) = default;
ConnectionSettings& ConnectionSettings::operator=(const ConnectionSettings& in_other) = default;

ConnectionSettings::~ConnectionSettings()
{
    Clear();
}

AutoPtr<ConnectionSettings> ConnectionSettings::Clone() const
{
    return AutoPtr<ConnectionSettings>(new ConnectionSettings(*this));
}

void ConnectionSettings::Clear()
{
    m_masterSettings.clear();
    m_requiredUnknownSettings.clear();
    m_optionalUnknownSettings.clear();
    m_userInputSettings.clear();
    m_odbcSectionSettings.clear();
    m_isSettingClear = true;
}

bool ConnectionSettings::IsSensitive(const velmo_wstring& in_name) const
{
    return m_connection->GetDSIConnection()->IsSensitiveAttribute(in_name);
}

velmo_wstring ConnectionSettings::GetShownValue(const velmo_wstring& in_name, const Variant& in_value,
                                                bool in_isHidden) const
{
    if (in_isHidden && IsSensitive(in_name))
        return velmo_wstring(HIDDEN_VALUE);
    return in_value.GetWStringValue();
}

void ConnectionSettings::LogSettings(const char* in_function, const char* in_format)
{
    for (const auto& [name, value] : m_masterSettings)
    {
        INFO_LOG(m_connection->GetLog(), LOG_NAMESPACE, LOG_CLASS, in_function, in_format, Utf8(name).c_str(),
                 Utf8(GetShownValue(name, value, true)).c_str());
    }
}

void ConnectionSettings::LoadSettings(const velmo_wstring& in_connectionString)
{
    Clear();
    m_isDriverFirst = ConnectionSettingParser::ParseConnectionString(in_connectionString, m_masterSettings,
                                                                     m_userInputSettings);
    LogSettings("LoadSettings", "ConnString setting: \"%s\" = \"%s\"");
    if (!m_isDriverFirst)
    {
        // A DSN after a leading DRIVER stays a plain setting.
        auto dsn = m_masterSettings.find(velmo_wstring(DSN_KEY));
        if (m_masterSettings.end() == dsn)
            ThrowODBCInternalException(ODBCInternalException(OdbcErrInvalidConnStr));
        InitializeFromDSN(velmo_wstring(dsn->second.GetWStringValue()));
    }
    LoadFromOdbcIni(velmo_wstring(ODBC_SECTION_NAME), m_odbcSectionSettings);
    m_isSettingClear = false;
}

void ConnectionSettings::InitializeFromDSN(const velmo_wstring& in_dsn)
{
    DSIConnSettingRequestMap dsnSettings(m_masterSettings.key_comp());
    LoadFromOdbcIni(in_dsn, dsnSettings);
    // What the application gave wins over the data source's entries.
    for (auto& [name, value] : dsnSettings)
        m_masterSettings.try_emplace(name, value);
    LogSettings("InitializeFromDSN", "Master setting: \"%s\" = \"%s\"");
}

bool ConnectionSettings::LoadFromOdbcIni(const velmo_wstring& in_section,
                                         DSIConnSettingRequestMap& out_settings)
{
    ILogger* log = m_connection->GetLog();
    ODBCIniCache::GetKeyValuePairs(in_section, out_settings);
    const bool isOdbcSection = in_section.CaseInsensitiveEquals(velmo_wstring(ODBC_SECTION_NAME));
    DSI::IConnection* dsiConnection = m_connection->GetDSIConnection();
    for (auto& [name, value] : out_settings)
    {
        const bool isSensitive = IsSensitive(name);
        // The data source's sensitive values go through the driver's hook; the "ODBC" section's do not.
        if (isSensitive && !isOdbcSection)
        {
            velmo_wstring text = value.GetWStringValue();
            try
            {
                Driver::GetDriverUnlocked()->GetSemantics()->OnSensitiveDsnValue(name, text, dsiConnection,
                                                                                 out_settings);
            }
            catch (const ErrorException&)
            {
                ERROR_LOG(log, LOG_NAMESPACE, LOG_CLASS, "LoadFromOdbcIni",
                          "Sensitive key handling failed for key \"%s\".", Utf8(name).c_str());
                VELMO_RETHROW();
            }
            value = Variant(text);
        }
        INFO_LOG(log, LOG_NAMESPACE, LOG_CLASS, "LoadFromOdbcIni", "%s setting: \"%s\" = \"%s\"",
                 Utf8(in_section).c_str(), Utf8(name).c_str(),
                 Utf8(GetShownValue(name, value, true)).c_str());
    }
    return isOdbcSection;
}

void ConnectionSettings::UpdateSettings(Connection* in_connection)
{
    ILogger* log = in_connection->GetLog();
    INFO_LOG(log, LOG_NAMESPACE, LOG_CLASS, "UpdateSettings", "+++++ enter +++++");
    LogSettings("UpdateSettings", "masterSettingsMap setting: \"%s\" = \"%s\"");

    AutoPtr<DSI::ConnectionSettingsRequest> request = GetConnectionSettingsRequest();
    DSIConnSettingResponseMap response;
    in_connection->GetDSIConnection()->UpdateConnectionSettings(*request, response);

    velmo_wstring names;
    if (!CompareRequestResponseMaps(m_masterSettings, response, names))
        VELMO_THROW(ErrorException(DIAG_UNABLE_TO_CONNECT, ODBC_ERROR, OdbcErrUnableToEstConn, {names}));
    MergeMapContents(response);
    INFO_LOG(log, LOG_NAMESPACE, LOG_CLASS, "UpdateSettings", "----- exit -----");
}

bool ConnectionSettings::CompareRequestResponseMaps(const DSIConnSettingRequestMap& in_settings,
                                                    const DSIConnSettingResponseMap& in_response,
                                                    velmo_wstring& out_names)
{
    // An unknown setting in the input (01S00) is answered by the caller.
    if (m_connection->GetDiagManager().HasSQLState(SQLState("01S00")))
        return true;
    DSIConnSettingResponseMap reported;
    for (const auto& [name, setting] : in_response)
    {
        if (setting->IsProcessed())
            continue;
        if (name.IsEmpty())
            ThrowODBCInternalException(ODBCInternalException(OdbcErrEmptyKeyNameInSettings));
        auto given = in_settings.find(name);
        if (in_settings.end() == given)
            continue;
        if (!given->second.GetWStringValue().IsEmpty() || setting->IsEmptyValueAllowed())
        {
            INFO_LOG(m_connection->GetLog(), LOG_NAMESPACE, LOG_CLASS, "CompareRequestResponseMaps",
                     "Missing setting: \"%s\"", Utf8(name).c_str());
            reported.emplace(name, AutoPtr<DSIConnectionSetting>());
        }
    }
    out_names = ListNames(reported, [](const velmo_wstring&) { return true; });
    return reported.empty();
}

void ConnectionSettings::MergeMapContents(const DSIConnSettingResponseMap& in_response)
{
    ILogger* log = m_connection->GetLog();
    m_requiredUnknownSettings.clear();
    m_optionalUnknownSettings.clear();
    for (const auto& [name, setting] : in_response)
    {
        VELMO_ASSERT(!setting.IsNull());
        if (setting->IsOptional())
        {
            INFO_LOG(log, LOG_NAMESPACE, LOG_CLASS, "MergeMapContents", "Optional setting: \"%s\"",
                     Utf8(name).c_str());
            m_optionalUnknownSettings.insert_or_assign(name, *setting);
        }
        else if (setting->IsRequired())
        {
            INFO_LOG(log, LOG_NAMESPACE, LOG_CLASS, "MergeMapContents", "Required setting: \"%s\"",
                     Utf8(name).c_str());
            m_requiredUnknownSettings.insert_or_assign(name, *setting);
        }
        else
        {
            const std::vector<Variant>& values = setting->GetValues();
            if (1 != values.size())
            {
                ERROR_LOG(log, LOG_NAMESPACE, LOG_CLASS, "MergeMapContents",
                          "Processed setting \"%s\" has %u values, expected 1.", Utf8(name).c_str(),
                          static_cast<unsigned>(values.size()));
                VELMO_THROW_INVALID_ARG();
            }
            INFO_LOG(log, LOG_NAMESPACE, LOG_CLASS, "MergeMapContents", "Processed setting: \"%s\" = \"%s\"",
                     Utf8(name).c_str(), Utf8(GetShownValue(name, values.front(), true)).c_str());
            m_masterSettings.insert_or_assign(name, values.front());
            m_userInputSettings.insert_or_assign(name, Variant(values.front().GetWStringValue()));
        }
    }
}

SQLRETURN ConnectionSettings::UpdateSettingsWithDialog(Connection* in_connection,
                                                       std::intptr_t in_parentWindow,
                                                       SQLUSMALLINT in_driverCompletion)
{
    ILogger* log = in_connection->GetLog();
    DSI::IConnection* dsiConnection = in_connection->GetDSIConnection();
    INFO_LOG(log, LOG_NAMESPACE, LOG_CLASS, "UpdateSettingsWithDialog", "+++++ enter +++++");
    DSIConnSettingResponseMap response;
    for (const UnknownSettingMap* settings : {&m_requiredUnknownSettings, &m_optionalUnknownSettings})
    {
        for (const auto& [name, setting] : *settings)
            response.emplace(name, AutoPtr<DSIConnectionSetting>(new DSIConnectionSetting(setting)));
    }
    const bool isRequiredOnly = (SQL_DRIVER_COMPLETE_REQUIRED == in_driverCompletion);
    LogSettings("UpdateSettingsWithDialog", "masterSettingsMap setting: \"%s\" = \"%s\"");
    AutoPtr<DSI::ConnectionSettingsRequest> request = GetConnectionSettingsRequest();
    // The settings before the dialog: what it changed or removed must reach the output connection string.
    const DSIConnSettingRequestMap before = request->GetSettings();

    // Prompt until the data source needs nothing more.
    for (;;)
    {
        if (!dsiConnection->PromptDialog(response, *request, in_parentWindow, isRequiredOnly))
            return SQL_NO_DATA;
        response.clear();
        dsiConnection->UpdateConnectionSettings(*request, response);
        velmo_wstring names;
        if (!CompareRequestResponseMaps(request->GetSettings(), response, names))
            ThrowODBCInternalException(ODBCInternalException(OdbcErrDataSourceDidNotGiveProperResp));
        const bool isRequiredMissing =
            std::any_of(response.begin(), response.end(),
                        [](const auto& in_entry) { return in_entry.second->IsRequired(); });
        if (!isRequiredMissing)
            break;
    }

    // The output connection string follows the dialog: a value it changed replaces the one the application
    // wrote (else a client reusing the string would connect with the old one), a setting it removed leaves,
    // and a value it added joins; values the dialog left alone keep the application's spelling.
    const DSIConnSettingRequestMap& after = request->GetSettings();
    for (const auto& [name, value] : before)
    {
        if (after.end() == after.find(name))
            m_userInputSettings.erase(name);
    }
    for (const auto& [name, value] : after)
    {
        if (!request->IsUserSpecified(name))
            continue;
        const auto earlier = before.find(name);
        const bool isChanged =
            (before.end() == earlier) || (earlier->second.GetWStringValue() != value.GetWStringValue());
        if (isChanged || (m_userInputSettings.end() == m_userInputSettings.find(name)))
            m_userInputSettings.insert_or_assign(name, Variant(AsWritten(value.GetWStringValue())));
    }
    MergeMapContents(response);
    LogSettings("UpdateSettingsWithDialog", "masterSettingsMap setting: \"%s\" = \"%s\"");
    INFO_LOG(log, LOG_NAMESPACE, LOG_CLASS, "UpdateSettingsWithDialog", "----- exit -----");
    return SQL_SUCCESS;
}

bool ConnectionSettings::AddAdditionalSettings(Connection* in_connection,
                                               const velmo_wstring& in_connectionString)
{
    DSIConnSettingRequestMap parsed(m_masterSettings.key_comp());
    DSIConnSettingRequestMap asWritten(m_masterSettings.key_comp());
    ConnectionSettingParser::ParseConnectionString(in_connectionString, parsed, asWritten);
    if (!CheckRequestCSMap(parsed))
        return false;
    for (const auto& [name, value] : parsed)
    {
        INFO_LOG(in_connection->GetLog(), LOG_NAMESPACE, LOG_CLASS, "AddAdditionalSettings",
                 "Adding setting: \"%s\" = \"%s\"", Utf8(name).c_str(),
                 Utf8(GetShownValue(name, value, true)).c_str());
        m_masterSettings.try_emplace(name, value);
    }
    for (const auto& [name, value] : asWritten)
        m_userInputSettings.try_emplace(name, value);
    return true;
}

bool ConnectionSettings::CheckRequestCSMap(const DSIConnSettingRequestMap& in_settings)
{
    ILogger* log = m_connection->GetLog();
    if (in_settings.empty())
    {
        ERROR_LOG(log, LOG_NAMESPACE, LOG_CLASS, "CheckRequestCSMap", "Input map is empty.");
        return false;
    }
    DSIConnSettingRequestMap remaining(in_settings);
    for (const auto& [name, setting] : m_requiredUnknownSettings)
    {
        auto given = remaining.find(name);
        if (remaining.end() == given)
        {
            ERROR_LOG(log, LOG_NAMESPACE, LOG_CLASS, "CheckRequestCSMap", "Missing required setting \"%s\"",
                      Utf8(name).c_str());
            return false;
        }
        if (!IsAllowedValue(setting, given->second))
        {
            ERROR_LOG(log, LOG_NAMESPACE, LOG_CLASS, "CheckRequestCSMap",
                      "Could not find match for \"%s\" in allowed values for required setting: \"%s\"",
                      Utf8(GetShownValue(name, given->second, true)).c_str(), Utf8(name).c_str());
            return false;
        }
        remaining.erase(given);
    }
    for (const auto& [name, value] : remaining)
    {
        auto optional = m_optionalUnknownSettings.find(name);
        if (m_optionalUnknownSettings.end() == optional)
        {
            const char16_t* key = (m_masterSettings.end() != m_masterSettings.find(name))
                                      ? OdbcErrConnAttrAlreadyPresent
                                      : OdbcErrNonRequestedConnAttr;
            ThrowODBCInternalException(ODBCInternalException(key, {name}));
        }
        if (!IsAllowedValue(optional->second, value))
        {
            ERROR_LOG(log, LOG_NAMESPACE, LOG_CLASS, "CheckRequestCSMap",
                      "Could not find match for \"%s\" in allowed values for optional setting: \"%s\"",
                      Utf8(GetShownValue(name, value, true)).c_str(), Utf8(name).c_str());
            return false;
        }
    }
    return true;
}

void ConnectionSettings::RemoveExceptDSNOrDriver()
{
    if (m_isSettingClear)
        return;
    const velmo_wstring name(m_isDriverFirst ? DRIVER_KEY : DSN_KEY);
    auto entry = m_userInputSettings.find(name);
    VELMO_ASSERT(m_userInputSettings.end() != entry);
    // The value as written: braces survive the second parse.
    const velmo_wstring connectionString = name + velmo_wstring(u"=") + entry->second.GetWStringValue();
    LoadSettings(connectionString);
}

void ConnectionSettings::RemoveUidPwd()
{
    for (const char16_t* key : {UID_KEY, PWD_KEY})
    {
        m_masterSettings.erase(velmo_wstring(key));
        m_userInputSettings.erase(velmo_wstring(key));
    }
    m_requiredUnknownSettings.clear();
    m_optionalUnknownSettings.clear();
}

velmo_wstring ConnectionSettings::GetMissingRequiredSettingsAsString() const
{
    VELMO_ASSERT(!m_requiredUnknownSettings.empty());
    return ListNames(m_requiredUnknownSettings, [](const velmo_wstring&) { return true; });
}

velmo_wstring ConnectionSettings::GetMissingCredentialSettingsAsString() const
{
    DSI::IConnection* dsiConnection = m_connection->GetDSIConnection();
    return ListNames(m_requiredUnknownSettings, [&](const velmo_wstring& in_name)
                     { return dsiConnection->IsCredentialSetting(in_name); });
}

velmo_wstring ConnectionSettings::GetResultConnectionString(Connection* in_connection) const
{
    if (!m_requiredUnknownSettings.empty())
        VELMO_THROW(ErrorException(DIAG_GENERAL_ERROR, ODBC_ERROR, OdbcErrGenErr));
    DSIConnSettingRequestMap written(m_userInputSettings);
    in_connection->GetDSIConnection()->AdjustOutputConnectionSettings(written);
    ConnectionStringMap values(written.key_comp());
    for (const auto& [name, value] : written)
        values.emplace(name, value.GetWStringValue());
    return ConnectionSettingParser::ComposeConnectionString(values, m_isDriverFirst);
}

bool ConnectionSettings::CopyResultConnectionString(Connection* in_connection, bool& out_isTruncated,
                                                    SQLWCHAR* out_buffer, SQLSMALLINT in_bufferLength,
                                                    SQLSMALLINT* out_length) const
{
    const bool isComplete = m_requiredUnknownSettings.empty();
    velmo_wstring text;
    if (isComplete)
    {
        text = GetResultConnectionString(in_connection);
    }
    else
    {
        text = ConnectionSettingParser::ComposeBrowseResult(m_requiredUnknownSettings);
        text += ConnectionSettingParser::ComposeBrowseResult(m_optionalUnknownSettings);
    }
    VelmoWStringHelper::DoExtract(text, true, out_buffer, in_bufferLength, out_length, nullptr,
                                  &out_isTruncated);
    return isComplete;
}

AutoPtr<DSI::ConnectionSettingsRequest> ConnectionSettings::GetConnectionSettingsRequest()
{
    DSI::ConnectionSettingsRequest::NameSet userSpecified;
    for (const auto& entry : m_userInputSettings)
        userSpecified.insert(entry.first);
    return AutoPtr<DSI::ConnectionSettingsRequest>(new DSI::ConnectionSettingsRequest(
        m_masterSettings, &m_odbcSectionSettings, std::move(userSpecified)));
}

const Variant* ConnectionSettings::FindSetting(const velmo_wstring& in_name) const
{
    auto found = m_masterSettings.find(in_name);
    return (m_masterSettings.end() == found) ? nullptr : &found->second;
}
} // namespace Velmo::ODBC
