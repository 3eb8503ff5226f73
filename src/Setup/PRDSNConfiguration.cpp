#include "Setup/PRDSNConfiguration.h"

#include "DriverSupport/Core/DSEncryptionUtils.h"
#include "DriverSupport/Core/DSErrors.h"
#include "DriverSupport/Product/DSProductHelper.h"
#include "DriverSupport/Resources/DSInstaller.h"
#include "Setup/PRSetupDriverValues.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"

#include <odbcinst.h>

namespace Velmo::Ravori
{
using DriverSupport::DSDefaultProperties;
using Support::velmo_wstring;

namespace
{
constexpr char LOG_NAMESPACE[] = "Quintaris";
constexpr char LOG_CLASS[] = "PRDSNConfiguration";

constexpr char KEY_AUTHENTICATION_TYPE[] = "AuthenticationType";
constexpr char KEY_PWD[] = "PWD";
constexpr char KEY_ENCRYPTED_PWD[] = "EncryptedPWD";
constexpr char KEY_ACCESS_TOKEN[] = "AccessToken";
constexpr char KEY_ENCRYPTED_ACCESS_TOKEN[] = "EncryptedAccessToken";
constexpr char KEY_EXTRA_CREDENTIALS[] = "ExtraCredentials";
constexpr char KEY_ENCRYPTED_EXTRA_CREDENTIALS[] = "EncryptedExtraCredentials";
constexpr char KEY_KERBEROS_PASSWORD[] = "KerberosPassword";
constexpr char KEY_ENCRYPTED_KERBEROS_PASSWORD[] = "EncryptedKerberosPassword";
constexpr char KEY_PORT[] = "Port";

velmo_wstring Flag(bool in_value)
{
    return velmo_wstring(in_value ? "1" : "0");
}

velmo_wstring FromUTF8(const std::string& in_text)
{
    return velmo_wstring::FromUTF8(in_text.data(), static_cast<std::int32_t>(in_text.size()));
}
} // namespace

PRDSNConfiguration::PRDSNConfiguration(const velmo_wstring& in_driverName, Support::ILogger* in_log,
                                       std::int32_t in_requestType, bool in_promptFlag)
    : DSDSNConfiguration(in_driverName, in_log, in_requestType, in_promptFlag,
                         &SetupValues::GetDSNExcludedKeys(), nullptr, SetupValues::IsTurkishOrAzeriLocale()),
      m_sslConfiguration(std::make_unique<DriverSupport::DSSSLConfiguration>(
          &GetSettings(), in_log, true, &SetupValues::GetSSLConfigurationSettings(), in_requestType)),
      m_uidPwdConfiguration(std::make_unique<DriverSupport::DSUidPwdConfiguration>(
          &GetSettings(), in_log, in_requestType, SetupValues::GetPasswordKeys())),
      m_uidAccessTokenConfiguration(std::make_unique<PRUidAccessTokenConfiguration>(
          &GetSettings(), in_log, in_requestType, SetupValues::GetAccessTokenKeys())),
      m_proxyConfiguration(std::make_unique<PRProxyConfiguration>(&GetSettings(), in_log, in_requestType,
                                                                  SetupValues::GetProxyKeys()))
{
    ENTRANCE_LOG(in_log, LOG_NAMESPACE, LOG_CLASS, "PRDSNConfiguration");
}

PRDSNConfiguration::~PRDSNConfiguration()
{
    // The parts go before the base's map, in the reverse order of their making.
    m_proxyConfiguration.reset();
    m_uidAccessTokenConfiguration.reset();
    m_uidPwdConfiguration.reset();
    m_sslConfiguration.reset();
}

DSDefaultProperties PRDSNConfiguration::GetDefaultDriverProperties()
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "GetDefaultDriverProperties");
    DSDefaultProperties properties = {
        {KEY_AUTHENTICATION_TYPE, SetupValues::AuthenticationTypeName(PR_AUTH_NONE)},
        {KEY_PORT, velmo_wstring("8080")},
        {velmo_wstring("AutoIPD"), Flag(SetupValues::GetDefaultAutoIPD())},
        {velmo_wstring("UseUnicodeSqlCharacterTypes"),
         Flag(SetupValues::GetDefaultUseUnicodeCharacterTypes())},
        {velmo_wstring("AllowMetadataFromMultipleCatalogs"),
         Flag(SetupValues::GetDefaultAllowMetadataFromMultipleCatalogs())},
        {velmo_wstring("RemoveTypeNameParameters"), Flag(SetupValues::GetRemoveTypeNameParameters())},
        {velmo_wstring("MuteServerWarnings"), Flag(SetupValues::GetMuteServerWarnings())},
    };
    if (velmo_wstring(SetupValues::VENDOR_QUINTARIS) != DriverSupport::DSProductHelper::GetVendorName())
        properties.emplace_back(velmo_wstring("UseProxy"), Flag(SetupValues::GetDefaultUseProxy()));
    properties.insert(properties.end(), {{velmo_wstring("MaxComplexTypeColumnLength"), velmo_wstring("2048")},
                                         {velmo_wstring("MaxDefaultVarCharLength"), velmo_wstring("2048")},
                                         {velmo_wstring("MaxCatalogNameLen"), velmo_wstring("0")},
                                         {velmo_wstring("MaxSchemaNameLen"), velmo_wstring("256")},
                                         {velmo_wstring("MaxTableNameLen"), velmo_wstring("0")},
                                         {velmo_wstring("MaxColumnNameLen"), velmo_wstring("0")},
                                         {velmo_wstring("MaxPreparedQuerySize"), velmo_wstring("7000")},
                                         {velmo_wstring("AccessTokenCacheLocation"),
                                          FromUTF8(Support::VelmoSettingReader::GetSwapFilePath())}});
    m_sslConfiguration->GetDefaultDriverProperties(properties);
    m_uidPwdConfiguration->GetDefaultDriverProperties(properties);
    m_uidAccessTokenConfiguration->GetDefaultDriverProperties(properties);
    return properties;
}

const velmo_wstring& PRDSNConfiguration::GetExtraCredentials() const
{
    return Get(KEY_EXTRA_CREDENTIALS);
}

void PRDSNConfiguration::SetExtraCredentials(const velmo_wstring& in_value)
{
    Set(KEY_EXTRA_CREDENTIALS, in_value);
    m_plainExtraCredentials = in_value.IsNull() ? std::string() : in_value.GetAsUTF8();
}

const velmo_wstring& PRDSNConfiguration::GetPort() const
{
    return Get(KEY_PORT);
}

void PRDSNConfiguration::SetPort(const velmo_wstring& in_value)
{
    if (!in_value.IsEmpty())
    {
        try
        {
            Support::NumberConverter::ConvertWStringToUInt16(in_value, true);
        }
        catch (const Support::ErrorException&)
        {
            throw Support::ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR,
                                          velmo_wstring("PRInvalidPort"), {in_value});
        }
    }
    Set(KEY_PORT, in_value);
}

void PRDSNConfiguration::SetUseExistingKrbCreds(const velmo_wstring& in_value)
{
    Set(velmo_wstring("UseExistingKrbCreds"), in_value);
}

bool PRDSNConfiguration::IsAuthenticationType(PRAuthenticationType in_type)
{
    // Read through the map so that the key exists afterwards, as the save expects.
    velmo_wstring& type = GetSettings()[KEY_AUTHENTICATION_TYPE];
    return !type.IsNull() &&
           type.CaseInsensitiveEquals(SetupValues::AuthenticationTypeName(in_type), Support::CASE_LOCALE_US);
}

bool PRDSNConfiguration::IsProtectedForAllUsers() const
{
    // A prompt protects its values for the user who runs it (the machine's key is root's to make).
    if (DriverSupport::DS_REQUEST_CONNECTION_DIALOG == GetRequestType())
        return false;
    std::uint16_t mode = 0;
    return !(DriverSupport::DSInstaller::Get().GetConfigMode(mode) && (ODBC_USER_DSN == mode));
}

void PRDSNConfiguration::EncryptSecret(const velmo_wstring& in_plainKey, const velmo_wstring& in_encryptedKey,
                                       const DriverSupport::DSUidPwdSettingKeys& in_keys,
                                       std::string& out_member)
{
    DriverSupport::DSSettingsMap& settings = GetSettings();
    const velmo_wstring& plain = settings[in_plainKey];
    out_member = plain.IsNull() ? std::string() : plain.GetAsUTF8();
    std::string encrypted;
    DriverSupport::DSEncryptionUtils::EncryptValue(encrypted, in_keys.m_encryptionOptions, out_member,
                                                   IsProtectedForAllUsers());
    const auto stored = settings.find(in_encryptedKey);
    // An encrypted value made by the value's own part stays.
    if (!encrypted.empty() || (settings.end() == stored) || stored->second.IsEmpty())
        settings[in_encryptedKey] = FromUTF8(encrypted);
    settings.erase(in_plainKey);
}

void PRDSNConfiguration::FinalizeBeforeSave()
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "FinalizeBeforeSave");
    DriverSupport::DSSettingsMap& settings = GetSettings();
    const bool isTokenType = IsAuthenticationType(PR_AUTH_JWT) || IsAuthenticationType(PR_AUTH_OIDC);
    if (IsAuthenticationType(PR_AUTH_LDAP))
        m_uidPwdConfiguration->FinalizeBeforeSave();
    else if (isTokenType)
    {
        // The access-token part owns the token for the token types: its choices decide its protection.
        const auto token = settings.find(KEY_ACCESS_TOKEN);
        if (settings.end() != token)
            m_plainAccessToken = token->second.IsNull() ? std::string() : token->second.GetAsUTF8();
        else
            m_plainAccessToken.clear();
        m_uidAccessTokenConfiguration->FinalizeBeforeSave();
    }
    else
        settings.erase(KEY_PWD);

    m_sslConfiguration->FinalizeBeforeSave();
    m_proxyConfiguration->FinalizeBeforeSave();

    EncryptSecret(KEY_EXTRA_CREDENTIALS, KEY_ENCRYPTED_EXTRA_CREDENTIALS, SetupValues::GetPasswordKeys(),
                  m_plainExtraCredentials);
    if (!isTokenType)
        EncryptSecret(KEY_ACCESS_TOKEN, KEY_ENCRYPTED_ACCESS_TOKEN, SetupValues::GetAccessTokenKeys(),
                      m_plainAccessToken);
    EncryptSecret(KEY_KERBEROS_PASSWORD, KEY_ENCRYPTED_KERBEROS_PASSWORD, SetupValues::GetPasswordKeys(),
                  m_plainKerberosPassword);
}

void PRDSNConfiguration::DecryptSecret(const velmo_wstring& in_plainKey, const velmo_wstring& in_encryptedKey,
                                       const DriverSupport::DSUidPwdSettingKeys& in_keys,
                                       std::string& out_member)
{
    DriverSupport::DSSettingsMap& settings = GetSettings();
    const auto plain = settings.find(in_plainKey);
    if (settings.end() == plain)
    {
        const velmo_wstring& encrypted = settings[in_encryptedKey];
        // A value that can't be opened here (another user's or another machine's key) is dropped like the
        // other secrets', so that the data source can still be configured or removed.
        try
        {
            DriverSupport::DSEncryptionUtils::DecryptValue(out_member, in_keys.m_encryptionOptions,
                                                           encrypted.IsNull() ? std::string()
                                                                              : encrypted.GetAsUTF8());
            settings[in_plainKey] = FromUTF8(out_member);
        }
        catch (const Support::ErrorException& exception)
        {
            ERROR_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "InitializeAfterDSNLoad",
                      "Error occurred while decrypting the %s attribute. Error: %s",
                      in_encryptedKey.GetAsUTF8().c_str(),
                      DriverSupport::GetErrorMessageText(exception).GetAsUTF8().c_str());
            out_member.clear();
        }
    }
    else
        out_member = plain->second.IsNull() ? std::string() : plain->second.GetAsUTF8();
    settings.erase(in_encryptedKey);
}

void PRDSNConfiguration::InitializeAfterDSNLoad(const velmo_wstring&)
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "InitializeAfterDSNLoad");
    // A section written without the set-up (from an odbcinst template) may hold a plain password: take it,
    // so that the next save stores it encrypted instead of losing it.
    velmo_wstring storedPassword;
    if (!Has(KEY_PWD) && Get(KEY_ENCRYPTED_PWD).IsEmpty() && GetStoredExcludedValue(KEY_PWD, storedPassword))
    {
        INFO_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "InitializeAfterDSNLoad",
                 "The DSN holds a plain PWD attribute; it is read and will be stored encrypted.");
        Set(KEY_PWD, storedPassword);
        Remove(KEY_ENCRYPTED_PWD);
    }
    m_sslConfiguration->InitializeAfterLoad();
    m_uidPwdConfiguration->InitializeAfterLoad();
    m_uidAccessTokenConfiguration->InitializeAfterLoad();
    m_proxyConfiguration->InitializeAfterDSNLoad();
    EnforceSslForAuthentication();
    DecryptSecret(KEY_EXTRA_CREDENTIALS, KEY_ENCRYPTED_EXTRA_CREDENTIALS, SetupValues::GetPasswordKeys(),
                  m_plainExtraCredentials);
    DecryptSecret(KEY_KERBEROS_PASSWORD, KEY_ENCRYPTED_KERBEROS_PASSWORD, SetupValues::GetPasswordKeys(),
                  m_plainKerberosPassword);
}

void PRDSNConfiguration::InitializeAfterConnSettingsLoad(const Support::ConnectionSettingMap&)
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "InitializeAfterConnSettingsLoad");
    m_sslConfiguration->InitializeAfterLoad();
    m_uidPwdConfiguration->InitializeAfterLoad();
    m_uidAccessTokenConfiguration->InitializeAfterLoad();
    m_proxyConfiguration->InitializeAfterLoad();
    EnforceSslForAuthentication();
}

void PRDSNConfiguration::EnforceSslForAuthentication()
{
    if (IsAuthenticationType(PR_AUTH_KERBEROS) || IsAuthenticationType(PR_AUTH_LDAP))
        m_sslConfiguration->SetSsl(velmo_wstring("1"), true);
}

void PRDSNConfiguration::RestorePlainCredentials()
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "RestorePlainCredentials");
    Set(KEY_EXTRA_CREDENTIALS, FromUTF8(m_plainExtraCredentials));
    Remove(KEY_ENCRYPTED_EXTRA_CREDENTIALS);
    Set(KEY_ACCESS_TOKEN, FromUTF8(m_plainAccessToken));
    Remove(KEY_ENCRYPTED_ACCESS_TOKEN);
    Set(KEY_KERBEROS_PASSWORD, FromUTF8(m_plainKerberosPassword));
    Remove(KEY_ENCRYPTED_KERBEROS_PASSWORD);
}

void PRDSNConfiguration::RemoveDriverWideProxySettings()
{
    if (!m_proxyConfiguration->IsDriverWideProxy())
        return;
    const DriverSupport::DSHttpProxySettingKeys& keys = m_proxyConfiguration->GetProxyKeys();
    for (const velmo_wstring* key :
         {&keys.m_switchKey, &keys.m_hostKey, &keys.m_portKey, &keys.m_userKey, &keys.m_passwordKey})
        Remove(keys.Prefixed(*key));
}
} // namespace Velmo::Ravori
