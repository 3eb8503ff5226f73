#include "TestDSIDriver/TestStatement.h"

#include "DSI/Client/DSIMetadataSource.h"
#include "DSI/Client/DSIOutputColumnTags.h"
#include "DSI/Client/IQueryExecutor.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SQLState.h"
#include "TestDSIDriver/TestDSIDriverControl.h"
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

TestDataEngine::TestDataEngine(DSI::IStatement* in_statement) : DSIDataEngine(in_statement) {}

AutoPtr<DSI::DSIMetadataSource>
TestDataEngine::MakeNewMetadataTable(DSI::DSIMetadataTableID in_tableId,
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
