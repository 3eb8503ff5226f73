#include "ODBC/Cursor/CursorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Velmo::ODBC::RowSetFetchTestFile
{
namespace
{
using namespace ODBCTest;
using DescriptorTest::Failure;

const TestColumn V = {"V", SQL_VARCHAR, 100000};
const TestColumn W = {"W", SQL_WVARCHAR, 100};
const TestColumn I = {"I", SQL_INTEGER};

// A row-status entry the fetch did not write.
constexpr SQLUSMALLINT STATUS_UNTOUCHED = 0xEEEE;
// Rows-fetched the fetch did not write.
constexpr SQLULEN FETCHED_UNTOUCHED = 4242;

// One fetch and what it must give.
struct Step
{
    SQLULEN m_size;
    SQLRETURN m_result;
    // One character per status entry of the row set and the entry after it: the status, '-' when untouched.
    std::string m_status;
    // FETCHED_UNTOUCHED when the fetch must not write it.
    SQLULEN m_fetched;
    // Per row of the row set, its bound cells (BoundRows::Render) joined by blanks.
    std::vector<std::string> m_rows;
    // The diagnostics as "state@row,column", in any order.
    std::multiset<std::string> m_diagnostics;
};

struct Case
{
    const char* m_name;
    std::vector<TestColumn> m_columns;
    std::vector<TestRow> m_rows;
    std::vector<Binding> m_bindings;
    std::vector<Step> m_steps;
    std::uintptr_t m_maxRows = 0;
};

std::string StatusText(const SQLUSMALLINT* in_status, std::size_t in_count)
{
    std::string text;
    for (std::size_t i = 0; i < in_count; ++i)
        text += (STATUS_UNTOUCHED == in_status[i]) ? '-' : static_cast<char>('0' + in_status[i]);
    return text;
}

std::vector<TestRow> Column(const std::vector<TestValue>& in_values)
{
    std::vector<TestRow> rows;
    for (const TestValue& value : in_values)
        rows.push_back({value});
    return rows;
}

// Character and binary columns bound as text or bytes go column-wise in row sets of two rows or more when
// the result offers it.
bool IsBulkCapable(const Case& in_case, SQLULEN in_rowsetSize)
{
    if (in_rowsetSize < 2)
        return false;
    for (const TestColumn& column : in_case.m_columns)
    {
        if (SQL_INTEGER == column.m_sqlType)
            return false;
    }
    return std::all_of(in_case.m_bindings.begin(), in_case.m_bindings.end(),
                       [](const Binding& in_binding)
                       {
                           return (SQL_C_CHAR == in_binding.m_cType) || (SQL_C_WCHAR == in_binding.m_cType) ||
                                  (SQL_C_BINARY == in_binding.m_cType);
                       });
}

class RowSetFetchTest : public CursorTest
{
  protected:
    // Runs the case's fetches, row by row or through the bulk path where the result offers it.
    void Run(const Case& in_case, bool in_isBulkOffered)
    {
        SCOPED_TRACE(std::string(in_case.m_name) + (in_isBulkOffered ? " (bulk offered)" : ""));
        SetMaxRows(in_case.m_maxRows);
        TestTableResult* result = MakeResult(in_case.m_columns, in_case.m_rows);
        result->SetSupportsBulkFetch(in_isBulkOffered);
        Open(result);
        TestDSIDriver::TestDSIDriverControl::ClearCalls();
        std::size_t capacity = 1;
        for (const Step& step : in_case.m_steps)
            capacity = std::max<std::size_t>(capacity, step.m_size);
        BoundRows rows(in_case.m_bindings, capacity);
        rows.Bind(*m_ard);
        bool isBulkUsed = false;
        for (std::size_t index = 0; index < in_case.m_steps.size(); ++index)
        {
            const Step& step = in_case.m_steps[index];
            SCOPED_TRACE("fetch " + std::to_string(index + 1));
            rows.Clear();
            std::vector<SQLUSMALLINT> status(step.m_size + 1, STATUS_UNTOUCHED);
            SQLULEN fetched = FETCHED_UNTOUCHED;
            EXPECT_EQ(step.m_result, Fetch(step.m_size, status.data(), &fetched));
            const bool isBulk = in_isBulkOffered && IsBulkCapable(in_case, step.m_size);
            isBulkUsed = isBulkUsed || (isBulk && !in_case.m_rows.empty());
            EXPECT_EQ(step.m_status, StatusText(status.data(), status.size()));
            EXPECT_EQ(step.m_fetched, fetched);
            std::vector<std::string> rendered;
            for (std::size_t row = 0; row < step.m_size; ++row)
            {
                std::string cells;
                for (std::uint16_t column = 1; column <= in_case.m_bindings.size(); ++column)
                    cells += (1 == column ? "" : " ") + rows.Render(row, column);
                rendered.push_back(cells);
            }
            EXPECT_EQ(step.m_rows, rendered);
            const std::vector<std::string> cells = Cells();
            EXPECT_EQ(step.m_diagnostics, std::multiset<std::string>(cells.begin(), cells.end()));
            EXPECT_TRUE(rows.GuardsIntact());
        }
        if (isBulkUsed)
        {
            const std::vector<std::string> calls = TestDSIDriver::TestDSIDriverControl::GetCalls();
            EXPECT_TRUE(std::any_of(calls.begin(), calls.end(),
                                    [](const std::string& in_call)
                                    { return 0 == in_call.rfind("TestTableResult::BulkFetch", 0); }));
        }
    }
};

// Row sets of bound columns, row by row and column-wise: values, lengths and indicators; one 01004 per cut
// cell; 22002 for a NULL value without an indicator; the row status array and rows fetched; the row limit.
// No byte is written outside a buffer's length.
TEST_F(RowSetFetchTest, RowSetsOfBoundColumns)
{
    const std::string big = std::string(70000, 'x') + "end";
    const std::vector<Case> cases = {
        {"cut text: one 01004 per cell",
         {V},
         Column({"abcdefgh", "ab", "0123456789"}),
         {{SQL_C_CHAR, 4}},
         {{3, SQL_SUCCESS_WITH_INFO, "606-", 3, {"abc/8", "ab/2", "012/10"}, {"01004@1,1", "01004@3,1"}},
          {3, SQL_NO_DATA, "----", 0, {"-", "-", "-"}, {}}}},
        {"NULL without an indicator: 22002 for its row",
         {V},
         Column({"x", std::nullopt, "y"}),
         {{SQL_C_CHAR, 4, NO_CELLS}},
         {{3, SQL_SUCCESS_WITH_INFO, "050-", 3, {"x", "-", "y"}, {"22002@2,1"}}}},
        {"every delivered row in error: SQL_ERROR",
         {V},
         Column({std::nullopt, std::nullopt}),
         {{SQL_C_CHAR, 4, NO_CELLS}},
         {{3, SQL_ERROR, "553-", 2, {"-", "-", "-"}, {"22002@1,1", "22002@2,1"}}}},
        {"the result ends inside a row set",
         {V},
         Column({"r1", "r2", "r3", "r4"}),
         {{SQL_C_CHAR, 8}},
         {{3, SQL_SUCCESS, "000-", 3, {"r1/2", "r2/2", "r3/2"}, {}},
          {3, SQL_SUCCESS, "033-", 1, {"r4/2", "-", "-"}, {}},
          {3, SQL_NO_DATA, "333-", 0, {"-", "-", "-"}, {}}}},
        {"an empty result: no status written",
         {V},
         {},
         {{SQL_C_CHAR, 8}},
         {{3, SQL_NO_DATA, "----", 0, {"-", "-", "-"}, {}}}},
        {"a row limit of 5 in row sets of 3",
         {V},
         Column({"r1", "r2", "r3", "r4", "r5", "r6", "r7"}),
         {{SQL_C_CHAR, 8}},
         {{3, SQL_SUCCESS, "000-", 3, {"r1/2", "r2/2", "r3/2"}, {}},
          {3, SQL_SUCCESS, "00--", 2, {"r4/2", "r5/2", "-"}, {}},
          {3, SQL_NO_DATA, "----", FETCHED_UNTOUCHED, {"-", "-", "-"}, {}}},
         5},
        {"cut and NULL without an indicator in one row: status 5",
         {V, V},
         {{std::string("abcdef"), std::nullopt}},
         {{SQL_C_CHAR, 4}, {SQL_C_CHAR, 4, NO_CELLS}},
         {{1, SQL_ERROR, "5-", 1, {"abc/6 -"}, {"01004@1,1", "22002@1,2"}}}},
        {"separate length and indicator cells",
         {V},
         Column({"abc", std::nullopt}),
         {{SQL_C_CHAR, 8, SEPARATE_CELLS}},
         {{2, SQL_SUCCESS, "00-", 2, {"abc/3", "NULL"}, {}}}},
        {"non-ASCII text cut on whole characters, the whole length counted",
         {V, W},
         {{std::string("h\xC3\xA9llo\xE2\x82\xAC"), std::string("\xC3\xB1"
                                                                "and\xC3\xBA")}},
         {{SQL_C_WCHAR, 8}, {SQL_C_CHAR, 5}},
         {{1,
           SQL_SUCCESS_WITH_INFO,
           "6-",
           1,
           {"h\xC3\xA9l/12 \xC3\xB1"
            "an/7"},
           {"01004@1,1", "01004@1,2"}}}},
        {"integers as numbers and as text too long for the buffer",
         {I, I},
         {{std::string("42"), std::string("123456")}, {std::string("-7"), std::string("5")}},
         {{SQL_C_SLONG, 4}, {SQL_C_CHAR, 4}},
         {{2, SQL_SUCCESS_WITH_INFO, "50-", 2, {"42/4 -", "-7/4 5/1"}, {"22003@1,2"}}}},
        {"a value over 64 KiB",
         {V},
         Column({big, "small"}),
         {{SQL_C_CHAR, big.size() + 1}},
         {{2, SQL_SUCCESS, "00-", 2, {big + "/70003", "small/5"}, {}}}},
        {"a value over 64 KiB cut: its length is not counted past the driver's limit",
         {V},
         Column({big}),
         {{SQL_C_CHAR, 100}},
         {{1, SQL_SUCCESS_WITH_INFO, "6-", 1, {std::string(99, 'x') + "/NT"}, {"01004@1,1"}}}},
    };
    for (const bool isBulkOffered : {false, true})
    {
        for (const Case& c : cases)
        {
            Run(c, isBulkOffered);
            m_cursor.reset();
            m_ard = std::make_unique<AppDescriptor>(
                Support::SharedPtr<Support::IMessageSource>(m_dsiConnection->GetMessageSource()),
                m_connection->GetLog(), true, &m_statementLock, m_connection);
        }
    }
}

// 150 cut cells in one row set give 150 01004 records, one per cell, although they are posted in groups.
TEST_F(RowSetFetchTest, EveryCutCellOfALargeRowSetIsReported)
{
    std::vector<TestRow> table;
    for (int row = 0; row < 50; ++row)
        table.push_back({std::string("aaaa"), std::string("bbbb"), std::string("cccc")});
    for (const bool isBulkOffered : {false, true})
    {
        SCOPED_TRACE(isBulkOffered ? "bulk offered" : "row by row");
        TestTableResult* result = MakeResult({V, V, V}, table);
        result->SetSupportsBulkFetch(isBulkOffered);
        Open(result);
        BoundRows rows({{SQL_C_CHAR, 2}, {SQL_C_CHAR, 2}, {SQL_C_CHAR, 2}}, 50);
        rows.Bind(*m_ard);
        std::vector<SQLUSMALLINT> status(50, STATUS_UNTOUCHED);
        EXPECT_EQ(SQL_SUCCESS_WITH_INFO, Fetch(50, status.data()));
        EXPECT_EQ(std::string(50, '6'), StatusText(status.data(), status.size()));
        std::multiset<std::string> expected;
        for (int row = 1; row <= 50; ++row)
        {
            for (int column = 1; column <= 3; ++column)
                expected.insert("01004@" + std::to_string(row) + "," + std::to_string(column));
        }
        const std::vector<std::string> cells = Cells();
        EXPECT_EQ(expected, std::multiset<std::string>(cells.begin(), cells.end()));
        EXPECT_TRUE(rows.GuardsIntact());
    }
}

// The number of the current row set's first row; none before the first row set and after the last.
TEST_F(RowSetFetchTest, CursorRowIsTheFirstRowOfTheRowSet)
{
    Open({V}, Column({"1", "2", "3", "4", "5", "6", "7"}));
    const auto row = [&]
    {
        return DescriptorTest::Fails([&] { m_cursor->GetCursorRow(); }).m_sqlState.empty()
                   ? std::to_string(m_cursor->GetCursorRow())
                   : std::string("24000");
    };
    EXPECT_EQ("24000", row());
    EXPECT_EQ(SQL_SUCCESS, Fetch(3));
    EXPECT_EQ("1", row());
    EXPECT_EQ(SQL_SUCCESS, Fetch(3));
    EXPECT_EQ("4", row());
    // The last row set ends the result early; it is still the current row set.
    EXPECT_EQ(SQL_SUCCESS, Fetch(3));
    EXPECT_EQ("7", row());
    EXPECT_EQ(SQL_NO_DATA, Fetch(3));
    EXPECT_EQ("24000", row());
}

// Only SQL_FETCH_NEXT is served.
TEST_F(RowSetFetchTest, OtherFetchOrientationsAreRefused)
{
    Open({V}, Column({"1", "2"}));
    for (const std::int16_t orientation : {SQL_FETCH_ABSOLUTE, SQL_FETCH_RELATIVE, SQL_FETCH_PRIOR})
    {
        EXPECT_EQ((DescriptorTest::Failure{"HY106", "FetchTypeNotSupported"}),
                  DescriptorTest::Fails(
                      [&] { m_cursor->FetchScroll(orientation, 2, 1, m_ard.get(), nullptr, nullptr); }));
    }
    EXPECT_EQ(SQL_SUCCESS, Fetch(1));
}

// Binding a column, fetching, binding it again as another C type: the next row set takes the new type;
// unbinding every column leaves the buffers alone.
TEST_F(RowSetFetchTest, RebindingBetweenRowSets)
{
    Open({V, I}, {{std::string("one"), std::string("1")},
                  {std::string("two"), std::string("2")},
                  {std::string("three"), std::string("3")}});
    BoundRows narrow({{SQL_C_CHAR, 8}, {SQL_C_SLONG, 4}}, 1);
    BoundRows wide({{SQL_C_WCHAR, 16}}, 1);
    narrow.Bind(*m_ard);
    EXPECT_EQ(SQL_SUCCESS, Fetch(1));
    EXPECT_EQ("one/3 1/4", narrow.Render(0, 1) + " " + narrow.Render(0, 2));

    narrow.Clear();
    m_ard->BindColumn(1, SQL_C_WCHAR, wide.Data(0, 1), 16, wide.Length(0, 1));
    EXPECT_EQ(SQL_SUCCESS, Fetch(1));
    EXPECT_EQ("two/6", wide.Render(0, 1));
    EXPECT_EQ("- 2/4", narrow.Render(0, 1) + " " + narrow.Render(0, 2));

    narrow.Clear();
    wide.Clear();
    m_ard->BindColumn(1, SQL_C_CHAR, nullptr, 0, nullptr);
    m_ard->BindColumn(2, SQL_C_SLONG, nullptr, 0, nullptr);
    EXPECT_EQ(SQL_SUCCESS, Fetch(1));
    EXPECT_EQ("- -", narrow.Render(0, 1) + " " + narrow.Render(0, 2));
    EXPECT_EQ("-", wide.Render(0, 1));
    EXPECT_TRUE(narrow.GuardsIntact() && wide.GuardsIntact());
}

// A binding the column cannot take fails the fetch before any row: 07006.
TEST_F(RowSetFetchTest, ABindingWithoutAConversionFailsTheFetch)
{
    Open({I}, Column({"1"}));
    BoundRows rows({{SQL_C_GUID, 16}}, 1);
    rows.Bind(*m_ard);
    EXPECT_EQ((DescriptorTest::Failure{"07006", "DataConvNotSupported"}),
              DescriptorTest::Fails([&] { Fetch(1); }));
    EXPECT_EQ("-", rows.Render(0, 1));
}

// With restricted SQLGetData and columns 2 and 4 of 6 bound, the result is told that columns 1 and 3 are not
// needed, and only columns 5 and 6 are readable by SQLGetData.
TEST_F(RowSetFetchTest, RestrictedGetDataNeedsOnlyBoundAndLaterColumns)
{
    TestRow row;
    for (int column = 1; column <= 6; ++column)
        row.push_back(std::to_string(column));
    Open({V, V, V, V, V, V}, {row}, true);
    BoundRows rows({{SQL_C_CHAR, 4}, {SQL_C_CHAR, 4}}, 1);
    m_ard->BindColumn(2, SQL_C_CHAR, rows.Data(0, 1), 4, rows.Length(0, 1));
    m_ard->BindColumn(4, SQL_C_CHAR, rows.Data(0, 2), 4, rows.Length(0, 2));
    TestDSIDriver::TestDSIDriverControl::ClearCalls();
    EXPECT_EQ(SQL_SUCCESS, Fetch(1));
    std::vector<std::string> needed;
    for (const std::string& call : TestDSIDriver::TestDSIDriverControl::GetCalls())
    {
        if (0 == call.rfind("TestTableResult::SetDataNeeded ", 0))
            needed.push_back(call.substr(std::strlen("TestTableResult::SetDataNeeded ")));
    }
    EXPECT_EQ((std::vector<std::string>{"0 0", "1 1", "2 0", "3 1", "4 1", "5 1"}), needed);
    EXPECT_EQ("2/1 4/1", rows.Render(0, 1) + " " + rows.Render(0, 2));

    char buffer[8];
    SQLLEN length = 0;
    EXPECT_EQ((DescriptorTest::Failure{"07009", "InvalidColNumInResultSet"}),
              DescriptorTest::Fails([&] { GetData(3, SQL_C_CHAR, buffer, sizeof(buffer), &length); }));
    EXPECT_EQ(SQL_SUCCESS, GetData(5, SQL_C_CHAR, buffer, sizeof(buffer), &length));
    EXPECT_STREQ("5", buffer);
}

// Exchanging the ARD (an explicit descriptor, then the implicit one again) makes every fetch take the
// bindings of the ARD it is given, and SQLGetData with SQL_ARD_TYPE the C type of that ARD's record.
TEST_F(RowSetFetchTest, ExchangingTheARD)
{
    Open({I}, Column({"1", "2", "3"}));
    std::unique_ptr<ExplicitAppDescriptor> explicitArd = std::make_unique<ExplicitAppDescriptor>(
        Support::SharedPtr<Support::IMessageSource>(m_dsiConnection->GetMessageSource()),
        m_connection->GetLog(), m_connection);
    BoundRows implicitRows({{SQL_C_SLONG, 4}}, 1);
    BoundRows explicitRows({{SQL_C_CHAR, 8}}, 1);
    implicitRows.Bind(*m_ard);
    explicitRows.Bind(*explicitArd);
    SQLLEN length = 0;
    const auto fetch = [&](AppDescriptor& in_ard)
    {
        implicitRows.Clear();
        explicitRows.Clear();
        m_diagnostics->Clear();
        EXPECT_EQ(SQL_SUCCESS, m_cursor->FetchScroll(SQL_FETCH_NEXT, 0, 1, &in_ard, nullptr, nullptr));
        return implicitRows.Render(0, 1) + " " + explicitRows.Render(0, 1);
    };
    EXPECT_EQ("1/4 -", fetch(*m_ard));
    EXPECT_EQ("- 2/1", fetch(*explicitArd));
    char text[8] = {};
    EXPECT_EQ(SQL_SUCCESS,
              m_cursor->GetData(explicitArd.get(), 1, SQL_ARD_TYPE, text, sizeof(text), &length));
    EXPECT_STREQ("2", text);
    EXPECT_EQ("3/4 -", fetch(*m_ard));
    EXPECT_TRUE(implicitRows.GuardsIntact() && explicitRows.GuardsIntact());
    m_cursor.reset();
}

// With a driver that serves other orientations, SQL_FETCH_RELATIVE and SQL_FETCH_ABSOLUTE skip forwards;
// anything that would go back is refused.
class ForwardSkipTest : public CursorTest
{
  protected:
    ForwardSkipTest() : CursorTest({{"FetchNextOnly", "0"}}) {}
};

TEST_F(ForwardSkipTest, OnlyForwardSkipsAreServed)
{
    Open({V}, Column({"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    BoundRows rows({{SQL_C_CHAR, 4}}, 1);
    rows.Bind(*m_ard);
    const auto fetch = [&](std::int16_t in_orientation, SQLLEN in_offset)
    {
        rows.Clear();
        m_diagnostics->Clear();
        const Failure failure = DescriptorTest::Fails(
            [&]
            {
                EXPECT_EQ(SQL_SUCCESS,
                          m_cursor->FetchScroll(in_orientation, in_offset, 1, m_ard.get(), nullptr, nullptr));
            });
        if (!failure.m_sqlState.empty())
            return failure.m_sqlState;
        return rows.Render(0, 1) + " at " + std::to_string(m_cursor->GetCursorRow());
    };
    EXPECT_EQ("1/1 at 1", fetch(SQL_FETCH_NEXT, 0));
    EXPECT_EQ("4/1 at 4", fetch(SQL_FETCH_RELATIVE, 3));
    EXPECT_EQ("7/1 at 7", fetch(SQL_FETCH_ABSOLUTE, 7));
    EXPECT_EQ("8/1 at 8", fetch(SQL_FETCH_RELATIVE, 1));
    for (const auto& [orientation, offset] :
         std::vector<std::pair<std::int16_t, SQLLEN>>{{SQL_FETCH_ABSOLUTE, 3},
                                                      {SQL_FETCH_RELATIVE, 0},
                                                      {SQL_FETCH_RELATIVE, -1},
                                                      {SQL_FETCH_PRIOR, 0}})
    {
        EXPECT_EQ("HY106", fetch(orientation, offset));
    }
    EXPECT_EQ("9/1 at 9", fetch(SQL_FETCH_NEXT, 0));
    rows.Clear();
    EXPECT_EQ(SQL_NO_DATA, m_cursor->FetchScroll(SQL_FETCH_RELATIVE, 5, 1, m_ard.get(), nullptr, nullptr));
    EXPECT_EQ("-", rows.Render(0, 1));
}

// A row limit of the driver applies unless the statement's own is smaller; reaching it is reported to the
// driver only when it was the driver's.
class DriverRowLimitTest : public CursorTest
{
  protected:
    DriverRowLimitTest() : CursorTest({{"RowLimit", "5"}}) {}
};

TEST_F(DriverRowLimitTest, TheSmallerLimitApplies)
{
    struct Case
    {
        std::uintptr_t m_maxRows;
        std::vector<SQLULEN> m_fetched;
        bool m_isReported;
    };
    for (const Case& c : std::vector<Case>{{0, {3, 2}, true}, {10, {3, 2}, true}, {4, {3, 1}, false}})
    {
        SCOPED_TRACE(c.m_maxRows);
        SetMaxRows(c.m_maxRows);
        Open({V}, Column({"1", "2", "3", "4", "5", "6", "7"}));
        TestDSIDriver::TestDSIDriverControl::ClearCalls();
        for (const SQLULEN expected : c.m_fetched)
        {
            SQLULEN fetched = 0;
            EXPECT_EQ(SQL_SUCCESS, Fetch(3, nullptr, &fetched));
            EXPECT_EQ(expected, fetched);
        }
        EXPECT_EQ(SQL_NO_DATA, Fetch(3));
        const std::vector<std::string> calls = TestDSIDriver::TestDSIDriverControl::GetCalls();
        EXPECT_EQ(c.m_isReported,
                  std::find(calls.begin(), calls.end(), "TestSemantics::OnRowLimitReached") != calls.end());
    }
}
} // namespace
} // namespace Velmo::ODBC::RowSetFetchTestFile
