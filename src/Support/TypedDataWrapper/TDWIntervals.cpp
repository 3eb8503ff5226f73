// Text parsing, printing, validity and hashing of the interval records.

#include "Support/TypedDataWrapper/ConvertSlices.h"
#include "Support/TypedDataWrapper/TDWDateTimeUtilities.h"
#include "Support/TypedDataWrapper/TDWHashImage.h"
#include "Support/TypedDataWrapper/TDWIntervalTypes.h"
#include "Support/TypedDataWrapper/TDWThrow.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/NumberConverter.h"
#include "Tools/Abort.h"

#include <cstdio>
#include <cstring>

namespace Velmo::Support
{
namespace
{
// Skips an optional leading sign; true when it was '-'.
bool ReadSign(const char*& io_text, size_t& io_length)
{
    if (0 == io_length)
    {
        return false;
    }
    const char first = io_text[0];
    if (('-' != first) && ('+' != first))
    {
        return false;
    }
    ++io_text;
    --io_length;
    return '-' == first;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// TDWDaySecondInterval
// ---------------------------------------------------------------------------------------------------------------
bool TDWDaySecondInterval::IsValid() const
{
    return (m_day <= TDW_INTERVAL_MAX_LEADING) && (m_hour <= 23) && (m_minute <= 59) && (m_second <= 59);
}

void TDWDaySecondInterval::Set(const char* in_value, size_t in_length, bool in_throwOnError)
{
    VELMO_ASSERT(in_value);
    const char* text = in_value;
    size_t length = in_length;
    m_isNegative = ReadSign(text, length);

    // The separators of D H:M:S.F, each searched for after the previous one.
    static constexpr char SEPARATORS[4] = {' ', ':', ':', '.'};
    size_t indices[4] = {};
    size_t found = 0;
    for (size_t i = 0; (i < length) && ('\0' != text[i]) && (found < 4); ++i)
    {
        if (SEPARATORS[found] == text[i])
        {
            indices[found++] = i;
        }
    }

    bool rejected = (found < 4);
    if (!rejected)
    {
        try
        {
            ConvertSlices(text, length, indices, 4, {&m_day, &m_hour, &m_minute, &m_second, &m_fraction});
        }
        catch (const ErrorException&)
        {
            rejected = true;
        }
    }
    if (rejected || (in_throwOnError && !IsValid()))
    {
        if (in_throwOnError)
        {
            TDW_THROW_TEXT_ERROR(VE_ERR_INVALID_DAYSECOND_INTERVAL_VALUE, text, strnlen(text, length));
        }
        m_day = INVALID_FIELD;
        m_hour = INVALID_FIELD;
        m_minute = INVALID_FIELD;
        m_second = INVALID_FIELD;
        m_fraction = INVALID_FIELD;
        return;
    }
    if ((0 == m_day) && (0 == m_hour) && (0 == m_minute) && (0 == m_second) && (0 == m_fraction))
    {
        m_isNegative = false;
    }
}

std::string& TDWDaySecondInterval::ToString(std::string& out_string, uint16_t in_fractionPrecision,
                                            bool in_alwaysShowFraction) const
{
    if (!IsValid())
    {
        VELMO_THROW_INVALID_OPR("ToString");
    }
    if ((0 != m_fraction) && (NumberConverter::CountUInt32Digits(m_fraction) > in_fractionPrecision))
    {
        VELMO_THROW_INVALID_ARG();
    }
    char buffer[64];
    int length = 0;
    if ((in_fractionPrecision > 0) && ((0 != m_fraction) || in_alwaysShowFraction))
    {
        length =
            std::snprintf(buffer, sizeof(buffer), "%s%u %.2u:%.2u:%.2u.%.*u", m_isNegative ? "-" : "", m_day,
                          m_hour, m_minute, m_second, static_cast<int>(in_fractionPrecision), m_fraction);
    }
    else
    {
        length = std::snprintf(buffer, sizeof(buffer), "%s%u %.2u:%.2u:%.2u", m_isNegative ? "-" : "", m_day,
                               m_hour, m_minute, m_second);
    }
    // The fraction may be padded to a precision of up to 65535 digits, beyond the local buffer.
    if (length >= static_cast<int>(sizeof(buffer)))
    {
        out_string.assign(static_cast<size_t>(length) + 1, '\0');
        std::snprintf(out_string.data(), out_string.size(), "%s%u %.2u:%.2u:%.2u.%.*u",
                      m_isNegative ? "-" : "", m_day, m_hour, m_minute, m_second,
                      static_cast<int>(in_fractionPrecision), m_fraction);
        out_string.resize(static_cast<size_t>(length));
        return out_string;
    }
    out_string.assign(buffer, static_cast<size_t>(length));
    return out_string;
}

std::string& TDWDaySecondInterval::ToString(std::string& out_string) const
{
    const uint16_t precision = (0 == m_fraction)
                                   ? uint16_t{0}
                                   : static_cast<uint16_t>(NumberConverter::CountUInt32Digits(m_fraction));
    return ToString(out_string, precision, false);
}

// ---------------------------------------------------------------------------------------------------------------
// TDWYearMonthInterval
// ---------------------------------------------------------------------------------------------------------------
bool TDWYearMonthInterval::IsValid() const
{
    return IsValidYearMonthInterval(m_year, m_month);
}

void TDWYearMonthInterval::Set(const char* in_value, size_t in_length, bool in_throwOnError)
{
    Set(in_value, in_length, 9, in_throwOnError);
}

void TDWYearMonthInterval::Set(const char* in_value, size_t in_length, uint32_t in_leadingPrecision,
                               bool in_throwOnError)
{
    VELMO_ASSERT(in_value);
    const char* text = in_value;
    size_t length = in_length;
    m_isNegative = ReadSign(text, length);

    size_t dash = 0;
    bool found = false;
    for (size_t i = 0; (i < length) && ('\0' != text[i]); ++i)
    {
        if ('-' == text[i])
        {
            dash = i;
            found = true;
            break;
        }
    }

    bool rejected = !found;
    if (!rejected)
    {
        try
        {
            ConvertSlices(text, length, &dash, 1, {&m_year, &m_month});
        }
        catch (const ErrorException&)
        {
            rejected = true;
        }
    }
    if (rejected)
    {
        if (in_throwOnError)
        {
            TDW_THROW_TEXT_ERROR(VE_ERR_INVALID_YEARMONTH_INTERVAL_VALUE, text, strnlen(text, length));
        }
        m_year = INVALID_FIELD;
        m_month = INVALID_FIELD;
        return;
    }
    if (m_year >= GetPowerOfTen(in_leadingPrecision))
    {
        if (in_throwOnError)
        {
            VELMO_THROW(SupportException(
                SupportError(VE_ERR_LEADING_PRECISION_EXCEEDED),
                KEL_LOCALIZABLE_STRING_VEC1(NumberConverter::ConvertUInt32ToWString(in_leadingPrecision))));
        }
        m_year = INVALID_FIELD;
        m_month = INVALID_FIELD;
        return;
    }
    if (in_throwOnError && !IsValid())
    {
        TDW_THROW_TEXT_ERROR(VE_ERR_INVALID_YEARMONTH_INTERVAL_VALUE, text, strnlen(text, length));
    }
    if ((0 == m_year) && (0 == m_month))
    {
        m_isNegative = false;
    }
}

std::string& TDWYearMonthInterval::ToString(std::string& out_string) const
{
    if (!IsValid())
    {
        VELMO_THROW_INVALID_OPR("ToString");
    }
    char buffer[32];
    const int length =
        std::snprintf(buffer, sizeof(buffer), "%s%u-%.2u", m_isNegative ? "-" : "", m_year, m_month);
    out_string.assign(buffer, static_cast<size_t>(length));
    return out_string;
}

// ---------------------------------------------------------------------------------------------------------------
// Hashes
// ---------------------------------------------------------------------------------------------------------------
namespace
{
inline uint8_t SignByte(bool in_isNegative)
{
    return in_isNegative ? uint8_t{1} : uint8_t{0};
}
} // namespace

uint64_t Hash(const TDWSingleFieldInterval& in_value, uint32_t in_seed)
{
    return HashImage(in_seed, in_value.m_value, SignByte(in_value.m_isNegative));
}
uint64_t Hash(const TDWYearMonthInterval& in_value, uint32_t in_seed)
{
    return HashImage(in_seed, in_value.m_year, in_value.m_month, SignByte(in_value.m_isNegative));
}
uint64_t Hash(const TDWDayHourInterval& in_value, uint32_t in_seed)
{
    return HashImage(in_seed, in_value.m_day, in_value.m_hour, SignByte(in_value.m_isNegative));
}
uint64_t Hash(const TDWHourMinuteInterval& in_value, uint32_t in_seed)
{
    return HashImage(in_seed, in_value.m_hour, in_value.m_minute, SignByte(in_value.m_isNegative));
}
uint64_t Hash(const TDWSecondInterval& in_value, uint32_t in_seed)
{
    return HashImage(in_seed, in_value.m_second, in_value.m_fraction, SignByte(in_value.m_isNegative));
}
uint64_t Hash(const TDWDayMinuteInterval& in_value, uint32_t in_seed)
{
    return HashImage(in_seed, in_value.m_day, in_value.m_hour, in_value.m_minute,
                     SignByte(in_value.m_isNegative));
}
uint64_t Hash(const TDWMinuteSecondInterval& in_value, uint32_t in_seed)
{
    return HashImage(in_seed, in_value.m_minute, in_value.m_second, in_value.m_fraction,
                     SignByte(in_value.m_isNegative));
}
uint64_t Hash(const TDWHourSecondInterval& in_value, uint32_t in_seed)
{
    return HashImage(in_seed, in_value.m_hour, in_value.m_minute, in_value.m_second, in_value.m_fraction,
                     SignByte(in_value.m_isNegative));
}
uint64_t Hash(const TDWDaySecondInterval& in_value, uint32_t in_seed)
{
    return HashImage(in_seed, in_value.m_day, in_value.m_hour, in_value.m_minute, in_value.m_second,
                     in_value.m_fraction, SignByte(in_value.m_isNegative));
}
} // namespace Velmo::Support
