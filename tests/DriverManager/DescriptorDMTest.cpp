// Descriptors through the unixODBC Driver Manager: an application row descriptor that SQLCopyDesc filled
// from the implementation row descriptor holds SQL types, and ODBC's consistency check of an application
// record accepts only C types before a data pointer is set (HY021).

#include "DMTestSupport.h"
#include "TestDSIDriver/TestStatement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DescriptorDMTestFile
{
namespace
{
using Velmo::DMTest::CTYPES_PRELUDE;
using Velmo::DMTest::RunPythonLines;
using Velmo::TestDSIDriver::TEST_SELECT_QUERY;
using Velmo::TestUtils::OdbcTestEnvironment;

TEST(DescriptorDMTest, AnApplicationRecordOfASqlTypeTakesNoDataPointer)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    const std::vector<std::string> lines = RunPythonLines(environment, std::string(CTYPES_PRELUDE) + R"(
assert connect('DSN=velmo') in (0, 1)
stmt = ctypes.c_void_p()
assert odbc.SQLAllocHandle(3, dbc, ctypes.byref(stmt)) == 0
odbc.SQLSetDescField.argtypes = [ctypes.c_void_p, ctypes.c_short, ctypes.c_short, ctypes.c_void_p, ctypes.c_int]
def descriptor_diagnostics(handle):
    state = ctypes.create_string_buffer(6); message = ctypes.create_string_buffer(512); native = ctypes.c_int()
    records = []
    while odbc.SQLGetDiagRec(4, handle, len(records) + 1, state, ctypes.byref(native), message, 512, None) == 0:
        records.append(state.value.decode() + ' ' + message.value.decode())
    return records
sql = b')" + TEST_SELECT_QUERY + R"('
assert odbc.SQLExecDirect(stmt, sql, len(sql)) == 0
ird = ctypes.c_void_p(); ard = ctypes.c_void_p()
assert odbc.SQLGetStmtAttr(stmt, 10012, ctypes.byref(ird), 0, None) == 0
assert odbc.SQLGetStmtAttr(stmt, 10010, ctypes.byref(ard), 0, None) == 0
print(odbc.SQLCopyDesc(ird, ard))
types = []
for record in (1, 2):
    concise = ctypes.c_short(0)
    odbc.SQLGetDescField(ard, record, 2, ctypes.byref(concise), 0, None)
    types.append(concise.value)
print(types)
identifier = ctypes.c_int(0)
name = ctypes.create_string_buffer(64)
indicator = ctypes.c_long(0)
# INTEGER (4) is also SQL_C_LONG; VARCHAR (12) is no C type.
print(odbc.SQLSetDescField(ard, 1, 1010, ctypes.addressof(identifier), 0), descriptor_diagnostics(ard))
print(odbc.SQLSetDescField(ard, 2, 1010, name, 0), descriptor_diagnostics(ard))
print(odbc.SQLFetch(stmt), identifier.value)
# A C type makes the record usable: SQL_C_CHAR, 64 bytes, an indicator.
assert odbc.SQLSetDescField(ard, 2, 2, 1, 0) == 0
assert odbc.SQLSetDescField(ard, 2, 1013, 64, 0) == 0
assert odbc.SQLSetDescField(ard, 2, 1009, ctypes.addressof(indicator), 0) == 0
print(odbc.SQLSetDescField(ard, 2, 1010, name, 0))
print(odbc.SQLFetch(stmt), identifier.value, indicator.value)
assert odbc.SQLFreeHandle(3, stmt) == 0
assert odbc.SQLDisconnect(dbc) == 0
)");
    // The IRD's INTEGER and VARCHAR columns; HY021 for the data pointer of the VARCHAR record, naming its
    // type. The second row's name is NULL.
    EXPECT_EQ((std::vector<std::string>{"0", "[4, 12]", "0 []",
                                        "-1 ['HY021 [Velmo][ODBC] (10057) Concise type 12 is not valid.']",
                                        "0 1", "0", "0 2 -1"}),
              lines);
}
} // namespace
} // namespace DescriptorDMTestFile
