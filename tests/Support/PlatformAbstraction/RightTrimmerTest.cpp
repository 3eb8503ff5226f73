// Trailing-blank removal for every kind of encoding.

#include "Support/PlatformAbstraction/RightTrimmer.h"
#include "Support/PlatformAbstraction/WStringTestUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>

namespace RightTrimmerTestFile
{
using namespace Velmo::Support;
using namespace Velmo::Support::Test;

namespace
{
struct TrimCase
{
    EncodingType m_encoding;
    std::string m_bytes;
    std::uint32_t m_expectedLength;
};

TEST(RightTrimmerTest, StatelessKindsWorkInPlace)
{
    using namespace std::string_literals;
    const TrimCase cases[] = {
        {ENC_UTF8, "ab \t "s, 2},
        {ENC_UTF8, "   "s, 0},
        {ENC_UTF8, "ab"s, 2},
        // Only 0x20 and 0x09 are blanks: U+00A0 stays.
        {ENC_UTF8, "a\xC2\xA0"s, 3},
        {ENC_UTF8, "a\n"s, 2},
        {ENC_LATIN1, "a\xA0 "s, 2},
        {ENC_CP1252, " a "s, 2},
        {ENC_UTF16_LE, "a\0 \0\t\0"s, 2},
        // An odd length first drops the last byte.
        {ENC_UTF16_LE, " \0 \0 \0x"s, 0},
        // A unit whose other byte is not zero is no blank.
        {ENC_UTF16_LE, "a\0 \x01"s, 4},
        {ENC_UTF16_BE, "\0a\0 \0\t"s, 2},
        {ENC_UTF16_BE, "\0a \0"s, 4},
        {ENC_UTF32_LE, "a\0\0\0 \0\0\0"s, 4},
        {ENC_UTF32_LE, "a\0\0\0 \0\0\0\t\0\0"s, 4},
        {ENC_UTF32_BE, "\0\0\0a\0\0\0 "s, 4},
        {ENC_UTF32_BE, "\0\0\0a\0\0\x01 "s, 8},
    };
    for (const TrimCase& c : cases)
    {
        AutoPtr<RightTrimmer> trimmer = RightTrimmer::Create(c.m_encoding);
        const auto [data, length] =
            trimmer->RightTrim(c.m_bytes.data(), static_cast<std::uint32_t>(c.m_bytes.size()));
        EXPECT_EQ(c.m_bytes.data(), data) << c.m_encoding;
        EXPECT_EQ(c.m_expectedLength, length) << c.m_encoding << " " << c.m_bytes.size();
    }
}

TEST(RightTrimmerTest, NullAndEmptyInput)
{
    for (EncodingType encoding : {ENC_UTF8, ENC_UTF16_LE, ENC_UTF16_BE, ENC_UTF32_LE, ENC_UTF32_BE})
    {
        AutoPtr<RightTrimmer> trimmer = RightTrimmer::Create(encoding);
        EXPECT_EQ(RightTrimmer::Result(nullptr, 0), trimmer->RightTrim(nullptr, 5));
        const char bytes[] = "    ";
        EXPECT_EQ(RightTrimmer::Result(bytes, 0), trimmer->RightTrim(bytes, 0));
        EXPECT_EQ(RightTrimmer::Result(bytes, 0), trimmer->RightTrim(bytes, 1));
    }
}

// Encodings without a byte rule convert through the platform converter; EBCDIC's space is byte 0x40.
TEST(RightTrimmerTest, CopyingKindTrimsConvertedText)
{
    UseAppEncoding(&Utf8Source);
    IcuTestConverter converter;
    ScopedConverterInstall install(&converter);

    AutoPtr<RightTrimmer> ebcdic = RightTrimmer::Create(ENC_IBM037);
    const char abSpaces[] = {'\xC1', '\xC2', '\x40', '\x05', '\x40'}; // "AB", space, tab, space
    auto [data, length] = ebcdic->RightTrim(abSpaces, sizeof(abSpaces));
    ASSERT_EQ(2u, length);
    EXPECT_NE(static_cast<const void*>(abSpaces), data);
    EXPECT_EQ(0, std::memcmp(abSpaces, data, 2));

    // The buffer is reused and grows when needed.
    const char longer[] = {'\xC1', '\xC2', '\xC3', '\xC4', '\xC5', '\xC6', '\xC7', '\x40'};
    std::tie(data, length) = ebcdic->RightTrim(longer, sizeof(longer));
    ASSERT_EQ(7u, length);
    EXPECT_EQ(0, std::memcmp(longer, data, 7));
    std::tie(data, length) = ebcdic->RightTrim(abSpaces, 3);
    EXPECT_EQ(2u, length);
    std::tie(data, length) = ebcdic->RightTrim("\x40\x40", 2);
    EXPECT_EQ(0u, length);
    EXPECT_EQ(RightTrimmer::Result(nullptr, 0), ebcdic->RightTrim(nullptr, 3));

    AutoPtr<RightTrimmer> cesu = RightTrimmer::Create(ENC_CESU8);
    std::tie(data, length) = cesu->RightTrim("x \t ", 4);
    EXPECT_EQ(1u, length);

    AutoPtr<RightTrimmer> sjis = RightTrimmer::Create(ENC_SJIS);
    const char kanji[] = {'\x88', '\x9F', ' ', ' '}; // U+4E9C and two spaces
    std::tie(data, length) = sjis->RightTrim(kanji, sizeof(kanji));
    ASSERT_EQ(2u, length);
    EXPECT_EQ(0, std::memcmp(kanji, data, 2));
}

// The trimmed text may need more bytes than the input: ISO-2022-KR writes its escape header first, and an
// ill-formed byte becomes a longer substitute. The buffer grows to the converted length.
TEST(RightTrimmerTest, CopyingKindGrowsForLongerOutput)
{
    using namespace std::string_literals;
    UseAppEncoding(&Utf8Source);
    IcuTestConverter converter;
    ScopedConverterInstall install(&converter);

    const struct
    {
        EncodingType m_encoding;
        std::string m_bytes;
        std::string m_expected;
    } cases[] = {
        {ENC_ISO_2022_LOCALE_KO_VERSION_0, "a  "s, "\x1B$)Ca"s},
        {ENC_ISO_2022_LOCALE_KO_VERSION_0, "ab"s, "\x1B$)Cab"s},
        {ENC_CESU8, "\x80 "s, "\xEF\xBF\xBD"s},
        {ENC_CESU8, "\x80"s, "\xEF\xBF\xBD"s},
    };
    for (const auto& c : cases)
    {
        AutoPtr<RightTrimmer> trimmer = RightTrimmer::Create(c.m_encoding);
        for (int round = 0; round < 2; ++round)
        {
            const auto [data, length] =
                trimmer->RightTrim(c.m_bytes.data(), static_cast<std::uint32_t>(c.m_bytes.size()));
            EXPECT_EQ(c.m_expected, std::string(static_cast<const char*>(data), length))
                << c.m_encoding << " round " << round;
        }
    }
}

TEST(RightTrimmerDeathTest, CopyingKindNeedsThePlatformConverter)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(RightTrimmer::Create(ENC_IBM037), "m_converter");
}
} // namespace
} // namespace RightTrimmerTestFile
