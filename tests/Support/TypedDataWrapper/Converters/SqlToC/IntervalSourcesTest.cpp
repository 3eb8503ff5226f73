// The converters from the single-field and the multi-field interval sources: one behaviour table per family,
// written from their descriptions; every cell the factory offers for a family has a row.

#include "Support/TypedDataWrapper/Converters/SqlToC/SqlToCBulkRunner.h"

#include <gtest/gtest.h>

namespace IntervalSourcesTestFile
{
namespace
{
using namespace ConverterTest;

// clang-format off
constexpr BehaviourRow SINGLE_FIELDS[] = {
    // Text: the leading field, padded to the source's leading precision when the setting says so.
    {"SQL_INTERVAL_DAY", "-5", "C_CHAR", 10, "slp=4", "", 2, "-5"},
    {"SQL_INTERVAL_DAY", "-5", "C_CHAR", 10, "slp=4 pad", "", 5, "-0005"},
    {"SQL_INTERVAL_DAY", "-5", "C_CHAR", 10, "slp=4 pad ovr", "", 2, "-5"},
    {"SQL_INTERVAL_DAY", "-5", "C_CHAR", 10, "slp=4 ovr:pad", "", 5, "-0005"},
    {"SQL_INTERVAL_DAY", "-100", "C_CHAR", 10, "slp=2", "", 4, "-100"},
    {"SQL_INTERVAL_DAY", "1000", "C_CHAR", 10, "slp=2 pad", "", 4, "1000"},
    {"SQL_INTERVAL_DAY", "-100", "C_CHAR", 4, "slp=2", "22003:2", 4, "-"},
    {"SQL_INTERVAL_DAY", "-100", "C_WCHAR", 10, "slp=2", "", 8, "-100"},
    {"SQL_INTERVAL_DAY", "1000", "C_WCHAR", 10, "slp=2 pad", "", 8, "1000"},
    {"SQL_INTERVAL_DAY", "-100", "C_WCHAR", 8, "slp=2", "22003:2", 8, "-"},
    {"SQL_SINGLE_INTERVALS", "7", "C_CHAR", 2, "", "", 1, "7"},
    {"SQL_SINGLE_INTERVALS", "7", "C_CHAR", NO_BUFFER, "", "", 1, "-"},
    {"SQL_SINGLE_INTERVALS", SQL_NULL, "C_CHAR", 2, "", "", NOT_WRITTEN, "NULL"},
    {"SQL_INTERVAL_SECOND", "12 50", "C_CHAR", 10, "sp=3", "", 6, "12.050"},
    {"SQL_INTERVAL_SECOND", "-12 50", "C_CHAR", 5, "sp=3", "01S07:0", 7, "-12"},
    {"SQL_INTERVAL_SECOND", "12 50", "C_CHAR", 5, "sp=3", "01S07:1", 6, "12.0"},
    {"SQL_INTERVAL_SECOND", "12 50", "C_CHAR", 2, "sp=3", "22003:2", 6, "-"},
    {"SQL_SINGLE_INTERVALS", "-7", "C_WCHAR", 6, "", "", 4, "-7"},
    {"SQL_SINGLE_INTERVALS", "-7", "C_WCHAR", 5, "", "22003:2", 4, "-"},
    {"SQL_INTERVAL_SECOND", "12 50", "C_WCHAR", 14, "sp=3", "", 12, "12.050"},
    {"SQL_INTERVAL_SECOND", "12 50", "C_WCHAR", 10, "sp=3", "01S07:1", 12, "12.0"},
    {"SQL_INTERVAL_SECOND", "12 50", "C_WCHAR", 4, "sp=3", "22003:2", 12, "-"},
    // The stored value: 8 bytes, 12 for SECOND.
    {"SQL_SINGLE_INTERVALS", "-7", "C_BINARY", 8, "", "", 8, "0700000001000000"},
    {"SQL_SINGLE_INTERVALS", "-7", "C_BINARY", 7, "", "22003:2", 7, "-"},
    {"SQL_INTERVAL_SECOND", "12 50", "C_BINARY", 12, "", "", 12, "0C0000003200000000000000"},
    {"SQL_INTERVAL_SECOND", "12 50", "C_BINARY", 11, "", "22003:2", 11, "-"},
    // C NUMERIC: the magnitude at the source's leading precision; SECOND at the target's scale.
    {"SQL_SINGLE_INTERVALS", "12345", "C_NUMERIC", 19, "slp=5 tp=5 ts=0", "", 19, "5,0,+12345"},
    {"SQL_SINGLE_INTERVALS", "12345", "C_NUMERIC", 19, "slp=5 tp=5 ts=1", "22003:0", 19, "-"},
    {"SQL_INTERVAL_DAY", "-12345", "C_NUMERIC", 19, "slp=5 tp=5 ts=1", "22003:1", 19, "-"},
    {"SQL_INTERVAL_SECOND", "12 5", "C_NUMERIC", 19, "sp=1 tp=10 ts=2", "", 19, "10,2,+1250"},
    {"SQL_INTERVAL_SECOND", "12 0", "C_NUMERIC", 19, "sp=1 tp=10 ts=2", "", 19, "10,2,+1200"},
    {"SQL_INTERVAL_SECOND", "-12 345", "C_NUMERIC", 19, "sp=3 tp=10 ts=2", "01S07:0", 19, "10,2,-1234"},
    {"SQL_INTERVAL_SECOND", "123 5", "C_NUMERIC", 19, "sp=1 tp=3 ts=1", "22003:0", 19, "-"},
    // A negative scale counts in tens, hundreds...: the digits it drops are a fractional truncation.
    {"SQL_INTERVAL_SECOND", "1234 5", "C_NUMERIC", 19, "sp=1 tp=10 ts=-2", "01S07:1", 19, "10,-2,+12"},
    {"SQL_INTERVAL_SECOND", "1200 0", "C_NUMERIC", 19, "sp=1 tp=10 ts=-2", "", 19, "10,-2,+12"},
    // Integers: the signed magnitude; an unsigned target takes no negative value, not even zero.
    {"SQL_SINGLE_INTERVALS", "7", "C_INTEGERS", 8, "", "", TYPE_SIZE, "7"},
    {"SQL_INTERVAL_SECOND", "7 0", "C_INTEGERS", 8, "", "", TYPE_SIZE, "7"},
    {"SQL_INTERVAL_SECOND", "-7 5", "C_SLONG+", 4, "sp=1", "01S07:0", 4, "-7"},
    {"SQL_INTERVAL_DAY", "300", "C_UTINYINT", 1, "", "22003:0", 1, "-"},
    {"SQL_INTERVAL_DAY", "-5", "C_UTINYINT", 1, "", "22003:1", 1, "-"},
    {"SQL_INTERVAL_DAY", "-0", "C_ULONG", 4, "", "22003:1", 4, "-"},
    {"SQL_INTERVAL_HOUR", "-128", "C_STINYINT", 1, "", "", 1, "-128"},
    {"SQL_INTERVAL_HOUR", "-129", "C_STINYINT", 1, "", "22003:1", 1, "-"},
    {"SQL_INTERVAL_MINUTE", "40000", "C_SSHORT+", 2, "", "22003:0", 2, "-"},
    {"SQL_INTERVAL_YEAR", "999999999", "C_SBIGINT", 8, "", "", 8, "999999999"},
    // Interval targets: re-expressed in the target's fields.
    {"SQL_INTERVAL_HOUR", "25", "C_INTERVAL_DAY", 28, "", "01S07:1", 28, "DAY 1"},
    {"SQL_INTERVAL_HOUR", "48", "C_INTERVAL_DAY", 28, "", "", 28, "DAY 2"},
    {"SQL_INTERVAL_HOUR", "-25", "C_INTERVAL_DAY_TO_HOUR", 28, "", "", 28, "DAY_TO_HOUR -1 1"},
    {"SQL_INTERVAL_DAY", "2", "C_INTERVAL_DAY_TO_MINUTE", 28, "", "", 28, "DAY_TO_MINUTE 2 0 0"},
    {"SQL_INTERVAL_MINUTE", "1500", "C_INTERVAL_DAY_TO_SECOND", 28, "", "", 28, "DAY_TO_SECOND 1 1 0 0 0"},
    {"SQL_INTERVAL_DAY", "1", "C_INTERVAL_HOUR", 28, "", "", 28, "HOUR 24"},
    {"SQL_INTERVAL_MINUTE", "61", "C_INTERVAL_HOUR_TO_MINUTE", 28, "", "", 28, "HOUR_TO_MINUTE 1 1"},
    {"SQL_INTERVAL_SECOND", "3661 5", "C_INTERVAL_HOUR_TO_SECOND", 28, "sp=1 tp=3", "", 28, "HOUR_TO_SECOND 1 1 1 500"},
    {"SQL_INTERVAL_HOUR", "2", "C_INTERVAL_MINUTE", 28, "", "", 28, "MINUTE 120"},
    {"SQL_INTERVAL_SECOND", "61 5", "C_INTERVAL_MINUTE_TO_SECOND", 28, "sp=1 tp=1", "", 28, "MINUTE_TO_SECOND 1 1 5"},
    {"SQL_INTERVAL_SECOND", "61 5", "C_INTERVAL_MINUTE", 28, "sp=1", "01S07:1", 28, "MINUTE 1"},
    {"SQL_INTERVAL_MINUTE", "2", "C_INTERVAL_SECOND", 28, "tlp=3", "", 28, "SECOND 120 0"},
    {"SQL_INTERVAL_MINUTE", "2", "C_INTERVAL_SECOND", 28, "tlp=2", "22015:0", 28, "SECOND 0 0"},
    {"SQL_INTERVAL_DAY", "49711", "C_INTERVAL_SECOND", 28, "slp=9 tlp=9", "22015:0", 28, "SECOND 0 0"},
    {"SQL_INTERVAL_DAY", "-49711", "C_INTERVAL_SECOND", 28, "slp=9 tlp=10", "22015:1", 28, "SECOND -0 0"},
    {"SQL_INTERVAL_YEAR", "2", "C_INTERVAL_MONTH", 28, "", "", 28, "MONTH 24"},
    {"SQL_INTERVAL_YEAR", "357913942", "C_INTERVAL_MONTH", 28, "slp=9 tlp=10", "22015:0", 28, "MONTH 0"},
    {"SQL_INTERVAL_MONTH", "30", "C_INTERVAL_YEAR", 28, "", "01S07:1", 28, "YEAR 2"},
    {"SQL_INTERVAL_MONTH", "-30", "C_INTERVAL_YEAR_TO_MONTH", 28, "", "", 28, "YEAR_TO_MONTH -2 6"},
    // Every pair once more, one value through the whole table of kinds.
    {"SQL_INTERVAL_DAY", "1", "C_DAY_TIME_INTERVALS", 28, "tlp=6", "", 28, "*"},
    {"SQL_INTERVAL_HOUR", "24", "C_DAY_TIME_INTERVALS", 28, "tlp=6", "", 28, "*"},
    {"SQL_INTERVAL_MINUTE", "1440", "C_DAY_TIME_INTERVALS", 28, "tlp=6", "", 28, "*"},
    {"SQL_INTERVAL_SECOND", "86400 0", "C_DAY_TIME_INTERVALS", 28, "tlp=6", "", 28, "*"},
    {"SQL_INTERVAL_YEAR", "1", "C_YEAR_MONTH_INTERVALS", 28, "", "", 28, "*"},
    {"SQL_INTERVAL_MONTH", "12", "C_YEAR_MONTH_INTERVALS", 28, "", "", 28, "*"},
    // Bound as C DEFAULT: the own kind with a leading precision of 2, checked for SECOND only.
    {"SQL_INTERVAL_SECOND", "100 0", "C_DEFAULT", 28, "tlp=9", "22015:0", 28, "hex:06000000"},
    {"SQL_INTERVAL_DAY", "100", "C_DEFAULT", 28, "", "", 28, "hex:030000000000000064000000"},
};

constexpr BehaviourRow MULTI_FIELDS[] = {
    {"SQL_INTERVAL_DAY_TO_HOUR", "-3 4", "C_CHAR", 10, "slp=2", "", 5, "-3 04"},
    {"SQL_INTERVAL_DAY_TO_HOUR", "-3 4", "C_CHAR", 10, "slp=2 pad", "", 6, "-03 04"},
    {"SQL_INTERVAL_DAY_TO_HOUR", "-3 4", "C_CHAR", 10, "slp=4 pad", "", 8, "-0003 04"},
    {"SQL_INTERVAL_DAY_TO_HOUR", "-3 4", "C_CHAR", 10, "slp=4 ovr:pad", "", 8, "-0003 04"},
    {"SQL_INTERVAL_DAY_TO_HOUR", "-100 23", "C_CHAR", 10, "slp=2", "", 7, "-100 23"},
    {"SQL_INTERVAL_DAY_TO_MINUTE", "3 4 5", "C_CHAR", 8, "", "", 7, "3 04:05"},
    {"SQL_INTERVAL_DAY_TO_MINUTE", "3 4 5", "C_CHAR", 7, "", "22003:2", 7, "-"},
    {"SQL_INTERVAL_DAY_TO_SECOND", "3 4 5 6 0", "C_CHAR", 20, "sp=0", "", 10, "3 04:05:06"},
    {"SQL_INTERVAL_HOUR_TO_MINUTE", "27 5", "C_CHAR", 10, "", "", 5, "27:05"},
    {"SQL_INTERVAL_HOUR_TO_SECOND", "27 5 6 5", "C_CHAR", 11, "sp=1", "", 10, "27:05:06.5"},
    {"SQL_INTERVAL_MINUTE_TO_SECOND", "5 6 50", "C_CHAR", 9, "sp=3", "", 8, "5:06.050"},
    {"SQL_INTERVAL_MINUTE_TO_SECOND", "5 6 50", "C_CHAR", 6, "sp=3", "01S07:1", 8, "5:06"},
    {"SQL_INTERVAL_MINUTE_TO_SECOND", "5 6 50", "C_CHAR", 3, "sp=3", "22003:2", 8, "-"},
    {"SQL_INTERVAL_MINUTE_TO_SECOND", "5 6 50", "C_CHAR", 9, "sp=0", "", 4, "5:06"},
    {"SQL_INTERVAL_YEAR_TO_MONTH", "2 6", "C_CHAR", 5, "", "", 4, "2-06"},
    {"SQL_INTERVAL_YEAR_TO_MONTH", "2 6", "C_CHAR", NO_BUFFER, "", "", 4, "-"},
    {"SQL_INTERVAL_DAY_TO_HOUR", SQL_NULL, "C_CHAR", 10, "", "", NOT_WRITTEN, "NULL"},
    {"SQL_INTERVAL_DAY_TO_HOUR", "3 4", "C_WCHAR", 10, "", "", 8, "3 04"},
    {"SQL_INTERVAL_DAY_TO_HOUR", "3 4", "C_WCHAR", 9, "", "22003:2", 8, "-"},
    {"SQL_INTERVAL_DAY_TO_MINUTE", "3 4 5", "C_WCHAR", 16, "", "", 14, "3 04:05"},
    {"SQL_INTERVAL_DAY_TO_SECOND", "1 2 3 4 500", "C_WCHAR", 30, "sp=3", "", 28, "1 02:03:04.500"},
    {"SQL_INTERVAL_DAY_TO_SECOND", "1 2 3 4 500", "C_WCHAR", 26, "sp=3", "01S07:1", 28, "1 02:03:04.5"},
    {"SQL_INTERVAL_DAY_TO_SECOND", "-1 2 3 4 500", "C_WCHAR", 22, "sp=3", "22003:2", 30, "-"},
    {"SQL_INTERVAL_HOUR_TO_MINUTE", "27 5", "C_WCHAR", 12, "", "", 10, "27:05"},
    {"SQL_INTERVAL_HOUR_TO_SECOND", "27 5 6 5", "C_WCHAR", 22, "sp=1", "", 20, "27:05:06.5"},
    {"SQL_INTERVAL_MINUTE_TO_SECOND", "5 6 50", "C_WCHAR", 18, "sp=3", "", 16, "5:06.050"},
    {"SQL_INTERVAL_YEAR_TO_MONTH", "-2 6", "C_WCHAR", 12, "", "", 10, "-2-06"},
    // The stored value, padding and sign included.
    {"SQL_INTERVAL_DAY_TO_SECOND", "1 2 3 4 5", "C_BINARY", 24, "", "", 24, "010000000200000003000000040000000500000000000000"},
    {"SQL_INTERVAL_DAY_TO_SECOND", "1 2 3 4 5", "C_BINARY", 23, "", "22003:2", 23, "-"},
    {"SQL_INTERVAL_DAY_TO_HOUR", "-1 2", "C_BINARY", 12, "", "", 12, "010000000200000001000000"},
    {"SQL_INTERVAL_DAY_TO_MINUTE", "1 2 3", "C_BINARY", 16, "", "", 16, "01000000020000000300000000000000"},
    {"SQL_INTERVAL_HOUR_TO_MINUTE", "1 2", "C_BINARY", 11, "", "22003:2", 11, "-"},
    {"SQL_INTERVAL_HOUR_TO_SECOND", "1 2 3 4", "C_BINARY", 20, "", "", 20, "0100000002000000030000000400000000000000"},
    {"SQL_INTERVAL_MINUTE_TO_SECOND", "1 2 3", "C_BINARY", 16, "", "", 16, "01000000020000000300000000000000"},
    {"SQL_INTERVAL_YEAR_TO_MONTH", "1 2", "C_BINARY", 12, "", "", 12, "010000000200000000000000"},
    // Re-expressed in the target's fields; what lies below the target's last field is a truncation.
    {"SQL_INTERVAL_HOUR_TO_MINUTE", "27 5", "C_INTERVAL_DAY_TO_MINUTE", 28, "", "", 28, "DAY_TO_MINUTE 1 3 5"},
    {"SQL_INTERVAL_HOUR_TO_MINUTE", "27 5", "C_INTERVAL_DAY", 28, "", "01S07:1", 28, "DAY 1"},
    {"SQL_INTERVAL_HOUR_TO_MINUTE", "48 0", "C_INTERVAL_DAY", 28, "", "", 28, "DAY 2"},
    {"SQL_INTERVAL_MINUTE_TO_SECOND", "1500 7 0", "C_INTERVAL_DAY_TO_HOUR", 28, "", "01S07:1", 28, "DAY_TO_HOUR 1 1"},
    {"SQL_INTERVAL_DAY_TO_SECOND", "-1 2 3 4 5", "C_INTERVAL_HOUR_TO_SECOND", 28, "sp=6 tp=6", "", 28, "HOUR_TO_SECOND -26 3 4 5"},
    {"SQL_INTERVAL_DAY_TO_MINUTE", "1 2 3", "C_INTERVAL_HOUR", 28, "", "01S07:1", 28, "HOUR 26"},
    {"SQL_INTERVAL_DAY_TO_MINUTE", "100 2 3", "C_INTERVAL_DAY_TO_MINUTE", 28, "tlp=1", "", 28, "DAY_TO_MINUTE 100 2 3"},
    {"SQL_INTERVAL_DAY_TO_HOUR", "2 0", "C_INTERVAL_SECOND", 28, "tlp=5", "22015:0", 28, "SECOND 0 0"},
    {"SQL_INTERVAL_DAY_TO_HOUR", "1 0", "C_INTERVAL_SECOND", 28, "tlp=5", "", 28, "SECOND 86400 0"},
    {"SQL_INTERVAL_DAY_TO_HOUR", "-2 0", "C_INTERVAL_SECOND", 28, "tlp=5", "22015:1", 28, "SECOND -0 0"},
    {"SQL_INTERVAL_DAY_TO_HOUR", "100 0", "C_INTERVAL_DAY_TO_SECOND", 28, "tlp=2", "22015:0", 28, "DAY_TO_SECOND 0 0 0 0 0"},
    {"SQL_INTERVAL_HOUR_TO_SECOND", "1 2 3 4", "C_INTERVAL_MINUTE_TO_SECOND", 28, "sp=1 tp=2", "", 28, "MINUTE_TO_SECOND 62 3 40"},
    {"SQL_INTERVAL_MINUTE_TO_SECOND", "2 3 456", "C_INTERVAL_MINUTE", 28, "sp=3", "01S07:1", 28, "MINUTE 2"},
    {"SQL_INTERVAL_HOUR_TO_MINUTE", "1 2", "C_INTERVAL_HOUR_TO_MINUTE", 28, "", "", 28, "HOUR_TO_MINUTE 1 2"},
    {"SQL_INTERVAL_DAY_TO_HOUR", "49711 0", "C_INTERVAL_SECOND", 28, "slp=9 tlp=9", "22015:0", 28, "SECOND 0 0"},
    {"SQL_INTERVAL_YEAR_TO_MONTH", "2 6", "C_INTERVAL_MONTH", 28, "", "", 28, "MONTH 30"},
    {"SQL_INTERVAL_YEAR_TO_MONTH", "2 6", "C_INTERVAL_YEAR", 28, "", "01S07:1", 28, "YEAR 2"},
    {"SQL_INTERVAL_YEAR_TO_MONTH", "-2 6", "C_INTERVAL_YEAR", 28, "", "01S07:0", 28, "YEAR -2"},
    {"SQL_INTERVAL_YEAR_TO_MONTH", "2 0", "C_INTERVAL_YEAR", 28, "", "", 28, "YEAR 2"},
    {"SQL_INTERVAL_YEAR_TO_MONTH", "2 6", "C_INTERVAL_YEAR_TO_MONTH", 28, "", "", 28, "YEAR_TO_MONTH 2 6"},
    // Every day-time pair once more, one value through the whole table of kinds.
    {"SQL_INTERVAL_DAY_TO_HOUR", "1 0", "C_DAY_TIME_INTERVALS", 28, "tlp=6", "", 28, "*"},
    {"SQL_INTERVAL_DAY_TO_MINUTE", "0 0 0", "C_DAY_TIME_INTERVALS", 28, "", "", 28, "*"},
    {"SQL_INTERVAL_DAY_TO_SECOND", "0 0 0 0 0", "C_DAY_TIME_INTERVALS", 28, "", "", 28, "*"},
    {"SQL_INTERVAL_HOUR_TO_MINUTE", "0 0", "C_DAY_TIME_INTERVALS", 28, "", "", 28, "*"},
    {"SQL_INTERVAL_HOUR_TO_SECOND", "0 0 0 0", "C_DAY_TIME_INTERVALS", 28, "", "", 28, "*"},
    {"SQL_INTERVAL_MINUTE_TO_SECOND", "0 0 0", "C_DAY_TIME_INTERVALS", 28, "", "", 28, "*"},
    // Bound as C DEFAULT: the own kind with a leading precision of 2, which DAY TO HOUR checks.
    {"SQL_INTERVAL_DAY_TO_HOUR", "99 1", "C_DEFAULT", 28, "tlp=9", "", 28, "hex:08000000000000006300000001000000"},
    {"SQL_INTERVAL_DAY_TO_HOUR", "100 1", "C_DEFAULT", 28, "tlp=9", "22015:0", 28, "hex:0800000000000000"},
};
// clang-format on

class IntervalSourcesTest : public ::testing::Test
{
  protected:
    SqlToCEnvironment m_environment;
    SqlToCRunner m_runner{m_environment};
    SqlToCBulkRunner m_bulkRunner{m_environment};
};

TEST_F(IntervalSourcesTest, SingleFields)
{
    ExpectEveryOfferedCellHasARow(m_runner, RunBehaviourTable(m_runner, SINGLE_FIELDS),
                                  "SQL_SINGLE_INTERVALS SQL_INTERVAL_SECOND");
}

TEST_F(IntervalSourcesTest, MultipleFields)
{
    ExpectEveryOfferedCellHasARow(
        m_runner, RunBehaviourTable(m_runner, MULTI_FIELDS),
        "SQL_INTERVAL_DAY_TO_HOUR SQL_INTERVAL_DAY_TO_MINUTE SQL_INTERVAL_DAY_TO_SECOND "
        "SQL_INTERVAL_HOUR_TO_MINUTE SQL_INTERVAL_HOUR_TO_SECOND "
        "SQL_INTERVAL_MINUTE_TO_SECOND SQL_INTERVAL_YEAR_TO_MONTH");
}
// The same rows column-wise: every value in a 3-row segment gives the single-value outcome.
TEST_F(IntervalSourcesTest, SingleFieldsColumnWise)
{
    ExpectEveryOfferedCellHasARow(m_bulkRunner, RunBehaviourTable(m_bulkRunner, SINGLE_FIELDS),
                                  "SQL_SINGLE_INTERVALS SQL_INTERVAL_SECOND");
}

TEST_F(IntervalSourcesTest, MultipleFieldsColumnWise)
{
    ExpectEveryOfferedCellHasARow(
        m_bulkRunner, RunBehaviourTable(m_bulkRunner, MULTI_FIELDS),
        "SQL_INTERVAL_DAY_TO_HOUR SQL_INTERVAL_DAY_TO_MINUTE SQL_INTERVAL_DAY_TO_SECOND "
        "SQL_INTERVAL_HOUR_TO_MINUTE SQL_INTERVAL_HOUR_TO_SECOND "
        "SQL_INTERVAL_MINUTE_TO_SECOND SQL_INTERVAL_YEAR_TO_MONTH");
}
} // namespace
} // namespace IntervalSourcesTestFile
