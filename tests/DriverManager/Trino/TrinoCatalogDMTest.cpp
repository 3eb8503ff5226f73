// The catalog functions of the shipped driver against the project's test server, through unixODBC: isql's
// help (ODBC 2 and 3), pyodbc's tables(), columns() and getTypeInfo(), the SQLTables enumerations, search
// patterns and names holding quotes, with the request log showing the catalog queries sent.

#include "../DMTestSupport.h"
#include "TrinoDMSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TrinoCatalogDMTestFile
{
namespace
{
using Velmo::DMTest::CTYPES_PRELUDE;
using Velmo::TestUtils::Contains;
using Velmo::TestUtils::CountOf;
using Velmo::TestUtils::HasSanitizerReport;
using Velmo::TestUtils::ProcessResult;

// A test server (statement bodies as raw SQL) with a request log, and a DSN "trino" on it.
class TrinoCatalogDMTest : public Velmo::TrinoDM::TrinoDMTest
{
  protected:
    // in_config: settings of the server as a JSON object.
    void Start(const std::vector<std::string>& in_dsnKeys = {}, const std::string& in_config = "{}")
    {
        TrinoDMTest::Start({"--strict-body"}, in_dsnKeys);
        ASSERT_TRUE(m_server.Configure(in_config));
    }

    // A pyodbc script: "cursor" on the DSN ("connection"); show(rows) prints each row as a tuple of its first
    // n columns.
    ProcessResult Python(const std::string& in_body) const
    {
        return TrinoDMTest::Python("connection = c\n"
                                   "def show(rows, n=4):\n"
                                   "    for row in rows:\n"
                                   "        print(tuple(row)[:n])\n" +
                                   in_body);
    }
};

TEST_F(TrinoCatalogDMTest, IsqlHelpListsTablesAndColumnsInOdbc3AndOdbc2)
{
    Start();
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"-v", "-3", "trino"}, std::vector<std::string>{"-v", "trino"}})
    {
        const ProcessResult isql =
            m_environment->RunIsql(arguments, "help\nhelp all_types\nhelp big_orders\n");
        EXPECT_EQ(0, isql.m_exitCode) << isql.m_stdout;
        for (const char* expected :
             {"| memory", "| sales", "| big_orders", "| VIEW", "| customers", "| TABLE", "| SYSTEM TABLE",
              "| c_decimal_38_10", "| decimal(38,10)", "| c_timestamp_tz_3", "| timestamp(3) with time zone",
              "| c_interval_ds", "| customer_id"})
        {
            EXPECT_TRUE(Contains(isql.m_stdout, expected)) << arguments.size() << " " << expected << "\n"
                                                           << isql.m_stdout;
        }
        EXPECT_FALSE(Contains(isql.m_stdout, "[ISQL]ERROR")) << isql.m_stdout;
        EXPECT_FALSE(HasSanitizerReport(isql.m_stderr)) << isql.m_stderr;
    }
}

TEST_F(TrinoCatalogDMTest, PyodbcTablesColumnsAndTypeInfo)
{
    Start();
    const ProcessResult python = Python(
        "show(sorted(tuple(r) for r in cursor.tables(schema='sales')))\n"
        "print('views')\n"
        "show(cursor.tables(tableType='VIEW').fetchall())\n"
        "print('columns')\n"
        "show([(r.column_name, r.data_type, r.type_name, r.column_size, r.buffer_length, r.decimal_digits, "
        "r.num_prec_radix, r.nullable, r.char_octet_length, r.ordinal_position, r.is_nullable) "
        "for r in cursor.columns(table='orders', schema='sales')], 11)\n"
        "print('types')\n"
        "show([(r.type_name, r.data_type) for r in cursor.getTypeInfo()], 2)\n");
    ASSERT_EQ(0, python.m_exitCode) << python.m_stderr;
    const std::string& out = python.m_stdout;
    EXPECT_TRUE(Contains(out, "('memory', 'sales', 'big_orders', 'VIEW')\n"
                              "('memory', 'sales', 'customers', 'TABLE')\n"
                              "('memory', 'sales', 'orders', 'TABLE')\nviews\n"
                              "('memory', 'sales', 'big_orders', 'VIEW')\ncolumns\n"))
        << out;
    EXPECT_TRUE(Contains(out, "('order_id', -5, 'bigint', 19, 20, 0, 10, 0, None, 1, 'NO')\n")) << out;
    EXPECT_TRUE(Contains(out, "('amount', 3, 'decimal(12,2)', 12, 14, 2, 10, 1, None, 3, 'YES')\n")) << out;
    EXPECT_TRUE(Contains(out, "('order_date', 91, 'date', 10, 6, None, None, 1, None, 4, 'YES')\n")) << out;
    EXPECT_TRUE(Contains(out, "('status', -8, 'char(1)', 1, 1, None, None, 1, 1, 5, 'YES')\n")) << out;
    EXPECT_TRUE(Contains(out, "('note', -9, 'varchar', 2048, 2048, None, None, 1, 2048, 6, 'YES')\n")) << out;
    EXPECT_TRUE(Contains(out, "types\n")) << out;
    EXPECT_TRUE(Contains(out, "('boolean', -7)\n")) << out;
    EXPECT_TRUE(Contains(out, "('bigint', -5)\n")) << out;
    EXPECT_TRUE(Contains(out, "('varchar', -9)\n")) << out;
    EXPECT_FALSE(HasSanitizerReport(python.m_stderr)) << python.m_stderr;
}

// An empty table-type argument is no list of types (ODBC reads it as one only when it is not an empty string):
// pyodbc's tables(tableType='') and DBD::ODBC's table_info(..., '') list every table of the schema, as a NULL
// argument does; a list still selects its types.
TEST_F(TrinoCatalogDMTest, AnEmptyTableTypeListsEveryTable)
{
    Start();
    const ProcessResult python = Python("for types in (None, '', 'VIEW', 'TABLE, VIEW'):\n"
                                        "    print(sorted(r.table_name for r in cursor.tables(schema='sales', "
                                        "tableType=types)))\n");
    EXPECT_EQ(0, python.m_exitCode) << python.m_stderr;
    EXPECT_FALSE(HasSanitizerReport(python.m_stderr)) << python.m_stderr;
    const std::string all = "['big_orders', 'customers', 'orders']\n";
    EXPECT_EQ(all + all + "['big_orders']\n" + all, python.m_stdout);
    const ProcessResult perl = m_environment->Run({"perl", "-e", R"(
use strict; use warnings; use DBI;
my $dbh = DBI->connect('dbi:ODBC:DSN=trino', undef, undef, {RaiseError => 1, PrintError => 0, AutoCommit => 1});
for my $types (undef, '') {
    my $sth = $dbh->table_info(undef, 'sales', undef, $types);
    print join(',', sort map { $_->[2] } @{$sth->fetchall_arrayref}), "\n";
}
$dbh->disconnect;
)"});
    EXPECT_EQ(0, perl.m_exitCode) << perl.m_stdout << perl.m_stderr;
    EXPECT_FALSE(HasSanitizerReport(perl.m_stderr)) << perl.m_stderr;
    EXPECT_EQ("big_orders,customers,orders\nbig_orders,customers,orders\n", perl.m_stdout);
}

TEST_F(TrinoCatalogDMTest, TheEnumerationsOfSQLTables)
{
    Start({}, R"({"extra_catalogs": ["my-cat", "it's"]})");
    const ProcessResult python =
        Python("show(cursor.tables(catalog='%', schema='', table='').fetchall(), 1)\n"
               "print('schemas')\n"
               "show(cursor.tables(catalog='', schema='%', table='').fetchall(), 2)\n"
               "print('types')\n"
               "show(cursor.tables(catalog='', schema='', table='', tableType='%'), 4)\n");
    ASSERT_EQ(0, python.m_exitCode) << python.m_stderr;
    EXPECT_EQ("(\"it's\",)\n('memory',)\n('my-cat',)\n('system',)\n('tpch',)\n"
              "schemas\n"
              "(None, 'information_schema')\n"
              "(None, 'default')\n(None, 'information_schema')\n(None, 'sales')\n"
              "(None, 'information_schema')\n"
              "(None, 'information_schema')\n(None, 'jdbc')\n(None, 'runtime')\n"
              "(None, 'gen')\n(None, 'information_schema')\n(None, 'tiny')\n"
              "types\n"
              "(None, None, None, 'TABLE')\n(None, None, None, 'SYSTEM TABLE')\n(None, None, None, 'VIEW')\n",
              python.m_stdout);
    const std::string requests = ReadRequests();
    EXPECT_TRUE(Contains(requests, "\"body\": \"SHOW SCHEMAS FROM \\\"it's\\\"\"")) << requests;
    EXPECT_TRUE(Contains(requests, "\"body\": \"SHOW SCHEMAS FROM \\\"my-cat\\\"\"")) << requests;
    EXPECT_FALSE(HasSanitizerReport(python.m_stderr)) << python.m_stderr;
}

TEST_F(TrinoCatalogDMTest, PatternsEscapesAndNamesWithQuotes)
{
    Start({}, R"({"extra_catalogs": ["it's"]})");
    const ProcessResult python = Python(R"PY(
cursor.execute("""CREATE SCHEMA memory."o'brien" """)
cursor.execute("""CREATE TABLE memory."o'brien"."t""q" (a integer)""")
cursor.execute("""CREATE TABLE memory."o'brien"."txq" (b integer)""")
print('underscore')
show(cursor.tables(table='big_orde_s').fetchall())
print('percent')
show(sorted(tuple(r) for r in cursor.tables(schema='sal%', table='%orders')))
print('escaped')
show(cursor.tables(table='big\\_orders').fetchall())
show(cursor.tables(table='big\\_order\\%').fetchall())
print('quotes')
show(sorted(tuple(r) for r in cursor.tables(schema="o'brien")))
show(cursor.columns(schema="o'brien", table='t"q').fetchall())
show(cursor.tables(table="x' OR '1'='1").fetchall())
print('catalog')
show(sorted(tuple(r) for r in cursor.tables(catalog="it's")))
show(cursor.columns(catalog='nocat').fetchall())
show(cursor.tables(catalog='nocat').fetchall())
)PY");
    ASSERT_EQ(0, python.m_exitCode) << python.m_stderr;
    EXPECT_EQ("underscore\n('memory', 'sales', 'big_orders', 'VIEW')\n"
              "percent\n('memory', 'sales', 'big_orders', 'VIEW')\n('memory', 'sales', 'orders', 'TABLE')\n"
              "escaped\n('memory', 'sales', 'big_orders', 'VIEW')\n"
              "quotes\n('memory', \"o'brien\", 't\"q', 'TABLE')\n('memory', \"o'brien\", 'txq', 'TABLE')\n"
              "('memory', \"o'brien\", 't\"q', 'a')\n"
              "catalog\n"
              "(\"it's\", 'information_schema', 'columns', 'SYSTEM TABLE')\n"
              "(\"it's\", 'information_schema', 'schemata', 'SYSTEM TABLE')\n"
              "(\"it's\", 'information_schema', 'tables', 'SYSTEM TABLE')\n",
              python.m_stdout);
    const std::string requests = ReadRequests();
    EXPECT_TRUE(Contains(requests, "WHERE TABLE_SCHEMA='o''brien'")) << requests;
    EXPECT_TRUE(Contains(requests, "TABLE_NAME='t\\\"q'")) << requests;
    EXPECT_TRUE(Contains(requests, "TABLE_NAME='x'' OR ''1''=''1'")) << requests;
    EXPECT_TRUE(Contains(requests, "select * from \\\"it's\\\".\\\"information_schema\\\".\\\"tables\\\""))
        << requests;
    EXPECT_FALSE(HasSanitizerReport(python.m_stderr)) << python.m_stderr;
}

// With SQL_ATTR_METADATA_ID on, a quoted name is an identifier in which a doubled quote stands for one: it
// finds the table whose name holds the quote, not the one named by the text before it.
TEST_F(TrinoCatalogDMTest, IdentifierArgumentsReadADoubledQuoteAsOneQuote)
{
    Start();
    const ProcessResult python = Python(R"PY(
cursor.execute('CREATE TABLE memory.default."e2 q""t" (a integer)')
cursor.execute('CREATE TABLE memory.default."e2 q" (b integer)')
connection.set_attr(10014, 1)
ids = connection.cursor()
show(ids.tables(catalog='memory', schema='default', table='"e2 q""t"').fetchall())
show(ids.columns(catalog='memory', schema='default', table='"e2 q""t"', column='a').fetchall())
show(ids.tables(catalog='memory', schema='default', table='"e2 q"').fetchall())
show(ids.tables(catalog='memory', schema='default', table='"""e2"""').fetchall())
)PY");
    ASSERT_EQ(0, python.m_exitCode) << python.m_stderr;
    EXPECT_EQ("('memory', 'default', 'e2 q\"t', 'TABLE')\n('memory', 'default', 'e2 q\"t', 'a')\n"
              "('memory', 'default', 'e2 q', 'TABLE')\n",
              python.m_stdout);
    const std::string requests = ReadRequests();
    EXPECT_TRUE(Contains(requests, "TABLE_NAME='e2 q\\\"t'")) << requests;
    EXPECT_TRUE(Contains(requests, "TABLE_NAME='\\\"e2\\\"'")) << requests;
    EXPECT_FALSE(HasSanitizerReport(python.m_stderr)) << python.m_stderr;
}

TEST_F(TrinoCatalogDMTest, OneCatalogOnlyNeedsTheConnectionsCatalogAndTheSystemCatalogAnswersToo)
{
    Start({"AllowMetadataFromMultipleCatalogs=0", "Catalog=memory", "UseSystemCatalogForMetadata=1"});
    const ProcessResult python =
        Python("show(cursor.tables(schema='sales').fetchall())\n"
               "print('schemas')\n"
               "show(cursor.tables(catalog='', schema='%', table='').fetchall(), 2)\n");
    ASSERT_EQ(0, python.m_exitCode) << python.m_stderr;
    EXPECT_EQ("('memory', 'sales', 'customers', 'TABLE')\n('memory', 'sales', 'orders', 'TABLE')\n"
              "('memory', 'sales', 'big_orders', 'VIEW')\n"
              "schemas\n(None, 'default')\n(None, 'information_schema')\n(None, 'sales')\n",
              python.m_stdout);
    const std::string requests = ReadRequests();
    EXPECT_TRUE(
        Contains(requests, "FROM system.jdbc.tables WHERE TABLE_CAT='memory' AND TABLE_SCHEM='sales'"))
        << requests;
    EXPECT_TRUE(Contains(requests, "\"body\": \"SHOW SCHEMAS FROM \\\"memory\\\"\"")) << requests;
    EXPECT_FALSE(HasSanitizerReport(python.m_stderr)) << python.m_stderr;
}
// An ODBC 2 application (through ctypes, with SQL_OV_ODBC2): SQLColumns gives the ODBC 2 date and time
// codes, as do SQLGetTypeInfo's date-time rows; SQLTables gives its rows.
TEST_F(TrinoCatalogDMTest, AnOdbc2ApplicationGetsTheOdbc2Codes)
{
    Start();
    const ProcessResult python = m_environment->RunPython(R"PY(
import ctypes
odbc = ctypes.CDLL('libodbc.so.2')
env = ctypes.c_void_p(); dbc = ctypes.c_void_p()
assert odbc.SQLAllocHandle(1, None, ctypes.byref(env)) == 0
assert odbc.SQLSetEnvAttr(env, 200, ctypes.c_void_p(2), 0) == 0
assert odbc.SQLAllocHandle(2, env, ctypes.byref(dbc)) == 0
assert odbc.SQLDriverConnect(dbc, None, b'DSN=trino', -3, None, 0, None, 0) in (0, 1)
def rows(call, columns):
    stmt = ctypes.c_void_p()
    assert odbc.SQLAllocHandle(3, dbc, ctypes.byref(stmt)) == 0
    assert call(stmt) == 0
    out = []
    buffer = ctypes.create_string_buffer(256); length = ctypes.c_long()
    while odbc.SQLFetch(stmt) == 0:
        row = []
        for column in columns:
            odbc.SQLGetData(stmt, column, 1, buffer, 256, ctypes.byref(length))
            row.append(None if length.value == -1 else buffer.value.decode())
        out.append(tuple(row))
    odbc.SQLFreeHandle(3, stmt)
    return out
types = rows(lambda s: odbc.SQLGetTypeInfo(s, 0), [1, 2])
print(sorted(t for t in types if t[0] in ('date', 'time', 'timestamp')))
columns = rows(lambda s: odbc.SQLColumns(s, None, 0, b'default', 7, b'all_types', 9, b'c_%', 3), [4, 5])
print([c for c in columns if c[0] in ('c_date', 'c_time_3', 'c_timestamp_3', 'c_bigint')])
print(rows(lambda s: odbc.SQLTables(s, None, 0, b'sales', 5, None, 0, b'VIEW', 4), [3, 4]))
)PY");
    ASSERT_EQ(0, python.m_exitCode) << python.m_stderr;
    EXPECT_EQ("[('date', '9'), ('time', '10'), ('timestamp', '11')]\n"
              "[('c_bigint', '-5'), ('c_date', '9'), ('c_time_3', '10'), ('c_timestamp_3', '11')]\n"
              "[('big_orders', 'VIEW')]\n",
              python.m_stdout);
    EXPECT_FALSE(HasSanitizerReport(python.m_stderr)) << python.m_stderr;
}

// SQLGetTypeInfo answers SQL_ALL_TYPES and every SQL type code of ODBC (rows for the types the server has, an
// empty result for the others) and refuses any other number with HY004; the statement is usable after it.
TEST_F(TrinoCatalogDMTest, SQLGetTypeInfoRefusesANumberThatIsNoSqlType)
{
    Start();
    const ProcessResult python = m_environment->RunPython(std::string(CTYPES_PRELUDE) + R"PY(
assert connect('DSN=trino') in (0, 1)
stmt = ctypes.c_void_p()
assert odbc.SQLAllocHandle(3, dbc, ctypes.byref(stmt)) == 0
def state():
    text = ctypes.create_string_buffer(6); message = ctypes.create_string_buffer(512); native = ctypes.c_int()
    odbc.SQLGetDiagRec(3, stmt, 1, text, ctypes.byref(native), message, 512, None)
    return text.value.decode()
# SQL_ALL_TYPES, SQL_BIGINT, SQL_TYPE_DATE, SQL_GUID, SQL_INTERVAL_DAY_TO_SECOND, then numbers of no type.
for code in (0, -5, 91, -11, 110, 12345, -12345, 114, 90):
    odbc.SQLFreeStmt(stmt, 0)
    rc = odbc.SQLGetTypeInfo(stmt, ctypes.c_short(code))
    rows = 0
    if rc == 0:
        while odbc.SQLFetch(stmt) == 0:
            rows += 1
    print(code, rc, state() if rc == -1 else ('rows' if rows else 'none'))
)PY");
    ASSERT_EQ(0, python.m_exitCode) << python.m_stderr;
    EXPECT_EQ("0 0 rows\n-5 0 rows\n91 0 rows\n-11 0 none\n110 0 rows\n12345 -1 HY004\n-12345 -1 HY004\n"
              "114 -1 HY004\n90 -1 HY004\n",
              python.m_stdout);
    EXPECT_FALSE(HasSanitizerReport(python.m_stderr)) << python.m_stderr;
}
} // namespace
} // namespace TrinoCatalogDMTestFile
