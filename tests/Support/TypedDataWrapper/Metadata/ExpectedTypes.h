#pragma once
// The type codes as the system defines them, written out independently of the production tables: the
// tests compare the tables and every function that reads them against these rows.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace MetadataTest
{
inline constexpr std::int16_t NONE = 0x7fff;

struct CTypeRow
{
    std::int32_t code;
    const char* enumName;
    const char* printedName;
    std::initializer_list<std::int16_t> fromOdbc;
    std::int16_t toOdbc;
};

inline const std::array<CTypeRow, 38> C_TYPES = {{
    {0, "TDW_C_CHAR", "SQL_C_CHAR", {1}, 1},
    {1, "TDW_C_BIT", "SQL_C_BIT", {-7}, -7},
    {2, "TDW_C_WCHAR", "SQL_C_WCHAR", {-8}, -8},
    {3, "TDW_C_BINARY", "SQL_C_BINARY", {-2}, -2},
    {4, "TDW_C_NUMERIC", "SQL_C_NUMERIC", {2}, 2},
    {5, "TDW_C_STINYINT", "SQL_C_STINYINT", {-26}, -26},
    {6, "TDW_C_UTINYINT", "SQL_C_UTINYINT", {-28, -6}, -28},
    {7, "TDW_C_TINYINT", "SQL_C_TINYINT", {}, -6},
    {8, "TDW_C_SBIGINT", "SQL_C_SBIGINT", {-25}, -25},
    {9, "TDW_C_UBIGINT", "SQL_C_UBIGINT", {-27}, -27},
    {10, "TDW_C_SSHORT", "SQL_C_SSHORT", {-15, 5}, -15},
    {11, "TDW_C_USHORT", "SQL_C_USHORT", {-17}, -17},
    {12, "TDW_C_SHORT", "SQL_C_SHORT", {}, 5},
    {13, "TDW_C_SLONG", "SQL_C_SLONG", {-16, 4}, -16},
    {14, "TDW_C_ULONG", "SQL_C_ULONG", {-18}, -18},
    {15, "TDW_C_LONG", "SQL_C_LONG", {}, 4},
    {16, "TDW_C_FLOAT", "SQL_C_FLOAT", {7}, 7},
    {17, "TDW_C_DOUBLE", "SQL_C_DOUBLE", {8}, 8},
    {18, "TDW_C_TYPE_DATE", "SQL_C_TYPE_DATE", {91, 9}, 91},
    {19, "TDW_C_TYPE_TIME", "SQL_C_TYPE_TIME", {92, 10}, 92},
    {20, "TDW_C_TYPE_TIMESTAMP", "SQL_C_TYPE_TIMESTAMP", {93, 11}, 93},
    {21, "TDW_C_INTERVAL_DAY", "SQL_C_INTERVAL_DAY", {103}, 103},
    {22, "TDW_C_INTERVAL_DAY_TO_HOUR", "SQL_C_INTERVAL_DAY_TO_HOUR", {108}, 108},
    {23, "TDW_C_INTERVAL_DAY_TO_MINUTE", "SQL_C_INTERVAL_DAY_TO_MINUTE", {109}, 109},
    {24, "TDW_C_INTERVAL_DAY_TO_SECOND", "SQL_C_INTERVAL_DAY_TO_SECOND", {110}, 110},
    {25, "TDW_C_INTERVAL_HOUR", "SQL_C_INTERVAL_HOUR", {104}, 104},
    {26, "TDW_C_INTERVAL_HOUR_TO_MINUTE", "SQL_C_INTERVAL_HOUR_TO_MINUTE", {111}, 111},
    {27, "TDW_C_INTERVAL_HOUR_TO_SECOND", "SQL_C_INTERVAL_HOUR_TO_SECOND", {112}, 112},
    {28, "TDW_C_INTERVAL_MINUTE", "SQL_C_INTERVAL_MINUTE", {105}, 105},
    {29, "TDW_C_INTERVAL_MINUTE_TO_SECOND", "SQL_C_INTERVAL_MINUTE_TO_SECOND", {113}, 113},
    {30, "TDW_C_INTERVAL_MONTH", "SQL_C_INTERVAL_MONTH", {102}, 102},
    {31, "TDW_C_INTERVAL_SECOND", "SQL_C_INTERVAL_SECOND", {106}, 106},
    {32, "TDW_C_INTERVAL_YEAR", "SQL_C_INTERVAL_YEAR", {101}, 101},
    {33, "TDW_C_INTERVAL_YEAR_TO_MONTH", "SQL_C_INTERVAL_YEAR_TO_MONTH", {107}, 107},
    {34, "TDW_C_GUID", "SQL_C_GUID", {-11}, -11},
    {35, "TDW_C_DEFAULT", "SQL_C_DEFAULT", {99}, 99},
    {36, "TDW_C_XML", "SQL_C_XML", {}, 0},
    {37, "TDW_C_CUSTOM", nullptr, {}, 0},
}};

struct SqlTypeRow
{
    std::int32_t code;
    const char* enumName;
    std::initializer_list<std::int16_t> fromOdbc;
    std::int16_t toOdbc;
    std::int32_t defaultC; // -1: none
    const char* sqlName;
};

inline const std::array<SqlTypeRow, 42> SQL_TYPES = {{
    {39, "TDW_SQL_CHAR", {1}, 1, 0, "SQL_CHAR"},
    {40, "TDW_SQL_VARCHAR", {12}, 12, 0, "SQL_VARCHAR"},
    {41, "TDW_SQL_LONGVARCHAR", {-1}, -1, 0, "SQL_LONGVARCHAR"},
    {42, "TDW_SQL_WCHAR", {-8}, -8, 2, "SQL_WCHAR"},
    {43, "TDW_SQL_WVARCHAR", {-9}, -9, 2, "SQL_WVARCHAR"},
    {44, "TDW_SQL_WLONGVARCHAR", {-10}, -10, 2, "SQL_WLONGVARCHAR"},
    {45, "TDW_SQL_BIT", {-7}, -7, 1, "SQL_BIT"},
    {46, "TDW_SQL_BINARY", {-2}, -2, 3, "SQL_BINARY"},
    {47, "TDW_SQL_VARBINARY", {-3}, -3, 3, "SQL_VARBINARY"},
    {48, "TDW_SQL_LONGVARBINARY", {-4}, -4, 3, "SQL_LONGVARBINARY"},
    {49, "TDW_SQL_NUMERIC", {2}, 2, 0, "SQL_NUMERIC"},
    {50, "TDW_SQL_DECIMAL", {3}, 3, 0, "SQL_DECIMAL"},
    {51, "TDW_SQL_STINYINT", {}, -6, 5, "SQL_TINYINT"},
    {52, "TDW_SQL_UTINYINT", {-6}, -6, 6, "SQL_TINYINT"},
    {53, "TDW_SQL_SSMALLINT", {5}, 5, 10, "SQL_SMALLINT"},
    {54, "TDW_SQL_USMALLINT", {}, 5, 11, "SQL_SMALLINT"},
    {55, "TDW_SQL_SINTEGER", {4}, 4, 13, "SQL_INTEGER"},
    {56, "TDW_SQL_UINTEGER", {}, 4, 14, "SQL_INTEGER"},
    {57, "TDW_SQL_SBIGINT", {-5}, -5, 8, "SQL_BIGINT"},
    {58, "TDW_SQL_UBIGINT", {}, -5, 9, "SQL_BIGINT"},
    {59, "TDW_SQL_REAL", {7}, 7, 16, "SQL_REAL"},
    {60, "TDW_SQL_FLOAT", {6}, 6, 17, "SQL_FLOAT"},
    {61, "TDW_SQL_DOUBLE", {8}, 8, 17, "SQL_DOUBLE"},
    {62, "TDW_SQL_TYPE_DATE", {91, 9}, 91, 18, "SQL_TYPE_DATE"},
    {63, "TDW_SQL_TYPE_TIME", {92, 10}, 92, 19, "SQL_TYPE_TIME"},
    {64, "TDW_SQL_TYPE_TIMESTAMP", {93, 11}, 93, 20, "SQL_TYPE_TIMESTAMP"},
    {65, "TDW_SQL_INTERVAL_DAY", {103}, 0, 21, "SQL_INTERVAL_DAY"},
    {66, "TDW_SQL_INTERVAL_DAY_TO_HOUR", {108}, 0, 22, "SQL_INTERVAL_DAY_TO_HOUR"},
    {67, "TDW_SQL_INTERVAL_DAY_TO_MINUTE", {109}, 0, 23, "SQL_INTERVAL_DAY_TO_MINUTE"},
    {68, "TDW_SQL_INTERVAL_DAY_TO_SECOND", {110}, 0, 24, "SQL_INTERVAL_DAY_TO_SECOND"},
    {69, "TDW_SQL_INTERVAL_HOUR", {104}, 0, 25, "SQL_INTERVAL_HOUR"},
    {70, "TDW_SQL_INTERVAL_HOUR_TO_MINUTE", {111}, 0, 26, "SQL_INTERVAL_HOUR_TO_MINUTE"},
    {71, "TDW_SQL_INTERVAL_HOUR_TO_SECOND", {112}, 0, 27, "SQL_INTERVAL_HOUR_TO_SECOND"},
    {72, "TDW_SQL_INTERVAL_MINUTE", {105}, 0, 28, "SQL_INTERVAL_MINUTE"},
    {73, "TDW_SQL_INTERVAL_MINUTE_TO_SECOND", {113}, 0, 29, "SQL_INTERVAL_MINUTE_TO_SECOND"},
    {74, "TDW_SQL_INTERVAL_MONTH", {102}, 0, 30, "SQL_INTERVAL_MONTH"},
    {75, "TDW_SQL_INTERVAL_SECOND", {106}, 0, 31, "SQL_INTERVAL_SECOND"},
    {76, "TDW_SQL_INTERVAL_YEAR", {101}, 0, 32, "SQL_INTERVAL_YEAR"},
    {77, "TDW_SQL_INTERVAL_YEAR_TO_MONTH", {107}, 0, 33, "SQL_INTERVAL_YEAR_TO_MONTH"},
    {78, "TDW_SQL_GUID", {-11}, -11, 34, "SQL_GUID"},
    {79, "TDW_SQL_NOTYPE", {}, 0, -1, "SQL_NOTYPE"},
    {80, "TDW_SQL_CUSTOM", {}, 0, 3, nullptr},
}};

// The names of the ODBC SQL type codes.
struct SqlNameRow
{
    std::int16_t sqlType;
    const char* name;
};

inline const std::array<SqlNameRow, 39> SQL_TYPE_NAMES = {{
    {1, "SQL_CHAR"},
    {2, "SQL_NUMERIC"},
    {3, "SQL_DECIMAL"},
    {4, "SQL_INTEGER"},
    {5, "SQL_SMALLINT"},
    {6, "SQL_FLOAT"},
    {7, "SQL_REAL"},
    {8, "SQL_DOUBLE"},
    {9, "SQL_DATE"},
    {10, "SQL_TIME"},
    {11, "SQL_TIMESTAMP"},
    {12, "SQL_VARCHAR"},
    {91, "SQL_TYPE_DATE"},
    {92, "SQL_TYPE_TIME"},
    {93, "SQL_TYPE_TIMESTAMP"},
    {101, "SQL_INTERVAL_YEAR"},
    {102, "SQL_INTERVAL_MONTH"},
    {103, "SQL_INTERVAL_DAY"},
    {104, "SQL_INTERVAL_HOUR"},
    {105, "SQL_INTERVAL_MINUTE"},
    {106, "SQL_INTERVAL_SECOND"},
    {107, "SQL_INTERVAL_YEAR_TO_MONTH"},
    {108, "SQL_INTERVAL_DAY_TO_HOUR"},
    {109, "SQL_INTERVAL_DAY_TO_MINUTE"},
    {110, "SQL_INTERVAL_DAY_TO_SECOND"},
    {111, "SQL_INTERVAL_HOUR_TO_MINUTE"},
    {112, "SQL_INTERVAL_HOUR_TO_SECOND"},
    {113, "SQL_INTERVAL_MINUTE_TO_SECOND"},
    {-11, "SQL_GUID"},
    {-10, "SQL_WLONGVARCHAR"},
    {-9, "SQL_WVARCHAR"},
    {-8, "SQL_WCHAR"},
    {-7, "SQL_BIT"},
    {-6, "SQL_TINYINT"},
    {-5, "SQL_BIGINT"},
    {-4, "SQL_LONGVARBINARY"},
    {-3, "SQL_VARBINARY"},
    {-2, "SQL_BINARY"},
    {-1, "SQL_LONGVARCHAR"},
}};
} // namespace MetadataTest
