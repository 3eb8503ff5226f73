#pragma once
// The test DSI driver's statement and data engine. SQLTables sees three tables (TEST_TABLES); the other
// catalog functions answer with empty results. SQL text is refused with 42000 "no script entry". The
// statement records its cursor names and cancel notices in the call log.

#include "DSI/Client/DSIDataEngine.h"
#include "DSI/DSIStatement.h"

namespace Velmo::TestDSIDriver
{
// The tables of the test data source: catalog, schema, name, type.
inline constexpr const char16_t* TEST_TABLES[][4] = {{u"cat", u"sales", u"Orders", u"TABLE"},
                                                     {u"cat", u"sales", u"Lines", u"TABLE"},
                                                     {u"cat", u"hr", u"Staff", u"VIEW"}};

class TestDataEngine : public DSI::DSIDataEngine
{
  public:
    explicit TestDataEngine(DSI::IStatement* in_statement);

    // The tables for SQLTables; no source (an empty result) for the other tables.
    Support::AutoPtr<DSI::DSIMetadataSource> MakeNewMetadataTable(
        DSI::DSIMetadataTableID in_tableId, const DSI::DSIMetadataRestrictions& in_restrictions,
        const Support::velmo_wstring& in_escapeChar, const Support::velmo_wstring& in_identifierQuoteChar,
        bool in_filterAsIdentifier) override;

    // HY000 "no script entry".
    Support::AutoPtr<DSI::IQueryExecutor> Prepare(const Support::velmo_wstring& in_sqlQuery) override;
    using DSI::DSIDataEngine::Prepare;
};

class TestStatement : public DSI::DSIStatement
{
  public:
    explicit TestStatement(DSI::IConnection* in_connection);

    Support::AutoPtr<DSI::IDataEngine> CreateDataEngine() override;
    void SetCursorName(const Support::velmo_wstring& in_cursorName) override;
    void NotifyCancel() override;
    void NotifyCancelCleared() override;
};
} // namespace Velmo::TestDSIDriver
