#include "ODBC/QueryManager/QueryExecutor.h"

#include "DSI/Client/IQueryExecutor.h"
#include "DSI/DSIConnProperties.h"
#include "ODBC/InputPathTestSupport.h"
#include "ODBC/QueryManager/IExecutorStatement.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "TestDSIDriver/TestDSIDriverControl.h"
#include "TestDSIDriver/TestQueryExecutor.h"
#include "TestDSIDriver/TestTableResult.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velmo::ODBC::ODBCTest::QueryExecutorTestFile
{
namespace
{
using TestDSIDriver::TestDataEngine;
using TestDSIDriver::TestExecutorResult;
using TestDSIDriver::TestExecutorScript;

// The fixture's statement, not owned.
class BorrowedStatement final : public IExecutorStatement
{
  public:
    explicit BorrowedStatement(IExecutorStatement& in_statement) : m_statement(in_statement) {}
    AppDescriptor* GetAPD() override { return m_statement.GetAPD(); }
    ImplParamDescriptor* GetIPD() override { return m_statement.GetIPD(); }
    ImplRowDescriptor* GetIRD() override { return m_statement.GetIRD(); }
    DiagManager& GetDiagManager() override { return m_statement.GetDiagManager(); }
    DSI::IStatement* GetDSIStatement() override { return m_statement.GetDSIStatement(); }
    DSI::IConnection* GetDSIConnection() override { return m_statement.GetDSIConnection(); }
    Support::ILogger* GetLog() override { return m_statement.GetLog(); }
    std::int32_t GetODBCVersion() override { return m_statement.GetODBCVersion(); }

  private:
    IExecutorStatement& m_statement;
};

// One SQLPutData: the bytes (none: a null pointer) and the length.
struct PutPiece
{
    std::string m_bytes;
    SQLLEN m_length;
};

PutPiece Piece(const std::string& in_bytes)
{
    return {in_bytes, static_cast<SQLLEN>(in_bytes.size())};
}

class QueryExecutorTest : public InputPathTest
{
  protected:
    void Prepare(const TestExecutorScript& in_script, int in_mode = QueryExecutor::MODE_PREPARE)
    {
        TestDataEngine::SetScript("SELECT ?", in_script);
        m_engine = std::make_unique<TestDataEngine>(m_dsiConnection);
        m_executor = std::make_unique<QueryExecutor>(
            in_mode, m_engine.get(), Support::velmo_wstring("SELECT ?"),
            Support::AutoPtr<IExecutorStatement>(new BorrowedStatement(*this)));
        TestDSIDriver::TestDSIDriverControl::ClearCalls();
    }

    // Answers each SQLParamData with the pieces scripted for its data pointer; the pointers asked for,
    // each with the rows-processed value at that moment. The execution's return code at the end.
    SQLRETURN Converse(const std::map<SQLPOINTER, std::vector<PutPiece>>& in_pieces,
                       std::vector<std::pair<SQLPOINTER, SQLULEN>>& out_asked)
    {
        m_executor->ResetExecution();
        SQLRETURN rc = m_executor->Execute();
        while (SQL_NEED_DATA == rc)
        {
            bool isNeeded = false;
            const SQLPOINTER asked = m_executor->GetNextNeedDataPtr(isNeeded);
            if (!isNeeded)
                return m_executor->CompleteExecution();
            out_asked.emplace_back(asked, m_processed);
            for (const PutPiece& piece : in_pieces.at(asked))
                m_executor->PutData(const_cast<char*>(piece.m_bytes.data()), piece.m_length);
        }
        return rc;
    }

    // Character, wide, binary and integer-as-text parameters 1-4, each sent at execution; the token of
    // parameter n is in_tokens[n - 1].
    void BindFourDataAtExecutionValues(int (&in_tokens)[4])
    {
        Bind(1, {SQL_C_CHAR, SQL_VARCHAR, 20, &in_tokens[0], 0, &m_dataAtExec, &m_dataAtExec});
        Bind(2, {SQL_C_WCHAR, SQL_WVARCHAR, 20, &in_tokens[1], 0, &m_dataAtExec, &m_dataAtExec});
        Bind(3, {SQL_C_BINARY, SQL_VARBINARY, 20, &in_tokens[2], 0, &m_dataAtExec, &m_dataAtExec});
        Bind(4, {SQL_C_CHAR, SQL_INTEGER, 0, &in_tokens[3], 0, &m_dataAtExec, &m_dataAtExec});
    }

    // The pieces of those four values: "ab" "cd", the wide text split after its third byte, bytes 01 00 then
    // 02, and "42" whole.
    static std::map<SQLPOINTER, std::vector<PutPiece>> FourValuesInPieces(int (&in_tokens)[4],
                                                                          const std::string& in_wide)
    {
        return {{&in_tokens[0], {Piece("ab"), Piece("cd")}},
                {&in_tokens[1], {Piece(in_wide.substr(0, 3)), Piece(in_wide.substr(3))}},
                {&in_tokens[2], {Piece(std::string("\x01\x00", 2)), Piece("\x02")}},
                {&in_tokens[3], {Piece("42")}}};
    }

    // The executor's calls of the call log.
    static std::vector<std::string> ExecutorCalls()
    {
        std::vector<std::string> calls;
        for (const std::string& call : TestDSIDriver::TestDSIDriverControl::GetCalls())
        {
            if (0 == call.rfind("QueryExecutor::", 0))
                calls.push_back(call.substr(std::string("QueryExecutor::").size()));
        }
        return calls;
    }

    void SetUp() override
    {
        InputPathTest::SetUp();
        ASSERT_EQ(SQL_SUCCESS, m_ipd->SQLSetDescFieldW(0, SQL_DESC_ROWS_PROCESSED_PTR, &m_processed, 0));
    }

    void TearDown() override
    {
        m_executor.reset();
        m_engine.reset();
        TestDataEngine::ClearScripts();
        InputPathTest::TearDown();
    }

    SQLULEN m_processed = 0;
    SQLLEN m_dataAtExec = SQL_DATA_AT_EXEC;
    std::unique_ptr<TestDataEngine> m_engine;
    std::unique_ptr<QueryExecutor> m_executor;
};

TEST_F(QueryExecutorTest, SkippedRowsAreLeftOutAndStatusesAndDiagnosticsNameTheApplicationsRows)
{
    char text[4][4] = {"a", "b", "c", "d"};
    SQLLEN lengths[4] = {SQL_NTS, SQL_NTS, SQL_NTS, SQL_NTS};
    SQLUSMALLINT operations[4] = {SQL_PARAM_PROCEED, SQL_PARAM_IGNORE, SQL_PARAM_PROCEED, SQL_PARAM_PROCEED};
    SQLUSMALLINT statuses[4] = {};
    SetParamSetSize(4, operations);
    ASSERT_EQ(SQL_SUCCESS, m_ipd->SQLSetDescFieldW(0, SQL_DESC_ARRAY_STATUS_PTR, statuses, 0));
    Bind(1, {SQL_C_CHAR, SQL_VARCHAR, 10, text, 4, lengths, lengths});
    TestExecutorScript script;
    script.m_numParams = 1;
    script.m_statuses = {DSI::DSI_PARAM_SET_SUCCESS, DSI::DSI_PARAM_SET_ERROR, DSI::DSI_PARAM_SET_SUCCESS};
    script.m_warnings = {{3, "late"}};
    script.m_results = {TestExecutorResult::RowCount(3)};
    Prepare(script);
    std::vector<std::pair<SQLPOINTER, SQLULEN>> asked;
    EXPECT_EQ(SQL_SUCCESS, Converse({}, asked));

    EXPECT_EQ((std::vector<std::string>{"UpdateParameters", "FinalizePushedParamData", "Execute sets=3",
                                        "Execute set=1 1='a'", "Execute set=2 1='c'", "Execute set=3 1='d'"}),
              ExecutorCalls());
    EXPECT_EQ(
        (std::vector<SQLUSMALLINT>{SQL_PARAM_SUCCESS, SQL_PARAM_UNUSED, SQL_PARAM_ERROR, SQL_PARAM_SUCCESS}),
        std::vector<SQLUSMALLINT>(statuses, statuses + 4));
    EXPECT_EQ(4u, m_processed);
    // The error of set 2 and the warning of set 3, at rows 3 and 4.
    std::map<std::string, SQLLEN> rowOfState;
    const std::vector<DiagRecordText> records = ReadDiagnostics(*m_diagnostics);
    for (SQLSMALLINT n = 1; n <= static_cast<SQLSMALLINT>(records.size()); ++n)
    {
        SQLLEN row = 0;
        ASSERT_EQ(SQL_SUCCESS, m_diagnostics->SQLGetDiagFieldW(n, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr));
        rowOfState[records[n - 1].m_sqlState] = row;
    }
    EXPECT_EQ((std::map<std::string, SQLLEN>{{"22012", 3}, {"01000", 4}}), rowOfState);
}

TEST_F(QueryExecutorTest, DataAtExecutionValuesAreAskedForInOrderAndArriveInPieces)
{
    // Parameter 4 (an integer sent as text) is not streamed and comes first; then the character, wide and
    // binary parameters, whose pieces go to the data source as they arrive.
    int tokens[4] = {};
    BindFourDataAtExecutionValues(tokens);
    TestExecutorScript script;
    script.m_numParams = 4;
    script.m_results = {TestExecutorResult::RowCount(1)};
    Prepare(script);
    const std::string wide =
        TestDSIDriver::TestTableResult::EncodeText("\xC3\xA9t\xC3\xA9", Support::ENC_UTF16_LE);
    const std::map<SQLPOINTER, std::vector<PutPiece>> pieces = FourValuesInPieces(tokens, wide);
    std::vector<std::pair<SQLPOINTER, SQLULEN>> asked;
    EXPECT_EQ(SQL_SUCCESS, Converse(pieces, asked));
    EXPECT_EQ((std::vector<std::pair<SQLPOINTER, SQLULEN>>{
                  {&tokens[3], 1}, {&tokens[0], 1}, {&tokens[1], 1}, {&tokens[2], 1}}),
              asked);
    std::vector<std::string> calls = ExecutorCalls();
    ASSERT_EQ(10u, calls.size());
    EXPECT_EQ("PushParamData set=1 param=1 'ab'", calls[1]);
    EXPECT_EQ("PushParamData set=1 param=1 'cd'", calls[2]);
    EXPECT_EQ("PushParamData set=1 param=3 0x0100", calls[5]);
    EXPECT_EQ("PushParamData set=1 param=3 0x02", calls[6]);
    EXPECT_EQ("FinalizePushedParamData", calls[7]);
    EXPECT_EQ("Execute set=1 1=PUSHED 2=PUSHED 3=PUSHED 4=0x2A000000", calls[9]);
}

TEST_F(QueryExecutorTest, AnExecutorThatTakesNoPushedDataReadsDataAtExecutionValuesWhole)
{
    // The same four values for a classic executor that does not take pushed data: every value is gathered
    // before the execution, asked for by parameter number, and read whole from the input sets.
    int tokens[4] = {};
    BindFourDataAtExecutionValues(tokens);
    TestExecutorScript script;
    script.m_numParams = 4;
    script.m_takesPushedParamData = false;
    script.m_results = {TestExecutorResult::RowCount(1)};
    Prepare(script);
    const std::string wide = TestDSIDriver::TestTableResult::EncodeText("\xC3\xA9t", Support::ENC_UTF16_LE);
    const std::map<SQLPOINTER, std::vector<PutPiece>> pieces = FourValuesInPieces(tokens, wide);
    std::vector<std::pair<SQLPOINTER, SQLULEN>> asked;
    EXPECT_EQ(SQL_SUCCESS, Converse(pieces, asked));
    EXPECT_EQ((std::vector<std::pair<SQLPOINTER, SQLULEN>>{
                  {&tokens[0], 1}, {&tokens[1], 1}, {&tokens[2], 1}, {&tokens[3], 1}}),
              asked);
    EXPECT_EQ((std::vector<std::string>{"UpdateParameters", "FinalizePushedParamData", "Execute sets=1",
                                        "Execute set=1 1='abcd' 2=0xE9007400 3=0x010002 4=0x2A000000"}),
              ExecutorCalls());

    // Rows of an array come back in their rows; a NULL and a default value among them stay what they are.
    SQLLEN lengths[3] = {SQL_DATA_AT_EXEC, SQL_DATA_AT_EXEC, SQL_DATA_AT_EXEC};
    SetParamSetSize(3);
    Bind(1, {SQL_C_CHAR, SQL_VARCHAR, 20, &tokens[0], 0, lengths, lengths});
    script.m_numParams = 1;
    Prepare(script);
    m_executor->ResetExecution();
    ASSERT_EQ(SQL_NEED_DATA, m_executor->Execute());
    bool isNeeded = false;
    const std::vector<PutPiece> rows[3] = {
        {Piece("x"), Piece("yz")}, {{std::string(), SQL_NULL_DATA}}, {{std::string(), SQL_DEFAULT_PARAM}}};
    for (const std::vector<PutPiece>& row : rows)
    {
        ASSERT_EQ(&tokens[0], m_executor->GetNextNeedDataPtr(isNeeded));
        for (const PutPiece& piece : row)
            m_executor->PutData(const_cast<char*>(piece.m_bytes.data()), piece.m_length);
    }
    EXPECT_EQ(nullptr, m_executor->GetNextNeedDataPtr(isNeeded));
    EXPECT_FALSE(isNeeded);
    EXPECT_EQ(SQL_SUCCESS, m_executor->CompleteExecution());
    EXPECT_EQ((std::vector<std::string>{"UpdateParameters", "FinalizePushedParamData", "Execute sets=3",
                                        "Execute set=1 1='xyz'", "Execute set=2 1=NULL",
                                        "Execute set=3 1=DEFAULT"}),
              ExecutorCalls());
}

TEST_F(QueryExecutorTest, RowsOfAParameterArrayAreAskedForParameterByParameter)
{
    // Three sets, the middle one ignored. Integers sent as text are buffered (rows-processed shows the
    // application's rows); character values are streamed (it shows the data source's set numbers).
    int tokens[2] = {};
    SQLLEN dataAtExec[3] = {SQL_DATA_AT_EXEC, SQL_DATA_AT_EXEC, SQL_DATA_AT_EXEC};
    SQLUSMALLINT operations[3] = {SQL_PARAM_PROCEED, SQL_PARAM_IGNORE, SQL_PARAM_PROCEED};
    for (const SQLSMALLINT sqlType : {SQLSMALLINT{SQL_INTEGER}, SQLSMALLINT{SQL_VARCHAR}})
    {
        SCOPED_TRACE(sqlType);
        SetParamSetSize(3, operations);
        Bind(1, {SQL_C_CHAR, sqlType, 10, &tokens[0], 0, dataAtExec, dataAtExec});
        Bind(2, {SQL_C_CHAR, sqlType, 10, &tokens[1], 0, dataAtExec, dataAtExec});
        TestExecutorScript script;
        script.m_numParams = 2;
        script.m_results = {TestExecutorResult::RowCount(1)};
        Prepare(script);
        std::vector<std::pair<SQLPOINTER, SQLULEN>> asked;
        EXPECT_EQ(SQL_SUCCESS, Converse({{&tokens[0], {Piece("1")}}, {&tokens[1], {Piece("2")}}}, asked));
        const SQLULEN secondRow = (SQL_INTEGER == sqlType) ? 3 : 2;
        EXPECT_EQ((std::vector<std::pair<SQLPOINTER, SQLULEN>>{
                      {&tokens[0], 1}, {&tokens[0], secondRow}, {&tokens[1], 1}, {&tokens[1], secondRow}}),
                  asked);
    }
}

TEST_F(QueryExecutorTest, AskingAgainWithoutAPieceGivesTheSameParameter)
{
    int token = 0;
    SQLLEN dataAtExec = SQL_DATA_AT_EXEC;
    Bind(1, {SQL_C_CHAR, SQL_VARCHAR, 10, &token, 0, &dataAtExec, &dataAtExec});
    TestExecutorScript script;
    script.m_numParams = 1;
    script.m_results = {TestExecutorResult::RowCount(1)};
    Prepare(script);
    m_executor->ResetExecution();
    ASSERT_EQ(SQL_NEED_DATA, m_executor->Execute());
    bool isNeeded = false;
    EXPECT_EQ(&token, m_executor->GetNextNeedDataPtr(isNeeded));
    EXPECT_EQ(&token, m_executor->GetNextNeedDataPtr(isNeeded));
    EXPECT_TRUE(isNeeded);
    // A cancel outside a running call discards the execution and is spent with it: the data source's
    // cancel is cleared at once, so the next execution does not fail on it.
    m_executor->CancelExecution(false);
    m_executor->ResetExecution();
    EXPECT_EQ((std::vector<std::string>{"UpdateParameters", "CancelExecute", "ClearCancel"}),
              ExecutorCalls());
    // A cancel while a call runs keeps the execution; the next reset clears the cancel.
    TestDSIDriver::TestDSIDriverControl::ClearCalls();
    m_executor->CancelExecution(true);
    m_executor->ResetExecution();
    EXPECT_EQ((std::vector<std::string>{"CancelExecute", "ClearCancel"}), ExecutorCalls());
}

TEST_F(QueryExecutorTest, SetUpRefusesGapsAndConversionsTheDirectionDoesNotAllow)
{
    char text[4] = "a";
    SQLLEN length = SQL_NTS;
    Bind(1, {SQL_C_CHAR, SQL_VARCHAR, 10, text, 4, &length, &length});
    Bind(2, {SQL_C_CHAR, SQL_VARCHAR, 10, text, 4, &length, &length});
    TestExecutorScript script;
    script.m_numParams = 3;
    Prepare(script);
    EXPECT_EQ("07002", CatchThrown([&] { m_executor->ResetExecution(); }).m_sqlState);
    // With bit 0 of DSI_CONN_ODBC_VALIDATE_PARAMETER_COUNT the two bound parameters are sent.
    m_dsiConnection->SetProperty(
        DSI::DSI_CONN_ODBC_VALIDATE_PARAMETER_COUNT,
        Support::AutoPtr<Support::AttributeData>(Support::AttributeData::MakeNewUInt32AttrData(1)));
    m_executor->ResetExecution();
    EXPECT_EQ(SQL_NO_DATA, m_executor->Execute());
    const std::vector<std::string> calls = ExecutorCalls();
    EXPECT_NE(calls.end(), std::find(calls.begin(), calls.end(), "Execute set=1 1='a' 2='a'"));

    int date = 0;
    Bind(1, {SQL_C_TYPE_DATE, SQL_INTEGER, 0, &date, 0, &length, &length});
    script.m_numParams = 1;
    Prepare(script);
    EXPECT_EQ((Thrown{"07006", "DataConvNotSupported", 0, 1}),
              CatchThrown([&] { m_executor->ResetExecution(); }));
}

TEST_F(QueryExecutorTest, ABadDefaultFromTheDataSourceIs07S01)
{
    char text[4] = "a";
    SQLLEN length = SQL_NTS;
    Bind(1, {SQL_C_CHAR, SQL_VARCHAR, 10, text, 4, &length, &length});
    TestExecutorScript script;
    script.m_numParams = 1;
    script.m_throwBadDefault = true;
    Prepare(script);
    m_executor->ResetExecution();
    EXPECT_EQ("07S01", CatchThrown([&] { m_executor->Execute(); }).m_sqlState);
}

TEST_F(QueryExecutorTest, OutputParametersAndAnAutomaticIPD)
{
    TestExecutorScript script;
    script.m_numParams = 1;
    script.m_parameters = {{SQL_VARCHAR, 10, DSI::DSI_PARAM_OUTPUT}};
    script.m_outputValue = "written";
    script.m_results = {TestExecutorResult::RowCount(1)};
    Prepare(script, QueryExecutor::MODE_PREPARE_AUTO_IPD);
    ASSERT_NE(nullptr, m_ipd->GetRecord(1));
    EXPECT_EQ(SQL_PARAM_OUTPUT, m_ipd->GetRecord(1)->GetParameterType());
    char buffer[16] = {};
    SQLLEN length = 0;
    ASSERT_EQ(SQL_SUCCESS,
              m_apd->SQLSetDescRec(1, SQL_C_CHAR, 0, sizeof(buffer), 0, 0, buffer, &length, &length));
    m_executor->ResetExecution();
    EXPECT_EQ(SQL_SUCCESS, m_executor->Execute());
    EXPECT_STREQ("written", buffer);
    EXPECT_EQ(7, length);
    ASSERT_NE(nullptr, m_executor->GetCurrentResult());
    EXPECT_FALSE(m_executor->MoveToNextResult());
}

TEST_F(QueryExecutorTest, ASizeTheDataSourceDescribedLimitsNoValueInPiecesOneTheApplicationDeclaredDoes)
{
    // The data source describes a VARCHAR(3) (automatic IPD): a value sent in pieces goes to it as it is,
    // and the data source checks it itself. Once the application declares the size, values keep to it.
    int token = 0;
    SQLLEN dataAtExec = SQL_DATA_AT_EXEC;
    ASSERT_EQ(SQL_SUCCESS, m_apd->SQLSetDescRec(1, SQL_C_CHAR, 0, 0, 0, 0, &token, &dataAtExec, &dataAtExec));
    TestExecutorScript script;
    script.m_numParams = 1;
    script.m_parameters = {{SQL_VARCHAR, 3, DSI::DSI_PARAM_INPUT}};
    script.m_results = {TestExecutorResult::RowCount(1)};
    Prepare(script, QueryExecutor::MODE_PREPARE_AUTO_IPD);
    std::vector<std::pair<SQLPOINTER, SQLULEN>> asked;
    EXPECT_EQ(SQL_SUCCESS, Converse({{&token, {Piece("abc"), Piece("def")}}}, asked));
    EXPECT_EQ(
        (std::vector<std::string>{"PushParamData set=1 param=1 'abc'", "PushParamData set=1 param=1 'def'",
                                  "FinalizePushedParamData", "Execute sets=1", "Execute set=1 1=PUSHED"}),
        ExecutorCalls());

    ASSERT_EQ(SQL_SUCCESS, SetIPDField(1, SQL_DESC_LENGTH, 3));
    EXPECT_EQ((Thrown{"22001", "StrRightTruncErr", 1, 1}),
              CatchThrown(
                  [&] {
                      Converse({{&token, {Piece("abc"), Piece("def")}}}, asked);
                  }));
}

TEST_F(QueryExecutorTest, AStreamingExecutorChoosesTheValuesItWants)
{
    // Rows 1 and 3 are data-at-execution; the data source asks for set 3 first: row 1 is read and dropped.
    // SQLParamData names each value by its buffer in its row.
    char text[3][4] = {"", "mid", ""};
    SQLLEN lengths[3] = {SQL_DATA_AT_EXEC, SQL_NTS, SQL_DATA_AT_EXEC};
    SetParamSetSize(3);
    Bind(1, {SQL_C_CHAR, SQL_VARCHAR, 10, text, 4, lengths, lengths});
    TestExecutorScript script;
    script.m_numParams = 1;
    script.m_executionType = DSI::DSI_EXECUTION_STREAMING;
    script.m_requests = {{3, 1}};
    script.m_results = {TestExecutorResult::RowCount(1)};
    Prepare(script);
    std::vector<std::pair<SQLPOINTER, SQLULEN>> asked;
    EXPECT_EQ(SQL_SUCCESS,
              Converse({{text[0], {Piece("dropped")}}, {text[2], {Piece("first"), Piece("!")}}}, asked));
    EXPECT_EQ((std::vector<std::pair<SQLPOINTER, SQLULEN>>{{text[0], 1}, {text[2], 3}}), asked);
    EXPECT_EQ((std::vector<std::string>{"UpdateParameters", "Execute sets=3", "Execute set=1 1=PUSHED",
                                        "Execute set=2 1='mid'", "Execute set=3 1=PUSHED",
                                        "PushParamData set=3 param=1 'first'",
                                        "PushParamData set=3 param=1 '!'", "FinalizePushedParamData"}),
              ExecutorCalls());
}
} // namespace
} // namespace Velmo::ODBC::ODBCTest::QueryExecutorTestFile
