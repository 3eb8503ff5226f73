#pragma once
// A string cache that keeps its values encrypted in the cache below it.

#include "DriverSupport/GeneralUtils/DSStringCache.h"

namespace Velmo::DriverSupport
{
class DSEncryptionOptions;

// Values go down as the stored text of DSEncryptionUtils (for the current user only) and come up decrypted;
// keys and expiries pass unchanged. The cache below and the options are the caller's: only GetValue and
// SetValue use them, so this object may be destroyed after them. There is no lock here; the cache below
// serialises its own operations. Lookups and stores never throw: failures are logged and give false.
class DSEncryptedStringCache : public DSStringCache
{
  public:
    DSEncryptedStringCache(const DSEncryptionOptions& in_options, DSStringCache& in_underlyingCache,
                           Support::ILogger* in_log, bool in_maskKeys, bool in_maskValues,
                           bool in_logDestruction);
    ~DSEncryptedStringCache() override;

    // The decrypted value. A stored text that can't be decrypted (damaged, or encrypted for another user)
    // gives false with an error-level log line; the entry stays below until a store replaces it.
    bool GetValue(const std::string& in_key, std::string& out_value, std::uint64_t& out_expiry) override;

    // Stores the encrypted value below; the result is the cache below's.
    bool SetValue(const std::string& in_key, const std::string& in_value, std::uint64_t in_expiry) override;

  private:
    DSStringCache& m_underlyingCache;
    const DSEncryptionOptions& m_options;
};
} // namespace Velmo::DriverSupport
