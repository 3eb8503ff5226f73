#pragma once
// Every value the Trino connection takes from its connection string, DSN, driver-wide configuration and
// identity file, with the server's version, edition and capabilities. The connection fills it at connect
// (PRSettingsReader) and hands a pointer to it to its REST clients, statements and result sets.
//
// Every field here is written only by the connect (PRSettingsReader, the connection test), before the
// connection's statements exist, and read freely afterwards. What changes while statements run lives in
// m_session, which is read and written only through its snapshots (PRSession.h). The record owns its texts
// and maps; the proxy record is shared between copies; the credentials and the capabilities lock are the
// connection's.

#include "Core/PRConstants.h"
#include "Core/PRServerCapabilities.h"
#include "Core/PRSession.h"
#include "DriverSupport/Core/DSSSLSettings.h"
#include "DriverSupport/Proxy/Proxy.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/SharedPtr.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace Velmo::Support
{
class ICredentials;
}

namespace Velmo::Ravori
{
// A user name and its password (LDAP, and the user of Kerberos and No Authentication).
struct PRUserCredentials
{
    std::string m_uid;
    std::string m_pwd;
};

// The user under OIDC and JWT, and the access token as stored encrypted.
struct PRTokenCredentials
{
    std::string m_uid;
    std::string m_encryptedToken;
};

// The user the driver sends when the settings name none under No Authentication and LDAP.
inline constexpr char DEFAULT_USER[] = "QuintarisODBC_Driver";

struct PRConnectionSettings
{
    // The lock is the connection's: it guards the prepare flags of the capabilities.
    explicit PRConnectionSettings(std::mutex* in_capabilitiesLock);

    PRServerCapabilities m_serverCapabilities;
    Support::SharedPtr<DriverSupport::Proxy> m_proxySettings;
    DriverSupport::DSSSLSettings m_sslSettings;
    PRUserCredentials m_userCredentials;
    PRTokenCredentials m_tokenCredentials;
    // Catalog, schema, roles, session properties, the transaction, the access token and what requests
    // learnt of Kerberos: the connect's values, then what statements and requests changed.
    PRSession m_session;
    // The effective user; the REST client sends m_sessionUser instead when that is set.
    std::string m_xRavoriUser;
    std::string m_host;
    std::string m_hostAndPort;
    std::string m_krbServiceName = "HTTP";
    std::string m_timezoneID;
    std::string m_applicationNamePrefix;
    std::string m_applicationName;
    std::string m_clientTags;
    std::map<std::string, std::string> m_extraCredentials;
    std::string m_userAgent;
    std::string m_dbmsVersion;
    std::string m_cookieJar;
    std::string m_sessionUser;
    std::string m_krbUsername;
    std::string m_krbKeytab;
    Support::velmo_wstring m_accessTokenCacheLocation;
    std::string m_tokenCacheKey;
    std::uint32_t m_serverMajorVersion = 0;
    std::uint32_t m_serverMinorVersion = 206;
    std::string m_serverVersionSuffix;
    std::int32_t m_authType = PR_AUTH_NONE;
    ServerEdition m_serverEdition = Community;
    std::uint16_t m_maxPreparedQuerySize = 7000;
    std::uint32_t m_maxComplexTypeColumnLength = 2048;
    std::uint32_t m_maxDefaultVarCharLength = 2048;
    // Not owned.
    Support::ICredentials* m_localCredentials = nullptr;
    bool m_autoIPD = true;
    bool m_removeTypeNameParameters = false;
    bool m_useUnicodeSqlCharacterTypes = true;
    bool m_truncateErrorMessage = true;
    bool m_allowMetadataFromMultipleCatalogs = true;
    bool m_isMSQuery = false;
    bool m_partialResultEmulation = false;
    bool m_forceNoPrepare = false;
    // Internal: result sets deliver bound row arrays row by row, never column-wise (the reference the
    // column-wise delivery is checked against).
    bool m_isRowWiseFetch = false;
    bool m_enableServerWarnings = true;
    bool m_enableCookies = true;
    bool m_useGSSAPI = false;
    bool m_useKerberos = false;
    bool m_useExistingKrbCreds = false;
    bool m_useDSNSchemaForMetadata = false;
    bool m_useSystemCatalogForMetadata = false;
    bool m_useEqualInFiltersOfMetadata = false;
    std::string m_callingAppName;
    bool m_delegateKrbCreds = false;
    bool m_allowRedirects = false;
    bool m_ignoreBrokenCatalog = false;
    bool m_cacheAccessToken = false;
    bool m_ignoreSQLAttrAutoCommit = false;
};
} // namespace Velmo::Ravori
