#include "Support/VelmoPrintf.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace VelmoPrintfTestFile
{
using namespace Velmo::Support;

namespace
{
int CallVsnprintf(char* out_buffer, size_t in_size, size_t in_count, const char* in_format, ...)
    __attribute__((format(printf, 4, 5)));
int CallVsnprintf(char* out_buffer, size_t in_size, size_t in_count, const char* in_format, ...)
{
    va_list args;
    va_start(args, in_format);
    const int result = velmo_vsnprintf(out_buffer, in_size, in_count, in_format, args);
    va_end(args);
    return result;
}

int CallVfprintf(FILE* in_stream, const char* in_format, ...) __attribute__((format(printf, 2, 3)));
int CallVfprintf(FILE* in_stream, const char* in_format, ...)
{
    va_list args;
    va_start(args, in_format);
    const int result = velmo_vfprintf(in_stream, in_format, args);
    va_end(args);
    return result;
}
} // namespace

TEST(VelmoPrintfTest, SprintfCases)
{
    struct Case
    {
        size_t size;
        const char* text;
        int result;
        const char* written;
    };
    const Case cases[] = {
        {4, "0123456789", -1, "012"}, // truncated: 3 characters and NUL
        {10, "0123456789", -1, "012345678"},
        {11, "0123456789", 10, "0123456789"}, // exactly fits with its NUL
        {64, "0123456789", 10, "0123456789"},
        {1, "0123456789", -1, ""},
        {1, "", 0, ""},
    };
    for (const Case& c : cases)
    {
        char buffer[80];
        std::memset(buffer, 'X', sizeof buffer);
        EXPECT_EQ(c.result, velmo_sprintf(buffer, c.size, "%s", c.text)) << c.size;
        EXPECT_STREQ(c.written, buffer) << c.size;
        EXPECT_EQ('X', buffer[c.size]) << "wrote past the buffer, size " << c.size;
    }
}

TEST(VelmoPrintfTest, ZeroSizeWritesNothing)
{
    char buffer[4] = {'A', 'B', 'C', 'D'};
    EXPECT_EQ(-1, velmo_sprintf(buffer, 0, "%s", "text"));
    EXPECT_EQ(0, std::memcmp(buffer, "ABCD", 4));
}

TEST(VelmoPrintfTest, FormatsNumbers)
{
    char buffer[32];
    EXPECT_EQ(19, velmo_sprintf(buffer, sizeof buffer, "%.4d-%.2u-%.2u %.2u:%.2u:%.2u", 2024, 2u, 29u, 23u,
                                5u, 9u));
    EXPECT_STREQ("2024-02-29 23:05:09", buffer);
}

TEST(VelmoPrintfTest, VsnprintfHonoursCount)
{
    char buffer[16];
    std::memset(buffer, 'X', sizeof buffer);
    // A count not below the size: nothing written.
    EXPECT_EQ(-1, CallVsnprintf(buffer, 8, 8, "%s", "abc"));
    EXPECT_EQ('X', buffer[0]);
    EXPECT_EQ(-1, CallVsnprintf(buffer, 8, 100, "%s", "abc"));
    EXPECT_EQ('X', buffer[0]);

    EXPECT_EQ(3, CallVsnprintf(buffer, 8, 7, "%s", "abc"));
    EXPECT_STREQ("abc", buffer);

    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_EQ(-1, CallVsnprintf(buffer, 16, 4, "%s", "abcdefgh"));
    EXPECT_STREQ("abcd", buffer);
    EXPECT_EQ('X', buffer[5]);

    EXPECT_EQ(4, CallVsnprintf(buffer, 16, 4, "%s", "wxyz"));
    EXPECT_STREQ("wxyz", buffer);
}

TEST(VelmoPrintfTest, VfprintfWritesToTheStream)
{
    FILE* stream = std::tmpfile();
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ(9, CallVfprintf(stream, "%s=%d", "value", 123));
    std::rewind(stream);
    char buffer[32] = {};
    ASSERT_NE(nullptr, std::fgets(buffer, sizeof buffer, stream));
    EXPECT_STREQ("value=123", buffer);
    std::fclose(stream);
}
} // namespace VelmoPrintfTestFile
