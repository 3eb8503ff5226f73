#include "ODBC/Driver/ODBCNameTables.h"

#include "ODBC/ODBCHeaders.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace Velmo::ODBC
{
namespace
{
struct NameRow
{
    std::int32_t m_value;
    const char* m_name;
};

// A row of a standard value and its name as the ODBC headers spell it.
#define VELMO_NAMED(name)                                                                                    \
    NameRow                                                                                                  \
    {                                                                                                        \
        static_cast<std::int32_t>(name), #name                                                               \
    }

template <std::size_t N> constexpr std::array<NameRow, N> SortedByValue(std::array<NameRow, N> in_rows)
{
    std::sort(in_rows.begin(), in_rows.end(),
              [](const NameRow& in_left, const NameRow& in_right)
              { return in_left.m_value < in_right.m_value; });
    return in_rows;
}

template <std::size_t N>
const char* FindName(const std::array<NameRow, N>& in_rows, std::int32_t in_value, const char* in_unknown)
{
    auto found =
        std::lower_bound(in_rows.begin(), in_rows.end(), in_value,
                         [](const NameRow& in_row, std::int32_t in_key) { return in_row.m_value < in_key; });
    return ((in_rows.end() != found) && (found->m_value == in_value)) ? found->m_name : in_unknown;
}

constexpr const char UNKNOWN_ATTRIBUTE[] = "Unknown Attribute";
constexpr const char UNKNOWN_INFO_TYPE[] = "Unknown InfoType";
constexpr const char UNKNOWN_FIELD[] = "Unknown FieldIdentifier";

constexpr auto ENVIRONMENT_ATTRIBUTE_NAMES = SortedByValue(
    std::array{VELMO_NAMED(SQL_MAX_DRIVER_CONNECTIONS), VELMO_NAMED(SQL_ATTR_ODBC_VERSION),
               VELMO_NAMED(SQL_ATTR_CONNECTION_POOLING), VELMO_NAMED(SQL_ATTR_CP_MATCH),
               VELMO_NAMED(SQL_ATTR_APPLICATION_KEY), VELMO_NAMED(SQL_ATTR_PRIVATE_DRIVER_LOCATION),
               VELMO_NAMED(SQL_ATTR_OUTPUT_NTS)});

constexpr auto CONNECTION_ATTRIBUTE_NAMES =
    SortedByValue(std::array{VELMO_NAMED(SQL_ATTR_QUERY_TIMEOUT),
                             VELMO_NAMED(SQL_ATTR_MAX_ROWS),
                             VELMO_NAMED(SQL_ATTR_ASYNC_ENABLE),
                             VELMO_NAMED(SQL_ATTR_ACCESS_MODE),
                             VELMO_NAMED(SQL_ATTR_AUTOCOMMIT),
                             VELMO_NAMED(SQL_ATTR_LOGIN_TIMEOUT),
                             VELMO_NAMED(SQL_ATTR_TRANSLATE_LIB),
                             VELMO_NAMED(SQL_ATTR_TRANSLATE_OPTION),
                             VELMO_NAMED(SQL_ATTR_TXN_ISOLATION),
                             VELMO_NAMED(SQL_ATTR_CURRENT_CATALOG),
                             VELMO_NAMED(SQL_ATTR_QUIET_MODE),
                             VELMO_NAMED(SQL_ATTR_PACKET_SIZE),
                             VELMO_NAMED(SQL_ATTR_CONNECTION_TIMEOUT),
                             VELMO_NAMED(SQL_ATTR_DISCONNECT_BEHAVIOR),
                             VELMO_NAMED(SQL_ATTR_ANSI_APP),
                             VELMO_NAMED(SQL_ATTR_RESET_CONNECTION),
                             VELMO_NAMED(SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE),
                             VELMO_NAMED(SQL_ATTR_ENLIST_IN_DTC),
                             VELMO_NAMED(SQL_ATTR_ENLIST_IN_XA),
                             VELMO_NAMED(SQL_ATTR_CONNECTION_DEAD),
                             VELMO_NAMED(SQL_ATTR_AUTO_IPD),
                             VELMO_NAMED(SQL_ATTR_METADATA_ID)});

constexpr auto STATEMENT_ATTRIBUTE_NAMES =
    SortedByValue(std::array{VELMO_NAMED(SQL_ATTR_APP_PARAM_DESC),
                             VELMO_NAMED(SQL_ATTR_APP_ROW_DESC),
                             VELMO_NAMED(SQL_ATTR_ASYNC_ENABLE),
                             VELMO_NAMED(SQL_ATTR_CONCURRENCY),
                             VELMO_NAMED(SQL_ATTR_CURSOR_SCROLLABLE),
                             VELMO_NAMED(SQL_ATTR_CURSOR_SENSITIVITY),
                             VELMO_NAMED(SQL_ATTR_CURSOR_TYPE),
                             VELMO_NAMED(SQL_ATTR_ENABLE_AUTO_IPD),
                             VELMO_NAMED(SQL_ATTR_IMP_PARAM_DESC),
                             VELMO_NAMED(SQL_ATTR_IMP_ROW_DESC),
                             VELMO_NAMED(SQL_ATTR_MAX_LENGTH),
                             VELMO_NAMED(SQL_ATTR_MAX_ROWS),
                             VELMO_NAMED(SQL_ATTR_METADATA_ID),
                             VELMO_NAMED(SQL_ATTR_NOSCAN),
                             VELMO_NAMED(SQL_ATTR_PARAM_BIND_OFFSET_PTR),
                             VELMO_NAMED(SQL_ATTR_PARAM_BIND_TYPE),
                             VELMO_NAMED(SQL_ATTR_PARAM_OPERATION_PTR),
                             VELMO_NAMED(SQL_ATTR_PARAM_STATUS_PTR),
                             VELMO_NAMED(SQL_ATTR_PARAMS_PROCESSED_PTR),
                             VELMO_NAMED(SQL_ATTR_PARAMSET_SIZE),
                             VELMO_NAMED(SQL_ATTR_ROW_ARRAY_SIZE),
                             VELMO_NAMED(SQL_ATTR_ROW_BIND_OFFSET_PTR),
                             VELMO_NAMED(SQL_ATTR_ROW_BIND_TYPE),
                             VELMO_NAMED(SQL_ATTR_ROW_OPERATION_PTR),
                             VELMO_NAMED(SQL_ATTR_ROW_STATUS_PTR),
                             VELMO_NAMED(SQL_ATTR_ROWS_FETCHED_PTR),
                             VELMO_NAMED(SQL_ATTR_QUERY_TIMEOUT),
                             VELMO_NAMED(SQL_ATTR_RETRIEVE_DATA),
                             VELMO_NAMED(SQL_ATTR_ROW_NUMBER),
                             VELMO_NAMED(SQL_ATTR_USE_BOOKMARKS),
                             VELMO_NAMED(SQL_ROWSET_SIZE)});

// Where ODBC gives a code two names, the table keeps the one listed here.
constexpr auto INFO_TYPE_NAMES = SortedByValue(std::array{VELMO_NAMED(SQL_ACTIVE_CONNECTIONS),
                                                          VELMO_NAMED(SQL_ACTIVE_STATEMENTS),
                                                          VELMO_NAMED(SQL_DATA_SOURCE_NAME),
                                                          VELMO_NAMED(SQL_DRIVER_HDBC),
                                                          VELMO_NAMED(SQL_DRIVER_HENV),
                                                          VELMO_NAMED(SQL_DRIVER_HSTMT),
                                                          VELMO_NAMED(SQL_DRIVER_NAME),
                                                          VELMO_NAMED(SQL_DRIVER_VER),
                                                          VELMO_NAMED(SQL_FETCH_DIRECTION),
                                                          VELMO_NAMED(SQL_ODBC_API_CONFORMANCE),
                                                          VELMO_NAMED(SQL_ODBC_VER),
                                                          VELMO_NAMED(SQL_ROW_UPDATES),
                                                          VELMO_NAMED(SQL_ODBC_SAG_CLI_CONFORMANCE),
                                                          VELMO_NAMED(SQL_SERVER_NAME),
                                                          VELMO_NAMED(SQL_SEARCH_PATTERN_ESCAPE),
                                                          VELMO_NAMED(SQL_ODBC_SQL_CONFORMANCE),
                                                          VELMO_NAMED(SQL_DATABASE_NAME),
                                                          VELMO_NAMED(SQL_DBMS_NAME),
                                                          VELMO_NAMED(SQL_DBMS_VER),
                                                          VELMO_NAMED(SQL_ACCESSIBLE_TABLES),
                                                          VELMO_NAMED(SQL_ACCESSIBLE_PROCEDURES),
                                                          VELMO_NAMED(SQL_PROCEDURES),
                                                          VELMO_NAMED(SQL_CONCAT_NULL_BEHAVIOR),
                                                          VELMO_NAMED(SQL_CURSOR_COMMIT_BEHAVIOR),
                                                          VELMO_NAMED(SQL_CURSOR_ROLLBACK_BEHAVIOR),
                                                          VELMO_NAMED(SQL_DATA_SOURCE_READ_ONLY),
                                                          VELMO_NAMED(SQL_DEFAULT_TXN_ISOLATION),
                                                          VELMO_NAMED(SQL_EXPRESSIONS_IN_ORDERBY),
                                                          VELMO_NAMED(SQL_IDENTIFIER_CASE),
                                                          VELMO_NAMED(SQL_IDENTIFIER_QUOTE_CHAR),
                                                          VELMO_NAMED(SQL_MAX_COLUMN_NAME_LEN),
                                                          VELMO_NAMED(SQL_MAX_CURSOR_NAME_LEN),
                                                          VELMO_NAMED(SQL_MAX_SCHEMA_NAME_LEN),
                                                          VELMO_NAMED(SQL_MAX_PROCEDURE_NAME_LEN),
                                                          VELMO_NAMED(SQL_MAX_CATALOG_NAME_LEN),
                                                          VELMO_NAMED(SQL_MAX_TABLE_NAME_LEN),
                                                          VELMO_NAMED(SQL_MULT_RESULT_SETS),
                                                          VELMO_NAMED(SQL_MULTIPLE_ACTIVE_TXN),
                                                          VELMO_NAMED(SQL_OUTER_JOINS),
                                                          VELMO_NAMED(SQL_OWNER_TERM),
                                                          VELMO_NAMED(SQL_PROCEDURE_TERM),
                                                          VELMO_NAMED(SQL_CATALOG_NAME_SEPARATOR),
                                                          VELMO_NAMED(SQL_CATALOG_TERM),
                                                          VELMO_NAMED(SQL_SCROLL_CONCURRENCY),
                                                          VELMO_NAMED(SQL_SCROLL_OPTIONS),
                                                          VELMO_NAMED(SQL_TABLE_TERM),
                                                          VELMO_NAMED(SQL_TXN_CAPABLE),
                                                          VELMO_NAMED(SQL_USER_NAME),
                                                          VELMO_NAMED(SQL_CONVERT_FUNCTIONS),
                                                          VELMO_NAMED(SQL_NUMERIC_FUNCTIONS),
                                                          VELMO_NAMED(SQL_STRING_FUNCTIONS),
                                                          VELMO_NAMED(SQL_SYSTEM_FUNCTIONS),
                                                          VELMO_NAMED(SQL_TIMEDATE_FUNCTIONS),
                                                          VELMO_NAMED(SQL_CONVERT_BIGINT),
                                                          VELMO_NAMED(SQL_CONVERT_BINARY),
                                                          VELMO_NAMED(SQL_CONVERT_BIT),
                                                          VELMO_NAMED(SQL_CONVERT_CHAR),
                                                          VELMO_NAMED(SQL_CONVERT_DATE),
                                                          VELMO_NAMED(SQL_CONVERT_DECIMAL),
                                                          VELMO_NAMED(SQL_CONVERT_DOUBLE),
                                                          VELMO_NAMED(SQL_CONVERT_FLOAT),
                                                          VELMO_NAMED(SQL_CONVERT_INTEGER),
                                                          VELMO_NAMED(SQL_CONVERT_LONGVARCHAR),
                                                          VELMO_NAMED(SQL_CONVERT_NUMERIC),
                                                          VELMO_NAMED(SQL_CONVERT_REAL),
                                                          VELMO_NAMED(SQL_CONVERT_SMALLINT),
                                                          VELMO_NAMED(SQL_CONVERT_TIME),
                                                          VELMO_NAMED(SQL_CONVERT_TIMESTAMP),
                                                          VELMO_NAMED(SQL_CONVERT_TINYINT),
                                                          VELMO_NAMED(SQL_CONVERT_VARBINARY),
                                                          VELMO_NAMED(SQL_CONVERT_VARCHAR),
                                                          VELMO_NAMED(SQL_CONVERT_LONGVARBINARY),
                                                          VELMO_NAMED(SQL_TXN_ISOLATION_OPTION),
                                                          VELMO_NAMED(SQL_INTEGRITY),
                                                          VELMO_NAMED(SQL_CORRELATION_NAME),
                                                          VELMO_NAMED(SQL_NON_NULLABLE_COLUMNS),
                                                          VELMO_NAMED(SQL_DRIVER_HLIB),
                                                          VELMO_NAMED(SQL_DRIVER_ODBC_VER),
                                                          VELMO_NAMED(SQL_LOCK_TYPES),
                                                          VELMO_NAMED(SQL_POS_OPERATIONS),
                                                          VELMO_NAMED(SQL_POSITIONED_STATEMENTS),
                                                          VELMO_NAMED(SQL_GETDATA_EXTENSIONS),
                                                          VELMO_NAMED(SQL_BOOKMARK_PERSISTENCE),
                                                          VELMO_NAMED(SQL_STATIC_SENSITIVITY),
                                                          VELMO_NAMED(SQL_FILE_USAGE),
                                                          VELMO_NAMED(SQL_NULL_COLLATION),
                                                          VELMO_NAMED(SQL_ALTER_TABLE),
                                                          VELMO_NAMED(SQL_COLUMN_ALIAS),
                                                          VELMO_NAMED(SQL_GROUP_BY),
                                                          VELMO_NAMED(SQL_KEYWORDS),
                                                          VELMO_NAMED(SQL_ORDER_BY_COLUMNS_IN_SELECT),
                                                          VELMO_NAMED(SQL_OWNER_USAGE),
                                                          VELMO_NAMED(SQL_CATALOG_USAGE),
                                                          VELMO_NAMED(SQL_QUOTED_IDENTIFIER_CASE),
                                                          VELMO_NAMED(SQL_SPECIAL_CHARACTERS),
                                                          VELMO_NAMED(SQL_SUBQUERIES),
                                                          VELMO_NAMED(SQL_UNION),
                                                          VELMO_NAMED(SQL_MAX_COLUMNS_IN_GROUP_BY),
                                                          VELMO_NAMED(SQL_MAX_COLUMNS_IN_INDEX),
                                                          VELMO_NAMED(SQL_MAX_COLUMNS_IN_ORDER_BY),
                                                          VELMO_NAMED(SQL_MAX_COLUMNS_IN_SELECT),
                                                          VELMO_NAMED(SQL_MAX_COLUMNS_IN_TABLE),
                                                          VELMO_NAMED(SQL_MAX_INDEX_SIZE),
                                                          VELMO_NAMED(SQL_MAX_ROW_SIZE_INCLUDES_LONG),
                                                          VELMO_NAMED(SQL_MAX_ROW_SIZE),
                                                          VELMO_NAMED(SQL_MAX_STATEMENT_LEN),
                                                          VELMO_NAMED(SQL_MAX_TABLES_IN_SELECT),
                                                          VELMO_NAMED(SQL_MAX_USER_NAME_LEN),
                                                          VELMO_NAMED(SQL_MAX_CHAR_LITERAL_LEN),
                                                          VELMO_NAMED(SQL_TIMEDATE_ADD_INTERVALS),
                                                          VELMO_NAMED(SQL_TIMEDATE_DIFF_INTERVALS),
                                                          VELMO_NAMED(SQL_NEED_LONG_DATA_LEN),
                                                          VELMO_NAMED(SQL_MAX_BINARY_LITERAL_LEN),
                                                          VELMO_NAMED(SQL_LIKE_ESCAPE_CLAUSE),
                                                          VELMO_NAMED(SQL_CATALOG_LOCATION),
                                                          VELMO_NAMED(SQL_OJ_CAPABILITIES),
                                                          VELMO_NAMED(SQL_ACTIVE_ENVIRONMENTS),
                                                          VELMO_NAMED(SQL_ALTER_DOMAIN),
                                                          VELMO_NAMED(SQL_SQL_CONFORMANCE),
                                                          VELMO_NAMED(SQL_DATETIME_LITERALS),
                                                          VELMO_NAMED(SQL_BATCH_ROW_COUNT),
                                                          VELMO_NAMED(SQL_BATCH_SUPPORT),
                                                          VELMO_NAMED(SQL_CONVERT_WCHAR),
                                                          VELMO_NAMED(SQL_CONVERT_INTERVAL_DAY_TIME),
                                                          VELMO_NAMED(SQL_CONVERT_INTERVAL_YEAR_MONTH),
                                                          VELMO_NAMED(SQL_CONVERT_WLONGVARCHAR),
                                                          VELMO_NAMED(SQL_CONVERT_WVARCHAR),
                                                          VELMO_NAMED(SQL_CREATE_ASSERTION),
                                                          VELMO_NAMED(SQL_CREATE_CHARACTER_SET),
                                                          VELMO_NAMED(SQL_CREATE_COLLATION),
                                                          VELMO_NAMED(SQL_CREATE_DOMAIN),
                                                          VELMO_NAMED(SQL_CREATE_SCHEMA),
                                                          VELMO_NAMED(SQL_CREATE_TABLE),
                                                          VELMO_NAMED(SQL_CREATE_TRANSLATION),
                                                          VELMO_NAMED(SQL_CREATE_VIEW),
                                                          VELMO_NAMED(SQL_DRIVER_HDESC),
                                                          VELMO_NAMED(SQL_DROP_ASSERTION),
                                                          VELMO_NAMED(SQL_DROP_CHARACTER_SET),
                                                          VELMO_NAMED(SQL_DROP_COLLATION),
                                                          VELMO_NAMED(SQL_DROP_DOMAIN),
                                                          VELMO_NAMED(SQL_DROP_SCHEMA),
                                                          VELMO_NAMED(SQL_DROP_TABLE),
                                                          VELMO_NAMED(SQL_DROP_TRANSLATION),
                                                          VELMO_NAMED(SQL_DROP_VIEW),
                                                          VELMO_NAMED(SQL_DYNAMIC_CURSOR_ATTRIBUTES1),
                                                          VELMO_NAMED(SQL_DYNAMIC_CURSOR_ATTRIBUTES2),
                                                          VELMO_NAMED(SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1),
                                                          VELMO_NAMED(SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2),
                                                          VELMO_NAMED(SQL_INDEX_KEYWORDS),
                                                          VELMO_NAMED(SQL_INFO_SCHEMA_VIEWS),
                                                          VELMO_NAMED(SQL_KEYSET_CURSOR_ATTRIBUTES1),
                                                          VELMO_NAMED(SQL_KEYSET_CURSOR_ATTRIBUTES2),
                                                          VELMO_NAMED(SQL_ODBC_INTERFACE_CONFORMANCE),
                                                          VELMO_NAMED(SQL_PARAM_ARRAY_ROW_COUNTS),
                                                          VELMO_NAMED(SQL_PARAM_ARRAY_SELECTS),
                                                          VELMO_NAMED(SQL_SQL92_DATETIME_FUNCTIONS),
                                                          VELMO_NAMED(SQL_SQL92_FOREIGN_KEY_DELETE_RULE),
                                                          VELMO_NAMED(SQL_SQL92_FOREIGN_KEY_UPDATE_RULE),
                                                          VELMO_NAMED(SQL_SQL92_GRANT),
                                                          VELMO_NAMED(SQL_SQL92_NUMERIC_VALUE_FUNCTIONS),
                                                          VELMO_NAMED(SQL_SQL92_PREDICATES),
                                                          VELMO_NAMED(SQL_SQL92_RELATIONAL_JOIN_OPERATORS),
                                                          VELMO_NAMED(SQL_SQL92_REVOKE),
                                                          VELMO_NAMED(SQL_SQL92_ROW_VALUE_CONSTRUCTOR),
                                                          VELMO_NAMED(SQL_SQL92_STRING_FUNCTIONS),
                                                          VELMO_NAMED(SQL_SQL92_VALUE_EXPRESSIONS),
                                                          VELMO_NAMED(SQL_STANDARD_CLI_CONFORMANCE),
                                                          VELMO_NAMED(SQL_STATIC_CURSOR_ATTRIBUTES1),
                                                          VELMO_NAMED(SQL_STATIC_CURSOR_ATTRIBUTES2),
                                                          VELMO_NAMED(SQL_AGGREGATE_FUNCTIONS),
                                                          VELMO_NAMED(SQL_DDL_INDEX),
                                                          VELMO_NAMED(SQL_DM_VER),
                                                          VELMO_NAMED(SQL_INSERT_STATEMENT),
                                                          VELMO_NAMED(SQL_CONVERT_GUID),
                                                          VELMO_NAMED(SQL_XOPEN_CLI_YEAR),
                                                          VELMO_NAMED(SQL_CURSOR_SENSITIVITY),
                                                          VELMO_NAMED(SQL_DESCRIBE_PARAMETER),
                                                          VELMO_NAMED(SQL_CATALOG_NAME),
                                                          VELMO_NAMED(SQL_COLLATION_SEQ),
                                                          VELMO_NAMED(SQL_MAX_IDENTIFIER_LEN),
                                                          VELMO_NAMED(SQL_ASYNC_MODE),
                                                          VELMO_NAMED(SQL_MAX_ASYNC_CONCURRENT_STATEMENTS),
                                                          VELMO_NAMED(SQL_ASYNC_DBC_FUNCTIONS),
                                                          VELMO_NAMED(SQL_DRIVER_AWARE_POOLING_SUPPORTED),
                                                          VELMO_NAMED(SQL_ASYNC_NOTIFICATION)});

constexpr auto DESC_FIELD_NAMES = SortedByValue(std::array{VELMO_NAMED(SQL_DESC_ALLOC_TYPE),
                                                           VELMO_NAMED(SQL_DESC_ARRAY_SIZE),
                                                           VELMO_NAMED(SQL_DESC_ARRAY_STATUS_PTR),
                                                           VELMO_NAMED(SQL_DESC_AUTO_UNIQUE_VALUE),
                                                           VELMO_NAMED(SQL_DESC_BASE_COLUMN_NAME),
                                                           VELMO_NAMED(SQL_DESC_BASE_TABLE_NAME),
                                                           VELMO_NAMED(SQL_DESC_BIND_OFFSET_PTR),
                                                           VELMO_NAMED(SQL_DESC_BIND_TYPE),
                                                           VELMO_NAMED(SQL_DESC_CATALOG_NAME),
                                                           VELMO_NAMED(SQL_DESC_CASE_SENSITIVE),
                                                           VELMO_NAMED(SQL_DESC_COUNT),
                                                           VELMO_NAMED(SQL_DESC_CONCISE_TYPE),
                                                           VELMO_NAMED(SQL_DESC_DATA_PTR),
                                                           VELMO_NAMED(SQL_DESC_DATETIME_INTERVAL_CODE),
                                                           VELMO_NAMED(SQL_DESC_DATETIME_INTERVAL_PRECISION),
                                                           VELMO_NAMED(SQL_DESC_DISPLAY_SIZE),
                                                           VELMO_NAMED(SQL_DESC_FIXED_PREC_SCALE),
                                                           VELMO_NAMED(SQL_DESC_INDICATOR_PTR),
                                                           VELMO_NAMED(SQL_DESC_LABEL),
                                                           VELMO_NAMED(SQL_DESC_LENGTH),
                                                           VELMO_NAMED(SQL_DESC_LITERAL_PREFIX),
                                                           VELMO_NAMED(SQL_DESC_LITERAL_SUFFIX),
                                                           VELMO_NAMED(SQL_DESC_LOCAL_TYPE_NAME),
                                                           VELMO_NAMED(SQL_DESC_MAXIMUM_SCALE),
                                                           VELMO_NAMED(SQL_DESC_MINIMUM_SCALE),
                                                           VELMO_NAMED(SQL_DESC_NAME),
                                                           VELMO_NAMED(SQL_DESC_NULLABLE),
                                                           VELMO_NAMED(SQL_DESC_NUM_PREC_RADIX),
                                                           VELMO_NAMED(SQL_DESC_OCTET_LENGTH),
                                                           VELMO_NAMED(SQL_DESC_OCTET_LENGTH_PTR),
                                                           VELMO_NAMED(SQL_DESC_PARAMETER_TYPE),
                                                           VELMO_NAMED(SQL_DESC_PRECISION),
                                                           VELMO_NAMED(SQL_DESC_ROWS_PROCESSED_PTR),
                                                           VELMO_NAMED(SQL_DESC_ROWVER),
                                                           VELMO_NAMED(SQL_DESC_SCALE),
                                                           VELMO_NAMED(SQL_DESC_SCHEMA_NAME),
                                                           VELMO_NAMED(SQL_DESC_SEARCHABLE),
                                                           VELMO_NAMED(SQL_DESC_TABLE_NAME),
                                                           VELMO_NAMED(SQL_DESC_TYPE),
                                                           VELMO_NAMED(SQL_DESC_TYPE_NAME),
                                                           VELMO_NAMED(SQL_DESC_UNNAMED),
                                                           VELMO_NAMED(SQL_DESC_UNSIGNED),
                                                           VELMO_NAMED(SQL_DESC_UPDATABLE),
                                                           VELMO_NAMED(SQL_COLUMN_LENGTH),
                                                           VELMO_NAMED(SQL_COLUMN_PRECISION),
                                                           VELMO_NAMED(SQL_COLUMN_SCALE),
                                                           NameRow{16385, "SQL_DESC_DATA_SOURCE_TYPE"}});

#undef VELMO_NAMED

template <std::size_t N> constexpr bool HasUniqueValues(const std::array<NameRow, N>& in_rows)
{
    for (std::size_t i = 1; i < N; ++i)
    {
        if (in_rows[i - 1].m_value == in_rows[i].m_value)
            return false;
    }
    return true;
}
static_assert(HasUniqueValues(ENVIRONMENT_ATTRIBUTE_NAMES) && HasUniqueValues(CONNECTION_ATTRIBUTE_NAMES) &&
                  HasUniqueValues(STATEMENT_ATTRIBUTE_NAMES) && HasUniqueValues(INFO_TYPE_NAMES) &&
                  HasUniqueValues(DESC_FIELD_NAMES),
              "one name per number");
} // namespace

const char* GetEnvironmentAttributeName(std::int32_t in_attribute)
{
    return FindName(ENVIRONMENT_ATTRIBUTE_NAMES, in_attribute, UNKNOWN_ATTRIBUTE);
}

const char* GetConnectionAttributeName(std::int32_t in_attribute)
{
    return FindName(CONNECTION_ATTRIBUTE_NAMES, in_attribute, UNKNOWN_ATTRIBUTE);
}

const char* GetStatementAttributeName(std::int32_t in_attribute)
{
    return FindName(STATEMENT_ATTRIBUTE_NAMES, in_attribute, UNKNOWN_ATTRIBUTE);
}

const char* GetInfoTypeName(std::uint16_t in_infoType)
{
    return FindName(INFO_TYPE_NAMES, in_infoType, UNKNOWN_INFO_TYPE);
}

const char* GetDescFieldName(std::int32_t in_fieldIdentifier)
{
    return FindName(DESC_FIELD_NAMES, in_fieldIdentifier, UNKNOWN_FIELD);
}

const char* GetColumnAttributeName(std::uint16_t in_fieldIdentifier)
{
    if ((SQL_DESC_MAXIMUM_SCALE == in_fieldIdentifier) || (SQL_DESC_MINIMUM_SCALE == in_fieldIdentifier))
        return UNKNOWN_FIELD;
    return FindName(DESC_FIELD_NAMES, in_fieldIdentifier, UNKNOWN_FIELD);
}
} // namespace Velmo::ODBC
