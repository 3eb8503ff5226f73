// The converters from the narrow and the wide character sources, one behaviour table per family written from
// their descriptions; every cell the factory offers for the family has a row.

#include "Support/TypedDataWrapper/Converters/SqlToC/SqlToCBulkRunner.h"

#include <gtest/gtest.h>

namespace CharacterSourcesTestFile
{
namespace
{
using namespace ConverterTest;

constexpr const char* GUID = "3D2C1B0A-5F4E-7B6A-8C9D-AEBFC0D1E2F3";

// clang-format off
constexpr BehaviourRow NARROW[] = {
    // Copied text; a buffer shorter than the text and its terminator keeps whole characters.
    {"SQL_NARROW", "abc", "C_CHAR", 10, "", "", 3, "abc"},
    {"SQL_NARROW", " 42 ", "C_CHAR", 5, "", "", 4, " 42 "},
    {"SQL_NARROW", "abc", "C_CHAR", 3, "", "01004", 3, "ab"},
    {"SQL_NARROW", "abc", "C_CHAR", 1, "", "01004", 3, ""},
    {"SQL_NARROW", "abc", "C_CHAR", 0, "", "01004", 3, "-"},
    {"SQL_NARROW", "abc", "C_CHAR", NO_BUFFER, "", "", 3, "-"},
    {"SQL_NARROW", "", "C_CHAR", 1, "", "", 0, ""},
    {"SQL_NARROW", SQL_NULL, "C_CHAR", 10, "", "", NOT_WRITTEN, "NULL"},
    // Narrow text into the driver manager's UTF-16: the length counts the whole converted text.
    {"SQL_NARROW", "Grüße", "C_WCHAR", 12, "", "", 10, "Grüße"},
    {"SQL_NARROW", "Grüße", "C_WCHAR", 8, "", "01004", 10, "Grü"},
    {"SQL_NARROW", "Grüße", "C_WCHAR", NO_BUFFER, "", "", 10, "-"},
    {"SQL_NARROW", "abc", "C_WCHAR", 1, "", "01004", 6, "-"},
    // Bits: blanks ignored, 0 and 1, other numbers between 0 and 2 truncated.
    {"SQL_NARROW", " 1 ", "C_BIT", 1, "", "", 1, "1"},
    {"SQL_NARROW", "0", "C_BIT", 1, "", "", 1, "0"},
    {"SQL_NARROW", "0.4", "C_BIT", 1, "", "01S07:0", 1, "0"},
    {"SQL_NARROW", "1.5", "C_BIT", 1, "", "01S07:1", 1, "1"},
    {"SQL_NARROW", "2", "C_BIT", 1, "", "22003:0", 1, "-"},
    {"SQL_NARROW", "-1", "C_BIT", 1, "", "22003:1", 1, "-"},
    // Text without a digit (nothing, a sign alone) is no number.
    {"SQL_NARROW", "", "C_BIT", 1, "", "22018", 1, "-"},
    {"SQL_NARROW", " - ", "C_BIT", 1, "", "22018", 1, "-"},
    {"SQL_NARROW", "Infinity", "C_BIT", 1, "", "22003:2", 1, "-"},
    {"SQL_NARROW", "abc", "C_BIT", 1, "", "22018", 1, "-"},
    // Bytes as they are.
    {"SQL_NARROW", "abcdef", "C_BINARY", 10, "", "", 6, "616263646566"},
    {"SQL_NARROW", "abcdef", "C_BINARY", 4, "", "01004", 6, "61626364"},
    {"SQL_NARROW", "abcdef", "C_BINARY", NO_BUFFER, "", "", 6, "-"},
    // Exact numbers with the target's precision and scale.
    {"SQL_NARROW", "123.456", "C_NUMERIC", 19, "tp=5 ts=2", "01S07:1", 19, "5,2,+12345"},
    {"SQL_NARROW", " -1234.5 ", "C_NUMERIC", 19, "tp=4 ts=2", "22003:1", 19, "-"},
    {"SQL_NARROW", "18446744073709551616", "C_NUMERIC", 19, "", "", 19, "38,0,+18446744073709551616"},
    {"SQL_NARROW", "", "C_NUMERIC", 19, "", "22018", 19, "-"},
    {"SQL_NARROW", "abc", "C_NUMERIC", 19, "", "22018", 19, "-"},
    {"SQL_NARROW", "-", "C_NUMERIC", 19, "", "22018", 19, "-"},
    {"SQL_NARROW", " + ", "C_NUMERIC", 19, "", "22018", 19, "-"},
    {"SQL_NARROW", "INF", "C_NUMERIC", 19, "", "22003:0", 19, "-"},
    {"SQL_NARROW", "-inf", "C_NUMERIC", 19, "", "22003:1", 19, "-"},
    {"SQL_NARROW", "NaN", "C_NUMERIC", 19, "", "22003:2", 19, "-"},
    // Integers: the integer part, the range by the value, a dropped fraction reported.
    {"SQL_NARROW", " 42 ", "C_STINYINT+", 1, "", "", 1, "42"},
    {"SQL_NARROW", "127.9", "C_STINYINT+", 1, "", "01S07:1", 1, "127"},
    {"SQL_NARROW", "128", "C_STINYINT+", 1, "", "22003:0", 1, "-"},
    {"SQL_NARROW", "-129", "C_STINYINT+", 1, "", "22003:1", 1, "-"},
    {"SQL_NARROW", "-0.5", "C_UTINYINT", 1, "", "01S07:0", 1, "0"},
    {"SQL_NARROW", "256", "C_UTINYINT", 1, "", "22003:0", 1, "-"},
    {"SQL_NARROW", "1e3", "C_SSHORT+", 2, "", "", 2, "1000"},
    {"SQL_NARROW", "65536", "C_USHORT", 2, "", "22003:0", 2, "-"},
    {"SQL_NARROW", "2147483648", "C_SLONG+", 4, "", "22003:0", 4, "-"},
    {"SQL_NARROW", "-2147483648", "C_SLONG+", 4, "", "", 4, "-2147483648"},
    {"SQL_NARROW", "4294967295", "C_ULONG", 4, "", "", 4, "4294967295"},
    {"SQL_NARROW", "-9223372036854775808", "C_SBIGINT", 8, "", "", 8, "-9223372036854775808"},
    {"SQL_NARROW", "18446744073709551616", "C_UBIGINT", 8, "", "22003:0", 8, "-"},
    {"SQL_NARROW", "abc", "C_SLONG+", 4, "", "22018", 4, "-"},
    {"SQL_NARROW", "", "C_SSHORT+", 2, "", "22018", 2, "-"},
    {"SQL_NARROW", "-", "C_INTEGERS", 8, "", "22018", TYPE_SIZE, "-"},
    {"SQL_NARROW", " + ", "C_SLONG+", 4, "", "22018", 4, "-"},
    {"SQL_NARROW", "-INFINITY", "C_SBIGINT", 8, "", "22003:1", 8, "-"},
    {"SQL_NARROW", "42", "C_UBIGINT", NO_BUFFER, "", "", 8, "-"},
    // Floating point: blanks ignored, the words give the IEEE values.
    {"SQL_NARROW", " 1.5 ", "C_DOUBLE", 8, "", "", 8, "1.5"},
    {"SQL_NARROW", "1e400", "C_DOUBLE", 8, "", "22003:0", 8, "-"},
    {"SQL_NARROW", "INFINITY", "C_DOUBLE", 8, "", "", 8, "inf"},
    {"SQL_NARROW", "0.1", "C_FLOAT", 4, "", "", 4, "0.1"},
    {"SQL_NARROW", "-1e39", "C_FLOAT", 4, "", "22003:1", 4, "-"},
    {"SQL_NARROW", "nan", "C_FLOAT", 4, "", "", 4, "nan"},
    {"SQL_NARROW", "abc", "C_FLOAT", 4, "", "22018", 4, "-"},
    // Spaces are the only blanks for integer and exact types. The floating-point reader behind FLOAT and
    // DOUBLE also skips tabs and line breaks in front of the number (after it, they are no part of a number),
    // and FLOAT reads the texts DOUBLE reads, with the same results.
    {"SQL_NARROW", "\t1.5", "C_FLOAT", 4, "", "", 4, "1.5"},
    {"SQL_NARROW", "\t1.5", "C_DOUBLE", 8, "", "", 8, "1.5"},
    {"SQL_NARROW", " \r\n\v\f 2.5e-1 ", "C_FLOAT", 4, "", "", 4, "0.25"},
    {"SQL_NARROW", "\t+1.5", "C_FLOAT", 4, "", "", 4, "1.5"},
    {"SQL_NARROW", "1.5\n", "C_FLOAT", 4, "", "22018", 4, "-"},
    {"SQL_NARROW", "1.5\n", "C_DOUBLE", 8, "", "22018", 8, "-"},
    {"SQL_NARROW", "\t", "C_FLOAT", 4, "", "22018", 4, "-"},
    {"SQL_NARROW", "\t+-1", "C_FLOAT", 4, "", "22018", 4, "-"},
    {"SQL_NARROW", "\t1e39", "C_FLOAT", 4, "", "22003:0", 4, "-"},
    {"SQL_NARROW", "\t-1e39", "C_FLOAT", 4, "", "22003:1", 4, "-"},
    {"SQL_NARROW", "\t-1e400", "C_DOUBLE", 8, "", "22003:1", 8, "-"},
    {"SQL_NARROW", "\t-nan", "C_FLOAT", 4, "", "22003:1", 4, "-"},
    {"SQL_NARROW", "\t1.5", "C_NUMERIC", 19, "", "22018", 19, "-"},
    {"SQL_NARROW", "\t1", "C_INTEGERS", 8, "", "22018", TYPE_SIZE, "-"},
    {"SQL_NARROW", "-", "C_FLOAT", 4, "", "22018", 4, "-"},
    {"SQL_NARROW", "-", "C_DOUBLE", 8, "", "22018", 8, "-"},
    {"SQL_NARROW", "-nan", "C_FLOAT", 4, "", "22003:1", 4, "-"},
    {"SQL_NARROW", "+nan", "C_FLOAT", 4, "", "22003:0", 4, "-"},
    {"SQL_NARROW", "nan(1)", "C_FLOAT", 4, "", "22003:0", 4, "-"},
    {"SQL_NARROW", "-nan", "C_DOUBLE", 8, "", "22003:1", 8, "-"},
    {"SQL_NARROW", "nan(1)", "C_DOUBLE", 8, "", "22003:0", 8, "-"},
    {"SQL_NARROW", "+1.5", "C_FLOAT", 4, "", "", 4, "1.5"},
    // Dates, times and timestamps, plain or in escapes.
    {"SQL_NARROW", "2024-02-29", "C_TYPE_DATE", 6, "", "", 6, "2024-02-29"},
    {"SQL_NARROW", "{d '2024-02-29'}", "C_TYPE_DATE", 6, "", "", 6, "2024-02-29"},
    {"SQL_NARROW", "2023-02-29", "C_TYPE_DATE", 6, "", "22018", 6, "-"},
    {"SQL_NARROW", "2024-02-29 10:11:12", "C_TYPE_DATE", 6, "", "01S07:1", 6, "2024-02-29"},
    {"SQL_NARROW", "Feb 29", "C_TYPE_DATE", 6, "", "22018", 6, "-"},
    {"SQL_NARROW", "10:11:12", "C_TYPE_TIME", 6, "", "", 6, "10:11:12"},
    {"SQL_NARROW", "{t '10:11:12'}", "C_TYPE_TIME", 6, "", "", 6, "10:11:12"},
    {"SQL_NARROW", "2024-02-29 10:11:12.123456789", "C_TYPE_TIMESTAMP", 16, "tp=9", "", 16, "2024-02-29 10:11:12.123456789"},
    {"SQL_NARROW", "2024-02-29 10:11:12.123456789", "C_TYPE_TIMESTAMP", 16, "tp=3", "01S07:1", 16, "2024-02-29 10:11:12.123"},
    {"SQL_NARROW", "{ts '2024-02-29 10:11:12'}", "C_TYPE_TIMESTAMP", 16, "", "", 16, "2024-02-29 10:11:12"},
    // Intervals: literals and bare values of the target's fields, the leading field against its precision.
    {"SQL_NARROW", "INTERVAL '5' DAY", "C_INTERVAL_DAY", 28, "", "", 28, "DAY 5"},
    {"SQL_NARROW", "-5", "C_INTERVAL_DAY", 28, "", "", 28, "DAY -5"},
    {"SQL_NARROW", "100", "C_INTERVAL_DAY", 28, "", "22015:0", 28, "type0 0 0 0 0 0"},
    {"SQL_NARROW", "abc", "C_INTERVAL_DAY", 28, "", "22018", 28, "DAY 0"},
    {"SQL_NARROW", "1 02", "C_INTERVAL_DAY_TO_HOUR", 28, "", "", 28, "DAY_TO_HOUR 1 2"},
    {"SQL_NARROW", "1 02:03", "C_INTERVAL_DAY_TO_MINUTE", 28, "", "", 28, "DAY_TO_MINUTE 1 2 3"},
    {"SQL_NARROW", "-1 02:03:04.5", "C_INTERVAL_DAY_TO_SECOND", 28, "", "", 28, "DAY_TO_SECOND -1 2 3 4 500000"},
    {"SQL_NARROW", "INTERVAL '7' HOUR", "C_INTERVAL_HOUR", 28, "", "", 28, "HOUR 7"},
    {"SQL_NARROW", "27:05", "C_INTERVAL_HOUR_TO_MINUTE", 28, "", "", 28, "HOUR_TO_MINUTE 27 5"},
    {"SQL_NARROW", "27:05:06.25", "C_INTERVAL_HOUR_TO_SECOND", 28, "tp=2", "", 28, "HOUR_TO_SECOND 27 5 6 25"},
    {"SQL_NARROW", "-100", "C_INTERVAL_MINUTE", 28, "", "22015:1", 28, "type0 0 0 0 0 0"},
    {"SQL_NARROW", "5:06.050", "C_INTERVAL_MINUTE_TO_SECOND", 28, "tp=3", "", 28, "MINUTE_TO_SECOND 5 6 50"},
    {"SQL_NARROW", "30", "C_INTERVAL_MONTH", 28, "", "", 28, "MONTH 30"},
    {"SQL_NARROW", "12.3456", "C_INTERVAL_SECOND", 28, "tp=3", "01S07:1", 28, "SECOND 12 345"},
    {"SQL_NARROW", "INTERVAL '2' YEAR", "C_INTERVAL_YEAR", 28, "", "", 28, "YEAR 2"},
    {"SQL_NARROW", "INTERVAL '2-6' YEAR TO MONTH", "C_INTERVAL_YEAR_TO_MONTH", 28, "", "", 28, "YEAR_TO_MONTH 2 6"},
    {"SQL_NARROW", "INTERVAL '5' DAY", "C_INTERVAL_YEAR_TO_MONTH", 28, "", "22018", 28, "YEAR_TO_MONTH 0 0"},
    // GUIDs: plain or in an escape, blanks ignored; anything else is out of range.
    {"SQL_NARROW", " 3d2c1b0a-5f4e-7b6a-8c9d-aebfc0d1e2f3 ", "C_GUID", 16, "", "", 16, GUID},
    {"SQL_NARROW", "{guid '3D2C1B0A-5F4E-7B6A-8C9D-AEBFC0D1E2F3'}", "C_GUID", 16, "", "", 16, GUID},
    {"SQL_NARROW", "3D2C1B0A-5F4E", "C_GUID", 16, "", "22003:2", 16, "-"},
    {"SQL_NARROW", "", "C_GUID", 16, "", "22003:2", 16, "-"},
};

constexpr BehaviourRow WIDE[] = {
    // UTF-16 text copied into the driver manager's UTF-16 as it is; into UTF-8 C CHAR transcoded.
    {"SQL_WIDE", "Grüße, 世界 😀", "C_WCHAR", 40, "", "", 24, "Grüße, 世界 😀"},
    {"SQL_WIDE", "Grüße, 世界 😀", "C_WCHAR", 10, "", "01004", 24, "Grüß"},
    {"SQL_WIDE", "Grüße", "C_WCHAR", 1, "", "01004", 10, "-"},
    {"SQL_WIDE", "Grüße", "C_WCHAR", 12, "senc=UTF16BE", "", 10, "Grüße"},
    {"SQL_WIDE", "Grüße", "C_WCHAR", 12, "senc=UTF32LE", "", 10, "Grüße"},
    {"SQL_WIDE", "Grüße, 世界 😀", "C_CHAR", 40, "", "", 20, "Grüße, 世界 😀"},
    {"SQL_WIDE", "Grüße", "C_CHAR", 5, "", "01004", 7, "Grü"},
    {"SQL_WIDE", "", "C_CHAR", 1, "", "", 0, ""},
    {"SQL_WIDE", SQL_NULL, "C_CHAR", 10, "", "", NOT_WRITTEN, "NULL"},
    // The bytes of the text, in the source's encoding.
    {"SQL_WIDE", "ab", "C_BINARY", 10, "", "", 4, "61006200"},
    {"SQL_WIDE", "ab", "C_BINARY", 10, "senc=UTF32BE", "", 8, "0000006100000062"},
    {"SQL_WIDE", "ab", "C_BINARY", 3, "", "01004", 4, "610062"},
    // Every other target reads a narrow copy: characters above U+00FF cannot be in it.
    {"SQL_WIDE", " 1 ", "C_BIT", 1, "", "", 1, "1"},
    {"SQL_WIDE", "1.5", "C_BIT", 1, "senc=UTF32BE", "01S07:1", 1, "1"},
    {"SQL_WIDE", "世", "C_BIT", 1, "", "22018", 1, "-"},
    {"SQL_WIDE", "123.456", "C_NUMERIC", 19, "tp=5 ts=2", "01S07:1", 19, "5,2,+12345"},
    {"SQL_WIDE", "1.2€", "C_NUMERIC", 19, "", "22018", 19, "-"},
    {"SQL_WIDE", " 42 ", "C_STINYINT+", 1, "", "", 1, "42"},
    {"SQL_WIDE", "42", "C_STINYINT", 1, "senc=UTF16BE", "", 1, "42"},
    {"SQL_WIDE", "300", "C_UTINYINT", 1, "", "22003:0", 1, "-"},
    {"SQL_WIDE", "-32769", "C_SSHORT+", 2, "", "22003:1", 2, "-"},
    {"SQL_WIDE", "65535", "C_USHORT", 2, "", "", 2, "65535"},
    {"SQL_WIDE", "12.5", "C_SLONG+", 4, "", "01S07:1", 4, "12"},
    {"SQL_WIDE", "4294967295", "C_ULONG", 4, "", "", 4, "4294967295"},
    {"SQL_WIDE", "9223372036854775807", "C_SBIGINT", 8, "", "", 8, "9223372036854775807"},
    {"SQL_WIDE", "١٢", "C_SBIGINT", 8, "", "22018", 8, "-"},
    {"SQL_WIDE", "-1", "C_UBIGINT", 8, "", "22003:1", 8, "-"},
    {"SQL_WIDE", "2.5e-1", "C_FLOAT", 4, "", "", 4, "0.25"},
    {"SQL_WIDE", "\t1.5", "C_FLOAT", 4, "", "", 4, "1.5"},
    {"SQL_WIDE", "\n1e39", "C_FLOAT", 4, "", "22003:0", 4, "-"},
    {"SQL_WIDE", "\t1.5", "C_DOUBLE", 8, "", "", 8, "1.5"},
    {"SQL_WIDE", "-nan", "C_FLOAT", 4, "", "22003:1", 4, "-"},
    {"SQL_WIDE", " - ", "C_SLONG+", 4, "", "22018", 4, "-"},
    {"SQL_WIDE", "-Infinity", "C_DOUBLE", 8, "", "", 8, "-inf"},
    {"SQL_WIDE", "1e-400", "C_DOUBLE", 8, "", "", 8, "0"},
    {"SQL_WIDE", "2024-02-29", "C_TYPE_DATE", 6, "", "", 6, "2024-02-29"},
    {"SQL_WIDE", "{ts '2024-02-29 10:11:12'}", "C_TYPE_TIME", 6, "", "", 6, "10:11:12"},
    {"SQL_WIDE", "2024-02-29 10:11:12.5", "C_TYPE_TIMESTAMP", 16, "tp=1", "", 16, "2024-02-29 10:11:12.5"},
    {"SQL_WIDE", "INTERVAL '5' DAY", "C_INTERVAL_DAY", 28, "", "", 28, "DAY 5"},
    {"SQL_WIDE", "1 02", "C_INTERVAL_DAY_TO_HOUR", 28, "", "", 28, "DAY_TO_HOUR 1 2"},
    {"SQL_WIDE", "1 02:03", "C_INTERVAL_DAY_TO_MINUTE", 28, "", "", 28, "DAY_TO_MINUTE 1 2 3"},
    {"SQL_WIDE", "1 02:03:04", "C_INTERVAL_DAY_TO_SECOND", 28, "", "", 28, "DAY_TO_SECOND 1 2 3 4 0"},
    {"SQL_WIDE", "100", "C_INTERVAL_HOUR", 28, "", "22015:0", 28, "type0 0 0 0 0 0"},
    {"SQL_WIDE", "2:03", "C_INTERVAL_HOUR_TO_MINUTE", 28, "", "", 28, "HOUR_TO_MINUTE 2 3"},
    {"SQL_WIDE", "2:03:04.5", "C_INTERVAL_HOUR_TO_SECOND", 28, "", "", 28, "HOUR_TO_SECOND 2 3 4 500000"},
    {"SQL_WIDE", "-45", "C_INTERVAL_MINUTE", 28, "", "", 28, "MINUTE -45"},
    {"SQL_WIDE", "3:04", "C_INTERVAL_MINUTE_TO_SECOND", 28, "", "", 28, "MINUTE_TO_SECOND 3 4 0"},
    {"SQL_WIDE", "11", "C_INTERVAL_MONTH", 28, "", "", 28, "MONTH 11"},
    {"SQL_WIDE", "12.5", "C_INTERVAL_SECOND", 28, "", "", 28, "SECOND 12 500000"},
    {"SQL_WIDE", "-9", "C_INTERVAL_YEAR", 28, "", "", 28, "YEAR -9"},
    {"SQL_WIDE", "2-06", "C_INTERVAL_YEAR_TO_MONTH", 28, "", "", 28, "YEAR_TO_MONTH 2 6"},
    {"SQL_WIDE", "Ä", "C_INTERVAL_YEAR", 28, "", "22018", 28, "YEAR 0"},
    {"SQL_WIDE", "世", "C_INTERVAL_YEAR", 28, "", "22018", 28, "-"},
    {"SQL_WIDE", "3D2C1B0A-5F4E-7B6A-8C9D-AEBFC0D1E2F3", "C_GUID", 16, "", "", 16, GUID},
    {"SQL_WIDE", "{guid '3D2C1B0A-5F4E-7B6A-8C9D-AEBFC0D1E2F3'}", "C_GUID", 16, "senc=UTF32LE", "", 16, GUID},
    {"SQL_WIDE", "not a guid", "C_GUID", 16, "", "22003:2", 16, "-"},
};
// clang-format on

class CharacterSourcesTest : public ::testing::Test
{
  protected:
    SqlToCEnvironment m_environment;
    SqlToCRunner m_runner{m_environment};
    SqlToCBulkRunner m_bulkRunner{m_environment};
};

TEST_F(CharacterSourcesTest, NarrowText)
{
    ExpectEveryOfferedCellHasARow(m_runner, RunBehaviourTable(m_runner, NARROW), "SQL_NARROW");
}

TEST_F(CharacterSourcesTest, WideText)
{
    ExpectEveryOfferedCellHasARow(m_runner, RunBehaviourTable(m_runner, WIDE), "SQL_WIDE");
}

// The same rows column-wise: every value in a 3-row segment gives the single-value outcome.
TEST_F(CharacterSourcesTest, NarrowTextColumnWise)
{
    ExpectEveryOfferedCellHasARow(m_bulkRunner, RunBehaviourTable(m_bulkRunner, NARROW), "SQL_NARROW");
}

TEST_F(CharacterSourcesTest, WideTextColumnWise)
{
    ExpectEveryOfferedCellHasARow(m_bulkRunner, RunBehaviourTable(m_bulkRunner, WIDE), "SQL_WIDE");
}
} // namespace
} // namespace CharacterSourcesTestFile
