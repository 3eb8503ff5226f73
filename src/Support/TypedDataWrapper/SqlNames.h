#pragma once
// The shared vocabulary of SQL and ODBC names: scalar-function names read by the ODBC escape rewriter,
// the interval names of TIMESTAMPADD/TIMESTAMPDIFF, and the ODBC, SQL-92 and SQL-92 interval type names
// with their ODBC SQL type codes (the source of the SQL type-name map).
//
// Every name is a constexpr UTF-16 view over a literal: nothing is built at load time, so there is no
// static-initialisation order to respect, and every reader compares against the one shared copy.

#include <array>
#include <cstddef>
#include <string_view>

#include <sql.h>
#include <sqlext.h>

namespace Velmo::Support::SqlNames
{
using Name = std::u16string_view;

// Name separator.
inline constexpr Name SEPARATOR = u".";

// Scalar functions the escape rewriter recognises.
inline constexpr Name FN_CHAR = u"CHAR";
inline constexpr Name FN_CONVERT = u"CONVERT";
inline constexpr Name FN_CURDATE = u"CURDATE";
inline constexpr Name FN_CURRENT_DATE = u"CURRENT_DATE";
inline constexpr Name FN_CURRENT_TIME = u"CURRENT_TIME";
inline constexpr Name FN_CURRENT_TIMESTAMP = u"CURRENT_TIMESTAMP";
inline constexpr Name FN_CURTIME = u"CURTIME";
inline constexpr Name FN_DAYOFMONTH = u"DAYOFMONTH";
inline constexpr Name FN_DAYOFWEEK = u"DAYOFWEEK";
inline constexpr Name FN_DAYOFYEAR = u"DAYOFYEAR";
inline constexpr Name FN_IFNULL = u"IFNULL";
inline constexpr Name FN_LCASE = u"LCASE";
inline constexpr Name FN_LEFT = u"LEFT";
inline constexpr Name FN_LOCATE = u"LOCATE";
inline constexpr Name FN_LOG = u"LOG";
inline constexpr Name FN_RIGHT = u"RIGHT";
inline constexpr Name FN_SUBSTRING = u"SUBSTRING";
inline constexpr Name FN_TIMESTAMPADD = u"TIMESTAMPADD";
inline constexpr Name FN_TIMESTAMPDIFF = u"TIMESTAMPDIFF";
inline constexpr Name FN_UCASE = u"UCASE";

// String functions.
inline constexpr Name FN_ASCII = u"ASCII";
inline constexpr Name FN_CONCAT = u"CONCAT";
inline constexpr Name FN_INSERT = u"INSERT";
inline constexpr Name FN_LENGTH = u"LENGTH";
inline constexpr Name FN_LTRIM = u"LTRIM";
inline constexpr Name FN_REPEAT = u"REPEAT";
inline constexpr Name FN_REPLACE = u"REPLACE";
inline constexpr Name FN_RTRIM = u"RTRIM";
inline constexpr Name FN_SOUNDEX = u"SOUNDEX";
inline constexpr Name FN_SPACE = u"SPACE";
inline constexpr Name FN_LOWER = u"LOWER";
inline constexpr Name FN_UPPER = u"UPPER";

// Time and date functions.
inline constexpr Name FN_DAYNAME = u"DAYNAME";
inline constexpr Name FN_EXTRACT = u"EXTRACT";
inline constexpr Name FN_HOUR = u"HOUR";
inline constexpr Name FN_MINUTE = u"MINUTE";
inline constexpr Name FN_MONTH = u"MONTH";
inline constexpr Name FN_MONTHNAME = u"MONTHNAME";
inline constexpr Name FN_NOW = u"NOW";
inline constexpr Name FN_QUARTER = u"QUARTER";
inline constexpr Name FN_SECOND = u"SECOND";
inline constexpr Name FN_WEEK = u"WEEK";
inline constexpr Name FN_WEEK_ISO = u"WEEK_ISO";
inline constexpr Name FN_YEAR = u"YEAR";

// Numeric functions.
inline constexpr Name FN_ABS = u"ABS";
inline constexpr Name FN_ACOS = u"ACOS";
inline constexpr Name FN_ASIN = u"ASIN";
inline constexpr Name FN_ATAN = u"ATAN";
inline constexpr Name FN_ATAN2 = u"ATAN2";
inline constexpr Name FN_CEILING = u"CEILING";
inline constexpr Name FN_COS = u"COS";
inline constexpr Name FN_COT = u"COT";
inline constexpr Name FN_DEGREES = u"DEGREES";
inline constexpr Name FN_EXP = u"EXP";
inline constexpr Name FN_FLOOR = u"FLOOR";
inline constexpr Name FN_LOG10 = u"LOG10";
inline constexpr Name FN_MOD = u"MOD";
inline constexpr Name FN_PI = u"PI";
inline constexpr Name FN_POWER = u"POWER";
inline constexpr Name FN_RADIANS = u"RADIANS";
inline constexpr Name FN_RAND = u"RAND";
inline constexpr Name FN_ROUND = u"ROUND";
inline constexpr Name FN_SIGN = u"SIGN";
inline constexpr Name FN_SIN = u"SIN";
inline constexpr Name FN_SQRT = u"SQRT";
inline constexpr Name FN_TAN = u"TAN";
inline constexpr Name FN_TRUNCATE = u"TRUNCATE";

// System functions.
inline constexpr Name FN_DATABASE = u"DATABASE";
inline constexpr Name FN_NULL = u"NULL";
inline constexpr Name FN_USER = u"USER";

inline constexpr Name FN_CAST = u"CAST";

// Interval names of TIMESTAMPADD and TIMESTAMPDIFF.
inline constexpr Name TSI_FRAC_SECOND = u"SQL_TSI_FRAC_SECOND";
inline constexpr Name TSI_SECOND = u"SQL_TSI_SECOND";
inline constexpr Name TSI_MINUTE = u"SQL_TSI_MINUTE";
inline constexpr Name TSI_HOUR = u"SQL_TSI_HOUR";
inline constexpr Name TSI_DAY = u"SQL_TSI_DAY";
inline constexpr Name TSI_WEEK = u"SQL_TSI_WEEK";
inline constexpr Name TSI_MONTH = u"SQL_TSI_MONTH";
inline constexpr Name TSI_QUARTER = u"SQL_TSI_QUARTER";
inline constexpr Name TSI_YEAR = u"SQL_TSI_YEAR";

// Operator names.
inline constexpr Name OP_ADDITION = u"addition";
inline constexpr Name OP_SUBTRACTION = u"subtraction";
inline constexpr Name OP_MULTIPLICATION = u"multiplication";
inline constexpr Name OP_DIVISION = u"division";
inline constexpr Name OP_NEGATION = u"negation";
inline constexpr Name OP_BINARY_PLUS = u"binary plus";
inline constexpr Name OP_BINARY_MINUS = u"binary minus";
inline constexpr Name OP_BOOLEAN_OPERATION = u"boolean operation";
inline constexpr Name OP_MULTIPLY = u"multiply";
inline constexpr Name OP_DIVIDE = u"divide";

// Set operations.
inline constexpr Name SETOP_UNION = u"union";
inline constexpr Name SETOP_EXCEPT = u"except";
inline constexpr Name SETOP_INTERSECT = u"intersect";

// Statement words.
inline constexpr Name STMT_CREATE = u"CREATE";
inline constexpr Name STMT_DROP = u"DROP";
inline constexpr Name STMT_TABLE = u"TABLE";
inline constexpr Name STMT_INDEX = u"INDEX";
inline constexpr Name STMT_VIEW = u"VIEW";
inline constexpr Name STMT_DELETE = u"DELETE";
inline constexpr Name STMT_INSERT = u"INSERT";
inline constexpr Name STMT_MERGE = u"MERGE";
inline constexpr Name STMT_UPDATE = u"UPDATE";
inline constexpr Name STMT_UPSERT = u"UPSERT";

// Aggregate functions.
inline constexpr Name AGG_AVG = u"AVG";
inline constexpr Name AGG_COUNT = u"COUNT";
inline constexpr Name AGG_MIN = u"MIN";
inline constexpr Name AGG_MAX = u"MAX";
inline constexpr Name AGG_STDDEV = u"STDDEV";
inline constexpr Name AGG_STDDEV_POP = u"STDDEV_POP";
inline constexpr Name AGG_SUM = u"SUM";
inline constexpr Name AGG_VAR = u"VAR";
inline constexpr Name AGG_VAR_POP = u"VAR_POP";

// Set quantifiers.
inline constexpr Name QUANT_ALL = u"ALL";
inline constexpr Name QUANT_ANY = u"ANY";
inline constexpr Name QUANT_DISTINCT = u"DISTINCT";

// Field names of EXTRACT (kept apart from the function names of the same spelling).
inline constexpr Name EXTRACT_YEAR = u"YEAR";
inline constexpr Name EXTRACT_MONTH = u"MONTH";
inline constexpr Name EXTRACT_DAY = u"DAY";
inline constexpr Name EXTRACT_HOUR = u"HOUR";
inline constexpr Name EXTRACT_MINUTE = u"MINUTE";
inline constexpr Name EXTRACT_SECOND = u"SECOND";
inline constexpr Name EXTRACT_WEEK = u"WEEK";
inline constexpr Name EXTRACT_QUARTER = u"QUARTER";
inline constexpr Name EXTRACT_DAYOFWEEK = u"DAYOFWEEK";

// The blank characters: space, carriage return, form feed, newline, tab.
inline constexpr Name BLANK_CHARACTERS = u" \r\f\n\t";

// ODBC SQL type names read by the escape rewriter (CONVERT targets) and by the type-name map.
inline constexpr Name ODBC_SQL_BIGINT = u"SQL_BIGINT";
inline constexpr Name ODBC_SQL_BINARY = u"SQL_BINARY";
inline constexpr Name ODBC_SQL_BIT = u"SQL_BIT";
inline constexpr Name ODBC_SQL_CHAR = u"SQL_CHAR";
inline constexpr Name ODBC_SQL_DATE = u"SQL_DATE";
inline constexpr Name ODBC_SQL_DECIMAL = u"SQL_DECIMAL";
inline constexpr Name ODBC_SQL_DOUBLE = u"SQL_DOUBLE";
inline constexpr Name ODBC_SQL_FLOAT = u"SQL_FLOAT";
inline constexpr Name ODBC_SQL_INTEGER = u"SQL_INTEGER";
inline constexpr Name ODBC_SQL_INTERVAL_DAY_TO_SECOND = u"SQL_INTERVAL_DAY_TO_SECOND";
inline constexpr Name ODBC_SQL_INTERVAL_YEAR_TO_MONTH = u"SQL_INTERVAL_YEAR_TO_MONTH";
inline constexpr Name ODBC_SQL_LONGVARCHAR = u"SQL_LONGVARCHAR";
inline constexpr Name ODBC_SQL_SMALLINT = u"SQL_SMALLINT";
inline constexpr Name ODBC_SQL_TIME = u"SQL_TIME";
inline constexpr Name ODBC_SQL_TIMESTAMP = u"SQL_TIMESTAMP";
inline constexpr Name ODBC_SQL_TINYINT = u"SQL_TINYINT";
inline constexpr Name ODBC_SQL_VARBINARY = u"SQL_VARBINARY";
inline constexpr Name ODBC_SQL_VARCHAR = u"SQL_VARCHAR";
inline constexpr Name ODBC_SQL_WCHAR = u"SQL_WCHAR";
inline constexpr Name ODBC_SQL_WLONGVARCHAR = u"SQL_WLONGVARCHAR";
inline constexpr Name ODBC_SQL_WVARCHAR = u"SQL_WVARCHAR";

// ODBC SQL type names read by the type-name map only.
inline constexpr Name ODBC_SQL_GUID = u"SQL_GUID";
inline constexpr Name ODBC_SQL_INTERVAL_DAY = u"SQL_INTERVAL_DAY";
inline constexpr Name ODBC_SQL_INTERVAL_DAY_TO_HOUR = u"SQL_INTERVAL_DAY_TO_HOUR";
inline constexpr Name ODBC_SQL_INTERVAL_DAY_TO_MINUTE = u"SQL_INTERVAL_DAY_TO_MINUTE";
inline constexpr Name ODBC_SQL_INTERVAL_HOUR = u"SQL_INTERVAL_HOUR";
inline constexpr Name ODBC_SQL_INTERVAL_HOUR_TO_MINUTE = u"SQL_INTERVAL_HOUR_TO_MINUTE";
inline constexpr Name ODBC_SQL_INTERVAL_HOUR_TO_SECOND = u"SQL_INTERVAL_HOUR_TO_SECOND";
inline constexpr Name ODBC_SQL_INTERVAL_MINUTE = u"SQL_INTERVAL_MINUTE";
inline constexpr Name ODBC_SQL_INTERVAL_MINUTE_TO_SECOND = u"SQL_INTERVAL_MINUTE_TO_SECOND";
inline constexpr Name ODBC_SQL_INTERVAL_MONTH = u"SQL_INTERVAL_MONTH";
inline constexpr Name ODBC_SQL_INTERVAL_SECOND = u"SQL_INTERVAL_SECOND";
inline constexpr Name ODBC_SQL_INTERVAL_YEAR = u"SQL_INTERVAL_YEAR";
inline constexpr Name ODBC_SQL_LONGVARBINARY = u"SQL_LONGVARBINARY";
inline constexpr Name ODBC_SQL_NUMERIC = u"SQL_NUMERIC";
inline constexpr Name ODBC_SQL_REAL = u"SQL_REAL";
inline constexpr Name ODBC_SQL_TYPE_DATE = u"SQL_TYPE_DATE";
inline constexpr Name ODBC_SQL_TYPE_TIME = u"SQL_TYPE_TIME";
inline constexpr Name ODBC_SQL_TYPE_TIMESTAMP = u"SQL_TYPE_TIMESTAMP";

// SQL-92 type names.
inline constexpr Name SQL92_CHARACTER = u"CHARACTER";
inline constexpr Name SQL92_CHAR = u"CHAR";
inline constexpr Name SQL92_CHARACTER_VARYING = u"CHARACTER VARYING";
inline constexpr Name SQL92_CHAR_VARYING = u"CHAR VARYING";
inline constexpr Name SQL92_VARCHAR = u"VARCHAR";
inline constexpr Name SQL92_NATIONAL_CHARACTER = u"NATIONAL CHARACTER";
inline constexpr Name SQL92_NATIONAL_CHAR = u"NATIONAL CHAR";
inline constexpr Name SQL92_NCHAR = u"NCHAR";
inline constexpr Name SQL92_NATIONAL_CHARACTER_VARYING = u"NATIONAL CHARACTER VARYING";
inline constexpr Name SQL92_NATIONAL_CHAR_VARYING = u"NATIONAL CHAR VARYING";
inline constexpr Name SQL92_NCHAR_VARYING = u"NCHAR VARYING";
inline constexpr Name SQL92_BIT = u"BIT";
inline constexpr Name SQL92_BIT_VARYING = u"BIT VARYING";
inline constexpr Name SQL92_NUMERIC = u"NUMERIC";
inline constexpr Name SQL92_DECIMAL = u"DECIMAL";
inline constexpr Name SQL92_DEC = u"DEC";
inline constexpr Name SQL92_INTEGER = u"INTEGER";
inline constexpr Name SQL92_INT = u"INT";
inline constexpr Name SQL92_SMALLINT = u"SMALLINT";
inline constexpr Name SQL92_DATE = u"DATE";
inline constexpr Name SQL92_TIME = u"TIME";
inline constexpr Name SQL92_TIMESTAMP = u"TIMESTAMP";
inline constexpr Name SQL92_FLOAT = u"FLOAT";
inline constexpr Name SQL92_REAL = u"REAL";
inline constexpr Name SQL92_DOUBLE_PRECISION = u"DOUBLE PRECISION";

// SQL-92 interval type names.
inline constexpr Name SQL92_INTERVAL_DAY = u"INTERVAL DAY";
inline constexpr Name SQL92_INTERVAL_DAY_TO_HOUR = u"INTERVAL DAY TO HOUR";
inline constexpr Name SQL92_INTERVAL_DAY_TO_MINUTE = u"INTERVAL DAY TO MINUTE";
inline constexpr Name SQL92_INTERVAL_DAY_TO_SECOND = u"INTERVAL DAY TO SECOND";
inline constexpr Name SQL92_INTERVAL_HOUR = u"INTERVAL HOUR";
inline constexpr Name SQL92_INTERVAL_HOUR_TO_MINUTE = u"INTERVAL HOUR TO MINUTE";
inline constexpr Name SQL92_INTERVAL_HOUR_TO_SECOND = u"INTERVAL HOUR TO SECOND";
inline constexpr Name SQL92_INTERVAL_MINUTE = u"INTERVAL MINUTE";
inline constexpr Name SQL92_INTERVAL_MINUTE_TO_SECOND = u"INTERVAL MINUTE TO SECOND";
inline constexpr Name SQL92_INTERVAL_MONTH = u"INTERVAL MONTH";
inline constexpr Name SQL92_INTERVAL_SECOND = u"INTERVAL SECOND";
inline constexpr Name SQL92_INTERVAL_YEAR = u"INTERVAL YEAR";
inline constexpr Name SQL92_INTERVAL_YEAR_TO_MONTH = u"INTERVAL YEAR TO MONTH";

// A type name with its ODBC SQL type code: one row of the SQL type-name map.
struct SqlTypeNameEntry
{
    Name m_name;
    SQLSMALLINT m_sqlType;
};

// Every type name the type-name map holds: the ODBC names (each with the code of the same name),
// the SQL-92 names and the SQL-92 interval names.
inline constexpr std::array SQL_TYPE_NAME_TABLE = {
    SqlTypeNameEntry{ODBC_SQL_BIGINT, SQL_BIGINT},
    SqlTypeNameEntry{ODBC_SQL_BINARY, SQL_BINARY},
    SqlTypeNameEntry{ODBC_SQL_BIT, SQL_BIT},
    SqlTypeNameEntry{ODBC_SQL_CHAR, SQL_CHAR},
    SqlTypeNameEntry{ODBC_SQL_DATE, SQL_DATE},
    SqlTypeNameEntry{ODBC_SQL_DECIMAL, SQL_DECIMAL},
    SqlTypeNameEntry{ODBC_SQL_DOUBLE, SQL_DOUBLE},
    SqlTypeNameEntry{ODBC_SQL_FLOAT, SQL_FLOAT},
    SqlTypeNameEntry{ODBC_SQL_INTEGER, SQL_INTEGER},
    SqlTypeNameEntry{ODBC_SQL_INTERVAL_DAY_TO_SECOND, SQL_INTERVAL_DAY_TO_SECOND},
    SqlTypeNameEntry{ODBC_SQL_INTERVAL_YEAR_TO_MONTH, SQL_INTERVAL_YEAR_TO_MONTH},
    SqlTypeNameEntry{ODBC_SQL_LONGVARCHAR, SQL_LONGVARCHAR},
    SqlTypeNameEntry{ODBC_SQL_SMALLINT, SQL_SMALLINT},
    SqlTypeNameEntry{ODBC_SQL_TIME, SQL_TIME},
    SqlTypeNameEntry{ODBC_SQL_TIMESTAMP, SQL_TIMESTAMP},
    SqlTypeNameEntry{ODBC_SQL_TINYINT, SQL_TINYINT},
    SqlTypeNameEntry{ODBC_SQL_VARBINARY, SQL_VARBINARY},
    SqlTypeNameEntry{ODBC_SQL_VARCHAR, SQL_VARCHAR},
    SqlTypeNameEntry{ODBC_SQL_WCHAR, SQL_WCHAR},
    SqlTypeNameEntry{ODBC_SQL_WLONGVARCHAR, SQL_WLONGVARCHAR},
    SqlTypeNameEntry{ODBC_SQL_WVARCHAR, SQL_WVARCHAR},
    SqlTypeNameEntry{ODBC_SQL_GUID, SQL_GUID},
    SqlTypeNameEntry{ODBC_SQL_INTERVAL_DAY, SQL_INTERVAL_DAY},
    SqlTypeNameEntry{ODBC_SQL_INTERVAL_DAY_TO_HOUR, SQL_INTERVAL_DAY_TO_HOUR},
    SqlTypeNameEntry{ODBC_SQL_INTERVAL_DAY_TO_MINUTE, SQL_INTERVAL_DAY_TO_MINUTE},
    SqlTypeNameEntry{ODBC_SQL_INTERVAL_HOUR, SQL_INTERVAL_HOUR},
    SqlTypeNameEntry{ODBC_SQL_INTERVAL_HOUR_TO_MINUTE, SQL_INTERVAL_HOUR_TO_MINUTE},
    SqlTypeNameEntry{ODBC_SQL_INTERVAL_HOUR_TO_SECOND, SQL_INTERVAL_HOUR_TO_SECOND},
    SqlTypeNameEntry{ODBC_SQL_INTERVAL_MINUTE, SQL_INTERVAL_MINUTE},
    SqlTypeNameEntry{ODBC_SQL_INTERVAL_MINUTE_TO_SECOND, SQL_INTERVAL_MINUTE_TO_SECOND},
    SqlTypeNameEntry{ODBC_SQL_INTERVAL_MONTH, SQL_INTERVAL_MONTH},
    SqlTypeNameEntry{ODBC_SQL_INTERVAL_SECOND, SQL_INTERVAL_SECOND},
    SqlTypeNameEntry{ODBC_SQL_INTERVAL_YEAR, SQL_INTERVAL_YEAR},
    SqlTypeNameEntry{ODBC_SQL_LONGVARBINARY, SQL_LONGVARBINARY},
    SqlTypeNameEntry{ODBC_SQL_NUMERIC, SQL_NUMERIC},
    SqlTypeNameEntry{ODBC_SQL_REAL, SQL_REAL},
    SqlTypeNameEntry{ODBC_SQL_TYPE_DATE, SQL_TYPE_DATE},
    SqlTypeNameEntry{ODBC_SQL_TYPE_TIME, SQL_TYPE_TIME},
    SqlTypeNameEntry{ODBC_SQL_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP},

    SqlTypeNameEntry{SQL92_CHARACTER, SQL_CHAR},
    SqlTypeNameEntry{SQL92_CHAR, SQL_CHAR},
    SqlTypeNameEntry{SQL92_CHARACTER_VARYING, SQL_VARCHAR},
    SqlTypeNameEntry{SQL92_CHAR_VARYING, SQL_VARCHAR},
    SqlTypeNameEntry{SQL92_VARCHAR, SQL_VARCHAR},
    SqlTypeNameEntry{SQL92_NATIONAL_CHARACTER, SQL_WCHAR},
    SqlTypeNameEntry{SQL92_NATIONAL_CHAR, SQL_WCHAR},
    SqlTypeNameEntry{SQL92_NCHAR, SQL_WCHAR},
    SqlTypeNameEntry{SQL92_NATIONAL_CHARACTER_VARYING, SQL_WVARCHAR},
    SqlTypeNameEntry{SQL92_NATIONAL_CHAR_VARYING, SQL_WVARCHAR},
    SqlTypeNameEntry{SQL92_NCHAR_VARYING, SQL_WVARCHAR},
    SqlTypeNameEntry{SQL92_BIT, SQL_BIT},
    SqlTypeNameEntry{SQL92_NUMERIC, SQL_NUMERIC},
    SqlTypeNameEntry{SQL92_DECIMAL, SQL_DECIMAL},
    SqlTypeNameEntry{SQL92_DEC, SQL_DECIMAL},
    SqlTypeNameEntry{SQL92_INTEGER, SQL_INTEGER},
    SqlTypeNameEntry{SQL92_INT, SQL_INTEGER},
    SqlTypeNameEntry{SQL92_SMALLINT, SQL_SMALLINT},
    SqlTypeNameEntry{SQL92_DATE, SQL_TYPE_DATE},
    SqlTypeNameEntry{SQL92_TIME, SQL_TYPE_TIME},
    SqlTypeNameEntry{SQL92_TIMESTAMP, SQL_TYPE_TIMESTAMP},
    SqlTypeNameEntry{SQL92_FLOAT, SQL_FLOAT},
    SqlTypeNameEntry{SQL92_REAL, SQL_REAL},
    SqlTypeNameEntry{SQL92_DOUBLE_PRECISION, SQL_DOUBLE},

    SqlTypeNameEntry{SQL92_INTERVAL_DAY, SQL_INTERVAL_DAY},
    SqlTypeNameEntry{SQL92_INTERVAL_DAY_TO_HOUR, SQL_INTERVAL_DAY_TO_HOUR},
    SqlTypeNameEntry{SQL92_INTERVAL_DAY_TO_MINUTE, SQL_INTERVAL_DAY_TO_MINUTE},
    SqlTypeNameEntry{SQL92_INTERVAL_DAY_TO_SECOND, SQL_INTERVAL_DAY_TO_SECOND},
    SqlTypeNameEntry{SQL92_INTERVAL_HOUR, SQL_INTERVAL_HOUR},
    SqlTypeNameEntry{SQL92_INTERVAL_HOUR_TO_MINUTE, SQL_INTERVAL_HOUR_TO_MINUTE},
    SqlTypeNameEntry{SQL92_INTERVAL_HOUR_TO_SECOND, SQL_INTERVAL_HOUR_TO_SECOND},
    SqlTypeNameEntry{SQL92_INTERVAL_MINUTE, SQL_INTERVAL_MINUTE},
    SqlTypeNameEntry{SQL92_INTERVAL_MINUTE_TO_SECOND, SQL_INTERVAL_MINUTE_TO_SECOND},
    SqlTypeNameEntry{SQL92_INTERVAL_MONTH, SQL_INTERVAL_MONTH},
    SqlTypeNameEntry{SQL92_INTERVAL_SECOND, SQL_INTERVAL_SECOND},
    SqlTypeNameEntry{SQL92_INTERVAL_YEAR, SQL_INTERVAL_YEAR},
    SqlTypeNameEntry{SQL92_INTERVAL_YEAR_TO_MONTH, SQL_INTERVAL_YEAR_TO_MONTH},
};

// The escape rewriter's scalar-function names.
inline constexpr std::array SCALAR_FUNCTION_NAMES = {
    FN_CHAR,          FN_CONVERT,    FN_CURDATE,   FN_CURRENT_DATE, FN_CURRENT_TIME, FN_CURRENT_TIMESTAMP,
    FN_CURTIME,       FN_DAYOFMONTH, FN_DAYOFWEEK, FN_DAYOFYEAR,    FN_IFNULL,       FN_LCASE,
    FN_LEFT,          FN_LOCATE,     FN_LOG,       FN_RIGHT,        FN_SUBSTRING,    FN_TIMESTAMPADD,
    FN_TIMESTAMPDIFF, FN_UCASE,
};

// The interval names of TIMESTAMPADD and TIMESTAMPDIFF.
inline constexpr std::array TIMESTAMP_INTERVAL_NAMES = {
    TSI_FRAC_SECOND, TSI_SECOND, TSI_MINUTE, TSI_HOUR, TSI_DAY, TSI_WEEK, TSI_MONTH, TSI_QUARTER, TSI_YEAR,
};

// The CONVERT target type names the escape rewriter accepts.
inline constexpr std::array CONVERT_TYPE_NAMES = {
    ODBC_SQL_BIGINT,
    ODBC_SQL_BINARY,
    ODBC_SQL_BIT,
    ODBC_SQL_CHAR,
    ODBC_SQL_DATE,
    ODBC_SQL_DECIMAL,
    ODBC_SQL_DOUBLE,
    ODBC_SQL_FLOAT,
    ODBC_SQL_INTEGER,
    ODBC_SQL_INTERVAL_DAY_TO_SECOND,
    ODBC_SQL_INTERVAL_YEAR_TO_MONTH,
    ODBC_SQL_LONGVARCHAR,
    ODBC_SQL_SMALLINT,
    ODBC_SQL_TIME,
    ODBC_SQL_TIMESTAMP,
    ODBC_SQL_TINYINT,
    ODBC_SQL_VARBINARY,
    ODBC_SQL_VARCHAR,
    ODBC_SQL_WCHAR,
    ODBC_SQL_WLONGVARCHAR,
    ODBC_SQL_WVARCHAR,
};

// Looks a type name up in SQL_TYPE_NAME_TABLE (exact, case-sensitive); true and the code when found.
constexpr bool FindSqlTypeCode(Name in_name, SQLSMALLINT& out_sqlType)
{
    for (const SqlTypeNameEntry& entry : SQL_TYPE_NAME_TABLE)
    {
        if (entry.m_name == in_name)
        {
            out_sqlType = entry.m_sqlType;
            return true;
        }
    }
    return false;
}
} // namespace Velmo::Support::SqlNames
