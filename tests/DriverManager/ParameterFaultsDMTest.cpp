// Parameter values the driver must refuse, and refuse visibly, through the unixODBC Driver Manager: a failed
// set of a parameter array, the last data-at-execution value left with part of a character, and wide text
// whose byte length is not whole code units. The oracles are the ODBC rules: a call that posted a record
// never returns SQL_SUCCESS (a Driver Manager reads the records only after SQL_SUCCESS_WITH_INFO or
// SQL_ERROR), and a value that cannot be converted whole is not executed.

#include "DMTestSupport.h"
#include "TestDSIDriver/TestStatement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ParameterFaultsDMTestFile
{
namespace
{
using Velmo::DMTest::CallsStartingWith;
using Velmo::DMTest::CTYPES_PRELUDE;
using Velmo::DMTest::RunPythonLines;
using Velmo::TestDSIDriver::TEST_INSERT_QUERY;
using Velmo::TestUtils::OdbcTestEnvironment;

// Python: a connected statement "stmt", the insert query "sql", typed entry points, and stmt_diagnostics()
// (the statement's records, each "<SQLSTATE> <row> <message>").
const std::string STATEMENT_PRELUDE = std::string(CTYPES_PRELUDE) + R"(
assert connect('DSN=velmo') in (0, 1)
stmt = ctypes.c_void_p()
assert odbc.SQLAllocHandle(3, dbc, ctypes.byref(stmt)) == 0
sql = b')" + TEST_INSERT_QUERY + R"('
def stmt_diagnostics():
    state = ctypes.create_string_buffer(6); message = ctypes.create_string_buffer(512); native = ctypes.c_int()
    records = []
    while odbc.SQLGetDiagRec(3, stmt, len(records) + 1, state, ctypes.byref(native), message, 512, None) == 0:
        row = ctypes.c_long(0)
        odbc.SQLGetDiagField(3, stmt, len(records) + 1, -1248, ctypes.byref(row), 0, None)
        records.append(state.value.decode() + ' ' + str(row.value) + ' ' + message.value.decode())
    return records
def diag_number():
    count = ctypes.c_int(-1)
    odbc.SQLGetDiagField(3, stmt, 0, 2, ctypes.byref(count), 0, None)
    return count.value
)";

TEST(ParameterFaultsDMTest, APartlyFailedParameterArrayReportsItsErrorThroughTheDriverManager)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    const std::vector<std::string> lines = RunPythonLines(environment, STATEMENT_PRELUDE + R"(
# Three rows of SQL_C_CHAR into VARCHAR(10); row 2 has an octet length of -7.
values = ctypes.create_string_buffer(b'Ada\0\0\0\0\0\0\0Bob\0\0\0\0\0\0\0Cy\0\0\0\0\0\0\0\0', 30)
lengths = (ctypes.c_long * 3)(3, -7, 2)
statuses = (ctypes.c_ushort * 3)(9, 9, 9)
processed = ctypes.c_ulong(0)
assert odbc.SQLSetStmtAttr(stmt, 22, 3, 0) == 0                                  # SQL_ATTR_PARAMSET_SIZE
assert odbc.SQLSetStmtAttr(stmt, 20, ctypes.addressof(statuses), 0) == 0        # SQL_ATTR_PARAM_STATUS_PTR
assert odbc.SQLSetStmtAttr(stmt, 21, ctypes.addressof(processed), 0) == 0       # SQL_ATTR_PARAMS_PROCESSED_PTR
assert odbc.SQLBindParameter(stmt, 1, 1, 1, 12, 10, 0, values, 10, lengths) == 0
print(odbc.SQLExecDirect(stmt, sql, len(sql)))
print(diag_number())
for record in stmt_diagnostics():
    print(record)
print(processed.value, list(statuses))
# Every row failing: SQL_ERROR, as before.
lengths[0] = -7; lengths[2] = -7
print(odbc.SQLExecDirect(stmt, sql, len(sql)))
print(diag_number(), list(statuses))
assert odbc.SQLFreeHandle(3, stmt) == 0
assert odbc.SQLDisconnect(dbc) == 0
)");
    // SQL_SUCCESS_WITH_INFO and the record of row 2 (HY090), reachable through the Driver Manager; the
    // status array and the count as they were (SQL_PARAM_SUCCESS 0, SQL_PARAM_ERROR 5).
    EXPECT_EQ(
        (std::vector<std::string>{"1", "1", "HY090 2 [Velmo][ODBC] (10109) Invalid string or buffer length.",
                                  "3 [0, 5, 0]", "-1", "3 [5, 5, 5]"}),
        lines);
    // Rows 1 and 3 ran; of the second execution no row.
    EXPECT_EQ("QueryExecutor::Execute sets=3\n"
              "QueryExecutor::Execute set=1 1='Ada'\n"
              "QueryExecutor::Execute set=3 1='Cy'\n"
              "QueryExecutor::Execute sets=3\n",
              CallsStartingWith(environment, "QueryExecutor::Execute"));
}

TEST(ParameterFaultsDMTest, TheLastValueAtExecutionIsCheckedAsEveryEarlierOne)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    const std::vector<std::string> lines = RunPythonLines(environment, STATEMENT_PRELUDE + R"(
# Two rows of SQL_C_CHAR into WVARCHAR(20), both at execution. A value that ends inside a UTF-8 character
# cannot be converted: whether it is the first row's or the last one's, the execution fails with the same
# error and nothing runs.
tokens = ctypes.create_string_buffer(16)
indicators = (ctypes.c_long * 2)(-100, -100)
assert odbc.SQLSetStmtAttr(stmt, 22, 2, 0) == 0
assert odbc.SQLBindParameter(stmt, 1, 1, 1, -9, 20, 0, tokens, 8, indicators) == 0
asked = ctypes.c_void_p()
def run(first, second):
    results = [odbc.SQLExecDirect(stmt, sql, len(sql)), odbc.SQLParamData(stmt, ctypes.byref(asked)),
               odbc.SQLPutData(stmt, first, len(first))]
    results.append(odbc.SQLParamData(stmt, ctypes.byref(asked)))
    if results[-1] == 99:
        results += [odbc.SQLPutData(stmt, second, len(second)), odbc.SQLParamData(stmt, ctypes.byref(asked))]
    print(results, stmt_diagnostics())
run(b'ab\xc3', b'cd')
run(b'ab', b'cd\xc3')
# Both whole: the statement runs.
run(b'ab', b'c\xc3\xa9')
assert odbc.SQLFreeHandle(3, stmt) == 0
assert odbc.SQLDisconnect(dbc) == 0
)");
    const std::string flushFailed =
        "HY000 -1 [Velmo][ODBC] (10048) Converted parameter data could not be completed.";
    EXPECT_EQ((std::vector<std::string>{"[99, 99, 0, -1] ['" + flushFailed + "']",
                                        "[99, 99, 0, 99, 0, -1] ['" + flushFailed + "']",
                                        "[99, 99, 0, 99, 0, 0] []"}),
              lines);
    EXPECT_EQ("QueryExecutor::Execute set=1 1=PUSHED\n"
              "QueryExecutor::Execute set=2 1=PUSHED\n",
              CallsStartingWith(environment, "QueryExecutor::Execute set="));
}

TEST(ParameterFaultsDMTest, WideTextOfAnOddByteLengthIsRefused)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    const std::vector<std::string> lines = RunPythonLines(environment, STATEMENT_PRELUDE + R"(
# SQL_C_WCHAR (UTF-16) bound into WVARCHAR(20): byte lengths 1, 3 and 5 are no whole code units.
text = ctypes.create_string_buffer('ABC'.encode('utf-16-le'), 8)
length = ctypes.c_long(0)
assert odbc.SQLBindParameter(stmt, 1, 1, -8, -9, 20, 0, text, 8, ctypes.byref(length)) == 0
for octets in (1, 3, 5, 4):
    length.value = octets
    print(octets, odbc.SQLExecDirect(stmt, sql, len(sql)), stmt_diagnostics())
# The same as values at execution, into VARCHAR(20) and into WVARCHAR(20): pieces may split a code unit, the
# value may not, and it may not end with half of a surrogate pair. The value is checked when it ends.
asked = ctypes.c_void_p()
for sql_type, piece in ((12, b'A\0B'), (-9, b'A'), (12, b'A\0\x3d\xd8'), (12, b'A\0B\0')):
    length.value = -100
    assert odbc.SQLBindParameter(stmt, 1, 1, -8, sql_type, 20, 0, text, 8, ctypes.byref(length)) == 0
    results = [odbc.SQLExecDirect(stmt, sql, len(sql)), odbc.SQLParamData(stmt, ctypes.byref(asked)),
               odbc.SQLPutData(stmt, piece, len(piece))]
    if results[-1] == 0:
        results.append(odbc.SQLParamData(stmt, ctypes.byref(asked)))
    print(sql_type, len(piece), results, stmt_diagnostics())
assert odbc.SQLFreeHandle(3, stmt) == 0
assert odbc.SQLDisconnect(dbc) == 0
)");
    const std::string invalidLength = "HY090 1 [Velmo][ODBC] (10109) Invalid string or buffer length.";
    EXPECT_EQ(
        (std::vector<std::string>{
            "1 -1 ['" + invalidLength + "']", "3 -1 ['" + invalidLength + "']",
            "5 -1 ['" + invalidLength + "']", "4 0 []", "12 3 [99, 99, 0, -1] ['" + invalidLength + "']",
            "-9 1 [99, 99, 0, -1] ['" + invalidLength + "']",
            "12 4 [99, 99, 0, -1] ['HY000 -1 [Velmo][ODBC] (10048) Converted parameter data could not be "
            "completed.']",
            "12 4 [99, 99, 0, 0] []"}),
        lines);
    // Only the whole values ran: 'AB' bound, and 'AB' sent at execution.
    EXPECT_EQ("QueryExecutor::Execute set=1 1=0x41004200\n"
              "QueryExecutor::Execute set=1 1=PUSHED\n",
              CallsStartingWith(environment, "QueryExecutor::Execute set="));
}
} // namespace
} // namespace ParameterFaultsDMTestFile
