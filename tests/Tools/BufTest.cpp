#include "Tools/Buf.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace BufTestFile
{
using namespace Velmo;

namespace
{
class BufDeathTest : public ::testing::Test
{
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

std::string Unread(const buf* my)
{
    return std::string(reinterpret_cast<const char*>(buf_data(my)), buf_len(my));
}

buf* Printf(buf* my, const char* format, ...) __attribute__((format(printf, 2, 3)));
buf* Printf(buf* my, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    buf* result = buf_vprintf(my, format, args);
    va_end(args);
    return result;
}

TEST(Buf, FitGrowsToPowersOfTwoFromEight)
{
    struct Case
    {
        size_t put;
        size_t n;
        size_t capacity;
    } cases[] = {{0, 1, 8},       {0, 8, 8},        {0, 9, 16},     {4, 5, 16},
                 {0, 1024, 1024}, {1000, 25, 2048}, {0, 3000, 4096}};
    for (const Case& c : cases)
    {
        buf b{};
        if (c.put)
        {
            _buf_fit(&b, c.put);
            buf_gain(&b, c.put);
        }
        _buf_fit(&b, c.n);
        EXPECT_EQ(b.size, c.capacity) << "put " << c.put << " n " << c.n;
        EXPECT_GE(b.size - b.put, c.n);
        buf_release(&b);
    }
}

TEST(Buf, FitCompactsUnreadBytesBeforeGrowing)
{
    buf b{};
    buf_append(&b, "0123456789", 10); // capacity 16
    ASSERT_EQ(b.size, 16u);
    buf_lose(&b, 3);
    _buf_fit(&b, 12); // 6 free after put: must compact (then 9 free) and grow
    EXPECT_EQ(b.get, 0u);
    EXPECT_EQ(b.put, 7u);
    EXPECT_EQ(Unread(&b), "3456789");
    EXPECT_GE(b.size - b.put, 12u);
    buf_release(&b);
}

TEST(Buf, FitOnMappedBufferThrowsOnlyWhenItMustGrow)
{
    unsigned char storage[32];
    buf b{};
    buf_map(&b, storage, sizeof storage);
    EXPECT_NO_THROW(_buf_fit(&b, 32));
    buf_gain(&b, 30);
    try
    {
        _buf_fit(&b, 3);
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(),
                     "Velmo::_buf_fit(): Cannot grow as size unalterable due to being set by buf_map*()");
    }
    EXPECT_EQ(b.data, storage);
    buf_release(&b);
    EXPECT_EQ(b.data, nullptr);
}

TEST(Buf, FitBeyondTheAddressSpaceThrowsBadAlloc)
{
    buf b{};
    buf_append(&b, "x", 1);
    EXPECT_THROW(_buf_fit(&b, SIZE_MAX), std::bad_alloc);
    EXPECT_THROW(_buf_fit(&b, (SIZE_MAX >> 1) + 1), std::bad_alloc);
    EXPECT_EQ(Unread(&b), "x");
    buf_release(&b);
}

TEST(Buf, MappedSourceAndGet)
{
    const char text[] = "abc";
    buf b{};
    buf_map_read(&b, text, 3);
    EXPECT_EQ(buf_len(&b), 3u);
    EXPECT_EQ(buf_get(&b), 'a');
    EXPECT_EQ(buf_get(&b), 'b');
    auto span = buf_span(&b);
    ASSERT_EQ(span.size(), 1u);
    EXPECT_EQ(span[0], 'c');
    buf_lose(&b, 1);
    EXPECT_EQ(buf_len(&b), 0u);
    buf_release(&b);
}

TEST_F(BufDeathTest, BoundsAreFatal)
{
    unsigned char storage[4];
    buf b{};
    buf_map(&b, storage, sizeof storage);
    EXPECT_EXIT(buf_gain(&b, 5), ::testing::KilledBySignal(SIGABRT),
                "Assertion failed: my->put \\+ n <= my->size");
    EXPECT_EXIT(buf_lose(&b, 1), ::testing::KilledBySignal(SIGABRT),
                "Assertion failed: my->get \\+ n <= my->put");
    EXPECT_EXIT(buf_get(&b), ::testing::KilledBySignal(SIGABRT), "Assertion failed: buf_leng\\(my\\)");
    buf_gain(&b, 4);
    EXPECT_EXIT(buf_gain(&b, SIZE_MAX), ::testing::KilledBySignal(SIGABRT), "my->put \\+ n <= my->size");
    EXPECT_EXIT(buf_lose(&b, SIZE_MAX), ::testing::KilledBySignal(SIGABRT), "my->get \\+ n <= my->put");
}

TEST(Buf, CompactMovesUnreadBytes)
{
    buf b{};
    buf_append(&b, "hello world", 11);
    buf_compact(&b); // get 0: nothing
    EXPECT_EQ(Unread(&b), "hello world");
    buf_lose(&b, 6);
    buf_compact(&b);
    EXPECT_EQ(b.get, 0u);
    EXPECT_EQ(b.put, 5u);
    EXPECT_EQ(Unread(&b), "world");
    buf_lose(&b, 5);
    buf_compact(&b);
    EXPECT_EQ(b.put, 0u);
    buf_release(&b);
}

// Texts around every boundary of the automatic storage, the 1024-byte reservation and the formatter's retry.
TEST(Buf, VprintfFormatsTextsOfAnyLengthExactly)
{
    const size_t lengths[] = {0,    1,    1015, 1016, 1017,  1023,          1024,
                              1025, 2047, 2048, 3000, 65536, (1u << 20) + 3};
    for (size_t length : lengths)
    {
        std::string text(length, 'x');
        for (size_t i = 0; i < length; ++i)
            text[i] = static_cast<char>('a' + i % 26);

        AutoBuf<> automatic;
        Printf(automatic, "%s", text.c_str());
        EXPECT_EQ(automatic->put, length);
        EXPECT_EQ(Unread(automatic), text) << length;
        EXPECT_EQ(automatic->data[automatic->put], '\0');
        if (length < 1016)
        {
            EXPECT_EQ(automatic->flag, _BUF_STACK) << "a short text must stay in the automatic storage";
        }
        else
        {
            EXPECT_EQ(automatic->flag, 0);
            EXPECT_EQ(automatic->size & (automatic->size - 1), 0u) << "capacity is a power of two";
        }

        buf heap{};
        Printf(&heap, "<%s|%d>", text.c_str(), 42);
        EXPECT_EQ(Unread(&heap), "<" + text + "|42>");
        buf_release(&heap);
    }
}

TEST(Buf, VprintfOf3000CharactersMovesAutomaticBufferToHeap)
{
    AutoBuf<> b;
    std::string text(3000, 'q');
    Printf(b, "%s", text.c_str());
    EXPECT_EQ(b->put, 3000u);
    EXPECT_EQ(b->flag & _BUF_STACK, 0);
    EXPECT_EQ(b->size, 4096u);
}

TEST(Buf, VprintfAppendsAfterUnreadBytesAndAcrossManyCalls)
{
    buf b{};
    std::string expected;
    for (int i = 0; i < 2000; ++i)
    {
        Printf(&b, "%d,", i);
        expected += std::to_string(i) + ",";
        if (i % 100 == 99)
        {
            buf_lose(&b, 3);
            expected.erase(0, 3);
        }
    }
    EXPECT_EQ(Unread(&b), expected);
    buf_release(&b);
}

TEST(Buf, VprintfIntoMappedBuffer)
{
    char storage[16];
    buf b{};
    buf_map(&b, storage, sizeof storage);
    Printf(&b, "%s", "short");
    EXPECT_EQ(Unread(&b), "short");
    EXPECT_THROW(Printf(&b, "%s", "much too long for the rest"), std::runtime_error);
    EXPECT_EQ(Unread(&b), "short");
}

TEST(Buf, VprintfKeepsErrnoForPercentM)
{
    buf b{};
    errno = ENOENT;
    Printf(&b, "%m");
    EXPECT_EQ(Unread(&b), strerror(ENOENT));
    EXPECT_EQ(errno, ENOENT);
    buf_release(&b);
}

TEST(Buf, ReleaseKeepsErrnoAndFreesByFlags)
{
    // Heap storage, automatic storage moved to the heap, a heap block with a marker header, and mapped
    // storage.
    buf heap{};
    buf_append(&heap, "abc", 3);
    errno = EILSEQ;
    buf_release(&heap);
    EXPECT_EQ(errno, EILSEQ);
    EXPECT_EQ(heap.data, nullptr);
    EXPECT_EQ(heap.size, 0u);
    EXPECT_EQ(heap.put, 0u);

    buf marked{};
    marked.data = static_cast<unsigned char*>(_malloca_heap(64));
    marked.size = 64;
    marked.flag = _BUF_STACK;
    buf_append(&marked, "abc", 3);
    EXPECT_EQ(marked.flag, _BUF_STACK);
    buf_release(&marked); // LeakSanitizer reports the block if it is not freed

    {
        AutoBuf<516> automatic;
        EXPECT_EQ(automatic->size, 508u);
        Printf(automatic, "%0600d", 1);
        EXPECT_EQ(automatic->flag, 0);
    }
}
} // namespace
} // namespace BufTestFile
