// SQLGetData cells as pyodbc reads them, on one thread, for an instruction count: connects, runs the query,
// fetches its first row, then over N rows reads every column of the row with SQLGetData (pyodbc's C type for
// the column's SQL type, a buffer of 4,096 bytes, text in as many parts as it takes) and fetches the next
// row with SQLFetch; with "rows" it only fetches the N rows. Callgrind's instrumentation is on over the N
// rows alone (run under valgrind --tool=callgrind --instr-atstart=no): the count with cells less the count
// with rows, over the cells, is what one SQLGetData cell costs (benchmarks/scaling/cell_instructions.sh).
// Exits 1 when a call fails, after printing its first record, or when the result has fewer than N + 1 rows.
// Usage: bench_cell_instructions CONNECTION-STRING SQL N cells|rows

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#include "../Common.h"

namespace
{
// The C types of the open result's columns, as pyodbc reads them; empty when a call failed.
std::vector<SQLSMALLINT> DescribeColumns(SQLHSTMT in_statement)
{
    SQLSMALLINT count = 0;
    if (!Bench::Check(SQLNumResultCols(in_statement, &count), SQL_HANDLE_STMT, in_statement, "SQLNumResultCols"))
        return {};
    std::vector<SQLSMALLINT> types;
    for (SQLUSMALLINT column = 1; column <= count; ++column)
    {
        SQLCHAR name[256];
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT sqlType = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        if (!Bench::Check(SQLDescribeCol(in_statement, column, name, sizeof(name), &nameLength, &sqlType, &size,
                                         &digits, &nullable),
                          SQL_HANDLE_STMT, in_statement, "SQLDescribeCol"))
            return {};
        types.push_back(Bench::PyodbcType(sqlType));
    }
    return types;
}

// Every cell of the current row, in column order, as pyodbc reads them; false when a call failed.
bool ReadRow(SQLHSTMT in_statement, const std::vector<SQLSMALLINT>& in_types)
{
    for (std::size_t i = 0; i < in_types.size(); ++i)
    {
        alignas(8) unsigned char value[4096];
        SQLLEN indicator = 0;
        SQLRETURN code;
        while (SQL_SUCCESS_WITH_INFO == (code = SQLGetData(in_statement, static_cast<SQLUSMALLINT>(i + 1),
                                                           in_types[i], value, sizeof(value), &indicator)))
        {
        }
        if (!Bench::Check(code, SQL_HANDLE_STMT, in_statement, "SQLGetData"))
            return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    if ((argc != 5) || ((std::string("cells") != argv[4]) && (std::string("rows") != argv[4])))
    {
        std::fprintf(stderr, "usage: %s CONNECTION-STRING SQL N cells|rows\n", argv[0]);
        return 2;
    }
    const long rows = std::strtol(argv[3], nullptr, 10);
    const bool isCells = (std::string("cells") == argv[4]);
    const SQLHENV environment = Bench::NewEnvironment();
    const SQLHDBC connection = Bench::Connect(environment, argv[1]);
    if (SQL_NULL_HDBC == connection)
        return 1;
    SQLHSTMT statement = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
    if (!Bench::Check(SQLExecDirect(statement, Bench::Text(argv[2]), SQL_NTS), SQL_HANDLE_STMT, statement,
                      "SQLExecDirect"))
        return 1;
    const std::vector<SQLSMALLINT> types = DescribeColumns(statement);
    if (types.empty() || !Bench::Check(SQLFetch(statement), SQL_HANDLE_STMT, statement, "SQLFetch"))
        return 1;
    // The first row's cells outside the count: what is done once per statement stays out of it.
    if (!ReadRow(statement, types))
        return 1;
    if (!Bench::Check(SQLFetch(statement), SQL_HANDLE_STMT, statement, "SQLFetch"))
        return 1;
    CALLGRIND_START_INSTRUMENTATION;
    long done = 0;
    for (; done < rows; ++done)
    {
        if (isCells && !ReadRow(statement, types))
            break;
        if (!Bench::Check(SQLFetch(statement), SQL_HANDLE_STMT, statement, "SQLFetch"))
            break;
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    if (done != rows)
        return 1;
    std::printf("rows=%ld cells=%ld\n", rows, isCells ? rows * static_cast<long>(types.size()) : 0L);
    SQLCloseCursor(statement);
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    Bench::Disconnect(connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return 0;
}
