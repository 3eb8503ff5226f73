#include "DSI/Client/DSIBinaryCollationFactory.h"
#include "DSI/Client/StringMetadataFilter.h"
#include "DSI/Client/CatalogTestSupport.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velmo::DSI::LikeMatcherTestFile
{
namespace
{
using Support::EncodingType;

struct LikeCase
{
    const char16_t* m_pattern;
    const char16_t* m_escape;
    const char16_t* m_value;
    bool m_isMatch;
    EncodingType m_encoding = Support::ENC_UTF16_LE;
};

std::vector<std::uint8_t> Encode(const char16_t* in_text, EncodingType in_encoding)
{
    return StringMetadataFilter::ConvertToEncoding(velmo_wstring(in_text), in_encoding,
                                                   StringMetadataFilter::GetConverter());
}

AutoPtr<ILikeMatcher> Compile(const char16_t* in_pattern, const char16_t* in_escape, EncodingType in_encoding)
{
    const std::vector<std::uint8_t> pattern = Encode(in_pattern, in_encoding);
    const std::vector<std::uint8_t> escape = Encode(in_escape, in_encoding);
    return DSIBinaryCollationFactory::GetDefault()->CreateLikeMatcher(
        pattern.data(), static_cast<std::uint32_t>(pattern.size()), escape.data(),
        static_cast<std::uint32_t>(escape.size()), in_encoding);
}

class LikeMatcherTest : public ::testing::Test
{
  protected:
    CatalogTest::PlatformScope m_platform;
};

TEST_F(LikeMatcherTest, PatternsMatchTheEncodedValues)
{
    constexpr EncodingType UTF8 = Support::ENC_UTF8;
    const std::vector<LikeCase> cases = {
        // The escape makes the next "%", "_" or escape literal.
        {u"a\\_b", u"\\", u"a_b", true},
        {u"a\\_b", u"\\", u"axb", false},
        {u"a\\\\b", u"\\", u"a\\b", true},
        {u"\\\\\\%", u"\\", u"\\%", true},
        {u"\\\\\\%", u"\\", u"\\x", false},
        {u"\\%%", u"\\", u"%abc", true},
        {u"\\%%", u"\\", u"abc", false},
        {u"_\\%", u"\\", u"a%", true},
        // Without an escape every "%" and "_" is a wildcard.
        {u"a\\_b", u"", u"a\\xb", true},
        {u"a_b", u"", u"axb", true},
        // "%" and "_".
        {u"%", u"", u"", true},
        {u"%", u"", u"anything", true},
        {u"_", u"", u"a", true},
        {u"_", u"", u" ", true},
        {u"_", u"", u"", false},
        {u"_", u"", u"ab", false},
        {u"%_", u"", u"", false},
        {u"%_", u"", u"a", true},
        {u"_%", u"", u"abc", true},
        {u"%_%", u"", u"", false},
        {u"%_%", u"", u"ab", true},
        {u"%%_", u"", u"a", true},
        {u"%%", u"", u"", true},
        {u"a%%", u"", u"a", true},
        {u"", u"", u"", true},
        {u"", u"", u"  ", true},
        {u"", u"", u"a", false},
        // Trailing blanks of the value count for nothing, those of the pattern do; a tab is no blank.
        {u"TAB", u"", u"TAB  ", true},
        {u"TAB ", u"", u"TAB", false},
        {u"TAB ", u"", u"TAB  ", true},
        {u"a_c", u"", u"abc ", true},
        {u"a", u"", u"a\t", false},
        {u"%a", u"", u"ba ", true},
        // Backtracking to a later occurrence of the searched text.
        {u"%a_", u"", u"xayab", true},
        {u"%a_b%c%", u"", u"aZZacb", false},
        {u"%a_b%c%", u"", u"aZZacbc", true},
        {u"%ab%ab", u"", u"xabyab", true},
        {u"a%b%c", u"", u"abcabc", true},
        {u"%a", u"", u"aaa", true},
        {u"%a", u"", u"ab", false},
        {u"%b_d", u"", u"abcbxd", true},
        {u"%b_d", u"", u"abcbx", false},
        // Byte comparison: case matters.
        {u"abc", u"", u"ABC", false},
        {u"a%", u"", u"Abc", false},
        // "_" is one code unit: a character outside the BMP is two in UTF-16, "é" two in UTF-8.
        {u"__", u"", u"\U0001F600", true},
        {u"_", u"", u"\U0001F600", false},
        {u"%\U0001F600%", u"", u"x\U0001F600y", true},
        {u"\U0001F600_", u"", u"\U0001F600\u00E9", true},
        {u"_", u"", u"\u00E9", false, UTF8},
        {u"__", u"", u"\u00E9", true, UTF8},
        {u"%\u00E9", u"", u"caf\u00E9", true, UTF8},
        {u"caf_", u"", u"caf\u00E9", false, UTF8},
        {u"a\\%", u"\\", u"a%", true, UTF8},
    };
    for (const LikeCase& c : cases)
    {
        const std::vector<std::uint8_t> value = Encode(c.m_value, c.m_encoding);
        AutoPtr<ILikeMatcher> matcher = Compile(c.m_pattern, c.m_escape, c.m_encoding);
        EXPECT_EQ(c.m_isMatch, matcher->IsMatch(value.data(), static_cast<std::uint32_t>(value.size())))
            << velmo_wstring(c.m_pattern).GetAsUTF8() << " / " << velmo_wstring(c.m_value).GetAsUTF8();
    }
}

TEST_F(LikeMatcherTest, BadEscapesAreRefusedWhenThePatternIsCompiled)
{
    struct BadCase
    {
        const char16_t* m_pattern;
        const char16_t* m_escape;
        std::string m_key;
        std::vector<std::string> m_params;
        Support::DiagState m_state;
    };
    const std::vector<BadCase> cases = {
        {u"a\\", u"\\", "InvalidEscapeSequence", {}, Support::DIAG_INVALID_ESC_SQNCE},
        {u"a\\b", u"\\", "InvalidEscapeSequence", {}, Support::DIAG_INVALID_ESC_SQNCE},
        {u"a", u"\\\\", "InvalidEscapeChar", {"\\\\"}, Support::DIAG_INVALID_ESC_CHAR},
        {u"a", u"%", "InvalidEscapeChar", {"%"}, Support::DIAG_INVALID_ESC_CHAR},
        {u"a", u"_", "InvalidEscapeChar", {"_"}, Support::DIAG_INVALID_ESC_CHAR},
    };
    for (const BadCase& c : cases)
    {
        const TestUtils::Thrown thrown =
            TestUtils::Capture([&] { Compile(c.m_pattern, c.m_escape, Support::ENC_UTF16_LE); });
        EXPECT_EQ(c.m_key, thrown.key) << velmo_wstring(c.m_pattern).GetAsUTF8();
        EXPECT_EQ(c.m_params, thrown.params);
        try
        {
            Compile(c.m_pattern, c.m_escape, Support::ENC_UTF16_LE);
        }
        catch (const Support::ErrorException& e)
        {
            EXPECT_EQ(c.m_state, e.GetDiagState());
        }
    }
}
} // namespace
} // namespace Velmo::DSI::LikeMatcherTestFile
