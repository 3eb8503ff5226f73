// The readers of the TLS, credential and proxy records of DSConnectionUtils.

#include "DSI/DSIConnection.h"
#include "DriverSupport/Core/DSConnectionUtils.h"
#include "DriverSupport/Core/DSErrors.h"
#include "DriverSupport/Product/DSProductHelper.h"
#include "DriverSupport/ThirdParty/DSSSLHelperMethods.h"
#include "Support/Logging.h"
#include "Tools/Trace.h"

namespace Velmo::DriverSupport
{
namespace
{
using Support::velmo_wstring;

constexpr char LOG_NAMESPACE[] = "DriverSupport";
constexpr char LOG_CLASS[] = "DSConnectionUtils";
constexpr char DEFAULT_TRUSTED_CERTS_FILE[] = "cacerts.pem";

velmo_wstring WithPrefix(const velmo_wstring& in_prefix, const velmo_wstring& in_name)
{
    return in_prefix.IsNull() ? in_name : (in_prefix + in_name);
}

// The keys of the TLS record: the prefixed key and its alternative (null without an alternative prefix).
struct SslKey
{
    SslKey(const DSSslSettingKeys& in_keys, const char16_t* in_name)
        : m_key(WithPrefix(in_keys.m_keyPrefix, in_name)),
          m_alternative(in_keys.m_alternativePrefix.IsNull() ? velmo_wstring()
                                                             : (in_keys.m_alternativePrefix + in_name))
    {
    }

    velmo_wstring m_key;
    velmo_wstring m_alternative;
};

// A boolean of the TLS record, not required; an absent key leaves the field as it is.
void ReadSslBoolean(const DSIConnSettingRequestMap& in_settings, const DSSslSettingKeys& in_keys,
                    const char16_t* in_name, bool& io_field, Support::ILogger* in_logger,
                    const DSConnSettingProperties& in_properties)
{
    const SslKey key(in_keys, in_name);
    DSConnectionUtils::ReadBooleanSetting(key.m_key, in_settings, io_field, false, in_logger, in_properties,
                                          key.m_alternative);
}

// The alternative record's prefixed key of that kind, or null without an alternative record.
velmo_wstring AlternativeKey(const DSUidPwdSettingKeys& in_keys,
                             velmo_wstring DSUidPwdSettingKeys::*in_member)
{
    const DSUidPwdSettingKeys* const alternative = in_keys.m_alternative;
    return (nullptr == alternative) ? velmo_wstring() : alternative->Prefixed(alternative->*in_member);
}

// The secret of a record through its plain and encrypted keys; required as in_isRequired says.
bool ReadSecret(const DSIConnSettingRequestMap& in_settings, const DSUidPwdSettingKeys& in_keys,
                bool in_isRequired, std::string& out_secret, Support::ILogger* in_logger,
                const DSConnSettingProperties& in_properties)
{
    DSEncryptedSetting setting(in_keys.m_encryptionOptions, in_keys.Prefixed(in_keys.m_passwordKey),
                               in_keys.Prefixed(in_keys.m_userKey),
                               in_keys.Prefixed(in_keys.m_encryptedPasswordKey), in_isRequired);
    if (!DSConnectionUtils::ReadEncryptedConfigSetting(in_settings, setting, in_logger, in_properties))
        return false;
    out_secret = std::move(setting.m_value);
    return true;
}

void VerifyOptional(const velmo_wstring& in_key, const DSIConnSettingRequestMap& in_settings,
                    DSIConnSettingResponseMap& io_response)
{
    DSI::DSIConnection::VerifyOptionalSetting(in_key, in_settings, io_response, true);
}
} // namespace

velmo_wstring DSUidPwdSettingKeys::Prefixed(const velmo_wstring& in_key) const
{
    return WithPrefix(m_keyPrefix, in_key);
}

void DSConnectionUtils::ReadSslConnectionSettings(const DSIConnSettingRequestMap& in_settings,
                                                  DSSSLSettings& out_settings, Support::ILogger* in_logger,
                                                  const DSSslSettingKeys& in_keys, bool in_forceSsl,
                                                  const DSConnSettingProperties& in_properties,
                                                  const DSHttpProxySettingKeys* in_proxyKeys)
{
    ENTRANCE_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "ReadSslConnectionSettings");
    out_settings.m_logger = in_logger;
    out_settings.m_allowDetailedSslErrorMessages = in_keys.m_allowDetailedSslErrorMessagesDefault;

    if (in_forceSsl)
        out_settings.m_ssl = true;
    else
        ReadBooleanSetting(WithPrefix(in_keys.m_keyPrefix, u"SSL"), in_settings, out_settings.m_ssl, false,
                           in_logger, in_properties);
    if (!out_settings.m_ssl)
        return;

    const auto readBoolean = [&](const char16_t* in_name, bool& io_field)
    { ReadSslBoolean(in_settings, in_keys, in_name, io_field, in_logger, in_properties); };
    readBoolean(u"AllowSelfSignedServerCert", out_settings.m_allowSelfSignedServerCert);
    readBoolean(u"AllowHostNameCNMismatch", out_settings.m_allowHostNameCNMismatch);
    readBoolean(u"UseSystemTrustStore", out_settings.m_useSystemTrustStore);
    readBoolean(u"IsSystemTrustStoreAlwaysAllowSelfSigned",
                out_settings.m_systemTrustStoreAlwaysAllowSelfSigned);
    readBoolean(u"AllowInvalidCACert", out_settings.m_allowInvalidCACert);
    readBoolean(u"CheckCertRevocation", out_settings.m_checkCertRevocation);
    if (out_settings.m_checkCertRevocation)
        readBoolean(u"AcceptUndeterminedRevocation", out_settings.m_acceptUndeterminedRevocation);
    readBoolean(u"AllowMissingCRLDistributionPoints", out_settings.m_allowMissingCRLDistributionPoints);
    readBoolean(u"AllowDetailedSSLErrorMessages", out_settings.m_allowDetailedSslErrorMessages);
    readBoolean(u"AllowSSlNewErrorMessage", out_settings.m_allowSslNewErrorMessage);

    if (nullptr != in_proxyKeys)
        out_settings.m_crlProxy = ReadHttpProxySettings(in_settings, in_logger, *in_proxyKeys, in_properties);

    if (out_settings.m_useSystemTrustStore)
    {
        out_settings.m_useWincrypt = in_keys.m_useWincryptDefault;
        readBoolean(u"UseWincrypt", out_settings.m_useWincrypt);
    }
    else
    {
        const SslKey key(in_keys, u"TrustedCerts");
        ReadUTF8StringSetting(key.m_key, in_settings, out_settings.m_trustedCertsPath, false, in_logger,
                              in_properties, key.m_alternative);
        out_settings.m_isTrustedCertsPathDefault = out_settings.m_trustedCertsPath.empty();
        if (out_settings.m_isTrustedCertsPathDefault)
        {
            const velmo_wstring directory = DSProductHelper::GetDriverDirectory();
            out_settings.m_trustedCertsPath =
                (directory.IsNull() ? velmo_wstring(DEFAULT_TRUSTED_CERTS_FILE)
                                    : (directory + velmo_wstring(DEFAULT_TRUSTED_CERTS_FILE)))
                    .GetAsAnsiString();
        }
    }
    if (out_settings.m_useSystemTrustStore && out_settings.m_systemTrustStoreAlwaysAllowSelfSigned)
        out_settings.m_allowSelfSignedServerCert = true;

    readBoolean(u"EnableErrorMessageStandardization", out_settings.m_enableErrorMessageStandardization);

    DSSSLHelperMethods::GetDefaultMinTls(out_settings.m_minTlsVersion);
    const SslKey minTlsKey(in_keys, u"Min_TLS");
    velmo_wstring minTls;
    ReadSetting(minTlsKey.m_key, in_settings, minTls, in_logger, false, in_properties,
                minTlsKey.m_alternative);
    DSSSLHelperMethods::ParseMinTls(minTls, out_settings.m_minTlsVersion);

    if (!in_keys.m_twoWaySupported)
        return;
    readBoolean(u"TwoWaySSL", out_settings.m_twoWaySsl);
    if (!out_settings.m_twoWaySsl)
        return;
    if (nullptr == in_keys.m_clientKeyKeys)
        VELMO_THROW(DSError("DSClientPrivateKeyPropsNeededError"));
    const SslKey clientCertKey(in_keys, u"ClientCert");
    ReadUTF8StringSetting(clientCertKey.m_key, in_settings, out_settings.m_clientCertPath, true, in_logger,
                          in_properties, clientCertKey.m_alternative);
    DSUidPwdSettings clientKey;
    ReadUidPwdConnectionSettings(in_settings, clientKey, in_logger, *in_keys.m_clientKeyKeys, in_properties);
    out_settings.m_clientPrivateKeyPath = std::move(clientKey.m_user);
    out_settings.m_clientPrivateKeyPassword = std::move(clientKey.m_password);
}

void DSConnectionUtils::ReadUidPwdConnectionSettings(const DSIConnSettingRequestMap& in_settings,
                                                     DSUidPwdSettings& out_settings,
                                                     Support::ILogger* in_logger,
                                                     const DSUidPwdSettingKeys& in_keys,
                                                     const DSConnSettingProperties& in_properties)
{
    ENTRANCE_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "ReadUidPwdConnectionSettings");
    ReadUTF8StringSetting(in_keys.Prefixed(in_keys.m_userKey), in_settings, out_settings.m_user,
                          in_keys.m_userRequired, in_logger, in_properties,
                          AlternativeKey(in_keys, &DSUidPwdSettingKeys::m_userKey));
    if (ReadSecret(in_settings, in_keys, in_keys.m_passwordRequired, out_settings.m_password, in_logger,
                   in_properties) ||
        (nullptr == in_keys.m_alternative))
        return;
    ReadSecret(in_settings, *in_keys.m_alternative, in_keys.m_passwordRequired, out_settings.m_password,
               in_logger, in_properties);
}

void DSConnectionUtils::ReadUidPwdConnectionSettings(const DSIConnSettingRequestMap& in_settings,
                                                     const DSI::DSIConnection* /*in_connection*/,
                                                     DSUidPwdSettings& out_settings,
                                                     Support::ILogger* in_logger,
                                                     const DSUidPwdSettingKeys& in_keys,
                                                     const DSConnSettingProperties& in_properties)
{
    ENTRANCE_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "ReadUidPwdConnectionSettings");
    ReadUidPwdConnectionSettings(in_settings, out_settings, in_logger, in_keys, in_properties);
}

Support::SharedPtr<Proxy>
DSConnectionUtils::ReadHttpProxySettings(const DSIConnSettingRequestMap& in_settings,
                                         Support::ILogger* in_logger, const DSHttpProxySettingKeys& in_keys,
                                         const DSConnSettingProperties& in_properties)
{
    ENTRANCE_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "ReadHttpProxySettings");
    bool useProxy = in_keys.m_switchDefault;
    ReadBooleanSetting(in_keys.Prefixed(in_keys.m_switchKey), in_settings, useProxy, false, in_logger,
                       in_properties);
    if (!useProxy)
        return nullptr;

    std::string host;
    ReadUTF8StringSetting(in_keys.Prefixed(in_keys.m_hostKey), in_settings, host, true, in_logger,
                          in_properties);
    std::uint16_t port = 0;
    ReadPort(in_settings, port, true, in_logger, in_properties, in_keys.Prefixed(in_keys.m_portKey));
    DSUidPwdSettings credentials;
    ReadUidPwdConnectionSettings(in_settings, credentials, in_logger, in_keys, in_properties);
    std::string ignoreList;
    ReadUTF8StringSetting(in_keys.Prefixed(in_keys.m_ignoreListKey), in_settings, ignoreList, false,
                          in_logger, in_properties);

    Support::SharedPtr<Proxy> proxy(new Proxy(
        host, port, Uri::UserInfo{std::move(credentials.m_user), std::move(credentials.m_password)}));
    proxy->SetIgnoreList(ignoreList);
    return proxy;
}

void DSConnectionUtils::UpdateSslConnectionSettings(const DSIConnSettingRequestMap& in_settings,
                                                    DSIConnSettingResponseMap& io_response,
                                                    Support::ILogger* in_logger,
                                                    const DSSslSettingKeys& in_keys,
                                                    const DSConnSettingProperties& in_properties)
{
    ENTRANCE_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "UpdateSslConnectionSettings");
    for (const char16_t* name : {u"SSL", u"AllowSelfSignedServerCert", u"AllowHostNameCNMismatch",
                                 u"TrustedCerts", u"UseSystemTrustStore", u"CheckCertRevocation"})
        VerifyOptional(WithPrefix(in_keys.m_keyPrefix, name), in_settings, io_response);
    if (!in_keys.m_twoWaySupported)
        return;

    const SslKey twoWayKey(in_keys, u"TwoWaySSL");
    VerifyOptional(twoWayKey.m_key, in_settings, io_response);
    bool isTwoWay = false;
    ReadBooleanSetting(twoWayKey.m_key, in_settings, isTwoWay, false, in_logger, in_properties,
                       twoWayKey.m_alternative);
    if (!isTwoWay)
        return;
    for (const char16_t* name : {u"ClientCert", u"ClientPrivateKey"})
    {
        const SslKey key(in_keys, name);
        VerifyRequiredSetting(key.m_key, in_settings, io_response, in_logger, in_properties,
                              key.m_alternative);
    }
    VerifyOptional(WithPrefix(in_keys.m_keyPrefix, u"ClientPrivateKeyPWD"), in_settings, io_response);
}

void DSConnectionUtils::UpdateUidPwdConnectionSettings(const DSIConnSettingRequestMap& in_settings,
                                                       DSIConnSettingResponseMap& io_response,
                                                       const DSUidPwdSettingKeys& in_keys,
                                                       Support::ILogger* in_logger,
                                                       const DSConnSettingProperties& in_properties)
{
    ENTRANCE_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "UpdateUidPwdConnectionSettings");
    const velmo_wstring userKey = in_keys.Prefixed(in_keys.m_userKey);
    if (in_keys.m_userRequired)
        VerifyRequiredSetting(userKey, in_settings, io_response, in_logger, in_properties,
                              AlternativeKey(in_keys, &DSUidPwdSettingKeys::m_userKey));
    else
        VerifyOptional(userKey, in_settings, io_response);

    const velmo_wstring passwordKey = in_keys.Prefixed(in_keys.m_passwordKey);
    if (in_keys.m_passwordRequired)
    {
        // An encrypted password makes the plain one optional.
        velmo_wstring encrypted;
        if (!ReadSetting(in_keys.Prefixed(in_keys.m_encryptedPasswordKey), in_settings, encrypted, in_logger,
                         false, in_properties,
                         AlternativeKey(in_keys, &DSUidPwdSettingKeys::m_encryptedPasswordKey)))
        {
            VerifyRequiredSetting(passwordKey, in_settings, io_response, in_logger, in_properties,
                                  AlternativeKey(in_keys, &DSUidPwdSettingKeys::m_passwordKey));
            return;
        }
    }
    VerifyOptional(passwordKey, in_settings, io_response);
}

void DSConnectionUtils::UpdateHttpProxyConnectionSettings(const DSIConnSettingRequestMap& in_settings,
                                                          DSIConnSettingResponseMap& io_response,
                                                          Support::ILogger* in_logger,
                                                          const DSHttpProxySettingKeys& in_keys,
                                                          const DSConnSettingProperties& in_properties)
{
    ENTRANCE_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, "UpdateHttpProxyConnectionSettings");
    const velmo_wstring switchKey = in_keys.Prefixed(in_keys.m_switchKey);
    VerifyOptional(switchKey, in_settings, io_response);
    bool useProxy = false;
    ReadBooleanSetting(switchKey, in_settings, useProxy, false, in_logger, in_properties);
    if (!useProxy)
        return;
    VerifyRequiredSetting(in_keys.Prefixed(in_keys.m_hostKey), in_settings, io_response, in_logger,
                          in_properties);
    VerifyRequiredSetting(in_keys.Prefixed(in_keys.m_portKey), in_settings, io_response, in_logger,
                          in_properties);
    UpdateUidPwdConnectionSettings(in_settings, io_response, in_keys, in_logger, DSConnSettingProperties());
}
} // namespace Velmo::DriverSupport
