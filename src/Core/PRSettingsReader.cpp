#include "Core/PRSettingsReader.h"

#include "Core/PRUtils.h"
#include "DSI/DSIConnection.h"
#include "DriverSupport/Core/DSConnectionUtils.h"
#include "DriverSupport/Core/DSEncryptionUtils.h"
#include "DriverSupport/Product/DSProductHelper.h"
#include "DriverSupport/Proxy/Proxy.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"
#include "Support/NarrowStringUtils.h"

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

// An option's value: exactly "1" or "0"; any other text is none.
std::optional<bool> OptionValue(const Support::Variant& in_value)
{
    if (W(u"1") == in_value.GetWStringValue())
        return true;
    if (W(u"0") == in_value.GetWStringValue())
        return false;
    return std::nullopt;
}

std::string Trimmed(std::string in_text)
{
    Support::TrimLeft(in_text);
    Support::TrimRight(in_text);
    return in_text;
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
    Support::Split(in_text, in_separator, parts);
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

// What every group of keys reads from.
struct SettingsSource
{
    const DSIConnSettingRequestMap& m_settings;
    const DSI::DSIConnection* m_connection;
    const DSConnSettingProperties& m_properties;
    Support::ILogger* m_logger;
};

// The keys read as options: exactly "1" or "0", any other text keeps the flag. A key with an identity default
// starts each connect from it; the others keep what the record holds.
struct OptionKey
{
    const char16_t* m_key;
    bool PRConnectionSettings::*m_field;
    bool (*m_default)();
};

constexpr OptionKey OPTION_KEYS[] = {
    {u"AutoIPD", &PRConnectionSettings::m_autoIPD, &PRUtils::GetDefaultAutoIPD},
    {u"UseUnicodeSqlCharacterTypes", &PRConnectionSettings::m_useUnicodeSqlCharacterTypes,
     &PRUtils::GetDefaultUseUnicodeCharacterTypes},
    {u"AllowMetadataFromMultipleCatalogs", &PRConnectionSettings::m_allowMetadataFromMultipleCatalogs,
     &PRUtils::GetDefaultAllowMetadataFromMultipleCatalogs},
    {u"UseDSNSchemaForMetadata", &PRConnectionSettings::m_useDSNSchemaForMetadata, nullptr},
    {u"UseSystemCatalogForMetadata", &PRConnectionSettings::m_useSystemCatalogForMetadata, nullptr},
    {u"UseEqualInMetadataFilters", &PRConnectionSettings::m_useEqualInFiltersOfMetadata, nullptr},
    {u"AllowHTTPRedirect", &PRConnectionSettings::m_allowRedirects, nullptr},
    {u"IgnoreBrokenCatalog", &PRConnectionSettings::m_ignoreBrokenCatalog, nullptr},
    {u"AutoCommit", &PRConnectionSettings::m_ignoreSQLAttrAutoCommit, nullptr},
    {u"RemoveTypeNameParameters", &PRConnectionSettings::m_removeTypeNameParameters,
     &PRUtils::GetDefaultRemoveTypeNameParameters},
    {u"TruncateErrorMessage", &PRConnectionSettings::m_truncateErrorMessage, nullptr},
    {u"PartialResultEmulation", &PRConnectionSettings::m_partialResultEmulation, nullptr},
    {u"ForceNoPrepare", &PRConnectionSettings::m_forceNoPrepare, nullptr},
    {u"RowWiseFetch", &PRConnectionSettings::m_isRowWiseFetch, nullptr},
};

// Texts sent as request headers as they are given.
struct HeaderTextKey
{
    const char16_t* m_key;
    std::string PRConnectionSettings::*m_field;
};

constexpr HeaderTextKey APPLICATION_KEYS[] = {
    {u"ApplicationNamePrefix", &PRConnectionSettings::m_applicationNamePrefix},
    {u"ApplicationName", &PRConnectionSettings::m_applicationName},
    {u"ClientTags", &PRConnectionSettings::m_clientTags},
};

// The session user: the first of these keys that is present, also with an empty value.
constexpr const char16_t* SESSION_USER_KEYS[] = {u"sessionUser", u"EffectiveUserName", u"DelegationUID"};

// Column lengths: the identity default, replaced by a present value (a text that is no number fails).
struct LengthKey
{
    const char16_t* m_key;
    std::uint32_t PRConnectionSettings::*m_field;
    std::uint32_t (*m_default)();
};

constexpr LengthKey LENGTH_KEYS[] = {
    {u"MaxComplexTypeColumnLength", &PRConnectionSettings::m_maxComplexTypeColumnLength,
     &PRUtils::GetDefaultMaxComplexTypeColumnLength},
    {u"MaxDefaultVarCharLength", &PRConnectionSettings::m_maxDefaultVarCharLength,
     &PRUtils::GetDefaultVarcharTypeColumnLength},
};

// The capability overrides of the connect.
struct CapabilityKey
{
    const char16_t* m_key;
    std::optional<bool> PRConnectOptions::*m_field;
};

constexpr CapabilityKey CAPABILITY_KEYS[] = {
    {u"CharSupported", &PRConnectOptions::m_isCharSupported},
    {u"RealSupported", &PRConnectOptions::m_isRealSupported},
    {u"PrepareSupported", &PRConnectOptions::m_isPrepareSupported},
    {u"DescribeInputOutSupported", &PRConnectOptions::m_isDescribeInputOutputSupported},
};

void ReadKerberos(const SettingsSource& in_source, PRConnectionSettings& io_settings,
                  PRConnectOptions& io_options)
{
    const DSIConnSettingRequestMap& settings = in_source.m_settings;
    DSConnectionUtils::ReadBooleanSetting(W(u"UseGSSAPI"), settings, io_settings.m_useGSSAPI, false,
                                          in_source.m_logger, in_source.m_properties);
    if (!io_settings.m_useGSSAPI)
        return;
    io_settings.m_useKerberos = true;
    DSConnectionUtils::ReadBooleanSetting(W(u"UseExistingKrbCreds"), settings,
                                          io_settings.m_useExistingKrbCreds, false, in_source.m_logger,
                                          in_source.m_properties);
    if (io_settings.m_useExistingKrbCreds)
        return;
    io_options.m_isKinitNeeded = true;
    const std::optional<std::string> user = Present(settings, u"KerberosUsername");
    if (!user)
        throw DriverError(u"PRKrbUsernameNotFoundError");
    io_settings.m_krbUsername = *user;
    const std::optional<std::string> kinitType = Present(settings, u"KinitType");
    if (!kinitType)
        throw DriverError(u"PRKinitTypeNotSpecified");
    if (EqualsNoCase(*kinitType, Narrow(KINIT_MODE_NAMES[PR_KINIT_KEYTAB])))
        io_options.m_kinitMode = PR_KINIT_KEYTAB;
    else if (EqualsNoCase(*kinitType, Narrow(KINIT_MODE_NAMES[PR_KINIT_PASSWORD])))
        io_options.m_kinitMode = PR_KINIT_PASSWORD;
    else
        throw DriverError(u"PRInvalidKinitTypeError", {velmo_wstring::FromUTF8(kinitType->c_str())});
    DSConnectionUtils::ReadBooleanSetting(W(u"DelegateKrbCreds"), settings, io_settings.m_delegateKrbCreds,
                                          false, in_source.m_logger, in_source.m_properties);
    if (PR_KINIT_KEYTAB == io_options.m_kinitMode)
    {
        const std::optional<std::string> keytab = Present(settings, u"KerberosKeytab");
        if (!keytab)
            throw DriverError(u"PRKeytabNotFoundError");
        io_settings.m_krbKeytab = *keytab;
        return;
    }
    if (const std::optional<std::string> password = Present(settings, u"KerberosPassword"))
        io_options.m_kerberosPassword = *password;
    else if (const std::optional<std::string> encrypted = Present(settings, u"EncryptedKerberosPassword"))
        io_options.m_kerberosPassword = Decrypt(*encrypted);
    else
        throw DriverError(u"PRKrbPasswordNotFoundError");
}

void ReadUser(const SettingsSource& in_source, PRConnectionSettings& io_settings)
{
    const std::int32_t authType = io_settings.m_authType;
    if (PR_AUTH_LDAP == authType)
    {
        DriverSupport::DSUidPwdSettings credentials;
        DSConnectionUtils::ReadUidPwdConnectionSettings(
            in_source.m_settings, in_source.m_connection, credentials, in_source.m_logger,
            PRConstants::GetPasswordKeys(), in_source.m_properties);
        CheckHeaderValue(u"UID", credentials.m_user);
        // Basic authentication joins user and password with ":".
        if (std::string::npos != credentials.m_user.find(':'))
            throw DriverError(u"PRIllegalCharacterError");
        io_settings.m_userCredentials.m_uid = credentials.m_user;
        io_settings.m_userCredentials.m_pwd = credentials.m_password;
    }
    else if (const std::optional<std::string> uid = PresentHeader(in_source.m_settings, u"UID"))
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

// "ActivityId", the authentication type with its Kerberos keys, the user, and the Kerberos service name.
void ReadAuthentication(const SettingsSource& in_source, PRConnectionSettings& io_settings,
                        PRConnectOptions& io_options)
{
    const DSIConnSettingRequestMap& settings = in_source.m_settings;
    if (const Support::Variant* activityId = DSI::DSIConnection::FindSetting(W(u"ActivityId"), settings))
        io_options.m_activityId = activityId->GetWStringValue();

    if (const std::optional<std::string> authType = Present(settings, u"AuthenticationType"))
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
        ReadKerberos(in_source, io_settings, io_options);
        velmo_wstring spn;
        if (DSConnectionUtils::ReadSetting(W(u"ServerSPN"), settings, spn, in_source.m_logger, false,
                                           in_source.m_properties))
            io_settings.m_session.Update([&](PRSessionState& io_state) { io_state.m_serverSPN = spn; });
    }
    ReadUser(in_source, io_settings);

    io_settings.m_krbServiceName = PRUtils::GetDefaultKrbServiceName();
    if (const std::optional<std::string> service = Present(settings, u"KrbServiceName"))
        io_settings.m_krbServiceName = Trimmed(*service);
}

void ReadTls(const SettingsSource& in_source, PRConnectionSettings& io_settings)
{
    io_settings.m_sslSettings.m_useWincrypt = false;
    io_settings.m_sslSettings.m_allowSslNewErrorMessage = true;
    DSConnectionUtils::ReadSslConnectionSettings(in_source.m_settings, io_settings.m_sslSettings,
                                                 in_source.m_logger, PRConstants::GetSslKeys(), false,
                                                 in_source.m_properties, nullptr);
    velmo_wstring revocation;
    const bool isRevocationGiven = DSConnectionUtils::ReadConnectionSetting(
        W(u"CheckCertRevocation"), in_source.m_settings, revocation, in_source.m_logger);
    if (DriverSupport::DSProductHelper::GetDisableNonBinarySetCcrAllowUndeterminedRevoke())
    {
        if (isRevocationGiven && (W(u"2") == revocation))
            io_settings.m_sslSettings.m_checkCertRevocation = true;
        io_settings.m_sslSettings.m_acceptUndeterminedRevocation = true;
    }
}

// The server's address and the token cache's place.
void ReadServer(const SettingsSource& in_source, PRConnectionSettings& io_settings)
{
    std::uint16_t port = DEFAULT_PORT;
    // Not required: 8080 when absent; an invalid port still fails.
    DSConnectionUtils::ReadPort(in_source.m_settings, port, false, in_source.m_logger, in_source.m_properties,
                                W(u"Port"));
    DSConnectionUtils::ReadUTF8StringSetting(W(u"Host"), in_source.m_settings, io_settings.m_host, true,
                                             in_source.m_logger, in_source.m_properties);
    io_settings.m_hostAndPort = io_settings.m_host + ":" + std::to_string(port);
    io_settings.m_tokenCacheKey = io_settings.m_host + "_" + std::to_string(port);

    const Support::Variant* cacheLocation =
        DSI::DSIConnection::FindSetting(W(u"AccessTokenCacheLocation"), in_source.m_settings);
    if ((nullptr != cacheLocation) && !cacheLocation->GetWStringValue().IsEmpty())
        io_settings.m_accessTokenCacheLocation = cacheLocation->GetWStringValue();
}

// What the requests carry as the session: catalog, schema, time zone, the client's names, the session user
// and the extra credentials.
void ReadSession(const SettingsSource& in_source, PRConnectionSettings& io_settings)
{
    const DSIConnSettingRequestMap& settings = in_source.m_settings;
    std::string catalog = PresentHeader(settings, u"Catalog").value_or(std::string());
    std::string schema;
    if (!catalog.empty())
        schema = PresentHeader(settings, u"Schema").value_or(std::string());
    io_settings.m_session.Update(
        [&](PRSessionState& io_state)
        {
            io_state.m_catalog = std::move(catalog);
            io_state.m_schema = std::move(schema);
        });
    if (const std::optional<std::string> zone = PresentHeader(settings, u"TimeZoneID"))
        io_settings.m_timezoneID = Trimmed(*zone);
    if (io_settings.m_timezoneID.empty())
    {
        PRUtils::GetDefaultTimeZoneId(io_settings.m_timezoneID, in_source.m_logger);
        INFO_LOG(in_source.m_logger, LOG_NAMESPACE, LOG_CLASS, "ReadSettings",
                 "Current time zone from system: %s", io_settings.m_timezoneID.c_str());
    }
    for (const HeaderTextKey& key : APPLICATION_KEYS)
    {
        if (const std::optional<std::string> value = PresentHeader(settings, key.m_key))
            io_settings.*key.m_field = *value;
    }
    for (const char16_t* key : SESSION_USER_KEYS)
    {
        if (const std::optional<std::string> user = PresentHeader(settings, key))
        {
            io_settings.m_sessionUser = *user;
            break;
        }
    }
    if (const std::optional<std::string> extra = PresentHeader(settings, u"ExtraCredentials"))
    {
        ParseExtraCredentials(*extra, io_settings.m_extraCredentials);
    }
    else if (const std::optional<std::string> encrypted = Present(settings, u"EncryptedExtraCredentials"))
    {
        const std::string plain = Decrypt(*encrypted);
        CheckHeaderValue(u"EncryptedExtraCredentials", plain);
        ParseExtraCredentials(plain, io_settings.m_extraCredentials);
    }
}

// The options, which never fail.
void ReadOptions(const SettingsSource& in_source, PRConnectionSettings& io_settings)
{
    for (const OptionKey& key : OPTION_KEYS)
    {
        if (nullptr != key.m_default)
            io_settings.*key.m_field = key.m_default();
        PRSettingsReader::ReadBooleanOption(in_source.m_settings, W(key.m_key), io_settings.*key.m_field);
    }
    bool isMuted = PRUtils::GetDefaultMuteServerWarnings();
    PRSettingsReader::ReadBooleanOption(in_source.m_settings, W(u"MuteServerWarnings"), isMuted);
    io_settings.m_enableServerWarnings = !isMuted;
}

// The bearer token of OIDC and JWT, and whether OIDC caches it.
void ReadToken(const SettingsSource& in_source, PRConnectionSettings& io_settings)
{
    if ((PR_AUTH_OIDC != io_settings.m_authType) && (PR_AUTH_JWT != io_settings.m_authType))
        return;
    const DSIConnSettingRequestMap& settings = in_source.m_settings;
    PRSettingsReader::ReadBooleanOption(settings, W(u"cacheAccessToken"), io_settings.m_cacheAccessToken);
    std::optional<std::string> token = PresentHeader(settings, u"AccessToken");
    if (!token)
    {
        if (const std::optional<std::string> encrypted = Present(settings, u"EncryptedAccessToken"))
        {
            io_settings.m_tokenCredentials.m_encryptedToken = *encrypted;
            token = Decrypt(*encrypted);
            CheckHeaderValue(u"EncryptedAccessToken", *token);
        }
    }
    if (token)
        io_settings.m_session.Update([&](PRSessionState& io_state)
                                     { io_state.m_accessToken = std::move(*token); });
}

void ReadCallingApplication(const SettingsSource& in_source, PRConnectionSettings& io_settings)
{
    std::string msQuery = DEFAULT_MSQUERY_EXECUTABLE;
    if (const std::optional<std::string> name = Present(in_source.m_settings, u"MSQueryExecutableName"))
        msQuery = Trimmed(*name);
    const std::optional<std::string> callingApp = Present(in_source.m_settings, u"CallingAppName");
    io_settings.m_callingAppName = callingApp ? *callingApp : PRUtils::GetApplicationName();
    io_settings.m_isMSQuery = EqualsNoCase(io_settings.m_callingAppName, msQuery);
}

void ReadLengths(const SettingsSource& in_source, PRConnectionSettings& io_settings)
{
    for (const LengthKey& key : LENGTH_KEYS)
    {
        io_settings.*key.m_field = key.m_default();
        if (const Support::Variant* value =
                DSI::DSIConnection::FindSetting(W(key.m_key), in_source.m_settings))
            io_settings.*key.m_field = value->GetUInt32Value();
    }
}

// The proxy's port from the driver-wide settings: a number from 0 to 65535, else "ReqProxySettingNotFound".
std::uint32_t ReadDriverWideProxyPort(const SettingsSource& in_source)
{
    velmo_wstring portText;
    DSConnectionUtils::ReadDriverWideSetting(W(u"ProxyPort"), portText, in_source.m_properties,
                                             in_source.m_logger);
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
    return static_cast<std::uint32_t>(port);
}

// The connection string's proxy keys, or, for the vendor's rule with "UseProxy" on, the proxy the driver-wide
// settings name: their ProxyHost and ProxyPort are required and, with ProxyUID and ProxyPWD, replace what the
// connection string gives; its ignore list stays. "UseProxy" off means no proxy at all.
void ReadProxy(const SettingsSource& in_source, PRConnectionSettings& io_settings)
{
    // The proxy reader takes the password in clear only: one stored encrypted is decrypted into a copy of the
    // settings that the reader is given.
    const DSIConnSettingRequestMap* settings = &in_source.m_settings;
    DSIConnSettingRequestMap withPassword;
    if (!Present(in_source.m_settings, u"ProxyPwd") && !Present(in_source.m_settings, u"ProxyPassword"))
    {
        if (const std::optional<std::string> encrypted = Present(in_source.m_settings, u"ProxyEncryptedPWD"))
        {
            withPassword = in_source.m_settings;
            withPassword[W(u"ProxyPwd")] = Support::Variant(Decrypt(*encrypted));
            settings = &withPassword;
        }
    }
    const bool isVendorRule =
        (W(u"Quintaris") == DriverSupport::DSProductHelper::GetVendorName()) &&
        (nullptr != DSI::DSIConnection::FindSetting(W(u"UseProxy"), in_source.m_settings));
    if (!isVendorRule)
    {
        io_settings.m_proxySettings =
            DriverSupport::Proxy::ReadProxyConnectionSettings(*settings, in_source.m_logger);
        return;
    }
    bool useProxy = false;
    DSConnectionUtils::ReadBooleanSetting(W(u"UseProxy"), in_source.m_settings, useProxy, false,
                                          in_source.m_logger, in_source.m_properties);
    io_settings.m_proxySettings.Reset();
    if (!useProxy)
        return;
    Support::SharedPtr<DriverSupport::Proxy> proxy =
        DriverSupport::Proxy::ReadProxyConnectionSettings(*settings, in_source.m_logger);
    velmo_wstring host;
    DSConnectionUtils::ReadDriverWideSetting(W(u"ProxyHost"), host, in_source.m_properties,
                                             in_source.m_logger);
    if (host.IsNull() || host.IsEmpty())
        throw DriverError(u"ReqProxySettingNotFound", {W(u"ProxyHost")});
    const std::uint32_t port = ReadDriverWideProxyPort(in_source);
    velmo_wstring user;
    DSConnectionUtils::ReadDriverWideSetting(W(u"ProxyUID"), user, in_source.m_properties,
                                             in_source.m_logger);
    velmo_wstring password;
    DSConnectionUtils::ReadDriverWideSetting(W(u"ProxyPWD"), password, in_source.m_properties,
                                             in_source.m_logger);
    if (proxy.IsNull())
    {
        // The connection string names no proxy of its own: the driver-wide one serves with the string's
        // ignore list.
        proxy = new DriverSupport::Proxy(DriverSupport::Uri());
        std::string ignoreList;
        DSConnectionUtils::ReadUTF8StringSetting(W(u"ProxyIgnoreList"), in_source.m_settings, ignoreList,
                                                 false, in_source.m_logger, in_source.m_properties);
        proxy->SetIgnoreList(ignoreList);
    }
    proxy->SetHost(host.GetAsUTF8());
    proxy->SetPort(port);
    proxy->SetUser(user.IsNull() ? std::string() : user.GetAsUTF8());
    proxy->SetPassword(password.IsNull() ? std::string() : password.GetAsUTF8());
    io_settings.m_proxySettings = proxy;
}

void ReadCookies(const SettingsSource& in_source, PRConnectionSettings& io_settings)
{
    io_settings.m_enableCookies = true;
    DriverSupport::DSProductHelper::GetBooleanProductProperty(W(u"EnableCookies"),
                                                              io_settings.m_enableCookies);
    DSConnectionUtils::ReadBooleanSetting(W(u"EnableCookies"), in_source.m_settings,
                                          io_settings.m_enableCookies, false, in_source.m_logger,
                                          in_source.m_properties);
    if (io_settings.m_enableCookies)
        DSConnectionUtils::ReadUTF8StringSetting(W(u"CookieJar"), in_source.m_settings,
                                                 io_settings.m_cookieJar, false, in_source.m_logger,
                                                 in_source.m_properties);
}

// What the connect itself does: its test, the server version to assume, the capability overrides, and the
// longest statement text sent as a prepared statement.
void ReadConnectOptions(const SettingsSource& in_source, PRConnectionSettings& io_settings,
                        PRConnectOptions& io_options)
{
    const DSIConnSettingRequestMap& settings = in_source.m_settings;
    PRSettingsReader::ReadBooleanOption(settings, W(u"ConnectionTest"), io_options.m_isConnectionTestOn);
    if (const std::optional<std::string> version = Present(settings, u"ServerVersion"))
        io_options.m_serverVersion = *version;
    for (const CapabilityKey& key : CAPABILITY_KEYS)
    {
        // Any other text than "1" or "0" leaves the capability as it is.
        const Support::Variant* value = DSI::DSIConnection::FindSetting(W(key.m_key), settings);
        if (nullptr != value)
        {
            if (const std::optional<bool> flag = OptionValue(*value))
                io_options.*key.m_field = *flag;
        }
    }
    const Support::Variant* querySize = DSI::DSIConnection::FindSetting(W(u"MaxPreparedQuerySize"), settings);
    if ((nullptr != querySize) && !querySize->GetWStringValue().IsEmpty())
        io_settings.m_maxPreparedQuerySize = querySize->GetUInt16Value();
}
} // namespace

bool PRSettingsReader::ReadBooleanOption(const DSIConnSettingRequestMap& in_settings,
                                         const velmo_wstring& in_key, bool& io_flag)
{
    const Support::Variant* value = DSI::DSIConnection::FindSetting(in_key, in_settings);
    if (nullptr == value)
        return false;
    io_flag = OptionValue(*value).value_or(io_flag);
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
    const SettingsSource source{in_settings, in_connection, in_properties, in_logger};
    // The groups in the order of the connect: the first failing key is the one reported.
    ReadAuthentication(source, io_settings, out_options);
    ReadTls(source, io_settings);
    ReadServer(source, io_settings);
    ReadSession(source, io_settings);
    ReadOptions(source, io_settings);
    ReadToken(source, io_settings);
    ReadCallingApplication(source, io_settings);
    ReadLengths(source, io_settings);
    ReadProxy(source, io_settings);
    ReadCookies(source, io_settings);
    if (const std::optional<std::string> roles = PresentHeader(in_settings, u"Roles"))
    {
        std::map<std::string, std::string> parsed = io_settings.m_session.Get()->m_roles;
        ParseRoles(*roles, parsed);
        io_settings.m_session.Update([&](PRSessionState& io_state) { io_state.m_roles = std::move(parsed); });
    }
    ReadConnectOptions(source, io_settings, out_options);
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
    const std::shared_ptr<const PRSessionState> session = in_settings.m_session.Get();
    text("m_catalog: %s", session->m_catalog);
    text("m_schema: %s", session->m_schema);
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
