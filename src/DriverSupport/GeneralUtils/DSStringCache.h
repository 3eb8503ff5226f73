#pragma once
// Key/value caches of narrow strings in which every entry expires: the common interface and its entries.

#include <cstdint>
#include <string>
#include <vector>

namespace Velmo::Support
{
class ILogger;
}

namespace Velmo::DriverSupport
{
// One entry as the caches exchange them. An entry is expired once the current time (whole seconds since
// 1970-01-01 UTC, DSConversionUtils::GetCurrTimeAsUnixTimestamp) reaches its expiry.
struct DSStringCacheEntry
{
    std::string m_key;
    std::string m_value;
    std::uint64_t m_expiry = 0;
};

using DSStringCacheEntries = std::vector<DSStringCacheEntry>;

class DSStringCache
{
  public:
    // in_log is not owned and may be null. Masked keys or values appear as "*****" in every log line and
    // error text of the cache.
    DSStringCache(Support::ILogger* in_log, bool in_maskKeys, bool in_maskValues, bool in_logDestruction);

    virtual ~DSStringCache();

    DSStringCache(const DSStringCache&) = delete;
    DSStringCache& operator=(const DSStringCache&) = delete;

    // True with the value and its expiry when in_key is cached and not expired.
    virtual bool GetValue(const std::string& in_key, std::string& out_value, std::uint64_t& out_expiry) = 0;

    // True when the value was stored.
    virtual bool SetValue(const std::string& in_key, const std::string& in_value,
                          std::uint64_t in_expiry) = 0;

    // The key, or "*****" when keys are masked.
    const std::string& GetKeyStrForLoggingOrErrMsg(const std::string& in_key) const;

    // The value, or "*****" when values are masked.
    const std::string& GetValStrForLoggingOrErrMsg(const std::string& in_value) const;

  protected:
    // The entrance of a destructor, logged only when destruction is to be logged.
    void LogDestruction(const char* in_className) const;

    // Only inside a handler: logs the exception being handled at trace level as "An error <circumstance>
    // Error detail: <message>" (with a final period when in_periodAfterDetail), or as "An unknown error
    // <circumstance>" when it is no ErrorException. The circumstance is formatted from in_format.
    static void LogCaughtError(Support::ILogger* in_log, const char* in_className,
                               const char* in_functionName, bool in_periodAfterDetail, const char* in_format,
                               ...) noexcept __attribute__((format(printf, 5, 6)));

    // Only inside a handler: the failure lines of a lookup and of a store, which every cache shares.
    void LogGetValueError(const char* in_className, const std::string& in_key) const noexcept;
    void LogSetValueError(const char* in_className, const std::string& in_key, const std::string& in_value,
                          std::uint64_t in_expiry) const noexcept;

    Support::ILogger* m_log;
    bool m_maskKeys;
    bool m_maskValues;
    bool m_logDestruction;
};
} // namespace Velmo::DriverSupport
