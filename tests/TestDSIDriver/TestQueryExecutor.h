#pragma once
// The test DSI driver's query executor and data engine: each SQL text prepares an executor that follows a
// script given in-process (TestDataEngine::SetScript). The executor records every call worth checking in the
// call log (TestDSIDriverControl): the parameter values of each set it reads (text in quotes, other bytes in
// hex, NULL, DEFAULT, PUSHED), the pieces of pushed values, cancels; it writes a fixed value into every
// output parameter, reports the scripted status and warnings of each set, and hands out scripted results.
// Execute can be held on a latch and cancelled there (TestExecuteLatch.h).

#include "DSI/Client/IDataEngine.h"
#include "DSI/Client/IQueryExecutor.h"
#include "DSI/IConnection.h"
#include "TestDSIDriver/TestTableResult.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Velmo::TestDSIDriver
{
// One result: a row count (m_isResultSet false) or a result set over a table.
struct TestExecutorResult
{
    bool m_isResultSet = false;
    std::int64_t m_rowCount = 0;
    std::int16_t m_functionCode = 0;
    const char16_t* m_functionText = u"";
    std::vector<TestColumn> m_columns;
    std::vector<TestRow> m_rows;

    static TestExecutorResult RowCount(std::int64_t in_count, std::int16_t in_code = 0,
                                       const char16_t* in_text = u"")
    {
        TestExecutorResult result;
        result.m_rowCount = in_count;
        result.m_functionCode = in_code;
        result.m_functionText = in_text;
        return result;
    }

    static TestExecutorResult ResultSet(const std::vector<TestColumn>& in_columns,
                                        const std::vector<TestRow>& in_rows = {})
    {
        TestExecutorResult result;
        result.m_isResultSet = true;
        result.m_columns = in_columns;
        result.m_rows = in_rows;
        return result;
    }
};

// A parameter the executor describes (automatic IPD population).
struct TestParameterDescription
{
    std::int16_t m_sqlType = 12;
    std::uint64_t m_length = 0;
    DSI::DSIParameterType m_direction = DSI::DSI_PARAM_INPUT;
};

struct TestExecutorScript
{
    std::uint16_t m_numParams = 0;
    std::vector<TestParameterDescription> m_parameters;
    DSI::DSIExecutionType m_executionType = DSI::DSI_EXECUTION_CLASSIC;
    // Classic: false has the ODBC layer gather data-at-execution values and hand them over whole.
    bool m_takesPushedParamData = true;
    // The status of each set by its number (from 1); success for sets past the end.
    std::vector<DSI::DSIParameterSetStatus> m_statuses;
    // A warning (01000, the text) posted for a set number.
    std::vector<std::pair<std::uint32_t, std::string>> m_warnings;
    // Streaming: the values asked for, in order (set number, parameter number).
    std::vector<std::pair<std::uint32_t, std::uint16_t>> m_requests;
    std::vector<TestExecutorResult> m_results;
    DSI::DSIResultsCompletion m_completion = DSI::DSI_RESULTS_COMPLETE;
    // Execute throws BadDefaultParamException for set 1, parameter 1.
    bool m_throwBadDefault = false;
    // Written into every output parameter.
    std::string m_outputValue = "out";
    // The call log shows each input value with its SQL type as text (DescribeSqlValue) instead of its bytes.
    bool m_logsTypedValues = false;
    // Execute fails with this SQLSTATE and text (none when the state is empty).
    std::string m_errorState;
    std::string m_errorText;
};

class TestQueryExecutor : public DSI::IQueryExecutor
{
  public:
    TestQueryExecutor(DSI::IConnection* in_connection, const TestExecutorScript& in_script);
    ~TestQueryExecutor() override;

    void CancelExecute() override;
    void ClearCancel() override;
    DSI::IColumns* GetPrepareMetadata() override;
    void PopulateParameters(DSI::IParameterManager* in_parameterManager) override;
    void UpdateParameters(DSI::IParameterUpdater* in_parameterUpdater) override;
    void PushParamData(const DSI::DSIParameterCoordinate& in_coordinate,
                       DSI::IParameterSource& in_pushedData) override;
    void FinalizePushedParamData() override;
    void Execute(Support::IWarningListener* in_warningListener, DSI::IParameterSetIter* in_inputs,
                 DSI::IParameterSetIter* in_outputs, DSI::IParameterSetStatusSet* in_statuses) override;
    Support::AutoPtr<DSI::IResultStream> GetResultStream(DSI::DSIResultsCompletion& out_completion) override;
    DSI::IResults* GetResults() override;
    std::uint16_t GetNumParams() override { return m_script.m_numParams; }
    DSI::DSIExecutionType GetExecutionType() override { return m_script.m_executionType; }
    bool TakesPushedParamData() override { return m_script.m_takesPushedParamData; }
    bool GetNextPushedParamRequested(std::uint32_t& out_parameterSetNumber,
                                     std::uint16_t& out_parameterNumber) override;

    // How a parameter value shows in the call log; a piece of pushed data is never "PUSHED".
    static std::string Describe(DSI::IParameterSource& in_source, bool in_isPushedData);

  private:
    void MakeResults();

    DSI::IConnection* m_connection;
    TestExecutorScript m_script;
    std::size_t m_nextRequest = 0;
    std::vector<Support::AutoPtr<DSI::IResult>> m_results;
    Support::AutoPtr<TestTableResult> m_prepareMetadata;
    // Set by CancelExecute, cleared by ClearCancel; ends an Execute the latch holds (TestExecuteLatch.h).
    std::atomic<bool> m_isCanceled = false;
};

class TestDataEngine : public DSI::IDataEngine
{
  public:
    explicit TestDataEngine(DSI::IConnection* in_connection);

    // The script of an SQL text (UTF-8); a text without one prepares an executor of no parameters and one
    // row count of 0.
    static void SetScript(const std::string& in_sql, const TestExecutorScript& in_script);
    static void ClearScripts();

    Support::AutoPtr<DSI::IResult> MakeNewMetadataResult(DSI::DSIMetadataTableID in_tableId,
                                                         const std::vector<Support::Variant>& in_restrictions,
                                                         const Support::velmo_wstring& in_escapeChar,
                                                         const Support::velmo_wstring& in_identifierQuoteChar,
                                                         bool in_filterAsIdentifier) override;
    using IDataEngine::Prepare;
    Support::AutoPtr<DSI::IQueryExecutor> Prepare(const Support::velmo_wstring& in_sqlQuery) override;
    void SetDirectExecute() override;

  private:
    DSI::IConnection* m_connection;
};
} // namespace Velmo::TestDSIDriver
