#pragma once
// The output columns of every catalog result, one row per output column tag (0 to 129): the column's name
// under ODBC 3 naming, its SQL type, nullability and length, and the tag under which a metadata source
// delivers its values. The other names a tag takes (ODBC 2, OLE DB, JDBC and per-result names) and the
// column lists of each result are in DSIOutputMetadataColumnFactory.

#include <cstdint>

namespace Velmo::DSI
{
// Tags the DSI code names; every other tag is known only through the tables.
enum DSIOutputColumnTag : std::int32_t
{
    DSI_TAG_TABLE_CAT = 0,
    DSI_TAG_TABLE_SCHEM = 1,
    DSI_TAG_TABLE_NAME = 2,
    DSI_TAG_TABLE_TYPE = 3,
    DSI_TAG_PROCEDURE_NAME = 5,
    DSI_TAG_COLUMN_NAME = 10,
    DSI_TAG_DATA_TYPE = 15,
    DSI_TAG_COLUMN_SIZE = 17,
    DSI_TAG_PKTABLE_CAT = 29,
    DSI_TAG_PKTABLE_SCHEM = 30,
    DSI_TAG_PKTABLE_NAME = 31,
    DSI_TAG_FKTABLE_CAT = 34,
    DSI_TAG_FKTABLE_SCHEM = 35,
    DSI_TAG_FKTABLE_NAME = 36,
    DSI_TAG_SCOPE = 65,
    // Restriction-map keys only: the SQLSpecialColumns identifier type and nullable arguments, and the
    // SQLStatistics unique and reserved arguments. No column has them.
    DSI_TAG_IDENTIFIER_TYPE = 67,
    DSI_TAG_NULLABLE_ARGUMENT = 68,
    DSI_TAG_UNIQUE_ARGUMENT = 69,
    DSI_TAG_RESERVED_ARGUMENT = 70,
    DSI_TAG_TYPE_CAT = 113,
    DSI_TAG_TYPE_SCHEM = 114,
    DSI_TAG_TYPE_NAME = 115,
    DSI_TAG_UDT_DATA_TYPE = 119,
    DSI_TAG_ATTR_NAME = 122,
    DSI_TAG_LAST = 129
};

enum DSITagNullability : std::uint8_t
{
    DSI_TAG_NO_NULLS = 0,
    DSI_TAG_NULLABLE = 1,
    // Nullable in the SQLTables result only.
    DSI_TAG_NULLABLE_IN_TABLES = 2
};

struct DSIOutputColumnTagInfo
{
    std::int32_t m_tag;
    const char16_t* m_name;
    std::int16_t m_sqlType;
    bool m_isUnsigned;
    DSITagNullability m_nullable;
    // The connection property (DSI_CONN_*) that holds the length, 0 read as 1024; or 0, and m_length holds
    // it.
    std::int32_t m_lengthProperty;
    std::uint16_t m_length;
    std::int32_t m_sourceTag;
};

// The row of a tag; null for a tag no column has.
const DSIOutputColumnTagInfo* FindOutputColumnTag(std::int32_t in_tag);

// The same; a tag no column has throws DSIException "InvalidColumnTag" with the tag.
const DSIOutputColumnTagInfo& GetOutputColumnTag(std::int32_t in_tag);

// DSIException "InvalidMetadataTableID" with the table id.
[[noreturn]] void ThrowInvalidMetadataTableID(std::int32_t in_tableId);
} // namespace Velmo::DSI
