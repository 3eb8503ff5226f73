#pragma once
// What the set-up takes from the rest of the Trino driver, in one place: the key sets of its secrets, the
// TLS description of the SSL part, the excluded keys of a data source, the authentication-type names, the
// product defaults and the locale test, all read from the driver's own tables (PRConstants, PRUtils,
// PRSettingsReader).

#include "Core/PRConstants.h"
#include "DriverSupport/Core/DSSettingKeys.h"
#include "DriverSupport/Resources/Dialogs/DSDSNConfiguration.h"
#include "DriverSupport/Resources/Dialogs/DSSSLConfiguration.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

namespace Velmo::Ravori::SetupValues
{
// The vendor whose data sources follow the driver-wide proxy.
inline constexpr char VENDOR_QUINTARIS[] = "Quintaris";

// The name of an authentication type, as the setting AuthenticationType spells it.
Support::velmo_wstring AuthenticationTypeName(PRAuthenticationType in_type);

// Key sets of the password (UID, PWD, EncryptedPWD), the access token (UID, AccessToken,
// EncryptedAccessToken), the client private key's password and the proxy (ProxyUID, ProxyPWD,
// ProxyEncryptedPWD and the proxy keys), all with the driver's value-encryption options.
const DriverSupport::DSUidPwdSettingKeys& GetPasswordKeys();
const DriverSupport::DSUidPwdSettingKeys& GetAccessTokenKeys();
const DriverSupport::DSUidPwdSettingKeys& GetClientKeyPasswordKeys();
const DriverSupport::DSHttpProxySettingKeys& GetProxyKeys();
// The SSL part's description: the client key's password managed, no prefix, TLS off by default.
const DriverSupport::DSSSLConfigurationSettings& GetSSLConfigurationSettings();

// The keys a data source never reads from nor writes to its section: "PWD".
const DriverSupport::DSKeySet& GetDSNExcludedKeys();

// Product defaults of the identity file.
bool GetDefaultAutoIPD();
bool GetDefaultUseUnicodeCharacterTypes();
bool GetDefaultAllowMetadataFromMultipleCatalogs();
bool GetMuteServerWarnings();
bool GetRemoveTypeNameParameters();
bool GetDefaultUseProxy();

// Whether keys compare locale-neutrally (a Turkish or Azeri default locale).
bool IsTurkishOrAzeriLocale();
} // namespace Velmo::Ravori::SetupValues
