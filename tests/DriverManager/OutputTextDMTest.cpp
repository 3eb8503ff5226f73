// Text the driver writes into application buffers, through the unixODBC Driver Manager, at every buffer size
// from none upwards. The oracles are ODBC's rules: an ANSI text output reports the whole length in bytes of
// the encoded text whatever the buffer, is cut to the buffer at a character boundary with a terminator
// (SQL_SUCCESS_WITH_INFO), and never writes past it; a value read with SQLGetData in parts arrives whole,
// each call whose buffer holds a character and the terminator moving on by at least one character (a
// hexadecimal digit of a binary value is one), and a buffer that takes only the terminator leaves the read
// where it was.

#include "DMTestSupport.h"
#include "TestDSIDriver/TestStatement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OutputTextDMTestFile
{
namespace
{
using Velmo::DMTest::CTYPES_PRELUDE;
using Velmo::DMTest::RunPythonLines;
using Velmo::TestDSIDriver::TEST_SELECT_QUERY;
using Velmo::TestDSIDriver::TEST_TYPES_QUERY;
using Velmo::TestUtils::OdbcTestEnvironment;

TEST(OutputTextDMTest, AnsiTextOutputsReportTheWholeLengthInBytesAtEveryBufferSize)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    const std::vector<std::string> lines = RunPythonLines(environment, std::string(CTYPES_PRELUDE) + R"(
assert connect('DSN=velmo') in (0, 1)
stmt = ctypes.c_void_p()
assert odbc.SQLAllocHandle(3, dbc, ctypes.byref(stmt)) == 0
catalog = 'Z\u00fcrich\u20ac'.encode()
assert odbc.SQLSetConnectAttr(dbc, 109, catalog, len(catalog)) == 0
cursor_name = 'J\u00fcrg\u20ac'.encode()
assert odbc.SQLSetCursorName(stmt, cursor_name, len(cursor_name)) == 0
native_in = "SELECT '\u00e9t\u00e9 \u20ac'".encode()
# Each function: (name, the text it returns, call(buffer or None, buffer length) -> (rc, length)).
def get_catalog(buffer, size):
    length = ctypes.c_int(-99)
    return odbc.SQLGetConnectAttr(dbc, 109, buffer, size, ctypes.byref(length)), length.value
def get_cursor_name(buffer, size):
    length = ctypes.c_short(-99)
    return odbc.SQLGetCursorName(stmt, buffer, size, ctypes.byref(length)), length.value
def native_sql(buffer, size):
    length = ctypes.c_int(-99)
    return odbc.SQLNativeSql(dbc, native_in, len(native_in), buffer, size, ctypes.byref(length)), length.value
for name, text, call in (('SQLGetConnectAttr', catalog, get_catalog), ('SQLGetCursorName', cursor_name, get_cursor_name),
                         ('SQLNativeSql', native_in, native_sql)):
    faults = []
    for size in [None] + list(range(0, len(text) + 3)):
        # Four bytes of 0xFF after the buffer show a write past its end.
        room = size or 0
        buffer = ctypes.create_string_buffer(b'\xff' * (room + 4), room + 4)
        rc, length = call(None if size is None else buffer, 0 if size is None else size)
        expected_rc = 0 if (size is None or size > len(text)) else 1
        # The whole characters that fit before the terminator: Python's decoder tells where one ends.
        cut = text[:size - 1] if size else b''
        while cut:
            try:
                cut.decode()
                break
            except UnicodeDecodeError:
                cut = cut[:-1]
        expected = b'' if not size else cut + b'\0'
        if (rc, length) != (expected_rc, len(text)) or buffer.raw[:room] != expected + b'\xff' * (room - len(expected)) \
                or buffer.raw[room:] != b'\xff' * 4:
            faults.append((size, rc, length, buffer.raw))
    print(name, len(text), faults)
assert odbc.SQLFreeHandle(3, stmt) == 0
assert odbc.SQLDisconnect(dbc) == 0
)");
    EXPECT_EQ(
        (std::vector<std::string>{"SQLGetConnectAttr 10 []", "SQLGetCursorName 8 []", "SQLNativeSql 18 []"}),
        lines);
}

TEST(OutputTextDMTest, SQLGetDataInPartsEndsAtEveryBufferSize)
{
    OdbcTestEnvironment environment;
    environment.AddDsn("velmo");
    const std::vector<std::string> lines = RunPythonLines(environment, std::string(CTYPES_PRELUDE) + R"(
assert connect('DSN=velmo') in (0, 1)
stmt = ctypes.c_void_p()
assert odbc.SQLAllocHandle(3, dbc, ctypes.byref(stmt)) == 0
odbc.SQLGetData.argtypes = [ctypes.c_void_p, ctypes.c_ushort, ctypes.c_short, ctypes.c_void_p, ctypes.c_long,
                            ctypes.c_void_p]
def state():
    text = ctypes.create_string_buffer(6); message = ctypes.create_string_buffer(512); native = ctypes.c_int()
    odbc.SQLGetDiagRec(3, stmt, 1, text, ctypes.byref(native), message, 512, None)
    return text.value.decode()
def position(query, rows):
    odbc.SQLFreeStmt(stmt, 0)
    assert odbc.SQLExecDirect(stmt, query, len(query)) == 0
    for _ in range(rows):
        assert odbc.SQLFetch(stmt) == 0
# (query, row, column, C type, code unit, the value in the C type, the smallest buffer that moves on).
grusse = 'Gr\u00fc\u00dfe \u20ac'
cases = [(b')" + TEST_TYPES_QUERY + R"(', 1, 14, 1, 1, grusse.encode(), 2),
         (b')" + TEST_TYPES_QUERY + R"(', 1, 14, -8, 2, grusse.encode('utf-16-le'), 4),
         (b')" + TEST_TYPES_QUERY + R"(', 1, 13, 1, 1, b'00FF10', 2),
         (b')" + TEST_TYPES_QUERY + R"(', 1, 13, -8, 2, '00FF10'.encode('utf-16-le'), 4),
         (b')" + TEST_SELECT_QUERY + R"(', 3, 2, 1, 1, 'J\u00fcrgen \u00c5sa'.encode(), 2)]
for query, row, column, c_type, unit, value, smallest in cases:
    faults = []
    for size in range(0, len(value) + 3):
        position(query, row)
        buffer = ctypes.create_string_buffer(size + 4)
        length = ctypes.c_long(0)
        if size == 0:
            # A buffer of no bytes asks only the length.
            rc = odbc.SQLGetData(stmt, column, c_type, buffer, 0, ctypes.byref(length))
            if rc != 1:
                faults.append((size, rc))
            continue
        if size < smallest:
            # Nothing of the value fits besides the terminator: cut with its whole length, the terminator
            # written when it fits, and the value read whole by the next call.
            ctypes.memset(buffer, 0xff, size + 4)
            rc = odbc.SQLGetData(stmt, column, c_type, buffer, size, ctypes.byref(length))
            cut = (rc, length.value, buffer.raw[:min(size, unit)], state() if rc == 1 else '')
            whole = ctypes.create_string_buffer(len(value) + unit)
            rest = odbc.SQLGetData(stmt, column, c_type, whole, len(value) + unit, ctypes.byref(length))
            terminator = b'\0' * unit if size >= unit else b'\xff' * size
            if cut != (1, len(value), terminator, '01004') or buffer.raw[size:] != b'\xff' * 4 or \
                    (rest, whole.raw[:len(value)]) != (0, value):
                faults.append((size, cut, rest, whole.raw))
            continue
        read = b''
        results = []
        for _ in range(4 * len(value) + 4):
            ctypes.memset(buffer, 0xff, size + 4)
            rc = odbc.SQLGetData(stmt, column, c_type, buffer, size, ctypes.byref(length))
            results.append(rc if rc != -1 else state())
            if rc not in (0, 1):
                break
            raw = buffer.raw[:size]
            end = next(i for i in range(0, size, unit) if raw[i:i + unit] == b'\0' * unit)
            if buffer.raw[size:] != b'\xff' * 4 or (rc == 1 and end == 0):
                faults.append((size, 'past the end' if buffer.raw[size:] != b'\xff' * 4 else 'no progress'))
                break
            read += raw[:end]
        expected = [1] * (len(results) - 2) + [0, 100]
        if results != expected or read != value:
            faults.append((size, results, read))
    # In the middle of a read, a buffer that takes only the terminator (or not even that) takes nothing: the
    # call is cut (01004) with the terminator written when it fits, and the read goes on where it was.
    position(query, row)
    buffer = ctypes.create_string_buffer(2 * smallest + 4)
    rc = odbc.SQLGetData(stmt, column, c_type, buffer, 2 * smallest, ctypes.byref(length))
    raw = buffer.raw[:2 * smallest]
    read = raw[:next(i for i in range(0, 2 * smallest, unit) if raw[i:i + unit] == b'\0' * unit)]
    results = [rc]
    for size in range(smallest):
        ctypes.memset(buffer, 0xff, size + 4)
        rc = odbc.SQLGetData(stmt, column, c_type, buffer, size, ctypes.byref(length))
        results.append(rc)
        terminator = b'\0' * unit if size >= unit else b'\xff' * size
        if buffer.raw[:size + 4] != terminator + b'\xff' * (size + 4 - len(terminator)):
            faults.append(('middle', size, buffer.raw[:size + 4]))
    whole = ctypes.create_string_buffer(len(value) + unit)
    results.append(odbc.SQLGetData(stmt, column, c_type, whole, len(value) + unit, ctypes.byref(length)))
    read += whole.raw[:length.value]
    results.append(odbc.SQLGetData(stmt, column, c_type, whole, len(value) + unit, ctypes.byref(length)))
    if results != [1] * (smallest + 1) + [0, 100] or read != value:
        faults.append(('middle', results, read))
    print(column, c_type, faults)
assert odbc.SQLFreeHandle(3, stmt) == 0
assert odbc.SQLDisconnect(dbc) == 0
)");
    EXPECT_EQ((std::vector<std::string>{"14 1 []", "14 -8 []", "13 1 []", "13 -8 []", "2 1 []"}), lines);
}
} // namespace
} // namespace OutputTextDMTestFile
