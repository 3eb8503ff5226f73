#include "Support/Exceptions/ErrorException.h"
#include "Support/IntervalParser/IntervalLexer.h"
#include "Support/IntervalParser/IntervalParser.h"
#include "Support/IntervalParser/IntervalParserContext.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace IntervalParserTestFile
{
using namespace Velmo::Support;

namespace
{
struct LiteralCase
{
    const char* m_text;
    int32_t m_type;
    const char* m_value;
    bool m_negative;
    int32_t m_leading;
    bool m_hasLeading;
    int16_t m_fractional;
    bool m_hasFractional;
};

const LiteralCase VALID_CASES[] = {
    {"INTERVAL '1-2' YEAR TO MONTH", 2, "1-2", false, 2, false, 0, false},
    {"{INTERVAL -'10:30:15.5' HOUR(3) TO SECOND(4)}", 11, "10:30:15.5", true, 3, true, 4, true},
    {"interval '5' second(2,3)", 6, "5", false, 2, true, 3, true},
    {"INTERVAL '5' SECOND(7)", 6, "5", false, 7, true, 6, false},
    {"INTERVAL '5' SECOND", 6, "5", false, 2, false, 6, false},
    {"INTERVAL '5' YEAR TO DAY", -1, "5", false, 2, false, 0, false},
    {"INTERVAL '5' MONTH TO YEAR", -1, "5", false, 2, false, 0, false},
    {"INTERVAL '5' DAY TO DAY", -1, "5", false, 2, false, 0, false},
    {"INTERVAL 'it''s' DAY", 3, "it''s", false, 2, false, 0, false},
    {"INTERVAL '' DAY", 3, "", false, 2, false, 0, false},
    {"INTERVAL +'3' MONTH", 0, "3", false, 2, false, 0, false},
    {"INTERVAL '3' YEAR(4)", 1, "3", false, 4, true, 0, false},
    {"INTERVAL '3' DAY", 3, "3", false, 2, false, 0, false},
    {"INTERVAL '3' HOUR", 4, "3", false, 2, false, 0, false},
    {"INTERVAL '3' MINUTE", 5, "3", false, 2, false, 0, false},
    {"INTERVAL '3 4' DAY(5) TO HOUR", 7, "3 4", false, 5, true, 0, false},
    {"INTERVAL '3 4:5' DAY TO MINUTE", 8, "3 4:5", false, 2, false, 0, false},
    {"INTERVAL '3 4:5:6' DAY TO SECOND", 9, "3 4:5:6", false, 2, false, 6, false},
    {"INTERVAL '3 4:5:6.1' DAY(9) TO SECOND(9)", 9, "3 4:5:6.1", false, 9, true, 9, true},
    {"INTERVAL '4:5' HOUR TO MINUTE", 10, "4:5", false, 2, false, 0, false},
    {"INTERVAL '4:5:6' HOUR TO SECOND", 11, "4:5:6", false, 2, false, 6, false},
    {"INTERVAL '5:6' MINUTE TO SECOND", 12, "5:6", false, 2, false, 6, false},
    {"InTeRvAl '1' dAy", 3, "1", false, 2, false, 0, false},
    {"INTERVAL'1'DAY", 3, "1", false, 2, false, 0, false},
    {"INTERVAL '1' DAYTOHOUR", 7, "1", false, 2, false, 0, false},
    {"\tINTERVAL\n'1'\n DAY \n", 3, "1", false, 2, false, 0, false},
    {"{ INTERVAL - '1' HOUR ( 10 ) }", 4, "1", true, 10, true, 0, false},
    {"INTERVAL '5' SECOND(2,70000)", 6, "5", false, 2, true, static_cast<int16_t>(70000), true},
    {"INTERVAL '5' HOUR(007)", 4, "5", false, 7, true, 0, false},
};
} // namespace

TEST(IntervalParserTest, ValidLiterals)
{
    IntervalParser parser;
    for (const LiteralCase& c : VALID_CASES)
    {
        SCOPED_TRACE(c.m_text);
        const std::string text(c.m_text);
        IntervalData data;
        ASSERT_TRUE(parser.Parse(text.data(), text.size(), data));
        EXPECT_EQ(c.m_type, data.m_type);
        ASSERT_TRUE(data.m_value.has_value());
        EXPECT_EQ(c.m_value, std::string(*data.m_value));
        // The value points into the caller's text.
        EXPECT_GE(data.m_value->data(), text.data());
        EXPECT_LE(data.m_value->data() + data.m_value->size(), text.data() + text.size());
        EXPECT_EQ(c.m_negative, data.m_isNegative);
        EXPECT_EQ(c.m_leading, data.m_leadingPrecision);
        EXPECT_EQ(c.m_hasLeading, data.m_hasLeadingPrecision);
        EXPECT_EQ(c.m_fractional, data.m_fractionalPrecision);
        EXPECT_EQ(c.m_hasFractional, data.m_hasFractionalPrecision);
    }
}

TEST(IntervalParserTest, InvalidLiterals)
{
    const char* const cases[] = {
        "INTERVAL '5' DAYS",
        "INTERVAL '5' DAY.",
        "INTERVAL 5 DAY",
        "INTERVAL '5' DAY '6'",
        "INTERVAL '5' DAY DAY",
        "INTERVAL '5' DAY}",
        "{INTERVAL '5' DAY",
        "{{INTERVAL '5' DAY}}",
        "INTERVAL '5' SECOND TO SECOND",
        "INTERVAL '5' SECOND(1) TO MINUTE",
        "INTERVAL '1' DAY TO HOUR(3)",
        "INTERVAL '1' TODAY",
        "INTERVAL '5' DAY(2,3)",
        "INTERVAL '5' DAY TO SECOND(2,3)",
        "INTERVAL '5' DAY()",
        "INTERVAL '5' DAY(",
        "INTERVAL '5' DAY(-1)",
        "INTERVAL '5' SECOND(1,)",
        "INTERVAL --'5' DAY",
        "INTERVAL +-'5' DAY",
        "INTERVAL '5' '6' DAY",
        "INTERVAL '5' DAY\r",
        "INTERVAL\r'5' DAY",
        "INTERVAL '5 DAY",
        "INTERVAL '5''",
        "INTERVAL '5' ",
        "INTERVAL",
        "'5' DAY",
        "INTERVAL '5' DAY,",
        "INTERVAL '5' DAY TO",
        "INTERVALS '5' DAY",
        "INTERVAL '5' DAY \xC3\xA9",
        "",
        "   ",
    };
    IntervalParser parser;
    for (const char* text : cases)
    {
        SCOPED_TRACE(text);
        IntervalData data;
        data.m_value = std::string_view("stale");
        EXPECT_FALSE(parser.Parse(text, std::strlen(text), data));
        EXPECT_FALSE(data.m_value.has_value());
    }
}

TEST(IntervalParserTest, WholeLengthIsRead)
{
    IntervalParser parser;
    IntervalData data;

    // A NUL inside the given length is not the end of the text.
    const char withNul[] = "INTERVAL '1' DAY\0 HOUR";
    EXPECT_FALSE(parser.Parse(withNul, sizeof(withNul) - 1, data));

    // Only the given length is read.
    const char* longer = "INTERVAL '1' DAY garbage";
    EXPECT_TRUE(parser.Parse(longer, 16, data));
    EXPECT_EQ(3, data.m_type);

    // A NUL inside the quotes belongs to the value.
    const char nulValue[] = "INTERVAL '1\0002' DAY";
    ASSERT_TRUE(parser.Parse(nulValue, sizeof(nulValue) - 1, data));
    EXPECT_EQ(std::string_view("1\0002", 3), *data.m_value);
}

TEST(IntervalParserTest, ParsesOneAfterAnotherAndResetsTheResult)
{
    IntervalParser parser;
    IntervalData data;
    ASSERT_TRUE(parser.Parse("{INTERVAL -'1' HOUR(3) TO SECOND(4)}", 36, data));
    EXPECT_TRUE(data.m_isNegative);

    ASSERT_TRUE(parser.Parse("INTERVAL '2' MONTH", 18, data));
    EXPECT_EQ(0, data.m_type);
    EXPECT_FALSE(data.m_isNegative);
    EXPECT_EQ(2, data.m_leadingPrecision);
    EXPECT_FALSE(data.m_hasLeadingPrecision);
    EXPECT_EQ(0, data.m_fractionalPrecision);
    EXPECT_FALSE(data.m_hasFractionalPrecision);
    EXPECT_EQ("2", std::string(*data.m_value));

    // A failed parse in between leaves the parser usable.
    EXPECT_FALSE(parser.Parse("INTERVAL '3' MONTHS", 19, data));
    ASSERT_TRUE(parser.Parse("INTERVAL '4' YEAR", 17, data));
    EXPECT_EQ("4", std::string(*data.m_value));
}

TEST(IntervalParserTest, PrecisionBeyond32BitsThrows)
{
    IntervalParser parser;
    IntervalData data;
    const std::string text = "INTERVAL '1' DAY(99999999999)";
    EXPECT_THROW(parser.Parse(text.data(), text.size(), data), ErrorException);
    // The parser recovers after the exception.
    ASSERT_TRUE(parser.Parse("INTERVAL '4' YEAR", 17, data));
    EXPECT_EQ(1, data.m_type);
}

TEST(IntervalParserTest, LongValueText)
{
    IntervalParser parser;
    IntervalData data;
    const std::string value(100000, '7');
    const std::string text = "INTERVAL '" + value + "' SECOND";
    ASSERT_TRUE(parser.Parse(text.data(), text.size(), data));
    EXPECT_EQ(value.size(), data.m_value->size());
}

TEST(IntervalParserTest, GrammarErrorsOtherThanSyntaxAreThrown)
{
    IntervalParserContext context;
    velmo_interval_parser_error(&context, "syntax error");
    try
    {
        velmo_interval_parser_error(&context, "memory exhausted");
        FAIL() << "nothing thrown";
    }
    catch (const velmo_wstring& message)
    {
        EXPECT_EQ("Velmo::Support::IntervalParser::Parse() failed: memory exhausted", message.GetAsUTF8());
    }
}

TEST(IntervalLexerTest, TokensAndValues)
{
    IntervalParserContext context;
    IntervalScanner* scanner = nullptr;
    ASSERT_EQ(0, velmo_interval_parser_lex_init_extra(&context, &scanner));
    EXPECT_EQ(&context, velmo_interval_parser_get_extra(scanner));

    std::string buffer = "INTERVAL year Month dAY hour MINUTE second to 'a''b' ( ) , + - . { } 0042 \t\n x\r";
    buffer.push_back('\0');
    buffer.push_back('\0');
    IntervalScanBuffer* state =
        velmo_interval_parser__scan_buffer(buffer.data(), static_cast<int32_t>(buffer.size()), scanner);
    ASSERT_NE(nullptr, state);

    const int32_t expected[] = {INTERVAL_T, YEAR_T, MONTH_T,
                                DAY_T,      HOUR_T, MINUTE_T,
                                SECOND_T,   TO_T,   INTERVALVALUE_T,
                                '(',        ')',    ',',
                                '+',        '-',    '.',
                                '{',        '}',    PRECISION_T,
                                'x',        '\r',   INTERVAL_TOKEN_END};
    for (int32_t token : expected)
    {
        IntervalTokenValue value;
        ASSERT_EQ(token, velmo_interval_parser_lex(&value, scanner));
        if (INTERVALVALUE_T == token)
        {
            EXPECT_EQ("'a''b'", std::string(value.m_text, value.m_length));
        }
        if (PRECISION_T == token)
        {
            EXPECT_EQ(42, value.m_precision);
        }
    }
    velmo_interval_parser__delete_buffer(state, scanner);

    // A buffer without its two final NULs is refused.
    std::string bad = "DAY";
    EXPECT_EQ(nullptr,
              velmo_interval_parser__scan_buffer(bad.data(), static_cast<int32_t>(bad.size()), scanner));

    // Quotes: the longest value wins, an unclosed quote is a byte of its own.
    std::string quotes = "'''x' '''";
    quotes.append(2, '\0');
    ASSERT_NE(nullptr, velmo_interval_parser__scan_buffer(quotes.data(), static_cast<int32_t>(quotes.size()),
                                                          scanner));
    IntervalTokenValue value;
    ASSERT_EQ(INTERVALVALUE_T, velmo_interval_parser_lex(&value, scanner));
    EXPECT_EQ("'''x'", std::string(value.m_text, value.m_length));
    ASSERT_EQ(INTERVALVALUE_T, velmo_interval_parser_lex(&value, scanner));
    EXPECT_EQ("''", std::string(value.m_text, value.m_length));
    EXPECT_EQ('\'', velmo_interval_parser_lex(&value, scanner));
    EXPECT_EQ(INTERVAL_TOKEN_END, velmo_interval_parser_lex(&value, scanner));

    // An open buffer is released with the scanner.
    EXPECT_EQ(0, velmo_interval_parser_lex_destroy(scanner));
}

TEST(IntervalParserContextDeathTest, BrokenChecksAreFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            IntervalParserContext context;
            context.GetIntervalData();
        },
        "m_intervalData");
    EXPECT_DEATH(
        {
            IntervalParserContext context;
            context.OnIntervalStringParsed("'a'", 3);
            context.OnIntervalStringParsed("'b'", 3);
        },
        "!m_intervalString");
    EXPECT_DEATH(
        {
            IntervalParserContext context;
            context.OnIntervalStringParsed("'", 1);
        },
        "in_intervalString.size\\(\\) >= 2");
    EXPECT_DEATH(
        {
            IntervalParserContext context;
            context.OnIntervalStringParsed("ab", 2);
        },
        "Assertion Failed");
}
} // namespace IntervalParserTestFile
