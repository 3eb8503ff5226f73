// What each C-to-SQL cell delivers, written from the descriptions of its source family: one behaviour row per
// case, through the factory's converter into a real value holder. Every cell these sources offer has a row.

#include "Support/TypedDataWrapper/Converters/CToSql/CToSqlRunner.h"

#include "Support/TypedDataWrapper/ConversionFunctors/DateTimeTypesConversion.h"
#include "Support/TypedDataWrapper/TDWDate.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace CToSqlBehaviourTestFile
{
namespace
{
using namespace ConverterTest;

// The day a time parameter takes into a TIMESTAMP column.
TDWDate NewYearsEve()
{
    return TDWDate(1999, 12, 31);
}

class CToSqlBehaviourTest : public ::testing::Test
{
  protected:
    CToSqlBehaviourTest() : m_clock(DateTimeTypesConversion::SetLocalDateSource(&NewYearsEve)) {}
    ~CToSqlBehaviourTest() override { DateTimeTypesConversion::SetLocalDateSource(m_clock); }

    void Run(std::span<const BehaviourRow> in_rows, std::string_view in_sources)
    {
        CToSqlRunner runner(m_environment);
        const auto reached = RunBehaviourTable(runner, in_rows);
        ExpectEveryOfferedCellHasARow(runner, reached, in_sources);
    }

    DateTimeTypesConversion::LocalDateSource m_clock;
    SqlToCEnvironment m_environment;
};

// clang-format off
TEST_F(CToSqlBehaviourTest, CharacterSources)
{
    static constexpr BehaviourRow ROWS[] = {
        // Text into text: copied in the column's encoding, transcoded otherwise; never cut.
        {"C_CHAR", "abc", "SQL_NARROW", 0, "", "", 3, "abc"},
        {"C_CHAR", "", "SQL_NARROW", 0, "", "", 0, ""},
        {"C_CHAR", "0123456789012345678901234567890123456789", "SQL_VARCHAR", 10, "", "", 40,
         "0123456789012345678901234567890123456789"},
        {"C_CHAR", "0123456789012345678901234567890123456789x", "SQL_VARCHAR", 10, "", "22001", 40, "-"},
        {"C_CHAR", "Grüße", "SQL_WIDE", 0, "", "", 10, "Grüße"},
        {"C_CHAR", "abcdef", "SQL_WVARCHAR", 2, "", "22001", 0, ""},
        {"C_WCHAR", "héllo", "SQL_WIDE", 0, "", "", 10, "héllo"},
        {"C_WCHAR", "ten chars!", "SQL_NARROW", 0, "", "", 10, "ten chars!"},
        {"C_WCHAR", "Grüße, 世界 😀", "SQL_NARROW", 0, "", "", 20, "Grüße, 世界 😀"},
        {"C_WCHAR", "abc", "SQL_WCHAR", 2, "", "", 6, "abc"},
        // Hexadecimal text into binary columns: whole pairs only, trailing blanks allowed.
        {"C_CHAR", "0x1A2B", "SQL_VARBINARY", 0, "", "", 2, "1A2B"},
        {"C_CHAR", "ABCDEF", "SQL_BINARY", 2, "", "01004", 2, "ABCD"},
        {"C_CHAR", "AB CD", "SQL_BINARIES", 0, "", "22018", 2, "-"},
        {"C_CHAR", "ABC", "SQL_BINARIES", 0, "", "22018", 1, "-"},
        {"C_CHAR", "AB  ", "SQL_BINARIES", 0, "", "", 1, "AB"},
        {"C_CHAR", "", "SQL_VARBINARY", 0, "", "", 0, ""},
        {"C_WCHAR", "FF00", "SQL_BINARIES", 0, "", "", 2, "FF00"},
        {"C_WCHAR", "0xAB C", "SQL_VARBINARY", 0, "", "22018", 3, "-"},
        {"C_WCHAR", "ABCD€", "SQL_VARBINARY", 0, "", "22018", 2, "-"},
        // Bits: a fraction dropped is the right-truncation error (22001), the cut bit stored.
        {"C_CHAR", " 1 ", "SQL_BIT", 0, "", "", 1, "1"},
        {"C_CHAR", "0.5", "SQL_BIT", 0, "", "22001", 1, "0"},
        {"C_CHAR", "1.5", "SQL_BIT", 0, "", "22001", 1, "1"},
        {"C_CHAR", "2", "SQL_BIT", 0, "", "22003:0", 1, "-"},
        {"C_WCHAR", "-1", "SQL_BIT", 0, "", "22003:1", 1, "-"},
        // Text without a digit (nothing, a sign alone) is no number: nothing is sent.
        {"C_WCHAR", "", "SQL_BIT", 0, "", "22018", 1, "-"},
        {"C_CHAR", " - ", "SQL_BIT", 0, "", "22018", 1, "-"},
        {"C_CHAR", "-", "SQL_EXACT", 0, "tp=10 ts=2", "22018", 68, "-"},
        {"C_WCHAR", "+", "SQL_NUMERIC", 0, "tp=10 ts=2", "22018", 68, "-"},
        {"C_CHAR", "-", "SQL_SINTEGER", 0, "", "22018", 4, "-"},
        {"C_CHAR", " + ", "SQL_UBIGINT", 0, "", "22018", 8, "-"},
        {"C_WCHAR", " - ", "SQL_STINYINT", 0, "", "22018", 1, "-"},
        {"C_CHAR", "-", "SQL_DOUBLES", 0, "", "22018", 8, "-"},
        {"C_CHAR", "yes", "SQL_BIT", 0, "", "22018", 1, "-"},
        // Exact numbers: brought to the column's scale and precision. Fraction digits the scale drops are the
        // right-truncation error (22001), whole digits that do not fit out of range (22003).
        {"C_CHAR", " 123.45 ", "SQL_EXACT", 0, "tp=5 ts=2", "", 68, "123.45"},
        {"C_CHAR", "123.456", "SQL_EXACT", 0, "tp=5 ts=2", "22001", 68, "123.45"},
        {"C_CHAR", "-123.456", "SQL_EXACT", 0, "tp=10 ts=2", "22001", 68, "-123.45"},
        {"C_CHAR", "1.25", "SQL_EXACT", 0, "tp=10 ts=0", "22001", 68, "1"},
        {"C_WCHAR", "1.25", "SQL_EXACT", 0, "tp=10 ts=0", "22001", 68, "1"},
        {"C_CHAR", "1.00", "SQL_EXACT", 0, "tp=10 ts=0", "", 68, "1"},
        {"C_CHAR", "1234.5", "SQL_NUMERIC", 0, "tp=3 ts=0", "22003:0", 68, "-"},
        {"C_CHAR", "-1234.5", "SQL_NUMERIC", 0, "tp=3 ts=0", "22003:1", 68, "-"},
        {"C_CHAR", "1234.5", "SQL_DECIMAL", 0, "tp=3 ts=0", "22003:0", 68, "-"},
        {"C_CHAR", "1234.5", "SQL_EXACT", 0, "tp=5 ts=2", "22003:0", 68, "-"},
        {"C_CHAR", "123456789012345678901234567890123456789", "SQL_EXACT", 0, "tp=38 ts=0", "22003:0", 68, "-"},
        {"C_CHAR", "123.4", "SQL_EXACT", 0, "tp=10 ts=2", "", 68, "123.40"},
        {"C_WCHAR", "123.45", "SQL_NUMERIC", 0, "tp=4 ts=2", "22003:0", 68, "-"},
        {"C_WCHAR", "123.45", "SQL_DECIMAL", 0, "tp=4 ts=2", "22003:0", 68, "-"},
        {"C_CHAR", "1.5", "SQL_NUMERIC", 0, "tp=2 ts=3", "22003:0", 68, "-"},
        {"C_CHAR", "inf", "SQL_EXACT", 0, "tp=10 ts=2", "22003:0", 68, "-"},
        {"C_CHAR", "-INF", "SQL_EXACT", 0, "tp=10 ts=2", "22003:1", 68, "-"},
        {"C_CHAR", "nan", "SQL_EXACT", 0, "tp=10 ts=2", "22003:2", 68, "-"},
        {"C_CHAR", "12a", "SQL_EXACT", 0, "tp=10 ts=2", "22018", 68, "-"},
        {"C_CHAR", "  ", "SQL_EXACT", 0, "", "22018", 68, "-"},
        // Integers: a fraction is stored as its integral part with the truncation error.
        {"C_CHAR", "  42  ", "SQL_SSMALLINT", 0, "", "", 2, "42"},
        {"C_CHAR", "1.5", "SQL_SINTEGER", 0, "", "22001", 4, "1"},
        {"C_CHAR", "-1.5", "SQL_SBIGINT", 0, "", "22001", 8, "-1"},
        {"C_CHAR", "inf", "SQL_STINYINT", 0, "", "22003:0", 1, "-"},
        {"C_CHAR", "-Infinity", "SQL_STINYINT", 0, "", "22003:1", 1, "-"},
        {"C_WCHAR", "256", "SQL_UTINYINT", 0, "", "22003:0", 1, "-"},
        {"C_WCHAR", "-1", "SQL_USMALLINT", 0, "", "22003:1", 2, "-"},
        {"C_WCHAR", "12€", "SQL_SINTEGER", 0, "", "22018", 4, "-"},
        {"C_CHAR", "", "SQL_SINTEGER", 0, "", "22018", 4, "-"},
        {"C_CHAR", "4294967295", "SQL_UINTEGER", 0, "", "", 4, "4294967295"},
        {"C_CHAR", "255", "SQL_UTINYINT", 0, "", "", 1, "255"},
        {"C_CHAR", "65535.0", "SQL_USMALLINT", 0, "", "", 2, "65535"},
        {"C_CHAR", "18446744073709551615", "SQL_UBIGINT", 0, "", "", 8, "18446744073709551615"},
        {"C_WCHAR", "-128", "SQL_STINYINT", 0, "", "", 1, "-128"},
        {"C_WCHAR", "-32768", "SQL_SSMALLINT", 0, "", "", 2, "-32768"},
        {"C_WCHAR", "-2147483649", "SQL_SINTEGER", 0, "", "22003:1", 4, "-"},
        {"C_WCHAR", "4294967296", "SQL_UINTEGER", 0, "", "22003:0", 4, "-"},
        {"C_WCHAR", "-9223372036854775808", "SQL_SBIGINT", 0, "", "", 8, "-9223372036854775808"},
        {"C_WCHAR", "1e3", "SQL_UBIGINT", 0, "", "", 8, "1000"},
        // Approximate numbers: the words give the IEEE values, tiny values 0, too large ones are refused.
        {"C_CHAR", "NaN", "SQL_DOUBLES", 0, "", "", 8, "nan"},
        {"C_CHAR", "-inf", "SQL_REAL", 0, "", "", 4, "-inf"},
        {"C_CHAR", "1.5", "SQL_REAL", 0, "", "", 4, "1.5"},
        {"C_CHAR", "1e-50", "SQL_REAL", 0, "", "", 4, "0"},
        {"C_CHAR", "1e39", "SQL_REAL", 0, "", "22003:0", 4, "-"},
        // Spaces are the only blanks for integer and exact columns. The floating-point reader behind REAL and
        // DOUBLE also skips tabs and line breaks in front of the number (after it, they are no part of a
        // number), and REAL reads exactly the texts DOUBLE reads, with the same results.
        {"C_CHAR", "\t1.5", "SQL_REAL", 0, "", "", 4, "1.5"},
        {"C_CHAR", "\t1e39", "SQL_REAL", 0, "", "22003:0", 4, "-"},
        {"C_CHAR", "\t-1e39", "SQL_REAL", 0, "", "22003:1", 4, "-"},
        {"C_CHAR", "\t1.5", "SQL_DOUBLES", 0, "", "", 8, "1.5"},
        {"C_WCHAR", "\n1.5", "SQL_REAL", 0, "", "", 4, "1.5"},
        {"C_WCHAR", "\r\n -2.5e-3", "SQL_DOUBLES", 0, "", "", 8, "-0.0025"},
        {"C_CHAR", "1.5\t", "SQL_REAL", 0, "", "22018", 4, "-"},
        {"C_CHAR", "1.5\t", "SQL_DOUBLES", 0, "", "22018", 8, "-"},
        {"C_CHAR", "\t1.5", "SQL_SINTEGER", 0, "", "22018", 4, "-"},
        {"C_CHAR", "\t1.5", "SQL_NUMERIC", 0, "tp=10 ts=2", "22018", 68, "-"},
        {"C_CHAR", " -1e39 ", "SQL_REAL", 0, "", "22003:1", 4, "-"},
        {"C_CHAR", "-nan", "SQL_REAL", 0, "", "22003:1", 4, "-"},
        {"C_CHAR", "+nan", "SQL_REAL", 0, "", "22003:0", 4, "-"},
        {"C_CHAR", "nan(1)", "SQL_REAL", 0, "", "22003:0", 4, "-"},
        {"C_CHAR", "-nan", "SQL_DOUBLES", 0, "", "22003:1", 8, "-"},
        {"C_CHAR", "nan(1)", "SQL_DOUBLES", 0, "", "22003:0", 8, "-"},
        {"C_WCHAR", "-1e400", "SQL_DOUBLES", 0, "", "22003:1", 8, "-"},
        {"C_WCHAR", "0.1", "SQL_DOUBLES", 0, "", "", 8, "0.1"},
        {"C_WCHAR", "-2.5e-3", "SQL_REAL", 0, "", "", 4, "-0.0025"},
        {"C_CHAR", "0x10", "SQL_DOUBLES", 0, "", "22018", 8, "-"},
        // Dates, times and timestamps: plain text or the escapes; a lost part is a field overflow.
        {"C_CHAR", "2024-01-31 10:00:00", "SQL_TYPE_DATE", 0, "", "22008", 6, "2024-01-31"},
        {"C_CHAR", "{d '2024-01-31'}", "SQL_TYPE_DATE", 0, "", "", 6, "2024-01-31"},
        {"C_WCHAR", " 2024-02-29 ", "SQL_TYPE_DATE", 0, "", "", 6, "2024-02-29"},
        {"C_CHAR", "2023-02-29", "SQL_TYPE_DATE", 0, "", "22018", 6, "-"},
        {"C_CHAR", "24-01-31", "SQL_TYPE_DATE", 0, "", "22018", 6, "-"},
        {"C_CHAR", "{x '2024-01-31'}", "SQL_TYPE_DATE", 0, "", "22018", 6, "-"},
        {"C_CHAR", "12:30:45", "SQL_TYPE_TIME", 0, "", "", 12, "12:30:45"},
        {"C_CHAR", "{t '12:30:45.5'}", "SQL_TYPE_TIME", 0, "tp=1", "", 12, "12:30:45.5"},
        {"C_CHAR", "12:30:45.123", "SQL_TYPE_TIME", 0, "tp=2", "22008", 12, "12:30:45.123"},
        {"C_WCHAR", "0", "SQL_TYPE_TIME", 0, "", "22018", 12, "-"},
        {"C_CHAR", "2024-02-29 10:11:12.5", "SQL_TYPE_TIMESTAMP", 0, "tp=1", "", 16, "2024-02-29 10:11:12.5"},
        {"C_CHAR", "{ts '2024-02-29 10:11:12.25'}", "SQL_TYPE_TIMESTAMP", 0, "tp=1", "22008", 16,
         "2024-02-29 10:11:12.25"},
        {"C_WCHAR", "", "SQL_TYPE_TIMESTAMP", 0, "", "22018", 16, "-"},
        // Intervals: a literal or a bare value; lost lower parts or leading digits are field overflows.
        {"C_CHAR", "-5", "SQL_INTERVAL_DAY", 0, "tlp=2", "", 8, "-5"},
        {"C_CHAR", "123", "SQL_INTERVAL_DAY", 0, "tlp=2", "22015:0", 8, "-"},
        {"C_CHAR", "-123", "SQL_INTERVAL_HOUR", 0, "tlp=2", "22015:1", 8, "-"},
        {"C_CHAR", "12.5", "SQL_INTERVAL_DAY", 0, "tlp=2", "22015:0", 8, "-"},
        {"C_CHAR", "INTERVAL '1 02:03:04.5' DAY TO SECOND", "SQL_INTERVAL_DAY_TO_SECOND", 0, "tlp=2 tp=6", "",
         24, "1 2 3 4 500000"},
        {"C_CHAR", "1 02:03:04.5678", "SQL_INTERVAL_DAY_TO_SECOND", 0, "tlp=2 tp=2", "22015:0", 24, "-"},
        {"C_WCHAR", "INTERVAL -'5' MINUTE", "SQL_INTERVAL_MINUTE", 0, "tlp=2", "", 8, "-5"},
        {"C_WCHAR", "INTERVAL '5' MINUTE", "SQL_INTERVAL_HOUR", 0, "tlp=2", "22018", 8, "-"},
        {"C_CHAR", "1:30", "SQL_INTERVAL_HOUR_TO_MINUTE", 0, "tlp=2", "", 12, "1 30"},
        {"C_CHAR", "1:30", "SQL_INTERVAL_HOUR", 0, "tlp=2", "22015:0", 8, "-"},
        {"C_CHAR", "90", "SQL_INTERVAL_MINUTE_TO_SECOND", 0, "tlp=2 tp=0", "", 16, "90 0 0"},
        {"C_CHAR", "12.25", "SQL_INTERVAL_SECOND", 0, "tlp=2 tp=2", "", 12, "12 25"},
        {"C_CHAR", "1 02", "SQL_INTERVAL_DAY_TO_HOUR", 0, "tlp=2", "", 12, "1 2"},
        {"C_CHAR", "1 02:03", "SQL_INTERVAL_DAY_TO_MINUTE", 0, "tlp=2", "", 16, "1 2 3"},
        {"C_CHAR", "2:03:04", "SQL_INTERVAL_HOUR_TO_SECOND", 0, "tlp=2 tp=0", "", 20, "2 3 4 0"},
        {"C_CHAR", "-2-06", "SQL_INTERVAL_YEAR_TO_MONTH", 0, "tlp=2", "", 12, "-2 6"},
        {"C_CHAR", "2-06", "SQL_INTERVAL_MONTH", 0, "tlp=2", "", 8, "30"},
        {"C_CHAR", "2-06", "SQL_INTERVAL_YEAR", 0, "tlp=2", "22015:0", 8, "-"},
        {"C_WCHAR", "999999999", "SQL_INTERVAL_YEAR", 0, "tlp=9", "", 8, "999999999"},
        {"C_CHAR", "", "SQL_INTERVAL_MONTH", 0, "tlp=2", "22018", 8, "-"},
        {"C_CHAR", "59", "SQL_INTERVAL_MINUTE", 0, "tlp=2", "", 8, "59"},
        {"C_WCHAR", "-7", "SQL_INTERVAL_DAY", 0, "tlp=2", "", 8, "-7"},
        {"C_WCHAR", "INTERVAL '3 04' DAY TO HOUR", "SQL_INTERVAL_DAY_TO_HOUR", 0, "tlp=2", "", 12, "3 4"},
        {"C_WCHAR", "3 04:05", "SQL_INTERVAL_DAY_TO_MINUTE", 0, "tlp=2", "", 16, "3 4 5"},
        {"C_WCHAR", "3 04:05:06.7", "SQL_INTERVAL_DAY_TO_SECOND", 0, "tlp=2 tp=1", "", 24, "3 4 5 6 7"},
        {"C_WCHAR", "4:05", "SQL_INTERVAL_HOUR_TO_MINUTE", 0, "tlp=2", "", 12, "4 5"},
        {"C_WCHAR", "-4:05:06", "SQL_INTERVAL_HOUR_TO_SECOND", 0, "tlp=2 tp=3", "", 20, "-4 5 6 0"},
        {"C_WCHAR", "5:06.25", "SQL_INTERVAL_MINUTE_TO_SECOND", 0, "tlp=2 tp=2", "", 16, "5 6 25"},
        {"C_WCHAR", "7", "SQL_INTERVAL_MONTH", 0, "tlp=2", "", 8, "7"},
        {"C_WCHAR", "100.5", "SQL_INTERVAL_SECOND", 0, "tlp=2 tp=1", "22015:0", 12, "-"},
        {"C_WCHAR", "INTERVAL '1-11' YEAR TO MONTH", "SQL_INTERVAL_YEAR_TO_MONTH", 0, "tlp=2", "", 12, "1 11"},
        // GUIDs: the text, optionally in its escape; anything else is an invalid character value.
        {"C_CHAR", " 3D2C1B0A-5F4E-7B6A-8C9D-AEBFC0D1E2F3 ", "SQL_GUID", 0, "", "", 20,
         "3D2C1B0A-5F4E-7B6A-8C9D-AEBFC0D1E2F3"},
        {"C_WCHAR", "{guid '3d2c1b0a-5f4e-7b6a-8c9d-aebfc0d1e2f3'}", "SQL_GUID", 0, "", "", 20,
         "3D2C1B0A-5F4E-7B6A-8C9D-AEBFC0D1E2F3"},
        {"C_CHAR", "", "SQL_GUID", 0, "", "22018", 20, "-"},
        {"C_CHAR", "{uuid '3D2C1B0A-5F4E-7B6A-8C9D-AEBFC0D1E2F3'}", "SQL_GUID", 0, "", "22018", 20, "-"},
        {"C_WCHAR", "not-a-guid", "SQL_GUID", 0, "", "22018", 20, "-"},
        {"C_CHAR", SQL_NULL, "SQL_GUID", 0, "", "", NOT_WRITTEN, "NULL"},
    };
    Run(ROWS, "C_CHAR C_WCHAR");
}

TEST_F(CToSqlBehaviourTest, BitSources)
{
    static constexpr BehaviourRow ROWS[] = {
        // Text folds the byte to "0" or "1"; every other column takes only 0 and 1.
        {"C_BIT", "0", "SQL_NARROW", 10, "", "", 1, "0"},
        {"C_BIT", "255", "SQL_NARROW", 10, "", "", 1, "1"},
        {"C_BIT", "1", "SQL_WIDE", 10, "", "", 2, "1"},
        {"C_BIT", "1", "SQL_WCHAR", 10, "tenc=UTF16BE", "", 2, "hex:0031"},
        {"C_BIT", "0", "SQL_WCHAR", 10, "tenc=UTF32BE", "", 4, "hex:00000030"},
        {"C_BIT", "1", "SQL_WCHAR", 10, "tenc=UTF8", "", 1, "1"},
        {"C_BIT", "1", "SQL_BIT", 0, "", "", 1, "1"},
        {"C_BIT", "0", "SQL_BIT", 0, "", "", 1, "0"},
        {"C_BIT", "2", "SQL_BIT", 0, "", "22003:0", 1, "-"},
        {"C_BIT", "255", "SQL_UTINYINT", 0, "", "22003:0", 1, "-"},
        {"C_BIT", "1", "SQL_STINYINT", 0, "", "", 1, "1"},
        {"C_BIT", "1", "SQL_UTINYINT", 0, "", "", 1, "1"},
        {"C_BIT", "1", "SQL_SSMALLINT", 0, "", "", 2, "1"},
        {"C_BIT", "0", "SQL_USMALLINT", 0, "", "", 2, "0"},
        {"C_BIT", "1", "SQL_SINTEGER", 0, "", "", 4, "1"},
        {"C_BIT", "1", "SQL_UINTEGER", 0, "", "", 4, "1"},
        {"C_BIT", "1", "SQL_SBIGINT", 0, "", "", 8, "1"},
        {"C_BIT", "1", "SQL_UBIGINT", 0, "", "", 8, "1"},
        {"C_BIT", "7", "SQL_SBIGINT", 0, "", "22003:0", 8, "-"},
        {"C_BIT", "1", "SQL_REAL", 0, "", "", 4, "1"},
        {"C_BIT", "1", "SQL_DOUBLES", 0, "", "", 8, "1"},
        {"C_BIT", "2", "SQL_DOUBLES", 0, "", "22003:0", 8, "-"},
        {"C_BIT", "1", "SQL_EXACT", 0, "tp=10 ts=5", "", 68, "1.00000"},
        {"C_BIT", "1", "SQL_EXACT", 0, "tp=1 ts=1", "22003:0", 68, "-"},
        {"C_BIT", "1", "SQL_INTERVAL_DAY", 0, "tlp=2", "", 8, "1"},
        {"C_BIT", "1", "SQL_INTERVAL_HOUR", 0, "", "", 8, "1"},
        {"C_BIT", "0", "SQL_INTERVAL_MINUTE", 0, "", "", 8, "0"},
        {"C_BIT", "1", "SQL_INTERVAL_MONTH", 0, "", "", 8, "1"},
        {"C_BIT", "1", "SQL_INTERVAL_YEAR", 0, "", "", 8, "1"},
        {"C_BIT", "1", "SQL_INTERVAL_SECOND", 0, "", "", 12, "1 0"},
        {"C_BIT", "3", "SQL_INTERVAL_SECOND", 0, "", "22003:0", 12, "-"},
        {"C_BIT", SQL_NULL, "SQL_BIT", 0, "", "", NOT_WRITTEN, "NULL"},
    };
    Run(ROWS, "C_BIT");
}

// The image of an exact value: exponent, fourteen magnitude words, word count, sign and validity bytes.
std::string ExactImage(const char* in_exponent, const char* in_word0, const char* in_word1, const char* in_count,
                       const char* in_sign, const char* in_invalid)
{
    std::string image = std::string(in_exponent) + in_word0 + in_word1;
    for (int i = 2; i < 14; ++i)
        image += "00000000";
    return image + in_count + "0000" + in_sign + in_invalid + "0000";
}

TEST_F(CToSqlBehaviourTest, BinarySources)
{
    static constexpr BehaviourRow ROWS[] = {
        // Bytes into character and binary columns, unchanged; longer than the column is refused.
        {"C_BINARY", "61626364", "SQL_VARCHAR", 4, "", "", 4, "abcd"},
        {"C_BINARY", "616263646566", "SQL_VARCHAR", 4, "", "22001", 4, "-"},
        {"C_BINARY", "", "SQL_NARROW", 4, "", "", 0, ""},
        {"C_BINARY", "6100", "SQL_NARROW", 0, "", "", 2, "a"},
        {"C_BINARY", "616200", "SQL_WIDE", 0, "", "", 3, "hex:616200"},
        {"C_BINARY", "6100620063006400", "SQL_WVARCHAR", 3, "", "22001", 6, "-"},
        {"C_BINARY", "0102030405", "SQL_BINARIES", 0, "", "", 5, "0102030405"},
        {"C_BINARY", "0102030405", "SQL_VARBINARY", 5, "", "", 5, "0102030405"},
        {"C_BINARY", "0102030405", "SQL_BINARY", 4, "", "22001", 4, "-"},
        // Images of fixed-size values: exactly their size, else out of range.
        {"C_BINARY", "01", "SQL_BIT", 0, "", "", 1, "1"},
        {"C_BINARY", "07", "SQL_BIT", 0, "", "22003:0", 1, "-"},
        {"C_BINARY", "0100", "SQL_BIT", 0, "", "22003:2", 1, "-"},
        {"C_BINARY", "FF", "SQL_STINYINT", 0, "", "", 1, "-1"},
        {"C_BINARY", "FF", "SQL_UTINYINT", 0, "", "", 1, "255"},
        {"C_BINARY", "FFFF", "SQL_SSMALLINT", 0, "", "", 2, "-1"},
        {"C_BINARY", "FFFF", "SQL_USMALLINT", 0, "", "", 2, "65535"},
        {"C_BINARY", "01000000", "SQL_SINTEGER", 0, "", "", 4, "1"},
        {"C_BINARY", "010000", "SQL_SINTEGER", 0, "", "22003:2", 4, "-"},
        {"C_BINARY", "FFFFFFFF", "SQL_UINTEGER", 0, "", "", 4, "4294967295"},
        {"C_BINARY", "0000C03F", "SQL_REAL", 0, "", "", 4, "1.5"},
        {"C_BINARY", "0100000000000080", "SQL_SBIGINT", 0, "", "", 8, "-9223372036854775807"},
        {"C_BINARY", "0100000000000000", "SQL_UBIGINT", 0, "", "", 8, "1"},
        {"C_BINARY", "000000000000F83F", "SQL_DOUBLES", 0, "", "", 8, "1.5"},
        {"C_BINARY", "000000000000F8", "SQL_DOUBLES", 0, "", "22003:2", 8, "-"},
        {"C_BINARY", "E8070200", "SQL_TYPE_DATE", 0, "", "22003:2", 6, "-"},
        {"C_BINARY", "E80702001D00", "SQL_TYPE_DATE", 0, "", "", 6, "2024-02-29"},
        {"C_BINARY", "0A000B000C0040E20100", "SQL_TYPE_TIME", 0, "", "", 12, "10:11:12.000123456"},
        {"C_BINARY", "0A000B000C00000040E20100", "SQL_TYPE_TIME", 0, "", "22003:2", 12, "-"},
        {"C_BINARY", "E80702001D000A000B000C0000000000", "SQL_TYPE_TIMESTAMP", 0, "", "", 16,
         "2024-02-29 10:11:12"},
        {"C_BINARY", "0A1B2C3D4E5F6A7B8C9DAEBFC0D1E2F301000000", "SQL_GUID", 0, "", "", 20,
         "3D2C1B0A-5F4E-7B6A-8C9D-AEBFC0D1E2F3"},
        {"C_BINARY", "0A1B2C3D4E5F6A7B8C9DAEBFC0D1E2F3", "SQL_GUID", 0, "", "22003:2", 20, "-"},
        {"C_BINARY", "0500000001000000", "SQL_INTERVAL_DAY", 0, "", "", 8, "-5"},
        {"C_BINARY", "0500000002000000", "SQL_INTERVAL_HOUR", 0, "", "22018", 8, "-"},
        {"C_BINARY", "05000000000000", "SQL_INTERVAL_MINUTE", 0, "", "22003:2", 8, "-"},
        {"C_BINARY", "0500000000000000", "SQL_INTERVAL_MONTH", 0, "", "", 8, "5"},
        {"C_BINARY", "0500000000000000", "SQL_INTERVAL_YEAR", 0, "", "", 8, "5"},
        {"C_BINARY", "0C000000F401000000000000", "SQL_INTERVAL_SECOND", 0, "", "", 12, "12 500"},
        {"C_BINARY", "010000000200000001000000", "SQL_INTERVAL_DAY_TO_HOUR", 0, "", "", 12, "-1 2"},
        {"C_BINARY", "01000000020000000300000000000000", "SQL_INTERVAL_DAY_TO_MINUTE", 0, "", "", 16, "1 2 3"},
        {"C_BINARY", "010000000200000003000000040000000500000000000000", "SQL_INTERVAL_DAY_TO_SECOND", 0,
         "", "", 24, "1 2 3 4 5"},
        {"C_BINARY", "010000000200000000000000", "SQL_INTERVAL_HOUR_TO_MINUTE", 0, "", "", 12, "1 2"},
        {"C_BINARY", "0100000002000000030000000400000000000000", "SQL_INTERVAL_HOUR_TO_SECOND", 0, "", "",
         20, "1 2 3 4"},
        {"C_BINARY", "01000000020000000300000001000000", "SQL_INTERVAL_MINUTE_TO_SECOND", 0, "", "", 16,
         "-1 2 3"},
        {"C_BINARY", "0200000006000000000000", "SQL_INTERVAL_YEAR_TO_MONTH", 0, "", "22003:2", 12, "-"},
        {"C_BINARY", "020000000600000000000000", "SQL_INTERVAL_YEAR_TO_MONTH", 0, "", "", 12, "2 6"},
        {"C_BINARY", SQL_NULL, "SQL_SINTEGER", 0, "", "", NOT_WRITTEN, "NULL"},
    };
    // An exact value's image that the value type would trust is refused: a word count that would make later
    // reads run past the value, words above the count, a sign or validity byte of no meaning, an exponent
    // beyond any scale.
    const std::string valid = ExactImage("FFFFFFFF", "7D000000", "00000000", "0100", "01", "00");
    const std::string negative = ExactImage("FEFFFFFF", "7D000000", "00000000", "0100", "FF", "00");
    const std::string wordCount = ExactImage("FFFFFFFF", "7D000000", "00000000", "FFFF", "01", "00");
    const std::string wordAbove = ExactImage("FFFFFFFF", "7D000000", "01000000", "0100", "01", "00");
    const std::string sign = ExactImage("FFFFFFFF", "7D000000", "00000000", "0100", "02", "00");
    const std::string invalid = ExactImage("FFFFFFFF", "7D000000", "00000000", "0100", "01", "01");
    const std::string exponent = ExactImage("409C0000", "7D000000", "00000000", "0100", "01", "00");
    const std::string shortImage = valid.substr(2);
    const BehaviourRow images[] = {
        {"C_BINARY", valid.c_str(), "SQL_EXACT", 0, "", "", 68, "12.5"},
        {"C_BINARY", negative.c_str(), "SQL_EXACT", 0, "", "", 68, "-1.25"},
        {"C_BINARY", wordCount.c_str(), "SQL_EXACT", 0, "", "22018", 68, "-"},
        {"C_BINARY", wordAbove.c_str(), "SQL_EXACT", 0, "", "22018", 68, "-"},
        {"C_BINARY", sign.c_str(), "SQL_EXACT", 0, "", "22018", 68, "-"},
        {"C_BINARY", invalid.c_str(), "SQL_EXACT", 0, "", "22018", 68, "-"},
        {"C_BINARY", exponent.c_str(), "SQL_EXACT", 0, "", "22018", 68, "-"},
        {"C_BINARY", shortImage.c_str(), "SQL_EXACT", 0, "", "22003:2", 68, "-"},
    };
    std::vector<BehaviourRow> rows(std::begin(ROWS), std::end(ROWS));
    rows.insert(rows.end(), std::begin(images), std::end(images));
    Run(rows, "C_BINARY");
}

TEST_F(CToSqlBehaviourTest, NumericSources)
{
    static constexpr BehaviourRow ROWS[] = {
        // Text at the descriptor's scale, whole or refused (the structure's own scale is not read).
        {"C_NUMERIC", "5,0,+12340", "SQL_VARCHAR", 20, "ss=3", "", 6, "12.340"},
        {"C_NUMERIC", "5,0,+12340", "SQL_VARCHAR", 200, "ss=3", "", 6, "12.340"},
        {"C_NUMERIC", "5,0,+12340", "SQL_CHAR", 4, "ss=3", "22001", 4, "-"},
        {"C_NUMERIC", "5,0,+12340", "SQL_CHAR", 1, "ss=3", "22001", 1, "-"},
        {"C_NUMERIC", "5,0,+12340", "SQL_LONGVARCHAR", 6, "ss=3", "", 6, "12.340"},
        {"C_NUMERIC", "1,1,+5", "SQL_NARROW", 10, "ss=1", "", 2, ".5"},
        {"C_NUMERIC", "1,1,+5", "SQL_NARROW", 10, "ss=1 lz", "", 3, "0.5"},
        {"C_NUMERIC", "1,1,-5", "SQL_NARROW", 10, "ss=1 lz", "", 4, "-0.5"},
        {"C_NUMERIC", "1,1,-5", "SQL_NARROW", 10, "ss=1", "", 3, "-.5"},
        {"C_NUMERIC", "1,2,+0", "SQL_NARROW", 10, "ss=2", "", 3, ".00"},
        {"C_NUMERIC", "1,2,+0", "SQL_NARROW", 10, "ss=2 lz", "", 4, "0.00"},
        {"C_NUMERIC", "1,2,+0", "SQL_NARROW", 10, "ss=2 tz", "", 1, "0"},
        {"C_NUMERIC", "1,2,+0", "SQL_NARROW", 10, "ss=2 tz ovr:lz", "", 4, "0.00"},
        {"C_NUMERIC", "5,0,+12340", "SQL_WIDE", 20, "ss=3", "", 12, "12.340"},
        {"C_NUMERIC", "5,0,+12340", "SQL_WVARCHAR", 3, "ss=3", "22001", 6, "-"},
        {"C_NUMERIC", "1,0,+7", "SQL_VARCHAR", 10, "ss=-2", "", 3, "700"},
        // Bits: a fraction dropped is the right-truncation error, the cut bit stored.
        {"C_NUMERIC", "1,0,+5", "SQL_BIT", 0, "ss=1", "22001", 1, "0"},
        {"C_NUMERIC", "1,0,+15", "SQL_BIT", 0, "ss=1", "22001", 1, "1"},
        {"C_NUMERIC", "1,0,+1", "SQL_BIT", 0, "", "", 1, "1"},
        {"C_NUMERIC", "1,0,+2", "SQL_BIT", 0, "", "22003:0", 1, "-"},
        {"C_NUMERIC", "1,0,-1", "SQL_BIT", 0, "", "22003:1", 1, "-"},
        // Exact columns: rescaled and checked against their precision, whatever the source's.
        {"C_NUMERIC", "4,3,+1234", "SQL_EXACT", 0, "ss=3 tp=10 ts=2", "22001", 68, "1.23"},
        {"C_NUMERIC", "4,3,-1234", "SQL_EXACT", 0, "ss=3 tp=10 ts=2", "22001", 68, "-1.23"},
        {"C_NUMERIC", "3,2,+120", "SQL_EXACT", 0, "ss=2 tp=10 ts=1", "", 68, "1.2"},
        {"C_NUMERIC", "4,0,+1234", "SQL_NUMERIC", 0, "sp=4 tp=3 ts=0", "22003:0", 68, "-"},
        {"C_NUMERIC", "4,0,+1234", "SQL_DECIMAL", 0, "sp=4 tp=3 ts=0", "22003:0", 68, "-"},
        {"C_NUMERIC", "4,0,+1234", "SQL_NUMERIC", 0, "sp=3 tp=3 ts=0", "22003:0", 68, "-"},
        {"C_NUMERIC", "38,0,+99999999999999999999999999999999999999", "SQL_EXACT", 0, "sp=38 tp=38 ts=10",
         "22003:0", 68, "-"},
        // Integers: the integral part, with the truncation error for a dropped fraction.
        {"C_NUMERIC", "2,1,+39", "SQL_INTEGERS", 0, "ss=1", "22001", TYPE_SIZE, "3"},
        {"C_NUMERIC", "2,1,-39", "SQL_SINTEGER", 0, "ss=1", "22001", 4, "-3"},
        {"C_NUMERIC", "1,1,-5", "SQL_UTINYINT", 0, "ss=1", "22001", 1, "0"},
        {"C_NUMERIC", "1,0,-1", "SQL_UTINYINT", 0, "", "22003:1", 1, "-"},
        {"C_NUMERIC", "3,0,+300", "SQL_UTINYINT", 0, "", "22003:0", 1, "-"},
        {"C_NUMERIC", "20,0,+18446744073709551615", "SQL_UBIGINT", 0, "", "", 8, "18446744073709551615"},
        {"C_NUMERIC", "20,0,+18446744073709551616", "SQL_UBIGINT", 0, "", "22003:0", 8, "-"},
        // Approximate columns.
        {"C_NUMERIC", "2,1,+15", "SQL_REAL", 0, "ss=1", "", 4, "1.5"},
        {"C_NUMERIC", "2,1,-15", "SQL_DOUBLES", 0, "ss=1", "", 8, "-1.5"},
        {"C_NUMERIC", "1,0,+1", "SQL_REAL", 0, "ss=-39", "22003:0", 4, "0"},
        {"C_NUMERIC", "1,0,-1", "SQL_REAL", 0, "ss=-39", "22003:1", 4, "0"},
        {"C_NUMERIC", "1,0,+1", "SQL_DOUBLES", 0, "ss=-39", "", 8, "1e+39"},
        // Single-field intervals: integer digits against the leading precision, a dropped fraction warned.
        {"C_NUMERIC", "3,1,+125", "SQL_INTERVAL_DAY", 0, "ss=1 tlp=2", "01S07:1", 8, "12"},
        {"C_NUMERIC", "2,1,-15", "SQL_SINGLE_INTERVALS", 0, "ss=1 tlp=2", "01S07:1", 8, "-1"},
        {"C_NUMERIC", "4,1,+1234", "SQL_INTERVAL_DAY", 0, "ss=1 tlp=2", "22015:0", 8, "hex:????????00"},
        {"C_NUMERIC", "4,1,-1234", "SQL_INTERVAL_DAY", 0, "ss=1 tlp=2", "22015:0", 8, "hex:????????01"},
        {"C_NUMERIC", "10,0,+1000000000", "SQL_INTERVAL_DAY", 0, "tlp=9", "22015:0", 8, "hex:????????00"},
        {"C_NUMERIC", "3,1,-125", "SQL_INTERVAL_SECOND", 0, "ss=1 tlp=2 tp=6", "", 12, "-12 500000"},
        {"C_NUMERIC", "5,4,+12345", "SQL_INTERVAL_SECOND", 0, "ss=4 tlp=2 tp=2", "01S07:1", 12, "1 23"},
        {"C_NUMERIC", "3,0,+123", "SQL_INTERVAL_SECOND", 0, "tlp=2 tp=2", "22015:0", 12, "hex:????????????????00"},
        {"C_NUMERIC", SQL_NULL, "SQL_SINTEGER", 0, "", "", NOT_WRITTEN, "NULL"},
    };
    Run(ROWS, "C_NUMERIC");
}

TEST_F(CToSqlBehaviourTest, SmallIntegerSources)
{
    static constexpr BehaviourRow ROWS[] = {
        // Text, read with the scale an application may give these types; whole or refused.
        {"C_STINYINT+", "-128", "SQL_CHAR", 10, "", "", 4, "-128"},
        {"C_STINYINT+", "5", "SQL_NARROW", 10, "", "", 1, "5"},
        {"C_STINYINT+", "-128", "SQL_CHAR", 3, "", "22001", 3, "-"},
        {"C_STINYINT+", "-12", "SQL_CHAR", 3, "", "", 3, "-12"},
        {"C_UTINYINT", "255", "SQL_NARROW", 3, "", "", 3, "255"},
        {"C_UTINYINT", "255", "SQL_CHAR", 2, "", "22001", 2, "-"},
        {"C_UTINYINT", "7", "SQL_CHAR", 0, "", "22001", 0, ""},
        {"C_STINYINT+", "-128", "SQL_WIDE", 10, "", "", 8, "-128"},
        {"C_UTINYINT", "200", "SQL_WIDE", 10, "", "", 6, "200"},
        {"C_STINYINT", "-125", "SQL_CHAR", 10, "ss=2", "", 5, "-1.25"},
        {"C_STINYINT", "-125", "SQL_WCHAR", 10, "ss=2", "", 10, "-1.25"},
        {"C_STINYINT", "125", "SQL_CHAR", 3, "ss=1", "22001", 3, "-"},
        {"C_STINYINT", "125", "SQL_CHAR", 4, "ss=1", "", 4, "12.5"},
        {"C_STINYINT", "5", "SQL_CHAR", 10, "ss=-2", "", 3, "500"},
        {"C_STINYINT", "0", "SQL_CHAR", 10, "ss=2", "", 3, ".00"},
        {"C_STINYINT", "0", "SQL_CHAR", 10, "ss=2 lz", "", 4, "0.00"},
        {"C_STINYINT", "0", "SQL_CHAR", 10, "ss=2 tz", "", 1, "0"},
        {"C_STINYINT", "0", "SQL_CHAR", 10, "lz tz", "", 1, "0"},
        {"C_SSHORT+", "-32768", "SQL_NARROW", 10, "", "", 6, "-32768"},
        {"C_SSHORT+", "1234", "SQL_CHAR", 3, "", "22001", 3, "-"},
        {"C_USHORT", "65535", "SQL_NARROW", 5, "", "", 5, "65535"},
        {"C_USHORT", "65535", "SQL_CHAR", 4, "", "22001", 4, "-"},
        {"C_SSHORT+", "-32768", "SQL_WIDE", 10, "", "", 12, "-32768"},
        {"C_USHORT", "40000", "SQL_WIDE", 10, "", "", 10, "40000"},
        {"C_SSHORT", "-12345", "SQL_CHAR", 10, "ss=2", "", 7, "-123.45"},
        {"C_SSHORT", "-12345", "SQL_WCHAR", 10, "ss=2", "", 14, "-123.45"},
        // Integers: checked against each column's range; C TINYINT reaches the unsigned ones unchecked.
        {"C_STINYINT", "-1", "SQL_UTINYINT", 0, "", "22003:1", 1, "-"},
        {"C_STINYINT", "-1", "SQL_UBIGINT", 0, "", "22003:1", 8, "-"},
        {"C_TINYINT", "-1", "SQL_UTINYINT", 0, "", "", 1, "255"},
        {"C_TINYINT", "-1", "SQL_USMALLINT", 0, "", "", 2, "65535"},
        {"C_TINYINT", "-1", "SQL_UINTEGER", 0, "", "", 4, "4294967295"},
        {"C_TINYINT", "-1", "SQL_UBIGINT", 0, "", "", 8, "18446744073709551615"},
        {"C_TINYINT", "-128", "SQL_STINYINT", 0, "", "", 1, "-128"},
        {"C_UTINYINT", "128", "SQL_STINYINT", 0, "", "22003:0", 1, "-"},
        {"C_UTINYINT", "200", "SQL_SSMALLINT", 0, "", "", 2, "200"},
        {"C_USHORT", "40000", "SQL_SSMALLINT", 0, "", "22003:0", 2, "-"},
        {"C_SSHORT+", "-25536", "SQL_SSMALLINT", 0, "", "", 2, "-25536"},
        {"C_SSHORT+", "-25536", "SQL_USMALLINT", 0, "", "22003:1", 2, "-"},
        {"C_SSHORT+", "-129", "SQL_STINYINT", 0, "", "22003:1", 1, "-"},
        {"C_USHORT", "256", "SQL_UTINYINT", 0, "", "22003:0", 1, "-"},
        {"C_STINYINT", "5", "SQL_INTEGERS", 0, "ss=2", "", TYPE_SIZE, "5"},
        {"C_UTINYINT", "100", "SQL_INTEGERS", 0, "", "", TYPE_SIZE, "100"},
        {"C_TINYINT", "100", "SQL_INTEGERS", 0, "", "", TYPE_SIZE, "100"},
        {"C_SSHORT+", "100", "SQL_INTEGERS", 0, "", "", TYPE_SIZE, "100"},
        {"C_USHORT", "100", "SQL_INTEGERS", 0, "", "", TYPE_SIZE, "100"},
        // Bits.
        {"C_STINYINT+", "1", "SQL_BIT", 0, "", "", 1, "1"},
        {"C_SSHORT+", "2", "SQL_BIT", 0, "", "22003:0", 1, "-"},
        {"C_SSHORT+", "-1", "SQL_BIT", 0, "", "22003:1", 1, "-"},
        {"C_UTINYINT", "255", "SQL_BIT", 0, "", "22003:0", 1, "-"},
        {"C_USHORT", "0", "SQL_BIT", 0, "", "", 1, "0"},
        // Exact columns: the integer itself (no C scale) at the column's scale; whole digits that do not fit
        // are out of range.
        {"C_STINYINT+", "100", "SQL_EXACT", 0, "tp=2 ts=1", "22003:0", 68, "-"},
        {"C_STINYINT", "-99", "SQL_EXACT", 0, "tp=2 ss=1", "", 68, "-99"},
        {"C_STINYINT", "-99", "SQL_EXACT", 0, "tp=2 ts=1", "22003:1", 68, "-"},
        // A precision of 0 is none given (ColumnSize 0): the value keeps its whole digits.
        {"C_UTINYINT", "0", "SQL_EXACT", 0, "tp=0", "", 68, "0"},
        {"C_UTINYINT", "200", "SQL_EXACT", 0, "tp=0", "", 68, "200"},
        {"C_SSHORT+", "12345", "SQL_EXACT", 0, "tp=4", "22003:0", 68, "-"},
        {"C_USHORT", "65535", "SQL_EXACT", 0, "tp=5", "", 68, "65535"},
        {"C_USHORT", "65535", "SQL_EXACT", 0, "tp=7 ts=2", "", 68, "65535.00"},
        // Approximate columns.
        {"C_STINYINT+", "-128", "SQL_REAL", 0, "", "", 4, "-128"},
        {"C_UTINYINT", "255", "SQL_DOUBLES", 0, "", "", 8, "255"},
        {"C_SSHORT+", "-32768", "SQL_REAL", 0, "", "", 4, "-32768"},
        {"C_USHORT", "65535", "SQL_DOUBLES", 0, "", "", 8, "65535"},
        {"C_INTEGERS", "7", "SQL_REAL", 0, "", "", 4, "7"},
        {"C_INTEGERS", "7", "SQL_DOUBLES", 0, "", "", 8, "7"},
        {"C_INTEGERS", "7", "SQL_EXACT", 0, "tp=1", "", 68, "7"},
        // Single-field intervals: read with the scale; the overflow kind is 0 whatever the sign.
        {"C_STINYINT+", "-99", "SQL_SINGLE_INTERVALS", 0, "tlp=2", "", 8, "-99"},
        {"C_STINYINT", "100", "SQL_INTERVAL_DAY", 0, "tlp=2", "22015:0", 8, "hex:????????00"},
        {"C_STINYINT", "-100", "SQL_INTERVAL_DAY", 0, "tlp=2", "22015:0", 8, "hex:????????01"},
        {"C_STINYINT", "15", "SQL_INTERVAL_DAY", 0, "ss=1 tlp=2", "01S07:1", 8, "1"},
        {"C_STINYINT", "-15", "SQL_INTERVAL_DAY", 0, "ss=1 tlp=2", "01S07:1", 8, "-1"},
        {"C_STINYINT", "125", "SQL_INTERVAL_DAY", 0, "ss=1 tlp=2", "01S07:1", 8, "12"},
        {"C_UTINYINT", "255", "SQL_SINGLE_INTERVALS", 0, "tlp=3", "", 8, "255"},
        {"C_SSHORT+", "-5", "SQL_SINGLE_INTERVALS", 0, "tlp=2", "", 8, "-5"},
        {"C_SSHORT+", "-100", "SQL_INTERVAL_MONTH", 0, "tlp=2", "22015:0", 8, "hex:????????01"},
        {"C_USHORT", "100", "SQL_SINGLE_INTERVALS", 0, "tlp=2", "22015:0", 8, "hex:????????00"},
        // SECOND: the integer itself, the kind by sign, nothing written after a refusal.
        {"C_STINYINT+", "-128", "SQL_INTERVAL_SECOND", 0, "tlp=3", "", 12, "-128 0"},
        {"C_STINYINT+", "-128", "SQL_INTERVAL_SECOND", 0, "tlp=2", "22015:1", 12, "-"},
        {"C_UTINYINT", "255", "SQL_INTERVAL_SECOND", 0, "tlp=2", "22015:0", 12, "-"},
        {"C_SSHORT+", "-32768", "SQL_INTERVAL_SECOND", 0, "tlp=5 ss=3", "", 12, "-32768 0"},
        {"C_SSHORT+", "-32768", "SQL_INTERVAL_SECOND", 0, "tlp=4", "22015:1", 12, "-"},
        {"C_USHORT", "65535", "SQL_INTERVAL_SECOND", 0, "tlp=5", "", 12, "65535 0"},
        {"C_SHORT", SQL_NULL, "SQL_INTERVAL_SECOND", 0, "", "", NOT_WRITTEN, "NULL"},
    };
    Run(ROWS, "C_STINYINT C_UTINYINT C_TINYINT C_SSHORT C_USHORT C_SHORT");
}

TEST_F(CToSqlBehaviourTest, WideIntegerSources)
{
    static constexpr BehaviourRow ROWS[] = {
        // Text of the whole number (a scale is not applied); whole or refused.
        {"C_SLONG+", "-2147483648", "SQL_NARROW", 11, "", "", 11, "-2147483648"},
        {"C_SLONG+", "-2147483648", "SQL_VARCHAR", 10, "", "22001", 10, "-"},
        {"C_SLONG", "5", "SQL_CHAR", 10, "ss=2", "", 1, "5"},
        {"C_ULONG", "4294967295", "SQL_NARROW", 10, "lz tz", "", 10, "4294967295"},
        {"C_SLONG", "0", "SQL_CHAR", 0, "", "22001", 0, ""},
        {"C_SLONG+", "5", "SQL_WIDE", 1, "", "", 2, "5"},
        {"C_SLONG+", "-5", "SQL_WVARCHAR", 1, "", "22001", 2, "-"},
        {"C_ULONG", "4294967295", "SQL_WIDE", 12, "", "", 20, "4294967295"},
        {"C_SBIGINT", "-9223372036854775808", "SQL_NARROW", 20, "", "", 20, "-9223372036854775808"},
        {"C_SBIGINT", "-9223372036854775808", "SQL_VARCHAR", 19, "", "22001", 19, "-"},
        {"C_SBIGINT", "-9223372036854775808", "SQL_WIDE", 20, "", "", 40, "-9223372036854775808"},
        {"C_UBIGINT", "18446744073709551615", "SQL_NARROW", 20, "", "", 20, "18446744073709551615"},
        {"C_UBIGINT", "18446744073709551615", "SQL_WIDE", 30, "", "", 40, "18446744073709551615"},
        // Integers.
        {"C_ULONG", "2147483648", "SQL_SINTEGER", 0, "", "22003:0", 4, "-"},
        {"C_SLONG+", "-1", "SQL_SINTEGER", 0, "", "", 4, "-1"},
        {"C_SLONG+", "-1", "SQL_UINTEGER", 0, "", "22003:1", 4, "-"},
        {"C_SLONG+", "-1", "SQL_SBIGINT", 0, "", "", 8, "-1"},
        {"C_ULONG", "4294967295", "SQL_SBIGINT", 0, "", "", 8, "4294967295"},
        {"C_SBIGINT", "-1", "SQL_UBIGINT", 0, "", "22003:1", 8, "-"},
        {"C_UBIGINT", "9223372036854775808", "SQL_SBIGINT", 0, "", "22003:0", 8, "-"},
        {"C_UBIGINT", "9223372036854775807", "SQL_SBIGINT", 0, "", "", 8, "9223372036854775807"},
        {"C_SLONG+", "100", "SQL_INTEGERS", 0, "", "", TYPE_SIZE, "100"},
        {"C_SBIGINT", "100", "SQL_INTEGERS", 0, "", "", TYPE_SIZE, "100"},
        {"C_UBIGINT", "100", "SQL_INTEGERS", 0, "", "", TYPE_SIZE, "100"},
        {"C_ULONG", "100", "SQL_INTEGERS", 0, "", "", TYPE_SIZE, "100"},
        // Bits.
        {"C_SLONG+", "1", "SQL_BIT", 0, "", "", 1, "1"},
        {"C_ULONG", "2", "SQL_BIT", 0, "", "22003:0", 1, "-"},
        {"C_SBIGINT", "2", "SQL_BIT", 0, "", "22003:0", 1, "-"},
        {"C_SBIGINT", "-1", "SQL_BIT", 0, "", "22003:1", 1, "-"},
        {"C_UBIGINT", "0", "SQL_BIT", 0, "", "", 1, "0"},
        // Exact columns.
        {"C_SLONG+", "123456", "SQL_EXACT", 0, "tp=5", "22003:0", 68, "-"},
        {"C_ULONG", "99999", "SQL_EXACT", 0, "tp=5 ts=2", "22003:0", 68, "-"},
        {"C_ULONG", "99999", "SQL_EXACT", 0, "tp=7 ts=2", "", 68, "99999.00"},
        {"C_SBIGINT", "-123456", "SQL_EXACT", 0, "tp=5", "22003:1", 68, "-"},
        {"C_UBIGINT", "18446744073709551615", "SQL_EXACT", 0, "tp=20", "", 68, "18446744073709551615"},
        // Approximate columns: the nearest double, and for REAL the nearest float to that.
        {"C_SLONG+", "16777217", "SQL_REAL", 0, "", "", 4, "16777216"},
        {"C_ULONG", "4294967295", "SQL_REAL", 0, "", "", 4, "4294967296"},
        {"C_SLONG+", "-2147483648", "SQL_DOUBLES", 0, "", "", 8, "-2147483648"},
        {"C_ULONG", "4294967295", "SQL_DOUBLES", 0, "", "", 8, "4294967295"},
        {"C_SBIGINT", "9007199254740993", "SQL_DOUBLES", 0, "", "", 8, "9007199254740992"},
        {"C_SBIGINT", "9007199254740993", "SQL_REAL", 0, "", "", 4, "9.007199e+15"},
        {"C_UBIGINT", "18446744073709551615", "SQL_DOUBLES", 0, "", "", 8, "18446744073709551616"},
        {"C_UBIGINT", "16777217", "SQL_REAL", 0, "", "", 4, "16777216"},
        // Single-field intervals.
        {"C_SLONG+", "99", "SQL_SINGLE_INTERVALS", 0, "tlp=2", "", 8, "99"},
        {"C_SLONG+", "-99", "SQL_INTERVAL_DAY", 0, "tlp=2", "", 8, "-99"},
        {"C_SLONG+", "-100", "SQL_INTERVAL_DAY", 0, "tlp=2", "22015:0", 8, "hex:????????01"},
        {"C_SLONG", "0", "SQL_INTERVAL_DAY", 0, "tlp=0", "22015:0", 8, "hex:????????00"},
        {"C_ULONG", "999999999", "SQL_SINGLE_INTERVALS", 0, "tlp=9", "", 8, "999999999"},
        {"C_ULONG", "1000000000", "SQL_INTERVAL_YEAR", 0, "tlp=9", "22015:0", 8, "hex:????????00"},
        {"C_SBIGINT", "-99", "SQL_SINGLE_INTERVALS", 0, "tlp=2", "", 8, "-99"},
        {"C_SBIGINT", "100", "SQL_INTERVAL_HOUR", 0, "tlp=2", "22015:0", 8, "hex:????????00"},
        {"C_UBIGINT", "18446744073709551615", "SQL_INTERVAL_MINUTE", 0, "tlp=9", "22015:0", 8, "hex:????????00"},
        {"C_UBIGINT", "5", "SQL_SINGLE_INTERVALS", 0, "tlp=1", "", 8, "5"},
        // SECOND.
        {"C_SLONG+", "-7", "SQL_INTERVAL_SECOND", 0, "tlp=2", "", 12, "-7 0"},
        {"C_ULONG", "1000000000", "SQL_INTERVAL_SECOND", 0, "tlp=9", "22015:0", 12, "-"},
        {"C_SBIGINT", "-5", "SQL_INTERVAL_SECOND", 0, "tlp=9", "", 12, "-5 0"},
        {"C_SBIGINT", "1000000000", "SQL_INTERVAL_SECOND", 0, "tlp=9", "22015:0", 12, "-"},
        {"C_SBIGINT", "-5000000000", "SQL_INTERVAL_SECOND", 0, "tlp=9", "22015:1", 12, "-"},
        {"C_UBIGINT", "12", "SQL_INTERVAL_SECOND", 0, "tlp=2", "", 12, "12 0"},
        {"C_LONG", SQL_NULL, "SQL_SINTEGER", 0, "", "", NOT_WRITTEN, "NULL"},
    };
    Run(ROWS, "C_SLONG C_ULONG C_LONG C_SBIGINT C_UBIGINT");
}

TEST_F(CToSqlBehaviourTest, ApproximateSources)
{
    static constexpr BehaviourRow ROWS[] = {
        // The shortest text that reads back as the same float or double, exponents as printf writes them;
        // whole or refused. The longest texts fit the room of every column long enough for them.
        {"C_FLOAT", "1e20", "SQL_VARCHAR", 14, "", "", 5, "1e+20"},
        {"C_FLOAT", "-1.37751935e-36", "SQL_NARROW", 40, "", "", 15, "-1.37751935e-36"},
        {"C_FLOAT", "-0.000115176284", "SQL_WIDE", 40, "", "", 30, "-0.000115176284"},
        {"C_DOUBLE", "-2.2250738585072014e-308", "SQL_NARROW", 40, "", "", 24, "-2.2250738585072014e-308"},
        {"C_DOUBLE", "3.141592653589793", "SQL_VARCHAR", 17, "", "", 17, "3.141592653589793"},
        {"C_DOUBLE", "3.141592653589793", "SQL_VARCHAR", 16, "", "22001", 16, "-"},
        {"C_APPROXIMATES", "-0", "SQL_NARROW", 5, "", "", 1, "0"},
        {"C_FLOAT", "0.1", "SQL_NARROW", 14, "", "", 3, "0.1"},
        {"C_DOUBLE", "0.1", "SQL_VARCHAR", 3, "", "", 3, "0.1"},
        {"C_DOUBLE", "-12345.678", "SQL_CHAR", 10, "", "", 10, "-12345.678"},
        {"C_DOUBLE", "-12345.678", "SQL_CHAR", 8, "", "22001", 8, "-"},
        {"C_DOUBLE", "-12345.678", "SQL_CHAR", 5, "", "22001", 5, "-"},
        {"C_DOUBLE", "1.5e20", "SQL_VARCHAR", 5, "", "22001", 5, "-"},
        {"C_DOUBLE", "1.5e20", "SQL_NARROW", 30, "", "", 7, "1.5e+20"},
        {"C_FLOAT", "inf", "SQL_VARCHAR", 5, "", "22001", 5, "-"},
        {"C_FLOAT", "inf", "SQL_VARCHAR", 8, "", "", 8, "INFINITY"},
        {"C_DOUBLE", "-inf", "SQL_NARROW", 10, "", "", 9, "-INFINITY"},
        {"C_DOUBLE", "nan", "SQL_NARROW", 10, "", "", 3, "NaN"},
        {"C_DOUBLE", "-12345.678", "SQL_WIDE", 10, "", "", 20, "-12345.678"},
        {"C_DOUBLE", "-12345.678", "SQL_WVARCHAR", 9, "", "22001", 18, "-"},
        {"C_FLOAT", "-2.5", "SQL_WIDE", 14, "", "", 8, "-2.5"},
        // Bits: NaN has no value; a fraction dropped is the right-truncation error.
        {"C_APPROXIMATES", "0.5", "SQL_BIT", 0, "", "22001", 1, "0"},
        {"C_APPROXIMATES", "1.5", "SQL_BIT", 0, "", "22001", 1, "1"},
        {"C_APPROXIMATES", "1", "SQL_BIT", 0, "", "", 1, "1"},
        {"C_APPROXIMATES", "2", "SQL_BIT", 0, "", "22003:0", 1, "-"},
        {"C_APPROXIMATES", "-0.5", "SQL_BIT", 0, "", "22003:1", 1, "-"},
        {"C_APPROXIMATES", "nan", "SQL_BIT", 0, "", "22003:2", 1, "-"},
        // Integers: the bounds compared exactly, the fraction dropped with the truncation error.
        {"C_FLOAT", "127.5", "SQL_STINYINT", 0, "", "22003:0", 1, "-"},
        {"C_FLOAT", "-128", "SQL_STINYINT", 0, "", "", 1, "-128"},
        {"C_FLOAT", "-128.5", "SQL_STINYINT", 0, "", "22003:1", 1, "-"},
        {"C_APPROXIMATES", "3.9", "SQL_INTEGERS", 0, "", "22001", TYPE_SIZE, "3"},
        {"C_APPROXIMATES", "7", "SQL_INTEGERS", 0, "", "", TYPE_SIZE, "7"},
        {"C_APPROXIMATES", "nan", "SQL_INTEGERS", 0, "", "22003:2", TYPE_SIZE, "-"},
        {"C_APPROXIMATES", "-inf", "SQL_SBIGINT", 0, "", "22003:1", 8, "-"},
        {"C_DOUBLE", "9223372036854775808", "SQL_SBIGINT", 0, "", "22003:0", 8, "-"},
        {"C_DOUBLE", "9223372036854774784", "SQL_SBIGINT", 0, "", "", 8, "9223372036854774784"},
        {"C_DOUBLE", "18446744073709549568", "SQL_UBIGINT", 0, "", "", 8, "18446744073709549568"},
        {"C_APPROXIMATES", "18446744073709551616", "SQL_UBIGINT", 0, "", "22003:0", 8, "-"},
        // Approximate columns.
        {"C_DOUBLE", "1e300", "SQL_REAL", 0, "", "22003:0", 4, "inf"},
        {"C_DOUBLE", "-1e300", "SQL_REAL", 0, "", "22003:1", 4, "-inf"},
        {"C_DOUBLE", "0.1", "SQL_REAL", 0, "", "", 4, "0.1"},
        {"C_FLOAT", "0.1", "SQL_REAL", 0, "", "", 4, "0.1"},
        {"C_FLOAT", "0.1", "SQL_DOUBLES", 0, "", "", 8, "0.10000000149011612"},
        {"C_DOUBLE", "0.1", "SQL_DOUBLES", 0, "", "", 8, "0.1"},
        {"C_APPROXIMATES", "nan", "SQL_REAL", 0, "", "", 4, "nan"},
        {"C_APPROXIMATES", "-inf", "SQL_DOUBLES", 0, "", "", 8, "-inf"},
        // Exact columns: the value is the shortest text that reads back as the float or double. Its digits
        // dropped by the scale are the right-truncation error; digits of the binary form beyond it are no
        // loss (0.1 fits two fraction digits, 1.25 does not fit one).
        {"C_DOUBLE", "123.456", "SQL_EXACT", 0, "tp=5 ts=2", "22001", 68, "123.45"},
        {"C_DOUBLE", "-123.456", "SQL_EXACT", 0, "tp=5 ts=2", "22001", 68, "-123.45"},
        {"C_DOUBLE", "123.456", "SQL_EXACT", 0, "tp=4 ts=2", "22003:0", 68, "-"},
        {"C_APPROXIMATES", "1.25", "SQL_EXACT", 0, "tp=3 ts=1", "22001", 68, "1.2"},
        {"C_APPROXIMATES", "0.1", "SQL_EXACT", 0, "tp=10 ts=2", "", 68, "0.10"},
        {"C_DOUBLE", "0.30000000000000004", "SQL_EXACT", 0, "tp=10 ts=2", "22001", 68, "0.30"},
        {"C_FLOAT", "0.5", "SQL_EXACT", 0, "tp=5 ts=2", "", 68, "0.50"},
        {"C_DOUBLE", "1e40", "SQL_EXACT", 0, "tp=38 ts=0", "22003:0", 68, "-"},
        {"C_APPROXIMATES", "nan", "SQL_EXACT", 0, "tp=10 ts=2", "22003:2", 68, "-"},
        {"C_APPROXIMATES", "inf", "SQL_EXACT", 0, "tp=10 ts=2", "22003:0", 68, "-"},
        {"C_FLOAT", "1e37", "SQL_EXACT", 0, "tp=38 ts=0", "", 68, "10000000000000000000000000000000000000"},
        // Intervals: the value as its text shows it; NaN and the infinities have no interval.
        {"C_DOUBLE", "-2.5", "SQL_SINGLE_INTERVALS", 0, "tlp=9", "01S07:1", 8, "-2"},
        {"C_FLOAT", "7", "SQL_SINGLE_INTERVALS", 0, "tlp=1", "", 8, "7"},
        {"C_DOUBLE", "1e10", "SQL_INTERVAL_DAY", 0, "tlp=9", "22015:0", 8, "hex:????????00"},
        {"C_FLOAT", "1e9", "SQL_INTERVAL_DAY", 0, "tlp=9", "22015:0", 8, "hex:????????00"},
        {"C_DOUBLE", "100", "SQL_INTERVAL_DAY", 0, "tlp=2", "22015:0", 8, "hex:????????00"},
        {"C_DOUBLE", "2.9999999999999996", "SQL_INTERVAL_DAY", 0, "tlp=9", "", 8, "3"},
        {"C_DOUBLE", "2.675", "SQL_INTERVAL_SECOND", 0, "tlp=9 tp=2", "01S07:1", 12, "2 67"},
        {"C_DOUBLE", "-2.675", "SQL_INTERVAL_SECOND", 0, "tlp=9 tp=2", "01S07:0", 12, "-2 67"},
        {"C_DOUBLE", "12.345", "SQL_INTERVAL_SECOND", 0, "tlp=9 tp=3", "", 12, "12 345"},
        {"C_FLOAT", "12.345", "SQL_INTERVAL_SECOND", 0, "tlp=9 tp=3", "", 12, "12 345"},
        {"C_FLOAT", "0.29", "SQL_INTERVAL_SECOND", 0, "tlp=9 tp=2", "", 12, "0 29"},
        {"C_DOUBLE", "1e10", "SQL_INTERVAL_SECOND", 0, "tlp=9 tp=2", "22015:0", 12, "hex:????????????????00"},
        {"C_APPROXIMATES", "nan", "SQL_SINGLE_INTERVALS", 0, "tlp=9", "22003:2", 8, "-"},
        {"C_APPROXIMATES", "-inf", "SQL_INTERVAL_SECOND", 0, "tlp=9", "22003:1", 12, "-"},
        {"C_DOUBLE", SQL_NULL, "SQL_DOUBLE", 0, "", "", NOT_WRITTEN, "NULL"},
    };
    Run(ROWS, "C_FLOAT C_DOUBLE");
}

TEST_F(CToSqlBehaviourTest, DateTimeSources)
{
    static constexpr BehaviourRow ROWS[] = {
        // Dates as text: whole or not at all; an invalid date is a field overflow.
        {"C_TYPE_DATE", "2024-02-29", "SQL_NARROW", 20, "", "", 10, "2024-02-29"},
        {"C_TYPE_DATE", "-0044-03-15", "SQL_VARCHAR", 11, "", "", 11, "-0044-03-15"},
        {"C_TYPE_DATE", "2024-02-29", "SQL_VARCHAR", 9, "", "22003:2", 9, "-"},
        {"C_TYPE_DATE", "2023-02-29", "SQL_CHAR", 20, "", "22008", 11, "-"},
        {"C_TYPE_DATE", "2024-02-29", "SQL_WIDE", 20, "", "", 20, "2024-02-29"},
        {"C_TYPE_DATE", "2024-02-29", "SQL_WVARCHAR", 9, "", "22003:2", 18, "-"},
        // Dates as values: an invalid date is an invalid format.
        {"C_TYPE_DATE", "2024-02-29", "SQL_TYPE_DATE", 0, "", "", 6, "2024-02-29"},
        {"C_TYPE_DATE", "1900-02-29", "SQL_TYPE_DATE", 0, "", "22007", 6, "-"},
        // Year 0 and the years below it follow the leap rule of the years after it.
        {"C_TYPE_DATE", "-0004-02-29", "SQL_TYPE_TIMESTAMP", 0, "", "", 16, "-004-02-29 00:00:00"},
        {"C_TYPE_DATE", "0000-02-29", "SQL_TYPE_TIMESTAMP", 0, "", "", 16, "0000-02-29 00:00:00"},
        {"C_TYPE_DATE", "-0001-02-29", "SQL_TYPE_TIMESTAMP", 0, "", "22007", 16, "-"},
        // Times: eight characters or nothing; into a TIMESTAMP with today's date.
        {"C_TYPE_TIME", "23:59:59", "SQL_NARROW", 20, "", "", 8, "23:59:59"},
        {"C_TYPE_TIME", "24:00:00", "SQL_VARCHAR", 20, "", "22008", 8, "-"},
        {"C_TYPE_TIME", "12:34:56", "SQL_VARCHAR", 7, "", "22003:2", 7, "-"},
        {"C_TYPE_TIME", "12:34:56", "SQL_WIDE", 8, "", "", 16, "12:34:56"},
        {"C_TYPE_TIME", "12:34:56", "SQL_WCHAR", 7, "", "22003:2", 14, "-"},
        {"C_TYPE_TIME", "12:34:56", "SQL_TYPE_TIME", 0, "", "", 12, "12:34:56"},
        {"C_TYPE_TIME", "12:60:00", "SQL_TYPE_TIME", 0, "", "22007", 12, "-"},
        {"C_TYPE_TIME", "12:34:56", "SQL_TYPE_TIMESTAMP", 0, "", "", 16, "1999-12-31 12:34:56"},
        {"C_TYPE_TIME", "25:00:00", "SQL_TYPE_TIMESTAMP", 0, "", "22007", 16, "-"},
        // Timestamps as text: the fraction at the source's precision, a zero one shown only when asked.
        {"C_TYPE_TIMESTAMP", "2024-02-29 12:34:56.5", "SQL_NARROW", 40, "sp=3", "", 23, "2024-02-29 12:34:56.500"},
        {"C_TYPE_TIMESTAMP", "2024-02-29 12:34:56", "SQL_VARCHAR", 40, "sp=3", "", 19, "2024-02-29 12:34:56"},
        {"C_TYPE_TIMESTAMP", "2024-02-29 12:34:56", "SQL_VARCHAR", 40, "sp=3 tsz", "", 23, "2024-02-29 12:34:56.000"},
        {"C_TYPE_TIMESTAMP", "2024-02-29 12:34:56.1234", "SQL_VARCHAR", 40, "sp=3", "22015:2", 23, "2024-02-29 12:34:56.000"},
        {"C_TYPE_TIMESTAMP", "2024-02-29 12:34:56.5", "SQL_VARCHAR", 40, "sp=0", "", 19, "2024-02-29 12:34:56"},
        {"C_TYPE_TIMESTAMP", "-0001-01-01 00:00:00", "SQL_VARCHAR", 40, "sp=9 tsz", "", 30, "-0001-01-01 00:00:00.000000000"},
        {"C_TYPE_TIMESTAMP", "2024-02-29 12:34:56.5", "SQL_VARCHAR", 22, "sp=3", "22001", 22, "-"},
        {"C_TYPE_TIMESTAMP", "2024-02-30 00:00:00", "SQL_VARCHAR", 40, "sp=3", "22008", 24, "-"},
        {"C_TYPE_TIMESTAMP", "2024-02-29 12:34:56.5", "SQL_WIDE", 40, "sp=3", "", 46, "2024-02-29 12:34:56.500"},
        {"C_TYPE_TIMESTAMP", "2024-02-29 12:34:56.5", "SQL_WVARCHAR", 22, "sp=3", "22003:2", 44, "-"},
        // Timestamps as values: a date keeps no time of day, a time no fraction finer than its column.
        {"C_TYPE_TIMESTAMP", "2024-02-29 00:00:00", "SQL_TYPE_DATE", 0, "", "", 6, "2024-02-29"},
        {"C_TYPE_TIMESTAMP", "2024-02-29 00:00:01", "SQL_TYPE_DATE", 0, "", "22008", 6, "-"},
        {"C_TYPE_TIMESTAMP", "2024-13-01 00:00:00", "SQL_TYPE_DATE", 0, "", "22007", 6, "-"},
        {"C_TYPE_TIMESTAMP", "2024-02-29 12:34:56.5", "SQL_TYPE_TIME", 0, "tp=3", "", 12, "12:34:56.5"},
        {"C_TYPE_TIMESTAMP", "2024-02-29 12:34:56.5", "SQL_TYPE_TIME", 0, "tp=0", "22008", 12, "-"},
        {"C_TYPE_TIMESTAMP", "2024-02-29 12:34:56.123456789", "SQL_TYPE_TIMESTAMP", 0, "tp=9", "", 16, "2024-02-29 12:34:56.123456789"},
        {"C_TYPE_TIMESTAMP", "2024-02-29 12:34:56.123456789", "SQL_TYPE_TIMESTAMP", 0, "tp=3", "22008", 16, "2024-02-29 12:34:56.123456789"},
        {"C_TYPE_TIMESTAMP", "2024-02-29 24:00:00", "SQL_TYPE_TIMESTAMP", 0, "tp=3", "22007", 16, "-"},
        {"C_TYPE_DATE", SQL_NULL, "SQL_TYPE_DATE", 0, "", "", NOT_WRITTEN, "NULL"},
    };
    Run(ROWS, "C_TYPE_DATE C_TYPE_TIME C_TYPE_TIMESTAMP");
}

TEST_F(CToSqlBehaviourTest, GuidSources)
{
    static constexpr BehaviourRow ROWS[] = {
        // The 36 characters into a narrow column long enough, into any wide column; or the value itself.
        {"C_GUID", "6F9619FF-8B86-D011-B42D-00C04FC964FF", "SQL_NARROW", 36, "", "", 36, "6F9619FF-8B86-D011-B42D-00C04FC964FF"},
        {"C_GUID", "6F9619FF-8B86-D011-B42D-00C04FC964FF", "SQL_VARCHAR", 35, "", "22003:2", 35, "-"},
        {"C_GUID", "6F9619FF-8B86-D011-B42D-00C04FC964FF", "SQL_WIDE", 10, "", "", 72, "6F9619FF-8B86-D011-B42D-00C04FC964FF"},
        {"C_GUID", "00000000-0000-0000-0000-000000000001", "SQL_GUID", 0, "", "", 20, "00000000-0000-0000-0000-000000000001"},
    };
    Run(ROWS, "C_GUID");
}

TEST_F(CToSqlBehaviourTest, IntervalSources)
{
    static constexpr BehaviourRow ROWS[] = {
        // Text: the leading field within the application's leading precision, the further fields in two
        // digits, the fraction at the application's seconds precision.
        {"C_SINGLE_INTERVALS", "-7", "SQL_NARROW", 10, "slp=2 sp=0", "", 2, "-7"},
        {"C_SINGLE_INTERVALS", "7", "SQL_WIDE", 10, "slp=2 sp=0", "", 2, "7"},
        {"C_INTERVAL_DAY", "7", "SQL_VARCHAR", 10, "slp=3 pad", "", 3, "007"},
        {"C_INTERVAL_DAY", "123", "SQL_VARCHAR", 10, "slp=2", "22015:2", 4, "-"},
        {"C_INTERVAL_YEAR", "1000000000", "SQL_VARCHAR", 20, "slp=9", "22015:2", 11, "-"},
        {"C_INTERVAL_HOUR", "123", "SQL_VARCHAR", 2, "slp=3", "22001", 2, "-"},
        {"C_INTERVAL_SECOND", "12 5", "SQL_VARCHAR", 20, "slp=2 sp=3", "", 6, "12.005"},
        {"C_INTERVAL_SECOND", "12 12345", "SQL_VARCHAR", 20, "slp=2 sp=3", "22015:2", 6, "12.000"},
        {"C_INTERVAL_YEAR_TO_MONTH", "-3 11", "SQL_NARROW", 20, "slp=2", "", 5, "-3-11"},
        {"C_INTERVAL_YEAR_TO_MONTH", "3 12", "SQL_VARCHAR", 20, "slp=2", "22015:2", 7, "-"},
        {"C_INTERVAL_DAY_TO_HOUR", "1 2", "SQL_NARROW", 20, "slp=2", "", 4, "1 02"},
        {"C_INTERVAL_DAY_TO_HOUR", "1 24", "SQL_VARCHAR", 20, "slp=2", "22015:2", 7, "-"},
        {"C_INTERVAL_DAY_TO_MINUTE", "1 2 3", "SQL_NARROW", 20, "slp=2", "", 7, "1 02:03"},
        {"C_INTERVAL_DAY_TO_SECOND", "-1 2 3 4 500000", "SQL_NARROW", 30, "slp=2 sp=6", "", 18, "-1 02:03:04.500000"},
        {"C_INTERVAL_HOUR_TO_MINUTE", "10 59", "SQL_NARROW", 20, "slp=2", "", 5, "10:59"},
        {"C_INTERVAL_HOUR_TO_SECOND", "10 0 1 0", "SQL_NARROW", 20, "slp=2 sp=0", "", 8, "10:00:01"},
        {"C_INTERVAL_MINUTE_TO_SECOND", "5 6 7", "SQL_NARROW", 20, "slp=2 sp=1", "", 6, "5:06.7"},
        {"C_INTERVAL_DAY_TO_HOUR", "1 2", "SQL_WIDE", 30, "slp=2", "", 8, "1 02"},
        {"C_INTERVAL_DAY_TO_MINUTE", "1 2", "SQL_WIDE", 30, "slp=2", "", 14, "1 02:00"},
        {"C_INTERVAL_DAY_TO_SECOND", "1 2", "SQL_WIDE", 30, "slp=2 sp=0", "", 20, "1 02:00:00"},
        {"C_INTERVAL_HOUR_TO_MINUTE", "1 2", "SQL_WIDE", 30, "slp=2", "", 8, "1:02"},
        {"C_INTERVAL_HOUR_TO_SECOND", "1 2", "SQL_WIDE", 30, "slp=2 sp=2", "", 20, "1:02:00.00"},
        {"C_INTERVAL_MINUTE_TO_SECOND", "1 2", "SQL_WIDE", 30, "slp=2 sp=0", "", 8, "1:02"},
        {"C_INTERVAL_YEAR_TO_MONTH", "1 2", "SQL_WIDE", 30, "slp=2", "", 8, "1-02"},
        {"C_INTERVAL_YEAR_TO_MONTH", "1 2", "SQL_WVARCHAR", 3, "slp=2", "22001", 6, "-"},
        // Numbers: the single field with its sign; a SECOND with its fraction.
        {"C_SINGLE_INTERVALS", "7", "SQL_INTEGERS", 0, "", "", TYPE_SIZE, "7"},
        {"C_SINGLE_INTERVALS", "-42", "SQL_EXACT", 0, "tp=5 ts=0 sp=0", "", 68, "-42"},
        {"C_INTERVAL_DAY", "123456", "SQL_NUMERIC", 0, "tp=5 ts=0", "22003:2", 68, "-"},
        {"C_INTERVAL_DAY", "-128", "SQL_STINYINT", 0, "", "", 1, "-128"},
        {"C_INTERVAL_DAY", "-129", "SQL_STINYINT", 0, "", "22003:1", 1, "-"},
        {"C_INTERVAL_MONTH", "256", "SQL_UTINYINT", 0, "", "22003:0", 1, "-"},
        {"C_INTERVAL_YEAR", "-1", "SQL_UBIGINT", 0, "", "22003:1", 8, "-"},
        {"C_INTERVAL_SECOND", "7 5", "SQL_INTEGERS", 0, "sp=1", "22001", TYPE_SIZE, "7"},
        {"C_INTERVAL_SECOND", "12 5", "SQL_DECIMAL", 0, "sp=1 tp=5 ts=2", "", 68, "12.50"},
        {"C_INTERVAL_SECOND", "-12 5", "SQL_NUMERIC", 0, "sp=1 tp=5 ts=0", "22003:2", 68, "-"},
        // A fraction of few significant digits still loses them when the scale is shorter than its precision.
        {"C_INTERVAL_SECOND", "12 5", "SQL_NUMERIC", 0, "sp=3 tp=5 ts=2", "22003:2", 68, "-"},
        {"C_INTERVAL_SECOND", "12 50", "SQL_NUMERIC", 0, "sp=3 tp=5 ts=2", "", 68, "12.05"},
        {"C_INTERVAL_SECOND", "12 12345", "SQL_NUMERIC", 0, "sp=3 tp=9 ts=5", "22015:2", 68, "-"},
        // Intervals of the family: re-expressed in the column's fields; what does not fit is an overflow.
        {"C_DAY_TIME_INTERVALS", "0", "SQL_DAY_TIME_INTERVALS", 0, "tlp=2 sp=6 tp=6", "", TYPE_SIZE, "*"},
        {"C_YEAR_MONTH_INTERVALS", "0", "SQL_YEAR_MONTH_INTERVALS", 0, "tlp=2", "", TYPE_SIZE, "*"},
        {"C_INTERVAL_DAY", "-123", "SQL_INTERVAL_DAY", 0, "tlp=2", "22015:1", 8, "-123"},
        {"C_INTERVAL_DAY", "11574", "SQL_INTERVAL_SECOND", 0, "tlp=9 tp=0", "", 12, "999993600 0"},
        {"C_INTERVAL_DAY", "11575", "SQL_INTERVAL_SECOND", 0, "tlp=9 tp=0", "22015:2", 12, "0 0"},
        {"C_INTERVAL_DAY", "49711", "SQL_INTERVAL_SECOND", 0, "tlp=9 tp=0", "22015:2", 12, "0 0"},
        {"C_INTERVAL_HOUR", "25", "SQL_INTERVAL_DAY", 0, "tlp=2", "22015:2", 8, "1"},
        {"C_INTERVAL_DAY_TO_HOUR", "-1 2", "SQL_INTERVAL_HOUR", 0, "tlp=2", "", 8, "-26"},
        {"C_INTERVAL_DAY_TO_HOUR", "5 2", "SQL_INTERVAL_MINUTE", 0, "tlp=3", "22015:2", 8, "0"},
        {"C_INTERVAL_SECOND", "90 25", "SQL_INTERVAL_MINUTE_TO_SECOND", 0, "sp=2 tlp=2 tp=3", "", 16, "1 30 250"},
        {"C_INTERVAL_SECOND", "90 25", "SQL_INTERVAL_MINUTE_TO_SECOND", 0, "sp=2 tlp=2 tp=1", "22015:2", 16, "1 30 0"},
        {"C_INTERVAL_MONTH", "-25", "SQL_INTERVAL_YEAR_TO_MONTH", 0, "tlp=2", "", 12, "-2 1"},
        {"C_INTERVAL_MONTH", "25", "SQL_INTERVAL_YEAR", 0, "tlp=2", "22015:2", 8, "2"},
        {"C_INTERVAL_YEAR", "357913942", "SQL_INTERVAL_MONTH", 0, "tlp=9", "22015:2", 8, "0"},
        {"C_INTERVAL_DAY", SQL_NULL, "SQL_INTERVAL_DAY", 0, "", "", NOT_WRITTEN, "NULL"},
    };
    Run(ROWS, "C_SINGLE_INTERVALS C_MULTI_INTERVALS");
}
// clang-format on
} // namespace
} // namespace CToSqlBehaviourTestFile
