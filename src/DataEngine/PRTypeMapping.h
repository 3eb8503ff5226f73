#pragma once
// The one mapping from Trino type names to ODBC SQL types, the helpers that read the parameters out of a type
// name, the driver's user data types of complex and zoned types, and the decoding of binary values, which the
// server sends as base64 text.

#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/TypedDataWrapper/SqlTypeDefaults.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace Velmo::Support
{
class SqlTypeMetadata;
} // namespace Velmo::Support

namespace Velmo::Ravori
{
struct PRConnectionSettings;

// The SQL type of a Trino type name: equality tests ignore case, prefix and substring tests do not, the first
// matching row wins. With the Unicode flag the character types are the wide ones. An unknown name throws
// "PRUnknownRavoriType" with the name.
std::int16_t MapRavoriTypeToSqlType(const Support::velmo_wstring& in_typeName, bool in_isUnicode);

// The USER_DATA_TYPE of a type name: 16384 row, 16385 array, 16386 map, 16387 json, 16388 time with time
// zone, 16389 timestamp with time zone, else 0.
std::int16_t GetRavoriUserDataType(const Support::velmo_wstring& in_typeName);

// The name without its parameters: "decimal(10,2)" gives "decimal", "timestamp(3) with time zone" gives
// "timestamp with time zone"; a name without "(" comes back unchanged.
Support::velmo_wstring StripTypeParameters(const Support::velmo_wstring& in_typeName);

// The unsigned 32-bit number between the first "(" and the first ")", stored as its bit pattern; false (the
// output untouched) when a bracket is missing, ")" comes first, or the text is no such number.
bool ParseTypeLength(const Support::velmo_wstring& in_typeName, std::int32_t& out_length);
// As ParseTypeLength, but false too for a number above the signed 32-bit maximum.
bool ParseNonNegativeTypeLength(const Support::velmo_wstring& in_typeName, std::int32_t& out_length);

// The fraction digits of a time or timestamp type: the number after the first "(", 3 without one; at most 9,
// the most a value holder keeps (a server describes up to 12, whose values are then cut to 9).
std::int16_t GetDateTimePrecision(const Support::velmo_wstring& in_typeName);

// The leading precision of interval columns and parameters: the most an interval value holds.
constexpr std::uint32_t PR_INTERVAL_LEADING_PRECISION = Support::SqlTypeDefaults::MAX_INTERVAL_PRECISION;
// The fraction digits of "interval day to second" (milliseconds).
constexpr std::int16_t PR_INTERVAL_SECONDS_PRECISION = 3;
// The column sizes (lengths of their literal texts) of the two interval types so described.
constexpr std::int32_t PR_INTERVAL_YEAR_TO_MONTH_SIZE = static_cast<std::int32_t>(
    PR_INTERVAL_LEADING_PRECISION +
    Support::SqlTypeDefaults::FindIntervalSizes(Support::TDW_SQL_INTERVAL_YEAR_TO_MONTH)->columnAdd);
constexpr std::int32_t PR_INTERVAL_DAY_TO_SECOND_SIZE = static_cast<std::int32_t>(
    PR_INTERVAL_LEADING_PRECISION +
    Support::SqlTypeDefaults::FindIntervalSizes(Support::TDW_SQL_INTERVAL_DAY_TO_SECOND)
        ->columnAddWithFraction +
    PR_INTERVAL_SECONDS_PRECISION);

// What a type name describes: a result column or a statement's parameter.
enum class PRTypeUse
{
    Column,
    Parameter,
};

// Sizes the metadata of a Trino type by its name, as result columns and described parameters have it: the
// precision and scale of "decimal(p,s)", the fraction digits of times and timestamps (3 for "interval day to
// second"), and the leading precision 9 of both interval types, the most an interval value holds: it holds
// every year-to-month value of the server (about 178,956,970 years), and day-to-second values up to
// 999,999,999 days of the server's 106,751,991,167. The length of a character or binary type is returned (0
// for other types), for the caller to set. A column's: "varchar(n)" has n, at most MaxDefaultVarCharLength,
// and "varchar" that setting; row, map, json and array types have MaxComplexTypeColumnLength; another
// character name with a length has it ("char(10)"), one without (zoned times, uuid, ipaddress) 255 when
// fixed-length, else 2048; binary types have 2048. A parameter's is 0 (no size) for every type whose values
// may take more code units of the application's text than the type's length counts (char(n) and varchar(n)
// count code points, which take up to two UTF-16 units or four UTF-8 bytes each) or that has no length:
// char, varchar, json, row, map, array, binary and unknown types (a marker the server does not type); the
// others are sized as columns. Character types read UTF-8.
std::uint64_t SizeTypeByName(Support::SqlTypeMetadata& io_metadata, const Support::velmo_wstring& in_typeName,
                             const PRConnectionSettings& in_settings, PRTypeUse in_use = PRTypeUse::Column);

// Decodes base64 text (RFC 4648 alphabet, "=" padding only at the end, no blanks) into exactly the bytes it
// holds; false, with the output emptied, when the text is not valid base64.
bool DecodeBase64Binary(std::string_view in_text, std::vector<std::uint8_t>& out_bytes);
} // namespace Velmo::Ravori
