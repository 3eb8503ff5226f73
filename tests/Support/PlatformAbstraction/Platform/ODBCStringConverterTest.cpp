#include "PlatformTestUtils.h"

#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/ODBCStringConverter.h"
#include "Support/PlatformAbstraction/WStringTestUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace ODBCStringConverterTestFile
{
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

namespace
{
// What a conversion into an application's SQLWCHAR buffer left: the value returned (or the key of what it
// threw), the truncation flag and every byte of the buffer and of the guard after it.
struct SqlwcharOutcome
{
    std::int32_t m_returned = 0;
    bool m_truncated = false;
    std::string m_thrown;
    std::vector<unsigned char> m_bytes;

    bool operator==(const SqlwcharOutcome&) const = default;
};

std::ostream& operator<<(std::ostream& io_stream, const SqlwcharOutcome& in_outcome)
{
    io_stream << "returned " << in_outcome.m_returned << ", truncated " << in_outcome.m_truncated;
    if (!in_outcome.m_thrown.empty())
        io_stream << ", threw " << in_outcome.m_thrown;
    io_stream << ", bytes";
    for (unsigned char byte : in_outcome.m_bytes)
        io_stream << ' ' << std::hex << static_cast<int>(byte) << std::dec;
    return io_stream;
}

// Bytes per code unit and the bytes of the longest character, of the encodings the differential test uses.
std::int64_t OracleUnit(EncodingType in_encoding)
{
    return ((ENC_UTF16_LE == in_encoding) || (ENC_UTF16_BE == in_encoding)) ? 2
           : (ENC_UTF8 == in_encoding)                                      ? 1
                                                                            : 4;
}
constexpr std::int64_t ORACLE_LONGEST_CHARACTER = 4;

// Byte length of the text before the first all-zero code unit.
std::int64_t OracleTerminatedLength(const unsigned char* in_buffer, std::int64_t in_unit)
{
    for (std::int64_t offset = 0;; offset += in_unit)
    {
        if (std::all_of(in_buffer + offset, in_buffer + offset + in_unit,
                        [](unsigned char b) { return 0 == b; }))
            return offset;
    }
}

// The reference: plain ICU, fed the whole text in one call up to the room for one more character, then one
// code unit at a time, each step that overflows taken back whole (with zeros up to the terminator's place),
// the end flushed so that a lone lead surrogate there is substituted; the terminator after the text.
SqlwcharOutcome IcuStepConversion(EncodingType in_encoding, const std::optional<std::u16string>& in_text,
                                  std::vector<unsigned char> io_buffer, std::int32_t in_bufferLength,
                                  bool in_isLengthInBytes)
{
    SqlwcharOutcome outcome;
    const std::int64_t unit = OracleUnit(in_encoding);
    const std::int64_t cp = ORACLE_LONGEST_CHARACTER;
    std::int64_t capacity = 0;
    if (0 == in_bufferLength)
    {
        outcome.m_truncated = true;
        outcome.m_bytes = io_buffer;
        return outcome;
    }
    if (VELMO_NTS == in_bufferLength)
        capacity = OracleTerminatedLength(io_buffer.data(), unit);
    else
        capacity = in_isLengthInBytes ? in_bufferLength : (in_bufferLength * unit);
    const std::int64_t length = in_text ? static_cast<std::int64_t>(in_text->size()) : 0;
    capacity = std::min(capacity, cp * (length + 1));
    if (capacity < unit)
    {
        outcome.m_truncated = true;
        outcome.m_bytes = io_buffer;
        return outcome;
    }
    char* const start = reinterpret_cast<char*>(io_buffer.data());
    if (!in_text)
    {
        std::memset(start, 0, static_cast<std::size_t>(unit));
        outcome.m_bytes = io_buffer;
        return outcome;
    }

    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(ICUUtils::GetEncoding(in_encoding), &status);
    EXPECT_TRUE(U_SUCCESS(status));
    const UChar* source = in_text->data();
    const UChar* const sourceEnd = source + in_text->size();
    char* target = start;
    char* const limit = start + (capacity - unit);
    bool truncated = false;
    bool done = false;
    auto takeBack = [&](char* in_before)
    {
        std::memset(in_before, 0, static_cast<std::size_t>(limit - in_before));
        target = in_before;
        truncated = true;
    };
    if (capacity > cp + unit)
    {
        status = U_ZERO_ERROR;
        ucnv_fromUnicode(converter, &target, start + (capacity - cp - unit), &source, sourceEnd, nullptr,
                         false, &status);
        done = (U_ZERO_ERROR == status);
        if (U_BUFFER_OVERFLOW_ERROR == status)
        {
            status = U_ZERO_ERROR;
            ucnv_fromUnicode(converter, &target, limit, &source, source, nullptr, false, &status);
        }
        EXPECT_EQ(U_ZERO_ERROR, status);
    }
    while (!done && (source != sourceEnd))
    {
        if (target >= limit)
        {
            truncated = true;
            break;
        }
        char* const before = target;
        status = U_ZERO_ERROR;
        ucnv_fromUnicode(converter, &target, limit, &source, source + 1, nullptr, false, &status);
        if (U_BUFFER_OVERFLOW_ERROR == status)
        {
            takeBack(before);
            break;
        }
        EXPECT_EQ(U_ZERO_ERROR, status);
    }
    if (!truncated)
    {
        char* const before = target;
        status = U_ZERO_ERROR;
        ucnv_fromUnicode(converter, &target, limit, &source, source, nullptr, true, &status);
        if (U_BUFFER_OVERFLOW_ERROR == status)
            takeBack(before);
        else
            EXPECT_EQ(U_ZERO_ERROR, status);
    }
    ucnv_close(converter);
    std::memset(target, 0, static_cast<std::size_t>(unit));
    const std::int64_t written = target - start;
    outcome.m_returned = static_cast<std::int32_t>(in_isLengthInBytes ? written : written / unit);
    outcome.m_truncated = truncated;
    outcome.m_bytes = io_buffer;
    return outcome;
}

// The length of the whole text in the encoding, through plain ICU.
std::int32_t IcuLength(EncodingType in_encoding, const std::u16string& in_text, bool in_isLengthInBytes)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(ICUUtils::GetEncoding(in_encoding), &status);
    status = U_ZERO_ERROR;
    const std::int32_t bytes = ucnv_fromUChars(converter, nullptr, 0, in_text.data(),
                                               static_cast<std::int32_t>(in_text.size()), &status);
    ucnv_close(converter);
    return in_isLengthInBytes ? bytes : static_cast<std::int32_t>(bytes / OracleUnit(in_encoding));
}

// Random UTF-16 text, valid or not: ASCII, NULs, two- and three-byte characters, the BMP's edges, surrogate
// pairs, lone lead and trail surrogates; or the text ICU reads from random bytes as UTF-8, valid or not.
std::u16string RandomUtf16(std::mt19937& io_random)
{
    std::uniform_int_distribution<int> lengthOf(0, 24);
    const int length = lengthOf(io_random);
    std::u16string text;
    if (0 == std::uniform_int_distribution<int>(0, 4)(io_random))
    {
        // Bytes that are mostly UTF-8, some of them broken.
        std::string bytes;
        for (int i = 0; i < length; ++i)
        {
            switch (std::uniform_int_distribution<int>(0, 5)(io_random))
            {
            case 0:
                bytes += static_cast<char>(std::uniform_int_distribution<int>(0, 0x7F)(io_random));
                break;
            case 1:
                bytes += "\xC3\xA9";
                break;
            case 2:
                bytes += "\xE2\x82\xAC";
                break;
            case 3:
                bytes += "\xF0\x9F\x98\x80";
                break;
            case 4:
                bytes += "\xED\xA0\x80";
                break; // an encoded surrogate
            default:
                bytes += static_cast<char>(std::uniform_int_distribution<int>(0x80, 0xFF)(io_random));
                break;
            }
        }
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open("UTF-8", &status);
        std::u16string decoded(bytes.size() + 1, u'\0');
        status = U_ZERO_ERROR;
        const std::int32_t units =
            ucnv_toUChars(converter, decoded.data(), static_cast<std::int32_t>(decoded.size()), bytes.data(),
                          static_cast<std::int32_t>(bytes.size()), &status);
        ucnv_close(converter);
        decoded.resize(static_cast<std::size_t>(units));
        return decoded;
    }
    for (int i = 0; i < length; ++i)
    {
        switch (std::uniform_int_distribution<int>(0, 9)(io_random))
        {
        case 0:
            text += u'\0';
            break;
        case 1:
        case 2:
            text += static_cast<char16_t>(std::uniform_int_distribution<int>(0x20, 0x7F)(io_random));
            break;
        case 3:
            text += static_cast<char16_t>(std::uniform_int_distribution<int>(0x80, 0x7FF)(io_random));
            break;
        case 4:
            text += static_cast<char16_t>(std::uniform_int_distribution<int>(0x800, 0xD7FF)(io_random));
            break;
        case 5:
            text += static_cast<char16_t>(std::uniform_int_distribution<int>(0xE000, 0xFFFF)(io_random));
            break;
        case 6:
        case 7:
        {
            const std::uint32_t point =
                std::uniform_int_distribution<std::uint32_t>(0x10000, 0x10FFFF)(io_random);
            text += static_cast<char16_t>(0xD7C0 + (point >> 10));
            text += static_cast<char16_t>(0xDC00 | (point & 0x3FF));
            break;
        }
        case 8:
            text += static_cast<char16_t>(std::uniform_int_distribution<int>(0xD800, 0xDBFF)(io_random));
            break;
        default:
            text += static_cast<char16_t>(std::uniform_int_distribution<int>(0xDC00, 0xDFFF)(io_random));
            break;
        }
    }
    return text;
}

std::uint32_t DifferentialSeed()
{
    if (const char* given = std::getenv("VELMO_STRING_TEST_SEED"))
        return static_cast<std::uint32_t>(std::strtoul(given, nullptr, 10));
    return std::random_device{}();
}
} // namespace

// Random text (valid and broken UTF-16, text read from broken UTF-8, NULs, non-BMP characters), random
// buffers (0, odd byte counts, lengths in bytes and in characters, NUL-terminated room) and every
// driver-manager encoding: the converter writes the same bytes, returns the same length and truncation flag
// as the ICU reference, and measures the same length. Four threads share one converter. A failure prints the
// seed; VELMO_STRING_TEST_SEED repeats it.
TEST(ODBCStringConverterCases, MatchesIcuOnRandomTextAndBuffers)
{
    ScopedPlatform platform;
    const std::uint32_t seed = DifferentialSeed();
    SCOPED_TRACE(::testing::Message() << "seed " << seed << " (VELMO_STRING_TEST_SEED=" << seed << ")");
    const EncodingType encodings[] = {ENC_UTF16_LE, ENC_UTF8, ENC_UTF32_LE, ENC_UTF16_BE, ENC_UTF32_BE};
    for (const EncodingType encoding : encodings)
    {
        SCOPED_TRACE(::testing::Message() << "driver-manager encoding " << ICUUtils::GetEncoding(encoding));
        ScopedDriverManagerEncoding scopedEncoding(encoding);
        ODBCStringConverter converter;
        const std::int64_t unit = OracleUnit(encoding);

        constexpr int THREADS = 4;
        constexpr int ROUNDS = 1500;
        std::vector<std::string> failures(THREADS);
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; ++t)
        {
            threads.emplace_back(
                [&, t]
                {
                    std::mt19937 random(seed + static_cast<std::uint32_t>(t) * 7919u +
                                        static_cast<std::uint32_t>(encoding) * 104729u);
                    for (int round = 0; (round < ROUNDS) && failures[t].empty(); ++round)
                    {
                        std::optional<std::u16string> text;
                        if (0 != std::uniform_int_distribution<int>(0, 40)(random))
                            text = RandomUtf16(random);
                        const bool inBytes = std::bernoulli_distribution(0.5)(random);
                        const std::int64_t most =
                            4 * (text ? static_cast<std::int64_t>(text->size()) : 0) + 12;
                        std::int32_t bufferLength =
                            static_cast<std::int32_t>(std::uniform_int_distribution<std::int64_t>(
                                0, inBytes ? most : most / unit)(random));
                        const std::int64_t bufferBytes = inBytes ? bufferLength : bufferLength * unit;
                        // Nonzero bytes before and after, so that every write shows.
                        std::vector<unsigned char> buffer(static_cast<std::size_t>(bufferBytes) + 16);
                        for (unsigned char& byte : buffer)
                            byte = static_cast<unsigned char>(
                                std::uniform_int_distribution<int>(1, 255)(random));
                        if (0 == std::uniform_int_distribution<int>(0, 9)(random))
                        {
                            // The room of a NUL-terminated text already in the buffer.
                            const std::size_t end = static_cast<std::size_t>(
                                std::uniform_int_distribution<std::int64_t>(0, bufferBytes / unit)(random) *
                                unit);
                            std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(end),
                                      buffer.begin() +
                                          static_cast<std::ptrdiff_t>(end + static_cast<std::size_t>(unit)),
                                      0);
                            bufferLength = VELMO_NTS;
                        }

                        const SqlwcharOutcome expected =
                            IcuStepConversion(encoding, text, buffer, bufferLength, inBytes);
                        SqlwcharOutcome actual;
                        actual.m_bytes = buffer;
                        try
                        {
                            actual.m_returned = converter.ConvertWStringToSQLWCHARString(
                                text ? velmo_wstring(*text) : velmo_wstring(), actual.m_bytes.data(),
                                bufferLength, inBytes, actual.m_truncated);
                        }
                        catch (...)
                        {
                            actual.m_thrown = "exception";
                        }
                        std::int32_t expectedLength = 0;
                        std::int32_t actualLength = 0;
                        if (text)
                        {
                            expectedLength = IcuLength(encoding, *text, inBytes);
                            actualLength = converter.GetLengthAsSQLWCHARString(velmo_wstring(*text), inBytes);
                        }
                        if ((expected == actual) && (expectedLength == actualLength))
                            continue;
                        std::ostringstream message;
                        message << "thread " << t << " round " << round << ": text";
                        if (text)
                        {
                            for (char16_t u : *text)
                                message << ' ' << std::hex << static_cast<int>(u) << std::dec;
                        }
                        else
                        {
                            message << " null";
                        }
                        message << "; buffer length " << bufferLength << (inBytes ? " bytes" : " characters")
                                << "\n  ICU:       " << expected << ", whole length " << expectedLength
                                << "\n  converter: " << actual << ", whole length " << actualLength;
                        failures[t] = message.str();
                    }
                });
        }
        for (std::thread& thread : threads)
            thread.join();
        for (const std::string& failure : failures)
            EXPECT_TRUE(failure.empty()) << failure;
    }
}
} // namespace ODBCStringConverterTestFile
