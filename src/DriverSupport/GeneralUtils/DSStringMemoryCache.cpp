#include "DriverSupport/GeneralUtils/DSStringMemoryCache.h"

#include "DriverSupport/GeneralUtils/DSConversionUtils.h"
#include "Support/Logging.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"

#include <algorithm>
#include <utility>

namespace Velmo::DriverSupport
{
using namespace Velmo::Support;

namespace
{
constexpr const char* NS = "Velmo::DriverSupport";
constexpr const char* CLS = "DSStringMemoryCache";

unsigned long long AsULL(std::uint64_t in_value)
{
    return static_cast<unsigned long long>(in_value);
}
} // namespace

DSStringMemoryCache::DSStringMemoryCache(ILogger* in_log, bool in_maskKeys, bool in_maskValues,
                                         bool in_logDestruction)
    : DSStringCache(in_log, in_maskKeys, in_maskValues, in_logDestruction), m_isUpdated(false)
{
    ENTRANCE_LOG(m_log, NS, CLS, "DSStringMemoryCache");
}

DSStringMemoryCache::~DSStringMemoryCache()
{
    LogDestruction("~DSStringMemoryCache");
}

bool DSStringMemoryCache::AddToCache(const std::string& in_key, const std::string& in_value,
                                     std::uint64_t in_expiry)
{
    const std::string& key = GetKeyStrForLoggingOrErrMsg(in_key);
    const std::string& value = GetValStrForLoggingOrErrMsg(in_value);
    try
    {
        const std::uint64_t now = DSConversionUtils::GetCurrTimeAsUnixTimestamp(m_log);
        if (now >= in_expiry)
        {
            TRACE_LOG(
                m_log, NS, CLS, "AddToCache",
                "Attempting to add the value %s with key %s and expiry time %llu but the current time is "
                "%llu and the value had already expired. The value is not being added.",
                value.c_str(), key.c_str(), AsULL(in_expiry), AsULL(now));
            return false;
        }
        TRACE_LOG(m_log, NS, CLS, "AddToCache",
                  "Caching the value %s with key %s and expiry time %llu. Current time is %llu.",
                  value.c_str(), key.c_str(), AsULL(in_expiry), AsULL(now));

        // Everything that can fail happens before the cache changes: the new value is copied first and the
        // order list has room for one more pointer.
        const auto existing = m_index.find(in_key);
        if (existing != m_index.end())
        {
            DSStringCacheEntry& entry = existing->second;
            const std::string& oldValue = GetValStrForLoggingOrErrMsg(entry.m_value);
            if (entry.m_expiry >= in_expiry)
            {
                TRACE_LOG(
                    m_log, NS, CLS, "AddToCache",
                    "The value %s with key %s and expiry time %llu already exists in the cache and it has a "
                    "longer expiry than the value %s being added to the cache. The value with the shorter "
                    "expiry is not being added.",
                    oldValue.c_str(), key.c_str(), AsULL(entry.m_expiry), value.c_str());
                return false;
            }
            TRACE_LOG(
                m_log, NS, CLS, "AddToCache",
                "The value %s with key %s and expiry time %llu already exists in the cache. Overwriting it "
                "with the new value %s.",
                oldValue.c_str(), key.c_str(), AsULL(entry.m_expiry), value.c_str());
            std::string newValue(in_value);
            entry.m_value.swap(newValue);
            entry.m_expiry = in_expiry;
        }
        else
        {
            m_expiryOrder.reserve(m_expiryOrder.size() + 1);
            const auto added = m_index.emplace(in_key, DSStringCacheEntry{in_key, in_value, in_expiry}).first;
            m_expiryOrder.push_back(&added->second);
        }
        m_isUpdated = true;
        return true;
    }
    catch (...)
    {
        LogCaughtError(m_log, CLS, "AddToCache", false,
                       "had occurred while attempting to add the value %s with key %s and expiry %llu to the "
                       "cache.",
                       value.c_str(), key.c_str(), AsULL(in_expiry));
        return false;
    }
}

void DSStringMemoryCache::EvictExpiredEntries()
{
    while (!m_expiryOrder.empty())
    {
        const std::uint64_t now = DSConversionUtils::GetCurrTimeAsUnixTimestamp(m_log);
        DSStringCacheEntry* const soonest = m_expiryOrder.back();
        if (now < soonest->m_expiry)
            return;
        TRACE_LOG(
            m_log, NS, CLS, "EvictExpiredEntries",
            "Evicting cached value %s with key %s as the current time is %llu and the expiry time is %llu.",
            GetValStrForLoggingOrErrMsg(soonest->m_value).c_str(),
            GetKeyStrForLoggingOrErrMsg(soonest->m_key).c_str(), AsULL(now), AsULL(soonest->m_expiry));
        const auto node = m_index.find(soonest->m_key);
        m_expiryOrder.pop_back();
        m_index.erase(node);
        m_isUpdated = true;
    }
}

void DSStringMemoryCache::SortCacheEntries()
{
    std::stable_sort(m_expiryOrder.begin(), m_expiryOrder.end(),
                     [](const DSStringCacheEntry* in_left, const DSStringCacheEntry* in_right)
                     { return in_left->m_expiry > in_right->m_expiry; });
}

bool DSStringMemoryCache::GetValue(const std::string& in_key, std::string& out_value,
                                   std::uint64_t& out_expiry)
{
    ENTRANCE_LOG(m_log, NS, CLS, "GetValue");
    CriticalSectionLock lock(m_lock);
    EvictExpiredEntries();
    const auto found = m_index.find(in_key);
    if (found == m_index.end())
    {
        TRACE_LOG(m_log, NS, CLS, "GetValue", "Unable to find the value with key %s.",
                  GetKeyStrForLoggingOrErrMsg(in_key).c_str());
        return false;
    }
    const DSStringCacheEntry& entry = found->second;
    TRACE_LOG(m_log, NS, CLS, "GetValue", "Found the value %s with key %s and expiry time %llu.",
              GetValStrForLoggingOrErrMsg(entry.m_value).c_str(), GetKeyStrForLoggingOrErrMsg(in_key).c_str(),
              AsULL(entry.m_expiry));
    out_value = entry.m_value;
    out_expiry = entry.m_expiry;
    return true;
}

bool DSStringMemoryCache::SetValue(const std::string& in_key, const std::string& in_value,
                                   std::uint64_t in_expiry)
{
    ENTRANCE_LOG(m_log, NS, CLS, "SetValue");
    try
    {
        CriticalSectionLock lock(m_lock);
        const bool isAdded = AddToCache(in_key, in_value, in_expiry);
        if (isAdded)
            SortCacheEntries();
        EvictExpiredEntries();
        return isAdded;
    }
    catch (...)
    {
        LogSetValueError(CLS, in_key, in_value, in_expiry);
        return false;
    }
}

bool DSStringMemoryCache::SetValues(const DSStringCacheEntries& in_entries)
{
    ENTRANCE_LOG(m_log, NS, CLS, "SetValues");
    try
    {
        CriticalSectionLock lock(m_lock);
        bool areAllAdded = true;
        for (const DSStringCacheEntry& entry : in_entries)
        {
            if (!AddToCache(entry.m_key, entry.m_value, entry.m_expiry))
                areAllAdded = false;
        }
        SortCacheEntries();
        EvictExpiredEntries();
        return areAllAdded;
    }
    catch (...)
    {
        LogCaughtError(m_log, CLS, "SetValues", true, "%s", "occurred while setting values to the cache.");
        return false;
    }
}

bool DSStringMemoryCache::GetValues(DSStringCacheEntries& out_entries)
{
    ENTRANCE_LOG(m_log, NS, CLS, "GetValues");
    try
    {
        CriticalSectionLock lock(m_lock);
        EvictExpiredEntries();
        out_entries.reserve(out_entries.size() + m_expiryOrder.size());
        for (const DSStringCacheEntry* entry : m_expiryOrder)
            out_entries.push_back(*entry);
        return true;
    }
    catch (...)
    {
        LogCaughtError(m_log, CLS, "GetValues", true, "%s", "occurred while retrieving the cached values.");
        return false;
    }
}

bool DSStringMemoryCache::ReadAndClearCacheUpdatedFlag()
{
    ENTRANCE_LOG(m_log, NS, CLS, "ReadAndClearCacheUpdatedFlag");
    CriticalSectionLock lock(m_lock);
    return std::exchange(m_isUpdated, false);
}
} // namespace Velmo::DriverSupport
