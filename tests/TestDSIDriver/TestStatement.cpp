#include "TestDSIDriver/TestStatement.h"

#include "DSI/Client/DSIMetadataSource.h"
#include "DSI/Client/IQueryExecutor.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SQLState.h"
#include "TestDSIDriver/TestDSIDriverControl.h"
#include "Tools/Trace.h"

namespace Velmo::TestDSIDriver
{
using namespace Support;

TestDataEngine::TestDataEngine(DSI::IStatement* in_statement) : DSIDataEngine(in_statement) {}

AutoPtr<DSI::DSIMetadataSource> TestDataEngine::MakeNewMetadataTable(DSI::DSIMetadataTableID,
                                                                     const DSI::DSIMetadataRestrictions&,
                                                                     const velmo_wstring&,
                                                                     const velmo_wstring&, bool)
{
    return AutoPtr<DSI::DSIMetadataSource>();
}

AutoPtr<DSI::IQueryExecutor> TestDataEngine::Prepare(const velmo_wstring& in_sqlQuery)
{
    TestDSIDriverControl::AppendCall("TestDataEngine::Prepare " + in_sqlQuery.GetAsUTF8());
    VELMO_THROW(ErrorException(PREFORMATTED, SQLState("42000"), 0, velmo_wstring(u"no script entry")));
}

TestStatement::TestStatement(DSI::IConnection* in_connection) : DSIStatement(in_connection) {}

AutoPtr<DSI::IDataEngine> TestStatement::CreateDataEngine()
{
    return AutoPtr<DSI::IDataEngine>(new TestDataEngine(this));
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
