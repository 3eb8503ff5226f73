#include "TestDSIDriver/TestQueryExecutor.h"

#include "TestDSIDriver/TestDriver.h"

#include "DSI/Client/DSIRowCountResult.h"
#include "DSI/DSICallbackExceptions.h"
#include "DSI/DSIException.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/Conversions/IWarningListener.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "TestDSIDriver/TestDSIDriverControl.h"
#include "TestDSIDriver/TestSqlValues.h"
#include "TestDSIDriver/TestExecuteLatch.h"

#include <cstring>
#include <mutex>
#include <sstream>

namespace Velmo::TestDSIDriver
{
using namespace Support;

namespace
{
std::mutex& GetScriptLock()
{
    static std::mutex lock;
    return lock;
}

std::map<std::string, TestExecutorScript>& GetScripts()
{
    static std::map<std::string, TestExecutorScript> scripts;
    return scripts;
}

std::string DescribeBytes(const void* in_data, std::uint32_t in_length)
{
    const auto* bytes = static_cast<const unsigned char*>(in_data);
    bool isText = true;
    for (std::uint32_t i = 0; i < in_length; ++i)
        isText = isText && (bytes[i] >= 0x20) && (bytes[i] < 0x7F);
    if (isText)
        return "'" + std::string(static_cast<const char*>(in_data), in_length) + "'";
    static constexpr char DIGITS[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (std::uint32_t i = 0; i < in_length; ++i)
    {
        text.push_back(DIGITS[bytes[i] >> 4]);
        text.push_back(DIGITS[bytes[i] & 0x0F]);
    }
    return text;
}

// A row count with the dynamic function of the script.
class TestRowCountResult final : public DSI::DSISimpleRowCountResult
{
  public:
    TestRowCountResult(std::int64_t in_rowCount, std::int16_t in_code, const char16_t* in_text)
        : DSISimpleRowCountResult(static_cast<std::intptr_t>(in_rowCount)), m_type(in_code, in_text)
    {
    }
    const DSI::DSIStatementType& GetStatementType() override { return m_type; }

  private:
    DSI::DSIStatementType m_type;
};

class TestResultStream final : public DSI::IResultStream
{
  public:
    explicit TestResultStream(std::vector<AutoPtr<DSI::IResult>>& in_results) : m_results(in_results) {}

    bool GetResultCount(std::uint64_t& out_count) override
    {
        out_count = m_results.size();
        return true;
    }
    bool GetCurrentResultTag(std::int32_t&) override { return false; }
    DSI::IResult* GetNextResult(IWarningListener*, DSI::IParameterSetIter*,
                                DSI::IParameterSetStatusSet*) override
    {
        if (m_next >= m_results.size())
        {
            m_next = m_results.size();
            return nullptr;
        }
        return m_results[m_next++].Get();
    }

  private:
    std::vector<AutoPtr<DSI::IResult>>& m_results;
    std::size_t m_next = 0;
};
} // namespace

TestQueryExecutor::TestQueryExecutor(DSI::IConnection* in_connection, const TestExecutorScript& in_script)
    : m_connection(in_connection), m_script(in_script)
{
    if (!m_script.m_results.empty() && m_script.m_results.front().m_isResultSet)
        m_prepareMetadata = AutoPtr<TestTableResult>(
            new TestTableResult(m_connection, m_script.m_results.front().m_columns, {}));
}

TestQueryExecutor::~TestQueryExecutor() = default;

std::string TestQueryExecutor::Describe(DSI::IParameterSource& in_source, bool in_isPushedData)
{
    if (!in_isPushedData && in_source.IsPushedValue())
        return "PUSHED";
    if (in_source.IsInputDefaultValue())
        return "DEFAULT";
    if (in_source.IsNull())
        return "NULL";
    std::uint32_t length = 0;
    const void* data = in_source.GetInputData(length);
    return DescribeBytes(data, length);
}

void TestQueryExecutor::CancelExecute()
{
    TestDSIDriverControl::AppendCall("QueryExecutor::CancelExecute");
    m_isCanceled = true;
    TestExecuteLatch::WakeUp();
}

void TestQueryExecutor::ClearCancel()
{
    TestDSIDriverControl::AppendCall("QueryExecutor::ClearCancel");
    m_isCanceled = false;
}

DSI::IColumns* TestQueryExecutor::GetPrepareMetadata()
{
    return m_prepareMetadata.IsNull() ? nullptr : m_prepareMetadata->GetSelectColumns();
}

void TestQueryExecutor::PopulateParameters(DSI::IParameterManager* in_parameterManager)
{
    TestDSIDriverControl::AppendCall("QueryExecutor::PopulateParameters");
    for (std::size_t i = 0; i < m_script.m_parameters.size(); ++i)
    {
        const TestParameterDescription& description = m_script.m_parameters[i];
        DSI::IParameterSource* source =
            in_parameterManager->RegisterParameter(static_cast<std::uint16_t>(i + 1));
        source->SetSQLType(description.m_sqlType);
        source->SetLength(description.m_length);
        source->SetParameterType(description.m_direction);
    }
}

void TestQueryExecutor::UpdateParameters(DSI::IParameterUpdater*)
{
    TestDSIDriverControl::AppendCall("QueryExecutor::UpdateParameters");
}

void TestQueryExecutor::PushParamData(const DSI::DSIParameterCoordinate& in_coordinate,
                                      DSI::IParameterSource& in_pushedData)
{
    std::ostringstream line;
    line << "QueryExecutor::PushParamData set=" << in_coordinate.m_parameterSetNumber
         << " param=" << in_coordinate.m_parameterNumber << " " << Describe(in_pushedData, true);
    TestDSIDriverControl::AppendCall(line.str());
}

void TestQueryExecutor::FinalizePushedParamData()
{
    TestDSIDriverControl::AppendCall("QueryExecutor::FinalizePushedParamData");
}

bool TestQueryExecutor::GetNextPushedParamRequested(std::uint32_t& out_parameterSetNumber,
                                                    std::uint16_t& out_parameterNumber)
{
    if (m_nextRequest >= m_script.m_requests.size())
        return false;
    out_parameterSetNumber = m_script.m_requests[m_nextRequest].first;
    out_parameterNumber = m_script.m_requests[m_nextRequest].second;
    ++m_nextRequest;
    return true;
}

void TestQueryExecutor::Execute(IWarningListener* in_warningListener, DSI::IParameterSetIter* in_inputs,
                                DSI::IParameterSetIter* in_outputs, DSI::IParameterSetStatusSet* in_statuses)
{
    TestDSIDriverControl::AppendCall("QueryExecutor::Execute sets=" +
                                     std::to_string(in_statuses->GetNumParameterSets()));
    if (TestExecuteLatch::Pass(m_isCanceled))
        throw DSI::OperationCanceledException(ODBC_ERROR, velmo_wstring(u"OperationCanceled"));
    if (m_script.m_throwBadDefault)
        throw DSI::BadDefaultParamException(ODBC_ERROR, u"WriteToDefaultParam", 1, 1);
    if (!m_script.m_errorState.empty())
        throw ErrorException(PreformattedTag(), SQLState(m_script.m_errorState.c_str()), 9,
                             velmo_wstring(m_script.m_errorText));
    for (;;)
    {
        std::uint32_t set = 0;
        try
        {
            if (!in_inputs->Next())
                break;
            set = in_inputs->GetCurrentParameterSetNumber();
            std::vector<DSI::IParameterSource*> sources;
            in_inputs->GetParameterSet()->GetParameters(sources);
            std::ostringstream line;
            line << "QueryExecutor::Execute set=" << set;
            for (DSI::IParameterSource* source : sources)
            {
                const bool isTyped =
                    m_script.m_logsTypedValues && !source->IsPushedValue() && !source->IsInputDefaultValue();
                line << " " << source->GetParameterNumber() << "="
                     << (isTyped ? DescribeSqlValue(*source->GetInputSqlData()) : Describe(*source, false));
            }
            TestDSIDriverControl::AppendCall(line.str());
        }
        catch (const ErrorException& e)
        {
            set = in_inputs->GetCurrentParameterSetNumber();
            in_warningListener->PostError(e);
            in_statuses->SetStatus(set, DSI::DSI_PARAM_SET_ERROR);
            in_outputs->Next();
            continue;
        }
        if (in_outputs->Next())
        {
            std::vector<DSI::IParameterSource*> outputs;
            in_outputs->GetParameterSet()->GetParameters(outputs);
            for (DSI::IParameterSource* output : outputs)
            {
                SqlData* value = output->GetSqlDataForOutput();
                value->SetNull(false);
                value->SetLength(static_cast<std::uint32_t>(m_script.m_outputValue.size()));
                std::memcpy(value->GetBuffer(), m_script.m_outputValue.data(), m_script.m_outputValue.size());
            }
        }
        for (const auto& [warningSet, text] : m_script.m_warnings)
        {
            if (warningSet == set)
                in_warningListener->PostWarning(PreformattedTag(), SQLState("01000"), 7, velmo_wstring(text),
                                                static_cast<velmo_row_t>(set), -1);
        }
        const DSI::DSIParameterSetStatus status =
            (set <= m_script.m_statuses.size()) ? m_script.m_statuses[set - 1] : DSI::DSI_PARAM_SET_SUCCESS;
        if (DSI::DSI_PARAM_SET_ERROR == status)
            in_warningListener->PostError(PreformattedTag(), SQLState("22012"), 8,
                                          velmo_wstring("set " + std::to_string(set) + " failed"),
                                          static_cast<velmo_row_t>(set), -1);
        in_statuses->SetStatus(set, status);
    }
    in_outputs->Next();
    MakeResults();
}

void TestQueryExecutor::MakeResults()
{
    m_results.clear();
    for (const TestExecutorResult& result : m_script.m_results)
    {
        if (result.m_isResultSet)
        {
            AutoPtr<TestTableResult> table(
                new TestTableResult(m_connection, result.m_columns, result.m_rows));
            // The connection key BulkSegments makes the result sets offer column-wise delivery.
            if (const TestConnection* connection = dynamic_cast<const TestConnection*>(m_connection))
            {
                if (0 != connection->GetBulkSegmentRows())
                    table->SetSupportsBulkFetch(true, connection->GetBulkSegmentRows(),
                                                connection->IsBulkStrided());
            }
            m_results.push_back(AutoPtr<DSI::IResult>(std::move(table)));
        }
        else
            m_results.push_back(AutoPtr<DSI::IResult>(
                new TestRowCountResult(result.m_rowCount, result.m_functionCode, result.m_functionText)));
    }
}

AutoPtr<DSI::IResultStream> TestQueryExecutor::GetResultStream(DSI::DSIResultsCompletion& out_completion)
{
    out_completion = m_script.m_completion;
    return AutoPtr<DSI::IResultStream>(new TestResultStream(m_results));
}

DSI::IResults* TestQueryExecutor::GetResults()
{
    DSI::ThrowGeneralError(velmo_wstring(u"FuncNotSupported"));
}

TestDataEngine::TestDataEngine(DSI::IConnection* in_connection) : m_connection(in_connection) {}

void TestDataEngine::SetScript(const std::string& in_sql, const TestExecutorScript& in_script)
{
    std::lock_guard<std::mutex> lock(GetScriptLock());
    GetScripts()[in_sql] = in_script;
}

void TestDataEngine::ClearScripts()
{
    std::lock_guard<std::mutex> lock(GetScriptLock());
    GetScripts().clear();
}

AutoPtr<DSI::IResult> TestDataEngine::MakeNewMetadataResult(DSI::DSIMetadataTableID,
                                                            const std::vector<Variant>&, const velmo_wstring&,
                                                            const velmo_wstring&, bool)
{
    DSI::ThrowGeneralError(velmo_wstring(u"FuncNotSupported"));
}

AutoPtr<DSI::IQueryExecutor> TestDataEngine::Prepare(const velmo_wstring& in_sqlQuery)
{
    const std::string sql = in_sqlQuery.GetAsUTF8();
    TestDSIDriverControl::AppendCall("DataEngine::Prepare " + sql);
    TestExecutorScript script;
    script.m_results.push_back({});
    {
        std::lock_guard<std::mutex> lock(GetScriptLock());
        const auto found = GetScripts().find(sql);
        if (GetScripts().end() != found)
            script = found->second;
    }
    return AutoPtr<DSI::IQueryExecutor>(new TestQueryExecutor(m_connection, script));
}

void TestDataEngine::SetDirectExecute()
{
    TestDSIDriverControl::AppendCall("DataEngine::SetDirectExecute");
}
} // namespace Velmo::TestDSIDriver
