#pragma once
// Which task-capable ODBC functions may run asynchronously at all. Indexed by the function's asynchronous
// ID (the alphabetical order of the function names). At load every ID is allowed except SQLNumParams and
// SQLNumResultCols, which always run synchronously.

#include <cstdint>

namespace Velmo::ODBC
{
enum AsyncFunctionId : std::uint32_t
{
    ASYNC_BROWSE_CONNECT = 0,
    ASYNC_COL_ATTRIBUTE = 1,
    ASYNC_COLUMN_PRIVILEGES = 2,
    ASYNC_COLUMNS = 3,
    ASYNC_CONNECT = 4,
    ASYNC_DESCRIBE_COL = 5,
    ASYNC_DESCRIBE_PARAM = 6,
    ASYNC_DISCONNECT = 7,
    ASYNC_DRIVER_CONNECT = 8,
    ASYNC_END_TRAN = 9,
    ASYNC_EXEC_DIRECT = 10,
    ASYNC_EXECUTE = 11,
    ASYNC_FETCH_SCROLL = 12,
    ASYNC_FETCH = 13,
    ASYNC_FOREIGN_KEYS = 14,
    ASYNC_GET_DATA = 15,
    ASYNC_GET_TYPE_INFO = 16,
    ASYNC_MORE_RESULTS = 17,
    ASYNC_NUM_PARAMS = 18,
    ASYNC_NUM_RESULT_COLS = 19,
    ASYNC_PARAM_DATA = 20,
    ASYNC_PREPARE = 21,
    ASYNC_PRIMARY_KEYS = 22,
    ASYNC_PROCEDURE_COLUMNS = 23,
    ASYNC_PROCEDURES = 24,
    ASYNC_PUT_DATA = 25,
    // SQLSetConnectAttr: the dispatch never asks.
    ASYNC_SET_CONNECT_ATTR = 26,
    ASYNC_SET_POS = 27,
    ASYNC_SPECIAL_COLUMNS = 28,
    ASYNC_STATISTICS = 29,
    ASYNC_TABLE_PRIVILEGES = 30,
    ASYNC_TABLES = 31
};

class AsyncConfig
{
  public:
    static constexpr std::uint32_t MIN_ID = 0;
    static constexpr std::uint32_t MAX_ID = 31;

    // An ID outside MIN_ID to MAX_ID is fatal.
    static bool IsAsyncAllowed(std::uint32_t in_functionID);
    static void AllowAsync(std::uint32_t in_functionID, bool in_isAllowed);
};
} // namespace Velmo::ODBC
