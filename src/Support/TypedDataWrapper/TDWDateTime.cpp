// Text parsing, printing and hashing of TDWDate, TDWTime and TDWTimestamp.

#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDateTimeUtilities.h"
#include "Support/TypedDataWrapper/TDWHashImage.h"
#include "Support/TypedDataWrapper/TDWThrow.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <sql.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

namespace Velmo::Support
{
// The date and the timestamp are copied to and from the application's ODBC structures as they are.
static_assert(sizeof(TDWDate) == sizeof(SQL_DATE_STRUCT));
static_assert(offsetof(TDWDate, m_day) == offsetof(SQL_DATE_STRUCT, day));
static_assert(sizeof(TDWTimestamp) == sizeof(SQL_TIMESTAMP_STRUCT));
static_assert(offsetof(TDWTimestamp, m_second) == offsetof(SQL_TIMESTAMP_STRUCT, second));
static_assert(offsetof(TDWTimestamp, m_fraction) == offsetof(SQL_TIMESTAMP_STRUCT, fraction));

namespace
{
enum class ParseStatus
{
    OK,
    BAD_FORMAT,
    BAD_VALUE,
    // A well-formed year that a date's 16 bits do not hold.
    YEAR_OVERFLOW,
};

inline bool IsDigit(char in_char)
{
    return (in_char >= '0') && (in_char <= '9');
}

// Reads the in_yearDigits digits of the year at 0, then MM and DD after the dashes that follow it, which
// were already checked.
ParseStatus ParseDateDigits(const char* in_text, size_t in_yearDigits, bool in_isNegative, int16_t& out_year,
                            uint16_t& out_month, uint16_t& out_day)
{
    int32_t year = 0;
    for (size_t i = 0; i < in_yearDigits; ++i)
    {
        if (!IsDigit(in_text[i]))
        {
            return ParseStatus::BAD_VALUE;
        }
        // Past the largest year the digits only need to be digits.
        year = std::min<int32_t>(10 * year + (in_text[i] - '0'), std::numeric_limits<int16_t>::max() + 1);
    }
    if (!ParseTwoDigits(in_text + in_yearDigits + 1, out_month) ||
        !ParseTwoDigits(in_text + in_yearDigits + 4, out_day))
    {
        return ParseStatus::BAD_VALUE;
    }
    if (year > std::numeric_limits<int16_t>::max())
    {
        return ParseStatus::YEAR_OVERFLOW;
    }
    out_year = static_cast<int16_t>(in_isNegative ? -year : year);
    return ParseStatus::OK;
}

// HH:MM:SS[.f{1,9}], the fraction scaled to nanoseconds.
ParseStatus ParseTimeText(const char* in_text, size_t in_length, TDWTime& out_time)
{
    if ((in_length < 8) || (in_length > 18) || (':' != in_text[2]) || (':' != in_text[5]))
    {
        return ParseStatus::BAD_FORMAT;
    }
    if (!ParseTwoDigits(in_text, out_time.m_hour) || !ParseTwoDigits(in_text + 3, out_time.m_minute) ||
        !ParseTwoDigits(in_text + 6, out_time.m_second))
    {
        return ParseStatus::BAD_VALUE;
    }
    out_time.m_fraction = 0;
    if (8 == in_length)
    {
        return ParseStatus::OK;
    }
    if ('.' != in_text[8])
    {
        return ParseStatus::BAD_VALUE;
    }
    // At most nine digits, so the value fits 32 bits; a point without digits is refused.
    const size_t digitCount = in_length - 9;
    if (0 == digitCount)
    {
        return ParseStatus::BAD_VALUE;
    }
    uint32_t fraction = 0;
    for (size_t i = 9; i < in_length; ++i)
    {
        if (!IsDigit(in_text[i]))
        {
            return ParseStatus::BAD_VALUE;
        }
        fraction = 10 * fraction + static_cast<uint32_t>(in_text[i] - '0');
    }
    out_time.m_fraction =
        fraction * static_cast<uint32_t>(GetPowerOfTen(static_cast<uint32_t>(9 - digitCount)));
    return ParseStatus::OK;
}

// Today's date in the process's local time zone.
void GetLocalDate(int16_t& out_year, uint16_t& out_month, uint16_t& out_day)
{
    const time_t now = time(nullptr);
    struct tm local = {};
    VELMO_ASSERT(nullptr != localtime_r(&now, &local));
    VELMO_ASSERT((local.tm_year + 1900) <= 32767);
    VELMO_ASSERT((local.tm_mon >= 0) && (local.tm_mon <= 11));
    VELMO_ASSERT((local.tm_mday >= 1) && (local.tm_mday <= 31));
    out_year = static_cast<int16_t>(local.tm_year + 1900);
    out_month = static_cast<uint16_t>(local.tm_mon + 1);
    out_day = static_cast<uint16_t>(local.tm_mday);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// TDWDate
// ---------------------------------------------------------------------------------------------------------------
void TDWDate::Set(const char* in_value, size_t in_length, bool in_throwOnError)
{
    ParseStatus status = ParseStatus::BAD_FORMAT;
    if ((nullptr != in_value) && (in_length > 0))
    {
        const bool isNegative = ('-' == in_value[0]);
        const bool isSigned = isNegative || ('+' == in_value[0]);
        const size_t offset = isSigned ? 1 : 0;
        const size_t yearDigits = CountYearDigits(in_value + offset, in_length - offset);
        // A '+' stands only before a year of more than four digits.
        const bool isShapeKnown = (0 != yearDigits) && (('+' != in_value[0]) || (yearDigits > 4));
        if (isShapeKnown && (in_length == offset + yearDigits + 6) &&
            ('-' == in_value[offset + yearDigits + 3]))
        {
            status = ParseDateDigits(in_value + offset, yearDigits, isNegative, m_year, m_month, m_day);
        }
    }
    if (ParseStatus::OK == status)
    {
        return;
    }
    if (in_throwOnError)
    {
        if (ParseStatus::BAD_FORMAT == status)
        {
            TDW_THROW_TEXT_ERROR(VE_ERR_INVALID_DATE_FORMAT, in_value, in_length);
        }
        if (ParseStatus::YEAR_OVERFLOW == status)
        {
            TDW_THROW_TEXT_ERROR(VE_ERR_DATETIME_FIELD_OVERFLOW, in_value, in_length);
        }
        TDW_THROW_TEXT_ERROR(VE_ERR_INVALID_DATE_VALUE, in_value, in_length);
    }
    m_year = INVALID_YEAR;
    m_month = INVALID_MONTH;
    m_day = INVALID_DAY;
}

bool TDWDate::IsValid() const
{
    return IsValidDate(m_year, m_month, m_day);
}

std::string& TDWDate::ToString(std::string& out_string) const
{
    if (!IsValid())
    {
        VELMO_THROW_INVALID_OPR("ToString");
    }
    char buffer[16];
    const int length = std::snprintf(buffer, sizeof(buffer), "%.4d-%.2u-%.2u", m_year, m_month, m_day);
    out_string.assign(buffer, static_cast<size_t>(length));
    return out_string;
}

uint64_t Hash(const TDWDate& in_value, uint32_t in_seed)
{
    return HashImage(in_seed, in_value.m_year, in_value.m_month, in_value.m_day);
}

// ---------------------------------------------------------------------------------------------------------------
// TDWTime
// ---------------------------------------------------------------------------------------------------------------
void TDWTime::Set(const char* in_value, size_t in_length, bool in_throwOnError)
{
    const ParseStatus status =
        (nullptr == in_value) ? ParseStatus::BAD_FORMAT : ParseTimeText(in_value, in_length, *this);
    if (ParseStatus::OK == status)
    {
        return;
    }
    if (in_throwOnError)
    {
        if (ParseStatus::BAD_FORMAT == status)
        {
            TDW_THROW_TEXT_ERROR(VE_ERR_INVALID_TIME_FORMAT, in_value, in_length);
        }
        TDW_THROW_TEXT_ERROR(VE_ERR_INVALID_TIME_VALUE, in_value, in_length);
    }
    m_hour = INVALID_FIELD;
    m_minute = INVALID_FIELD;
    m_second = INVALID_FIELD;
    m_fraction = INVALID_FRACTION;
}

bool TDWTime::IsValid() const
{
    return IsValidTime(m_hour, m_minute, m_second, m_fraction);
}

std::string& TDWTime::ToString(std::string& out_string, uint16_t in_fractionPrecision,
                               bool in_alwaysShowFraction) const
{
    if (!IsValid())
    {
        VELMO_THROW_INVALID_OPR("ToString");
    }
    if (in_fractionPrecision > 9)
    {
        VELMO_THROW_INVALID_ARG();
    }
    char buffer[32];
    if ((in_fractionPrecision > 0) && ((0 != m_fraction) || in_alwaysShowFraction))
    {
        // Nine digits, then cut: the fraction is truncated to the precision, never rounded.
        std::snprintf(buffer, sizeof(buffer), "%.2u:%.2u:%.2u.%.*u", m_hour, m_minute, m_second, 9,
                      m_fraction);
        out_string.assign(buffer, 9 + static_cast<size_t>(in_fractionPrecision));
    }
    else
    {
        const int length =
            std::snprintf(buffer, sizeof(buffer), "%.2u:%.2u:%.2u", m_hour, m_minute, m_second);
        out_string.assign(buffer, static_cast<size_t>(length));
    }
    return out_string;
}

// ---------------------------------------------------------------------------------------------------------------
// TDWTimestamp
// ---------------------------------------------------------------------------------------------------------------
TDWTimestamp::TDWTimestamp(const char* in_value, size_t in_length, bool in_throwOnError)
    : m_year(1900), m_month(1), m_day(1), m_hour(0), m_minute(0), m_second(0), m_fraction(0)
{
    Set(in_value, in_length, in_throwOnError);
    if (in_throwOnError && !IsValid())
    {
        TDW_THROW_TEXT_ERROR(VE_ERR_INVALID_TIMESTAMP_VALUE, in_value, in_length);
    }
}

void TDWTimestamp::Set(const char* in_value, size_t in_length, bool in_throwOnError)
{
    // Where the rejected text begins and how long it is: the whole text, or the part that was at fault.
    const char* errorText = in_value;
    size_t errorLength = in_length;
    ParseStatus status = ParseStatus::OK;

    if ((nullptr == in_value) || (in_length <= 6))
    {
        status = ParseStatus::BAD_FORMAT;
    }
    else
    {
        const bool isNegative = ('-' == in_value[0]);
        const bool isSigned = isNegative || ('+' == in_value[0]);
        const size_t offset = isSigned ? 1 : 0;
        const size_t yearDigits = CountYearDigits(in_value + offset, in_length - offset);
        // The end of the date: the dash before the month is at offset + yearDigits.
        const size_t dateEnd = offset + yearDigits + 6;
        const char* timeText = nullptr;
        size_t timeLength = 0;
        if (('+' == in_value[0]) && (yearDigits <= 4))
        {
            // A '+' stands only before a year of more than four digits.
            status = ParseStatus::BAD_VALUE;
        }
        else if (0 == yearDigits)
        {
            // A time alone: today's local date.
            GetLocalDate(m_year, m_month, m_day);
            timeText = in_value;
            timeLength = in_length;
        }
        else if ((in_length < dateEnd) || ('-' != in_value[offset + yearDigits + 3]))
        {
            status = ParseStatus::BAD_FORMAT;
        }
        else if (('+' == in_value[offset + yearDigits + 1]) || ('+' == in_value[offset + yearDigits + 4]))
        {
            status = ParseStatus::BAD_VALUE;
        }
        else
        {
            status = ParseDateDigits(in_value + offset, yearDigits, isNegative, m_year, m_month, m_day);
            if (ParseStatus::OK != status)
            {
                // The status says what is wrong with the date.
            }
            else if (in_length == dateEnd)
            {
                // A date alone leaves the time fields as they were.
                return;
            }
            else if (' ' != in_value[dateEnd])
            {
                status = ParseStatus::BAD_FORMAT;
                errorText = in_value + dateEnd;
                errorLength = in_length - dateEnd;
            }
            else if (in_length == dateEnd + 1)
            {
                m_hour = 0;
                m_minute = 0;
                m_second = 0;
                m_fraction = 0;
                return;
            }
            else
            {
                timeText = in_value + dateEnd + 1;
                timeLength = in_length - dateEnd - 1;
            }
        }

        if (nullptr != timeText)
        {
            TDWTime time;
            status = ParseTimeText(timeText, timeLength, time);
            if (ParseStatus::OK == status)
            {
                m_hour = time.m_hour;
                m_minute = time.m_minute;
                m_second = time.m_second;
                m_fraction = time.m_fraction;
                return;
            }
            errorText = timeText;
            errorLength = timeLength;
        }
    }

    if (in_throwOnError)
    {
        if (ParseStatus::BAD_FORMAT == status)
        {
            TDW_THROW_TEXT_ERROR(VE_ERR_INVALID_TIMESTAMP_FORMAT, errorText, errorLength);
        }
        if (ParseStatus::YEAR_OVERFLOW == status)
        {
            TDW_THROW_TEXT_ERROR(VE_ERR_DATETIME_FIELD_OVERFLOW, errorText, errorLength);
        }
        TDW_THROW_TEXT_ERROR(VE_ERR_INVALID_TIMESTAMP_VALUE, errorText, errorLength);
    }
    m_year = TDWDate::INVALID_YEAR;
    m_month = TDWTime::INVALID_FIELD;
    m_day = TDWTime::INVALID_FIELD;
    m_hour = TDWTime::INVALID_FIELD;
    m_minute = TDWTime::INVALID_FIELD;
    m_second = TDWTime::INVALID_FIELD;
    m_fraction = TDWTime::INVALID_FRACTION;
}

bool TDWTimestamp::IsValid() const
{
    return IsValidTimestamp(m_year, m_month, m_day, m_hour, m_minute, m_second, m_fraction);
}

void TDWTimestamp::ToCharArray(char* io_buffer, uint16_t in_fractionPrecision,
                               bool in_alwaysShowFraction) const
{
    if (!IsValid())
    {
        VELMO_THROW_INVALID_OPR("ToCharArray");
    }
    const int precision = std::min<int>(in_fractionPrecision, 9);
    const int length = precision + static_cast<int>(BASE_TEXT_LENGTH);
    const int ret = std::snprintf(io_buffer, static_cast<size_t>(length), "%.4d-%.2u-%.2u %.2u:%.2u:%.2u",
                                  m_year, m_month, m_day, m_hour, m_minute, m_second);
    if (ret < 0)
    {
        VELMO_THROW("TDWTimestamp::ToCharArray: velmo_sprintf failed.");
    }
    VELMO_ASSERT(ret < length);
    if ((precision > 0) && ((0 != m_fraction) || in_alwaysShowFraction))
    {
        char digits[16];
        std::snprintf(digits, sizeof(digits), "%.9u", m_fraction);
        io_buffer[ret] = '.';
        std::memcpy(io_buffer + ret + 1, digits, static_cast<size_t>(precision));
        io_buffer[ret + 1 + precision] = '\0';
    }
}

std::string TDWTimestamp::ToString(uint16_t in_fractionPrecision, bool in_alwaysShowFraction) const
{
    std::string text(std::min<size_t>(in_fractionPrecision, 9) + BASE_TEXT_LENGTH, '\0');
    ToCharArray(text.data(), in_fractionPrecision, in_alwaysShowFraction);
    text.resize(std::strlen(text.c_str()));
    return text;
}

uint64_t Hash(const TDWTimestamp& in_value, uint32_t in_seed)
{
    return HashImage(in_seed, in_value.m_year, in_value.m_month, in_value.m_day, in_value.m_hour,
                     in_value.m_minute, in_value.m_second, in_value.m_fraction);
}

uint64_t Hash(const TDWTime& in_value, uint32_t in_seed)
{
    return HashImage(in_seed, in_value.m_hour, in_value.m_minute, in_value.m_second);
}
} // namespace Velmo::Support
