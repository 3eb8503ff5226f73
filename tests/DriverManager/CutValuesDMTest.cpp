// Values cut to fit an application's buffer, read with SQLGetData through the unixODBC Driver Manager: the
// state is 01004 for a number's text and 01S07 for a cut fraction of seconds, the length indicator holds the
// whole value's length in bytes (never the length written), and C CHAR and C WCHAR cut alike.

#include "DMTestSupport.h"
#include "TestDSIDriver/TestStatement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CutValuesDMTestFile
{
namespace
{
using Velmo::DMTest::CTYPES_PRELUDE;
using Velmo::DMTest::RunPythonLines;
using Velmo::TestDSIDriver::TEST_TYPES_QUERY;
using Velmo::TestUtils::OdbcTestEnvironment;

TEST(CutValuesDMTest, ACutValueReportsItsWholeLengthInCharAndWideChar)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    // Each read runs the query again: one column, one buffer, one call of SQLGetData. It prints the return
    // code, the length indicator, the statement's SQLSTATEs and the text up to its terminator.
    const std::vector<std::string> lines = RunPythonLines(environment, std::string(CTYPES_PRELUDE) + R"(
assert connect('DSN=velmo') in (0, 1)
stmt = ctypes.c_void_p()
assert odbc.SQLAllocHandle(3, dbc, ctypes.byref(stmt)) == 0
odbc.SQLGetData.argtypes = [ctypes.c_void_p, ctypes.c_ushort, ctypes.c_short, ctypes.c_void_p, ctypes.c_ssize_t,
                            ctypes.POINTER(ctypes.c_ssize_t)]
def read(column, ctype, size):
    odbc.SQLFreeStmt(stmt, 0)
    assert odbc.SQLExecDirect(stmt, b')" + TEST_TYPES_QUERY + R"(', -3) == 0
    assert odbc.SQLFetch(stmt) == 0
    data = ctypes.create_string_buffer(b'\xff' * (size + 8), size + 8)
    length = ctypes.c_ssize_t(-99)
    rc = odbc.SQLGetData(stmt, column, ctype, data, size, ctypes.byref(length))
    state = ctypes.create_string_buffer(6); message = ctypes.create_string_buffer(512); native = ctypes.c_int()
    states = []
    while odbc.SQLGetDiagRec(3, stmt, len(states) + 1, state, ctypes.byref(native), message, 512, None) == 0:
        states.append(state.value.decode())
    raw = data.raw[:size]
    if ctype == -8:
        text = raw.decode('utf-16-le', 'replace').split('\0')[0]
    else:
        text = raw.split(b'\0')[0].decode('utf-8', 'replace')
    untouched = data.raw[size:] == b'\xff' * 8
    print(column, 'W' if ctype == -8 else 'C', size, rc, length.value, ','.join(states), repr(text), untouched)
read(1, 1, 10)
read(1, 1, 7)
read(1, -8, 14)
read(9, 1, 30)
read(9, 1, 24)
read(9, 1, 20)
read(9, -8, 60)
read(9, -8, 48)
read(9, -8, 40)
read(10, 1, 14)
read(10, -8, 28)
)");
    EXPECT_EQ((std::vector<std::string>{
                  "1 C 10 0 9  '-12345.67' True",
                  "1 C 7 1 9 01004 '-12345' True",
                  "1 W 14 1 18 01004 '-12345' True",
                  "9 C 30 0 29  '2024-02-29 13:45:30.123456789' True",
                  "9 C 24 1 29 01S07 '2024-02-29 13:45:30.123' True",
                  "9 C 20 1 29 01S07 '2024-02-29 13:45:30' True",
                  "9 W 60 0 58  '2024-02-29 13:45:30.123456789' True",
                  "9 W 48 1 58 01S07 '2024-02-29 13:45:30.123' True",
                  "9 W 40 1 58 01S07 '2024-02-29 13:45:30' True",
                  "10 C 14 1 15 01S07 '-3 04:05:06.7' True",
                  "10 W 28 1 30 01S07 '-3 04:05:06.7' True",
              }),
              lines);
}
} // namespace
} // namespace CutValuesDMTestFile
