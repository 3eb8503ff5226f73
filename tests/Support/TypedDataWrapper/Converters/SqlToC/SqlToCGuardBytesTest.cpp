// Every cell of the SQL-to-C table, on values at the edges of its source type, with every buffer length
// around what the value needs and with none: nothing is written outside the buffer given.

#include "Support/TypedDataWrapper/Converters/SqlToC/SqlToCBulkRunner.h"

#include "Support/TypedDataWrapper/Converters/Harness/GuardSweep.h"

#include <gtest/gtest.h>

#include <iterator>
#include <span>

namespace SqlToCGuardBytesTestFile
{
namespace
{
using namespace ConverterTest;

// clang-format off
constexpr Probe PROBES[] = {
    {"SQL_NARROW", " 42 ", ""}, {"SQL_NARROW", "abc", ""}, {"SQL_NARROW", "", ""},
    {"SQL_NARROW", "-1.5e3", ""}, {"SQL_NARROW", "2024-02-29 10:11:61.123456789", ""},
    {"SQL_NARROW", "INTERVAL '-1 02:03:04.5' DAY TO SECOND", ""}, {"SQL_NARROW", "123456789012345678901234567890", ""},
    {"SQL_NARROW", "{guid '3D2C1B0A-5F4E-7B6A-8C9D-AEBFC0D1E2F3'}", ""},
    {"SQL_WIDE", " 42 ", ""}, {"SQL_WIDE", "abc", ""}, {"SQL_WIDE", "", ""}, {"SQL_WIDE", "Grüße, 世界 😀", ""},
    {"SQL_WIDE", "12:30:45", ""}, {"SQL_WIDE", "1 02", "senc=UTF32BE"}, {"SQL_WIDE", "Grüße", "senc=UTF16BE"},
    {"SQL_BIT", "0", ""}, {"SQL_BIT", "1", ""},
    {"SQL_BINARIES", "", ""}, {"SQL_BINARIES", "01ABFF", ""}, {"SQL_BINARIES", "00112233445566778899AABBCCDDEEFF", ""},
    {"SQL_EXACT", "0", ""}, {"SQL_EXACT", "-0.00", ""}, {"SQL_EXACT", "123.45", ""}, {"SQL_EXACT", "-0.5", ""},
    {"SQL_EXACT", "1E+5", ""}, {"SQL_EXACT", "-1.5E+7", ""}, {"SQL_EXACT", "18446744073709551616", ""},
    {"SQL_EXACT", "-99999999999999999999999999999999999999", ""}, {"SQL_EXACT", "0.0000000001", ""},
    {"SQL_STINYINT", "-128", ""}, {"SQL_STINYINT", "127", ""}, {"SQL_STINYINT", "0", ""},
    {"SQL_UTINYINT", "255", ""}, {"SQL_UTINYINT", "1", ""},
    {"SQL_SSMALLINT", "-32768", ""}, {"SQL_SSMALLINT", "32767", ""}, {"SQL_SSMALLINT", "-1", ""},
    {"SQL_USMALLINT", "65535", ""}, {"SQL_USMALLINT", "0", ""},
    {"SQL_SINTEGER", "-2147483648", ""}, {"SQL_SINTEGER", "2147483647", ""}, {"SQL_SINTEGER", "100", ""},
    {"SQL_UINTEGER", "4294967295", ""}, {"SQL_UINTEGER", "0", ""},
    {"SQL_SBIGINT", "-9223372036854775808", ""}, {"SQL_SBIGINT", "9223372036854775807", ""}, {"SQL_SBIGINT", "-5", ""},
    {"SQL_UBIGINT", "18446744073709551615", ""}, {"SQL_UBIGINT", "2", ""},
    {"SQL_REAL", "-0", ""}, {"SQL_REAL", "0.5", ""}, {"SQL_REAL", "1.5", ""}, {"SQL_REAL", "9.2233720e18", ""},
    {"SQL_REAL", "1e20", ""}, {"SQL_REAL", "nan", ""}, {"SQL_REAL", "-inf", ""}, {"SQL_REAL", "1e-45", ""},
    {"SQL_REAL", "123456789", ""},
    {"SQL_DOUBLES", "0", ""}, {"SQL_DOUBLES", "-0", ""}, {"SQL_DOUBLES", "0.5", ""}, {"SQL_DOUBLES", "1.5", ""},
    {"SQL_DOUBLES", "9223372036854775808", ""}, {"SQL_DOUBLES", "1e20", ""}, {"SQL_DOUBLES", "nan", ""},
    {"SQL_DOUBLES", "inf", ""}, {"SQL_DOUBLES", "-inf", ""}, {"SQL_DOUBLES", "4.9406564584124654e-324", ""},
    {"SQL_DOUBLES", "-1.7976931348623157e308", ""}, {"SQL_DOUBLES", "0.1", ""},
    {"SQL_TYPE_DATE", "2024-02-29", ""}, {"SQL_TYPE_DATE", "-44-03-15", ""}, {"SQL_TYPE_DATE", "2023-02-29", ""},
    {"SQL_TYPE_TIME", "23:59:61.123456789", "sp=9"}, {"SQL_TYPE_TIME", "13:05:09.123456789", "sp=3"},
    {"SQL_TYPE_TIME", "24:00:00", ""}, {"SQL_TYPE_TIME", "00:00:00", "sp=0"},
    {"SQL_TYPE_TIMESTAMP", "2024-02-29 23:59:61.123456789", "sp=9"},
    {"SQL_TYPE_TIMESTAMP", "2024-02-29 23:59:59.123456789", "sp=3"},
    {"SQL_TYPE_TIMESTAMP", "-9999-12-31 00:00:00", "sp=0"},
    {"SQL_INTERVAL_DAY", "-100", "slp=2"}, {"SQL_INTERVAL_DAY", "1000", "slp=2"},
    {"SQL_INTERVAL_DAY", "49711", "slp=9"}, {"SQL_INTERVAL_DAY", "999999999", "slp=9"},
    {"SQL_INTERVAL_DAY", "49711", "slp=2"}, {"SQL_INTERVAL_SECOND", "0 5", "slp=2 sp=1"},
    {"SQL_TYPE_TIMESTAMP", "-44-03-15 12:00:00.5", "sp=1"},
    {"SQL_INTERVAL_HOUR", "-5", "slp=2"}, {"SQL_INTERVAL_HOUR", "1193047", "slp=9"},
    {"SQL_INTERVAL_MINUTE", "-61", "slp=2"}, {"SQL_INTERVAL_MINUTE", "71582789", "slp=9"},
    {"SQL_INTERVAL_SECOND", "-12 50", "slp=2 sp=3"}, {"SQL_INTERVAL_SECOND", "4294967295 999999999", "slp=9 sp=9"},
    {"SQL_INTERVAL_MONTH", "-30", "slp=2"}, {"SQL_INTERVAL_YEAR", "999999999", "slp=9"},
    {"SQL_INTERVAL_YEAR_TO_MONTH", "-2 6", "slp=2"}, {"SQL_INTERVAL_YEAR_TO_MONTH", "999999999 11", "slp=9"},
    {"SQL_INTERVAL_DAY_TO_HOUR", "-100 23", "slp=2"}, {"SQL_INTERVAL_DAY_TO_HOUR", "49711 5", "slp=9"},
    {"SQL_INTERVAL_DAY_TO_MINUTE", "1000 4 5", "slp=2"},
    {"SQL_INTERVAL_DAY_TO_SECOND", "-1 2 3 4 500", "slp=2 sp=3"},
    {"SQL_INTERVAL_DAY_TO_SECOND", "999999999 23 59 59 999999999", "slp=9 sp=9"},
    {"SQL_INTERVAL_HOUR_TO_MINUTE", "27 5", "slp=2"},
    {"SQL_INTERVAL_HOUR_TO_SECOND", "-1193047 2 3 123456", "slp=9 sp=6"},
    {"SQL_INTERVAL_MINUTE_TO_SECOND", "5 6 50", "slp=2 sp=3"}, {"SQL_INTERVAL_MINUTE_TO_SECOND", "1500 7 0", "slp=2 sp=0"},
    {"SQL_GUID", "3D2C1B0A-5F4E-7B6A-8C9D-AEBFC0D1E2F3", ""}, {"SQL_GUID", "00000000-0000-0000-0000-000000000000", ""},
};
// clang-format on

// The target metadata as the standard defaults make them, and with precisions at and beyond their ends.
constexpr const char* TARGET_SETUPS[] = {"", "tp=3 ts=-2 tlp=1", "tp=38 ts=38 tlp=12"};

// Each sweep runs once per target setup, one CTest entry each, so that the setups run side by side.
class SqlToCGuardBytesTest : public testing::TestWithParam<std::size_t>
{
  protected:
    static std::span<const char* const> TargetSetup()
    {
        return std::span(TARGET_SETUPS).subspan(GetParam(), 1);
    }
};

TEST_P(SqlToCGuardBytesTest, NoConversionWritesOutsideItsBuffer)
{
    SqlToCEnvironment environment;
    SqlToCRunner runner(environment);
    // Every source with cells has probes.
    std::set<TDWType> probed;
    for (const Probe& probe : PROBES)
    {
        for (const TDWType source : ExpandTypeName(probe.m_source))
            probed.insert(source);
    }
    for (std::int32_t code = TDW_SQL_CHAR; code <= TDW_SQL_CUSTOM; ++code)
    {
        if (!runner.OfferedTargets(static_cast<TDWType>(code)).empty())
        {
            EXPECT_TRUE(probed.count(static_cast<TDWType>(code))) << NameOf(static_cast<TDWType>(code));
        }
    }
    const SweepCount count = SweepGuardBytes(runner, PROBES, TargetSetup());
    EXPECT_EQ(0U, count.m_failures) << "of " << count.m_conversions << " conversions";
}

// The column-wise cells on the same probes: each conversion a 3-row segment (NULL, value, value) in both
// layouts, column-wise and in packed rows, 16 guard bytes between elements and between length cells.
TEST_P(SqlToCGuardBytesTest, NoColumnWiseConversionWritesOutsideItsElements)
{
    SqlToCEnvironment environment;
    SqlToCBulkRunner runner(environment);
    const SweepCount count = SweepGuardBytes(runner, PROBES, TargetSetup());
    EXPECT_GT(count.m_conversions, 0U);
    EXPECT_EQ(0U, count.m_failures) << "of " << count.m_conversions << " conversions";
}
// The integer, REAL and FLOAT sources column-wise against their single-value converters, on values at every
// integer target's bounds and one past them, and on the approximate values where rounding, range and text
// change: for every cell, every buffer length around what the value needs and none, both segment layouts,
// column-wise arrays and packed rows.
// clang-format off
constexpr Probe INTEGER_AND_APPROXIMATE_PROBES[] = {
    {"SQL_STINYINT", "1", ""}, {"SQL_STINYINT", "-1", ""},
    {"SQL_UTINYINT", "0", ""}, {"SQL_UTINYINT", "127", ""}, {"SQL_UTINYINT", "128", ""},
    {"SQL_SSMALLINT", "0", ""}, {"SQL_SSMALLINT", "1", ""}, {"SQL_SSMALLINT", "127", ""}, {"SQL_SSMALLINT", "128", ""},
    {"SQL_SSMALLINT", "-128", ""}, {"SQL_SSMALLINT", "-129", ""}, {"SQL_SSMALLINT", "255", ""},
    {"SQL_SSMALLINT", "256", ""},
    {"SQL_USMALLINT", "1", ""}, {"SQL_USMALLINT", "255", ""}, {"SQL_USMALLINT", "256", ""},
    {"SQL_USMALLINT", "32767", ""}, {"SQL_USMALLINT", "32768", ""},
    {"SQL_SINTEGER", "0", ""}, {"SQL_SINTEGER", "1", ""}, {"SQL_SINTEGER", "-1", ""}, {"SQL_SINTEGER", "99", ""},
    {"SQL_SINTEGER", "-32769", ""}, {"SQL_SINTEGER", "32768", ""}, {"SQL_SINTEGER", "65535", ""},
    {"SQL_SINTEGER", "65536", ""},
    {"SQL_UINTEGER", "1", ""}, {"SQL_UINTEGER", "65536", ""}, {"SQL_UINTEGER", "2147483647", ""},
    {"SQL_UINTEGER", "2147483648", ""}, {"SQL_UINTEGER", "999999999", ""}, {"SQL_UINTEGER", "1000000000", ""},
    {"SQL_SBIGINT", "0", ""}, {"SQL_SBIGINT", "1", ""}, {"SQL_SBIGINT", "2147483648", ""},
    {"SQL_SBIGINT", "-2147483649", ""}, {"SQL_SBIGINT", "4294967295", ""}, {"SQL_SBIGINT", "4294967296", ""},
    {"SQL_SBIGINT", "-1000000000", ""},
    {"SQL_UBIGINT", "0", ""}, {"SQL_UBIGINT", "1", ""}, {"SQL_UBIGINT", "4294967296", ""},
    {"SQL_UBIGINT", "9223372036854775807", ""}, {"SQL_UBIGINT", "9223372036854775808", ""},
    {"SQL_APPROXIMATE", "0", ""}, {"SQL_APPROXIMATE", "-0", ""}, {"SQL_APPROXIMATE", "0.5", ""},
    {"SQL_APPROXIMATE", "1.5", ""}, {"SQL_APPROXIMATE", "2.5", ""}, {"SQL_APPROXIMATE", "127.5", ""},
    {"SQL_APPROXIMATE", "-128.5", ""}, {"SQL_APPROXIMATE", "2147483648", ""},
    {"SQL_APPROXIMATE", "9223372036854775808", ""}, {"SQL_APPROXIMATE", "3.4028234663852886e38", ""},
    {"SQL_APPROXIMATE", "3.402823466385289e38", ""}, {"SQL_APPROXIMATE", "1e20", ""},
    {"SQL_APPROXIMATE", "1e-50", ""}, {"SQL_APPROXIMATE", "nan", ""}, {"SQL_APPROXIMATE", "inf", ""},
    {"SQL_APPROXIMATE", "-inf", ""}, {"SQL_REAL", "0x1p-149", ""}, {"SQL_FLOAT", "0x1p-1074", ""},
};
// clang-format on

TEST_P(SqlToCGuardBytesTest, IntegerAndApproximateColumnWiseAgreeWithSingleValue)
{
    SqlToCEnvironment environment;
    SqlToCBulkRunner runner(environment);
    const SweepCount count = SweepGuardBytes(runner, INTEGER_AND_APPROXIMATE_PROBES, TargetSetup());
    EXPECT_GT(count.m_conversions, 0U);
    EXPECT_EQ(0U, count.m_failures) << "of " << count.m_conversions << " conversions";
}

INSTANTIATE_TEST_SUITE_P(TargetSetups, SqlToCGuardBytesTest,
                         testing::Range<std::size_t>(0, std::size(TARGET_SETUPS)));
} // namespace
} // namespace SqlToCGuardBytesTestFile
