#pragma once
// The statement property keys, their defaults, the limit properties of the limited ones, and the map from
// ODBC statement attributes to keys. Read-only tables, built once.

#include "DSI/DSIPropertyMap.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>
#include <utility>

namespace Velmo::DSI
{
enum DSIStmtPropertyKey : std::int32_t
{
    DSI_STMT_ALL = 0,
    DSI_STMT_MAX_LENGTH = 1,                // native 0 (SQL_ATTR_MAX_LENGTH)
    DSI_STMT_MAX_ROWS = 2,                  // native 0 (SQL_ATTR_MAX_ROWS)
    DSI_STMT_QUERY_TIMEOUT = 3,             // native 0 (SQL_ATTR_QUERY_TIMEOUT)
    DSI_STMT_ADVANCED_CURSOR_TYPES = 4,     // uint16 0
    DSI_STMT_RETRIEVE_DATA = 5,             // native 1 (SQL_ATTR_RETRIEVE_DATA); 0 or 1
    DSI_STMT_ROWSET_SIZE = 6,               // native 1
    DSI_STMT_MAX_LENGTH_MAX_LIMIT = 100,    // native 0xFFFFFFFF
    DSI_STMT_MAX_LENGTH_MIN_LIMIT = 101,    // native 0
    DSI_STMT_MAX_ROWS_MAX_LIMIT = 102,      // native 0: no upper limit
    DSI_STMT_MAX_ROWS_MIN_LIMIT = 103,      // native 0
    DSI_STMT_QUERY_TIMEOUT_MAX_LIMIT = 104, // native 0: no upper limit
    DSI_STMT_QUERY_TIMEOUT_MIN_LIMIT = 105, // native 0
    DSI_STMT_ROWSET_SIZE_MAX_LIMIT = 106,   // native 0: no upper limit
    DSI_STMT_ROWSET_SIZE_MIN_LIMIT = 107,   // native 0
    DSI_STMT_NOSCAN = 108                   // native 0 (SQL_ATTR_NOSCAN); 0 or 1
};

class DSIStmtProperties
{
  public:
    // The key's name; an unknown key is fatal.
    static velmo_wstring GetPropertyName(std::int32_t in_key);

    // The default values of keys 1 to 6 and 100 to 108.
    static const DSIPropertyMap& GetDefaultProperties();

    // The (maximum-limit key, minimum-limit key) of a limited property; false for another key.
    static bool GetLimitProperties(std::int32_t in_key, std::pair<std::int32_t, std::int32_t>& out_limits);

    // The key an ODBC statement attribute maps to (0, 1, 2, 3 and 11 only); false for another attribute.
    static bool GetPropertyForAttribute(std::int32_t in_attribute, std::int32_t& out_key);
};
} // namespace Velmo::DSI
