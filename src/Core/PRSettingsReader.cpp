#include "Core/PRSettingsReader.h"

#include "Core/PRUtils.h"
#include "DSI/DSIConnection.h"
#include "DriverSupport/Core/DSConnectionUtils.h"
#include "DriverSupport/Core/DSEncryptionUtils.h"
#include "DriverSupport/Product/DSProductHelper.h"
#include "DriverSupport/Proxy/Proxy.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"

#include <string_view>

namespace Velmo::Ravori
{
using DriverSupport::DSConnectionUtils;
using DriverSupport::DSConnSettingProperties;
using DSI::DSIConnSettingRequestMap;
using Support::ErrorException;
using Support::velmo_wstring;

namespace
{
constexpr char LOG_NAMESPACE[] = "Velmo::Ravori";
constexpr char LOG_CLASS[] = "PRConnection";
constexpr std::uint16_t DEFAULT_PORT = 8080;
constexpr char DEFAULT_MSQUERY_EXECUTABLE[] = "MSQRY32.EXE";
constexpr std::uint32_t MAX_PORT = 65535;

velmo_wstring W(const char16_t* in_text)
{
    return velmo_wstring(in_text);
}

ErrorException DriverError(const char16_t* in_key, std::vector<velmo_wstring> in_params = {})
{
    return ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR, velmo_wstring(in_key), in_params);
}

// A value sent in a request header: CR, LF or NUL would end the header or smuggle another.
void CheckHeaderValue(const char16_t* in_key, std::string_view in_value)
{
    if (std::string_view::npos != in_value.find_first_of(std::string_view("\r\n\0", 3)))
    {
        throw ErrorException(Support::DIAG_INVALID_ATTR_VAL, PR_ERROR, W(u"PRInvalidSettingCharacterError"),
                             std::vector<velmo_wstring>{W(in_key)});
    }
}

// The value's text when the key is present.
std::optional<std::string> Present(const DSIConnSettingRequestMap& in_settings, const char16_t* in_key)
{
    const Support::Variant* value = DSI::DSIConnection::FindSetting(W(in_key), in_settings);
    if (nullptr == value)
        return std::nullopt;
    return value->GetStringValue();
}

// Present, and checked for a request header.
std::optional<std::string> PresentHeader(const DSIConnSettingRequestMap& in_settings, const char16_t* in_key)
{
    std::optional<std::string> value = Present(in_settings, in_key);
    if (value)
        CheckHeaderValue(in_key, *value);
    return value;
}

std::string Trimmed(std::string in_text)
{
    const std::size_t first = in_text.find_first_not_of(" \t\r\n\v\f");
    if (std::string::npos == first)
        return std::string();
    const std::size_t last = in_text.find_last_not_of(" \t\r\n\v\f");
    return in_text.substr(first, last - first + 1);
}

bool EqualsNoCase(std::string_view in_left, std::string_view in_right)
{
    return velmo_wstring::FromUTF8(std::string(in_left).c_str())
        .CaseInsensitiveEquals(velmo_wstring::FromUTF8(std::string(in_right).c_str()),
                               Support::CASE_LOCALE_US);
}

std::string Narrow(std::u16string_view in_text)
{
    return velmo_wstring(std::u16string(in_text)).GetAsUTF8();
}

std::vector<std::string> Split(const std::string& in_text, char in_separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true)
    {
        const std::size_t end = in_text.find(in_separator, start);
        parts.push_back(in_text.substr(start, (std::string::npos == end) ? std::string::npos : end - start));
        if (std::string::npos == end)
            break;
        start = end + 1;
    }
    return parts;
}

std::string Decrypt(const std::string& in_encrypted)
{
    std::string plain;
    DriverSupport::DSEncryptionUtils::DecryptValue(plain, PRConstants::GetEncryptionOptions(), in_encrypted);
    return plain;
}

// "name:value" pairs separated by ",": each piece exactly one ":"; the first value of a name stays.
void ParseExtraCredentials(const std::string& in_text, std::map<std::string, std::string>& out_credentials)
{
    out_credentials.clear();
    if (in_text.empty())
        return;
    for (const std::string& piece : Split(in_text, ','))
    {
        const std::vector<std::string> parts = Split(piece, ':');
        if (piece.empty() || (2 != parts.size()))
            throw DriverError(u"PRInvalidExtraCredentialError");
        out_credentials.emplace(parts[0], parts[1]);
    }
}

// "catalog=role" pairs separated by ";"; the first role of a catalog stays.
void ParseRoles(const std::string& in_text, std::map<std::string, std::string>& out_roles)
{
    out_roles.clear();
    if (in_text.empty())
        return;
    for (const std::string& piece : Split(in_text, ';'))
    {
        const std::vector<std::string> parts = Split(piece, '=');
        if (piece.empty() || (2 != parts.size()))
            throw DriverError(u"PRInvalidRolesError");
        std::string role;
        if (EqualsNoCase(parts[1], "ALL"))
            role = "ALL";
        else if (EqualsNoCase(parts[1], "NONE"))
            role = "NONE";
        else
            role = "ROLE%7B" + parts[1] + "%7D";
        out_roles.emplace(parts[0], role);
    }
}

void ReadKerberos(const DSIConnSettingRequestMap& in_settings, const DSConnSettingProperties& in_properties,
                  Support::ILogger* in_logger, PRConnectionSettings& io_settings,
                  PRConnectOptions& io_options)
{
    DSConnectionUtils::ReadBooleanSetting(W(u"UseGSSAPI"), in_settings, io_settings.m_useGSSAPI, false,
                                          in_logger, in_properties);
    if (!io_settings.m_useGSSAPI)
        return;
    io_settings.m_useKerberos = true;
    DSConnectionUtils::ReadBooleanSetting(W(u"UseExistingKrbCreds"), in_settings,
                                          io_settings.m_useExistingKrbCreds, false, in_logger, in_properties);
    if (io_settings.m_useExistingKrbCreds)
        return;
    io_options.m_isKinitNeeded = true;
    const std::optional<std::string> user = Present(in_settings, u"KerberosUsername");
    if (!user)
        throw DriverError(u"PRKrbUsernameNotFoundError");
    io_settings.m_krbUsername = *user;
    const std::optional<std::string> kinitType = Present(in_settings, u"KinitType");
    if (!kinitType)
        throw DriverError(u"PRKinitTypeNotSpecified");
    if (EqualsNoCase(*kinitType, Narrow(KINIT_MODE_NAMES[PR_KINIT_KEYTAB])))
        io_options.m_kinitMode = PR_KINIT_KEYTAB;
    else if (EqualsNoCase(*kinitType, Narrow(KINIT_MODE_NAMES[PR_KINIT_PASSWORD])))
        io_options.m_kinitMode = PR_KINIT_PASSWORD;
    else
        throw DriverError(u"PRInvalidKinitTypeError", {velmo_wstring::FromUTF8(kinitType->c_str())});
    DSConnectionUtils::ReadBooleanSetting(W(u"DelegateKrbCreds"), in_settings, io_settings.m_delegateKrbCreds,
                                          false, in_logger, in_properties);
    if (PR_KINIT_KEYTAB == io_options.m_kinitMode)
    {
        const std::optional<std::string> keytab = Present(in_settings, u"KerberosKeytab");
        if (!keytab)
            throw DriverError(u"PRKeytabNotFoundError");
        io_settings.m_krbKeytab = *keytab;
        return;
    }
    if (const std::optional<std::string> password = Present(in_settings, u"KerberosPassword"))
        io_options.m_kerberosPassword = *password;
    else if (const std::optional<std::string> encrypted = Present(in_settings, u"EncryptedKerberosPassword"))
        io_options.m_kerberosPassword = Decrypt(*encrypted);
    else
        throw DriverError(u"PRKrbPasswordNotFoundError");
}

void ReadUser(const DSIConnSettingRequestMap& in_settings, const DSI::DSIConnection* in_connection,
              const DSConnSettingProperties& in_properties, Support::ILogger* in_logger,
              PRConnectionSettings& io_settings)
{
    const std::int32_t authType = io_settings.m_authType;
    if (PR_AUTH_LDAP == authType)
    {
        DriverSupport::DSUidPwdSettings credentials;
        DSConnectionUtils::ReadUidPwdConnectionSettings(in_settings, in_connection, credentials, in_logger,
                                                        PRConstants::GetPasswordKeys(), in_properties);
        CheckHeaderValue(u"UID", credentials.m_user);
        // Basic authentication joins user and password with ":".
        if (std::string::npos != credentials.m_user.find(':'))
            throw DriverError(u"PRIllegalCharacterError");
        io_settings.m_userCredentials.m_uid = credentials.m_user;
        io_settings.m_userCredentials.m_pwd = credentials.m_password;
    }
    else if (const std::optional<std::string> uid = PresentHeader(in_settings, u"UID"))
    {
        if ((PR_AUTH_OIDC == authType) || (PR_AUTH_JWT == authType))
            io_settings.m_tokenCredentials.m_uid = *uid;
        else
            io_settings.m_userCredentials.m_uid = *uid;
    }

    // The effective user.
    if (!io_settings.m_userCredentials.m_uid.empty())
        io_settings.m_xRavoriUser = io_settings.m_userCredentials.m_uid;
    else if (!io_settings.m_tokenCredentials.m_uid.empty())
        io_settings.m_xRavoriUser = io_settings.m_tokenCredentials.m_uid;
    else if ((PR_AUTH_NONE == authType) || (PR_AUTH_LDAP == authType))
        io_settings.m_xRavoriUser = DEFAULT_USER;
}

void ReadTls(const DSIConnSettingRequestMap& in_settings, const DSConnSettingProperties& in_properties,
             Support::ILogger* in_logger, PRConnectionSettings& io_settings)
{
    io_settings.m_sslSettings.m_useWincrypt = false;
    io_settings.m_sslSettings.m_allowSslNewErrorMessage = true;
    DSConnectionUtils::ReadSslConnectionSettings(in_settings, io_settings.m_sslSettings, in_logger,
                                                 PRConstants::GetSslKeys(), false, in_properties, nullptr);
    velmo_wstring revocation;
    const bool isRevocationGiven = DSConnectionUtils::ReadConnectionSetting(
        W(u"CheckCertRevocation"), in_settings, revocation, in_logger);
    if (DriverSupport::DSProductHelper::GetDisableNonBinarySetCcrAllowUndeterminedRevoke())
    {
        if (isRevocationGiven && (W(u"2") == revocation))
            io_settings.m_sslSettings.m_checkCertRevocation = true;
        io_settings.m_sslSettings.m_acceptUndeterminedRevocation = true;
    }
}

void ReadProxy(const DSIConnSettingRequestMap& in_settings, const DSConnSettingProperties& in_properties,
               Support::ILogger* in_logger, PRConnectionSettings& io_settings)
{
    // The proxy reader takes the password in clear only: one stored encrypted is decrypted into a copy of the
    // settings that the reader is given.
    const DSIConnSettingRequestMap* settings = &in_settings;
    DSIConnSettingRequestMap withPassword;
    if (!Present(in_settings, u"ProxyPwd") && !Present(in_settings, u"ProxyPassword"))
    {
        if (const std::optional<std::string> encrypted = Present(in_settings, u"ProxyEncryptedPWD"))
        {
            withPassword = in_settings;
            withPassword[W(u"ProxyPwd")] = Support::Variant(Decrypt(*encrypted));
            settings = &withPassword;
        }
    }
    const bool isVendorRule = (W(u"Quintaris") == DriverSupport::DSProductHelper::GetVendorName()) &&
                              (nullptr != DSI::DSIConnection::FindSetting(W(u"UseProxy"), in_settings));
    if (!isVendorRule)
    {
        io_settings.m_proxySettings = DriverSupport::Proxy::ReadProxyConnectionSettings(*settings, in_logger);
    }
    else
    {
        bool useProxy = false;
        DSConnectionUtils::ReadBooleanSetting(W(u"UseProxy"), in_settings, useProxy, false, in_logger,
                                              in_properties);
        io_settings.m_proxySettings.Reset();
        if (useProxy)
            io_settings.m_proxySettings =
                DriverSupport::Proxy::ReadProxyConnectionSettings(*settings, in_logger);
        if (!io_settings.m_proxySettings.IsNull())
        {
            velmo_wstring host;
            DSConnectionUtils::ReadDriverWideSetting(W(u"ProxyHost"), host, in_properties, in_logger);
            if (host.IsNull() || host.IsEmpty())
                throw DriverError(u"ReqProxySettingNotFound", {W(u"ProxyHost")});
            velmo_wstring portText;
            DSConnectionUtils::ReadDriverWideSetting(W(u"ProxyPort"), portText, in_properties, in_logger);
            std::uint64_t port = MAX_PORT + 1;
            try
            {
                port = static_cast<std::uint64_t>(Support::Variant(portText).GetUInt64Value());
            }
            catch (const std::exception&)
            {
                port = MAX_PORT + 1;
            }
            if (port > MAX_PORT)
                throw DriverError(u"ReqProxySettingNotFound", {W(u"ProxyPort")});
            velmo_wstring user;
            DSConnectionUtils::ReadDriverWideSetting(W(u"ProxyUID"), user, in_properties, in_logger);
            velmo_wstring password;
            DSConnectionUtils::ReadDriverWideSetting(W(u"ProxyPWD"), password, in_properties, in_logger);
            io_settings.m_proxySettings->SetHost(host.GetAsUTF8());
            io_settings.m_proxySettings->SetPort(static_cast<std::uint32_t>(port));
            io_settings.m_proxySettings->SetUser(user.IsNull() ? std::string() : user.GetAsUTF8());
            io_settings.m_proxySettings->SetPassword(password.IsNull() ? std::string()
                                                                       : password.GetAsUTF8());
        }
    }
}

// Present with exactly "1" or "0"; any other text leaves the capability as it is.
void ReadOptionalFlag(const DSIConnSettingRequestMap& in_settings, const char16_t* in_key,
                      std::optional<bool>& out_flag)
{
    const Support::Variant* value = DSI::DSIConnection::FindSetting(W(in_key), in_settings);
    if (nullptr == value)
        return;
    if (W(u"1") == value->GetWStringValue())
        out_flag = true;
    else if (W(u"0") == value->GetWStringValue())
        out_flag = false;
}
} // namespace

bool PRSettingsReader::ReadBooleanOption(const DSIConnSettingRequestMap& in_settings,
                                         const velmo_wstring& in_key, bool& io_flag)
{
    const Support::Variant* value = DSI::DSIConnection::FindSetting(in_key, in_settings);
    if (nullptr == value)
        return false;
    if (W(u"1") == value->GetWStringValue())
        io_flag = true;
    else if (W(u"0") == value->GetWStringValue())
        io_flag = false;
    return true;
}

bool PRSettingsReader::IsTurkishOrAzeriLocale()
{
    return velmo_wstring::IsTurkishLocale();
}

void PRSettingsReader::Read(const DSIConnSettingRequestMap& in_settings,
                            const DSI::DSIConnection* in_connection,
                            const DSConnSettingProperties& in_properties, Support::ILogger* in_logger,
                            PRConnectionSettings& io_settings, PRConnectOptions& out_options)
{
    ENTRANCE_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "ReadSettings");
    const Support::Variant* activityId = DSI::DSIConnection::FindSetting(W(u"ActivityId"), in_settings);
    if (nullptr != activityId)
        out_options.m_activityId = activityId->GetWStringValue();

    if (const std::optional<std::string> authType = Present(in_settings, u"AuthenticationType"))
    {
        io_settings.m_authType = PR_AUTH_NONE;
        for (const std::int32_t code : {PR_AUTH_KERBEROS, PR_AUTH_LDAP, PR_AUTH_OIDC, PR_AUTH_JWT})
        {
            if (EqualsNoCase(*authType, Narrow(AUTHENTICATION_TYPE_NAMES[static_cast<std::size_t>(code)])))
                io_settings.m_authType = code;
        }
    }
    if (PR_AUTH_KERBEROS == io_settings.m_authType)
    {
        ReadKerberos(in_settings, in_properties, in_logger, io_settings, out_options);
        velmo_wstring spn;
        if (DSConnectionUtils::ReadSetting(W(u"ServerSPN"), in_settings, spn, in_logger, false,
                                           in_properties))
            io_settings.m_serverSPN = spn;
    }
    ReadUser(in_settings, in_connection, in_properties, in_logger, io_settings);
    ReadTls(in_settings, in_properties, in_logger, io_settings);

    std::uint16_t port = DEFAULT_PORT;
    // Not required: 8080 when absent; an invalid port still fails.
    DSConnectionUtils::ReadPort(in_settings, port, false, in_logger, in_properties, W(u"Port"));
    DSConnectionUtils::ReadUTF8StringSetting(W(u"Host"), in_settings, io_settings.m_host, true, in_logger,
                                             in_properties);
    io_settings.m_hostAndPort = io_settings.m_host + ":" + std::to_string(port);
    io_settings.m_tokenCacheKey = io_settings.m_host + "_" + std::to_string(port);

    const Support::Variant* cacheLocation =
        DSI::DSIConnection::FindSetting(W(u"AccessTokenCacheLocation"), in_settings);
    if ((nullptr != cacheLocation) && !cacheLocation->GetWStringValue().IsEmpty())
        io_settings.m_accessTokenCacheLocation = cacheLocation->GetWStringValue();

    if (const std::optional<std::string> catalog = PresentHeader(in_settings, u"Catalog"))
        io_settings.m_catalog = *catalog;
    if (!io_settings.m_catalog.empty())
    {
        if (const std::optional<std::string> schema = PresentHeader(in_settings, u"Schema"))
            io_settings.m_schema = *schema;
    }
    if (const std::optional<std::string> zone = PresentHeader(in_settings, u"TimeZoneID"))
        io_settings.m_timezoneID = Trimmed(*zone);
    if (io_settings.m_timezoneID.empty())
    {
        PRUtils::GetDefaultTimeZoneId(io_settings.m_timezoneID, in_logger);
        INFO_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "ReadSettings", "Current time zone from system: %s",
                 io_settings.m_timezoneID.c_str());
    }
    if (const std::optional<std::string> prefix = PresentHeader(in_settings, u"ApplicationNamePrefix"))
        io_settings.m_applicationNamePrefix = *prefix;
    if (const std::optional<std::string> name = PresentHeader(in_settings, u"ApplicationName"))
        io_settings.m_applicationName = *name;
    if (const std::optional<std::string> tags = PresentHeader(in_settings, u"ClientTags"))
        io_settings.m_clientTags = *tags;
    for (const char16_t* key : {u"sessionUser", u"EffectiveUserName", u"DelegationUID"})
    {
        if (const std::optional<std::string> user = PresentHeader(in_settings, key))
        {
            io_settings.m_sessionUser = *user;
            break;
        }
    }
    if (const std::optional<std::string> extra = PresentHeader(in_settings, u"ExtraCredentials"))
    {
        ParseExtraCredentials(*extra, io_settings.m_extraCredentials);
    }
    else if (const std::optional<std::string> encrypted = Present(in_settings, u"EncryptedExtraCredentials"))
    {
        const std::string plain = Decrypt(*encrypted);
        CheckHeaderValue(u"EncryptedExtraCredentials", plain);
        ParseExtraCredentials(plain, io_settings.m_extraCredentials);
    }

    io_settings.m_autoIPD = PRUtils::GetDefaultAutoIPD();
    ReadBooleanOption(in_settings, W(u"AutoIPD"), io_settings.m_autoIPD);
    io_settings.m_useUnicodeSqlCharacterTypes = PRUtils::GetDefaultUseUnicodeCharacterTypes();
    ReadBooleanOption(in_settings, W(u"UseUnicodeSqlCharacterTypes"),
                      io_settings.m_useUnicodeSqlCharacterTypes);
    io_settings.m_allowMetadataFromMultipleCatalogs = PRUtils::GetDefaultAllowMetadataFromMultipleCatalogs();
    ReadBooleanOption(in_settings, W(u"AllowMetadataFromMultipleCatalogs"),
                      io_settings.m_allowMetadataFromMultipleCatalogs);
    ReadBooleanOption(in_settings, W(u"UseDSNSchemaForMetadata"), io_settings.m_useDSNSchemaForMetadata);
    ReadBooleanOption(in_settings, W(u"UseSystemCatalogForMetadata"),
                      io_settings.m_useSystemCatalogForMetadata);
    ReadBooleanOption(in_settings, W(u"UseEqualInMetadataFilters"),
                      io_settings.m_useEqualInFiltersOfMetadata);
    ReadBooleanOption(in_settings, W(u"AllowHTTPRedirect"), io_settings.m_allowRedirects);
    ReadBooleanOption(in_settings, W(u"IgnoreBrokenCatalog"), io_settings.m_ignoreBrokenCatalog);
    ReadBooleanOption(in_settings, W(u"AutoCommit"), io_settings.m_ignoreSQLAttrAutoCommit);

    if ((PR_AUTH_OIDC == io_settings.m_authType) || (PR_AUTH_JWT == io_settings.m_authType))
    {
        ReadBooleanOption(in_settings, W(u"cacheAccessToken"), io_settings.m_cacheAccessToken);
        if (const std::optional<std::string> token = PresentHeader(in_settings, u"AccessToken"))
        {
            io_settings.m_accessToken = *token;
        }
        else if (const std::optional<std::string> encrypted = Present(in_settings, u"EncryptedAccessToken"))
        {
            io_settings.m_tokenCredentials.m_encryptedToken = *encrypted;
            io_settings.m_accessToken = Decrypt(*encrypted);
            CheckHeaderValue(u"EncryptedAccessToken", io_settings.m_accessToken);
        }
    }

    std::string msQuery = DEFAULT_MSQUERY_EXECUTABLE;
    if (const std::optional<std::string> name = Present(in_settings, u"MSQueryExecutableName"))
        msQuery = Trimmed(*name);
    const std::optional<std::string> callingApp = Present(in_settings, u"CallingAppName");
    io_settings.m_callingAppName = callingApp ? *callingApp : PRUtils::GetApplicationName();
    io_settings.m_isMSQuery = EqualsNoCase(io_settings.m_callingAppName, msQuery);

    io_settings.m_removeTypeNameParameters = PRUtils::GetDefaultRemoveTypeNameParameters();
    ReadBooleanOption(in_settings, W(u"RemoveTypeNameParameters"), io_settings.m_removeTypeNameParameters);
    io_settings.m_krbServiceName = PRUtils::GetDefaultKrbServiceName();
    if (const std::optional<std::string> service = Present(in_settings, u"KrbServiceName"))
        io_settings.m_krbServiceName = Trimmed(*service);

    io_settings.m_maxComplexTypeColumnLength = PRUtils::GetDefaultMaxComplexTypeColumnLength();
    if (const Support::Variant* value =
            DSI::DSIConnection::FindSetting(W(u"MaxComplexTypeColumnLength"), in_settings))
        io_settings.m_maxComplexTypeColumnLength = value->GetUInt32Value();
    io_settings.m_maxDefaultVarCharLength = PRUtils::GetDefaultVarcharTypeColumnLength();
    if (const Support::Variant* value =
            DSI::DSIConnection::FindSetting(W(u"MaxDefaultVarCharLength"), in_settings))
        io_settings.m_maxDefaultVarCharLength = value->GetUInt32Value();
    ReadBooleanOption(in_settings, W(u"TruncateErrorMessage"), io_settings.m_truncateErrorMessage);

    ReadProxy(in_settings, in_properties, in_logger, io_settings);

    bool isMuted = PRUtils::GetDefaultMuteServerWarnings();
    ReadBooleanOption(in_settings, W(u"MuteServerWarnings"), isMuted);
    io_settings.m_enableServerWarnings = !isMuted;

    io_settings.m_enableCookies = true;
    DriverSupport::DSProductHelper::GetBooleanProductProperty(W(u"EnableCookies"),
                                                              io_settings.m_enableCookies);
    DSConnectionUtils::ReadBooleanSetting(W(u"EnableCookies"), in_settings, io_settings.m_enableCookies,
                                          false, in_logger, in_properties);
    if (io_settings.m_enableCookies)
        DSConnectionUtils::ReadUTF8StringSetting(W(u"CookieJar"), in_settings, io_settings.m_cookieJar, false,
                                                 in_logger, in_properties);

    if (const std::optional<std::string> roles = PresentHeader(in_settings, u"Roles"))
        ParseRoles(*roles, io_settings.m_roles);

    ReadBooleanOption(in_settings, W(u"ConnectionTest"), out_options.m_isConnectionTestOn);
    if (const std::optional<std::string> version = Present(in_settings, u"ServerVersion"))
        out_options.m_serverVersion = *version;
    ReadOptionalFlag(in_settings, u"CharSupported", out_options.m_isCharSupported);
    ReadOptionalFlag(in_settings, u"RealSupported", out_options.m_isRealSupported);
    ReadOptionalFlag(in_settings, u"PrepareSupported", out_options.m_isPrepareSupported);
    ReadOptionalFlag(in_settings, u"DescribeInputOutSupported", out_options.m_isDescribeInputOutputSupported);

    const Support::Variant* querySize =
        DSI::DSIConnection::FindSetting(W(u"MaxPreparedQuerySize"), in_settings);
    if ((nullptr != querySize) && !querySize->GetWStringValue().IsEmpty())
        io_settings.m_maxPreparedQuerySize = querySize->GetUInt16Value();
    ReadBooleanOption(in_settings, W(u"PartialResultEmulation"), io_settings.m_partialResultEmulation);
    ReadBooleanOption(in_settings, W(u"ForceNoPrepare"), io_settings.m_forceNoPrepare);

    io_settings.m_userAgent = PRUtils::GetUserAgent();
}

void PRSettingsReader::LogSettings(const PRConnectionSettings& in_settings, Support::ILogger* in_logger)
{
    ENTRANCE_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "LogSettings");
    const auto text = [&](const char* in_format, const std::string& in_value)
    { INFO_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "LogSettings", in_format, in_value.c_str()); };
    const auto number = [&](const char* in_format, std::int64_t in_value)
    { INFO_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "LogSettings", in_format, static_cast<int>(in_value)); };
    text("m_xRavoriUser: %s", in_settings.m_xRavoriUser);
    text("m_hostAndPort: %s", in_settings.m_hostAndPort);
    text("m_catalog: %s", in_settings.m_catalog);
    text("m_schema: %s", in_settings.m_schema);
    text("m_timezoneID: %s", in_settings.m_timezoneID);
    text("m_applicationNamePrefix: %s", in_settings.m_applicationNamePrefix);
    text("m_applicationName: %s", in_settings.m_applicationName);
    text("m_clientTags: %s", in_settings.m_clientTags);
    text("m_userAgent: %s", in_settings.m_userAgent);
    number("m_serverMajorVersion: %d", in_settings.m_serverMajorVersion);
    number("m_serverMinorVersion: %d", in_settings.m_serverMinorVersion);
    text("m_authType: %s", Narrow(GetAuthenticationTypeName(in_settings.m_authType)));
    text("m_callingAppName: %s", in_settings.m_callingAppName);
    number("m_useDSNSchemaForMetadata: %d", in_settings.m_useDSNSchemaForMetadata);
    number("m_useSystemCatalogForMetadata: %d", in_settings.m_useSystemCatalogForMetadata);
    number("m_useEqualInFiltersOfMetadata: %d", in_settings.m_useEqualInFiltersOfMetadata);
    number("m_allowRedirects: %d", in_settings.m_allowRedirects);
    number("m_ignoreBrokenCatalog: %d", in_settings.m_ignoreBrokenCatalog);
    number("m_ignoreSQLAttrAutoCommit: %d", in_settings.m_ignoreSQLAttrAutoCommit);
    if (!in_settings.m_proxySettings.IsNull())
    {
        text("m_proxyHost: %s", in_settings.m_proxySettings->GetHost());
        number("m_proxyPort: %d", in_settings.m_proxySettings->GetPort());
        text("m_proxySettings.m_uid: %s", in_settings.m_proxySettings->GetUser());
    }
}
} // namespace Velmo::Ravori
