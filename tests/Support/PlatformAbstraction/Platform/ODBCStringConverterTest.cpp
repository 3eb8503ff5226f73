#include "PlatformTestUtils.h"

#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/ODBCStringConverter.h"
#include "Support/PlatformAbstraction/WStringTestUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Velmo::Support;
using namespace Velmo::Support::Test;

namespace
{
// Splits UTF-16 text into its characters (a surrogate pair is one).
std::vector<std::u16string> Characters(const std::u16string& in_text)
{
    std::vector<std::u16string> characters;
    for (std::size_t i = 0; i < in_text.size(); ++i)
    {
        std::size_t width =
            ((in_text[i] >= 0xD800) && (in_text[i] <= 0xDBFF) && (i + 1 < in_text.size())) ? 2 : 1;
        characters.push_back(in_text.substr(i, width));
        i += width - 1;
    }
    return characters;
}

// Sets the driver-manager encoding for one converter and puts it back afterwards.
class ODBCStringConverterTest : public ::testing::TestWithParam<EncodingType>
{
  protected:
    void SetUp() override
    {
        m_encoding.emplace(GetParam());
        m_converter = std::make_unique<ODBCStringConverter>();
        m_unit = EncodingInfo::GetNumBytesInCodeUnit(GetParam());
    }

    // Destroyed in reverse order: the converter goes before the encoding is put back.
    ScopedPlatform m_platform;
    std::optional<ScopedDriverManagerEncoding> m_encoding;
    std::unique_ptr<ODBCStringConverter> m_converter;
    std::int32_t m_unit = 2;
};

constexpr unsigned char GUARD = 0xFF;
} // namespace

// Every buffer size from 0 up: the output is the longest prefix of whole characters that leaves room for the
// terminator, the terminator follows it, the length and the truncation flag say so, and nothing is written
// past the buffer.
TEST_P(ODBCStringConverterTest, TruncatesOnWholeCharacters)
{
    const std::u16string texts[] = {u"a\u00E9\u20AC\U0001F600b", u"\U0001F600\U0001F600", u"xyz",
                                    u"\u00E9\u00E9\u00E9\u00E9"};
    for (const std::u16string& text : texts)
    {
        const std::vector<std::u16string> characters = Characters(text);
        const std::vector<unsigned char> full = IcuEncode(text, GetParam());
        for (std::int32_t bufferBytes = 0; bufferBytes <= static_cast<std::int32_t>(full.size()) + 2 * m_unit;
             ++bufferBytes)
        {
            SCOPED_TRACE(::testing::Message()
                         << "buffer " << bufferBytes << " bytes, text of " << text.size() << " units");
            // The expected prefix.
            std::u16string prefix;
            std::vector<unsigned char> expected;
            bool expectTruncated = false;
            for (const std::u16string& character : characters)
            {
                const std::vector<unsigned char> next = IcuEncode(prefix + character, GetParam());
                if (static_cast<std::int32_t>(next.size()) + m_unit > bufferBytes)
                {
                    expectTruncated = true;
                    break;
                }
                prefix += character;
                expected = next;
            }
            if (bufferBytes < m_unit)
                expectTruncated = true;

            std::vector<unsigned char> buffer(static_cast<std::size_t>(bufferBytes) + 16, GUARD);
            bool truncated = false;
            const std::int32_t written = m_converter->ConvertWStringToSQLWCHARString(
                U16(text), buffer.data(), bufferBytes, true, truncated);

            EXPECT_EQ(expectTruncated, truncated);
            if (bufferBytes < m_unit)
            {
                EXPECT_EQ(0, written);
                EXPECT_TRUE(
                    std::all_of(buffer.begin(), buffer.end(), [](unsigned char b) { return GUARD == b; }));
                continue;
            }
            ASSERT_EQ(static_cast<std::int32_t>(expected.size()), written);
            EXPECT_EQ(expected, Bytes(buffer.data(), expected.size()));
            for (std::int32_t i = 0; i < m_unit; ++i)
                EXPECT_EQ(0, buffer[expected.size() + static_cast<std::size_t>(i)]);
            for (std::size_t i = static_cast<std::size_t>(bufferBytes); i < buffer.size(); ++i)
                ASSERT_EQ(GUARD, buffer[i]) << "byte " << i << " written past the buffer";

            // The same call with the length in characters reports characters.
            if (0 == bufferBytes % m_unit)
            {
                std::vector<unsigned char> again(static_cast<std::size_t>(bufferBytes), GUARD);
                bool truncatedAgain = false;
                const std::int32_t units = m_converter->ConvertWStringToSQLWCHARString(
                    U16(text), again.data(), bufferBytes / m_unit, false, truncatedAgain);
                EXPECT_EQ(written / m_unit, units);
                EXPECT_EQ(truncated, truncatedAgain);
                EXPECT_EQ(Bytes(buffer.data(), static_cast<std::size_t>(written)),
                          Bytes(again.data(), static_cast<std::size_t>(written)));
            }
        }
    }
}

// A truncated conversion leaves state in the shared converter; the next conversion starts clean.
TEST_P(ODBCStringConverterTest, NextConversionAfterTruncationIsClean)
{
    // Room for one of the two characters.
    const std::int32_t room = static_cast<std::int32_t>(IcuEncode(u"\U0001F600", GetParam()).size()) + m_unit;
    std::vector<unsigned char> small(static_cast<std::size_t>(room), GUARD);
    bool truncated = false;
    m_converter->ConvertWStringToSQLWCHARString(U16(u"\U0001F600\U0001F600"), small.data(), room, true,
                                                truncated);
    EXPECT_TRUE(truncated);

    const std::vector<unsigned char> expected = IcuEncode(u"ok", GetParam());
    std::vector<unsigned char> buffer(64, GUARD);
    const std::int32_t written =
        m_converter->ConvertWStringToSQLWCHARString(U16(u"ok"), buffer.data(), 64, true, truncated);
    EXPECT_FALSE(truncated);
    ASSERT_EQ(static_cast<std::int32_t>(expected.size()), written);
    EXPECT_EQ(expected, Bytes(buffer.data(), expected.size()));
}

TEST_P(ODBCStringConverterTest, NullStringWritesTerminatorOnly)
{
    std::vector<unsigned char> buffer(16, GUARD);
    bool truncated = true;
    EXPECT_EQ(
        0, m_converter->ConvertWStringToSQLWCHARString(velmo_wstring(), buffer.data(), 16, true, truncated));
    EXPECT_FALSE(truncated);
    for (std::int32_t i = 0; i < m_unit; ++i)
        EXPECT_EQ(0, buffer[static_cast<std::size_t>(i)]);
    EXPECT_EQ(GUARD, buffer[static_cast<std::size_t>(m_unit)]);
}

TEST_P(ODBCStringConverterTest, LengthAsSQLWCHARString)
{
    const velmo_wstring text = U16(u"a\u00E9\U0001F600");
    const std::int32_t bytes = static_cast<std::int32_t>(IcuEncode(u"a\u00E9\U0001F600", GetParam()).size());
    EXPECT_EQ(bytes, m_converter->GetLengthAsSQLWCHARString(text, true));
    EXPECT_EQ(bytes / m_unit, m_converter->GetLengthAsSQLWCHARString(text, false));
    EXPECT_EQ(0, m_converter->GetLengthAsSQLWCHARString(velmo_wstring(), true));
    EXPECT_EQ(0, m_converter->GetLengthAsSQLWCHARString(velmo_wstring::GetEmptyString(), false));
}

// Reading SQLWCHAR text: whole length or up to the first zero unit, characters or bytes, NTS.
TEST_P(ODBCStringConverterTest, ReadsSQLWCHARText)
{
    std::vector<unsigned char> input = IcuEncode(u"A", GetParam());
    input.resize(input.size() + static_cast<std::size_t>(m_unit), 0);
    const std::vector<unsigned char> tail = IcuEncode(u"\u00E9B", GetParam());
    input.insert(input.end(), tail.begin(), tail.end());
    const std::int32_t totalBytes = static_cast<std::int32_t>(input.size());

    velmo_wstring out;
    m_converter->ConvertSQLWCHARCharsToWString(input.data(), totalBytes, true, out, false);
    EXPECT_EQ(U16(u"A"), out);
    m_converter->ConvertSQLWCHARCharsToWString(input.data(), totalBytes, true, out, true);
    EXPECT_EQ(U16(std::u16string(u"A\0\u00E9B", 4)), out);
    m_converter->ConvertSQLWCHARCharsToWString(input.data(), totalBytes / m_unit, false, out, true);
    EXPECT_EQ(U16(std::u16string(u"A\0\u00E9B", 4)), out);

    std::vector<unsigned char> terminated = IcuEncode(u"x\u00E9\U0001F600", GetParam());
    terminated.resize(terminated.size() + static_cast<std::size_t>(m_unit), 0);
    m_converter->ConvertSQLWCHARCharsToWString(terminated.data(), VELMO_NTS, false, out, false);
    EXPECT_EQ(U16(u"x\u00E9\U0001F600"), out);

    m_converter->ConvertSQLWCHARCharsToWString(input.data(), 0, false, out, false);
    EXPECT_FALSE(out.IsNull());
    EXPECT_TRUE(out.IsEmpty());
    m_converter->ConvertSQLWCHARCharsToWString(nullptr, 5, false, out, false);
    EXPECT_TRUE(out.IsNull());

    EXPECT_EQ("InvalidStrOrBuffLen",
              KeyOfThrown(
                  [&] { m_converter->ConvertSQLWCHARCharsToWString(input.data(), -5, false, out, false); }));
    if (1 < m_unit)
    {
        EXPECT_EQ("StrByteAlignErr", KeyOfThrown(
                                         [&] {
                                             m_converter->ConvertSQLWCHARCharsToWString(
                                                 input.data(), m_unit + 1, true, out, false);
                                         }));
    }
}

TEST_P(ODBCStringConverterTest, MaxBufferLengthOfNarrowText)
{
    const std::int64_t cp = EncodingInfo::GetMaxBytesInCodePoint(GetParam());
    const std::int64_t units = EncodingInfo::GetMaxCodeUnitsInCodePoint(GetParam());
    EXPECT_EQ(11 * cp, m_converter->GetSQLCHARToSQLWCHARMaxBufferLength("0123456789", 10, true, true));
    EXPECT_EQ(10 * units,
              m_converter->GetSQLCHARToSQLWCHARMaxBufferLength("0123456789", VELMO_NTS, false, false));
    EXPECT_EQ("InvalidNullParam",
              KeyOfThrown([&] { m_converter->GetSQLCHARToSQLWCHARMaxBufferLength(nullptr, 1, true, true); }));
    EXPECT_EQ("InvalidStrOrBuffLen",
              KeyOfThrown([&] { m_converter->GetSQLCHARToSQLWCHARMaxBufferLength("x", -7, true, true); }));
}

INSTANTIATE_TEST_SUITE_P(DriverManagerEncodings, ODBCStringConverterTest,
                         ::testing::Values(ENC_UTF16_LE, ENC_UTF8, ENC_UTF32_LE),
                         [](const ::testing::TestParamInfo<EncodingType>& in_info)
                         {
                             return std::string(ENC_UTF16_LE == in_info.param ? "UTF16LE"
                                                : ENC_UTF8 == in_info.param   ? "UTF8"
                                                                              : "UTF32LE");
                         });

// The lengths given for UTF-16LE: ABC into 8, 6 and 0 bytes.
TEST(ODBCStringConverterCases, Utf16BufferSizes)
{
    ScopedPlatform platform;
    ScopedDriverManagerEncoding encoding(ENC_UTF16_LE);
    ODBCStringConverter converter;

    struct Case
    {
        std::int32_t bufferBytes;
        std::int32_t result;
        bool truncated;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        {8, 6, false, {'A', 0, 'B', 0, 'C', 0, 0, 0}},
        {6, 4, true, {'A', 0, 'B', 0, 0, 0}},
        {0, 0, true, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<unsigned char> buffer(8, GUARD);
        bool truncated = !c.truncated;
        EXPECT_EQ(c.result, converter.ConvertWStringToSQLWCHARString(velmo_wstring("ABC"), buffer.data(),
                                                                     c.bufferBytes, true, truncated));
        EXPECT_EQ(c.truncated, truncated);
        EXPECT_EQ(c.bytes, Bytes(buffer.data(), c.bytes.size()));
        for (std::size_t i = static_cast<std::size_t>(c.bufferBytes); i < buffer.size(); ++i)
            EXPECT_EQ(GUARD, buffer[i]);
    }
    // Same in characters: 4 characters of room.
    std::vector<unsigned char> buffer(8, GUARD);
    bool truncated = true;
    EXPECT_EQ(3, converter.ConvertWStringToSQLWCHARString(velmo_wstring("ABC"), buffer.data(), 4, false,
                                                          truncated));
    EXPECT_FALSE(truncated);

    EXPECT_EQ("ICUBadInputLength", KeyOfThrown(
                                       [&] {
                                           converter.ConvertWStringToSQLWCHARString(
                                               velmo_wstring("ABC"), buffer.data(), -4, false, truncated);
                                       }));

    // VELMO_NTS: the room is the text already in the buffer.
    const char16_t existing[] = u"WXYZ";
    char16_t target[5];
    std::memcpy(target, existing, sizeof(target));
    EXPECT_EQ(3, converter.ConvertWStringToSQLWCHARString(velmo_wstring("ABCDEF"), target, VELMO_NTS, false,
                                                          truncated));
    EXPECT_TRUE(truncated);
    EXPECT_EQ(std::u16string(u"ABC"), std::u16string(target));

    EXPECT_EQ(2, converter.GetLengthAsSQLWCHARString(U16(u"\U0001F600"), false));
    EXPECT_EQ(4, converter.GetLengthAsSQLWCHARString(U16(u"\U0001F600"), true));
    EXPECT_EQ(44, converter.GetSQLCHARToSQLWCHARMaxBufferLength("0123456789", 10, true, true));
}

TEST(ODBCStringConverterCases, Utf8NeverSplitsACharacter)
{
    ScopedPlatform platform;
    ScopedDriverManagerEncoding encoding(ENC_UTF8);
    ODBCStringConverter converter;
    unsigned char buffer[4] = {GUARD, GUARD, GUARD, GUARD};
    bool truncated = false;
    EXPECT_EQ(0, converter.ConvertWStringToSQLWCHARString(U16(u"\u00E9"), buffer, 2, true, truncated));
    EXPECT_TRUE(truncated);
    EXPECT_EQ(0, buffer[0]);
    EXPECT_EQ(GUARD, buffer[1]);

    EXPECT_EQ(4, converter.GetLengthAsSQLWCHARString(U16(u"\U0001F600"), true));

    // A lone lead surrogate at the end is substituted, not dropped.
    unsigned char out[16] = {};
    const std::int32_t written = converter.ConvertWStringToSQLWCHARString(U16(std::u16string(u"a\xD83D", 2)),
                                                                          out, 16, true, truncated);
    EXPECT_FALSE(truncated);
    EXPECT_GT(written, 1);
    EXPECT_EQ('a', out[0]);
}

TEST(ODBCStringConverterCases, Utf32CountsCharacters)
{
    ScopedPlatform platform;
    ScopedDriverManagerEncoding encoding(ENC_UTF32_LE);
    ODBCStringConverter converter;
    EXPECT_EQ(1, converter.GetLengthAsSQLWCHARString(U16(u"\U0001F600"), false));
    std::uint32_t buffer[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    bool truncated = true;
    EXPECT_EQ(2, converter.ConvertWStringToSQLWCHARString(U16(u"\U0001F600x"), buffer, 3, false, truncated));
    EXPECT_FALSE(truncated);
    EXPECT_EQ(0x1F600u, buffer[0]);
    EXPECT_EQ(static_cast<std::uint32_t>('x'), buffer[1]);
    EXPECT_EQ(0u, buffer[2]);
}

TEST(ODBCStringConverterCases, ReadsNarrowText)
{
    ScopedPlatform platform;
    ODBCStringConverter& converter = *platform->GetODBCStringConverter();
    velmo_wstring out;
    converter.ConvertSQLCHARCharsToWString("caf\xC3\xA9 au lait", ENC_UTF8, 5, false, out);
    EXPECT_EQ(U16(u"caf\u00E9"), out);
    converter.ConvertSQLCHARCharsToWString("caf\xE9", ENC_LATIN1, VELMO_NTS, true, out);
    EXPECT_EQ(U16(u"caf\u00E9"), out);
    converter.ConvertSQLCHARCharsToWString("", ENC_UTF8, VELMO_NTS, true, out);
    EXPECT_FALSE(out.IsNull());
    EXPECT_TRUE(out.IsEmpty());
    converter.ConvertSQLCHARCharsToWString(nullptr, ENC_UTF8, 3, true, out);
    EXPECT_TRUE(out.IsNull());
    EXPECT_EQ("InvalidStrOrBuffLen",
              KeyOfThrown([&] { converter.ConvertSQLCHARCharsToWString("abc", ENC_UTF8, -2, true, out); }));
    // Without an encoding: the application encoding.
    converter.ConvertSQLCHARCharsToWString("plain", VELMO_NTS, true, out);
    EXPECT_EQ(velmo_wstring("plain"), out);
    EXPECT_EQ(platform->GetODBCStringConverter(), &converter);
}
