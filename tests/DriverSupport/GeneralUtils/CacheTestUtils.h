#pragma once
// Helpers of the cache tests: a clock the test sets, and entry lists written as text.

#include "DriverSupport/GeneralUtils/DSConversionUtils.h"
#include "DriverSupport/GeneralUtils/DSStringCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <string>

namespace Velmo::DriverSupport::CacheTest
{
// The process clock of DSConversionUtils, in milliseconds, while a ScopedFakeClock lives.
inline std::atomic<std::uint64_t> g_fakeNowMs{0};

class ScopedFakeClock
{
  public:
    explicit ScopedFakeClock(std::uint64_t in_nowSeconds)
    {
        g_fakeNowMs = in_nowSeconds * 1000u;
        m_previous = DSConversionUtils::SetClockFunction([] { return g_fakeNowMs.load(); });
    }
    ~ScopedFakeClock() { DSConversionUtils::SetClockFunction(m_previous); }
    ScopedFakeClock(const ScopedFakeClock&) = delete;
    ScopedFakeClock& operator=(const ScopedFakeClock&) = delete;

    void AdvanceSeconds(std::uint64_t in_seconds) { g_fakeNowMs += in_seconds * 1000u; }

  private:
    DSConversionUtils::ClockFunction m_previous;
};

// "key=value@expiry" for each entry, separated by blanks.
inline std::string Describe(const DSStringCacheEntries& in_entries)
{
    std::string text;
    for (const DSStringCacheEntry& entry : in_entries)
    {
        if (!text.empty())
            text += ' ';
        text += entry.m_key + "=" + entry.m_value + "@" + std::to_string(entry.m_expiry);
    }
    return text;
}

// The inverse of Describe.
inline DSStringCacheEntries ParseEntries(const std::string& in_text)
{
    DSStringCacheEntries entries;
    std::istringstream words(in_text);
    std::string word;
    while (words >> word)
    {
        const std::size_t equals = word.find('=');
        const std::size_t at = word.rfind('@');
        entries.push_back({word.substr(0, equals), word.substr(equals + 1, at - equals - 1),
                           std::stoull(word.substr(at + 1))});
    }
    return entries;
}
} // namespace Velmo::DriverSupport::CacheTest
