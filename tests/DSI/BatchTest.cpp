#include "DSI/BatchResult.h"
#include "DSI/Client/DSIResults.h"
#include "DSI/Client/DSIRowCountResult.h"
#include "DSI/Client/DSISimpleResultSet.h"
#include "DSI/DSIConnProperties.h"
#include "DSI/DSIDriverProperties.h"
#include "DSI/DSIException.h"
#include "DSI/DSITestSupport.h"
#include "DSI/IBatchResult.h"
#include "DSI/InterceptingWarningListener.h"
#include "Support/TypedDataWrapper/Conversions/FakeWarningListener.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace Velmo::DSI::BatchTestFile
{
namespace
{
using Support::ErrorException;
using VelmoTest::FakeWarningListener;
using VelmoTest::PostKind;

// A result of a scripted statement: a row count (-1 unknown) or a result set.
constexpr std::intptr_t RESULT_SET_MARK = -2;

// What one statement text does when a batch runs it.
struct Script
{
    std::vector<std::intptr_t> m_results = {1};
    std::uint16_t m_params = 0;
    // Warnings posted through the listener Execute is given, and while the executor is destroyed through the
    // statement's current listener.
    std::vector<std::string> m_executeWarnings;
    std::vector<std::string> m_lateWarnings;
    // Execute throws a DSIException with this key.
    std::string m_executeError;
    DSIParameterSetStatus m_status = DSI_PARAM_SET_SUCCESS;
    bool m_isStreaming = false;
};

using Scripts = std::map<std::u16string, Script>;

class EmptyResultSet : public DSISimpleResultSet
{
  public:
    bool HasRowCount() override { return false; }
    IColumns* GetSelectColumns() override { return nullptr; }

  protected:
    void DoCloseCursor() override {}
    bool MoveToNextRow() override { return false; }
};

void PostWarnings(Support::IWarningListener* in_listener, const std::vector<std::string>& in_keys)
{
    for (const std::string& key : in_keys)
        in_listener->PostWarning(Support::DIAG_GENERAL_WARNING, Support::DSI_ERROR, velmo_wstring(key), -1,
                                 -1);
}

class ScriptExecutor : public IQueryExecutor
{
  public:
    ScriptExecutor(IStatement* in_statement, const Script& in_script, std::vector<std::string>& io_calls)
        : m_statement(in_statement), m_script(in_script), m_calls(io_calls)
    {
    }
    ~ScriptExecutor() override { PostWarnings(m_statement->GetWarningListener(), m_script.m_lateWarnings); }

    void CancelExecute() override {}
    void ClearCancel() override {}
    void PopulateParameters(IParameterManager*) override {}
    void PushParamData(const DSIParameterCoordinate&, IParameterSource&) override {}
    void FinalizePushedParamData() override { m_calls.push_back("finalize"); }

    void Execute(Support::IWarningListener* in_listener, IParameterSetIter* in_inputs,
                 IParameterSetIter* in_outputs, IParameterSetStatusSet* in_statuses) override
    {
        m_calls.push_back("execute");
        // One parameter set without parameters, in and out.
        EXPECT_TRUE(in_inputs->Next());
        EXPECT_EQ(0, in_inputs->GetParameterSet()->GetNumParameters());
        EXPECT_FALSE(in_inputs->Next());
        EXPECT_EQ(1u, in_outputs->GetNumParameterSets());
        EXPECT_EQ(DSI_PARAM_SET_UNUSED, in_statuses->GetStatus(1));
        PostWarnings(in_listener, m_script.m_executeWarnings);
        if (!m_script.m_executeError.empty())
            ThrowGeneralError(velmo_wstring(m_script.m_executeError));
        in_statuses->SetStatus(1, m_script.m_status);
        for (const std::intptr_t result : m_script.m_results)
        {
            if (RESULT_SET_MARK == result)
                m_results.AddResult(AutoPtr<IResult>(new EmptyResultSet()));
            else
                m_results.AddResult(AutoPtr<IResult>(new DSISimpleRowCountResult(result)));
        }
    }

    IResults* GetResults() override { return &m_results; }
    std::uint16_t GetNumParams() override { return m_script.m_params; }
    DSIExecutionType GetExecutionType() override
    {
        return m_script.m_isStreaming ? DSI_EXECUTION_STREAMING : DSI_EXECUTION_CLASSIC;
    }
    bool GetNextPushedParamRequested(std::uint32_t&, std::uint16_t&) override
    {
        m_calls.push_back("requested");
        return false;
    }

  private:
    IStatement* m_statement;
    Script m_script;
    std::vector<std::string>& m_calls;
    DSIResults m_results;
};

class ScriptEngine : public IDataEngine
{
  public:
    ScriptEngine(IStatement* in_statement, const Scripts& in_scripts, std::vector<std::string>& io_calls)
        : m_statement(in_statement), m_scripts(in_scripts), m_calls(io_calls)
    {
    }

    AutoPtr<IResult> MakeNewMetadataResult(DSIMetadataTableID, const std::vector<Variant>&,
                                           const velmo_wstring&, const velmo_wstring&, bool) override
    {
        return AutoPtr<IResult>();
    }

    void SetDirectExecute() override { m_isDirect = true; }

    AutoPtr<IQueryExecutor> Prepare(const velmo_wstring& in_sql) override
    {
        EXPECT_TRUE(m_isDirect);
        m_calls.push_back("prepare " + in_sql.GetAsUTF8());
        const auto script = m_scripts.find(in_sql.GetAsU16String());
        if (m_scripts.end() == script)
            ThrowGeneralError(velmo_wstring(u"GenErr1"), {in_sql});
        return AutoPtr<IQueryExecutor>(new ScriptExecutor(m_statement, script->second, m_calls));
    }

  private:
    IStatement* m_statement;
    const Scripts& m_scripts;
    std::vector<std::string>& m_calls;
    bool m_isDirect = false;
};

class BatchStatement : public DSIStatement
{
  public:
    using DSIStatement::DSIStatement;
    AutoPtr<IDataEngine> CreateDataEngine() override
    {
        return AutoPtr<IDataEngine>(new ScriptEngine(this, m_scripts, m_calls));
    }
    Scripts m_scripts;
    std::vector<std::string> m_calls;
};

// Translates "x" to "native x", and refuses "bad".
class NativeConnection : public DSITest::TestConnection
{
  public:
    using TestConnection::TestConnection;
    void ToNativeSQL(const velmo_wstring& in_sql, velmo_wstring& out_native) override
    {
        if (velmo_wstring(u"bad") == in_sql)
            ThrowGeneralError(velmo_wstring(u"GenErr1"), {velmo_wstring(u"no translation")});
        out_native = velmo_wstring(u"native ") + in_sql;
    }
};

// "ROWS 5", "ROWS ?" or "ERRORS key1 key2" per entry.
std::vector<std::string> Entries(IBatchResult& io_result)
{
    std::vector<std::string> entries;
    for (DSIBatchPosition position = io_result.MoveNext(); DSI_BATCH_END != position;
         position = io_result.MoveNext())
    {
        if (DSI_BATCH_ROW_COUNT == position)
        {
            std::uint64_t count = 0;
            entries.push_back(io_result.GetCurrentRowCount(count) ? "ROWS " + std::to_string(count)
                                                                  : "ROWS ?");
            EXPECT_TRUE(io_result.GetCurrentErrors().empty());
            continue;
        }
        std::string entry = "ERRORS";
        for (const ErrorException& error : io_result.GetCurrentErrors())
            entry += " " + error.GetMessageKeyOrText().GetAsUTF8();
        entries.push_back(entry);
    }
    EXPECT_EQ(DSI_BATCH_END, io_result.MoveNext());
    return entries;
}

class BatchTest : public ::testing::Test
{
  protected:
    BatchTest() { m_statement.SetWarningListener(&m_listener); }

    std::vector<std::string> Run(std::initializer_list<const char16_t*> in_queries)
    {
        std::vector<velmo_wstring> queries;
        for (const char16_t* query : in_queries)
            queries.emplace_back(query);
        AutoPtr<IBatchResult> result = m_statement.ExecuteBatch(queries);
        EXPECT_EQ(&m_listener, m_statement.GetWarningListener());
        return Entries(*result);
    }

    void SetStopOnError(std::uint32_t in_value)
    {
        m_connection.SetProperty(DSI_CONN_STOP_ON_ERROR,
                                 AutoPtr<AttributeData>(AttributeData::MakeNewUInt32AttrData(in_value)));
    }

    // The keys the statement's own listener received, in order.
    std::vector<std::string> ListenerKeys() const
    {
        std::vector<std::string> keys;
        for (const auto& posting : m_listener.GetPostings())
            keys.push_back(posting.m_keyOrText);
        return keys;
    }

    DSITest::SettingsScope m_settings;
    DSITest::DriverScope m_driverScope;
    DSITest::TestEnvironment m_environment{&m_driverScope.Driver()};
    NativeConnection m_connection{&m_environment};
    BatchStatement m_statement{&m_connection};
    FakeWarningListener m_listener;
};

TEST_F(BatchTest, EachStatementGivesOneEntry)
{
    struct BatchCase
    {
        std::string m_name;
        Scripts m_scripts;
        std::vector<const char16_t*> m_queries;
        std::uint32_t m_stopOnError;
        std::vector<std::string> m_entries;
        std::vector<std::string> m_listenerKeys;
    };
    Script five;
    five.m_results = {5};
    Script unknown;
    unknown.m_results = {-1};
    Script zero;
    zero.m_results = {0};
    Script select;
    select.m_results = {RESULT_SET_MARK};
    Script parameter;
    parameter.m_params = 1;
    Script warned;
    warned.m_executeWarnings = {"W1", "W2"};
    Script late;
    late.m_results = {3};
    late.m_lateWarnings = {"L1", "L2"};
    Script failing;
    failing.m_executeWarnings = {"W1"};
    failing.m_executeError = "E1";
    Script none;
    none.m_results = {};
    Script two;
    two.m_results = {1, 2};
    Script unknownError;
    unknownError.m_status = DSI_PARAM_SET_ERROR;
    Script reportedError = unknownError;
    reportedError.m_executeWarnings = {"W3"};
    Script streaming;
    streaming.m_isStreaming = true;

    const std::vector<BatchCase> cases = {
        {"empty", {}, {}, 0, {}, {}},
        {"row counts",
         {{u"a", five}, {u"b", unknown}, {u"c", zero}},
         {u"a", u"b", u"c"},
         0,
         {"ROWS 5", "ROWS ?", "ROWS 0"},
         {}},
        {"a select goes on",
         {{u"a", five}, {u"s", select}},
         {u"a", u"s", u"a"},
         0,
         {"ROWS 5", "ERRORS ExecuteBatchResultSet", "ROWS 5"},
         {}},
        {"a select stops",
         {{u"a", five}, {u"s", select}},
         {u"a", u"s", u"a"},
         1,
         {"ROWS 5", "ERRORS ExecuteBatchResultSet"},
         {}},
        // Only the lowest bit of the property says stop.
        {"stop flag bit",
         {{u"s", select}},
         {u"s", u"s"},
         2,
         {"ERRORS ExecuteBatchResultSet", "ERRORS ExecuteBatchResultSet"},
         {}},
        {"parameters", {{u"p", parameter}}, {u"p"}, 0, {"ERRORS ExecuteBatchParameters"}, {}},
        {"warnings while executing",
         {{u"w", warned}, {u"a", five}},
         {u"w", u"a"},
         0,
         {"ERRORS W1 W2", "ROWS 5"},
         {}},
        {"warnings after the result", {{u"l", late}}, {u"l"}, 0, {"ROWS 3"}, {"L2", "L1"}},
        {"a failure", {{u"f", failing}}, {u"f", u"x"}, 0, {"ERRORS W1 E1", "ERRORS GenErr1"}, {}},
        {"no result", {{u"n", none}}, {u"n"}, 0, {"ERRORS ExecuteBatchNoResults"}, {}},
        {"two results", {{u"t", two}}, {u"t"}, 0, {"ERRORS ExecuteBatchMultipleResults"}, {}},
        {"an error status", {{u"u", unknownError}}, {u"u"}, 0, {"ERRORS ExecuteBatchUnknownError"}, {}},
        {"an error status with a warning", {{u"r", reportedError}}, {u"r"}, 0, {"ERRORS W3"}, {}},
        {"streaming", {{u"s", streaming}}, {u"s"}, 0, {"ROWS 1"}, {}},
    };
    for (const BatchCase& c : cases)
    {
        m_statement.m_scripts = c.m_scripts;
        m_listener.Clear();
        SetStopOnError(c.m_stopOnError);
        std::vector<velmo_wstring> queries(c.m_queries.begin(), c.m_queries.end());
        AutoPtr<IBatchResult> result = m_statement.ExecuteBatch(queries);
        EXPECT_EQ(&m_listener, m_statement.GetWarningListener()) << c.m_name;
        EXPECT_EQ(c.m_entries, Entries(*result)) << c.m_name;
        EXPECT_EQ(c.m_listenerKeys, ListenerKeys()) << c.m_name;
    }
}

TEST_F(BatchTest, StatementsRunInTheExecutorsOrder)
{
    Script streaming;
    streaming.m_isStreaming = true;
    m_statement.m_scripts = {{u"c", Script()}, {u"s", streaming}};
    EXPECT_EQ((std::vector<std::string>{"ROWS 1", "ROWS 1"}), Run({u"c", u"s"}));
    const std::vector<std::string> calls = {"prepare c", "finalize",  "execute", "prepare s",
                                            "execute",   "requested", "finalize"};
    EXPECT_EQ(calls, m_statement.m_calls);
}

TEST_F(BatchTest, TextsGoThroughTheNativeTranslationWhenTheDriverAsks)
{
    m_driverScope.Driver().SetProperty(DSI_DRIVER_TRANSLATE_TO_NATIVE_SQL,
                                       AutoPtr<AttributeData>(AttributeData::MakeNewInt32AttrData(1)));
    m_statement.m_scripts = {{u"native a", Script()}};
    EXPECT_EQ((std::vector<std::string>{"ROWS 1"}), Run({u"a"}));

    // A failure outside the statements ends the batch; the statement's listener is back in place.
    EXPECT_THROW(m_statement.ExecuteBatch({velmo_wstring(u"a"), velmo_wstring(u"bad")}), DSIException);
    EXPECT_EQ(&m_listener, m_statement.GetWarningListener());
    EXPECT_EQ((std::vector<std::string>{"ROWS 1"}), Run({u"a"}));
}

TEST_F(BatchTest, TheInterceptorKeepsWarningsOnlyWhileAttached)
{
    InterceptingWarningListener interceptor(&m_statement);
    m_listener.SetLocale("de-DE");
    const Support::SQLState custom("HY123");

    // Detached: everything goes to the statement's current listener.
    EXPECT_EQ("en-US", interceptor.GetLocale());
    interceptor.PostWarning(Support::DIAG_GENERAL_WARNING, Support::DSI_ERROR, velmo_wstring(u"D1"), -1, -1);
    EXPECT_EQ(std::vector<std::string>{"D1"}, ListenerKeys());

    interceptor.Attach();
    EXPECT_EQ(&interceptor, m_statement.GetWarningListener());
    EXPECT_EQ("de-DE", interceptor.GetLocale());
    interceptor.SetLocale("de-DE");
    interceptor.PostWarning(custom, Support::DSI_ERROR, velmo_wstring(u"A1"), {velmo_wstring(u"p")}, 4, 2);
    interceptor.PostWarning(
        ErrorException(Support::DIAG_GENERAL_ERROR, Support::DSI_ERROR, velmo_wstring(u"A2")),
        Support::DIAG_OPT_VAL_CHANGED);
    interceptor.PostWarning(Support::PREFORMATTED, custom, 7, velmo_wstring(u"ready text"), -1, -1);
    interceptor.PostError(Support::DIAG_GENERAL_ERROR, Support::DSI_ERROR, velmo_wstring(u"E1"), -1, -1);
    EXPECT_TRUE(interceptor.HasCollected());
    EXPECT_EQ((std::vector<std::string>{"D1", "E1"}), ListenerKeys());

    // Handed on as warnings, the last first, each with its own state.
    interceptor.Detach();
    EXPECT_EQ(&m_listener, m_statement.GetWarningListener());
    EXPECT_FALSE(interceptor.HasCollected());
    const auto& postings = m_listener.GetPostings();
    ASSERT_EQ(5u, postings.size());
    EXPECT_EQ("ready text", postings[2].m_keyOrText);
    EXPECT_EQ(PostKind::WARNING_EXCEPTION_STATE, postings[2].m_kind);
    EXPECT_EQ("HY123", postings[2].m_sqlState);
    EXPECT_EQ("A2", postings[3].m_keyOrText);
    EXPECT_EQ(PostKind::WARNING_EXCEPTION_DIAG, postings[3].m_kind);
    EXPECT_EQ(Support::DIAG_OPT_VAL_CHANGED, postings[3].m_diagState);
    EXPECT_EQ("A1", postings[4].m_keyOrText);
    EXPECT_EQ("HY123", postings[4].m_sqlState);
    EXPECT_EQ(std::vector<std::string>{"p"}, postings[4].m_params);
    EXPECT_EQ(4, postings[4].m_row);
    EXPECT_EQ(2, postings[4].m_column);
}

TEST(BatchResultDeathTest, MisuseIsFatal)
{
    EXPECT_DEATH(
        {
            BatchResult result(1);
            std::vector<ErrorException> errors;
            result.AddErrors(errors);
            result.Finish();
            result.MoveNext();
            std::uint64_t count = 0;
            result.GetCurrentRowCount(count);
        },
        "Assertion Failed: UNKNOWN_ROWCOUNT");
    EXPECT_DEATH(
        {
            BatchResult result(0);
            result.MoveNext();
        },
        "Assertion Failed: ADDING != m_addState");
    EXPECT_DEATH(ResultToString(3), "Invalid enum value 3");
}

using BatchDeathTest = BatchTest;

TEST_F(BatchDeathTest, ABatchNeedsTheStatementsListenerAndKeepsItsLocale)
{
    InterceptingWarningListener interceptor(&m_statement);
    m_listener.SetLocale("de-DE");
    interceptor.Attach();
    EXPECT_DEATH(interceptor.SetLocale("fr-FR"),
                 "Attempting to change statement WarningListener locale from \"de-DE\" to \"fr-FR\"");
    interceptor.Detach();

    m_statement.SetWarningListener(nullptr);
    EXPECT_DEATH(m_statement.ExecuteBatch({}), "Assertion Failed: m_wrapped");
}
} // namespace
} // namespace Velmo::DSI::BatchTestFile
