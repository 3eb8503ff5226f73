// Parameter values as Trino SQL literals, one form per SQL type.

#include "DataEngine/PRParameterLiterals.h"

#include "Core/PRConnectionSettings.h"
#include "Core/PRConstants.h"
#include "DSI/Client/IParameterSource.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWIntervalTypes.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TDWYearMonthInterval.h"

#include <sqlext.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace Velmo::Ravori
{
using Support::ErrorException;
using Support::SqlData;
using Support::velmo_wstring;

namespace
{
// Texts up to this many UTF-16 units are sent as CHAR casts when the server has CHAR.
constexpr std::int64_t MAX_CHAR_CAST_LENGTH = 255;

// The holder's value, copied out: holders need not be aligned for T.
template <class T> T ReadHolder(SqlData& in_data)
{
    T value{};
    std::memcpy(&value, in_data.GetBuffer(), sizeof(T));
    return value;
}

void AppendFormat(std::string& io_text, const char* in_format, auto... in_values)
{
    char buffer[96];
    const int length = std::snprintf(buffer, sizeof(buffer), in_format, in_values...);
    if (length > 0)
        io_text.append(buffer, std::min(static_cast<std::size_t>(length), sizeof(buffer) - 1));
}

[[noreturn]] void ThrowParameterError(Support::DiagState in_state, const char* in_key, std::size_t in_number)
{
    throw ErrorException(
        in_state, PR_ERROR, velmo_wstring::FromUTF8(in_key),
        std::vector<velmo_wstring>{velmo_wstring::FromUTF8(std::to_string(in_number).c_str())});
}

// Writes the text between single quotes with every quote doubled.
void AppendQuoted(const velmo_wstring& in_text, std::string& io_text)
{
    const std::string utf8 = in_text.GetAsUTF8();
    io_text += '\'';
    for (const char c : utf8)
    {
        if ('\'' == c)
            io_text += '\'';
        io_text += c;
    }
    io_text += '\'';
}

velmo_wstring TextOf(SqlData& in_data)
{
    if (Support::TDW_SQL_GUID == in_data.GetMetadata()->GetTDWType())
    {
        char text[37] = {};
        ReadHolder<Support::TDWGuid>(in_data).ToCharArray(text, true);
        return velmo_wstring::FromUTF8(text);
    }
    return velmo_wstring(in_data.GetBuffer(), static_cast<std::int32_t>(in_data.GetLength()),
                         in_data.GetMetadata()->GetEncoding());
}

void AppendCharacterLiteral(SqlData& in_data, std::size_t in_number, const PRConnectionSettings& in_settings,
                            std::string& io_text)
{
    const PRServerCapabilities& capabilities = in_settings.m_serverCapabilities;
    const velmo_wstring text = TextOf(in_data);
    // A NUL can't stand in a query text: the server would refuse the whole statement.
    if (std::u16string::npos != text.GetAsU16String().find(u'\0'))
        ThrowParameterError(Support::DIAG_INVALID_CHAR_VAL_FOR_CAST, "PRParameterNulCharacter", in_number);
    // The CHAR length is the value's own: counting the doubled quotes too would pad the value with a blank
    // for every quote it holds.
    const std::int64_t units = text.GetLength();
    if (capabilities.IsCharCastSkipped() || !capabilities.IsCharSupported() || (units > MAX_CHAR_CAST_LENGTH))
    {
        AppendQuoted(text, io_text);
        return;
    }
    io_text += "CAST(";
    AppendQuoted(text, io_text);
    AppendFormat(io_text, " AS CHAR(%lld))", static_cast<long long>(units));
}

// Not-a-number and the infinities in the words a Trino cast from text reads; finite values with the given
// significant digits.
template <class T> void AppendFloatingText(T in_value, int in_digits, std::string& io_text)
{
    if (std::isnan(in_value))
        io_text += "NaN";
    else if (std::isinf(in_value))
        io_text += (in_value < 0) ? "-Infinity" : "Infinity";
    else
        AppendFormat(io_text, "%.*g", in_digits, static_cast<double>(in_value));
}

// A date as the server writes one (ISO 8601 on its proleptic calendar with a year 0): four digits of the year
// after a minus sign for years before 0 ("-0004-02-29"), a plus sign before years past 9999
// ("+10000-01-01").
void AppendDate(std::int16_t in_year, std::uint16_t in_month, std::uint16_t in_day, std::string& io_text)
{
    AppendFormat(io_text, (in_year > 9999) ? "+%d-%02u-%02u" : "%.4d-%02u-%02u", static_cast<int>(in_year),
                 static_cast<unsigned>(in_month), static_cast<unsigned>(in_day));
}

// The value of an integer holder, signed or unsigned, as a 128-bit integer so that no value wraps.
__int128 ReadInteger(SqlData& in_data)
{
    switch (in_data.GetMetadata()->GetTDWType())
    {
    case Support::TDW_SQL_STINYINT:
        return ReadHolder<std::int8_t>(in_data);
    case Support::TDW_SQL_UTINYINT:
        return ReadHolder<std::uint8_t>(in_data);
    case Support::TDW_SQL_SSMALLINT:
        return ReadHolder<std::int16_t>(in_data);
    case Support::TDW_SQL_USMALLINT:
        return ReadHolder<std::uint16_t>(in_data);
    case Support::TDW_SQL_SINTEGER:
        return ReadHolder<std::int32_t>(in_data);
    case Support::TDW_SQL_UINTEGER:
        return ReadHolder<std::uint32_t>(in_data);
    case Support::TDW_SQL_UBIGINT:
        return ReadHolder<std::uint64_t>(in_data);
    default:
        return ReadHolder<std::int64_t>(in_data);
    }
}

// The server's integer types are signed: a value outside the parameter type's range (an unsigned C value
// above it, say) is refused before anything is sent rather than typed wider or wrapped.
void AppendInteger(SqlData& in_data, std::int16_t in_sqlType, std::size_t in_number,
                   const PRConnectionSettings& in_settings, std::string& io_text)
{
    int bits = 64;
    switch (in_sqlType)
    {
    case SQL_TINYINT:
        bits = 8;
        break;
    case SQL_SMALLINT:
        bits = 16;
        break;
    case SQL_INTEGER:
        bits = 32;
        break;
    default:
        break;
    }
    const __int128 value = ReadInteger(in_data);
    const __int128 limit = static_cast<__int128>(1) << (bits - 1);
    if ((value < -limit) || (value >= limit))
        ThrowParameterError(Support::DIAG_NUMERIC_VAL_OUT_OF_RANGE, "PRParameterOutOfRange", in_number);
    FormatIntegerLiteral(static_cast<std::int64_t>(value), in_sqlType, in_settings, io_text);
}

// The number of milliseconds in a fraction of the given precision (0 to 9 digits after the point); with no
// usable precision the fraction's own digits are the digits after the point.
std::uint32_t FractionToMilliseconds(std::uint32_t in_fraction, std::int16_t in_precision)
{
    int digits = in_precision;
    if ((digits <= 0) || (digits > 9))
    {
        digits = 1;
        for (std::uint32_t rest = in_fraction / 10; rest > 0; rest /= 10)
            ++digits;
    }
    std::uint64_t value = in_fraction;
    for (; digits < 3; ++digits)
        value *= 10;
    for (; digits > 3; --digits)
        value /= 10;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, 999));
}

// A year-month interval of any ODBC kind as Trino's interval year to month; the sign stands before the quoted
// text, which a server reads as unsigned fields.
void AppendYearMonth(bool in_isNegative, std::uint64_t in_months, std::string& io_text)
{
    AppendFormat(io_text, "INTERVAL %s'%llu-%02u' YEAR TO MONTH", in_isNegative ? "-" : "",
                 static_cast<unsigned long long>(in_months / 12), static_cast<unsigned>(in_months % 12));
}

// A day-time interval of any ODBC kind as Trino's interval day to second: the whole seconds carried into
// days, hours and minutes, the fraction (of the given precision) in milliseconds.
void AppendDaySecond(bool in_isNegative, std::uint64_t in_seconds, std::uint32_t in_fraction,
                     std::int16_t in_precision, std::string& io_text)
{
    AppendFormat(io_text, "INTERVAL %s'%llu %02u:%02u:%02u", in_isNegative ? "-" : "",
                 static_cast<unsigned long long>(in_seconds / 86400),
                 static_cast<unsigned>(in_seconds / 3600 % 24), static_cast<unsigned>(in_seconds / 60 % 60),
                 static_cast<unsigned>(in_seconds % 60));
    if (0 != in_fraction)
        AppendFormat(io_text, ".%03u",
                     static_cast<unsigned>(FractionToMilliseconds(in_fraction, in_precision)));
    io_text += "' DAY TO SECOND";
}

// The literal of an interval of the given SQL type, or false for a type that is not an interval.
bool AppendInterval(SqlData& in_data, std::int16_t in_sqlType, std::string& io_text)
{
    const std::int16_t precision = in_data.GetMetadata()->GetPrecision();
    constexpr std::uint64_t MINUTE = 60;
    constexpr std::uint64_t HOUR = 60 * MINUTE;
    constexpr std::uint64_t DAY = 24 * HOUR;
    switch (in_sqlType)
    {
    case SQL_INTERVAL_YEAR:
    case SQL_INTERVAL_MONTH:
    {
        const auto interval = ReadHolder<Support::TDWSingleFieldInterval>(in_data);
        AppendYearMonth(interval.m_isNegative,
                        std::uint64_t{interval.m_value} * ((SQL_INTERVAL_YEAR == in_sqlType) ? 12 : 1),
                        io_text);
        return true;
    }
    case SQL_INTERVAL_YEAR_TO_MONTH:
    {
        const auto interval = ReadHolder<Support::TDWYearMonthInterval>(in_data);
        AppendYearMonth(interval.m_isNegative, std::uint64_t{interval.m_year} * 12 + interval.m_month,
                        io_text);
        return true;
    }
    case SQL_INTERVAL_DAY:
    case SQL_INTERVAL_HOUR:
    case SQL_INTERVAL_MINUTE:
    {
        const auto interval = ReadHolder<Support::TDWSingleFieldInterval>(in_data);
        const std::uint64_t unit =
            (SQL_INTERVAL_DAY == in_sqlType) ? DAY : ((SQL_INTERVAL_HOUR == in_sqlType) ? HOUR : MINUTE);
        AppendDaySecond(interval.m_isNegative, interval.m_value * unit, 0, precision, io_text);
        return true;
    }
    case SQL_INTERVAL_SECOND:
    {
        const auto interval = ReadHolder<Support::TDWSecondInterval>(in_data);
        AppendDaySecond(interval.m_isNegative, interval.m_second, interval.m_fraction, precision, io_text);
        return true;
    }
    case SQL_INTERVAL_DAY_TO_HOUR:
    {
        const auto interval = ReadHolder<Support::TDWDayHourInterval>(in_data);
        AppendDaySecond(interval.m_isNegative, interval.m_day * DAY + interval.m_hour * HOUR, 0, precision,
                        io_text);
        return true;
    }
    case SQL_INTERVAL_DAY_TO_MINUTE:
    {
        const auto interval = ReadHolder<Support::TDWDayMinuteInterval>(in_data);
        AppendDaySecond(interval.m_isNegative,
                        interval.m_day * DAY + interval.m_hour * HOUR + interval.m_minute * MINUTE, 0,
                        precision, io_text);
        return true;
    }
    case SQL_INTERVAL_DAY_TO_SECOND:
    {
        const auto interval = ReadHolder<Support::TDWDaySecondInterval>(in_data);
        AppendDaySecond(interval.m_isNegative,
                        interval.m_day * DAY + interval.m_hour * HOUR + interval.m_minute * MINUTE +
                            interval.m_second,
                        interval.m_fraction, precision, io_text);
        return true;
    }
    case SQL_INTERVAL_HOUR_TO_MINUTE:
    {
        const auto interval = ReadHolder<Support::TDWHourMinuteInterval>(in_data);
        AppendDaySecond(interval.m_isNegative, interval.m_hour * HOUR + interval.m_minute * MINUTE, 0,
                        precision, io_text);
        return true;
    }
    case SQL_INTERVAL_HOUR_TO_SECOND:
    {
        const auto interval = ReadHolder<Support::TDWHourSecondInterval>(in_data);
        AppendDaySecond(interval.m_isNegative,
                        interval.m_hour * HOUR + interval.m_minute * MINUTE + interval.m_second,
                        interval.m_fraction, precision, io_text);
        return true;
    }
    case SQL_INTERVAL_MINUTE_TO_SECOND:
    {
        const auto interval = ReadHolder<Support::TDWMinuteSecondInterval>(in_data);
        AppendDaySecond(interval.m_isNegative, interval.m_minute * MINUTE + interval.m_second,
                        interval.m_fraction, precision, io_text);
        return true;
    }
    default:
        return false;
    }
}

// The literal of one parameter; in_number (from 1) names it in an error.
void AppendValue(DSI::IParameterSource& in_parameter, std::size_t in_number,
                 const PRConnectionSettings& in_settings, std::string& io_text)
{
    if (in_parameter.IsNull())
    {
        io_text += "null";
        return;
    }
    const std::int16_t sqlType = in_parameter.GetSQLType();
    SqlData* const data = in_parameter.GetInputSqlData();
    if ((nullptr == data) || data->IsNull())
    {
        io_text += "null";
        return;
    }
    switch (sqlType)
    {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_LONGVARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
    case SQL_WLONGVARCHAR:
    case SQL_GUID:
        AppendCharacterLiteral(*data, in_number, in_settings, io_text);
        return;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        io_text += "DECIMAL '";
        io_text += static_cast<const Support::TDWExactNumericType*>(data->GetBuffer())->ToString(true);
        io_text += '\'';
        return;
    case SQL_INTEGER:
    case SQL_SMALLINT:
    case SQL_TINYINT:
    case SQL_BIGINT:
        AppendInteger(*data, sqlType, in_number, in_settings, io_text);
        return;
    case SQL_REAL:
        io_text += in_settings.m_serverCapabilities.IsRealSupported() ? "REAL '" : "FLOAT '";
        AppendFloatingText(ReadHolder<float>(*data), 9, io_text);
        io_text += '\'';
        return;
    case SQL_FLOAT:
    case SQL_DOUBLE:
        io_text += "DOUBLE '";
        AppendFloatingText(ReadHolder<double>(*data), 17, io_text);
        io_text += '\'';
        return;
    case SQL_DATE:
    case SQL_TYPE_DATE:
    {
        const auto date = ReadHolder<Support::TDWDate>(*data);
        io_text += "DATE '";
        AppendDate(date.m_year, date.m_month, date.m_day, io_text);
        io_text += '\'';
        return;
    }
    case SQL_TIME:
    case SQL_TYPE_TIME:
    {
        const auto time = ReadHolder<Support::TDWTime>(*data);
        AppendFormat(io_text, "TIME '%02u:%02u:%02u'", static_cast<unsigned>(time.m_hour),
                     static_cast<unsigned>(time.m_minute), static_cast<unsigned>(time.m_second));
        return;
    }
    case SQL_TIMESTAMP:
    case SQL_TYPE_TIMESTAMP:
    {
        const auto stamp = ReadHolder<Support::TDWTimestamp>(*data);
        io_text += "TIMESTAMP '";
        AppendDate(stamp.m_year, stamp.m_month, stamp.m_day, io_text);
        AppendFormat(io_text, " %02u:%02u:%02u", static_cast<unsigned>(stamp.m_hour),
                     static_cast<unsigned>(stamp.m_minute), static_cast<unsigned>(stamp.m_second));
        if (0 != stamp.m_fraction)
            AppendFormat(io_text, ".%09u", static_cast<unsigned>(stamp.m_fraction % 1000000000u));
        io_text += '\'';
        return;
    }
    case SQL_BIT:
        io_text += (1 == ReadHolder<std::uint8_t>(*data)) ? "true" : "false";
        return;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
    {
        // Hexadecimal: no byte of the value can close the literal.
        static constexpr char HEX[] = "0123456789ABCDEF";
        const auto* bytes = static_cast<const std::uint8_t*>(data->GetBuffer());
        io_text += "X'";
        for (std::uint32_t i = 0; i < data->GetLength(); ++i)
        {
            io_text += HEX[bytes[i] >> 4];
            io_text += HEX[bytes[i] & 0x0F];
        }
        io_text += '\'';
        return;
    }
    default:
        if (AppendInterval(*data, sqlType, io_text))
            return;
        throw ErrorException(
            Support::DIAG_GENERAL_ERROR, PR_ERROR, velmo_wstring(u"PRInvalidSqlType"),
            std::vector<velmo_wstring>{velmo_wstring::FromUTF8(std::to_string(sqlType).c_str())});
    }
}
} // namespace

void FormatIntegerLiteral(std::int64_t in_value, std::int16_t in_sqlType,
                          const PRConnectionSettings& in_settings, std::string& io_text)
{
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof(digits), in_value);
    const std::string_view text(digits, static_cast<std::size_t>(result.ptr - digits));
    const bool hasSmallTypes = in_settings.m_serverCapabilities.IsTinyintSmallintSupported();
    const char* type = nullptr;
    switch (in_sqlType)
    {
    case SQL_TINYINT:
        type = hasSmallTypes ? "TINYINT '" : nullptr;
        break;
    case SQL_SMALLINT:
        type = hasSmallTypes ? "SMALLINT '" : nullptr;
        break;
    case SQL_INTEGER:
        // Plain digits are an integer, but the minimum's digits alone are a bigint that is then negated.
        type = "INTEGER '";
        break;
    case SQL_BIGINT:
        type = "BIGINT '";
        break;
    default:
        // A type that says nothing of the width: the narrowest type that holds the value.
        if (hasSmallTypes && (-128 <= in_value) && (in_value <= 127))
            type = "TINYINT '";
        else if (hasSmallTypes && (-32768 <= in_value) && (in_value <= 32767))
            type = "SMALLINT '";
        break;
    }
    if (nullptr == type)
    {
        io_text += text;
        return;
    }
    io_text += type;
    io_text += text;
    io_text += '\'';
}

bool FormatNextParameterSet(DSI::IParameterSetIter& in_parameterSets, const PRConnectionSettings& in_settings,
                            std::vector<std::string>& out_literals)
{
    out_literals.clear();
    if (!in_parameterSets.Next())
        return false;
    std::vector<DSI::IParameterSource*> parameters;
    in_parameterSets.GetParameterSet()->GetParameters(parameters);
    for (DSI::IParameterSource* parameter : parameters)
    {
        out_literals.emplace_back();
        AppendValue(*parameter, out_literals.size(), in_settings, out_literals.back());
    }
    return true;
}

velmo_wstring FormatParameterLiterals(DSI::IParameterSetIter& in_parameterSets,
                                      const PRConnectionSettings& in_settings, bool in_isOneSet)
{
    std::string text;
    std::vector<DSI::IParameterSource*> parameters;
    bool isFirstSet = true;
    while (in_parameterSets.Next())
    {
        // The same parameter objects serve every set; only their values move on.
        if (isFirstSet)
            in_parameterSets.GetParameterSet()->GetParameters(parameters);
        for (std::size_t i = 0; i < parameters.size(); ++i)
        {
            if (!text.empty())
                text += ", ";
            AppendValue(*parameters[i], i + 1, in_settings, text);
        }
        isFirstSet = false;
        if (in_isOneSet)
            break;
    }
    return velmo_wstring::FromUTF8(text.c_str(), static_cast<std::int32_t>(text.size()));
}
} // namespace Velmo::Ravori
