#pragma once
// The in-memory string cache with expiry, on which the other caches build.

#include "DriverSupport/GeneralUtils/DSStringCache.h"
#include "Support/PlatformAbstraction/CriticalSection.h"

#include <map>

namespace Velmo::DriverSupport
{
// One entry per key. Expired entries are evicted by every operation, soonest expiry first. Every public
// operation holds the cache's lock from start to end, so the cache may be shared by threads.
class DSStringMemoryCache : public DSStringCache
{
  public:
    DSStringMemoryCache(Support::ILogger* in_log, bool in_maskKeys, bool in_maskValues,
                        bool in_logDestruction);
    ~DSStringMemoryCache() override;

    // Evicts what has expired, then looks the key up. An allocation failure while copying the value
    // propagates.
    bool GetValue(const std::string& in_key, std::string& out_value, std::uint64_t& out_expiry) override;

    // False, and nothing changes, when the expiry has already passed or the key is cached with the same or
    // a later expiry; a later expiry replaces the cached value. Never throws.
    bool SetValue(const std::string& in_key, const std::string& in_value, std::uint64_t in_expiry) override;

    // Appends a copy of every live entry, latest expiry first. Never throws (false on failure).
    bool GetValues(DSStringCacheEntries& out_entries);

    // Stores every entry by the rules of SetValue; false when any of them was refused (the others are still
    // stored). Never throws.
    bool SetValues(const DSStringCacheEntries& in_entries);

    // Whether an entry was added or evicted since the last call; clears the flag.
    bool ReadAndClearCacheUpdatedFlag();

  private:
    // These run with the lock held.
    bool AddToCache(const std::string& in_key, const std::string& in_value, std::uint64_t in_expiry);
    void EvictExpiredEntries();
    void SortCacheEntries();

    // Owns the entries; map nodes never move, so m_expiryOrder may point into them.
    std::map<std::string, DSStringCacheEntry> m_index;
    // The same entries, latest expiry first after every store: the one that expires soonest is last.
    std::vector<DSStringCacheEntry*> m_expiryOrder;
    Support::CriticalSection m_lock;
    bool m_isUpdated;
};
} // namespace Velmo::DriverSupport
