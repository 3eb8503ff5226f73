#include "TestDSIDriver/TestStatement.h"

#include "DSI/Client/DSIMetadataSource.h"
#include "DSI/Client/IQueryExecutor.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SQLState.h"
#include "Support/TypedDataWrapper/SqlCTypeDefaults.h"
#include "TestDSIDriver/TestDSIDriverControl.h"
#include "TestDSIDriver/TestMetadata.h"
#include "TestDSIDriver/TestQueryExecutor.h"
#include "Tools/Trace.h"

namespace Velmo::TestDSIDriver
{
using namespace Support;

TestStatementDataEngine::TestStatementDataEngine(DSI::IStatement* in_statement) : DSIDataEngine(in_statement)
{
}

AutoPtr<DSI::DSIMetadataSource>
TestStatementDataEngine::MakeNewMetadataTable(DSI::DSIMetadataTableID in_tableId,
                                              const DSI::DSIMetadataRestrictions& in_restrictions,
                                              const velmo_wstring&, const velmo_wstring&, bool)
{
    return MakeTestMetadataSource(in_tableId, in_restrictions, IsODBC3());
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
