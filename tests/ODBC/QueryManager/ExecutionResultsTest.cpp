#include "ODBC/QueryManager/ExecutionResults.h"

#include "DSI/DSIConnProperties.h"
#include "ODBC/InputPathTestSupport.h"
#include "ODBC/QueryManager/ExecutionContext.h"
#include "ODBC/QueryManager/ParameterSetsFromAPD.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "TestDSIDriver/TestQueryExecutor.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Velmo::ODBC::ODBCTest::ExecutionResultsTestFile
{
namespace
{
using TestDSIDriver::TestExecutorResult;
using TestDSIDriver::TestExecutorScript;
using TestDSIDriver::TestQueryExecutor;

TestExecutorResult RowCount(std::int64_t in_count, std::int16_t in_code = 0)
{
    return TestExecutorResult::RowCount(in_count, in_code);
}

TestExecutorResult ResultSet()
{
    return TestExecutorResult::ResultSet({{"C1", SQL_VARCHAR, 10}});
}

class ExecutionResultsTest : public InputPathTest
{
  protected:
    // Executes the script over one parameter bound for every row of the APD's array, then takes the
    // results.
    SQLRETURN Run(const TestExecutorScript& in_script)
    {
        m_results.reset();
        m_executor = std::make_unique<TestQueryExecutor>(m_dsiConnection, in_script);
        const std::uint16_t count = in_script.m_numParams;
        m_context = std::make_shared<ExecutionContext>(
            *this, m_executor.get(), ParameterSetsFromAPD(*m_apd, 0 != count), count,
            Support::AutoPtr<ParamValueConverter>(
                new ParamValueConverter(m_dsiConnection, m_diagnostics.get())),
            nullptr);
        m_context->m_outputs.SetAPD(m_apd.get());
        m_executor->Execute(m_diagnostics.get(), &m_context->m_inputs, &m_context->m_outputs,
                            &m_context->m_statuses);
        m_results.emplace(*this);
        const SQLRETURN rc = m_results->Initialize(m_context, m_executor.get());
        m_context->m_outputs.SetAPD(nullptr);
        return rc;
    }

    // The results from the current one on: "count <n> <function code>" or "rows".
    std::vector<std::string> Walk()
    {
        std::vector<std::string> walked;
        for (DSI::IResult* result = m_results->GetCurrentResult(); nullptr != result;
             result = m_results->MoveToNextResult() ? m_results->GetCurrentResult() : nullptr)
        {
            if (DSI::RESULT_SET == result->GetResultType())
            {
                walked.push_back("rows");
                continue;
            }
            std::uint64_t count = 0;
            result->GetRowCount(count);
            walked.push_back("count " + std::to_string(count) + " " +
                             std::to_string(result->GetStatementType().GetCode()));
        }
        return walked;
    }

    void BindInputArray(SQLULEN in_rows)
    {
        SetParamSetSize(in_rows);
        Bind(1, {SQL_C_CHAR, SQL_VARCHAR, 10, m_text, 4, m_lengths, m_lengths});
    }

    void SetErrorBehaviour(std::uint32_t in_flags)
    {
        m_dsiConnection->SetProperty(DSI::DSI_CONN_ODBC_PARAMSET_EXECUTION_ERROR_BEHAVIOUR,
                                     Support::AutoPtr<Support::AttributeData>(
                                         Support::AttributeData::MakeNewUInt32AttrData(in_flags)));
    }

    void TearDown() override
    {
        m_results.reset();
        m_context.reset();
        m_executor.reset();
        InputPathTest::TearDown();
    }

    char m_text[3][4] = {"a", "b", "c"};
    SQLLEN m_lengths[3] = {SQL_NTS, SQL_NTS, SQL_NTS};
    std::unique_ptr<TestQueryExecutor> m_executor;
    std::shared_ptr<ExecutionContext> m_context;
    std::optional<ExecutionResults> m_results;
};

TEST_F(ExecutionResultsTest, LeadingZeroRowCountsDecideTheReturnCodeAndComeFirst)
{
    struct Case
    {
        const char* m_what;
        std::vector<TestExecutorResult> m_results;
        SQLRETURN m_odbc3;
        SQLRETURN m_odbc2;
        std::vector<std::string> m_walked;
    };
    const Case cases[] = {
        {"an update of no row", {RowCount(0, 82)}, SQL_NO_DATA, SQL_SUCCESS, {"count 0 82"}},
        {"zero counts, then rows",
         {RowCount(0, 82), RowCount(0, 19), ResultSet()},
         SQL_SUCCESS,
         SQL_SUCCESS,
         {"count 0 82", "count 0 19", "rows"}},
        {"a count",
         {RowCount(5, 82), RowCount(0, 19)},
         SQL_SUCCESS,
         SQL_SUCCESS,
         {"count 5 82", "count 0 19"}},
        {"no result", {}, SQL_NO_DATA, SQL_NO_DATA, {}},
    };
    for (const Case& c : cases)
    {
        for (const SQLINTEGER version : {SQL_OV_ODBC3, SQL_OV_ODBC2})
        {
            SCOPED_TRACE(std::string(c.m_what) + ", ODBC " + std::to_string(version));
            m_odbcVersion = version;
            TestExecutorScript script;
            script.m_results = c.m_results;
            EXPECT_EQ((SQL_OV_ODBC3 == version) ? c.m_odbc3 : c.m_odbc2, Run(script));
            EXPECT_EQ(c.m_walked, Walk());
            EXPECT_FALSE(m_results->MoveToNextResult());
        }
    }
}

TEST_F(ExecutionResultsTest, ExecutionsWithoutASuccessfulSetFailUnlessTheConnectionLetsThemPass)
{
    using enum DSI::DSIParameterSetStatus;
    struct Case
    {
        const char* m_what;
        SQLULEN m_rows;
        std::vector<DSI::DSIParameterSetStatus> m_statuses;
        std::uint32_t m_behaviour;
        SQLINTEGER m_version;
        SQLRETURN m_result;
    };
    const Case cases[] = {
        {"every set fails",
         3,
         {DSI_PARAM_SET_ERROR, DSI_PARAM_SET_ERROR, DSI_PARAM_SET_ERROR},
         0,
         SQL_OV_ODBC3,
         SQL_ERROR},
        {"every set fails, multi-set failures allowed",
         3,
         {DSI_PARAM_SET_ERROR, DSI_PARAM_SET_ERROR, DSI_PARAM_SET_ERROR},
         2,
         SQL_OV_ODBC3,
         SQL_SUCCESS},
        {"the one set fails", 1, {DSI_PARAM_SET_ERROR}, 0, SQL_OV_ODBC3, SQL_ERROR},
        {"the one set fails, single-set failures allowed",
         1,
         {DSI_PARAM_SET_ERROR},
         4,
         SQL_OV_ODBC3,
         SQL_SUCCESS},
        {"one of three fails", 3, {DSI_PARAM_SET_SUCCESS, DSI_PARAM_SET_ERROR}, 0, SQL_OV_ODBC3, SQL_SUCCESS},
        // ODBC: sets left unused because an earlier set's error ended the execution make it fail.
        {"one of three fails and ends the execution",
         3,
         {DSI_PARAM_SET_SUCCESS, DSI_PARAM_SET_ERROR, DSI_PARAM_SET_UNUSED},
         0,
         SQL_OV_ODBC3,
         SQL_ERROR},
        {"one of three fails and ends the execution, failures allowed",
         3,
         {DSI_PARAM_SET_SUCCESS, DSI_PARAM_SET_ERROR, DSI_PARAM_SET_UNUSED},
         6,
         SQL_OV_ODBC3,
         SQL_ERROR},
        {"the set after an unused one fails",
         3,
         {DSI_PARAM_SET_SUCCESS, DSI_PARAM_SET_UNUSED, DSI_PARAM_SET_ERROR},
         0,
         SQL_OV_ODBC3,
         SQL_SUCCESS},
        {"one of three fails in ODBC 2",
         3,
         {DSI_PARAM_SET_SUCCESS, DSI_PARAM_SET_ERROR},
         0,
         SQL_OV_ODBC2,
         SQL_ERROR},
        {"every set left unused",
         2,
         {DSI_PARAM_SET_UNUSED, DSI_PARAM_SET_UNUSED},
         0,
         SQL_OV_ODBC3,
         SQL_ERROR},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_what);
        m_odbcVersion = c.m_version;
        SetErrorBehaviour(c.m_behaviour);
        BindInputArray(c.m_rows);
        TestExecutorScript script;
        script.m_numParams = 1;
        script.m_statuses = c.m_statuses;
        script.m_results = {RowCount(1)};
        EXPECT_EQ(c.m_result, Run(script));
    }
}

TEST_F(ExecutionResultsTest, PendingResultsWriteTheProcessedCountAfterTheLastResult)
{
    SQLULEN processed = 99;
    ASSERT_EQ(SQL_SUCCESS, m_ipd->SQLSetDescFieldW(0, SQL_DESC_ROWS_PROCESSED_PTR, &processed, 0));
    BindInputArray(3);
    TestExecutorScript script;
    script.m_numParams = 1;
    script.m_results = {RowCount(2), RowCount(3)};
    script.m_completion = DSI::DSI_RESULTS_PENDING_WITH_INFO;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, Run(script));
    EXPECT_EQ(99u, processed);
    EXPECT_TRUE(m_results->MoveToNextResult());
    EXPECT_EQ(99u, processed);
    EXPECT_FALSE(m_results->MoveToNextResult());
    EXPECT_EQ(3u, processed);

    script.m_completion = DSI::DSI_RESULTS_COMPLETE;
    processed = 99;
    EXPECT_EQ(SQL_SUCCESS, Run(script));
    EXPECT_EQ(3u, processed);
}
} // namespace
} // namespace Velmo::ODBC::ODBCTest::ExecutionResultsTestFile
