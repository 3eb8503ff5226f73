#include "Support/BinaryHex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace BinaryHexTestFile
{
using namespace Velmo::Support;

TEST(BinaryHexTest, FromBinaryHexInOrderAndReversed)
{
    unsigned char bytes[4] = {};
    EXPECT_TRUE(FromBinaryHex("0aFf10e7", 8, bytes, false));
    const unsigned char inOrder[] = {0x0A, 0xFF, 0x10, 0xE7};
    EXPECT_EQ(0, std::memcmp(inOrder, bytes, 4));

    EXPECT_TRUE(FromBinaryHex("12345678", 8, bytes, true));
    const unsigned char reversed[] = {0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(0, std::memcmp(reversed, bytes, 4));

    EXPECT_TRUE(FromBinaryHex("", 0, bytes, false));
}

TEST(BinaryHexTest, FromBinaryHexStopsAtTheFirstBadPair)
{
    unsigned char bytes[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_FALSE(FromBinaryHex("01 2gg45", 8, bytes, false));
    EXPECT_EQ(0x01, bytes[0]);
    EXPECT_EQ(0xEE, bytes[1]);
    EXPECT_EQ(0xEE, bytes[2]);

    for (const char* bad : {"0g", "g0", "-1", "0x", "  "})
        EXPECT_FALSE(FromBinaryHex(bad, 2, bytes, false)) << bad;
}

TEST(BinaryHexTest, ConvertBinaryToHexChars)
{
    const unsigned char bytes[] = {0x00, 0x9F, 0xA0, 0xFF};
    char text[9];
    std::memset(text, '#', sizeof text);
    ConvertBinaryToHexChars(bytes, 4, text, false);
    EXPECT_EQ("009FA0FF#", std::string(text, 9)); // no NUL written
    ConvertBinaryToHexChars(bytes, 4, text, true);
    EXPECT_EQ("FFA09F00", std::string(text, 8));
    ToBinaryHex(bytes, 2, text, false);
    EXPECT_EQ("009F", std::string(text, 4));
}

TEST(BinaryHexDeathTest, BadArgumentsAreFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    unsigned char bytes[2];
    char text[4];
    EXPECT_DEATH(FromBinaryHex(nullptr, 2, bytes, false), "Assertion Failed: in_source");
    EXPECT_DEATH(FromBinaryHex("00", 2, nullptr, false), "Assertion Failed: in_target");
    EXPECT_DEATH(FromBinaryHex("000", 3, bytes, false), "Assertion Failed: 0 == \\(in_sourceLength % 2\\)");
    EXPECT_DEATH(ToBinaryHex(nullptr, 1, text, false), "Assertion Failed: in_source");
    EXPECT_DEATH(ToBinaryHex(bytes, 1, nullptr, false), "Assertion Failed: in_target");
}
} // namespace BinaryHexTestFile
