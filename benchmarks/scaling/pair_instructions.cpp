// The cheap pair of the scaling benchmark on one thread, for an instruction count: connects, then runs N
// times SQLGetInfo(SQL_DRIVER_NAME) into an ANSI buffer (the A entry point) and
// SQLGetConnectAttr(SQL_ATTR_AUTOCOMMIT), then disconnects. Run under callgrind with N and with 0, the
// difference over N is what one pair costs through the Driver Manager and the driver
// (benchmarks/scaling/pair_instructions.sh). Exits 1 when a call fails, after printing its first record.
// Usage: bench_pair_instructions CONNECTION-STRING N

#include <cstdio>
#include <cstdlib>

#include "../Common.h"

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: %s CONNECTION-STRING N\n", argv[0]);
        return 2;
    }
    const long pairs = std::strtol(argv[2], nullptr, 10);
    const SQLHENV environment = Bench::NewEnvironment();
    const SQLHDBC connection = Bench::Connect(environment, argv[1]);
    if (SQL_NULL_HDBC == connection)
        return 1;
    SQLCHAR name[128];
    SQLSMALLINT nameLength = 0;
    SQLUINTEGER autocommit = 0;
    for (long i = 0; i < pairs; ++i)
    {
        if (!Bench::Check(SQLGetInfo(connection, SQL_DRIVER_NAME, name, sizeof(name), &nameLength),
                          SQL_HANDLE_DBC, connection, "SQLGetInfo(SQL_DRIVER_NAME)") ||
            !Bench::Check(
                SQLGetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT, &autocommit, sizeof(autocommit), nullptr),
                SQL_HANDLE_DBC, connection, "SQLGetConnectAttr(SQL_ATTR_AUTOCOMMIT)"))
            return 1;
    }
    std::printf("pairs=%ld\n", pairs);
    Bench::Disconnect(connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    return 0;
}
