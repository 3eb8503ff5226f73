// Arrays of parameters and row sets through the unixODBC Driver Manager, bound row-wise by real clients whose
// row structures put length and indicator cells at any byte offset: pyodbc's fast executemany sends all rows
// in one execution, and a ctypes client fetches a row set into packed rows.

#include "DMTestSupport.h"
#include "TestDSIDriver/TestStatement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ParameterArrayDMTestFile
{
namespace
{
using Velmo::DMTest::CallsStartingWith;
using Velmo::DMTest::CTYPES_PRELUDE;
using Velmo::DMTest::RunPythonLines;
using Velmo::TestDSIDriver::TEST_INSERT_QUERY;
using Velmo::TestDSIDriver::TEST_SELECT_QUERY;
using Velmo::TestUtils::OdbcTestEnvironment;

TEST(ParameterArrayDMTest, PyodbcFastExecutemanySendsEveryRowInOneExecution)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    const std::vector<std::string> lines = RunPythonLines(environment, std::string(R"(
import pyodbc
c = pyodbc.connect('DSN=velmo', autocommit=True)
cursor = c.cursor()
cursor.fast_executemany = True
cursor.executemany(')") + TEST_INSERT_QUERY + R"(', [('Ada',), (None,), ('B\u00e9a',), ('Cyrille',)])
print('done')
c.close()
)");
    EXPECT_EQ((std::vector<std::string>{"done"}), lines);
    // One execution with the four sets. pyodbc binds the values as SQL_C_WCHAR into the parameter's
    // VARCHAR type (the test driver describes no parameters), so they arrive as UTF-8. Its rows are 518 bytes
    // long, the length/indicator cell after the value: cells at no 8-byte boundary.
    const std::string executions = CallsStartingWith(environment, "QueryExecutor::Execute");
    EXPECT_EQ("QueryExecutor::Execute sets=4\n"
              "QueryExecutor::Execute set=1 1='Ada'\n"
              "QueryExecutor::Execute set=2 1=NULL\n"
              "QueryExecutor::Execute set=3 1=0x42C3A961\n"
              "QueryExecutor::Execute set=4 1='Cyrille'\n",
              executions);
}

TEST(ParameterArrayDMTest, ACtypesClientFetchesARowSetIntoPackedRows)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    const std::vector<std::string> lines = RunPythonLines(environment, std::string(CTYPES_PRELUDE) + R"(
assert connect('DSN=velmo') in (0, 1)
stmt = ctypes.c_void_p()
assert odbc.SQLAllocHandle(3, dbc, ctypes.byref(stmt)) == 0
# A packed row: every cell after the first byte sits at an odd offset.
class Row(ctypes.Structure):
    _pack_ = 1
    _fields_ = [('pad', ctypes.c_char), ('id', ctypes.c_int), ('idCell', ctypes.c_ssize_t),
                ('name', ctypes.c_char * 16), ('nameCell', ctypes.c_ssize_t)]
class Counts(ctypes.Structure):
    _pack_ = 1
    _fields_ = [('pad', ctypes.c_char), ('status', ctypes.c_ushort * 4), ('fetched', ctypes.c_size_t)]
rows = (Row * 4)()
counts = Counts()
assert odbc.SQLSetStmtAttr(stmt, 5, ctypes.sizeof(Row), 0) == 0         # SQL_ATTR_ROW_BIND_TYPE
assert odbc.SQLSetStmtAttr(stmt, 27, 4, 0) == 0                          # SQL_ATTR_ROW_ARRAY_SIZE
assert odbc.SQLSetStmtAttr(stmt, 25, ctypes.addressof(counts) + Counts.status.offset, 0) == 0
assert odbc.SQLSetStmtAttr(stmt, 26, ctypes.addressof(counts) + Counts.fetched.offset, 0) == 0
odbc.SQLBindCol.argtypes = [ctypes.c_void_p, ctypes.c_ushort, ctypes.c_short, ctypes.c_void_p,
                            ctypes.c_ssize_t, ctypes.c_void_p]
base = ctypes.addressof(rows)
assert odbc.SQLBindCol(stmt, 1, 4, base + Row.id.offset, 0, base + Row.idCell.offset) == 0
assert odbc.SQLBindCol(stmt, 2, 1, base + Row.name.offset, 16, base + Row.nameCell.offset) == 0
assert odbc.SQLExecDirect(stmt, b')" + TEST_SELECT_QUERY + R"(', -3) == 0
print(odbc.SQLFetchScroll(stmt, 1, 0))
print(counts.fetched, list(counts.status))
for row in rows[:3]:
    print(row.id, row.idCell, row.nameCell, row.name.decode() if row.nameCell >= 0 else None)
print(odbc.SQLFetchScroll(stmt, 1, 0))
odbc.SQLFreeHandle(3, stmt)
odbc.SQLDisconnect(dbc)
)");
    EXPECT_EQ((std::vector<std::string>{"0", "3 [0, 0, 0, 3]", "1 4 3 Ada", "2 4 -1 None",
                                        "3 4 12 J\u00fcrgen \u00c5sa", "100"}),
              lines);
}
} // namespace
} // namespace ParameterArrayDMTestFile
