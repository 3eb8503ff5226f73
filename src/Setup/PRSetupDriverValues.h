#pragma once
// What the set-up takes from the rest of the Trino driver: the authentication-type names, the key-set records
// of its secrets, the excluded keys of a data source, the product defaults and the locale test. Kept in this
// one place so that the set-up reads the driver's own tables through it.

#include "DriverSupport/Core/DSSettingKeys.h"
#include "DriverSupport/Resources/Dialogs/DSDSNConfiguration.h"
#include "DriverSupport/Resources/Dialogs/DSSSLConfiguration.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

namespace Velmo::Ravori::SetupValues
{
// Authentication-type names, compared without regard to case.
inline constexpr char AUTH_NONE[] = "No Authentication";
inline constexpr char AUTH_KERBEROS[] = "Kerberos Authentication";
inline constexpr char AUTH_LDAP[] = "LDAP Authentication";
inline constexpr char AUTH_OIDC[] = "OIDC Authentication";
inline constexpr char AUTH_JWT[] = "JWT Authentication";

// The vendor whose data sources follow the driver-wide proxy.
inline constexpr char VENDOR_QUINTARIS[] = "Quintaris";

// The message component of the driver's own messages ("PRMessages").
inline constexpr std::int32_t PR_MESSAGES_COMPONENT = 101;

// Key sets of the password (UID, PWD, EncryptedPWD), the access token (UID, AccessToken,
// EncryptedAccessToken), the client private key's password and the proxy (ProxyUID, ProxyPWD,
// ProxyEncryptedPWD and the proxy keys), all with the driver's value-encryption options.
const DriverSupport::DSUidPwdSettingKeys& GetPasswordKeys();
const DriverSupport::DSUidPwdSettingKeys& GetAccessTokenKeys();
const DriverSupport::DSUidPwdSettingKeys& GetClientKeyPasswordKeys();
const DriverSupport::DSHttpProxySettingKeys& GetProxyKeys();
const DriverSupport::DSSSLConfigurationSettings& GetSSLConfigurationSettings();

// The keys a data source never reads from nor writes to its section: "PWD".
const DriverSupport::DSKeySet& GetDSNExcludedKeys();

// Product defaults: true unless the product property is exactly "0".
bool GetDefaultAutoIPD();
bool GetDefaultUseUnicodeCharacterTypes();
bool GetDefaultAllowMetadataFromMultipleCatalogs();
// True only when the product property is exactly "1".
bool GetMuteServerWarnings();
bool GetRemoveTypeNameParameters();
bool GetDefaultUseProxy();

// Whether keys compare locale-neutrally (a Turkish or Azeri default locale).
bool IsTurkishOrAzeriLocale();
} // namespace Velmo::Ravori::SetupValues
