// The catalog functions of the test driver through the unixODBC Driver Manager: isql's help lists the tables
// and the columns of one, pyodbc's catalog methods return the rows of the test data source.

#include "DMTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CatalogDMTestFile
{
namespace
{
using Velmo::DMTest::Contains;
using Velmo::DMTest::RunPythonLines;
using Velmo::TestUtils::HasSanitizerReport;
using Velmo::TestUtils::OdbcTestEnvironment;
using Velmo::TestUtils::ProcessResult;

TEST(CatalogDMTest, IsqlHelpListsTheTablesAndTheColumnsOfATable)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    const ProcessResult isql = environment.RunIsql({"-v", "-3", "velmo"}, "help\nhelp Orders\n");
    EXPECT_EQ(0, isql.m_exitCode) << isql.m_stdout << isql.m_stderr;
    EXPECT_FALSE(HasSanitizerReport(isql.m_stderr)) << isql.m_stderr;
    EXPECT_FALSE(Contains(isql.m_stdout, "[ISQL]ERROR")) << isql.m_stdout;
    // SQLTables: the headings and every table; SQLColumns: the headings and the columns of Orders only.
    for (const char* expected : {"| TABLE_CAT", "| TABLE_NAME", "| TABLE_TYPE", "| Orders", "| Lines", "| Staff",
                                 "| VIEW", "| COLUMN_NAME", "| TYPE_NAME", "| IS_NULLABLE", "| id", "| name",
                                 "| total", "| ordered_on", "| DECIMAL", "| DATE"})
        EXPECT_TRUE(Contains(isql.m_stdout, expected)) << expected << "\n" << isql.m_stdout;
    for (const char* unexpected : {"| order_id", "| staff_id"})
        EXPECT_FALSE(Contains(isql.m_stdout, unexpected)) << unexpected << "\n" << isql.m_stdout;
}

TEST(CatalogDMTest, PyodbcCatalogMethodsReturnTheRowsOfTheDataSource)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    const std::vector<std::string> lines = RunPythonLines(environment, R"(
import pyodbc
c = pyodbc.connect('DSN=velmo', autocommit=True)
cursor = c.cursor()
print([(r.table_schem, r.table_name, r.table_type) for r in cursor.tables()])
print([(r.table_name) for r in cursor.tables(tableType='VIEW')])
print([(r.column_name, r.type_name, r.column_size, r.decimal_digits, r.nullable) for r in cursor.columns(table='Orders')])
print([(r.column_name) for r in cursor.columns(table='%s', column='%\\_%')])
print([(r.type_name, r.data_type) for r in cursor.getTypeInfo()])
print([(r.type_name) for r in cursor.getTypeInfo(pyodbc.SQL_TYPE_DATE)])
print([(r.column_name, r.key_seq, r.pk_name) for r in cursor.primaryKeys('Lines')])
print([(r.index_name, r.column_name) for r in cursor.statistics('Orders', unique=True)])
print([(r.pktable_name, r.pkcolumn_name, r.fktable_name, r.fkcolumn_name) for r in cursor.foreignKeys(table='Orders')])
print([(r.procedure_schem, r.procedure_name, r.procedure_type) for r in cursor.procedures()])
print([(r.column_name, r.column_type) for r in cursor.procedureColumns(procedure='add_order')])
print([(r.column_name, r.scope) for r in cursor.rowIdColumns('Lines')])
c.close()
)");
    EXPECT_EQ((std::vector<std::string>{
                  "[('sales', 'Lines', 'TABLE'), ('sales', 'Orders', 'TABLE'), ('hr', 'Staff', 'VIEW')]",
                  "['Staff']",
                  "[('id', 'INTEGER', 10, 0, 0), ('name', 'VARCHAR', 20, None, 1), ('total', 'DECIMAL', 10, 2, 1), "
                  "('ordered_on', 'DATE', 10, None, 1)]",
                  "['order_id', 'line_no', 'shipped_at', 'ordered_on']",
                  "[('BIGINT', -5), ('DECIMAL', 3), ('INTEGER', 4), ('VARCHAR', 12), ('DATE', 91), "
                  "('TIMESTAMP', 93)]",
                  "['DATE']",
                  "[('order_id', 1, 'pk_lines'), ('line_no', 2, 'pk_lines')]",
                  "[(None, None), ('pk_orders', 'id')]",
                  "[('Orders', 'id', 'Lines', 'order_id')]",
                  "[('hr', 'hire', 1), ('sales', 'add_order', 1), ('sales', 'order_total', 2)]",
                  "[('customer', 1), ('new_id', 4)]",
                  "[('order_id', 1), ('line_no', 1)]",
              }),
              lines);
}
} // namespace
} // namespace CatalogDMTestFile
