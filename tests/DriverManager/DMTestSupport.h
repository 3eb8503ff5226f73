#pragma once
// Helpers of the Driver Manager tests: python scripts run as clients, a python prelude that reaches the
// Driver Manager's own library through ctypes, and the test driver's call log.

#include "TestUtils/OdbcTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velmo::DMTest
{
inline bool Contains(const std::string& in_text, const std::string& in_part)
{
    return std::string::npos != in_text.find(in_part);
}

// A python script's output lines; the script must end normally and the driver must raise no sanitizer report.
inline std::vector<std::string> RunPythonLines(const TestUtils::OdbcTestEnvironment& in_environment,
                                               const std::string& in_script)
{
    const TestUtils::ProcessResult result = in_environment.RunPython(in_script);
    EXPECT_EQ(0, result.m_exitCode) << result.m_stdout << result.m_stderr;
    EXPECT_FALSE(TestUtils::HasSanitizerReport(result.m_stderr)) << result.m_stderr;
    return TestUtils::SplitLines(result.m_stdout);
}

// A pyodbc script's output lines: the body runs with pyodbc imported, "c" connected to the data source
// "velmo" with autocommit as given and "cursor" a cursor of it; the connection is closed after the body.
inline std::vector<std::string> RunPyodbcLines(const TestUtils::OdbcTestEnvironment& in_environment,
                                               const std::string& in_body, bool in_isAutocommit = true)
{
    return RunPythonLines(in_environment,
                          std::string("import pyodbc\nc = pyodbc.connect('DSN=velmo', autocommit=") +
                              (in_isAutocommit ? "True" : "False") + ")\ncursor = c.cursor()\n" + in_body +
                              "c.close()\n");
}

// Python: "odbc" (the Driver Manager's library) with the 64-bit prototypes of the statement calls whose
// arguments ctypes would pass wrongly by default, an ODBC 3.80 environment "env" with a connection "dbc",
// connect(text) (SQLDriverConnect, its SQLRETURN) and diagnostics() (the connection's records, each
// "<SQLSTATE> <message>").
inline const char CTYPES_PRELUDE[] = R"(
import ctypes
odbc = ctypes.CDLL('libodbc.so.2')
odbc.SQLSetStmtAttr.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
odbc.SQLBindParameter.argtypes = [ctypes.c_void_p, ctypes.c_ushort, ctypes.c_short, ctypes.c_short,
                                  ctypes.c_short, ctypes.c_ulong, ctypes.c_short, ctypes.c_void_p,
                                  ctypes.c_long, ctypes.c_void_p]
odbc.SQLPutData.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_long]
odbc.SQLParamData.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
env = ctypes.c_void_p(); dbc = ctypes.c_void_p()
assert odbc.SQLAllocHandle(1, None, ctypes.byref(env)) == 0
assert odbc.SQLSetEnvAttr(env, 200, ctypes.c_void_p(380), 0) == 0
assert odbc.SQLAllocHandle(2, env, ctypes.byref(dbc)) == 0
def connect(text):
    return odbc.SQLDriverConnect(dbc, None, text.encode(), -3, None, 0, None, 0)
def diagnostics():
    state = ctypes.create_string_buffer(6); message = ctypes.create_string_buffer(512); native = ctypes.c_int()
    records = []
    while odbc.SQLGetDiagRec(2, dbc, len(records) + 1, state, ctypes.byref(native), message, 512, None) == 0:
        records.append(state.value.decode() + ' ' + message.value.decode())
    return records
)";

// The lines of the test driver's call log that start with the text, each ended by a newline.
inline std::string CallsStartingWith(const TestUtils::OdbcTestEnvironment& in_environment,
                                     const std::string& in_prefix)
{
    std::string found;
    for (const std::string& call : in_environment.ReadCallLog())
    {
        if (0 == call.rfind(in_prefix, 0))
            found += call + "\n";
    }
    return found;
}
} // namespace Velmo::DMTest
