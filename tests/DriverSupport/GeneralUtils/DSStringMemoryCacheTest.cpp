#include "DriverSupport/GeneralUtils/DSStringMemoryCache.h"

#include "DriverSupport/GeneralUtils/CacheTestUtils.h"
#include "Support/PlatformAbstraction/Files/FileTestUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

// Allocation failure on demand: once armed with n, the allocation after n others on the same thread fails.
namespace Velmo::DriverSupport::DSStringMemoryCacheTestFile
{
namespace
{
thread_local long t_allocationsBeforeFailure = -1;

void* AllocateOrFail(std::size_t in_size) noexcept
{
    if (0 == t_allocationsBeforeFailure)
    {
        t_allocationsBeforeFailure = -1;
        return nullptr;
    }
    if (t_allocationsBeforeFailure > 0)
        --t_allocationsBeforeFailure;
    return std::malloc(in_size ? in_size : 1);
}
} // namespace
} // namespace Velmo::DriverSupport::DSStringMemoryCacheTestFile

// The program's allocation functions, replaced: one set per program, so outside the file's namespace.

void* operator new(std::size_t in_size)
{
    if (void* block = Velmo::DriverSupport::DSStringMemoryCacheTestFile::AllocateOrFail(in_size))
        return block;
    throw std::bad_alloc();
}

void* operator new(std::size_t in_size, const std::nothrow_t&) noexcept
{
    return Velmo::DriverSupport::DSStringMemoryCacheTestFile::AllocateOrFail(in_size);
}

void operator delete(void* in_block) noexcept
{
    std::free(in_block);
}

void operator delete(void* in_block, std::size_t) noexcept
{
    std::free(in_block);
}

namespace Velmo::DriverSupport::DSStringMemoryCacheTestFile
{
namespace
{
using CacheTest::Describe;
using CacheTest::ParseEntries;
using CacheTest::ScopedFakeClock;
using Support::FileTest::RecordingLogger;

constexpr std::uint64_t START = 1000000;

enum class Op
{
    Set,     // key, value, expiry -> "true"/"false"
    SetMany, // entries in arg (Describe form) -> "true"/"false"
    Get,     // key -> "value@expiry" or "miss"
    Values,  // -> Describe of GetValues
    Updated, // -> "true"/"false" of ReadAndClearCacheUpdatedFlag
    Advance  // expiry = seconds to move the clock on
};

struct Step
{
    Op op;
    std::string arg;
    std::string value;
    std::uint64_t expiry;
    std::string expect;
};

struct Case
{
    const char* name;
    std::vector<Step> steps;
};

std::string RunStep(DSStringMemoryCache& io_cache, ScopedFakeClock& io_clock, const Step& in_step)
{
    switch (in_step.op)
    {
    case Op::Set:
        return io_cache.SetValue(in_step.arg, in_step.value, in_step.expiry) ? "true" : "false";
    case Op::SetMany:
        return io_cache.SetValues(ParseEntries(in_step.arg)) ? "true" : "false";
    case Op::Get:
    {
        std::string value;
        std::uint64_t expiry = 0;
        if (!io_cache.GetValue(in_step.arg, value, expiry))
            return "miss";
        return value + "@" + std::to_string(expiry);
    }
    case Op::Values:
    {
        DSStringCacheEntries entries;
        EXPECT_TRUE(io_cache.GetValues(entries));
        return Describe(entries);
    }
    case Op::Updated:
        return io_cache.ReadAndClearCacheUpdatedFlag() ? "true" : "false";
    case Op::Advance:
        io_clock.AdvanceSeconds(in_step.expiry);
        return "";
    }
    return "?";
}

const std::uint64_t S = START;

TEST(DSStringMemoryCacheTest, StoresLooksUpOrdersAndEvictsByExpiry)
{
    const std::vector<Case> cases = {
        {"expiry equal to now is refused",
         {{Op::Set, "a", "v", S, "false"}, {Op::Get, "a", "", 0, "miss"}, {Op::Updated, "", "", 0, "false"}}},
        {"expiry one second ahead is stored, flag reported once",
         {{Op::Set, "a", "v", S + 1, "true"},
          {Op::Get, "a", "", 0, "v@1000001"},
          {Op::Updated, "", "", 0, "true"},
          {Op::Updated, "", "", 0, "false"}}},
        {"same expiry keeps the first value",
         {{Op::Set, "a", "v1", S + 10, "true"},
          {Op::Set, "a", "v2", S + 10, "false"},
          {Op::Get, "a", "", 0, "v1@1000010"}}},
        {"later expiry replaces the value",
         {{Op::Set, "a", "v1", S + 10, "true"},
          {Op::Set, "b", "w", S + 15, "true"},
          {Op::Set, "a", "v2", S + 20, "true"},
          {Op::Values, "", "", 0, "a=v2@1000020 b=w@1000015"}}},
        {"earlier expiry keeps the first value",
         {{Op::Set, "a", "v1", S + 20, "true"},
          {Op::Set, "a", "v2", S + 10, "false"},
          {Op::Get, "a", "", 0, "v1@1000020"}}},
        {"values come latest expiry first",
         {{Op::Set, "a", "1", S + 20, "true"},
          {Op::Set, "b", "2", S + 50, "true"},
          {Op::Set, "c", "3", S + 30, "true"},
          {Op::Values, "", "", 0, "b=2@1000050 c=3@1000030 a=1@1000020"}}},
        {"expired entries are evicted soonest first and set the flag",
         {{Op::Set, "a", "1", S + 20, "true"},
          {Op::Set, "b", "2", S + 10, "true"},
          {Op::Updated, "", "", 0, "true"},
          {Op::Advance, "", "", 9, ""},
          {Op::Get, "b", "", 0, "2@1000010"},
          {Op::Updated, "", "", 0, "false"},
          {Op::Advance, "", "", 1, ""},
          {Op::Get, "b", "", 0, "miss"},
          {Op::Updated, "", "", 0, "true"},
          {Op::Values, "", "", 0, "a=1@1000020"},
          {Op::Advance, "", "", 10, ""},
          {Op::Values, "", "", 0, ""},
          {Op::Updated, "", "", 0, "true"}}},
        {"a store evicts what has expired",
         {{Op::Set, "a", "1", S + 5, "true"},
          {Op::Advance, "", "", 5, ""},
          {Op::Set, "b", "2", S + 50, "true"},
          {Op::Get, "a", "", 0, "miss"}}},
        {"a set of entries with one expired stores the others and reports false",
         {{Op::SetMany, "a=1@1000020 old=x@999999 b=2@1000030", "", 0, "false"},
          {Op::Values, "", "", 0, "b=2@1000030 a=1@1000020"}}},
        {"a set of entries merges by the same rules",
         {{Op::Set, "a", "mem", S + 20, "true"},
          {Op::Set, "b", "mem", S + 20, "true"},
          {Op::SetMany, "a=file@1000030 b=file@1000020 c=file@1000010", "", 0, "false"},
          {Op::Values, "", "", 0, "a=file@1000030 b=mem@1000020 c=file@1000010"}}},
        {"expiries compare as unsigned 64-bit numbers",
         {{Op::Set, "max", "m", 18446744073709551615ull, "true"},
          {Op::Set, "big", "b", 9223372036854775808ull, "true"},
          {Op::Values, "", "", 0, "max=m@18446744073709551615 big=b@9223372036854775808"}}},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedFakeClock clock(START);
        DSStringMemoryCache cache(nullptr, false, false, false);
        for (std::size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(c.steps[i].expect, RunStep(cache, clock, c.steps[i])) << "step " << i;
    }
}

TEST(DSStringMemoryCacheTest, MaskedKeysAndValuesNeverReachTheLog)
{
    struct MaskCase
    {
        bool maskKeys;
        bool maskValues;
    };
    for (const MaskCase& m : {MaskCase{true, false}, MaskCase{false, true}, MaskCase{true, true}})
    {
        SCOPED_TRACE(std::to_string(m.maskKeys) + std::to_string(m.maskValues));
        ScopedFakeClock clock(START);
        RecordingLogger log;
        {
            DSStringMemoryCache cache(&log, m.maskKeys, m.maskValues, true);
            // Every log line of the cache: stored, refused (expired, shorter), replaced, found, missed,
            // evicted.
            cache.SetValue("KEY-TEXT", "VALUE-TEXT", START + 10);
            cache.SetValue("KEY-TEXT", "VALUE-TEXT", START + 5);
            cache.SetValue("KEY-TEXT", "VALUE-TEXT", START + 20);
            cache.SetValue("KEY-TEXT", "VALUE-TEXT", START);
            std::string value;
            std::uint64_t expiry = 0;
            cache.GetValue("KEY-TEXT", value, expiry);
            clock.AdvanceSeconds(30);
            cache.GetValue("KEY-TEXT", value, expiry);
        }
        bool sawMask = false;
        for (const auto& line : log.Lines())
        {
            if (m.maskKeys)
            {
                EXPECT_EQ(std::string::npos, line.m_message.find("KEY-TEXT")) << line.m_message;
            }
            if (m.maskValues)
            {
                EXPECT_EQ(std::string::npos, line.m_message.find("VALUE-TEXT")) << line.m_message;
            }
            sawMask = sawMask || (std::string::npos != line.m_message.find("*****"));
        }
        EXPECT_TRUE(sawMask);
        EXPECT_EQ(1u, log.Count(Support::LOG_TRACE, "Evicting cached value "));
    }
}

TEST(DSStringMemoryCacheTest, AFailedStoreChangesNothing)
{
    // Fails each allocation of a store in turn until the store goes through: every failure must leave the
    // cache as it was and consistent (AddressSanitizer sees an entry freed while still listed). No logger, so
    // that only the cache allocates.
    ScopedFakeClock clock(START);
    DSStringMemoryCache cache(nullptr, false, false, false);
    ASSERT_TRUE(cache.SetValue("kept", "k", START + 40));
    ASSERT_TRUE(cache.SetValue("a", std::string(100, 'o'), START + 10));
    const std::string before = "kept=k@1000040 a=" + std::string(100, 'o') + "@1000010";

    struct Store
    {
        const char* what;
        std::string key;
        std::uint64_t expiry;
        std::string after;
    };
    const std::string newValue(200, 'n');
    const std::vector<Store> stores = {
        {"replacing", "a", START + 20, "kept=k@1000040 a=" + newValue + "@1000020"},
        {"adding", "b", START + 30, "kept=k@1000040 b=" + newValue + "@1000030 a=" + newValue + "@1000020"},
    };
    std::string expected = before;
    for (const Store& store : stores)
    {
        SCOPED_TRACE(store.what);
        bool isStored = false;
        for (long failAt = 0; !isStored && failAt < 50; ++failAt)
        {
            t_allocationsBeforeFailure = failAt;
            isStored = cache.SetValue(store.key, newValue, store.expiry);
            t_allocationsBeforeFailure = -1;

            DSStringCacheEntries entries;
            ASSERT_TRUE(cache.GetValues(entries));
            EXPECT_EQ(isStored ? store.after : expected, Describe(entries))
                << "failing allocation " << failAt;
        }
        EXPECT_TRUE(isStored);
        expected = store.after;
    }
}
} // namespace
} // namespace Velmo::DriverSupport::DSStringMemoryCacheTestFile
