// Data-at-execution parameters through the statement: SQLExecute or SQLExecDirect returns SQL_NEED_DATA,
// SQLParamData names each parameter by its data pointer, SQLPutData sends its value in pieces, and the values
// reach the test driver's executor (its call log). SQLCancel ends the dialogue.

#include "ODBC/Statement/ExecutionFixture.h"
#include "TestDSIDriver/TestDSIDriverControl.h"
#include "TestDSIDriver/TestTableResult.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace Velmo::ODBC::NeedDataTestFile
{
namespace
{
using namespace Support;
using namespace ODBCTest;
using TestDSIDriver::TestDSIDriverControl;

// Three parameters: character, wide character and binary.
constexpr char THREE_TEXT[] = "INSERT ?, ?, ?";

class NeedDataTest : public ExecutionFixture
{
  protected:
    void SetUp() override
    {
        ExecutionFixture::SetUp();
        TestDSIDriver::TestExecutorScript script;
        script.m_numParams = 3;
        script.m_parameters = {{SQL_VARCHAR, 20}, {SQL_WVARCHAR, 20}, {SQL_VARBINARY, 20}};
        script.m_results.push_back(TestDSIDriver::TestExecutorResult::RowCount(1));
        TestDSIDriver::TestDataEngine::SetScript(THREE_TEXT, script);
    }

    // The executor's calls, without the class name.
    static std::vector<std::string> ExecutorCalls(const std::string& in_prefix)
    {
        const std::string executor = "QueryExecutor::";
        std::vector<std::string> calls;
        for (const std::string& call : TestDSIDriverControl::GetCalls())
        {
            if (0 == call.rfind(executor + in_prefix, 0))
                calls.push_back(call.substr(executor.size()));
        }
        return calls;
    }

    // Answers SQLParamData with the pieces of the parameter it names until the execution completes; returns
    // the last code and the parameters asked for, in order.
    SQLRETURN Converse(SQLRETURN in_executed, const std::map<SQLPOINTER, std::vector<std::string>>& in_pieces,
                       std::vector<SQLPOINTER>& out_asked)
    {
        SQLRETURN result = in_executed;
        while (SQL_NEED_DATA == result)
        {
            SQLPOINTER token = nullptr;
            result = m_statement->SQLParamData(&token);
            if (SQL_NEED_DATA != result)
                break;
            out_asked.push_back(token);
            for (const std::string& piece : in_pieces.at(token))
            {
                EXPECT_EQ(SQL_SUCCESS, m_statement->SQLPutData(const_cast<char*>(piece.data()),
                                                               static_cast<SQLLEN>(piece.size())));
            }
        }
        return result;
    }

    int m_tokens[3] = {};
    SQLLEN m_dataAtExecution = SQL_DATA_AT_EXEC;
    // The other form: the value's length is announced.
    SQLLEN m_lengthAtExecution = SQL_LEN_DATA_AT_EXEC(3);
};

TEST_F(NeedDataTest, PiecesOfCharacterWideAndBinaryValuesReachTheDataSource)
{
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 20, 0,
                                                         &m_tokens[0], 0, &m_dataAtExecution));
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLBindParameter(2, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 20, 0,
                                                         &m_tokens[1], 0, &m_dataAtExecution));
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLBindParameter(3, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_VARBINARY, 20,
                                                         0, &m_tokens[2], 0, &m_lengthAtExecution));
    // "été" in UTF-16, split inside its second character.
    const std::string wide = TestDSIDriver::TestTableResult::EncodeText("\xC3\xA9t\xC3\xA9", ENC_UTF16_LE);
    const std::map<SQLPOINTER, std::vector<std::string>> pieces = {
        {&m_tokens[0], {"ab", "cd"}},
        {&m_tokens[1], {wide.substr(0, 3), wide.substr(3)}},
        {&m_tokens[2], {std::string("\x01\x00", 2), "\x02"}}};

    for (const bool prepared : {true, false})
    {
        SCOPED_TRACE(prepared ? "SQLExecute" : "SQLExecDirect");
        TestDSIDriverControl::ClearCalls();
        std::u16string text(THREE_TEXT, THREE_TEXT + sizeof(THREE_TEXT) - 1);
        SQLRETURN executed = SQL_ERROR;
        if (prepared)
        {
            ASSERT_EQ(SQL_SUCCESS, m_statement->SQLPrepareW(Text(text), SQL_NTS));
            executed = m_statement->SQLExecute();
        }
        else
        {
            executed = m_statement->SQLExecDirectW(Text(text), SQL_NTS);
        }
        ASSERT_EQ(SQL_NEED_DATA, executed);
        std::vector<SQLPOINTER> asked;
        EXPECT_EQ(SQL_SUCCESS, Converse(executed, pieces, asked));
        EXPECT_EQ((std::vector<SQLPOINTER>{&m_tokens[0], &m_tokens[1], &m_tokens[2]}), asked);

        // The pieces went to the data source as they came; the wide value whole characters at a time.
        std::string widePieces;
        for (const std::string& call : ExecutorCalls("PushParamData set=1 param=2 0x"))
            widePieces += call.substr(std::string("PushParamData set=1 param=2 0x").size());
        EXPECT_EQ("E9007400E900", widePieces);
        EXPECT_EQ((std::vector<std::string>{"PushParamData set=1 param=1 'ab'",
                                            "PushParamData set=1 param=1 'cd'"}),
                  ExecutorCalls("PushParamData set=1 param=1"));
        EXPECT_EQ((std::vector<std::string>{"PushParamData set=1 param=3 0x0100",
                                            "PushParamData set=1 param=3 0x02"}),
                  ExecutorCalls("PushParamData set=1 param=3"));
        EXPECT_EQ((std::vector<std::string>{"Execute set=1 1=PUSHED 2=PUSHED 3=PUSHED"}),
                  ExecutorCalls("Execute set="));

        // The completed execution is the row count's S4.
        SQLLEN count = 0;
        EXPECT_EQ(SQL_SUCCESS, m_statement->SQLRowCount(&count));
        EXPECT_EQ(1, count);
        EXPECT_EQ(prepared, m_statement->IsPrepared());
    }
}

TEST_F(NeedDataTest, CancelEndsTheDialogueAndTheStatementRunsAgain)
{
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 20, 0,
                                                         &m_tokens[0], 0, &m_dataAtExecution));
    std::u16string text = u"INSERT ?";
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLPrepareW(Text(text), SQL_NTS));
    SQLUINTEGER timeout = 3;
    const auto setConnectionAttribute = [&]
    {
        return m_connection->SQLSetConnectAttr(SQL_ATTR_LOGIN_TIMEOUT,
                                               reinterpret_cast<SQLPOINTER>(std::uintptr_t{timeout}), 0);
    };
    // S8, S9 and S10 each: the connection refuses attributes while the dialogue runs; a cancel ends it.
    for (const int putCalls : {-1, 0, 1})
    {
        SCOPED_TRACE(putCalls);
        TestDSIDriverControl::ClearCalls();
        ASSERT_EQ(SQL_NEED_DATA, m_statement->SQLExecute());
        SQLPOINTER token = nullptr;
        if (putCalls >= 0)
        {
            ASSERT_EQ(SQL_NEED_DATA, m_statement->SQLParamData(&token));
        }
        if (putCalls > 0)
        {
            ASSERT_EQ(SQL_SUCCESS, m_statement->SQLPutData(const_cast<char*>("ab"), 2));
        }
        EXPECT_EQ(SQL_ERROR, setConnectionAttribute());
        EXPECT_EQ((std::vector<std::string>{"HY010"}), ReadStates(m_connection->GetDiagManager()));

        EXPECT_EQ(SQL_SUCCESS, m_statement->SQLCancel());
        EXPECT_EQ((std::vector<std::string>{"CancelExecute"}), ExecutorCalls("CancelExecute"));
        EXPECT_TRUE(ExecutorCalls("Execute set=").empty());
        EXPECT_EQ(SQL_SUCCESS, setConnectionAttribute());
        // Back in S2: the prepared statement is kept, and nothing is executing.
        EXPECT_TRUE(m_statement->IsPrepared());
        SQLLEN count = 0;
        EXPECT_EQ(SQL_ERROR, m_statement->SQLRowCount(&count));
        EXPECT_EQ((std::vector<std::string>{"HY010"}), States());
    }

    // The statement runs to the end after the cancels.
    TestDSIDriverControl::ClearCalls();
    std::vector<SQLPOINTER> asked;
    EXPECT_EQ(SQL_SUCCESS, Converse(m_statement->SQLExecute(), {{&m_tokens[0], {"xy"}}}, asked));
    EXPECT_EQ((std::vector<std::string>{"Execute set=1 1=PUSHED"}), ExecutorCalls("Execute set="));
}

TEST_F(NeedDataTest, AFailedPieceEndsTheDialogueWithItsDiagnostic)
{
    // A direct execution goes back to S1 without its query; the connection no longer counts the statement.
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLBindParameter(1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 20, 0,
                                                         &m_tokens[0], 0, &m_dataAtExecution));
    std::u16string text = u"INSERT ?";
    ASSERT_EQ(SQL_NEED_DATA, m_statement->SQLExecDirectW(Text(text), SQL_NTS));
    SQLPOINTER token = nullptr;
    ASSERT_EQ(SQL_NEED_DATA, m_statement->SQLParamData(&token));
    EXPECT_EQ(SQL_ERROR, m_statement->SQLPutData(nullptr, 4));
    EXPECT_EQ((std::vector<std::string>{"HY009"}), States());
    EXPECT_EQ(nullptr, m_statement->GetQueryManager());
    EXPECT_EQ(SQL_SUCCESS, m_connection->SQLSetConnectAttr(
                               SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(std::uintptr_t{3}), 0));
    EXPECT_EQ(SQL_ERROR, m_statement->SQLParamData(&token));
    EXPECT_EQ((std::vector<std::string>{"HY010"}), States());
}
} // namespace
} // namespace Velmo::ODBC::NeedDataTestFile
