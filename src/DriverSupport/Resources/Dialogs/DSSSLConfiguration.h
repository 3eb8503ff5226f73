#pragma once
// The TLS part of a data source's model: its keys (with the product's prefix), their defaults, the client
// private key's password through a DSUidPwdConfiguration, and the user's last own choice of "SSL", which the
// main dialog restores after an authentication type had forced TLS on.

#include "DriverSupport/Resources/Dialogs/DSEncryptedConfiguration.h"

#include <memory>

namespace Velmo::DriverSupport
{
// The product's description of its TLS keys.
struct DSSSLConfigurationSettings
{
    // The client private key's password; null when the product has none.
    const DSUidPwdSettingKeys* m_passwordSettings = nullptr;
    // Put in front of every key (null: none).
    Support::velmo_wstring m_keyPrefix;
    // Keys read under this prefix when the prefixed key is absent (null: none).
    const Support::velmo_wstring* m_alternativePrefix = nullptr;
    // The client key's password is managed and "TwoWaySSL" gets a default.
    bool m_isClientKeySupported = false;
    bool m_isForcedSsl = false;
    bool m_reserved = false;
    // "SSL" defaults to "1".
    bool m_isSslByDefault = false;
    bool m_reservedLast = true;
};

class DSSSLConfiguration
{
  public:
    DSSSLConfiguration(DSSettingsMap* in_configMap, Support::ILogger* in_log, bool in_enableMinTlsDlgElement,
                       const DSSSLConfigurationSettings* in_settings, std::int32_t in_requestType);
    ~DSSSLConfiguration();

    DSSSLConfiguration(const DSSSLConfiguration&) = delete;
    DSSSLConfiguration& operator=(const DSSSLConfiguration&) = delete;

#define DS_SSL_ACCESSOR(name)                                                                                \
    const Support::velmo_wstring& Get##name() const;                                                         \
    void Set##name(const Support::velmo_wstring& in_value);
    DS_SSL_ACCESSOR(AcceptUndeterminedRevocation)
    DS_SSL_ACCESSOR(AllowHostNameCNMismatch)
    DS_SSL_ACCESSOR(AllowSelfSignedServerCert)
    DS_SSL_ACCESSOR(CheckCertRevocation)
    DS_SSL_ACCESSOR(ClientCert)
    DS_SSL_ACCESSOR(ClientPrivateKeyFile)
    DS_SSL_ACCESSOR(ClientPrivateKeyPassword)
    DS_SSL_ACCESSOR(MinTlsVer)
    DS_SSL_ACCESSOR(TrustedCerts)
    DS_SSL_ACCESSOR(TwoWaySSL)
    DS_SSL_ACCESSOR(UseSystemTrustStore)
#undef DS_SSL_ACCESSOR
    const Support::velmo_wstring& GetSsl() const;
    // in_remember: the value also becomes the user's own choice.
    void SetSsl(const Support::velmo_wstring& in_value, bool in_remember);

    void GetDefaultDriverProperties(DSDefaultProperties& io_properties);
    void InitializeAfterLoad();
    void FinalizeBeforeSave();
    void LoadLastUserSelectedSslConfig();
    const Support::velmo_wstring& GetLastUserSelectedSsl() const noexcept
    {
        return m_lastUserSelectedSsl;
    }
    bool IsForcedSSL() const noexcept;
    bool IsEnableMinTlsDlgElement() const noexcept
    {
        return m_enableMinTlsDlgElement;
    }
    Support::ILogger* GetLog() const noexcept
    {
        return m_log;
    }
    DSUidPwdConfiguration* GetClientKeyPwdConfiguration() const noexcept
    {
        return m_clientKeyPwdConfig.get();
    }

    // The driver directory followed by "cacerts.pem".
    static Support::velmo_wstring GetDefaultTrustedCerts();

  private:
    Support::velmo_wstring Key(const char* in_name) const;
    const Support::velmo_wstring& GetValue(const char* in_name) const;
    void SetValue(const char* in_name, const Support::velmo_wstring& in_value);
    void EnsureTrustedCerts();
    bool HasClientKey() const noexcept;

    std::unique_ptr<DSUidPwdConfiguration> m_clientKeyPwdConfig;
    DSSettingsMap* m_configMap;
    Support::velmo_wstring m_lastUserSelectedSsl;
    Support::ILogger* m_log;
    const DSSSLConfigurationSettings* m_sslSettings;
    bool m_enableMinTlsDlgElement;
};
} // namespace Velmo::DriverSupport
