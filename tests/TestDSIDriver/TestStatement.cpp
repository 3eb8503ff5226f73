#include "TestDSIDriver/TestStatement.h"

#include "DSI/Client/DSIMetadataSource.h"
#include "DSI/Client/DSIOutputColumnTags.h"
#include "DSI/Client/IQueryExecutor.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SQLState.h"
#include "Support/TypedDataWrapper/SqlCTypeDefaults.h"
#include "TestDSIDriver/TestDSIDriverControl.h"
#include "TestDSIDriver/TestQueryExecutor.h"
#include "TestUtils/VectorMetadataSource.h"
#include "Tools/Trace.h"

namespace Velmo::TestDSIDriver
{
using namespace Support;

namespace
{
// The REMARKS column of SQLTables, known to the DSI layer only through its tables.
constexpr std::int32_t REMARKS_TAG = 4;
} // namespace

TestStatementDataEngine::TestStatementDataEngine(DSI::IStatement* in_statement) : DSIDataEngine(in_statement)
{
}

AutoPtr<DSI::DSIMetadataSource>
TestStatementDataEngine::MakeNewMetadataTable(DSI::DSIMetadataTableID in_tableId,
                                              const DSI::DSIMetadataRestrictions& in_restrictions,
                                              const velmo_wstring&, const velmo_wstring&, bool)
{
    if (DSI::DSI_TABLES_METADATA != in_tableId)
        return AutoPtr<DSI::DSIMetadataSource>();
    std::vector<TestUtils::VectorMetadataSource::Row> rows;
    for (const auto& table : TEST_TABLES)
        rows.push_back({table[0], table[1], table[2], table[3], velmo_wstring()});
    return AutoPtr<DSI::DSIMetadataSource>(
        new TestUtils::VectorMetadataSource(in_restrictions,
                                            {DSI::DSI_TAG_TABLE_CAT, DSI::DSI_TAG_TABLE_SCHEM,
                                             DSI::DSI_TAG_TABLE_NAME, DSI::DSI_TAG_TABLE_TYPE, REMARKS_TAG},
                                            std::move(rows)));
}

AutoPtr<DSI::IQueryExecutor> TestStatementDataEngine::Prepare(const velmo_wstring& in_sqlQuery)
{
    DSI::IConnection* connection = m_statement->GetParentConnection();
    const std::string sql = in_sqlQuery.GetAsUTF8();
    TestExecutorScript script;
    if (TEST_SELECT_QUERY == sql)
    {
        script.m_results.push_back(TestExecutorResult::ResultSet(
            {{"id", SQL_INTEGER}, {"name", SQL_VARCHAR, 20}},
            {{"1", "Ada"}, {"2", std::nullopt}, {"3", "J\u00fcrgen \u00c5sa"}}));
    }
    else if (TEST_UPDATE_QUERY == sql)
    {
        script.m_results.push_back(TestExecutorResult::RowCount(3));
    }
    else if (TEST_INSERT_QUERY == sql)
    {
        script.m_numParams = 1;
        script.m_parameters = {{SQL_VARCHAR, 100}};
        script.m_results.push_back(TestExecutorResult::RowCount(1));
    }
    else if (TEST_BATCH_QUERY == sql)
    {
        script.m_results = {TestExecutorResult::ResultSet({{"id", SQL_INTEGER}}, {{"1"}, {"2"}}),
                            TestExecutorResult::RowCount(4),
                            TestExecutorResult::ResultSet({{"name", SQL_VARCHAR, 20}}, {{"Zo\u00eb"}})};
    }
    else if (TEST_WARNING_QUERY == sql)
    {
        script.m_warnings = {{1, "2 names were cut to 20 characters"}};
        script.m_results.push_back(TestExecutorResult::RowCount(2));
    }
    else if (TEST_ERROR_QUERY == sql)
    {
        script.m_errorState = "42S02";
        script.m_errorText = "Table hr.Payroll does not exist";
    }
    else if (TEST_BIG_COUNT_QUERY == sql)
    {
        script.m_results.push_back(TestExecutorResult::RowCount(5000000000LL));
    }
    else
    {
        return TestDataEngine(connection).Prepare(in_sqlQuery);
    }
    TestDSIDriverControl::AppendCall("DataEngine::Prepare " + sql);
    return AutoPtr<DSI::IQueryExecutor>(new TestQueryExecutor(connection, script));
}

TestStatement::TestStatement(DSI::IConnection* in_connection) : DSIStatement(in_connection) {}

AutoPtr<DSI::IDataEngine> TestStatement::CreateDataEngine()
{
    return AutoPtr<DSI::IDataEngine>(new TestStatementDataEngine(this));
}

void TestStatement::SetCursorName(const velmo_wstring& in_cursorName)
{
    TestDSIDriverControl::AppendCall("TestStatement::SetCursorName " + in_cursorName.GetAsUTF8());
    DSIStatement::SetCursorName(in_cursorName);
}

void TestStatement::NotifyCancel()
{
    TestDSIDriverControl::AppendCall("TestStatement::NotifyCancel");
    DSIStatement::NotifyCancel();
}

void TestStatement::NotifyCancelCleared()
{
    TestDSIDriverControl::AppendCall("TestStatement::NotifyCancelCleared");
    DSIStatement::NotifyCancelCleared();
}
} // namespace Velmo::TestDSIDriver
