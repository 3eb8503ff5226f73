#include "Tools/Memory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>

namespace MemoryTestFile
{
using namespace Velmo;

namespace
{
class MemoryDeathTest : public ::testing::Test
{
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST(Memory, MallocZeroDoesNotThrowAndNonZeroGivesStorage)
{
    void* zero = nullptr;
    EXPECT_NO_THROW(zero = MALLOC(0));
    free(zero);

    void* p = MALLOC(64);
    ASSERT_NE(p, nullptr);
    memset(p, 0x5A, 64);
    free(p);
}

TEST(Memory, MallocOfImpossibleSizeThrowsBadAlloc)
{
    EXPECT_THROW(MALLOC(SIZE_MAX - 4096), std::bad_alloc);
}

TEST(Memory, ReallocOfNullBehavesAsMalloc)
{
    char* p = nullptr;
    char* r = REALLOC(p, 16, false);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(p, r);
    memcpy(p, "0123456789abcde", 16);
    REALLOC(p, 4096, false);
    EXPECT_STREQ(p, "0123456789abcde");
    free(p);
}

TEST(Memory, ReallocFailureKeepsOrFreesTheOldBlock)
{
    char* p = static_cast<char*>(MALLOC(8));
    char* const old = p;
    EXPECT_THROW(REALLOC(p, SIZE_MAX - 4096, false), std::bad_alloc);
    EXPECT_EQ(p, old); // still ours
    free(p);

    void* q = MALLOC(8);
    EXPECT_THROW(REALLOC(q, SIZE_MAX - 4096, true), std::bad_alloc);
    EXPECT_EQ(q, nullptr); // freed, and no dangling pointer left behind
}

TEST(Memory, ReallocToZeroFreesAndStoresNull)
{
    void* p = MALLOC(8);
    EXPECT_EQ(REALLOC(p, 0, false), nullptr);
    EXPECT_EQ(p, nullptr);
}

TEST(Memory, MemcpyCopiesWhenTheDestinationIsLargeEnough)
{
    struct Case
    {
        size_t destSize;
        size_t count;
    } cases[] = {{8, 8}, {9, 8}, {16, 1}, {8, 0}};
    const unsigned char src[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const Case& c : cases)
    {
        unsigned char dest[16];
        memset(dest, 0xAA, sizeof dest);
        EXPECT_EQ(velmo_memcpy(dest, c.destSize, src, c.count), dest);
        for (size_t i = 0; i < sizeof dest; ++i)
            EXPECT_EQ(dest[i], i < c.count ? src[i] : 0xAA)
                << "destSize " << c.destSize << " count " << c.count;
    }
    // A count of 0 touches nothing, not even through null pointers.
    EXPECT_EQ(velmo_memcpy(nullptr, 0, nullptr, 0), nullptr);
}

TEST_F(MemoryDeathTest, MemcpyIntoTooSmallDestinationEndsTheProcessWithoutOverrun)
{
    // The destination is an exact-size heap block: any byte written past it would be reported by
    // AddressSanitizer (a different exit) instead of the fatal report below.
    const auto copyNine = []
    {
        auto* dest = static_cast<unsigned char*>(malloc(8));
        const unsigned char src[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        velmo_memcpy(dest, 8, src, 9);
        free(dest);
    };
    EXPECT_EXIT(
        copyNine(), ::testing::KilledBySignal(SIGABRT),
        "TABORT called at .*Memory.cpp:[0-9]+ in .*velmo_memcpy.*: \n\nin_destSize = 8 < 9 = in_size_toCopy\n"
        ".*Current stack trace:.*Modules loaded in current process:.*<END OF MODULE LIST>");
}

TEST_F(MemoryDeathTest, MemcpyWithHugeCountEndsTheProcess)
{
    char dest[4];
    EXPECT_EXIT(velmo_memcpy(dest, sizeof dest, "abc", SIZE_MAX), ::testing::KilledBySignal(SIGABRT),
                "in_destSize = 4 < 18446744073709551615 = in_size_toCopy");
}

TEST(Memory, MemmoveHandlesOverlap)
{
    char text[] = "abcdefgh";
    velmo_memmove(text + 2, sizeof text - 2, text, 6);
    EXPECT_STREQ(text, "ababcdef");
    velmo_memmove(text, sizeof text, text + 2, 6);
    EXPECT_STREQ(text, "abcdefef");
}

TEST_F(MemoryDeathTest, MemmoveChecksSizeAndPointers)
{
    char dest[4];
    EXPECT_EXIT(velmo_memmove(dest, sizeof dest, "abcdef", 5), ::testing::KilledBySignal(SIGABRT),
                "out_dest=0x[0-9a-f]+ in_src=0x[0-9a-f]+ in_sizeToCopy=5 in_destSize=4");
    EXPECT_EXIT(velmo_memmove(nullptr, 4, "abc", 1), ::testing::KilledBySignal(SIGABRT),
                "out_dest=\\(nil\\) in_src=0x[0-9a-f]+ in_sizeToCopy=1 in_destSize=4");
    EXPECT_EXIT(velmo_memmove(dest, 4, nullptr, 0), ::testing::KilledBySignal(SIGABRT), "in_src=\\(nil\\)");
}

TEST(Memory, MallocaUsesTheObjectForSmallRequestsAndTheHeapForLarge)
{
    struct Case
    {
        size_t size;
        uint32_t marker;
    } cases[] = {{0, _malloca_stack_marker},
                 {1016, _malloca_stack_marker},
                 {1017, _malloca_heap_marker},
                 {100000, _malloca_heap_marker}};
    for (const Case& c : cases)
    {
        Malloca block(c.size);
        ASSERT_NE(block.get(), nullptr);
        EXPECT_EQ(_getMallocaType(block.get()), c.marker) << c.size;
        memset(block.get(), 0x11, c.size);
    }
}

TEST_F(MemoryDeathTest, CorruptedMallocaHeaderEndsTheProcess)
{
    alignas(8) unsigned char block[16] = {};
    EXPECT_EXIT(
        _getMallocaType(block + 8), ::testing::KilledBySignal(SIGABRT),
        "Assertion failed: \\(_malloca_heap_marker == type\\) \\|\\| \\(_malloca_stack_marker == type\\)");
}
} // namespace
} // namespace MemoryTestFile
