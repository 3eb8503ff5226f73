#pragma once
// The Trino driver's constant tables: authentication-type and kinit-mode names, the texts the driver sends
// and matches, the encryption options of its secret settings and the key sets that name them, the DSN
// configuration's key set, and the process-wide locks of the driver. The tables are read-only; the getters
// make their objects once per library load.

#include "DriverSupport/Core/DSEncryptionOptions.h"
#include "DriverSupport/Core/DSSettingKeys.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

namespace Velmo::Ravori
{
// The driver's message component and its message file.
inline constexpr std::int32_t PR_ERROR = 101;
inline constexpr char PR_MESSAGES_FILE_NAME[] = "PRMessages";

// Authentication types: the codes of the setting AuthenticationType and of PRConnectionSettings::m_authType.
enum PRAuthenticationType : std::int32_t
{
    PR_AUTH_KERBEROS = 0,
    PR_AUTH_NONE = 1,
    PR_AUTH_LDAP = 2,
    PR_AUTH_OIDC = 3,
    PR_AUTH_JWT = 4
};

// Their names, indexed by code: how the setting AuthenticationType spells them.
inline constexpr std::array<std::u16string_view, 5> AUTHENTICATION_TYPE_NAMES = {
    u"Kerberos Authentication", u"No Authentication", u"LDAP Authentication", u"OIDC Authentication",
    u"JWT Authentication"};

// The name of an authentication type; "No Authentication" for a code outside the table.
std::u16string_view GetAuthenticationTypeName(std::int32_t in_authType) noexcept;

// Kinit modes, and their names as the setting KinitType spells them.
enum PRKinitMode : std::int32_t
{
    PR_KINIT_KEYTAB = 0,
    PR_KINIT_PASSWORD = 1
};
inline constexpr std::array<std::u16string_view, 2> KINIT_MODE_NAMES = {u"Kinit with Keytab",
                                                                        u"Kinit with Password"};

// The client capability the REST client announces to the server.
inline constexpr char CLIENT_CAPABILITIES[] = "PARAMETRIC_DATETIME";

// The SQL LIKE wildcards of the catalog queries.
inline constexpr char16_t LIKE_ANY_CHARACTERS[] = u"%";
inline constexpr char16_t LIKE_ANY_CHARACTER[] = u"_";

// Table types: a table of the schema "information_schema" is a system table, every other one a table.
inline constexpr char16_t INFORMATION_SCHEMA_NAME[] = u"information_schema";
inline constexpr char16_t TABLE_TYPE_SYSTEM_TABLE[] = u"SYSTEM TABLE";
inline constexpr char16_t TABLE_TYPE_TABLE[] = u"TABLE";

class PRConstants
{
  public:
    // How the driver's secret settings are stored encrypted: the system's data protection, framed by "_".
    static const DriverSupport::DSEncryptionOptions& GetEncryptionOptions();

    // "UID", "PWD", "EncryptedPWD".
    static const DriverSupport::DSUidPwdSettingKeys& GetPasswordKeys();
    // "UID", "AccessToken", "EncryptedAccessToken".
    static const DriverSupport::DSUidPwdSettingKeys& GetAccessTokenKeys();
    // "ClientPrivateKey", "ClientPrivateKeyPWD", "EncryptedClientPrivateKeyPWD".
    static const DriverSupport::DSUidPwdSettingKeys& GetPrivateKeyPasswordKeys();
    // "ProxyUID", "ProxyPWD", "ProxyEncryptedPWD" with "UseProxy", "ProxyHost", "ProxyPort" and
    // "ProxyIgnoreList".
    static const DriverSupport::DSHttpProxySettingKeys& GetProxyKeys();
    // The TLS keys, with the private-key password keys above; two-way TLS supported.
    static const DriverSupport::DSSslSettingKeys& GetSslKeys();

    // The keys the DSN configuration keeps secret: "PWD".
    static const std::vector<Support::velmo_wstring>& GetDsnConfigurationKeys();

    // The next number of a connection log (0, 1, 2, ... per library load).
    static std::uint32_t TakeConnectionLogNumber();
    // Held while a connect reads a cached access token.
    static std::mutex& GetAccessTokenCacheReadLock();
    // Held while the access-token file cache is created.
    static std::mutex& GetTokenFileCacheLock();
};
} // namespace Velmo::Ravori
