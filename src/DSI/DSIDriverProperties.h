#pragma once
// Keys of the DSI driver's properties. Eight of them answer SQLGetInfo through the ODBC layer's driver
// information map; the others steer the ODBC layer, the connections' defaults and the memory manager.

#include <cstdint>

namespace Velmo::DSI
{
enum DSIDriverPropertyKey : std::int32_t
{
    DSI_DRIVER_ACTIVE_ENVIRONMENTS = 1,                 // U16 0: SQL_ACTIVE_ENVIRONMENTS
    DSI_DRIVER_ASYNC_MODE = 2,                          // U32 2 (0 for hosts without asynchronous support)
    DSI_DRIVER_DRIVER_NAME = 3,                         // W "": copied into DSI_CONN_DRIVER_NAME
    DSI_DRIVER_ODBC_VER = 4,                            // W "03.80": SQL_DRIVER_ODBC_VER
    DSI_DRIVER_DRIVER_VER = 5,                          // W "10.02.1052": copied into DSI_CONN_DRIVER_VER
    DSI_DRIVER_FILE_USAGE = 6,                          // U16 0: SQL_FILE_USAGE
    DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_FOR_LENGTH = 7,    // I32 65532, not negative
    DSI_DRIVER_MAXIMUM_PUSH_PARAM_DATA_CHUNK_SIZE = 8,  // I32 65532, positive
    DSI_DRIVER_MAXIMUM_RETRIEVE_DATA_CHUNK_SIZE = 9,    // I32 65532, positive
    DSI_DRIVER_TRANSLATE_TO_NATIVE_SQL = 10,            // I32 0; 1: SQL text goes through ToNativeSQL first
    DSI_DRIVER_ODBC_INTERFACE_CONFORMANCE = 11,         // U32 1: SQL_ODBC_INTERFACE_CONFORMANCE
    DSI_DRIVER_UNRESTRICTED_GETDATA = 12,               // I16 1; another value restricts SQLGetData
    DSI_DRIVER_STANDARD_CLI_CONFORMANCE = 13,           // U32 2: SQL_STANDARD_CLI_CONFORMANCE
    DSI_DRIVER_STRING_DATA_ENCODING = 14,               // I16: default database CHAR encoding
    DSI_DRIVER_WIDE_STRING_DATA_ENCODING = 15,          // I16 1 (UTF-16LE): default database WCHAR encoding
    DSI_DRIVER_XOPEN_CLI_YEAR = 16,                     // W "1995": SQL_XOPEN_CLI_YEAR
    DSI_DRIVER_KEEP_NUMSTRING_LEADING_ZERO = 17,        // U32 0
    DSI_DRIVER_MEMORY_MANAGER_STRATEGY = 18,            // U16 from "MemoryManagerStrategy"
    DSI_DRIVER_MEMORY_MANAGER_MEMORY_LIMIT = 19,        // UN from "MemoryManagerMemoryLimit"
    DSI_DRIVER_USE_LOCAL_CREDENTIALS = 20,              // U32 0; 1: connections get the user's credentials
    DSI_DRIVER_PAD_LEADING_INTERVAL_FIELD = 21,         // U32 0
    DSI_DRIVER_FILTER_CATALOG_RESULTS = 22,             // U32 1: catalog results filter their own rows
    DSI_DRIVER_MEMORY_MANAGER_THRESHOLD_PERCENT = 23,   // U16 from "MemoryManagerThresholdPercent"
    DSI_DRIVER_RESERVED_24 = 24,                        // W "": no reader
    DSI_DRIVER_KEEP_TIMESTAMPSTRING_FRACTION_ZERO = 25, // U32 0
    DSI_DRIVER_KEEP_TIMESTRING_FRACTION_ZERO = 26,      // U32 0
    DSI_DRIVER_TRUNCATE_NUMSTRING_ZERO = 27,            // U32 1
    DSI_DRIVER_ASYNC_DBC_FUNCTIONS = 28,                // U32 1 (0 for hosts without asynchronous support)
    DSI_DRIVER_SKIP_CONNECTION_LOCK = 29,           // U32 1: cursor closes and frees skip the connection lock
    DSI_DRIVER_APPROXIMATE_SIZE_IS_PRECISION = 30,  // U32 1: a float's column size is its precision
    DSI_DRIVER_MEMORY_MANAGER_SWAP_DISK_LIMIT = 31, // UN from "MemoryManagerSwapDiskLimit"
    DSI_DRIVER_DEFAULT_ENCODING_FOR_BINARY = 32,    // U32 0
    DSI_DRIVER_ENCRYPT_SWAP_FILE = 33,              // U32 0, 1 when "EncryptSwapFile" is "1"
    DSI_DRIVER_UPDATE_CONNECTION_SETTINGS = 34,     // U32 1: a connect first completes the settings
    DSI_DRIVER_FORGET_REFUSED_AUTOCOMMIT_OFF = 35,  // U32 0
    DSI_DRIVER_EXECUTE_STATE_FLAGS = 36,            // U32 0: bit 0 changes the state after SQLExecute
    DSI_DRIVER_TRANSLATION_ATTRIBUTES = 37,         // U32 0; 1 accepts SQL_ATTR_TRANSLATE_LIB/_OPTION
    DSI_DRIVER_RESERVED_38 = 38,                    // U32 1: no reader
    DSI_DRIVER_RESERVED_39 = 39,                    // U32 1: no reader
    DSI_DRIVER_QUERY_LOG_LEVEL = 40                 // I32 4: prepared queries are logged at INFO
};
} // namespace Velmo::DSI
