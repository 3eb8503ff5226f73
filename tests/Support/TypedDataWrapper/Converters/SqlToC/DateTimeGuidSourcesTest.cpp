// The converters from the date, time and timestamp sources and from GUID: one behaviour table per family,
// written from their descriptions; every cell the factory offers for a family has a row.

#include "Support/TypedDataWrapper/Converters/SqlToC/SqlToCBulkRunner.h"

#include "Support/TypedDataWrapper/ConversionFunctors/DateTimeTypesConversion.h"
#include "Support/TypedDataWrapper/TDWDate.h"

#include <gtest/gtest.h>

namespace DateTimeGuidSourcesTestFile
{
namespace
{
using namespace ConverterTest;

// clang-format off
constexpr BehaviourRow DATES_AND_TIMES[] = {
    // Dates as text: a year below 1 with its sign; invalid dates are refused.
    {"SQL_TYPE_DATE", "2024-02-29", "C_CHAR", 11, "", "", 10, "2024-02-29"},
    {"SQL_TYPE_DATE", "2024-02-29", "C_CHAR", 10, "", "22003:2", 10, "-"},
    {"SQL_TYPE_DATE", "2000-02-29", "C_CHAR", NO_BUFFER, "", "", 10, "-"},
    {"SQL_TYPE_DATE", "-44-03-15", "C_CHAR", 12, "", "", 11, "-0044-03-15"},
    {"SQL_TYPE_DATE", "-44-03-15", "C_CHAR", 11, "", "22003:2", 11, "-"},
    {"SQL_TYPE_DATE", "2023-02-29", "C_CHAR", 11, "", "22008", 11, "-"},
    {"SQL_TYPE_DATE", "1900-02-29", "C_CHAR", 11, "", "22008", 11, "-"},
    // Year 0 and the years below it are leap by the same rule (ISO 8601's proleptic calendar).
    {"SQL_TYPE_DATE", "0-02-29", "C_CHAR", 11, "", "", 10, "0000-02-29"},
    {"SQL_TYPE_DATE", "-4-02-29", "C_CHAR", 12, "", "", 11, "-0004-02-29"},
    {"SQL_TYPE_DATE", "-1-02-29", "C_CHAR", 12, "", "22008", 12, "-"},
    {"SQL_TYPE_DATE", SQL_NULL, "C_CHAR", 11, "", "", NOT_WRITTEN, "NULL"},
    {"SQL_TYPE_DATE", "2024-01-02", "C_WCHAR", 22, "", "", 20, "2024-01-02"},
    {"SQL_TYPE_DATE", "2024-01-02", "C_WCHAR", 20, "", "22003:2", 20, ""},
    {"SQL_TYPE_DATE", "2024-01-02", "C_WCHAR", NO_BUFFER, "", "", 20, "-"},
    {"SQL_TYPE_DATE", "2024-02-29", "C_BINARY", 6, "", "", 6, "E80702001D00"},
    {"SQL_TYPE_DATE", "2024-02-29", "C_BINARY", 5, "", "22003:2", 5, "-"},
    {"SQL_TYPE_DATE", "2023-02-29", "C_TYPE_DATE", 6, "", "", 6, "2023-02-29"},
    {"SQL_TYPE_DATE", "2024-02-29", "C_TYPE_TIMESTAMP", 16, "", "", 16, "2024-02-29 00:00:00"},
    // Times as text: the fraction shown with the source's precision when it is not zero or the setting
    // keeps a zero one; digits not shown are a string truncation.
    {"SQL_TYPE_TIME", "13:05:09", "C_CHAR", 20, "sp=3", "", 8, "13:05:09"},
    {"SQL_TYPE_TIME", "13:05:09", "C_CHAR", 20, "sp=3 tmz", "", 12, "13:05:09.000"},
    {"SQL_TYPE_TIME", "13:05:09", "C_CHAR", 20, "sp=0 tmz", "", 8, "13:05:09"},
    {"SQL_TYPE_TIME", "13:05:09.123456789", "C_CHAR", 20, "sp=3", "01S07:1", 12, "13:05:09.123"},
    {"SQL_TYPE_TIME", "13:05:09.123", "C_CHAR", 20, "sp=3", "", 12, "13:05:09.123"},
    {"SQL_TYPE_TIME", "13:05:09.123456789", "C_CHAR", 11, "sp=3", "01S07:1", 12, "13:05:09.1"},
    // No fraction digit fits: the text ends after the seconds, and the digits lost are reported.
    {"SQL_TYPE_TIME", "13:05:09.123456789", "C_CHAR", 10, "sp=3", "01S07:1", 12, "13:05:09"},
    // The fraction goes whole once the time and the terminator fit, as ODBC's table has it.
    {"SQL_TYPE_TIME", "13:05:09.123456789", "C_CHAR", 9, "sp=3", "01S07:1", 12, "13:05:09"},
    {"SQL_TYPE_TIME", "13:05:09", "C_CHAR", 8, "sp=3", "22003:2", 8, "-"},
    {"SQL_TYPE_TIME", "24:00:00", "C_CHAR", 20, "", "22008", 20, "-"},
    {"SQL_TYPE_TIME", "23:59:61", "C_CHAR", 20, "sp=0", "", 8, "23:59:61"},
    {"SQL_TYPE_TIME", "13:05:09.5", "C_WCHAR", 30, "sp=1", "", 20, "13:05:09.5"},
    // The wide text is cut as the narrow one, and its length is the whole text's.
    {"SQL_TYPE_TIME", "13:05:09.5", "C_WCHAR", 20, "sp=1", "01S07:1", 20, "13:05:09"},
    {"SQL_TYPE_TIME", "13:05:09.5", "C_WCHAR", 17, "sp=1", "22003:2", 20, "-"},
    {"SQL_TYPE_TIME", "13:05:09", "C_WCHAR", 8, "sp=0", "22003:2", 16, "-"},
    {"SQL_TYPE_TIME", "24:00:00", "C_WCHAR", 30, "", "22008", 30, "-"},
    {"SQL_TYPE_TIME", "13:05:09.5", "C_BINARY", 10, "", "", 10, "0D00050009000065CD1D"},
    {"SQL_TYPE_TIME", "13:05:09.5", "C_BINARY", 9, "", "22003:2", 9, "-"},
    {"SQL_TYPE_TIME", "10:20:30", "C_TYPE_TIME", 6, "", "", 6, "10:20:30"},
    {"SQL_TYPE_TIME", "10:20:30.5", "C_TYPE_TIME", 6, "", "01S07:1", 6, "10:20:30"},
    {"SQL_TYPE_TIME", "24:00:00", "C_TYPE_TIME", 6, "", "22008", 6, "-"},
    // The date of today comes from the clock this test sets.
    {"SQL_TYPE_TIME", "10:20:30.5", "C_TYPE_TIMESTAMP", 16, "tp=0", "01S07:1", 16, "2024-02-29 10:20:30"},
    {"SQL_TYPE_TIME", "10:20:30.5", "C_TYPE_TIMESTAMP", 16, "tp=1", "", 16, "2024-02-29 10:20:30.5"},
    {"SQL_TYPE_TIME", "10:20:30.123456789", "C_TYPE_TIMESTAMP", 16, "tp=30", "", 16, "2024-02-29 10:20:30.123456789"},
    {"SQL_TYPE_TIME", "10:20:30.5", "C_TYPE_TIMESTAMP", 16, "tp=-3", "01S07:1", 16, "2024-02-29 10:20:30"},
    // Timestamps as text; a fraction digit not shown is a fractional truncation.
    {"SQL_TYPE_TIMESTAMP", "2024-01-02 03:04:05.5", "C_CHAR", 30, "sp=6", "", 26, "2024-01-02 03:04:05.500000"},
    {"SQL_TYPE_TIMESTAMP", "2024-01-02 03:04:05", "C_CHAR", 30, "sp=6", "", 19, "2024-01-02 03:04:05"},
    {"SQL_TYPE_TIMESTAMP", "2024-01-02 03:04:05", "C_CHAR", 30, "sp=6 tsz", "", 26, "2024-01-02 03:04:05.000000"},
    {"SQL_TYPE_TIMESTAMP", "2024-01-02 03:04:05", "C_CHAR", 30, "sp=6 tsz ovr", "", 19, "2024-01-02 03:04:05"},
    {"SQL_TYPE_TIMESTAMP", "2024-01-02 03:04:05.123456789", "C_CHAR", 24, "sp=9", "01S07:1", 29, "2024-01-02 03:04:05.123"},
    {"SQL_TYPE_TIMESTAMP", "2024-01-02 03:04:05.123456789", "C_CHAR", 20, "sp=9", "01S07:1", 29, "2024-01-02 03:04:05"},
    {"SQL_TYPE_TIMESTAMP", "2024-01-02 03:04:05.123456789", "C_CHAR", 19, "sp=9", "22003:2", 29, "-"},
    {"SQL_TYPE_TIMESTAMP", "2024-01-02 03:04:05.123456789", "C_WCHAR", 48, "sp=9", "01S07:1", 58, "2024-01-02 03:04:05.123"},
    {"SQL_TYPE_TIMESTAMP", "2024-01-02 03:04:05.123456789", "C_WCHAR", 40, "sp=9", "01S07:1", 58, "2024-01-02 03:04:05"},
    {"SQL_TYPE_TIMESTAMP", "2024-01-02 03:04:05.123456789", "C_WCHAR", 39, "sp=9", "22003:2", 58, "-"},
    {"SQL_TYPE_TIMESTAMP", "-44-03-15 00:00:00", "C_CHAR", 21, "sp=0", "", 20, "-0044-03-15 00:00:00"},
    {"SQL_TYPE_TIMESTAMP", "2024-01-02 03:04:05.5", "C_WCHAR", 54, "sp=6", "", 52, "2024-01-02 03:04:05.500000"},
        // Zeros cut from the fraction lose nothing.
    {"SQL_TYPE_TIMESTAMP", "2024-01-02 03:04:05.5", "C_WCHAR", 52, "sp=6", "", 52, "2024-01-02 03:04:05.50000"},
    {"SQL_TYPE_TIMESTAMP", "2024-01-02 03:04:05.5", "C_BINARY", 16, "", "", 16, "E807010002000300040005000065CD1D"},
    {"SQL_TYPE_TIMESTAMP", "2024-01-02 03:04:05.5", "C_BINARY", 15, "", "22003:2", 15, "-"},
    {"SQL_TYPE_TIMESTAMP", "2024-01-02 00:00:00", "C_TYPE_DATE", 6, "", "", 6, "2024-01-02"},
    {"SQL_TYPE_TIMESTAMP", "2024-01-02 00:00:00.000000001", "C_TYPE_DATE", 6, "", "01S07:1", 6, "2024-01-02"},
    {"SQL_TYPE_TIMESTAMP", "2024-01-02 03:04:05", "C_TYPE_TIME", 6, "", "", 6, "03:04:05"},
    {"SQL_TYPE_TIMESTAMP", "2024-01-02 03:04:05.5", "C_TYPE_TIME", 6, "", "01S07:1", 6, "03:04:05"},
    {"SQL_TYPE_TIMESTAMP", "2024-01-02 03:04:05.123456789", "C_TYPE_TIMESTAMP", 16, "sp=3", "01S07:1", 16, "2024-01-02 03:04:05.123"},
    {"SQL_TYPE_TIMESTAMP", "2024-01-02 03:04:05.123456789", "C_TYPE_TIMESTAMP", 16, "sp=9 tp=0", "", 16, "2024-01-02 03:04:05.123456789"},
    {"SQL_TYPE_TIMESTAMP", "2024-01-02 03:04:05.123456789", "C_DEFAULT", 16, "sp=3", "01S07:1", 16, "hex:E80701000200030004000500C0D45407"},
};

constexpr const char* GUID_VALUE = "hex:0A1B2C3D4E5F6A7B8C9DAEBFC0D1E2F301000000";
constexpr BehaviourRow GUIDS[] = {
    {"SQL_GUID", GUID_VALUE, "C_CHAR", 37, "", "", 36, "3D2C1B0A-5F4E-7B6A-8C9D-AEBFC0D1E2F3"},
    {"SQL_GUID", GUID_VALUE, "C_CHAR", 36, "", "22003:2", 36, "-"},
    {"SQL_GUID", GUID_VALUE, "C_WCHAR", 74, "", "", 72, "3D2C1B0A-5F4E-7B6A-8C9D-AEBFC0D1E2F3"},
    {"SQL_GUID", GUID_VALUE, "C_WCHAR", 73, "", "22003:2", 73, "-"},
    {"SQL_GUID", GUID_VALUE, "C_WCHAR", 37, "tenc=UTF8", "", 36, "3D2C1B0A-5F4E-7B6A-8C9D-AEBFC0D1E2F3"},
    {"SQL_GUID", GUID_VALUE, "C_BINARY", 20, "", "", 20, "0A1B2C3D4E5F6A7B8C9DAEBFC0D1E2F301000000"},
    {"SQL_GUID", GUID_VALUE, "C_BINARY", 16, "", "22003:2", 16, "-"},
    {"SQL_GUID", GUID_VALUE, "C_GUID", 16, "", "", 16, "3D2C1B0A-5F4E-7B6A-8C9D-AEBFC0D1E2F3"},
    {"SQL_GUID", GUID_VALUE, "C_GUID", NO_BUFFER, "", "", 16, "-"},
    {"SQL_GUID", GUID_VALUE, "C_DEFAULT", 16, "", "", 16, "hex:0A1B2C3D4E5F6A7B8C9DAEBFC0D1E2F3"},
    {"SQL_GUID", SQL_NULL, "C_CHAR", 37, "", "", NOT_WRITTEN, "NULL"},
};
// clang-format on

TDWDate LeapDay()
{
    return TDWDate(2024, 2, 29);
}

class DateTimeGuidSourcesTest : public ::testing::Test
{
  protected:
    DateTimeGuidSourcesTest() : m_clock(DateTimeTypesConversion::SetLocalDateSource(&LeapDay)) {}
    ~DateTimeGuidSourcesTest() override { DateTimeTypesConversion::SetLocalDateSource(m_clock); }

    DateTimeTypesConversion::LocalDateSource m_clock;
    SqlToCEnvironment m_environment;
    SqlToCRunner m_runner{m_environment};
    SqlToCBulkRunner m_bulkRunner{m_environment};
};

TEST_F(DateTimeGuidSourcesTest, DatesTimesAndTimestamps)
{
    ExpectEveryOfferedCellHasARow(m_runner, RunBehaviourTable(m_runner, DATES_AND_TIMES),
                                  "SQL_TYPE_DATE SQL_TYPE_TIME SQL_TYPE_TIMESTAMP");
}

TEST_F(DateTimeGuidSourcesTest, Guids)
{
    ExpectEveryOfferedCellHasARow(m_runner, RunBehaviourTable(m_runner, GUIDS), "SQL_GUID");
}
// The same rows column-wise: every value in a 3-row segment gives the single-value outcome.
TEST_F(DateTimeGuidSourcesTest, DatesTimesAndTimestampsColumnWise)
{
    ExpectEveryOfferedCellHasARow(m_bulkRunner, RunBehaviourTable(m_bulkRunner, DATES_AND_TIMES),
                                  "SQL_TYPE_DATE SQL_TYPE_TIME SQL_TYPE_TIMESTAMP");
}

TEST_F(DateTimeGuidSourcesTest, GuidsColumnWise)
{
    ExpectEveryOfferedCellHasARow(m_bulkRunner, RunBehaviourTable(m_bulkRunner, GUIDS), "SQL_GUID");
}
} // namespace
} // namespace DateTimeGuidSourcesTestFile
