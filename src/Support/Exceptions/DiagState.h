#pragma once
// Diagnostic states (indexes into the SQLSTATE table of SQLState.h) and the component ids that pick a message
// file.

#include <cstdint>

namespace Velmo::Support
{
enum DiagState : std::int32_t
{
    DIAG_INVALID = -1,

    // Warnings.
    DIAG_GENERAL_WARNING = 0,                 // 01000
    DIAG_CURSOR_OPERATION_CONFLICT = 1,       // 01001
    DIAG_DISCONNECT_ERR = 2,                  // 01002
    DIAG_NULL_VAL_ELIMINATED_IN_SET_FUNC = 3, // 01003
    DIAG_STR_RIGHT_TRUNC_WARNING = 4,         // 01004
    DIAG_PRIVILEGE_NOT_REVOKED = 5,           // 01006
    DIAG_PRIVILEGE_NOT_GRANTED = 6,           // 01007
    DIAG_INVALID_CONN_STR_ATTR = 7,           // 01S00
    DIAG_ERR_IN_ROW = 8,                      // 01S01
    DIAG_OPT_VAL_CHANGED = 9,                 // 01S02
    DIAG_CANCEL_TREATED_AS_CLOSE = 10,        // 01S05
    DIAG_FETCH_BEFORE_FIRST_RESULT_SET = 11,  // 01S06
    DIAG_FRACTIONAL_TRUNC = 12,               // 01S07
    DIAG_ERR_SAVING_FILE_DSN = 13,            // 01S08
    DIAG_INVALID_KEYWORD = 14,                // 01S09

    // Errors.
    DIAG_WRONG_NUM_PARAMS = 15,                    // 07001
    DIAG_WRONG_COUNT_FIELD = 16,                   // 07002
    DIAG_PREPD_STMT_NOT_CURSOR_SPEC = 17,          // 07005
    DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION = 18, // 07006
    DIAG_INVALID_DSCPTR_INDEX = 19,                // 07009
    DIAG_INVALID_DFLT_PARAM = 20,                  // 07S01
    DIAG_UNABLE_TO_CONNECT = 21,                   // 08001
    DIAG_CONN_NAME_IN_USE = 22,                    // 08002
    DIAG_CONN_NOT_OPEN = 23,                       // 08003
    DIAG_SERVER_REJECTED_CONN = 24,                // 08004
    DIAG_CONN_FAILURE_DURING_TRANSACTION = 25,     // 08007
    DIAG_COMM_LINK_FAILURE = 26,                   // 08S01
    DIAG_CARDINALITY_VIOLATION = 27,               // 21000
    DIAG_INSERT_VAL_LIST_MISMATCH = 28,            // 21S01
    DIAG_DEGREE_MISMATCH = 29,                     // 21S02
    DIAG_STR_RIGHT_TRUNC_ERR = 30,                 // 22001
    DIAG_INDICATOR_VAR_REQUIRED = 31,              // 22002
    DIAG_NUMERIC_VAL_OUT_OF_RANGE = 32,            // 22003
    DIAG_INVALID_DATETIME_FORMAT = 33,             // 22007
    DIAG_DATETIME_FIELD_OVERFLOW = 34,             // 22008
    DIAG_DIVISION_BY_ZERO = 35,                    // 22012
    DIAG_INTERVAL_FIELD_OVERFLOW = 36,             // 22015
    DIAG_INVALID_CHAR_VAL_FOR_CAST = 37,           // 22018
    DIAG_INVALID_ESC_CHAR = 38,                    // 22019
    DIAG_INVALID_ESC_SQNCE = 39,                   // 22025
    DIAG_STR_DATA_LENGTH_MISMATCH = 40,            // 22026
    DIAG_INTEGRITY_CONSTRAINT_VIOLATION = 41,      // 23000
    DIAG_INVALID_CURSOR_STATE = 42,                // 24000
    DIAG_INVALID_TRANSACTION_STATE = 43,           // 25000
    DIAG_TRANSACTION_STATE_UNKNOWN = 44,           // 25S01
    DIAG_TRANSACTION_STILL_ACTIVE = 45,            // 25S02
    DIAG_TRANSACTION_ROLLED_BACK = 46,             // 25S03
    DIAG_INVALID_AUTHORIZATION = 47,               // 28000
    DIAG_INVALID_CURSOR_NAME = 48,                 // 34000
    DIAG_DUPLICATE_CURSOR_NAME = 49,               // 3C000
    DIAG_INVALID_CATALOG_NAME = 50,                // 3D000
    DIAG_INVALID_SCHEMA_NAME = 51,                 // 3F000
    DIAG_SERIALIZATION_FAILURE = 52,               // 40001
    DIAG_COMMIT_CONSTRAINT_VIOLATION = 53,         // 40002
    DIAG_STMT_COMPLETION_UNKNOWN = 54,             // 40003
    DIAG_SYNTAX_ERR_OR_ACCESS_VIOLATION = 55,      // 42000
    DIAG_TABLE_OR_VIEW_EXISTS = 56,                // 42S01
    DIAG_TABLE_OR_VIEW_NOT_FOUND = 57,             // 42S02
    DIAG_INDEX_EXISTS = 58,                        // 42S11
    DIAG_INDEX_NOT_FOUND = 59,                     // 42S12
    DIAG_COLUMN_EXISTS = 60,                       // 42S21
    DIAG_COLUMN_NOT_FOUND = 61,                    // 42S22
    DIAG_WITH_CHECK_OPTION_VIOLATION = 62,         // 44000
    DIAG_GENERAL_ERROR = 63,                       // HY000
    DIAG_MEM_ALLOC_ERR = 64,                       // HY001
    DIAG_INVALID_APP_BUFFER_TYPE = 65,             // HY003
    DIAG_INVALID_SQL_DATA_TYPE = 66,               // HY004
    DIAG_STMT_NOT_PREPARED = 67,                   // HY007
    DIAG_OPERATION_CANCELED = 68,                  // HY008
    DIAG_INVALID_NULL_PTR = 69,                    // HY009
    DIAG_FUNC_SQNCE_ERR = 70,                      // HY010
    DIAG_ATTR_CANT_BE_SET_NOW = 71,                // HY011
    DIAG_INVALID_TRANSACTION_OPCODE = 72,          // HY012
    DIAG_MEM_MGMT_ERR = 73,                        // HY013
    DIAG_HANDLE_LIMIT_EXCEEDED = 74,               // HY014
    DIAG_NO_CURSOR_NAME_AVAILABLE = 75,            // HY015
    DIAG_CANT_MODIFY_ROW_DSCPTR = 76,              // HY016
    DIAG_INVALID_USE_OF_AUTO_DSCPTR = 77,          // HY017
    DIAG_SERVER_DECLINED_CANCEL = 78,              // HY018
    DIAG_NON_CHAR_NON_BINARY_SENT_IN_PIECES = 79,  // HY019
    DIAG_NULL_CONCAT = 80,                         // HY020
    DIAG_INCONSISTENT_DSCPTR_INFO = 81,            // HY021
    DIAG_INVALID_ATTR_VAL = 82,                    // HY024
    DIAG_INVALID_STR_OR_BUFFER_LENGTH = 83,        // HY090
    DIAG_INVALID_DSCPTR_FIELD_IDENT = 84,          // HY091
    DIAG_INVALID_ATTR_OPT_IDENT = 85,              // HY092
    DIAG_FUNC_TYPE_OUT_OF_RANGE = 86,              // HY095
    DIAG_INVALID_INFO_TYPE = 87,                   // HY096
    DIAG_COLUMN_TYPE_OUT_OF_RANGE = 88,            // HY097
    DIAG_SCOPE_TYPE_OUT_OF_RANGE = 89,             // HY098
    DIAG_NULLABLE_TYPE_OUT_OF_RANGE = 90,          // HY099
    DIAG_UNIQUENESS_OPT_TYPE_OUT_OF_RANGE = 91,    // HY100
    DIAG_ACCURACY_OPT_TYPE_OUT_OF_RANGE = 92,      // HY101
    DIAG_INVALID_RETRIEVAL_CODE = 93,              // HY103
    DIAG_INVALID_PRECISION_OR_SCALE = 94,          // HY104
    DIAG_INVALID_PARAM_TYPE = 95,                  // HY105
    DIAG_FETCH_TYPE_OUT_OF_RANGE = 96,             // HY106
    DIAG_ROW_VAL_OUT_OF_RANGE = 97,                // HY107
    DIAG_INVALID_CURSOR_POS = 98,                  // HY109
    DIAG_INVALID_DRIVER_COMPLETION = 99,           // HY110
    DIAG_INVALID_BOOKMARK_VAL = 100,               // HY111
    DIAG_OPTL_FEAT_NOT_IMPLD = 101,                // HYC00
    DIAG_TIMEOUT_EXPIRED = 102,                    // HYT00
    DIAG_CONN_TIMEOUT_EXPIRED = 103,               // HYT01
    DIAG_DIALOG_PROHIBITED = 104,                  // IM007
    DIAG_DIALOG_FAILED = 105,                      // IM008
    DIAG_UNABLE_TO_LOAD_TRANSLATION_LIB = 106,     // IM009

    FIRST_WARNING = DIAG_GENERAL_WARNING,
    LAST_WARNING = DIAG_INVALID_KEYWORD,
    FIRST_ERROR = DIAG_WRONG_NUM_PARAMS,
    LAST_ERROR = DIAG_UNABLE_TO_LOAD_TRANSLATION_LIB,
};

// Component ids: each selects the message file in which a message key is looked up. Drivers register further
// ids.
constexpr std::int32_t ODBC_ERROR = 1;
constexpr std::int32_t DSI_ERROR = 2;
constexpr std::int32_t SUPPORT_ERROR = 3;

constexpr bool IsValidDiagState(std::int32_t in_diagState)
{
    return ((FIRST_WARNING <= in_diagState) && (LAST_WARNING >= in_diagState)) ||
           ((FIRST_ERROR <= in_diagState) && (LAST_ERROR >= in_diagState));
}
} // namespace Velmo::Support
