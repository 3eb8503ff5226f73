// Binary values as hexadecimal wide text (a binary column read as SQL_C_WCHAR), into every buffer length.

#include "FunctorTestSupport.h"

#include "Support/TypedDataWrapper/ConversionFunctors/BinaryConversion.h"

#include <cstdio>

namespace BinaryConversionTestFile
{
namespace
{
using namespace FunctorTest;

class BinaryConversionTest : public PlatformFixture
{
};

// Every buffer length from none to past the whole text, for a few values and each width of code unit: the
// length is always that of the whole text in bytes; a buffer without room for the whole text and its
// terminator gets 01004 ("StrRightTrunc") and the text cut to whole bytes (two digits each) that fit with the
// terminator, which is always written once the buffer holds one code unit (two bytes of UTF-16 hold an empty
// text); a buffer smaller than one code unit is left as it was.
TEST_F(BinaryConversionTest, HexWideTextIntoEveryBufferLength)
{
    const std::string values[] = {std::string(), std::string("\x0A", 1), std::string("\x00\xFF\x7F", 3),
                                  std::string("\xDE\xAD\xBE\xEF\x01", 5)};
    const struct
    {
        EncodingType m_encoding;
        std::int32_t m_unit;
        bool m_bigEndian;
    } encodings[] = {{ENC_UTF16_LE, 2, false}, {ENC_UTF16_BE, 2, true}, {ENC_UTF32_LE, 4, false}};
    for (const std::string& value : values)
    {
        std::string hex;
        for (const char byte : value)
        {
            char digits[3];
            std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(byte));
            hex += digits;
        }
        const auto sourceLength = static_cast<std::int32_t>(value.size());
        for (const auto& encoding : encodings)
        {
            const std::int32_t unit = encoding.m_unit;
            const auto whole = static_cast<std::int32_t>(hex.size()) * unit;
            for (std::int32_t capacity = 0; capacity <= whole + 2 * unit; ++capacity)
            {
                SCOPED_TRACE(hex + " in units of " + std::to_string(unit) + (encoding.m_bigEndian ? " BE" : "") +
                             ", buffer of " + std::to_string(capacity));
                GuardedTarget target(static_cast<std::size_t>(capacity));
                RecordingListener listener;
                std::int32_t length = -7;
                BinaryConversion::ConvertBinaryToHexWText(value.data(), sourceLength, encoding.m_encoding,
                                                          target.Data(), &length, capacity, listener);
                EXPECT_EQ(whole, length);
                EXPECT_EQ((capacity < whole + unit) ? "StrRightTrunc" : "", listener.Joined());
                if (capacity < unit)
                {
                    EXPECT_TRUE(target.Untouched());
                    continue;
                }
                EXPECT_TRUE(target.GuardsIntact());
                const std::size_t shown = 2 * static_cast<std::size_t>((capacity / unit - 1) / 2);
                const std::string expected = hex.substr(0, shown) + std::string(1, '\0');
                std::string written;
                for (std::size_t i = 0; i < expected.size(); ++i)
                {
                    std::uint32_t code = 0;
                    for (std::int32_t b = 0; b < unit; ++b)
                    {
                        const std::int32_t at = encoding.m_bigEndian ? unit - 1 - b : b;
                        code |= std::uint32_t{target.Bytes()[i * static_cast<std::size_t>(unit) +
                                                             static_cast<std::size_t>(at)]}
                                << (8 * b);
                    }
                    written += (code < 0x80) ? static_cast<char>(code) : '?';
                }
                EXPECT_EQ(expected, written);
            }
        }
    }
}
} // namespace
} // namespace BinaryConversionTestFile
