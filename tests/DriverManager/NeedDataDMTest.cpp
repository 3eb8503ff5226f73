// A data-at-execution parameter through the unixODBC Driver Manager: a ctypes client binds it, executes,
// names it with SQLParamData and sends its value in pieces with SQLPutData; SQLCancel in the middle ends the
// dialogue and the statement runs again.

#include "DMTestSupport.h"
#include "TestDSIDriver/TestStatement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace NeedDataDMTestFile
{
namespace
{
using Velmo::DMTest::CallsStartingWith;
using Velmo::DMTest::CTYPES_PRELUDE;
using Velmo::DMTest::RunPythonLines;
using Velmo::TestDSIDriver::TEST_INSERT_QUERY;
using Velmo::TestUtils::OdbcTestEnvironment;

TEST(NeedDataDMTest, AValueSentInPiecesReachesTheDataSource)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    const std::vector<std::string> lines = RunPythonLines(environment, std::string(CTYPES_PRELUDE) + R"(
print(connect('DSN=velmo'))
stmt = ctypes.c_void_p()
assert odbc.SQLAllocHandle(3, dbc, ctypes.byref(stmt)) == 0
# SQL_C_CHAR into SQL_VARCHAR(100), value at execution; the data pointer is the application's token.
indicator = ctypes.c_long(-100)  # SQL_LEN_DATA_AT_EXEC(0)
token = ctypes.c_void_p(0x5eed)
print(odbc.SQLBindParameter(stmt, ctypes.c_ushort(1), ctypes.c_short(1), ctypes.c_short(1), ctypes.c_short(12),
                            ctypes.c_ulong(100), ctypes.c_short(0), token, ctypes.c_long(0),
                            ctypes.byref(indicator)))
sql = b')" + TEST_INSERT_QUERY + R"('
asked = ctypes.c_void_p()
def put(pieces):
    print(odbc.SQLParamData(stmt, ctypes.byref(asked)), hex(asked.value))
    for piece in pieces:
        print(odbc.SQLPutData(stmt, ctypes.c_char_p(piece), ctypes.c_long(len(piece))))
    print(odbc.SQLParamData(stmt, ctypes.byref(asked)))
    count = ctypes.c_long(-1)
    print(odbc.SQLRowCount(stmt, ctypes.byref(count)), count.value)
print(odbc.SQLExecDirect(stmt, sql, len(sql)))
put([b'Ada ', b'Love', b'lace'])
# Cancelled after the first piece: nothing executes, and the next execution starts afresh.
print(odbc.SQLExecDirect(stmt, sql, len(sql)))
print(odbc.SQLParamData(stmt, ctypes.byref(asked)))
print(odbc.SQLPutData(stmt, ctypes.c_char_p(b'lost'), ctypes.c_long(4)))
print(odbc.SQLCancel(stmt))
print(odbc.SQLExecDirect(stmt, sql, len(sql)))
put([b'Grace'])
assert odbc.SQLFreeHandle(3, stmt) == 0
assert odbc.SQLDisconnect(dbc) == 0
)");
    EXPECT_EQ((std::vector<std::string>{"0", "0",
                                        // SQLExecDirect, SQLParamData names the token, three pieces, done.
                                        "99", "99 0x5eed", "0", "0", "0", "0", "0 1",
                                        // Cancelled after one piece.
                                        "99", "99", "0", "0",
                                        // And again, whole.
                                        "99", "99 0x5eed", "0", "0", "0 1"}),
              lines);
    // The pieces reached the data source as they came; the cancelled value never executed.
    EXPECT_EQ("QueryExecutor::PushParamData set=1 param=1 'Ada '\n"
              "QueryExecutor::PushParamData set=1 param=1 'Love'\n"
              "QueryExecutor::PushParamData set=1 param=1 'lace'\n"
              "QueryExecutor::PushParamData set=1 param=1 'lost'\n"
              "QueryExecutor::PushParamData set=1 param=1 'Grace'\n",
              CallsStartingWith(environment, "QueryExecutor::PushParamData"));
    EXPECT_EQ("QueryExecutor::Execute set=1 1=PUSHED\n"
              "QueryExecutor::Execute set=1 1=PUSHED\n",
              CallsStartingWith(environment, "QueryExecutor::Execute set="));
    EXPECT_EQ("QueryExecutor::CancelExecute\n",
              CallsStartingWith(environment, "QueryExecutor::CancelExecute"));
}
} // namespace
} // namespace NeedDataDMTestFile
