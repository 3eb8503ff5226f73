#pragma once
// The test DSI driver's statement and data engine. The catalog functions read the test data source's catalog
// (TestMetadata.h): the three tables of TEST_TABLES with their columns, keys and privileges, two procedures
// and a type list. SQL text runs through the scripted query executor (TestQueryExecutor.h); the texts of
// TEST_QUERIES have built-in scripts, so that clients in other processes (isql, pyodbc) can run them. The
// statement records its cursor names and cancel notices in the call log.

#include "DSI/Client/DSIDataEngine.h"
#include "DSI/DSIStatement.h"

namespace Velmo::TestDSIDriver
{
// The tables of the test data source: catalog, schema, name, type.
inline constexpr const char16_t* TEST_TABLES[][4] = {{u"cat", u"sales", u"Orders", u"TABLE"},
                                                     {u"cat", u"sales", u"Lines", u"TABLE"},
                                                     {u"cat", u"hr", u"Staff", u"VIEW"}};

// The built-in queries: a result set with a NULL and non-ASCII text, a row count, and a row count of one
// parameter (its values are in the call log); several results, a warning, an error, a large row count.
inline constexpr const char TEST_SELECT_QUERY[] = "SELECT id, name FROM sales.Orders";
inline constexpr const char TEST_UPDATE_QUERY[] = "UPDATE sales.Orders SET name = name";
inline constexpr const char TEST_INSERT_QUERY[] = "INSERT INTO sales.Orders (name) VALUES (?)";
// A row of typed values (numbers, date/time, intervals, GUID, binary, wide text) and a row of their NULLs.
inline constexpr const char TEST_TYPES_QUERY[] = "SELECT * FROM test.Types";
// One parameter; the call log shows the SQL type and value it reaches the data source as.
inline constexpr const char TEST_PARAMETER_QUERY[] = "SELECT ?";
// Several results: a result set of ids, a row count of 4, a result set of names.
inline constexpr const char TEST_BATCH_QUERY[] =
    "SELECT id FROM sales.Orders; DELETE FROM sales.Lines; SELECT name FROM hr.Staff";
// A row count of 2 with the warning 01000 "2 names were cut to 20 characters".
inline constexpr const char TEST_WARNING_QUERY[] = "UPDATE sales.Lines SET name = name || name";
// Fails with 42S02 "Table hr.Payroll does not exist" (S0002 for an ODBC 2 application).
inline constexpr const char TEST_ERROR_QUERY[] = "SELECT * FROM hr.Payroll";
// A row count above 2^32: 5000000000.
inline constexpr const char TEST_BIG_COUNT_QUERY[] = "DELETE FROM sales.Archive";
// TEST_BULK_ROWS rows of character, bit, binary and exact numeric columns (MakeBulkValue gives each value),
// NULLs among them.
inline constexpr const char TEST_BULK_QUERY[] = "SELECT * FROM test.Bulk";
inline constexpr int TEST_BULK_ROWS = 2503;
// TEST_BULK_NUMBERS_ROWS rows of integer columns of every width, signed and unsigned, and REAL and FLOAT
// columns (MakeBulkNumbersResult), the types' bounds, NaN and the infinities and NULLs among them.
inline constexpr const char TEST_BULK_NUMBERS_QUERY[] = "SELECT * FROM test.BulkNumbers";
inline constexpr int TEST_BULK_NUMBERS_ROWS = 1503;
// TEST_ALL_TYPES_ROWS rows of one column of every SQL type 39 to 78 in the order of their codes (CHAR to
// WLONGVARCHAR, BIT, the binary types, NUMERIC, DECIMAL, the signed and unsigned integers, REAL, FLOAT,
// DOUBLE, DATE, TIME(3), TIMESTAMP(9), the thirteen intervals of leading precision 2, GUID): the first row
// all NULLs, then edge values of each type with NULLs among them.
inline constexpr const char TEST_ALL_TYPES_QUERY[] = "SELECT * FROM test.AllTypes";
inline constexpr int TEST_ALL_TYPES_ROWS = 40;

class TestStatementDataEngine : public DSI::DSIDataEngine
{
  public:
    explicit TestStatementDataEngine(DSI::IStatement* in_statement);

    // The test data source's catalog (TestMetadata.h).
    Support::AutoPtr<DSI::DSIMetadataSource> MakeNewMetadataTable(
        DSI::DSIMetadataTableID in_tableId, const DSI::DSIMetadataRestrictions& in_restrictions,
        const Support::velmo_wstring& in_escapeChar, const Support::velmo_wstring& in_identifierQuoteChar,
        bool in_filterAsIdentifier) override;

    // The built-in script of the text, else the one given in-process (TestDataEngine::SetScript).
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
