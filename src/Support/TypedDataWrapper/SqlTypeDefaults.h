#pragma once
// The standard defaults of each ODBC SQL type, written once as constexpr data: what
// SqlTypeMetadataFactory::SetupStandardMetadata stores, what SetStandardTypeDefaults keeps of the old
// sizes, the alignment, the signedness rule of the integer types and the interval size formulas.

#include "Support/TypedDataWrapper/TDWType.h"
#include "Support/TypedDataWrapper/TypeMetadata.h"

#include <array>
#include <cstdint>
#include <string_view>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace Velmo::Support::SqlTypeDefaults
{
using Name = std::u16string_view;

// A size column that is not stored (computed by GetColumnSize / GetDisplaySize, or left unchanged).
inline constexpr std::int32_t KEEP = -1;

enum class Signedness : std::uint8_t
{
    SIGNED,   // is-unsigned false
    UNSIGNED, // is-unsigned true
    GIVEN     // the caller's flag, through the signedness rule
};

// What SetStandardTypeDefaults gives back after re-typing.
enum class Restore : std::uint8_t
{
    LENGTH_PRECISION_SCALE,
    SCALE,
    LENGTH,
    NOTHING,
    REFUSE // the type cannot be re-typed to
};

struct Row
{
    std::int16_t sqlType;
    TDWType tdwType; // the signed code of an integer type
    Name typeName;   // before the "SQL_" prefix is removed
    Name localTypeName;
    Name createParams;
    Name literalPrefix;
    Name literalSuffix;
    std::int32_t columnSize;
    std::int32_t displaySize;
    std::int32_t octetLength;
    std::int16_t precision;
    std::int16_t scale;
    std::uint32_t length;
    std::int32_t radix;
    Signedness signedness;
    TypeFlags flags;
    bool isWide;         // wide encoding and the Unicode flag
    bool ownershipGiven; // the caller's buffer ownership; owned otherwise
    Restore restore;
    std::uint32_t alignment; // 0: the code-unit size of the encoding
};

inline constexpr TypeFlags CHARACTER = TYPE_FLAG_CHARACTER;
inline constexpr TypeFlags WIDE = TYPE_FLAG_WIDE_CHARACTER;
inline constexpr TypeFlags BINARY = TYPE_FLAG_BINARY;
inline constexpr TypeFlags LONG_DATA = TYPE_FLAG_LONG_DATA;
inline constexpr TypeFlags EXACT = TYPE_FLAG_EXACT_NUMERIC;
inline constexpr TypeFlags INTEGER = TYPE_FLAG_INTEGER;
inline constexpr TypeFlags APPROXIMATE = TYPE_FLAG_APPROXIMATE_NUMERIC;
inline constexpr TypeFlags DATETIME = TYPE_FLAG_DATETIME;
inline constexpr TypeFlags FRACTION = TYPE_FLAG_FRACTIONAL_SECONDS;
inline constexpr TypeFlags INTERVAL = TYPE_FLAG_INTERVAL;
inline constexpr TypeFlags NONE = TYPE_FLAG_NONE;

using enum Signedness;
using enum Restore;

// Intervals share their sizes; only the TDW code and the names differ.
constexpr Row IntervalRow(std::int16_t in_sqlType, TDWType in_tdwType, Name in_typeName, bool in_hasSeconds)
{
    return Row{in_sqlType,
               in_tdwType,
               in_typeName,
               in_typeName.substr(4),
               u"precision",
               u"",
               u"",
               KEEP,
               KEEP,
               34,
               static_cast<std::int16_t>(in_hasSeconds ? 6 : 0),
               0,
               2,
               0,
               UNSIGNED,
               INTERVAL,
               false,
               false,
               SCALE,
               4};
}

// clang-format off
inline constexpr std::array<Row, 39> ROWS = {{
    // sqlType, TDW, type name, local name, create params, prefix, suffix, column size, display size, octet length,
    // precision, scale, length, radix, signedness, flags, wide, ownership given, restore, alignment
    {SQL_CHAR, TDW_SQL_CHAR, u"SQL_CHAR", u"CHAR", u"length", u"'", u"'", KEEP, KEEP, KEEP, 1, 0, 1, 0, UNSIGNED, CHARACTER, false, true, SCALE, 0},
    {SQL_VARCHAR, TDW_SQL_VARCHAR, u"SQL_VARCHAR", u"VARCHAR", u"length", u"'", u"'", KEEP, KEEP, KEEP, 1, 0, 1, 0, UNSIGNED, CHARACTER, false, true, SCALE, 0},
    {SQL_LONGVARCHAR, TDW_SQL_LONGVARCHAR, u"SQL_LONGVARCHAR", u"LONGVARCHAR", u"length", u"'", u"'", KEEP, KEEP, KEEP, 1, 0, 1, 0, UNSIGNED, CHARACTER | LONG_DATA, false, true, LENGTH_PRECISION_SCALE, 0},
    {SQL_WCHAR, TDW_SQL_WCHAR, u"SQL_WCHAR", u"WCHAR", u"max length", u"'", u"'", KEEP, KEEP, KEEP, 0, 0, 0, 0, UNSIGNED, WIDE, true, true, LENGTH_PRECISION_SCALE, 0},
    {SQL_WVARCHAR, TDW_SQL_WVARCHAR, u"SQL_WVARCHAR", u"WVARCHAR", u"length", u"'", u"'", KEEP, KEEP, KEEP, 0, 0, 0, 0, UNSIGNED, WIDE, true, true, LENGTH_PRECISION_SCALE, 0},
    {SQL_WLONGVARCHAR, TDW_SQL_WLONGVARCHAR, u"SQL_WLONGVARCHAR", u"WLONGVARCHAR", u"length", u"'", u"'", KEEP, KEEP, KEEP, 0, 0, 0, 0, UNSIGNED, WIDE | LONG_DATA, true, true, LENGTH_PRECISION_SCALE, 0},
    {SQL_BIT, TDW_SQL_BIT, u"SQL_BIT", u"BIT", u"", u"", u"", 1, 1, 1, 1, 0, 1, 0, UNSIGNED, NONE, false, false, LENGTH_PRECISION_SCALE, 1},
    {SQL_BINARY, TDW_SQL_BINARY, u"SQL_BINARY", u"BINARY", u"length", u"0x", u"", KEEP, KEEP, KEEP, 1, 0, 1, 0, UNSIGNED, BINARY, false, true, SCALE, 1},
    {SQL_VARBINARY, TDW_SQL_VARBINARY, u"SQL_VARBINARY", u"VARBINARY", u"length", u"0x", u"", KEEP, KEEP, KEEP, 1, 0, 1, 0, UNSIGNED, BINARY, false, true, SCALE, 1},
    {SQL_LONGVARBINARY, TDW_SQL_LONGVARBINARY, u"SQL_LONGVARBINARY", u"LONGVARBINARY", u"length", u"0x", u"", KEEP, KEEP, KEEP, 1, 0, 1, 0, UNSIGNED, BINARY | LONG_DATA, false, true, SCALE, 1},
    // The octet length of the exact numerics follows from SetPrecision.
    {SQL_NUMERIC, TDW_SQL_NUMERIC, u"SQL_NUMERIC", u"NUMERIC", u"precision,scale", u"", u"", KEEP, KEEP, KEEP, 38, 0, 38, 10, SIGNED, EXACT, false, false, NOTHING, 4},
    {SQL_DECIMAL, TDW_SQL_DECIMAL, u"SQL_DECIMAL", u"DECIMAL", u"precision,scale", u"", u"", KEEP, KEEP, KEEP, 38, 0, 38, 10, SIGNED, EXACT, false, false, NOTHING, 4},
    // Display size, local type name and the TDW code of the integers follow the signedness rule.
    {SQL_TINYINT, TDW_SQL_STINYINT, u"SQL_TINYINT", u"", u"", u"", u"", 3, KEEP, 1, 3, 0, 3, 10, GIVEN, INTEGER, false, false, LENGTH_PRECISION_SCALE, 1},
    {SQL_SMALLINT, TDW_SQL_SSMALLINT, u"SQL_SMALLINT", u"", u"", u"", u"", 5, KEEP, 2, 5, 0, 5, 10, GIVEN, INTEGER, false, false, LENGTH_PRECISION_SCALE, 2},
    {SQL_INTEGER, TDW_SQL_SINTEGER, u"SQL_INTEGER", u"", u"", u"", u"", 10, KEEP, 4, 10, 0, 10, 10, GIVEN, INTEGER, false, false, LENGTH_PRECISION_SCALE, 4},
    {SQL_BIGINT, TDW_SQL_SBIGINT, u"SQL_BIGINT", u"", u"", u"", u"", 19, 20, 20, 19, 0, 19, 10, GIVEN, INTEGER, false, false, LENGTH_PRECISION_SCALE, 8},
    // Display sizes are the longest text the driver writes: a real's shortest round-trip text is at most 15
    // characters ("-1.23456789e-07", "-0.000123456789"), a double's 24 ("-2.2250738585072014e-308"); a date
    // holds any year of 16 bits, so its text is at most 12 ("-32767-12-31"). The column sizes stay ODBC's.
    {SQL_REAL, TDW_SQL_REAL, u"SQL_REAL", u"REAL", u"", u"", u"", 7, 15, 4, 24, 0, 14, 2, SIGNED, APPROXIMATE, false, false, SCALE, 4},
    {SQL_FLOAT, TDW_SQL_FLOAT, u"SQL_FLOAT", u"FLOAT", u"", u"", u"", 15, 24, 8, 53, 0, 24, 2, SIGNED, APPROXIMATE, false, false, SCALE, 8},
    {SQL_DOUBLE, TDW_SQL_DOUBLE, u"SQL_DOUBLE", u"DOUBLE", u"", u"", u"", 15, 24, 8, 53, 0, 24, 2, SIGNED, APPROXIMATE, false, false, SCALE, 8},
    {SQL_DATE, TDW_SQL_TYPE_DATE, u"SQL_DATE", u"DATE", u"", u"'", u"'", 10, 12, 6, 0, 0, 10, 0, UNSIGNED, DATETIME, false, false, LENGTH, 2},
    {SQL_TYPE_DATE, TDW_SQL_TYPE_DATE, u"SQL_TYPE_DATE", u"TYPE_DATE", u"", u"'", u"'", 10, 12, 6, 0, 0, 10, 0, UNSIGNED, DATETIME, false, false, LENGTH, 2},
    {SQL_TIME, TDW_SQL_TYPE_TIME, u"SQL_TIME", u"TIME", u"", u"'", u"'", KEEP, KEEP, 6, 0, 0, 8, 0, UNSIGNED, DATETIME | FRACTION, false, false, LENGTH, 2},
    {SQL_TYPE_TIME, TDW_SQL_TYPE_TIME, u"SQL_TYPE_TIME", u"TYPE_TIME", u"", u"'", u"'", KEEP, KEEP, 6, 0, 0, 8, 0, UNSIGNED, DATETIME | FRACTION, false, false, LENGTH, 2},
    {SQL_TIMESTAMP, TDW_SQL_TYPE_TIMESTAMP, u"SQL_TIMESTAMP", u"TIMESTAMP", u"", u"'", u"'", KEEP, KEEP, 16, 6, 0, 26, 0, UNSIGNED, DATETIME | FRACTION, false, false, LENGTH, 4},
    {SQL_TYPE_TIMESTAMP, TDW_SQL_TYPE_TIMESTAMP, u"SQL_TYPE_TIMESTAMP", u"TYPE_TIMESTAMP", u"", u"'", u"'", KEEP, KEEP, 16, 6, 0, 26, 0, UNSIGNED, DATETIME | FRACTION, false, false, LENGTH, 4},
    {SQL_GUID, TDW_SQL_GUID, u"SQL_GUID", u"GUID", u"", u"", u"", 36, 36, 16, 16, 0, 36, 0, UNSIGNED, NONE, false, false, SCALE, 4},
    IntervalRow(SQL_INTERVAL_YEAR, TDW_SQL_INTERVAL_YEAR, u"SQL_INTERVAL_YEAR", false),
    IntervalRow(SQL_INTERVAL_MONTH, TDW_SQL_INTERVAL_MONTH, u"SQL_INTERVAL_MONTH", false),
    IntervalRow(SQL_INTERVAL_DAY, TDW_SQL_INTERVAL_DAY, u"SQL_INTERVAL_DAY", false),
    IntervalRow(SQL_INTERVAL_HOUR, TDW_SQL_INTERVAL_HOUR, u"SQL_INTERVAL_HOUR", false),
    IntervalRow(SQL_INTERVAL_MINUTE, TDW_SQL_INTERVAL_MINUTE, u"SQL_INTERVAL_MINUTE", false),
    IntervalRow(SQL_INTERVAL_SECOND, TDW_SQL_INTERVAL_SECOND, u"SQL_INTERVAL_SECOND", true),
    IntervalRow(SQL_INTERVAL_YEAR_TO_MONTH, TDW_SQL_INTERVAL_YEAR_TO_MONTH, u"SQL_INTERVAL_YEAR_TO_MONTH", false),
    IntervalRow(SQL_INTERVAL_DAY_TO_HOUR, TDW_SQL_INTERVAL_DAY_TO_HOUR, u"SQL_INTERVAL_DAY_TO_HOUR", false),
    IntervalRow(SQL_INTERVAL_DAY_TO_MINUTE, TDW_SQL_INTERVAL_DAY_TO_MINUTE, u"SQL_INTERVAL_DAY_TO_MINUTE", false),
    IntervalRow(SQL_INTERVAL_DAY_TO_SECOND, TDW_SQL_INTERVAL_DAY_TO_SECOND, u"SQL_INTERVAL_DAY_TO_SECOND", true),
    IntervalRow(SQL_INTERVAL_HOUR_TO_MINUTE, TDW_SQL_INTERVAL_HOUR_TO_MINUTE, u"SQL_INTERVAL_HOUR_TO_MINUTE", false),
    IntervalRow(SQL_INTERVAL_HOUR_TO_SECOND, TDW_SQL_INTERVAL_HOUR_TO_SECOND, u"SQL_INTERVAL_HOUR_TO_SECOND", true),
    IntervalRow(SQL_INTERVAL_MINUTE_TO_SECOND, TDW_SQL_INTERVAL_MINUTE_TO_SECOND, u"SQL_INTERVAL_MINUTE_TO_SECOND", true),
}};
// clang-format on

// Code 0: accepted by SetupStandardMetadata as "no type yet" (TDW_SQL_NOTYPE); refused by re-typing.
inline constexpr Row UNKNOWN_TYPE_ROW = {0,        TDW_SQL_NOTYPE, u"",   u"",   u"",    u"", u"",
                                         KEEP,     KEEP,           KEEP,  1,     0,      1,   0,
                                         UNSIGNED, NONE,           false, false, REFUSE, 8};

// Alignment of a code without a row.
inline constexpr std::uint32_t DEFAULT_ALIGNMENT = 8;

// The row of an ODBC SQL type code (code 0 included); null when the type is not standard.
constexpr const Row* Find(std::int16_t in_sqlType) noexcept
{
    if (in_sqlType == UNKNOWN_TYPE_ROW.sqlType)
        return &UNKNOWN_TYPE_ROW;
    for (const Row& row : ROWS)
    {
        if (row.sqlType == in_sqlType)
            return &row;
    }
    return nullptr;
}

// The standard signedness rule of the four integer types. KEEP leaves the field alone.
struct SignednessRow
{
    std::int16_t sqlType;
    TDWType signedType;
    TDWType unsignedType;
    std::int32_t signedDisplaySize;
    std::int32_t unsignedDisplaySize;
    // Column size and precision.
    std::int32_t signedColumnSize;
    std::int32_t unsignedColumnSize;
    Name signedLocalName;
    Name unsignedLocalName;
};

inline constexpr std::array<SignednessRow, 4> SIGNEDNESS = {{
    {SQL_TINYINT, TDW_SQL_STINYINT, TDW_SQL_UTINYINT, 4, 3, KEEP, KEEP, u"STINYINT", u"UTINYINT"},
    {SQL_SMALLINT, TDW_SQL_SSMALLINT, TDW_SQL_USMALLINT, 6, 5, KEEP, KEEP, u"SSMALLINT", u"USMALLINT"},
    {SQL_INTEGER, TDW_SQL_SINTEGER, TDW_SQL_UINTEGER, 11, 10, KEEP, KEEP, u"SINTEGER", u"UINTEGER"},
    {SQL_BIGINT, TDW_SQL_SBIGINT, TDW_SQL_UBIGINT, KEEP, KEEP, 19, 20, u"SBIGINT", u"UBIGINT"},
}};

constexpr const SignednessRow* FindSignedness(std::int16_t in_sqlType) noexcept
{
    for (const SignednessRow& row : SIGNEDNESS)
    {
        if (row.sqlType == in_sqlType)
            return &row;
    }
    return nullptr;
}

// The largest interval leading precision (and seconds precision) a value holder keeps.
inline constexpr std::uint32_t MAX_INTERVAL_PRECISION = 9;

// Interval sizes from the leading precision L and the fractional precision P:
// column size = L + columnAdd, or L + columnAddWithFraction + P when the type has seconds and P != 0;
// display size = L + displayAdd (+ P for the types with seconds, even when P is 0).
struct IntervalSizeRow
{
    TDWType tdwType;
    std::uint32_t columnAdd;
    std::uint32_t columnAddWithFraction;
    std::uint32_t displayAdd;
    bool hasSeconds;
};

inline constexpr std::array<IntervalSizeRow, 13> INTERVAL_SIZES = {{
    {TDW_SQL_INTERVAL_DAY, 0, 0, 1, false},
    {TDW_SQL_INTERVAL_DAY_TO_HOUR, 3, 0, 4, false},
    {TDW_SQL_INTERVAL_DAY_TO_MINUTE, 6, 0, 7, false},
    {TDW_SQL_INTERVAL_DAY_TO_SECOND, 9, 10, 11, true},
    {TDW_SQL_INTERVAL_HOUR, 0, 0, 1, false},
    {TDW_SQL_INTERVAL_HOUR_TO_MINUTE, 3, 0, 4, false},
    {TDW_SQL_INTERVAL_HOUR_TO_SECOND, 6, 7, 8, true},
    {TDW_SQL_INTERVAL_MINUTE, 0, 0, 1, false},
    {TDW_SQL_INTERVAL_MINUTE_TO_SECOND, 3, 4, 5, true},
    {TDW_SQL_INTERVAL_MONTH, 0, 0, 1, false},
    {TDW_SQL_INTERVAL_SECOND, 0, 1, 2, true},
    {TDW_SQL_INTERVAL_YEAR, 0, 0, 1, false},
    {TDW_SQL_INTERVAL_YEAR_TO_MONTH, 3, 0, 4, false},
}};

constexpr const IntervalSizeRow* FindIntervalSizes(TDWType in_type) noexcept
{
    for (const IntervalSizeRow& row : INTERVAL_SIZES)
    {
        if (row.tdwType == in_type)
            return &row;
    }
    return nullptr;
}

// The leading precision whose column size (the length of the interval's literal text) is in_columnSize with
// seconds precision in_precision; 0 when the size leaves no digit for the leading field, or the type is no
// interval.
constexpr std::uint32_t LeadingPrecisionOfColumnSize(TDWType in_type, std::uint64_t in_columnSize,
                                                     std::int16_t in_precision) noexcept
{
    const IntervalSizeRow* sizes = FindIntervalSizes(in_type);
    if (nullptr == sizes)
        return 0;
    const std::uint64_t fixed = (sizes->hasSeconds && (0 != in_precision))
                                    ? sizes->columnAddWithFraction + static_cast<std::uint64_t>(in_precision)
                                    : sizes->columnAdd;
    if (in_columnSize <= fixed)
        return 0;
    const std::uint64_t leading = in_columnSize - fixed;
    return (leading > MAX_INTERVAL_PRECISION) ? MAX_INTERVAL_PRECISION : static_cast<std::uint32_t>(leading);
}
} // namespace Velmo::Support::SqlTypeDefaults
