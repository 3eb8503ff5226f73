#include "DSI/Client/DSIResults.h"

#include "DSI/Client/ClientTestSupport.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/Client/DSIRowCountResult.h"
#include "DSI/Client/DSISimpleResultSet.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace Velmo::DSI::ResultsTestFile
{
namespace
{
using Support::AutoPtr;

// A forward-only result set of a fixed number of rows and five integer columns; RetrieveData answers as it is
// told.
class CountingResultSet : public DSISimpleResultSet
{
  public:
    explicit CountingResultSet(std::int32_t in_rows = 0) : m_rows(in_rows)
    {
        for (const char16_t* name : {u"a", u"b", u"c", u"d", u"e"})
            m_columns.AddColumn(m_maker.Column(velmo_wstring(name)));
    }

    bool HasRowCount() override { return false; }
    IColumns* GetSelectColumns() override { return &m_columns; }
    bool RetrieveData(std::uint16_t /*in_column*/, Support::SqlData* io_data, std::int32_t in_offset,
                      std::intptr_t /*in_maxSize*/) override
    {
        m_lastOffset = in_offset;
        io_data->SetLength(3);
        io_data->SetNull(m_isNull);
        return m_hasMore;
    }
    using DSISimpleResultSet::RetrieveData;

    int m_closed = 0;
    bool m_isNull = false;
    bool m_hasMore = false;
    std::int32_t m_lastOffset = -1;

  protected:
    void DoCloseCursor() override { ++m_closed; }
    bool MoveToNextRow() override { return GetCurrentRow() < m_rows; }

  private:
    ClientTest::TypeMaker m_maker;
    DSIResultSetColumns m_columns;
    std::int32_t m_rows;
};

TEST(DSIResultsTest, AnEmptyListHasNoResult)
{
    DSIResults results;
    EXPECT_EQ(nullptr, results.GetCurrentResult());
    EXPECT_FALSE(results.MoveToNextResult());
    EXPECT_EQ(0, results.GetResultCount());
    EXPECT_EQ(nullptr, results.GetCurrentResult());
    std::int32_t tag = 9;
    EXPECT_FALSE(results.GetCurrentResultTag(tag));

    DSIResultStream stream(&results);
    std::uint64_t count = 7;
    EXPECT_TRUE(stream.GetResultCount(count));
    EXPECT_EQ(0U, count);
    EXPECT_EQ(nullptr, stream.GetNextResult(nullptr, nullptr, nullptr));

    DSIResultStream none(nullptr);
    EXPECT_FALSE(none.GetResultCount(count));
    EXPECT_EQ(nullptr, none.GetNextResult(nullptr, nullptr, nullptr));
}

TEST(DSIResultsTest, RowCountsAndResultSetsAreWalkedInOrder)
{
    DSIResults results;
    IResult* first = new DSISimpleRowCountResult(3);
    IResult* second = new CountingResultSet();
    IResult* third = new DSISimpleRowCountResult(-1);
    for (IResult* result : {first, second, third})
        results.AddResult(AutoPtr<IResult>(result));
    EXPECT_EQ(3, results.GetResultCount());

    const std::vector<IResult*> order = {first, second, third};
    for (std::size_t i = 0; i < order.size(); ++i)
    {
        EXPECT_EQ(order[i], results.GetCurrentResult());
        EXPECT_EQ(i + 1 < order.size(), results.MoveToNextResult());
    }
    EXPECT_FALSE(results.MoveToNextResult());
    EXPECT_EQ(nullptr, results.GetCurrentResult());

    results.Reset();
    DSIResultStream stream(&results);
    std::vector<IResult*> streamed;
    while (IResult* result = stream.GetNextResult(nullptr, nullptr, nullptr))
        streamed.push_back(result);
    EXPECT_EQ(order, streamed);
    EXPECT_EQ(ROW_COUNT, streamed[0]->GetResultType());
    EXPECT_EQ(RESULT_SET, streamed[1]->GetResultType());

    results.Clear();
    EXPECT_EQ(0, results.GetResultCount());
    EXPECT_EQ(nullptr, results.GetCurrentResult());
}

TEST(DSIRowCountResultTest, TheCountIsKnownOrNot)
{
    const std::vector<std::tuple<std::intptr_t, bool, std::uint64_t>> cases = {
        {-1, false, 0}, {0, true, 0}, {5, true, 5}};
    for (const auto& [given, isKnown, count] : cases)
    {
        DSISimpleRowCountResult result(given);
        EXPECT_EQ(isKnown, result.HasRowCount()) << given;
        std::uint64_t out = 99;
        EXPECT_EQ(isKnown, result.GetRowCount(out)) << given;
        EXPECT_EQ(isKnown ? count : 99U, out);
        EXPECT_EQ(given, result.GetRowCount());
        EXPECT_EQ(nullptr, result.GetSelectColumns());
    }
    DSISimpleRowCountResult result(-1);
    result.SetRowCount(std::uint64_t{12}, true);
    EXPECT_EQ(12, result.GetRowCount());
    result.SetRowCount(std::uint64_t{12}, false);
    EXPECT_EQ(-1, result.GetRowCount());
}

TEST(DSIRowCountResultTest, CursorAndDataCallsAreRefused)
{
    DSISimpleRowCountResult result(1);
    ClientTest::TypeMaker maker;
    AutoPtr<Support::SqlData> data = maker.Data(SQL_INTEGER);
    const std::string refused = "CannotPerformCursorOrDataRetrievalOperationOnRowCountResult";
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"FuncNotSupported", [&] { result.BulkFetch(1, {}); }},
        {refused, [&] { result.CloseCursor(); }},
        {refused, [&] { result.SetDataNeeded(0, true); }},
        {refused, [&] { result.GetDataNeeded(0); }},
        {refused, [&] { result.RetrieveData(0, data.Get(), std::int64_t{0}, RETRIEVE_ALL_DATA); }},
        {refused, [&] { result.RetrieveData(0, data.Get(), std::int32_t{0}, RETRIEVE_ALL_DATA); }},
        {refused, [&] { result.SetCursorType(DSI_FORWARD_ONLY); }},
        {refused, [&] { result.SetFetchRowsetSize(10); }},
        {refused, [&] { result.Move(DSI_DIR_NEXT, 0); }},
    };
    for (const auto& [key, call] : cases)
        EXPECT_EQ(key, TestUtils::Capture(call).key);
}

TEST(DSISimpleResultSetTest, MovingCountsRowsUntilTheCursorCloses)
{
    CountingResultSet result(2);
    EXPECT_FALSE(result.HasStartedFetch());
    const std::vector<std::pair<std::int32_t, bool>> moves = {{0, true}, {1, true}, {2, false}};
    for (const auto& [row, isOnRow] : moves)
    {
        EXPECT_EQ(isOnRow, result.Move(DSI_DIR_NEXT, 0));
        EXPECT_EQ(row, result.GetCurrentRow());
    }
    result.CloseCursor();
    EXPECT_EQ(1, result.m_closed);
    EXPECT_TRUE(result.Move(DSI_DIR_NEXT, 0));
    EXPECT_EQ(0, result.GetCurrentRow());

    const TestUtils::Thrown thrown =
        TestUtils::Capture([&] { result.Move(static_cast<DSIDirection>(1), 0); });
    EXPECT_EQ("ResultSetTraverseDirNotSupported", thrown.key);
    EXPECT_EQ(std::vector<std::string>{"1"}, thrown.params);
    EXPECT_EQ("CursorTypeNotSupported",
              TestUtils::Capture([&] { result.SetCursorType(static_cast<DSICursorType>(1)); }).key);
    EXPECT_EQ("FuncNotSupported", TestUtils::Capture([&] { result.BulkFetch(1, {}); }).key);
    EXPECT_FALSE(result.SupportsBulkFetch({0}));
    EXPECT_EQ(DSI_STATEMENT_TYPE_UNKNOWN.GetCode(), result.GetStatementType().GetCode());
}

TEST(DSISimpleResultSetTest, DataNeededFlagsCoverTheColumns)
{
    CountingResultSet result;
    EXPECT_FALSE(result.GetDataNeeded(3));
    result.SetDataNeeded(3, true);
    EXPECT_TRUE(result.GetDataNeeded(3));
    EXPECT_FALSE(result.GetDataNeeded(4));
    EXPECT_FALSE(result.GetDataNeeded(7));
    result.SetDataNeeded(4, true);
    result.SetDataNeeded(3, false);
    EXPECT_FALSE(result.GetDataNeeded(3));
    EXPECT_TRUE(result.GetDataNeeded(4));
}

TEST(DSISimpleResultSetTest, TheWideRetrieveAnswersLengthNullOrNoTotal)
{
    CountingResultSet result;
    ClientTest::TypeMaker maker;
    AutoPtr<Support::SqlData> data = maker.Data(SQL_VARCHAR);
    struct Case
    {
        bool m_hasMore;
        bool m_isNull;
        std::int64_t m_answer;
    };
    for (const Case& c : {Case{true, false, DSI_NO_TOTAL}, Case{false, false, 3}, Case{false, true, 0}})
    {
        result.m_hasMore = c.m_hasMore;
        result.m_isNull = c.m_isNull;
        EXPECT_EQ(c.m_answer, result.RetrieveData(0, data.Get(), std::int64_t{7}, RETRIEVE_ALL_DATA));
        EXPECT_EQ(7, result.m_lastOffset);
    }
    for (const std::int64_t offset : {std::int64_t{-1}, std::int64_t{INT32_MAX} + 1})
        EXPECT_ANY_THROW(result.RetrieveData(0, data.Get(), offset, RETRIEVE_ALL_DATA)) << offset;
}

TEST(DSIStatementTypeTest, UpsertSharesTheCodeOfUpdateWhere)
{
    EXPECT_EQ(0, DSI_STATEMENT_TYPE_UNKNOWN.GetCode());
    EXPECT_TRUE(DSI_STATEMENT_TYPE_UNKNOWN.GetText().IsEmpty());
    EXPECT_EQ(DSI_STATEMENT_TYPE_UPDATE_WHERE.GetCode(), DSI_STATEMENT_TYPE_UPSERT.GetCode());
}
} // namespace
} // namespace Velmo::DSI::ResultsTestFile
