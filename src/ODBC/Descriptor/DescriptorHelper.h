#pragma once
// Stateless helpers the descriptors and their records share: how each field's value travels, the relations
// between a concise type, its verbose type and its datetime/interval subcode, the date and time codes of an
// ODBC 2 application, and the copying of string fields into application buffers.
//
// Non-string values cross the descriptor's internal interfaces in the width of their field: 2 bytes for the
// 16-bit fields, 4 for the 32-bit ones and for SQL_DESC_BIND_TYPE, 8 for pointers, SQLLEN and SQLULEN.
// SetField receives the address of such a value (a pointer field receives the pointer itself), GetField
// writes one and reports its width.

#include "ODBC/Descriptor/DescriptorFieldTypes.h"
#include "ODBC/ODBCHeaders.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace Velmo::DSI
{
class IConnection;
}

namespace Velmo::Support
{
class IWarningListener;
}

namespace Velmo::ODBC::DescriptorHelper
{
// Whether the field is one of a kind's list of fields.
template <std::size_t N> constexpr bool IsOneOf(const SQLSMALLINT (&in_fields)[N], SQLSMALLINT in_field)
{
    return std::find(std::begin(in_fields), std::end(in_fields), in_field) != std::end(in_fields);
}

// The header fields of both implementation descriptors.
inline constexpr SQLSMALLINT IMPLEMENTATION_HEADER_FIELDS[] = {
    SQL_DESC_ARRAY_STATUS_PTR, SQL_DESC_ROWS_PROCESSED_PTR, SQL_DESC_COUNT, SQL_DESC_ALLOC_TYPE};

// The field's value kind: the fixed assignment, else the custom-field type the connection declares (HY091
// "InvalidDescFieldIdent" when it declares none, or a type without a descriptor kind).
DescFieldType MapToDescFieldType(SQLSMALLINT in_field, DSI::IConnection* in_customFieldProvider);

// The character-valued fields (custom fields never are).
bool IsStringField(SQLSMALLINT in_field);

// For an ODBC 2 application the ODBC 3 date, time and timestamp codes become the ODBC 2 ones; for ODBC 3 and
// 3.80 the reverse. Any other version: HY000 "GenErr1".
SQLSMALLINT AdaptConciseTypeWithOdbcVersion(SQLSMALLINT in_conciseType, std::int32_t in_odbcVersion);

// SQL_DATETIME, SQL_INTERVAL or the type itself; the same codes serve SQL and C types.
SQLSMALLINT GetVerboseType(SQLSMALLINT in_conciseType);
// SQL_DESC_DATETIME_INTERVAL_CODE of a concise type; 0 for a type that is neither.
SQLSMALLINT GetDatetimeIntervalCode(SQLSMALLINT in_conciseType);

// The concise type of a subcode; HY021 "InvalidDatetimeSubcodeIdent" / "InvalidIntevalSubcodeIdent" when
// the subcode is out of range.
SQLSMALLINT GetConciseTypeFromDatetimeSubcode(SQLSMALLINT in_subcode);
SQLSMALLINT GetConciseTypeFromIntervalSubcode(SQLSMALLINT in_subcode);
bool IsValidDatetimeCode(SQLSMALLINT in_subcode);
bool IsValidIntervalCode(SQLSMALLINT in_subcode);

// A string field into an application buffer, with the full length and 01004 on truncation.
void ExtractStringField(Support::IWarningListener* in_diagnostics, const Support::velmo_wstring& in_value,
                        SQLINTEGER in_bufferLength, SQLPOINTER out_value, SQLINTEGER* out_stringLength,
                        bool in_isLengthInChars);

// The width in bytes of a non-string field's value: 2, 4 or 8 (SQL_DESC_BIND_TYPE is 4).
SQLINTEGER GetValueWidth(SQLSMALLINT in_field, DescFieldType in_type);

// Writes an integer value of a standard field in its width (when out_value is given) and reports the width.
void WriteFieldValue(SQLSMALLINT in_field, std::int64_t in_value, SQLPOINTER out_value,
                     SQLINTEGER* out_stringLength);
// Writes a pointer field's value.
void WritePointerField(const void* in_value, SQLPOINTER out_value, SQLINTEGER* out_stringLength);

// The value SetField receives for a standard integer field, sign- or zero-extended from its width.
std::int64_t ReadFieldValue(SQLSMALLINT in_field, SQLPOINTER in_value);

// Holds one field value in its width for the SetField calls made inside the layer.
union FieldValue
{
    SQLSMALLINT m_int16;
    SQLUSMALLINT m_uint16;
    SQLINTEGER m_int32;
    SQLUINTEGER m_uint32;
    SQLLEN m_len;
    SQLULEN m_ulen;
    SQLPOINTER m_pointer;
};

// What SetField receives for an application's value of SQLSetDescField: the pointer itself for pointer and
// string fields, else the address of io_value holding the pointer's bits in the field's width.
SQLPOINTER ToFieldArgument(SQLSMALLINT in_field, DescFieldType in_type, SQLPOINTER in_applicationValue,
                           FieldValue& io_value);

// An application length (SQLLEN or SQLULEN) for a 32-bit length of the type metadata: clamped to the
// 32-bit range, never wrapped.
std::int32_t ClampToInt32(std::int64_t in_value);
std::int32_t ClampToInt32(std::uint64_t in_value);
std::uint32_t ClampToUInt32(std::uint64_t in_value);
} // namespace Velmo::ODBC::DescriptorHelper
