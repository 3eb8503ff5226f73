#pragma once
// The access-token cache of OIDC connections: one file per server, in it one entry per user the connections
// name (key: the server, "UID" and the session user), so that one user's token never serves another; the
// token encrypted for the current account, with its expiry, in a file of the account's own cache folder.
// Built over the driver-support caches: an encrypting cache over a file-backed one, which locks the file
// while it reads or writes it.
//
// The folder is AccessTokenCacheLocation when it is a safe absolute path, else $XDG_CACHE_HOME (default
// ~/.cache) and the vendor folder, created 0700; the file name is the host with every byte outside
// [A-Za-z0-9.-] written %XX, "_" and the port.

#include "DriverSupport/GeneralUtils/DSEncryptedStringCache.h"
#include "DriverSupport/GeneralUtils/DSStringFileCache.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Velmo::Support
{
class ILogger;
}

namespace Velmo::Ravori
{
struct PRConnectionSettings;

class PRCacheAccessToken
{
  public:
    PRCacheAccessToken(Support::ILogger* in_logger, const PRConnectionSettings& in_settings);
    virtual ~PRCacheAccessToken();

    // The token and its expiry (seconds since 1970) when a live entry exists; never throws.
    virtual bool GetValue(std::string& out_token, std::uint64_t& out_expiry);
    // Stores the token; never throws.
    bool SetValue(const std::string& in_token, std::uint64_t in_expiry);

    // The entry's key: "<host>_<port>_<UID>", and "_<session user>" when one is set, each name written as
    // EscapeFileName writes it (so no "_", "," or line break of a name reaches the file's fields).
    static std::string GetCacheKey(const PRConnectionSettings& in_settings);
    // The cache file's path for these settings.
    static std::string GetCacheFilePath(const PRConnectionSettings& in_settings, Support::ILogger* in_logger);
    // The host with every byte outside [A-Za-z0-9.-] as %XX.
    static std::string EscapeFileName(const std::string& in_text);

  private:
    std::string m_key;
    Support::ILogger* m_logger;
    std::unique_ptr<DriverSupport::DSStringFileCache> m_fileCache;
    std::unique_ptr<DriverSupport::DSEncryptedStringCache> m_cache;
};
} // namespace Velmo::Ravori
