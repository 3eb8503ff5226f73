#include "DriverSupport/Resources/Dialogs/DSSSLConfiguration.h"

#include "DriverSupport/Product/DSProductHelper.h"
#include "DriverSupport/ThirdParty/DSSSLHelperMethods.h"
#include "Support/Logging.h"

namespace Velmo::DriverSupport
{
using Support::velmo_wstring;

namespace
{
constexpr char LOG_NAMESPACE[] = "Velmo::DriverSupport";
constexpr char LOG_CLASS[] = "DSSSLConfiguration";

constexpr char KEY_ACCEPT_UNDETERMINED_REVOCATION[] = "AcceptUndeterminedRevocation";
constexpr char KEY_ALLOW_HOST_NAME_CN_MISMATCH[] = "AllowHostNameCNMismatch";
constexpr char KEY_ALLOW_SELF_SIGNED_SERVER_CERT[] = "AllowSelfSignedServerCert";
constexpr char KEY_ALLOW_INVALID_CA_CERT[] = "AllowInvalidCACert";
constexpr char KEY_CHECK_CERT_REVOCATION[] = "CheckCertRevocation";
constexpr char KEY_CLIENT_CERT[] = "ClientCert";
constexpr char KEY_CLIENT_PRIVATE_KEY[] = "ClientPrivateKey";
constexpr char KEY_CLIENT_PRIVATE_KEY_PWD[] = "ClientPrivateKeyPWD";
constexpr char KEY_ENCRYPTED_CLIENT_PRIVATE_KEY_PWD[] = "EncryptedClientPrivateKeyPWD";
constexpr char KEY_MIN_TLS[] = "Min_TLS";
constexpr char KEY_SSL[] = "SSL";
constexpr char KEY_TRUSTED_CERTS[] = "TrustedCerts";
constexpr char KEY_TWO_WAY_SSL[] = "TwoWaySSL";
constexpr char KEY_USE_SYSTEM_TRUST_STORE[] = "UseSystemTrustStore";

velmo_wstring Flag(bool in_value)
{
    return velmo_wstring(in_value ? "1" : "0");
}
} // namespace

DSSSLConfiguration::DSSSLConfiguration(DSSettingsMap* in_configMap, Support::ILogger* in_log,
                                       bool in_enableMinTlsDlgElement,
                                       const DSSSLConfigurationSettings* in_settings,
                                       std::int32_t in_requestType)
    : m_configMap(in_configMap), m_lastUserSelectedSsl("0"), m_log(in_log), m_sslSettings(in_settings),
      m_enableMinTlsDlgElement(in_enableMinTlsDlgElement)
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "DSSSLConfiguration");
    if (HasClientKey() && (nullptr != m_sslSettings->m_passwordSettings))
    {
        m_clientKeyPwdConfig = std::make_unique<DSUidPwdConfiguration>(m_configMap, m_log, in_requestType,
                                                                       *m_sslSettings->m_passwordSettings);
        if (!m_sslSettings->m_passwordSettings->m_passwordRequired)
            m_clientKeyPwdConfig->SetPwdOptional();
        m_clientKeyPwdConfig->SetParentDlgName(velmo_wstring("SSL Options dialog"));
    }
}

DSSSLConfiguration::~DSSSLConfiguration()
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "~DSSSLConfiguration");
}

bool DSSSLConfiguration::HasClientKey() const noexcept
{
    return (nullptr != m_sslSettings) && m_sslSettings->m_isClientKeySupported;
}

velmo_wstring DSSSLConfiguration::Key(const char* in_name) const
{
    if ((nullptr == m_sslSettings) || m_sslSettings->m_keyPrefix.IsNull())
        return velmo_wstring(in_name);
    velmo_wstring key = m_sslSettings->m_keyPrefix;
    key += velmo_wstring(in_name);
    return key;
}

const velmo_wstring& DSSSLConfiguration::GetValue(const char* in_name) const
{
    const auto entry = m_configMap->find(Key(in_name));
    if (m_configMap->end() != entry)
        return entry->second;
    if ((nullptr != m_sslSettings) && (nullptr != m_sslSettings->m_alternativePrefix))
    {
        velmo_wstring alternative = *m_sslSettings->m_alternativePrefix;
        alternative += velmo_wstring(in_name);
        const auto found = m_configMap->find(alternative);
        if (m_configMap->end() != found)
            return found->second;
    }
    return velmo_wstring::GetEmptyString();
}

void DSSSLConfiguration::SetValue(const char* in_name, const velmo_wstring& in_value)
{
    (*m_configMap)[Key(in_name)] = in_value;
}

#define DS_SSL_ACCESSOR(name, key)                                                                           \
    const velmo_wstring& DSSSLConfiguration::Get##name() const                                               \
    {                                                                                                        \
        ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "Get" #name);                                          \
        return GetValue(key);                                                                                \
    }                                                                                                        \
    void DSSSLConfiguration::Set##name(const velmo_wstring& in_value)                                        \
    {                                                                                                        \
        ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "Set" #name);                                          \
        SetValue(key, in_value);                                                                             \
    }
DS_SSL_ACCESSOR(AcceptUndeterminedRevocation, KEY_ACCEPT_UNDETERMINED_REVOCATION)
DS_SSL_ACCESSOR(AllowHostNameCNMismatch, KEY_ALLOW_HOST_NAME_CN_MISMATCH)
DS_SSL_ACCESSOR(AllowSelfSignedServerCert, KEY_ALLOW_SELF_SIGNED_SERVER_CERT)
DS_SSL_ACCESSOR(CheckCertRevocation, KEY_CHECK_CERT_REVOCATION)
DS_SSL_ACCESSOR(ClientCert, KEY_CLIENT_CERT)
DS_SSL_ACCESSOR(ClientPrivateKeyFile, KEY_CLIENT_PRIVATE_KEY)
DS_SSL_ACCESSOR(ClientPrivateKeyPassword, KEY_CLIENT_PRIVATE_KEY_PWD)
DS_SSL_ACCESSOR(MinTlsVer, KEY_MIN_TLS)
DS_SSL_ACCESSOR(TrustedCerts, KEY_TRUSTED_CERTS)
DS_SSL_ACCESSOR(TwoWaySSL, KEY_TWO_WAY_SSL)
DS_SSL_ACCESSOR(UseSystemTrustStore, KEY_USE_SYSTEM_TRUST_STORE)
#undef DS_SSL_ACCESSOR

const velmo_wstring& DSSSLConfiguration::GetSsl() const
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "GetSsl");
    return GetValue(KEY_SSL);
}

void DSSSLConfiguration::SetSsl(const velmo_wstring& in_value, bool in_remember)
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "SetSsl");
    SetValue(KEY_SSL, in_value);
    if (in_remember)
        m_lastUserSelectedSsl = in_value;
}

velmo_wstring DSSSLConfiguration::GetDefaultTrustedCerts()
{
    velmo_wstring path = DSProductHelper::GetDriverDirectory();
    if (path.IsNull())
        path = velmo_wstring("");
    path += velmo_wstring("cacerts.pem");
    return path;
}

void DSSSLConfiguration::GetDefaultDriverProperties(DSDefaultProperties& io_properties)
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "GetDefaultDriverProperties");
    io_properties.emplace_back(Key(KEY_SSL),
                               Flag((nullptr != m_sslSettings) && m_sslSettings->m_isSslByDefault));
    io_properties.emplace_back(Key(KEY_TRUSTED_CERTS), GetDefaultTrustedCerts());
    io_properties.emplace_back(Key(KEY_ALLOW_HOST_NAME_CN_MISMATCH), velmo_wstring("0"));
    io_properties.emplace_back(Key(KEY_ALLOW_SELF_SIGNED_SERVER_CERT), velmo_wstring("0"));
    io_properties.emplace_back(Key(KEY_USE_SYSTEM_TRUST_STORE),
                               Flag(DSProductHelper::GetDefaultUseSystemTrustStore()));
    io_properties.emplace_back(Key(KEY_CHECK_CERT_REVOCATION),
                               Flag(DSProductHelper::GetDefaultCheckCertRevocation()));
    bool allowInvalidCaCert = false;
    DSProductHelper::GetBooleanProductProperty(Key(KEY_ALLOW_INVALID_CA_CERT), allowInvalidCaCert);
    io_properties.emplace_back(Key(KEY_ALLOW_INVALID_CA_CERT), Flag(allowInvalidCaCert));
    if (HasClientKey())
        io_properties.emplace_back(Key(KEY_TWO_WAY_SSL), velmo_wstring("0"));
    if (m_enableMinTlsDlgElement)
        io_properties.emplace_back(Key(KEY_MIN_TLS), DSSSLHelperMethods::GetDefaultMinTlsText());
    if (m_clientKeyPwdConfig)
        m_clientKeyPwdConfig->GetDefaultDriverProperties(io_properties);
}

void DSSSLConfiguration::EnsureTrustedCerts()
{
    if (GetValue(KEY_TRUSTED_CERTS).IsEmpty())
        SetValue(KEY_TRUSTED_CERTS, GetDefaultTrustedCerts());
}

void DSSSLConfiguration::InitializeAfterLoad()
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "InitializeAfterLoad");
    EnsureTrustedCerts();
    const auto ssl = m_configMap->find(Key(KEY_SSL));
    if ((m_configMap->end() != ssl) &&
        ((velmo_wstring("1") == ssl->second) || (velmo_wstring("0") == ssl->second)))
        m_lastUserSelectedSsl = ssl->second;
    if (m_clientKeyPwdConfig)
        m_clientKeyPwdConfig->InitializeAfterLoad();
}

void DSSSLConfiguration::FinalizeBeforeSave()
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "FinalizeBeforeSave");
    EnsureTrustedCerts();
    if (HasClientKey())
    {
        if (m_clientKeyPwdConfig)
            m_clientKeyPwdConfig->FinalizeBeforeSave();
        return;
    }
    m_configMap->erase(Key(KEY_CLIENT_PRIVATE_KEY_PWD));
    m_configMap->erase(Key(KEY_ENCRYPTED_CLIENT_PRIVATE_KEY_PWD));
}

void DSSSLConfiguration::LoadLastUserSelectedSslConfig()
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "LoadLastUserSelectedSslConfig");
    SetValue(KEY_SSL, m_lastUserSelectedSsl);
}

bool DSSSLConfiguration::IsForcedSSL() const noexcept
{
    return (nullptr != m_sslSettings) && m_sslSettings->m_isForcedSsl;
}
} // namespace Velmo::DriverSupport
