#pragma once
// The Trino data source's model: the Trino keys with their defaults, a getter and a setter per key, the four
// option parts (TLS, user and password, user and access token, proxy), and the protection of the further
// secrets "ExtraCredentials", "KerberosPassword" and "AccessToken", held in clear while the dialogs run and
// turned into their encrypted keys before a save or a copy into a connection's settings.

#include "Core/PRConstants.h"
#include "DriverSupport/Resources/Dialogs/DSDSNConfiguration.h"
#include "DriverSupport/Resources/Dialogs/DSSSLConfiguration.h"
#include "Setup/PRProxyConfiguration.h"
#include "Setup/PRUidAccessTokenConfiguration.h"

#include <memory>
#include <string>

// Keys with a plain getter and setter.
#define PR_DSN_PLAIN_KEYS(X)                                                                                 \
    X(AccessTokenCacheLocation)                                                                              \
    X(AllowHTTPRedirect)                                                                                     \
    X(AllowMetadataFromMultipleCatalogs)                                                                     \
    X(ApplicationNamePrefix)                                                                                 \
    X(ApplicationName)                                                                                       \
    X(AuthenticationType)                                                                                    \
    X(AutoCommit)                                                                                            \
    X(AutoIPD)                                                                                               \
    X(cacheAccessToken)                                                                                      \
    X(CallingAppName)                                                                                        \
    X(Catalog)                                                                                               \
    X(ClientTags)                                                                                            \
    X(ConnectionTest)                                                                                        \
    X(DelegateKrbCreds)                                                                                      \
    X(Host)                                                                                                  \
    X(IgnoreBrokenCatalog)                                                                                   \
    X(KinitType)                                                                                             \
    X(KerberosKeytab)                                                                                        \
    X(KerberosPassword)                                                                                      \
    X(KrbServiceName)                                                                                        \
    X(KerberosUsername)                                                                                      \
    X(MaxComplexTypeColumnLength)                                                                            \
    X(MaxDefaultVarCharLength)                                                                               \
    X(MaxPreparedQuerySize)                                                                                  \
    X(MuteServerWarnings)                                                                                    \
    X(RemoveTypeNameParameters)                                                                              \
    X(Roles)                                                                                                 \
    X(Schema)                                                                                                \
    X(ServerVersion)                                                                                         \
    X(TimeZoneID)                                                                                            \
    X(UseDSNSchemaForMetadata)                                                                               \
    X(UseEqualInMetadataFilters)                                                                             \
    X(UseSystemCatalogForMetadata)                                                                           \
    X(UseUnicodeSqlCharacterTypes)

namespace Velmo::Ravori
{
class PRDSNConfiguration : public DriverSupport::DSDSNConfiguration
{
  public:
    PRDSNConfiguration(const Support::velmo_wstring& in_driverName, Support::ILogger* in_log,
                       std::int32_t in_requestType, bool in_promptFlag);
    ~PRDSNConfiguration() override;

    DriverSupport::DSDefaultProperties GetDefaultDriverProperties() override;

#define PR_DSN_ACCESSOR(name)                                                                                \
    const Support::velmo_wstring& Get##name() const                                                          \
    {                                                                                                        \
        return Get(Support::velmo_wstring(#name));                                                           \
    }                                                                                                        \
    void Set##name(const Support::velmo_wstring& in_value)                                                   \
    {                                                                                                        \
        Set(Support::velmo_wstring(#name), in_value);                                                        \
    }
    PR_DSN_PLAIN_KEYS(PR_DSN_ACCESSOR)
#undef PR_DSN_ACCESSOR
    const Support::velmo_wstring& GetExtraCredentials() const;
    // Also kept as the plain member.
    void SetExtraCredentials(const Support::velmo_wstring& in_value);
    const Support::velmo_wstring& GetPort() const;
    // A non-empty value must be a port number (0-65535), else "PRInvalidPort" and nothing is stored.
    void SetPort(const Support::velmo_wstring& in_value);
    void SetUseExistingKrbCreds(const Support::velmo_wstring& in_value);

    DriverSupport::DSSSLConfiguration& GetSSLConfiguration()
    {
        return *m_sslConfiguration;
    }
    DriverSupport::DSUidPwdConfiguration& GetUidPwdConfiguration()
    {
        return *m_uidPwdConfiguration;
    }
    PRUidAccessTokenConfiguration& GetUidAccessTokenConfiguration()
    {
        return *m_uidAccessTokenConfiguration;
    }
    PRProxyConfiguration& GetProxyConfiguration()
    {
        return *m_proxyConfiguration;
    }

    void EnforceSslForAuthentication();
    void RestorePlainCredentials();
    void RemoveDriverWideProxySettings();

    // Whether values of this request are protected for every user of the machine (a system data source).
    bool IsProtectedForAllUsers() const;

    void FinalizeBeforeSave() override;

  protected:
    void InitializeAfterConnSettingsLoad(const Support::ConnectionSettingMap& in_settings) override;
    void InitializeAfterDSNLoad(const Support::velmo_wstring& in_attributes) override;

  private:
    bool IsAuthenticationType(PRAuthenticationType in_type);
    void EncryptSecret(const Support::velmo_wstring& in_plainKey,
                       const Support::velmo_wstring& in_encryptedKey,
                       const DriverSupport::DSUidPwdSettingKeys& in_keys, std::string& out_member);
    void DecryptSecret(const Support::velmo_wstring& in_plainKey,
                       const Support::velmo_wstring& in_encryptedKey,
                       const DriverSupport::DSUidPwdSettingKeys& in_keys, std::string& out_member);

    std::unique_ptr<DriverSupport::DSSSLConfiguration> m_sslConfiguration;
    std::unique_ptr<DriverSupport::DSUidPwdConfiguration> m_uidPwdConfiguration;
    std::unique_ptr<PRUidAccessTokenConfiguration> m_uidAccessTokenConfiguration;
    std::unique_ptr<PRProxyConfiguration> m_proxyConfiguration;
    std::string m_plainExtraCredentials;
    std::string m_plainKerberosPassword;
    std::string m_plainAccessToken;
};
} // namespace Velmo::Ravori
