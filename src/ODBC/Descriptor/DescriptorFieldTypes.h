#pragma once
// How the value of each standard descriptor field travels through SQLSetDescField's value pointer and
// SQLGetDescField's buffer. Fields outside the fixed assignment (SQL_DESC_MAXIMUM_SCALE and
// SQL_DESC_MINIMUM_SCALE among them) are the data-source driver's custom fields.

#include "ODBC/ODBCHeaders.h"

#include <cstdint>
#include <optional>

namespace Velmo::ODBC
{
enum DescFieldType : std::int32_t
{
    DESC_FIELD_POINTER = 0, // the value pointer is the value
    DESC_FIELD_STRING = 1,  // text; the buffer length counts bytes
    DESC_FIELD_INT16 = 2,
    DESC_FIELD_UINT16 = 3, // custom fields only
    DESC_FIELD_INT32 = 4,
    DESC_FIELD_UINT32 = 5, // custom fields only
    DESC_FIELD_LEN = 6,    // SQLLEN
    DESC_FIELD_ULEN = 7    // SQLULEN
};

namespace DescriptorFieldTypes
{
struct FixedField
{
    SQLSMALLINT m_field;
    DescFieldType m_type;
};

// The driver's own fields of the fixed assignment.
inline constexpr SQLSMALLINT SQL_DESC_DATA_SOURCE_TYPE = 16385;

inline constexpr FixedField FIXED_FIELDS[] = {{SQL_DESC_ARRAY_STATUS_PTR, DESC_FIELD_POINTER},
                                              {SQL_DESC_BIND_OFFSET_PTR, DESC_FIELD_POINTER},
                                              {SQL_DESC_ROWS_PROCESSED_PTR, DESC_FIELD_POINTER},
                                              {SQL_DESC_OCTET_LENGTH_PTR, DESC_FIELD_POINTER},
                                              {SQL_DESC_INDICATOR_PTR, DESC_FIELD_POINTER},
                                              {SQL_DESC_DATA_PTR, DESC_FIELD_POINTER},
                                              {SQL_DESC_TYPE_NAME, DESC_FIELD_STRING},
                                              {SQL_DESC_TABLE_NAME, DESC_FIELD_STRING},
                                              {SQL_DESC_SCHEMA_NAME, DESC_FIELD_STRING},
                                              {SQL_DESC_CATALOG_NAME, DESC_FIELD_STRING},
                                              {SQL_DESC_LABEL, DESC_FIELD_STRING},
                                              {SQL_DESC_BASE_COLUMN_NAME, DESC_FIELD_STRING},
                                              {SQL_DESC_BASE_TABLE_NAME, DESC_FIELD_STRING},
                                              {SQL_DESC_LITERAL_PREFIX, DESC_FIELD_STRING},
                                              {SQL_DESC_LITERAL_SUFFIX, DESC_FIELD_STRING},
                                              {SQL_DESC_LOCAL_TYPE_NAME, DESC_FIELD_STRING},
                                              {SQL_DESC_NAME, DESC_FIELD_STRING},
                                              {SQL_DESC_CONCISE_TYPE, DESC_FIELD_INT16},
                                              {SQL_COLUMN_SCALE, DESC_FIELD_INT16},
                                              {SQL_DESC_UNSIGNED, DESC_FIELD_INT16},
                                              {SQL_DESC_FIXED_PREC_SCALE, DESC_FIELD_INT16},
                                              {SQL_DESC_UPDATABLE, DESC_FIELD_INT16},
                                              {SQL_DESC_SEARCHABLE, DESC_FIELD_INT16},
                                              {SQL_DESC_PARAMETER_TYPE, DESC_FIELD_INT16},
                                              {SQL_DESC_ROWVER, DESC_FIELD_INT16},
                                              {SQL_DESC_COUNT, DESC_FIELD_INT16},
                                              {SQL_DESC_TYPE, DESC_FIELD_INT16},
                                              {SQL_DESC_PRECISION, DESC_FIELD_INT16},
                                              {SQL_DESC_SCALE, DESC_FIELD_INT16},
                                              {SQL_DESC_DATETIME_INTERVAL_CODE, DESC_FIELD_INT16},
                                              {SQL_DESC_NULLABLE, DESC_FIELD_INT16},
                                              {SQL_DESC_UNNAMED, DESC_FIELD_INT16},
                                              {SQL_DESC_ALLOC_TYPE, DESC_FIELD_INT16},
                                              {SQL_DESC_DATA_SOURCE_TYPE, DESC_FIELD_INT16},
                                              {16387, DESC_FIELD_INT16},
                                              {SQL_COLUMN_PRECISION, DESC_FIELD_INT32},
                                              {SQL_DESC_AUTO_UNIQUE_VALUE, DESC_FIELD_INT32},
                                              {SQL_DESC_CASE_SENSITIVE, DESC_FIELD_INT32},
                                              {SQL_DESC_DATETIME_INTERVAL_PRECISION, DESC_FIELD_INT32},
                                              {SQL_DESC_NUM_PREC_RADIX, DESC_FIELD_INT32},
                                              {16386, DESC_FIELD_INT32},
                                              {SQL_COLUMN_LENGTH, DESC_FIELD_LEN},
                                              {SQL_DESC_DISPLAY_SIZE, DESC_FIELD_LEN},
                                              {SQL_DESC_OCTET_LENGTH, DESC_FIELD_LEN},
                                              {SQL_DESC_ARRAY_SIZE, DESC_FIELD_ULEN},
                                              {SQL_DESC_BIND_TYPE, DESC_FIELD_ULEN},
                                              {SQL_DESC_LENGTH, DESC_FIELD_ULEN}};

// The type of a field of the fixed assignment; none for a custom field.
constexpr std::optional<DescFieldType> GetFixedFieldType(SQLSMALLINT in_field)
{
    for (const FixedField& entry : FIXED_FIELDS)
    {
        if (entry.m_field == in_field)
            return entry.m_type;
    }
    return std::nullopt;
}

// The character-valued fields (14 to 18, 22, 23, 27 to 29 and 1011); custom fields never are.
constexpr bool IsStringField(SQLSMALLINT in_field)
{
    return DESC_FIELD_STRING == GetFixedFieldType(in_field);
}
} // namespace DescriptorFieldTypes
} // namespace Velmo::ODBC
