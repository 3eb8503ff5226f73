// The statement's state machine over S1 to S10, one table per family of functions. Each row brings a new
// statement into its start state, makes one call, and names the code, the SQLSTATE posted (none: "") and the
// state that follows.

#include "ODBC/Statement/ExecutionFixture.h"
#include "ODBC/Statement/StatementStateAllocated.h"
#include "ODBC/Statement/StatementStateCursor.h"
#include "ODBC/Statement/StatementStateExecuted.h"
#include "ODBC/Statement/StatementStateNeedData.h"
#include "ODBC/Statement/StatementStatePrepared.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace Velmo::ODBC::StateTransitionTestFile
{
namespace
{
using namespace Support;
using namespace ODBCTest;

// A result set of one column that takes one parameter, and a row count whose execution fails at the data
// source (a bad default value for its parameter).
constexpr char SELECT_PARAM_TEXT[] = "SELECT name FROM sales.Orders WHERE id = ?";
constexpr char FAILING_TEXT[] = "INSERT FAILS";

// Start states. p: of a prepared statement, d: of a direct execution; S1b and S2i have a data-at-execution
// parameter bound (S2i: prepared INSERT_TEXT); S8s and S10s run SELECT_PARAM_TEXT, S10f FAILING_TEXT.
enum class Start
{
    S1,
    S1b,
    S2,
    S2i,
    S3,
    S4p,
    S4d,
    S5p,
    S5d,
    S6,
    S7,
    S8p,
    S8d,
    S9,
    S10,
    S10s,
    S10f
};

struct Row
{
    Start m_start;
    const char* m_name;
    std::function<SQLRETURN(Statement&)> m_call;
    SQLRETURN m_result;
    // The one record the call posts; "" for none.
    const char* m_sqlState;
    const char* m_end;
};

class StateTransitionTest : public ExecutionFixture
{
  protected:
    void SetUp() override
    {
        ExecutionFixture::SetUp();
        TestDSIDriver::TestExecutorScript select;
        select.m_numParams = 1;
        select.m_parameters = {{SQL_VARCHAR, 10}};
        select.m_results.push_back(
            TestDSIDriver::TestExecutorResult::ResultSet({{"a", SQL_VARCHAR, 10}}, {{"x"}}));
        TestDSIDriver::TestDataEngine::SetScript(SELECT_PARAM_TEXT, select);
        TestDSIDriver::TestExecutorScript failing;
        failing.m_numParams = 1;
        failing.m_parameters = {{SQL_VARCHAR, 10}};
        failing.m_throwBadDefault = true;
        failing.m_results.push_back(TestDSIDriver::TestExecutorResult::RowCount(1));
        TestDSIDriver::TestDataEngine::SetScript(FAILING_TEXT, failing);
    }

    static std::string StateName(const Statement& in_statement)
    {
        const StatementState& state = *in_statement.GetCurrentState();
        const std::pair<const std::type_info&, const char*> names[] = {
            {typeid(StatementState1), "S1"}, {typeid(StatementState2), "S2"},
            {typeid(StatementState3), "S3"}, {typeid(StatementState4), "S4"},
            {typeid(StatementState5), "S5"}, {typeid(StatementState6), "S6"},
            {typeid(StatementState7), "S7"}, {typeid(StatementState8), "S8"},
            {typeid(StatementState9), "S9"}, {typeid(StatementState10), "S10"}};
        for (const auto& [type, name] : names)
        {
            if (typeid(state) == type)
                return name;
        }
        return typeid(state).name();
    }

    SQLRETURN Run(Statement& io_statement, const char* in_text, bool in_prepare)
    {
        std::u16string text(in_text, in_text + std::char_traits<char>::length(in_text));
        if (in_prepare)
        {
            const SQLRETURN prepared = io_statement.SQLPrepareW(Text(text), SQL_NTS);
            return (SQL_SUCCESS == prepared) ? io_statement.SQLExecute() : prepared;
        }
        return io_statement.SQLExecDirectW(Text(text), SQL_NTS);
    }

    void BindDataAtExecution(Statement& io_statement)
    {
        ASSERT_EQ(SQL_SUCCESS, io_statement.SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10,
                                                             0, &m_token, 0, &m_dataAtExecution));
    }

    // A new statement in the start state.
    Statement* Reach(Start in_start)
    {
        Statement* statement = AllocStatement(m_connection);
        Statement& s = *statement;
        std::u16string text;
        const auto prepare = [&](const char* in_text)
        {
            text.assign(in_text, in_text + std::char_traits<char>::length(in_text));
            EXPECT_EQ(SQL_SUCCESS, s.SQLPrepareW(Text(text), SQL_NTS));
        };
        SQLPOINTER token = nullptr;
        switch (in_start)
        {
        case Start::S1:
            break;
        case Start::S1b:
            BindDataAtExecution(s);
            break;
        case Start::S2:
            prepare(UPDATE_TEXT);
            break;
        case Start::S2i:
            BindDataAtExecution(s);
            prepare(INSERT_TEXT);
            break;
        case Start::S3:
            prepare(SELECT_TEXT);
            break;
        case Start::S4p:
            EXPECT_EQ(SQL_SUCCESS, Run(s, UPDATE_TEXT, true));
            break;
        case Start::S4d:
            EXPECT_EQ(SQL_SUCCESS, Run(s, UPDATE_TEXT, false));
            break;
        case Start::S5p:
            EXPECT_EQ(SQL_SUCCESS, Run(s, SELECT_TEXT, true));
            break;
        case Start::S5d:
        case Start::S6:
        case Start::S7:
            EXPECT_EQ(SQL_SUCCESS, Run(s, SELECT_TEXT, false));
            if (Start::S6 == in_start)
            {
                EXPECT_EQ(SQL_SUCCESS, s.SQLFetch());
            }
            if (Start::S7 == in_start)
            {
                EXPECT_EQ(SQL_SUCCESS, s.SQLExtendedFetch(SQL_FETCH_NEXT, 0, &m_size, m_rowStatus));
            }
            break;
        case Start::S8p:
        case Start::S8d:
        case Start::S9:
        case Start::S10:
        case Start::S10s:
        case Start::S10f:
        {
            BindDataAtExecution(s);
            const char* query = (Start::S10s == in_start)   ? SELECT_PARAM_TEXT
                                : (Start::S10f == in_start) ? FAILING_TEXT
                                                            : INSERT_TEXT;
            EXPECT_EQ(SQL_NEED_DATA, Run(s, query, Start::S8d != in_start));
            if ((Start::S8p == in_start) || (Start::S8d == in_start))
                break;
            EXPECT_EQ(SQL_NEED_DATA, s.SQLParamData(&token));
            if (Start::S9 != in_start)
            {
                EXPECT_EQ(SQL_SUCCESS, s.SQLPutData(m_piece, 2));
            }
            break;
        }
        }
        return statement;
    }

    void RunTable(const std::vector<Row>& in_rows)
    {
        for (const Row& row : in_rows)
        {
            SCOPED_TRACE(std::string(row.m_name) + " from start " +
                         std::to_string(static_cast<int>(row.m_start)));
            Statement* statement = Reach(row.m_start);
            EXPECT_EQ(row.m_result, row.m_call(*statement));
            const std::vector<std::string> expected = (0 == *row.m_sqlState)
                                                          ? std::vector<std::string>{}
                                                          : std::vector<std::string>{row.m_sqlState};
            EXPECT_EQ(expected, States(statement));
            EXPECT_EQ(row.m_end, StateName(*statement));
        }
    }

    // What the calls of the rows use.
    int m_token = 0;
    SQLLEN m_dataAtExecution = SQL_DATA_AT_EXEC;
    char m_piece[3] = "ab";
    SQLULEN m_size = 0;
    SQLUSMALLINT m_rowStatus[1] = {};
    SQLSMALLINT m_count = 0;
    SQLLEN m_length = 0;
    SQLPOINTER m_value = nullptr;
    char m_buffer[16] = {};
    std::u16string m_updateText = u"UPDATE t";
    std::u16string m_selectText = u"SELECT a";
    std::u16string m_insertText = u"INSERT ?";

    // Calls shared by several tables.
    std::function<SQLRETURN(Statement&)> PrepareUpdate()
    {
        return [this](Statement& s) { return s.SQLPrepareW(Text(m_updateText), SQL_NTS); };
    }
    std::function<SQLRETURN(Statement&)> PrepareSelect()
    {
        return [this](Statement& s) { return s.SQLPrepareW(Text(m_selectText), SQL_NTS); };
    }
    std::function<SQLRETURN(Statement&)> ExecDirect(std::u16string& io_text)
    {
        return [&io_text](Statement& s) { return s.SQLExecDirectW(Text(io_text), SQL_NTS); };
    }
    static SQLRETURN Execute(Statement& s) { return s.SQLExecute(); }
    static SQLRETURN Fetch(Statement& s) { return s.SQLFetch(); }
    static SQLRETURN CloseCursor(Statement& s) { return s.SQLCloseCursor(); }
    static SQLRETURN Close(Statement& s) { return s.SQLFreeStmt(SQL_CLOSE); }
    static SQLRETURN Cancel(Statement& s) { return s.SQLCancel(); }
    std::function<SQLRETURN(Statement&)> ParamData()
    {
        return [this](Statement& s) { return s.SQLParamData(&m_value); };
    }
    std::function<SQLRETURN(Statement&)> PutData()
    {
        return [this](Statement& s) { return s.SQLPutData(m_piece, 2); };
    }
    static std::function<SQLRETURN(Statement&)> SetAttr(SQLINTEGER in_attribute, SQLULEN in_value)
    {
        return [in_attribute, in_value](Statement& s)
        { return s.SQLSetStmtAttrW(in_attribute, reinterpret_cast<SQLPOINTER>(in_value), 0); };
    }
    std::function<SQLRETURN(Statement&)> GetAttr(SQLINTEGER in_attribute)
    {
        return [this, in_attribute](Statement& s)
        { return s.SQLGetStmtAttrW(in_attribute, &m_size, 0, nullptr); };
    }
};

TEST_F(StateTransitionTest, Prepare)
{
    RunTable({
        {Start::S1, "SQLPrepare UPDATE", PrepareUpdate(), SQL_SUCCESS, "", "S2"},
        {Start::S1, "SQLPrepare SELECT", PrepareSelect(), SQL_SUCCESS, "", "S3"},
        {Start::S2, "SQLPrepare SELECT", PrepareSelect(), SQL_SUCCESS, "", "S3"},
        {Start::S3, "SQLPrepare UPDATE", PrepareUpdate(), SQL_SUCCESS, "", "S2"},
        {Start::S2, "SQLPrepare null", [](Statement& s) { return s.SQLPrepareW(nullptr, SQL_NTS); },
         SQL_ERROR, "HY009", "S2"},
        {Start::S3, "SQLPrepare length -5",
         [this](Statement& s) { return s.SQLPrepareW(Text(m_updateText), -5); }, SQL_ERROR, "HY090", "S3"},
        {Start::S4p, "SQLPrepare SELECT", PrepareSelect(), SQL_SUCCESS, "", "S3"},
        {Start::S4d, "SQLPrepare UPDATE", PrepareUpdate(), SQL_SUCCESS, "", "S2"},
        {Start::S5d, "SQLPrepare UPDATE", PrepareUpdate(), SQL_ERROR, "24000", "S5"},
        {Start::S6, "SQLPrepare UPDATE", PrepareUpdate(), SQL_ERROR, "24000", "S6"},
        {Start::S7, "SQLPrepare UPDATE", PrepareUpdate(), SQL_ERROR, "24000", "S7"},
        {Start::S8p, "SQLPrepare UPDATE", PrepareUpdate(), SQL_ERROR, "HY010", "S8"},
        {Start::S9, "SQLPrepare UPDATE", PrepareUpdate(), SQL_ERROR, "HY010", "S9"},
        {Start::S10, "SQLPrepare UPDATE", PrepareUpdate(), SQL_ERROR, "HY010", "S10"},
        {Start::S2i, "SQLNumParams", [this](Statement& s) { return s.SQLNumParams(&m_count); }, SQL_SUCCESS,
         "", "S2"},
        {Start::S9, "SQLNumParams", [this](Statement& s) { return s.SQLNumParams(&m_count); }, SQL_ERROR,
         "HY010", "S9"},
    });
}

TEST_F(StateTransitionTest, Execute)
{
    RunTable({
        {Start::S1, "SQLExecute", Execute, SQL_ERROR, "HY010", "S1"},
        {Start::S2, "SQLExecute", Execute, SQL_SUCCESS, "", "S4"},
        {Start::S3, "SQLExecute", Execute, SQL_SUCCESS, "", "S5"},
        {Start::S2i, "SQLExecute", Execute, SQL_NEED_DATA, "", "S8"},
        {Start::S4p, "SQLExecute", Execute, SQL_SUCCESS, "", "S4"},
        {Start::S4d, "SQLExecute", Execute, SQL_ERROR, "HY010", "S4"},
        {Start::S5p, "SQLExecute", Execute, SQL_ERROR, "24000", "S5"},
        {Start::S6, "SQLExecute", Execute, SQL_ERROR, "HY010", "S6"},
        {Start::S8p, "SQLExecute", Execute, SQL_ERROR, "HY010", "S8"},
        {Start::S9, "SQLExecute", Execute, SQL_ERROR, "HY010", "S9"},
        {Start::S10, "SQLExecute", Execute, SQL_ERROR, "HY010", "S10"},
        {Start::S1, "SQLExecDirect SELECT", ExecDirect(m_selectText), SQL_SUCCESS, "", "S5"},
        {Start::S1, "SQLExecDirect UPDATE", ExecDirect(m_updateText), SQL_SUCCESS, "", "S4"},
        {Start::S1b, "SQLExecDirect INSERT", ExecDirect(m_insertText), SQL_NEED_DATA, "", "S8"},
        {Start::S2, "SQLExecDirect SELECT", ExecDirect(m_selectText), SQL_SUCCESS, "", "S5"},
        {Start::S3, "SQLExecDirect UPDATE", ExecDirect(m_updateText), SQL_SUCCESS, "", "S4"},
        {Start::S4d, "SQLExecDirect SELECT", ExecDirect(m_selectText), SQL_SUCCESS, "", "S5"},
        {Start::S5d, "SQLExecDirect UPDATE", ExecDirect(m_updateText), SQL_ERROR, "24000", "S5"},
        {Start::S8d, "SQLExecDirect UPDATE", ExecDirect(m_updateText), SQL_ERROR, "HY010", "S8"},
        {Start::S9, "SQLExecDirect UPDATE", ExecDirect(m_updateText), SQL_ERROR, "HY010", "S9"},
        {Start::S10, "SQLExecDirect UPDATE", ExecDirect(m_updateText), SQL_ERROR, "HY010", "S10"},
    });
}

TEST_F(StateTransitionTest, Fetch)
{
    const auto getData = [this](Statement& s)
    { return s.SQLGetData(1, SQL_C_CHAR, m_buffer, sizeof(m_buffer), &m_length); };
    const auto extendedFetch = [this](Statement& s)
    { return s.SQLExtendedFetch(SQL_FETCH_NEXT, 0, &m_size, m_rowStatus); };
    RunTable({
        {Start::S1, "SQLFetch", Fetch, SQL_ERROR, "HY010", "S1"},
        {Start::S2, "SQLFetch", Fetch, SQL_ERROR, "HY010", "S2"},
        {Start::S3, "SQLFetch", Fetch, SQL_ERROR, "HY010", "S3"},
        {Start::S4d, "SQLFetch", Fetch, SQL_ERROR, "24000", "S4"},
        {Start::S5d, "SQLFetch", Fetch, SQL_SUCCESS, "", "S6"},
        {Start::S6, "SQLFetch", Fetch, SQL_SUCCESS, "", "S6"},
        {Start::S7, "SQLFetch", Fetch, SQL_ERROR, "HY010", "S7"},
        {Start::S8p, "SQLFetch", Fetch, SQL_ERROR, "HY010", "S8"},
        {Start::S9, "SQLFetch", Fetch, SQL_ERROR, "HY010", "S9"},
        {Start::S10, "SQLFetch", Fetch, SQL_ERROR, "HY010", "S10"},
        {Start::S5p, "SQLFetchScroll", [](Statement& s) { return s.SQLFetchScroll(SQL_FETCH_NEXT, 0); },
         SQL_SUCCESS, "", "S6"},
        {Start::S10, "SQLFetchScroll", [](Statement& s) { return s.SQLFetchScroll(SQL_FETCH_NEXT, 0); },
         SQL_ERROR, "HY010", "S10"},
        {Start::S5d, "SQLExtendedFetch", extendedFetch, SQL_SUCCESS, "", "S7"},
        {Start::S4d, "SQLExtendedFetch", extendedFetch, SQL_ERROR, "24000", "S4"},
        {Start::S8p, "SQLExtendedFetch", extendedFetch, SQL_ERROR, "HY010", "S8"},
        {Start::S2, "SQLGetData", getData, SQL_ERROR, "HY010", "S2"},
        {Start::S4d, "SQLGetData", getData, SQL_ERROR, "24000", "S4"},
        {Start::S5d, "SQLGetData", getData, SQL_ERROR, "24000", "S5"},
        {Start::S6, "SQLGetData", getData, SQL_SUCCESS, "", "S6"},
        {Start::S9, "SQLGetData", getData, SQL_ERROR, "HY010", "S9"},
    });
}

TEST_F(StateTransitionTest, Close)
{
    const auto moreResults = [](Statement& s) { return s.SQLMoreResults(); };
    RunTable({
        {Start::S1, "SQLCloseCursor", CloseCursor, SQL_ERROR, "24000", "S1"},
        {Start::S2, "SQLCloseCursor", CloseCursor, SQL_ERROR, "24000", "S2"},
        {Start::S4d, "SQLCloseCursor", CloseCursor, SQL_ERROR, "24000", "S4"},
        {Start::S5p, "SQLCloseCursor", CloseCursor, SQL_SUCCESS, "", "S3"},
        {Start::S5d, "SQLCloseCursor", CloseCursor, SQL_SUCCESS, "", "S1"},
        {Start::S6, "SQLCloseCursor", CloseCursor, SQL_SUCCESS, "", "S1"},
        {Start::S7, "SQLCloseCursor", CloseCursor, SQL_SUCCESS, "", "S1"},
        {Start::S8p, "SQLCloseCursor", CloseCursor, SQL_ERROR, "HY010", "S8"},
        {Start::S9, "SQLCloseCursor", CloseCursor, SQL_ERROR, "HY010", "S9"},
        {Start::S10, "SQLCloseCursor", CloseCursor, SQL_ERROR, "HY010", "S10"},
        {Start::S1, "SQLFreeStmt(SQL_CLOSE)", Close, SQL_SUCCESS, "", "S1"},
        {Start::S3, "SQLFreeStmt(SQL_CLOSE)", Close, SQL_SUCCESS, "", "S3"},
        {Start::S4p, "SQLFreeStmt(SQL_CLOSE)", Close, SQL_SUCCESS, "", "S2"},
        {Start::S4d, "SQLFreeStmt(SQL_CLOSE)", Close, SQL_SUCCESS, "", "S1"},
        {Start::S5p, "SQLFreeStmt(SQL_CLOSE)", Close, SQL_SUCCESS, "", "S3"},
        {Start::S6, "SQLFreeStmt(SQL_CLOSE)", Close, SQL_SUCCESS, "", "S1"},
        {Start::S8p, "SQLFreeStmt(SQL_CLOSE)", Close, SQL_ERROR, "HY010", "S8"},
        {Start::S9, "SQLFreeStmt(SQL_CLOSE)", Close, SQL_ERROR, "HY010", "S9"},
        {Start::S10, "SQLFreeStmt(SQL_CLOSE)", Close, SQL_ERROR, "HY010", "S10"},
        {Start::S4d, "SQLMoreResults", moreResults, SQL_NO_DATA, "", "S1"},
        {Start::S5p, "SQLMoreResults", moreResults, SQL_NO_DATA, "", "S3"},
        {Start::S8d, "SQLMoreResults", moreResults, SQL_ERROR, "HY010", "S8"},
        {Start::S10, "SQLMoreResults", moreResults, SQL_ERROR, "HY010", "S10"},
    });
}

TEST_F(StateTransitionTest, Free)
{
    const auto unbind = [](Statement& s) { return s.SQLFreeStmt(SQL_UNBIND); };
    const auto resetParams = [](Statement& s) { return s.SQLFreeStmt(SQL_RESET_PARAMS); };
    RunTable({
        {Start::S1, "SQLFreeStmt(SQL_UNBIND)", unbind, SQL_SUCCESS, "", "S1"},
        {Start::S3, "SQLFreeStmt(SQL_UNBIND)", unbind, SQL_SUCCESS, "", "S3"},
        {Start::S4d, "SQLFreeStmt(SQL_UNBIND)", unbind, SQL_SUCCESS, "", "S4"},
        {Start::S6, "SQLFreeStmt(SQL_UNBIND)", unbind, SQL_SUCCESS, "", "S6"},
        {Start::S8p, "SQLFreeStmt(SQL_UNBIND)", unbind, SQL_ERROR, "HY010", "S8"},
        {Start::S2i, "SQLFreeStmt(SQL_RESET_PARAMS)", resetParams, SQL_SUCCESS, "", "S2"},
        {Start::S5d, "SQLFreeStmt(SQL_RESET_PARAMS)", resetParams, SQL_SUCCESS, "", "S5"},
        {Start::S9, "SQLFreeStmt(SQL_RESET_PARAMS)", resetParams, SQL_ERROR, "HY010", "S9"},
        {Start::S10, "SQLFreeStmt(SQL_RESET_PARAMS)", resetParams, SQL_ERROR, "HY010", "S10"},
        {Start::S2, "SQLFreeStmt(4)", [](Statement& s) { return s.SQLFreeStmt(4); }, SQL_ERROR, "HY092",
         "S2"},
    });
}

TEST_F(StateTransitionTest, Attributes)
{
    const auto concurrency = SetAttr(SQL_ATTR_CONCURRENCY, SQL_CONCUR_READ_ONLY);
    const auto timeout = SetAttr(SQL_ATTR_QUERY_TIMEOUT, 5);
    const auto cursorName = [this](Statement& s) { return s.SQLGetCursorNameW(nullptr, 0, &m_count); };
    const auto setCursorName = [](Statement& s)
    {
        SQLWCHAR name[] = {u'c', 0};
        return s.SQLSetCursorNameW(name, SQL_NTS);
    };
    RunTable({
        {Start::S1, "SQLSetStmtAttr(CONCURRENCY)", concurrency, SQL_SUCCESS, "", "S1"},
        {Start::S2, "SQLSetStmtAttr(CONCURRENCY)", concurrency, SQL_ERROR, "HY011", "S2"},
        {Start::S3, "SQLSetStmtAttr(CONCURRENCY)", concurrency, SQL_ERROR, "HY011", "S3"},
        {Start::S4d, "SQLSetStmtAttr(CONCURRENCY)", concurrency, SQL_ERROR, "24000", "S4"},
        {Start::S5d, "SQLSetStmtAttr(CONCURRENCY)", concurrency, SQL_ERROR, "24000", "S5"},
        {Start::S8p, "SQLSetStmtAttr(CONCURRENCY)", concurrency, SQL_ERROR, "HY011", "S8"},
        {Start::S8d, "SQLSetStmtAttr(CONCURRENCY)", concurrency, SQL_ERROR, "HY010", "S8"},
        {Start::S1, "SQLSetStmtAttr(QUERY_TIMEOUT)", timeout, SQL_SUCCESS, "", "S1"},
        {Start::S4p, "SQLSetStmtAttr(QUERY_TIMEOUT)", timeout, SQL_SUCCESS, "", "S4"},
        {Start::S7, "SQLSetStmtAttr(QUERY_TIMEOUT)", timeout, SQL_SUCCESS, "", "S7"},
        {Start::S9, "SQLSetStmtAttr(QUERY_TIMEOUT)", timeout, SQL_ERROR, "HY010", "S9"},
        {Start::S10, "SQLSetStmtAttr(QUERY_TIMEOUT)", timeout, SQL_ERROR, "HY010", "S10"},
        {Start::S3, "SQLGetStmtAttr(QUERY_TIMEOUT)", GetAttr(SQL_ATTR_QUERY_TIMEOUT), SQL_SUCCESS, "", "S3"},
        {Start::S8p, "SQLGetStmtAttr(QUERY_TIMEOUT)", GetAttr(SQL_ATTR_QUERY_TIMEOUT), SQL_ERROR, "HY010",
         "S8"},
        {Start::S9, "SQLGetStmtAttr(QUERY_TIMEOUT)", GetAttr(SQL_ATTR_QUERY_TIMEOUT), SQL_ERROR, "HY010",
         "S9"},
        {Start::S4d, "SQLGetStmtAttr(ROW_NUMBER)", GetAttr(SQL_ATTR_ROW_NUMBER), SQL_ERROR, "24000", "S4"},
        {Start::S6, "SQLGetStmtAttr(ROW_NUMBER)", GetAttr(SQL_ATTR_ROW_NUMBER), SQL_SUCCESS, "", "S6"},
        {Start::S10, "SQLGetCursorName", cursorName, SQL_SUCCESS, "", "S10"},
        {Start::S2, "SQLSetCursorName", setCursorName, SQL_SUCCESS, "", "S2"},
        {Start::S9, "SQLSetCursorName", setCursorName, SQL_ERROR, "HY010", "S9"},
    });
}

TEST_F(StateTransitionTest, NeedData)
{
    // A length that is neither a length nor an indicator ends the dialogue.
    const auto badPiece = [this](Statement& s) { return s.SQLPutData(m_piece, -6); };
    const auto bindParameter = [this](Statement& s)
    {
        return s.SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0, &m_token, 0,
                                  &m_dataAtExecution);
    };
    const auto describeParam = [this](Statement& s)
    { return s.SQLDescribeParam(1, &m_count, &m_size, nullptr, nullptr); };
    RunTable({
        {Start::S1, "SQLParamData", ParamData(), SQL_ERROR, "HY010", "S1"},
        {Start::S2i, "SQLParamData", ParamData(), SQL_ERROR, "HY010", "S2"},
        {Start::S4p, "SQLParamData", ParamData(), SQL_ERROR, "HY010", "S4"},
        {Start::S6, "SQLParamData", ParamData(), SQL_ERROR, "HY010", "S6"},
        {Start::S8p, "SQLParamData", ParamData(), SQL_NEED_DATA, "", "S9"},
        {Start::S9, "SQLParamData", ParamData(), SQL_ERROR, "HY010", "S9"},
        {Start::S10, "SQLParamData", ParamData(), SQL_SUCCESS, "", "S4"},
        {Start::S10s, "SQLParamData", ParamData(), SQL_SUCCESS, "", "S5"},
        {Start::S10f, "SQLParamData", ParamData(), SQL_ERROR, "07S01", "S2"},
        {Start::S1, "SQLPutData", PutData(), SQL_ERROR, "HY010", "S1"},
        {Start::S4p, "SQLPutData", PutData(), SQL_ERROR, "HY010", "S4"},
        {Start::S8p, "SQLPutData", PutData(), SQL_ERROR, "HY010", "S8"},
        {Start::S9, "SQLPutData", PutData(), SQL_SUCCESS, "", "S10"},
        {Start::S10, "SQLPutData", PutData(), SQL_SUCCESS, "", "S10"},
        {Start::S9, "SQLPutData length -6", badPiece, SQL_ERROR, "HY090", "S2"},
        {Start::S10, "SQLPutData length -6", badPiece, SQL_ERROR, "HY090", "S2"},
        {Start::S5d, "SQLCancel", Cancel, SQL_SUCCESS, "", "S1"},
        {Start::S5p, "SQLCancel", Cancel, SQL_SUCCESS, "", "S3"},
        {Start::S6, "SQLCancel", Cancel, SQL_SUCCESS, "", "S1"},
        {Start::S8p, "SQLCancel", Cancel, SQL_SUCCESS, "", "S2"},
        {Start::S8d, "SQLCancel", Cancel, SQL_SUCCESS, "", "S1"},
        {Start::S9, "SQLCancel", Cancel, SQL_SUCCESS, "", "S2"},
        {Start::S10, "SQLCancel", Cancel, SQL_SUCCESS, "", "S2"},
        {Start::S10s, "SQLCancel", Cancel, SQL_SUCCESS, "", "S3"},
        {Start::S8p, "SQLBindParameter", bindParameter, SQL_ERROR, "HY010", "S8"},
        {Start::S9, "SQLBindCol",
         [this](Statement& s) { return s.SQLBindCol(1, SQL_C_CHAR, m_buffer, sizeof(m_buffer), &m_length); },
         SQL_ERROR, "HY010", "S9"},
        {Start::S2i, "SQLDescribeParam", describeParam, SQL_SUCCESS, "", "S2"},
        {Start::S10, "SQLDescribeParam", describeParam, SQL_ERROR, "HY010", "S10"},
        {Start::S8p, "SQLNumResultCols", [this](Statement& s) { return s.SQLNumResultCols(&m_count); },
         SQL_ERROR, "HY010", "S8"},
        {Start::S10, "SQLRowCount", [this](Statement& s) { return s.SQLRowCount(&m_length); }, SQL_ERROR,
         "HY010", "S10"},
        {Start::S9, "SQLDescribeCol",
         [this](Statement& s)
         { return s.SQLDescribeColW(1, nullptr, 0, nullptr, &m_count, &m_size, nullptr, nullptr); },
         SQL_ERROR, "HY010", "S9"},
        {Start::S10, "SQLColAttribute",
         [this](Statement& s)
         { return s.SQLColAttributeW(1, SQL_DESC_COUNT, nullptr, 0, nullptr, &m_length); },
         SQL_ERROR, "HY010", "S10"},
        {Start::S8d, "SQLSetPos",
         [](Statement& s) { return s.SQLSetPos(1, SQL_POSITION, SQL_LOCK_NO_CHANGE); }, SQL_ERROR, "HY010",
         "S8"},
        {Start::S9, "end of a transaction", [](Statement& s) { return s.EndTransaction(SQL_COMMIT, false); },
         SQL_ERROR, "HY010", "S9"},
    });
}
} // namespace
} // namespace Velmo::ODBC::StateTransitionTestFile
