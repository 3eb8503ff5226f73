// The converters from the bit and binary, exact numeric, 8- and 16-bit integer, 32- and 64-bit integer and
// approximate numeric sources: one behaviour table per family, written from their descriptions; every cell
// the factory offers for a family has a row.

#include "Support/TypedDataWrapper/Converters/SqlToC/SqlToCBulkRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace NumberSourcesTestFile
{
namespace
{
using namespace ConverterTest;

// clang-format off
constexpr BehaviourRow BIT_AND_BINARY[] = {
    {"SQL_BIT", "1", "C_CHAR", 2, "", "", 1, "1"},
    {"SQL_BIT", "0", "C_CHAR", 2, "", "", 1, "0"},
    {"SQL_BIT", "1", "C_CHAR", 1, "", "22003:2", 1, "-"},
    // Without a buffer the length asked for is 0, which the text of a bit does not fit.
    {"SQL_BIT", "1", "C_CHAR", NO_BUFFER, "", "22003:2", 1, "-"},
    {"SQL_BIT", SQL_NULL, "C_CHAR", 2, "", "", NOT_WRITTEN, "NULL"},
    {"SQL_BIT", "1", "C_WCHAR", 4, "", "", 2, "1"},
    {"SQL_BIT", "1", "C_WCHAR", 3, "", "22003:2", 2, ""},
    {"SQL_BIT", "1", "C_WCHAR", 8, "tenc=UTF32LE", "", 4, "1"},
    {"SQL_BIT", "1", "C_BIT", 1, "", "", 1, "1"},
    {"SQL_BIT", "1", "C_BINARY", 1, "", "", 1, "01"},
    {"SQL_BIT", "1", "C_BINARY", 0, "", "22003:2", 1, "-"},
    {"SQL_BIT", "1", "C_NUMERIC", 19, "", "", 19, "1,0,+1"},
    {"SQL_BIT", "1", "C_INTEGERS", 8, "", "", TYPE_SIZE, "1"},
    {"SQL_BIT", "0", "C_INTEGERS", 8, "", "", TYPE_SIZE, "0"},
    {"SQL_BIT", "1", "C_DOUBLE", 8, "", "", 8, "1"},
    {"SQL_BIT", "1", "C_FLOAT", 4, "", "", 4, "1"},
    {"SQL_BIT", "1", "C_INTERVAL_MINUTE", 28, "tlp=2", "", 28, "MINUTE 1"},
    {"SQL_BIT", "1", "C_INTERVAL_MINUTE", 28, "tlp=0", "22015:0", 28, "MINUTE 0"},
    {"SQL_BIT", "1", "C_INTERVAL_DAY", 28, "", "", 28, "DAY 1"},
    {"SQL_BIT", "0", "C_INTERVAL_HOUR", 28, "", "", 28, "HOUR 0"},
    {"SQL_BIT", "1", "C_INTERVAL_SECOND", 28, "", "", 28, "SECOND 1 0"},
    {"SQL_BIT", "1", "C_INTERVAL_MONTH", 28, "", "", 28, "MONTH 1"},
    {"SQL_BIT", "1", "C_INTERVAL_YEAR", 28, "", "", 28, "YEAR 1"},
    {"SQL_BIT", "1", "C_MULTI_INTERVALS", 28, "", "22015:2", 28, "-"},
    // Two hexadecimal digits per byte; only whole bytes, and nothing, still cut, without room for the
    // terminator.
    {"SQL_BINARIES", "01ABFF", "C_CHAR", 7, "", "", 6, "01ABFF"},
    {"SQL_BINARIES", "01ABFF", "C_CHAR", 6, "", "01004", 6, "01AB"},
    {"SQL_BINARIES", "01ABFF", "C_CHAR", 5, "", "01004", 6, "01AB"},
    {"SQL_BINARIES", "01ABFF", "C_CHAR", 0, "", "01004", 6, "-"},
    {"SQL_BINARIES", "", "C_CHAR", 1, "", "", 0, ""},
    {"SQL_BINARIES", "01ABFF", "C_WCHAR", 14, "", "", 12, "01ABFF"},
    {"SQL_BINARIES", "01ABFF", "C_WCHAR", 12, "", "01004", 12, "01AB"},
    {"SQL_BINARIES", "01ABFF", "C_WCHAR", 1, "", "01004", 12, "-"},
    {"SQL_BINARIES", "00112233445566778899", "C_BINARY", 4, "", "01004", 10, "00112233"},
    {"SQL_BINARIES", "00112233445566778899", "C_BINARY", 10, "", "", 10, "00112233445566778899"},
    {"SQL_BINARIES", "00112233445566778899", "C_BINARY", NO_BUFFER, "", "", 10, "-"},
    {"SQL_BINARIES", "", "C_BINARY", 4, "", "", 0, "-"},
};

constexpr BehaviourRow EXACT[] = {
    // Text: the two settings, the integer digits that must fit, whole digits kept.
    {"SQL_EXACT", "0.5", "C_CHAR", 10, "", "", 2, ".5"},
    {"SQL_EXACT", "0.5", "C_CHAR", 10, "lz", "", 3, "0.5"},
    {"SQL_EXACT", "-0.25", "C_CHAR", 10, "lz", "", 5, "-0.25"},
    {"SQL_EXACT", "0.5", "C_CHAR", 10, "lz ovr", "", 2, ".5"},
    {"SQL_EXACT", "0.5", "C_CHAR", 10, "ovr:lz", "", 3, "0.5"},
    {"SQL_EXACT", "0.00", "C_CHAR", 10, "", "", 3, ".00"},
    {"SQL_EXACT", "0.00", "C_CHAR", 10, "lz", "", 4, "0.00"},
    {"SQL_EXACT", "0.00", "C_CHAR", 10, "tz", "", 1, "0"},
    {"SQL_EXACT", "0", "C_CHAR", 10, "", "", 1, "0"},
    {"SQL_EXACT", "123.45", "C_CHAR", 3, "", "22003:2", 3, "-"},
    // A cut text reports the whole text's length.
    {"SQL_EXACT", "123.45", "C_CHAR", 4, "", "01004", 6, "123"},
    {"SQL_EXACT", "123.45", "C_CHAR", 5, "", "01004", 6, "123"},
    {"SQL_EXACT", "123.45", "C_CHAR", 6, "", "01004", 6, "123.4"},
    {"SQL_EXACT", "123.45", "C_CHAR", 7, "", "", 6, "123.45"},
    {"SQL_EXACT", "-123.45", "C_CHAR", 4, "", "22003:2", 4, "-"},
    {"SQL_EXACT", "-123.45", "C_CHAR", 5, "", "01004", 7, "-123"},
    {"SQL_EXACT", "-12345.67", "C_CHAR", 7, "", "01004", 9, "-12345"},
    {"SQL_EXACT", "-12345.67", "C_WCHAR", 14, "", "01004", 18, "-12345"},
    {"SQL_EXACT", "-123.45", "C_CHAR", 8, "", "", 7, "-123.45"},
    {"SQL_EXACT", "0.5", "C_CHAR", 1, "", "22003:2", 1, "-"},
    // A value below 1 whose text fits is written whole; cut without a fraction digit left, it is a lone 0.
    {"SQL_EXACT", "0.5", "C_CHAR", 3, "", "", 2, ".5"},
    {"SQL_EXACT", "0.5", "C_CHAR", 2, "", "01004", 2, "0"},
    {"SQL_EXACT", "-0.5", "C_CHAR", 4, "", "", 3, "-.5"},
    {"SQL_EXACT", "-0.5", "C_CHAR", 3, "", "01004", 3, "0"},
    {"SQL_EXACT", "-0.5", "C_CHAR", 5, "lz", "", 4, "-0.5"},
    {"SQL_EXACT", "-0.5", "C_CHAR", 4, "lz", "01004", 4, "0"},
    {"SQL_EXACT", "-0.05", "C_CHAR", 4, "", "01004", 4, "-.0"},
    {"SQL_EXACT", "0.00", "C_CHAR", 3, "", "01004", 3, ".0"},
    {"SQL_EXACT", "0.00", "C_CHAR", 2, "", "01004", 3, "0"},
    {"SQL_EXACT", "0.5", "C_WCHAR", 6, "", "", 4, ".5"},
    {"SQL_EXACT", "0.5", "C_WCHAR", 5, "", "01004", 4, "0"},
    {"SQL_EXACT", "-0.5", "C_WCHAR", 8, "", "", 6, "-.5"},
    {"SQL_EXACT", "-0.5", "C_WCHAR", 12, "tenc=UTF32LE", "01004", 12, "0"},
    {"SQL_EXACT", "1E+5", "C_CHAR", 10, "", "", 6, "100000"},
    {"SQL_EXACT", "18446744073709551616.5", "C_CHAR", 30, "", "", 22, "18446744073709551616.5"},
    {"SQL_EXACT", SQL_NULL, "C_CHAR", 10, "", "", NOT_WRITTEN, "NULL"},
    {"SQL_EXACT", "123.45", "C_WCHAR", 14, "", "", 12, "123.45"},
    {"SQL_EXACT", "123.45", "C_WCHAR", 12, "", "01004", 12, "123.4"},
    {"SQL_EXACT", "123.45", "C_WCHAR", 6, "", "22003:2", 6, "-"},
    {"SQL_EXACT", "0.5", "C_WCHAR", 10, "lz", "", 6, "0.5"},
    {"SQL_EXACT", "0", "C_BIT", 1, "", "", 1, "0"},
    {"SQL_EXACT", "1", "C_BIT", 1, "", "", 1, "1"},
    {"SQL_EXACT", "0.4", "C_BIT", 1, "", "01S07:0", 1, "0"},
    {"SQL_EXACT", "1.5", "C_BIT", 1, "", "01S07:1", 1, "1"},
    {"SQL_EXACT", "2", "C_BIT", 1, "", "22003:0", 1, "-"},
    {"SQL_EXACT", "-0.5", "C_BIT", 1, "", "22003:1", 1, "-"},
    // The 68-byte image, every byte of it: the exponent (the negated scale), the magnitude's fourteen words
    // and their count, two spare bytes, the sign, the invalid flag and two more spare bytes, all zero.
    {"SQL_EXACT", "1.5", "C_BINARY", 68, "", "", 68,
     "hex:FFFFFFFF0F000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000100000001000000"},
    {"SQL_EXACT", "-1.5", "C_BINARY", 68, "", "", 68,
     "hex:FFFFFFFF0F0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001000000FF000000"},
    {"SQL_EXACT", "1.5", "C_BINARY", 67, "", "22003:2", 67, "-"},
    {"SQL_EXACT", "123.456", "C_NUMERIC", 19, "tp=5 ts=2", "01S07:1", 19, "5,2,+12345"},
    {"SQL_EXACT", "1234.5", "C_NUMERIC", 19, "tp=5 ts=2", "22003:0", 19, "-"},
    {"SQL_EXACT", "-1234.5", "C_NUMERIC", 19, "tp=5 ts=2", "22003:1", 19, "-"},
    {"SQL_EXACT", "-12300", "C_NUMERIC", 19, "tp=10 ts=-2", "", 19, "10,-2,-123"},
    {"SQL_EXACT", "127.9", "C_STINYINT+", 1, "", "01S07:1", 1, "127"},
    {"SQL_EXACT", "128", "C_STINYINT+", 1, "", "22003:0", 1, "-"},
    {"SQL_EXACT", "-128.5", "C_STINYINT+", 1, "", "01S07:0", 1, "-128"},
    {"SQL_EXACT", "-129", "C_STINYINT+", 1, "", "22003:1", 1, "-"},
    {"SQL_EXACT", "-1", "C_UTINYINT", 1, "", "22003:1", 1, "-"},
    {"SQL_EXACT", "-0.5", "C_UTINYINT", 1, "", "01S07:0", 1, "0"},
    {"SQL_EXACT", "32767.5", "C_SSHORT+", 2, "", "01S07:1", 2, "32767"},
    {"SQL_EXACT", "65536", "C_USHORT", 2, "", "22003:0", 2, "-"},
    {"SQL_EXACT", "-2147483648", "C_SLONG+", 4, "", "", 4, "-2147483648"},
    {"SQL_EXACT", "4294967295.1", "C_ULONG", 4, "", "01S07:1", 4, "4294967295"},
    {"SQL_EXACT", "-9223372036854775808.9", "C_SBIGINT", 8, "", "01S07:0", 8, "-9223372036854775808"},
    {"SQL_EXACT", "18446744073709551616", "C_UBIGINT", 8, "", "22003:0", 8, "-"},
    {"SQL_EXACT", "1.5", "C_DOUBLE", 8, "", "", 8, "1.5"},
    {"SQL_EXACT", "18446744073709551616", "C_DOUBLE", 8, "", "", 8, "18446744073709551616"},
    // Out of range, the real targets hold what the exact type's getter gave.
    {"SQL_EXACT", "-1E+309", "C_DOUBLE", 8, "", "22003:1", 8, "0"},
    {"SQL_EXACT", "0.1", "C_FLOAT", 4, "", "", 4, "0.1"},
    {"SQL_EXACT", "1E+39", "C_FLOAT", 4, "", "22003:0", 4, "0"},
    // Single fields: the integer part against the leading precision; SECOND keeps the fraction.
    {"SQL_EXACT", "99", "C_INTERVAL_DAY", 28, "", "", 28, "DAY 99"},
    {"SQL_EXACT", "-5.5", "C_INTERVAL_DAY", 28, "", "01S07:0", 28, "DAY -5"},
    {"SQL_EXACT", "100", "C_INTERVAL_DAY", 28, "", "22015:0", 28, "type0 0 0 0 0 0"},
    {"SQL_EXACT", "-100", "C_INTERVAL_DAY", 28, "", "22015:1", 28, "type0 0 0 0 0 0"},
    {"SQL_EXACT", "12.3456", "C_INTERVAL_SECOND", 28, "tp=3", "01S07:1", 28, "SECOND 12 345"},
    {"SQL_EXACT", "-12.5", "C_INTERVAL_SECOND", 28, "tp=3", "", 28, "SECOND -12 500"},
    {"SQL_EXACT", "12", "C_INTERVAL_HOUR", 28, "", "", 28, "HOUR 12"},
    {"SQL_EXACT", "1E+2", "C_INTERVAL_MINUTE", 28, "tlp=3", "", 28, "MINUTE 100"},
    {"SQL_EXACT", "11.5", "C_INTERVAL_MONTH", 28, "", "01S07:1", 28, "MONTH 11"},
    {"SQL_EXACT", "2024", "C_INTERVAL_YEAR", 28, "tlp=4", "", 28, "YEAR 2024"},
    {"SQL_EXACT", "1", "C_MULTI_INTERVALS", 28, "", "22015:2", 28, "-"},
};

constexpr BehaviourRow SMALL_INTEGERS[] = {
    {"SQL_SMALL_INTEGERS", "1", "C_CHAR", 2, "", "", 1, "1"},
    {"SQL_SMALL_INTEGERS", "0", "C_CHAR", 2, "", "", 1, "0"},
    {"SQL_SMALL_INTEGERS", "1", "C_CHAR", NO_BUFFER, "", "", 1, "-"},
    {"SQL_SMALL_INTEGERS", SQL_NULL, "C_CHAR", 2, "", "", NOT_WRITTEN, "NULL"},
    {"SQL_SSMALLINT", "-32768", "C_CHAR", 7, "", "", 6, "-32768"},
    {"SQL_SSMALLINT", "-32768", "C_CHAR", 6, "", "22003:2", 6, "-"},
    {"SQL_SSMALLINT", "7", "C_CHAR", 0, "", "22003:2", 0, "-"},
    {"SQL_USMALLINT", "65535", "C_CHAR", 6, "", "", 5, "65535"},
    {"SQL_STINYINT", "-128", "C_WCHAR", 10, "", "", 8, "-128"},
    {"SQL_STINYINT", "-128", "C_WCHAR", 8, "", "22003:2", 8, ""},
    {"SQL_SMALL_INTEGERS", "1", "C_WCHAR", 4, "", "", 2, "1"},
    {"SQL_SMALL_INTEGERS", "1", "C_WCHAR", NO_BUFFER, "", "", 2, "-"},
    {"SQL_SMALL_INTEGERS", "0", "C_BIT", 1, "", "", 1, "0"},
    {"SQL_SMALL_INTEGERS", "1", "C_BIT", 1, "", "", 1, "1"},
    {"SQL_SMALL_INTEGERS", "2", "C_BIT", 1, "", "22003:0", 1, "-"},
    {"SQL_STINYINT", "-1", "C_BIT", 1, "", "22003:1", 1, "-"},
    {"SQL_SSMALLINT", "-1", "C_BIT", 1, "", "22003:1", 1, "-"},
    {"SQL_STINYINT", "-2", "C_BINARY", 1, "", "", 1, "FE"},
    {"SQL_UTINYINT", "200", "C_BINARY", 1, "", "", 1, "C8"},
    {"SQL_SSMALLINT", "-2", "C_BINARY", 2, "", "", 2, "FEFF"},
    {"SQL_SSMALLINT", "-2", "C_BINARY", 1, "", "22003:2", 1, "-"},
    {"SQL_USMALLINT", "258", "C_BINARY", 4, "", "", 2, "0201"},
    {"SQL_SMALL_INTEGERS", "99", "C_NUMERIC", 19, "tp=2 ts=0", "", 19, "2,0,+99"},
    {"SQL_SMALL_INTEGERS", "100", "C_NUMERIC", 19, "tp=2 ts=0", "22003:0", 19, "-"},
    {"SQL_SSMALLINT", "-100", "C_NUMERIC", 19, "tp=2 ts=0", "22003:1", 19, "-"},
    // A negative scale that drops integer digits is an overflow.
    {"SQL_SSMALLINT", "-125", "C_NUMERIC", 19, "tp=3 ts=-1", "22003:1", 19, "-"},
    {"SQL_SSMALLINT", "-120", "C_NUMERIC", 19, "tp=3 ts=-1", "", 19, "3,-1,-12"},
    {"SQL_SMALL_INTEGERS", "1", "C_INTEGERS", 8, "", "", TYPE_SIZE, "1"},
    {"SQL_STINYINT", "-1", "C_UTINYINT", 1, "", "22003:1", 1, "-"},
    {"SQL_STINYINT", "-1", "C_USHORT", 2, "", "22003:1", 2, "-"},
    {"SQL_STINYINT", "-1", "C_ULONG", 4, "", "22003:1", 4, "-"},
    {"SQL_STINYINT", "-1", "C_UBIGINT", 8, "", "22003:1", 8, "-"},
    {"SQL_STINYINT", "-1", "C_TINYINT", 1, "", "", 1, "-1"},
    {"SQL_STINYINT", "-128", "C_SBIGINT", 8, "", "", 8, "-128"},
    {"SQL_UTINYINT", "200", "C_TINYINT", 1, "", "", 1, "-56"},
    {"SQL_UTINYINT", "200", "C_STINYINT", 1, "", "22003:0", 1, "-"},
    {"SQL_UTINYINT", "255", "C_UBIGINT", 8, "", "", 8, "255"},
    {"SQL_USMALLINT", "200", "C_STINYINT+", 1, "", "22003:0", 1, "-"},
    {"SQL_USMALLINT", "200", "C_UTINYINT", 1, "", "", 1, "200"},
    {"SQL_USMALLINT", "40000", "C_SSHORT+", 2, "", "22003:0", 2, "-"},
    {"SQL_USMALLINT", "40000", "C_USHORT", 2, "", "", 2, "40000"},
    {"SQL_USMALLINT", "65535", "C_SLONG+", 4, "", "", 4, "65535"},
    {"SQL_SSMALLINT", "-129", "C_STINYINT+", 1, "", "22003:1", 1, "-"},
    {"SQL_SSMALLINT", "128", "C_STINYINT+", 1, "", "22003:0", 1, "-"},
    {"SQL_SSMALLINT", "-128", "C_STINYINT+", 1, "", "", 1, "-128"},
    {"SQL_SSMALLINT", "127", "C_STINYINT", 1, "", "", 1, "127"},
    {"SQL_SSMALLINT", "256", "C_UTINYINT", 1, "", "22003:0", 1, "-"},
    {"SQL_SSMALLINT", "-1", "C_UTINYINT", 1, "", "22003:1", 1, "-"},
    {"SQL_SSMALLINT", "255", "C_UTINYINT", 1, "", "", 1, "255"},
    {"SQL_SSMALLINT", "-32768", "C_SLONG+", 4, "", "", 4, "-32768"},
    {"SQL_SMALL_INTEGERS", "100", "C_FLOAT", 4, "", "", 4, "100"},
    {"SQL_SMALL_INTEGERS", "100", "C_DOUBLE", 8, "", "", 8, "100"},
    {"SQL_SSMALLINT", "-32768", "C_DOUBLE", 8, "", "", 8, "-32768"},
    {"SQL_USMALLINT", "65535", "C_DOUBLE", 8, "", "", 8, "65535"},
    {"SQL_SMALL_INTEGERS", "5", "C_INTERVAL_DAY", 28, "", "", 28, "DAY 5"},
    {"SQL_STINYINT", "-5", "C_INTERVAL_DAY", 28, "", "", 28, "DAY -5"},
    {"SQL_SMALL_INTEGERS", "100", "C_INTERVAL_DAY", 28, "", "22015:0", 28, "DAY 0"},
    {"SQL_SMALL_INTEGERS", "0", "C_INTERVAL_HOUR", 28, "tlp=0", "22015:1", 28, "HOUR 0"},
    {"SQL_SSMALLINT", "-300", "C_INTERVAL_MINUTE", 28, "tlp=3", "", 28, "MINUTE -300"},
    {"SQL_SMALL_INTEGERS", "59", "C_INTERVAL_MINUTE", 28, "", "", 28, "MINUTE 59"},
    {"SQL_SMALL_INTEGERS", "11", "C_INTERVAL_MONTH", 28, "", "", 28, "MONTH 11"},
    {"SQL_SMALL_INTEGERS", "59", "C_INTERVAL_SECOND", 28, "", "", 28, "SECOND 59 0"},
    {"SQL_SMALL_INTEGERS", "9", "C_INTERVAL_YEAR", 28, "tlp=1", "", 28, "YEAR 9"},
    {"SQL_SMALL_INTEGERS", "1", "C_MULTI_INTERVALS", 28, "", "22015:2", 28, "-"},
    {"SQL_STINYINT", "-7", "C_DEFAULT", 4, "", "", 1, "hex:F9"},
};

constexpr BehaviourRow LARGE_INTEGERS[] = {
    {"SQL_LARGE_INTEGERS", "1", "C_CHAR", 2, "", "", 1, "1"},
    {"SQL_LARGE_INTEGERS", "0", "C_CHAR", 2, "", "", 1, "0"},
    {"SQL_LARGE_INTEGERS", "1", "C_CHAR", 0, "", "22003:2", 0, "-"},
    {"SQL_LARGE_INTEGERS", SQL_NULL, "C_CHAR", 2, "", "", NOT_WRITTEN, "NULL"},
    {"SQL_SBIGINT", "-9223372036854775808", "C_CHAR", 21, "", "", 20, "-9223372036854775808"},
    {"SQL_SBIGINT", "-9223372036854775808", "C_CHAR", 20, "", "22003:2", 20, "-"},
    {"SQL_SBIGINT", "-9223372036854775808", "C_CHAR", NO_BUFFER, "", "", 20, "-"},
    {"SQL_UBIGINT", "18446744073709551615", "C_CHAR", 21, "", "", 20, "18446744073709551615"},
    {"SQL_SINTEGER", "-2147483648", "C_CHAR", 12, "", "", 11, "-2147483648"},
    {"SQL_UINTEGER", "123", "C_WCHAR", 8, "", "", 6, "123"},
    {"SQL_UINTEGER", "123", "C_WCHAR", 6, "", "22003:2", 6, ""},
    {"SQL_UINTEGER", "123", "C_WCHAR", 16, "tenc=UTF32LE", "", 12, "123"},
    {"SQL_LARGE_INTEGERS", "1", "C_WCHAR", 4, "", "", 2, "1"},
    {"SQL_LARGE_INTEGERS", "0", "C_BIT", 1, "", "", 1, "0"},
    {"SQL_LARGE_INTEGERS", "1", "C_BIT", 1, "", "", 1, "1"},
    {"SQL_LARGE_INTEGERS", "2", "C_BIT", 1, "", "22003:0", 1, "-"},
    {"SQL_SBIGINT", "4294967297", "C_BIT", 1, "", "22003:0", 1, "-"},
    {"SQL_SINTEGER", "-1", "C_BIT", 1, "", "22003:1", 1, "-"},
    {"SQL_SBIGINT", "-2", "C_BINARY", 8, "", "", 8, "FEFFFFFFFFFFFFFF"},
    {"SQL_SBIGINT", "-2", "C_BINARY", 7, "", "22003:2", 7, "-"},
    {"SQL_UBIGINT", "1", "C_BINARY", 8, "", "", 8, "0100000000000000"},
    {"SQL_SINTEGER", "-2", "C_BINARY", 4, "", "", 4, "FEFFFFFF"},
    {"SQL_UINTEGER", "1", "C_BINARY", 3, "", "22003:2", 3, "-"},
    {"SQL_LARGE_INTEGERS", "99", "C_NUMERIC", 19, "tp=2 ts=0", "", 19, "2,0,+99"},
    {"SQL_LARGE_INTEGERS", "100", "C_NUMERIC", 19, "tp=2 ts=0", "22003:0", 19, "-"},
    {"SQL_SBIGINT", "-100", "C_NUMERIC", 19, "tp=2 ts=0", "22003:1", 19, "-"},
    {"SQL_UBIGINT", "18446744073709551615", "C_NUMERIC", 19, "tp=22 ts=2", "", 19, "22,2,+1844674407370955161500"},
    {"SQL_LARGE_INTEGERS", "1", "C_INTEGERS", 8, "", "", TYPE_SIZE, "1"},
    {"SQL_SINTEGER", "-1", "C_UTINYINT", 1, "", "22003:1", 1, "-"},
    {"SQL_SINTEGER", "-1", "C_USHORT", 2, "", "22003:1", 2, "-"},
    {"SQL_SINTEGER", "-1", "C_ULONG", 4, "", "22003:1", 4, "-"},
    {"SQL_SINTEGER", "-1", "C_UBIGINT", 8, "", "22003:1", 8, "-"},
    {"SQL_SINTEGER", "128", "C_STINYINT+", 1, "", "22003:0", 1, "-"},
    {"SQL_SINTEGER", "-129", "C_STINYINT+", 1, "", "22003:1", 1, "-"},
    {"SQL_SINTEGER", "-128", "C_STINYINT+", 1, "", "", 1, "-128"},
    {"SQL_SINTEGER", "256", "C_UTINYINT", 1, "", "22003:0", 1, "-"},
    {"SQL_SINTEGER", "-32769", "C_SSHORT+", 2, "", "22003:1", 2, "-"},
    {"SQL_SINTEGER", "-2147483648", "C_SBIGINT", 8, "", "", 8, "-2147483648"},
    {"SQL_UINTEGER", "4294967295", "C_SLONG+", 4, "", "22003:0", 4, "-"},
    {"SQL_UINTEGER", "2147483647", "C_SLONG+", 4, "", "", 4, "2147483647"},
    {"SQL_UINTEGER", "4294967295", "C_SBIGINT", 8, "", "", 8, "4294967295"},
    {"SQL_UINTEGER", "65536", "C_USHORT", 2, "", "22003:0", 2, "-"},
    {"SQL_SBIGINT", "-2147483649", "C_SLONG+", 4, "", "22003:1", 4, "-"},
    {"SQL_SBIGINT", "2147483648", "C_SLONG+", 4, "", "22003:0", 4, "-"},
    {"SQL_SBIGINT", "4294967296", "C_ULONG", 4, "", "22003:0", 4, "-"},
    {"SQL_SBIGINT", "-1", "C_ULONG", 4, "", "22003:1", 4, "-"},
    {"SQL_SBIGINT", "-1", "C_UBIGINT", 8, "", "22003:1", 8, "-"},
    {"SQL_UBIGINT", "9223372036854775808", "C_SBIGINT", 8, "", "22003:0", 8, "-"},
    {"SQL_UBIGINT", "9223372036854775807", "C_SBIGINT", 8, "", "", 8, "9223372036854775807"},
    {"SQL_UBIGINT", "4294967296", "C_ULONG", 4, "", "22003:0", 4, "-"},
    {"SQL_SINTEGER", "16777217", "C_FLOAT", 4, "", "", 4, "16777216"},
    {"SQL_SBIGINT", "9007199254740993", "C_DOUBLE", 8, "", "", 8, "9007199254740992"},
    {"SQL_UBIGINT", "18446744073709551615", "C_FLOAT", 4, "", "", 4, "1.8446744e+19"},
    {"SQL_LARGE_INTEGERS", "1", "C_DOUBLE", 8, "", "", 8, "1"},
    {"SQL_LARGE_INTEGERS", "1", "C_FLOAT", 4, "", "", 4, "1"},
    {"SQL_SINTEGER", "-5", "C_INTERVAL_DAY", 28, "", "", 28, "DAY -5"},
    {"SQL_LARGE_INTEGERS", "100", "C_INTERVAL_DAY", 28, "", "22015:0", 28, "DAY 0"},
    {"SQL_SBIGINT", "-100", "C_INTERVAL_DAY", 28, "", "22015:0", 28, "DAY -0"},
    {"SQL_LARGE_INTEGERS", "0", "C_INTERVAL_DAY", 28, "tlp=0", "22015:1", 28, "DAY 0"},
    {"SQL_LARGE_INTEGERS", "999999999", "C_INTERVAL_DAY", 28, "tlp=10", "", 28, "DAY 999999999"},
    {"SQL_SINTEGER", "-1000000000", "C_INTERVAL_DAY", 28, "tlp=10", "22015:1", 28, "DAY -0"},
    {"SQL_UINTEGER", "1000000000", "C_INTERVAL_DAY", 28, "tlp=10", "22015:0", 28, "DAY 0"},
    {"SQL_SBIGINT", "100000000000", "C_INTERVAL_DAY", 28, "tlp=12", "22015:0", 28, "DAY 0"},
    {"SQL_LARGE_INTEGERS", "23", "C_INTERVAL_HOUR", 28, "", "", 28, "HOUR 23"},
    {"SQL_LARGE_INTEGERS", "61", "C_INTERVAL_MINUTE", 28, "", "", 28, "MINUTE 61"},
    {"SQL_LARGE_INTEGERS", "12", "C_INTERVAL_MONTH", 28, "", "", 28, "MONTH 12"},
    {"SQL_LARGE_INTEGERS", "86400", "C_INTERVAL_SECOND", 28, "tlp=5", "", 28, "SECOND 86400 0"},
    {"SQL_LARGE_INTEGERS", "2", "C_INTERVAL_YEAR", 28, "", "", 28, "YEAR 2"},
    {"SQL_LARGE_INTEGERS", "1", "C_MULTI_INTERVALS", 28, "", "22015:2", 28, "-"},
    {"SQL_SINTEGER", "42", "C_DEFAULT", 4, "", "", 4, "hex:2A000000"},
};

constexpr BehaviourRow APPROXIMATE[] = {
    // The shortest text that reads back as the same float or double; a cut never ends on the point and keeps
    // a whole exponent.
    {"SQL_DOUBLES", "1234.5", "C_CHAR", 7, "", "", 6, "1234.5"},
    {"SQL_DOUBLES", "1234.5", "C_CHAR", 6, "", "01S07:1", 6, "1234"},
    {"SQL_DOUBLES", "1234.5", "C_CHAR", 5, "", "01S07:1", 6, "1234"},
    {"SQL_DOUBLES", "1234.5", "C_CHAR", 4, "", "22003:2", 6, "-"},
    {"SQL_DOUBLES", "-1234.5", "C_CHAR", 7, "", "01S07:0", 7, "-1234"},
    {"SQL_APPROXIMATE", "0.1", "C_CHAR", 10, "", "", 3, "0.1"},
    {"SQL_DOUBLES", "0x1.5555555555555p-2", "C_CHAR", 20, "", "", 18, "0.3333333333333333"},
    {"SQL_REAL", "0x1.555556p-2", "C_CHAR", 20, "", "", 10, "0.33333334"},
    {"SQL_REAL", "3e9", "C_CHAR", 10, "", "", 5, "3e+09"},
    {"SQL_DOUBLES", "3e9", "C_CHAR", 11, "", "", 10, "3000000000"},
    {"SQL_DOUBLES", "1e20", "C_CHAR", 6, "", "", 5, "1e+20"},
    {"SQL_DOUBLES", "1e20", "C_CHAR", 4, "", "22003:2", 5, "-"},
    {"SQL_REAL", "123456789", "C_CHAR", 14, "", "", 13, "1.2345679e+08"},
    {"SQL_REAL", "16777216", "C_CHAR", 10, "", "", 8, "16777216"},
    {"SQL_REAL", "1234568.5", "C_CHAR", 10, "", "", 9, "1234568.5"},
    {"SQL_REAL", "1234568.5", "C_CHAR", 8, "", "01S07:1", 9, "1234568"}, // a cut drops digits, never rounds
    {"SQL_DOUBLES", "0", "C_CHAR", 2, "", "", 1, "0"},
    {"SQL_DOUBLES", "-0", "C_CHAR", 2, "", "", 1, "0"},
    {"SQL_APPROXIMATE", "nan", "C_CHAR", 4, "", "", 3, "NaN"},
    {"SQL_APPROXIMATE", "nan", "C_CHAR", 3, "", "22003:2", 3, "-"},
    {"SQL_APPROXIMATE", "-inf", "C_CHAR", 10, "", "", 9, "-INFINITY"},
    {"SQL_DOUBLES", "4.9406564584124654e-324", "C_CHAR", 25, "", "", 6, "5e-324"},
    {"SQL_DOUBLES", "1.7976931348623157e308", "C_CHAR", 25, "", "", 23, "1.7976931348623157e+308"},
    {"SQL_REAL", "1.401298464324817e-45", "C_CHAR", 10, "", "", 5, "1e-45"},
    {"SQL_APPROXIMATE", "1.5", "C_CHAR", NO_BUFFER, "", "", 3, "-"},
    {"SQL_APPROXIMATE", SQL_NULL, "C_CHAR", 10, "", "", NOT_WRITTEN, "NULL"},
    {"SQL_REAL", "12.5", "C_WCHAR", 10, "", "", 8, "12.5"},
    {"SQL_REAL", "12.5", "C_WCHAR", 8, "", "01S07:1", 8, "12"},
    {"SQL_REAL", "12.5", "C_WCHAR", 4, "", "22003:2", 8, "-"},
    {"SQL_APPROXIMATE", "inf", "C_WCHAR", 18, "", "", 16, "INFINITY"},
    {"SQL_DOUBLES", "1e20", "C_WCHAR", 12, "", "", 10, "1e+20"},
    {"SQL_DOUBLES", "3.141592653589793", "C_WCHAR", 36, "tenc=UTF16LE", "", 34, "3.141592653589793"},
    {"SQL_APPROXIMATE", "0", "C_BIT", 1, "", "", 1, "0"},
    {"SQL_APPROXIMATE", "1", "C_BIT", 1, "", "", 1, "1"},
    {"SQL_APPROXIMATE", "0.5", "C_BIT", 1, "", "01S07:1", 1, "0"},
    {"SQL_APPROXIMATE", "1.5", "C_BIT", 1, "", "01S07:1", 1, "1"},
    {"SQL_APPROXIMATE", "2", "C_BIT", 1, "", "22003:0", 1, "-"},
    {"SQL_APPROXIMATE", "-0.1", "C_BIT", 1, "", "22003:1", 1, "-"},
    {"SQL_APPROXIMATE", "nan", "C_BIT", 1, "", "22003:2", 1, "-"},
    {"SQL_REAL", "1.5", "C_BINARY", 4, "", "", 4, "0000C03F"},
    {"SQL_REAL", "1.5", "C_BINARY", 3, "", "22003:2", 3, "-"},
    {"SQL_DOUBLES", "1.5", "C_BINARY", 8, "", "", 8, "000000000000F83F"},
    {"SQL_DOUBLES", "1.5", "C_BINARY", 7, "", "22003:2", 7, "-"},
    {"SQL_DOUBLES", "123.456", "C_NUMERIC", 19, "tp=5 ts=2", "01S07:1", 19, "5,2,+12345"},
    {"SQL_DOUBLES", "123.456", "C_NUMERIC", 19, "tp=4 ts=2", "22003:0", 19, "-"},
    {"SQL_DOUBLES", "-123.456", "C_NUMERIC", 19, "tp=4 ts=2", "22003:1", 19, "-"},
    {"SQL_REAL", "0.1", "C_NUMERIC", 19, "tp=38 ts=12", "", 19, "38,12,+100000001000"},
    {"SQL_APPROXIMATE", "nan", "C_NUMERIC", 19, "", "22003:2", 19, "-"},
    {"SQL_APPROXIMATE", "-inf", "C_NUMERIC", 19, "", "22003:1", 19, "-"},
    {"SQL_REAL", "127", "C_STINYINT+", 1, "", "", 1, "127"},
    {"SQL_REAL", "127.5", "C_STINYINT+", 1, "", "22003:0", 1, "-"},
    {"SQL_REAL", "-128", "C_STINYINT+", 1, "", "", 1, "-128"},
    {"SQL_REAL", "-128.5", "C_STINYINT+", 1, "", "22003:1", 1, "-"},
    {"SQL_APPROXIMATE", "-1.5", "C_STINYINT+", 1, "", "01S07:0", 1, "-1"},
    {"SQL_DOUBLES", "-0.5", "C_UTINYINT", 1, "", "22003:1", 1, "-"},
    {"SQL_DOUBLES", "-0.5", "C_USHORT", 2, "", "22003:1", 2, "-"},
    {"SQL_DOUBLES", "-0.5", "C_ULONG", 4, "", "22003:1", 4, "-"},
    {"SQL_DOUBLES", "-0.5", "C_UBIGINT", 8, "", "22003:1", 8, "-"},
    {"SQL_DOUBLES", "-0", "C_UBIGINT", 8, "", "", 8, "0"},
    {"SQL_REAL", "2147483648", "C_SLONG+", 4, "", "22003:0", 4, "-"},
    {"SQL_REAL", "4294967296", "C_ULONG", 4, "", "22003:0", 4, "-"},
    {"SQL_DOUBLES", "9223372036854775808", "C_SBIGINT", 8, "", "22003:0", 8, "-"},
    {"SQL_DOUBLES", "2147483647", "C_SLONG+", 4, "", "", 4, "2147483647"},
    {"SQL_DOUBLES", "2.5", "C_SSHORT+", 2, "", "01S07:1", 2, "2"},
    {"SQL_APPROXIMATE", "65535", "C_USHORT", 2, "", "", 2, "65535"},
    {"SQL_APPROXIMATE", "1e20", "C_UBIGINT", 8, "", "22003:0", 8, "-"},
    {"SQL_APPROXIMATE", "nan", "C_SBIGINT", 8, "", "22003:2", 8, "-"},
    {"SQL_APPROXIMATE", "1", "C_INTEGERS", 8, "", "", TYPE_SIZE, "1"},
    {"SQL_REAL", "0.1", "C_FLOAT", 4, "", "", 4, "0.1"},
    {"SQL_REAL", "0.1", "C_DOUBLE", 8, "", "", 8, "0.10000000149011612"},
    {"SQL_DOUBLES", "3.5e38", "C_FLOAT", 4, "", "22003:0", 4, "inf"},
    {"SQL_DOUBLES", "-3.5e38", "C_FLOAT", 4, "", "22003:1", 4, "-inf"},
    {"SQL_DOUBLES", "1e300", "C_DOUBLE", 8, "", "", 8, "1e+300"},
    {"SQL_REAL", "-0.5", "C_DEFAULT", 8, "", "", 4, "hex:000000BF"},
    {"SQL_DOUBLES", "-0.5", "C_DEFAULT", 8, "", "", 8, "hex:000000000000E0BF"},
    {"SQL_DOUBLES", "-45.75", "C_INTERVAL_MINUTE", 28, "tlp=2", "01S07:1", 28, "MINUTE -45"},
    {"SQL_APPROXIMATE", "100", "C_INTERVAL_MINUTE", 28, "tlp=2", "22015:0", 28, "MINUTE 0"},
    {"SQL_APPROXIMATE", "-100", "C_INTERVAL_MINUTE", 28, "tlp=2", "22015:0", 28, "MINUTE -0"},
    {"SQL_DOUBLES", "12.25", "C_INTERVAL_SECOND", 28, "tlp=2 tp=2", "", 28, "SECOND 12 25"},
    {"SQL_DOUBLES", "12.25", "C_INTERVAL_SECOND", 28, "tlp=2 tp=1", "01S07:1", 28, "SECOND 12 2"},
    {"SQL_REAL", "12.25", "C_INTERVAL_SECOND", 28, "tlp=2 tp=2", "", 28, "SECOND 12 25"},
    {"SQL_APPROXIMATE", "1", "C_INTERVAL_DAY", 28, "tlp=0", "22015:0", 28, "DAY 0"},
    {"SQL_APPROXIMATE", "nan", "C_INTERVAL_DAY", 28, "", "22003:2", 28, "-"},
    {"SQL_APPROXIMATE", "23", "C_INTERVAL_HOUR", 28, "", "", 28, "HOUR 23"},
    {"SQL_APPROXIMATE", "11", "C_INTERVAL_MONTH", 28, "", "", 28, "MONTH 11"},
    {"SQL_APPROXIMATE", "-2", "C_INTERVAL_YEAR", 28, "", "", 28, "YEAR -2"},
    {"SQL_APPROXIMATE", "1", "C_MULTI_INTERVALS", 28, "", "22015:2", 28, "-"},
};
// clang-format on

// The edges of the REAL and FLOAT text, interval, DOUBLE and BINARY targets, and the values the kernels
// refuse (NaN and the infinities where no value stands for them, a text whose exponent would be cut, a
// negative buffer length): run column-wise only.
// clang-format off
constexpr BehaviourRow APPROXIMATE_COLUMN_WISE_EDGES[] = {
    {"SQL_APPROXIMATE", "123.456", "C_CHAR", 8, "", "", 7, "123.456"},
    {"SQL_APPROXIMATE", "123.456", "C_CHAR", 7, "", "01S07:1", 7, "123.45"},
    {"SQL_APPROXIMATE", "123.456", "C_CHAR", 5, "", "01S07:1", 7, "123"},
    {"SQL_APPROXIMATE", "123.456", "C_CHAR", 4, "", "01S07:1", 7, "123"},
    {"SQL_APPROXIMATE", "123.456", "C_CHAR", 3, "", "22003:2", 7, "-"},
    {"SQL_APPROXIMATE", "-2.25", "C_WCHAR", 12, "tenc=UTF16LE", "", 10, "-2.25"},
    {"SQL_APPROXIMATE", "-2.25", "C_WCHAR", 10, "tenc=UTF16LE", "01S07:0", 10, "-2.2"},
    {"SQL_APPROXIMATE", "-2.25", "C_WCHAR", 6, "tenc=UTF16LE", "01S07:0", 10, "-2"},
    {"SQL_APPROXIMATE", "-2.25", "C_WCHAR", 5, "tenc=UTF16LE", "22003:2", 10, "-"},
    {"SQL_APPROXIMATE", "99.5", "C_INTERVAL_DAY", 28, "tlp=2", "01S07:1", 28, "DAY 99"},
    {"SQL_APPROXIMATE", "100", "C_INTERVAL_DAY", 28, "tlp=2", "22015", 28, "*"},
    {"SQL_APPROXIMATE", "-100", "C_INTERVAL_DAY", 28, "tlp=2", "22015", 28, "*"},
    {"SQL_APPROXIMATE", "1.125", "C_INTERVAL_SECOND", 28, "tlp=2 tp=2", "01S07:1", 28, "SECOND 1 12"},
    {"SQL_APPROXIMATE", "1.5", "C_MULTI_INTERVALS", 28, "", "22015", 28, "-"},
    {"SQL_APPROXIMATE", "-7", "C_MULTI_INTERVALS", 28, "tlp=9 tp=9", "22015", 28, "-"},
    // A NaN keeps its payload and sign, a negative zero its sign bit.
    {"SQL_FLOAT", "hex:452301000000F87F", "C_DOUBLE", 8, "", "", 8, "hex:452301000000F87F"},
    {"SQL_FLOAT", "hex:010000000000F8FF", "C_DOUBLE", 8, "", "", 8, "hex:010000000000F8FF"},
    {"SQL_FLOAT", "-0", "C_DOUBLE", 8, "", "", 8, "hex:0000000000000080"},
    {"SQL_REAL", "-0", "C_DOUBLE", 8, "", "", 8, "hex:0000000000000080"},
    {"SQL_REAL", "hex:0100C0FF", "C_DOUBLE", 8, "", "", 8, "hex:000000200000F8FF"},
    {"SQL_FLOAT", "1.5", "C_BINARY", 8, "", "", 8, "000000000000F83F"},
    {"SQL_FLOAT", "1.5", "C_BINARY", 7, "", "22003:2", 7, "-"},
    // NaN has no BIT, integer, NUMERIC or interval value, nor an infinity a NUMERIC one.
    {"SQL_APPROXIMATE", "nan", "C_BIT", 1, "", "22003", 1, "-"},
    {"SQL_APPROXIMATE", "nan", "C_INTEGERS", 8, "", "22003", TYPE_SIZE, "-"},
    {"SQL_APPROXIMATE", "-nan", "C_INTEGERS", 8, "", "22003", TYPE_SIZE, "-"},
    {"SQL_APPROXIMATE", "nan", "C_NUMERIC", 19, "tp=38 ts=0", "22003", 19, "-"},
    {"SQL_APPROXIMATE", "inf", "C_NUMERIC", 19, "tp=38 ts=0", "22003", 19, "-"},
    {"SQL_APPROXIMATE", "-inf", "C_NUMERIC", 19, "tp=38 ts=0", "22003", 19, "-"},
    {"SQL_APPROXIMATE", "nan", "C_SINGLE_INTERVALS", 28, "tlp=9 tp=6", "22003", 28, "-"},
    // Only fraction digits of the mantissa may be cut, never the exponent.
    {"SQL_APPROXIMATE", "1e20", "C_CHAR", 4, "", "22003:2", 5, "-"},
    {"SQL_APPROXIMATE", "1e20", "C_CHAR", 5, "", "22003:2", 5, "-"},
    {"SQL_APPROXIMATE", "1.5e20", "C_CHAR", 7, "", "01S07:1", 7, "1e+20"},
    {"SQL_APPROXIMATE", "1e20", "C_WCHAR", 10, "tenc=UTF16LE", "22003:2", 10, "-"},
    {"SQL_APPROXIMATE", "-1.5e-20", "C_WCHAR", 16, "tenc=UTF16LE", "01S07:0", 16, "-1e-20"},
    // A negative buffer length holds nothing.
    {"SQL_APPROXIMATE", "1.5", "C_CHAR", -5, "", "22003:2", 3, "-"},
    {"SQL_INTEGERS", "7", "C_CHAR", -5, "", "22003:2", 0, "-"},
};
// clang-format on

// Each behaviour table runs through the single-value converters (row-wise), and through the column-wise ones,
// where every value in a 3-row segment gives the single-value outcome.
template <typename Runner> class NumberSourcesTest : public ::testing::Test
{
  protected:
    SqlToCEnvironment m_environment;
    Runner m_runner{m_environment};
};

struct RunnerName
{
    template <typename Runner> static std::string GetName(int)
    {
        return std::is_same_v<Runner, SqlToCBulkRunner> ? "ColumnWise" : "RowWise";
    }
};

using Runners = ::testing::Types<SqlToCRunner, SqlToCBulkRunner>;
TYPED_TEST_SUITE(NumberSourcesTest, Runners, RunnerName);

TYPED_TEST(NumberSourcesTest, BitAndBinary)
{
    ExpectEveryOfferedCellHasARow(this->m_runner, RunBehaviourTable(this->m_runner, BIT_AND_BINARY),
                                  "SQL_BIT SQL_BINARIES");
}

TYPED_TEST(NumberSourcesTest, ExactNumbers)
{
    ExpectEveryOfferedCellHasARow(this->m_runner, RunBehaviourTable(this->m_runner, EXACT), "SQL_EXACT");
}

TYPED_TEST(NumberSourcesTest, SmallIntegers)
{
    ExpectEveryOfferedCellHasARow(this->m_runner, RunBehaviourTable(this->m_runner, SMALL_INTEGERS),
                                  "SQL_SMALL_INTEGERS");
}

TYPED_TEST(NumberSourcesTest, LargeIntegers)
{
    ExpectEveryOfferedCellHasARow(this->m_runner, RunBehaviourTable(this->m_runner, LARGE_INTEGERS),
                                  "SQL_LARGE_INTEGERS");
}

// Column-wise, DOUBLE has no cells yet: its rows are skipped.
TYPED_TEST(NumberSourcesTest, ApproximateNumbers)
{
    ExpectEveryOfferedCellHasARow(this->m_runner, RunBehaviourTable(this->m_runner, APPROXIMATE),
                                  "SQL_APPROXIMATE");
}

using NumberSourcesColumnWiseTest = NumberSourcesTest<SqlToCBulkRunner>;

TEST_F(NumberSourcesColumnWiseTest, ApproximateEdges)
{
    RunBehaviourTable(m_runner, APPROXIMATE_COLUMN_WISE_EDGES);
}
} // namespace
} // namespace NumberSourcesTestFile
