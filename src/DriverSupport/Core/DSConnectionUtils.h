#pragma once
// How a driver connection reads each connection setting: by key from the settings of the connect (the
// connection string merged with the DSN), from the driver-wide configuration, under alias keys, under an
// alternative key, and as a default from the driver identity file; typed readers on top; the check that
// builds the list of settings still missing; and the settings log with secret values masked.
//
// A logger may be null: lines then go to the trace facility only. Readers keep no state and never change the
// maps they read; a value that is not found leaves the output as the caller set it.

#include "DSI/DSIConnectionSetting.h"
#include "DriverSupport/Core/DSConnSettingProperties.h"
#include "DriverSupport/Core/DSEncryptedSetting.h"
#include "DriverSupport/Core/DSSSLSettings.h"
#include "DriverSupport/Core/DSSettingKeys.h"
#include "DriverSupport/Proxy/Proxy.h"
#include "Support/ILogger.h"
#include "Support/SharedPtr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velmo::DSI
{
class DSIConnection;
}

namespace Velmo::DriverSupport
{
using DSI::DSIConnSettingRequestMap;
using DSI::DSIConnSettingResponseMap;

class DSConnectionUtils
{
  public:
    // One setting through every source the properties name, then in_alternativeKey (null for none) when the
    // key is not found. Required and found nowhere: DSIException "DSIReqSettingNotFound" (SQLSTATE 28000)
    // naming in_key.
    static bool ReadSetting(const Support::velmo_wstring& in_key, const DSIConnSettingRequestMap& in_settings,
                            Support::velmo_wstring& io_value, Support::ILogger* in_logger, bool in_isRequired,
                            const DSConnSettingProperties& in_properties,
                            const Support::velmo_wstring& in_alternativeKey = Support::velmo_wstring());

    // True exactly for "1" or "true" in any letter case; anything else found gives false.
    static bool
    ReadBooleanSetting(const Support::velmo_wstring& in_key, const DSIConnSettingRequestMap& in_settings,
                       bool& io_value, bool in_isRequired, Support::ILogger* in_logger,
                       const DSConnSettingProperties& in_properties,
                       const Support::velmo_wstring& in_alternativeKey = Support::velmo_wstring());

    // A decimal unsigned 32-bit value. Text that is no such number is ignored with a warning (false, value
    // unchanged) unless the properties ask for the error to escape.
    static bool ReadUInt32Setting(const Support::velmo_wstring& in_key,
                                  const DSIConnSettingRequestMap& in_settings, std::uint32_t& io_value,
                                  bool in_isRequired, Support::ILogger* in_logger,
                                  const DSConnSettingProperties& in_properties,
                                  const Support::velmo_wstring& in_alternativeKey = Support::velmo_wstring());

    // A port 0 to 65535 under in_key. Any other text throws "DSInvalidPortError" (HY000, the key as
    // parameter) unless the setting "ThrowIfInvalidPort" is false; then the port keeps the caller's default
    // and the answer is false.
    static bool ReadPort(const DSIConnSettingRequestMap& in_settings, std::uint16_t& io_port,
                         bool in_isRequired, Support::ILogger* in_logger,
                         const DSConnSettingProperties& in_properties, const Support::velmo_wstring& in_key);

    // The value as UTF-8.
    static bool
    ReadUTF8StringSetting(const Support::velmo_wstring& in_key, const DSIConnSettingRequestMap& in_settings,
                          std::string& io_value, bool in_isRequired, Support::ILogger* in_logger,
                          const DSConnSettingProperties& in_properties,
                          const Support::velmo_wstring& in_alternativeKey = Support::velmo_wstring());

    // The plain value when given (it wins), else the encrypted one decrypted; with neither, the plain key is
    // read as required when the setting says so. A value that cannot be decrypted throws the decryption
    // error.
    static bool ReadEncryptedConfigSetting(const DSIConnSettingRequestMap& in_settings,
                                           DSEncryptedSetting& io_setting, Support::ILogger* in_logger,
                                           const DSConnSettingProperties& in_properties);

    // The key in the settings of the connect only.
    static bool ReadConnectionSetting(const Support::velmo_wstring& in_key,
                                      const DSIConnSettingRequestMap& in_settings,
                                      Support::velmo_wstring& io_value, Support::ILogger* in_logger);

    // The key, then its aliases, in the settings of the connect.
    static bool ReadConnectionSetting(const Support::velmo_wstring& in_key,
                                      const DSIConnSettingRequestMap& in_settings,
                                      Support::velmo_wstring& io_value,
                                      const DSConnSettingProperties& in_properties,
                                      Support::ILogger* in_logger);

    // The key, then its aliases, in the driver-wide configuration (compared locale-neutrally under a Turkish
    // or Azeri default locale).
    static bool ReadDriverWideSetting(const Support::velmo_wstring& in_key, Support::velmo_wstring& io_value,
                                      const DSConnSettingProperties& in_properties,
                                      Support::ILogger* in_logger);

    // One key through the identity-file default, the settings of the connect and the driver-wide
    // configuration, in the order the properties choose.
    static bool ReadSettingInternal(const Support::velmo_wstring& in_key,
                                    const DSIConnSettingRequestMap& in_settings,
                                    Support::velmo_wstring& io_value, Support::ILogger* in_logger,
                                    bool in_isRequired, const DSConnSettingProperties& in_properties);

    // in_force, else whether the identity file's "UseDriverWideConfigurations" is exactly "1".
    static bool UseDriverWideConfigurations(bool in_force);

    // Records in the response of UpdateConnectionSettings whether the key is still needed: optional when some
    // source other than the settings of the connect provides it, required otherwise; nothing when the
    // settings of the connect hold the key itself.
    static void
    VerifyRequiredSetting(const Support::velmo_wstring& in_key, const DSIConnSettingRequestMap& in_settings,
                          DSIConnSettingResponseMap& io_response, Support::ILogger* in_logger,
                          const DSConnSettingProperties& in_properties,
                          const Support::velmo_wstring& in_alternativeKey = Support::velmo_wstring());

    // Every setting as "name: value" at debug level, then the OpenSSL version. The value of a setting that
    // holds a secret (DSSecretSettings) or is named in in_extraSensitiveKeys is shown as "*****". The extra
    // keys compare without case, locale-neutrally with in_isLocaleNeutral. in_useDefaultKeys is kept for
    // callers: the default sensitive names are secrets and stay masked either way.
    static void LogConnectionSettings(Support::ILogger* in_logger,
                                      const DSIConnSettingRequestMap& in_settings,
                                      const std::vector<std::string>* in_extraSensitiveKeys,
                                      bool in_isLocaleNeutral, bool in_useDefaultKeys);

    // "<host executable> loaded the 64-bit driver." at info level, when the logger's level is above warning.
    static void LogCallingApplicationInfo(Support::ILogger* in_logger);

    // ---- The records of TLS, credential and proxy settings. Every key is the record's prefix followed by
    // the name; with an alternative prefix the alternative key is that prefix followed by the name.

    // The TLS settings of a connect into out_settings (which keeps the logger). Nothing but "SSL" is read
    // when TLS is off, unless in_forceSsl. The certificates file defaults to "cacerts.pem" in the driver's
    // folder; with the system trust store, "IsSystemTrustStoreAlwaysAllowSelfSigned" allows self-signed
    // server certificates. With in_proxyKeys the CRL proxy is read from them. "TwoWaySSL" (when the keys
    // support it) requires "ClientCert" and the client-key record's keys; without such a record it throws
    // "DSClientPrivateKeyPropsNeededError". A failing read leaves what was read before it.
    static void ReadSslConnectionSettings(const DSIConnSettingRequestMap& in_settings,
                                          DSSSLSettings& out_settings, Support::ILogger* in_logger,
                                          const DSSslSettingKeys& in_keys, bool in_forceSsl,
                                          const DSConnSettingProperties& in_properties,
                                          const DSHttpProxySettingKeys* in_proxyKeys);

    // A name and its secret (plain, or else decrypted from its encrypted key), each with the alternative
    // record's keys when these are absent; both UTF-8. A required secret that is absent throws before the
    // alternative record is tried.
    static void ReadUidPwdConnectionSettings(const DSIConnSettingRequestMap& in_settings,
                                             DSUidPwdSettings& out_settings, Support::ILogger* in_logger,
                                             const DSUidPwdSettingKeys& in_keys,
                                             const DSConnSettingProperties& in_properties);
    static void ReadUidPwdConnectionSettings(const DSIConnSettingRequestMap& in_settings,
                                             const DSI::DSIConnection* in_connection,
                                             DSUidPwdSettings& out_settings, Support::ILogger* in_logger,
                                             const DSUidPwdSettingKeys& in_keys,
                                             const DSConnSettingProperties& in_properties);

    // The proxy the keys name (host and port required, credentials and ignore list optional), or an empty
    // pointer when its switch is off. An invalid port that is not thrown for leaves the proxy without one.
    static Support::SharedPtr<Proxy> ReadHttpProxySettings(const DSIConnSettingRequestMap& in_settings,
                                                           Support::ILogger* in_logger,
                                                           const DSHttpProxySettingKeys& in_keys,
                                                           const DSConnSettingProperties& in_properties);

    // What UpdateConnectionSettings reports of these records: each key optional or still required.
    static void UpdateSslConnectionSettings(const DSIConnSettingRequestMap& in_settings,
                                            DSIConnSettingResponseMap& io_response,
                                            Support::ILogger* in_logger, const DSSslSettingKeys& in_keys,
                                            const DSConnSettingProperties& in_properties);
    static void UpdateUidPwdConnectionSettings(const DSIConnSettingRequestMap& in_settings,
                                               DSIConnSettingResponseMap& io_response,
                                               const DSUidPwdSettingKeys& in_keys,
                                               Support::ILogger* in_logger,
                                               const DSConnSettingProperties& in_properties);
    static void UpdateHttpProxyConnectionSettings(const DSIConnSettingRequestMap& in_settings,
                                                  DSIConnSettingResponseMap& io_response,
                                                  Support::ILogger* in_logger,
                                                  const DSHttpProxySettingKeys& in_keys,
                                                  const DSConnSettingProperties& in_properties);
};
} // namespace Velmo::DriverSupport
