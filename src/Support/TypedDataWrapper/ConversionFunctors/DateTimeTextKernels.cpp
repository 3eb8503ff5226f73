// Dates, times and timestamps to text and to the ODBC date, time and timestamp structures.
#include "Support/TypedDataWrapper/ConversionFunctors/DateTimeTypesConversion.h"

#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/WideStringConverter.h"
#include "Support/TypedDataWrapper/ConversionFunctors/ConversionHelpers.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDateTimeUtilities.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Tools/Abort.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>

namespace Velmo::Support
{
namespace
{
// At least in_width digits of the value, zero-padded on the left; returns the end of the digits.
char* WriteDigits(char* out_text, std::uint32_t in_value, int in_width)
{
    // Digit by digit from the right: the fields are a few digits long, shorter than a call to copy them.
    constexpr int MAX_DIGITS = 10;
    char digits[MAX_DIGITS];
    int first = MAX_DIGITS;
    do
    {
        digits[--first] = static_cast<char>('0' + in_value % 10);
        in_value /= 10;
    } while (0 != in_value);
    for (int i = MAX_DIGITS - first; i < in_width; ++i)
        *out_text++ = '0';
    for (int i = first; i < MAX_DIGITS; ++i)
        *out_text++ = digits[i];
    return out_text;
}

// The longest date text: a sign, five digits of a year and "-MM-DD".
constexpr std::size_t DATE_TEXT_CAPACITY = 12;

// "[-]YYYY-MM-DD" (more digits for fields beyond their width: "10000-01-01"); returns the end.
char* WriteDateText(char* out_text, std::int16_t in_year, std::uint16_t in_month, std::uint16_t in_day)
{
    if (in_year < 0)
        *out_text++ = '-';
    const std::uint32_t year = static_cast<std::uint32_t>((in_year < 0) ? -static_cast<std::int32_t>(in_year)
                                                                        : static_cast<std::int32_t>(in_year));
    out_text = WriteDigits(out_text, year, 4);
    *out_text++ = '-';
    out_text = WriteDigits(out_text, in_month, 2);
    *out_text++ = '-';
    return WriteDigits(out_text, in_day, 2);
}

char* WriteClockText(char* out_text, std::uint16_t in_hour, std::uint16_t in_minute, std::uint16_t in_second)
{
    out_text = WriteDigits(out_text, in_hour, 2);
    *out_text++ = ':';
    out_text = WriteDigits(out_text, in_minute, 2);
    *out_text++ = ':';
    return WriteDigits(out_text, in_second, 2);
}

// True when a digit from in_shown on of the fraction's nine-digit text is not zero.
bool HasHiddenDigits(const char* in_fractionDigits, std::int32_t in_count, std::int32_t in_shown)
{
    for (std::int32_t i = in_shown; i < in_count; ++i)
    {
        if ('0' != in_fractionDigits[i])
            return true;
    }
    return false;
}

// The text before the fraction, the fraction's digits, and whether a fraction part is shown.
struct ClockText
{
    char m_text[48];
    std::int32_t m_fixedLength;
    char m_fraction[16];
    std::int32_t m_fractionLength;
    std::int32_t m_precision;
    bool m_showsFraction;

    ClockText(std::uint32_t in_fraction, std::int16_t in_precision, bool in_keepZeroFraction)
    {
        m_fractionLength = static_cast<std::int32_t>(WriteDigits(m_fraction, in_fraction, 9) - m_fraction);
        m_precision = ClampSecondsPrecision(in_precision);
        m_showsFraction = (m_precision > 0) && ((0 != in_fraction) || in_keepZeroFraction);
        m_fixedLength = 0;
    }

    std::int32_t FullLength() const { return m_fixedLength + (m_showsFraction ? 1 + m_precision : 0); }

    // Writes the text into a buffer of in_capacity bytes with the fraction digits that fit; returns the
    // digits shown, or -1 when even the fixed part and its terminator do not fit.
    std::int32_t WriteTo(char* out_buffer, std::int64_t in_capacity) const
    {
        std::int32_t shown = m_showsFraction ? m_precision : 0;
        if (in_capacity < FullLength() + 1)
        {
            if (in_capacity < m_fixedLength + 1)
                return -1;
            // Fraction digits that fit after the point and before the terminator; with none the point goes.
            shown = static_cast<std::int32_t>(std::max<std::int64_t>(in_capacity - m_fixedLength - 2, 0));
        }
        std::memcpy(out_buffer, m_text, static_cast<std::size_t>(m_fixedLength));
        char* end = out_buffer + m_fixedLength;
        if (shown > 0)
        {
            *end++ = '.';
            std::memcpy(end, m_fraction, static_cast<std::size_t>(shown));
            end += shown;
        }
        *end = '\0';
        return shown;
    }

    // The length of the whole text; with a buffer the text that fits, "NumericValOutOfRange" (kind 2) when
    // not even the part before the fraction does, and in_hiddenResult when a non-zero digit is not shown.
    // True when a text was written or measured.
    bool Deliver(char* out_buffer, std::int64_t in_capacity, std::int32_t* io_targetLength,
                 IConversionListener& in_listener, const ConversionResult& in_hiddenResult) const
    {
        *io_targetLength = FullLength();
        if (nullptr == out_buffer)
            return true;
        const std::int32_t shown = WriteTo(out_buffer, in_capacity);
        if (shown < 0)
        {
            PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
            return false;
        }
        if (HasHiddenDigits(m_fraction, m_fractionLength, shown))
            in_listener.PostResult(in_hiddenResult);
        return true;
    }

    // As Deliver, into a wide buffer: the text is fitted to the characters the buffer holds besides its
    // terminator, so it is cut exactly where the narrow form is; the length is the whole text's, in bytes.
    void DeliverWide(void* out_target, std::int32_t* io_targetLength, EncodingType in_encoding,
                     IConversionListener& in_listener, const ConversionResult& in_hiddenResult) const
    {
        const std::int32_t unit = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
        const std::uint32_t capacity = NormalizeConvertedLength(*io_targetLength);
        *io_targetLength = FullLength() * unit;
        if (nullptr == out_target)
            return;
        char narrow[sizeof(m_text) + sizeof(m_fraction) + 2];
        const std::int32_t shown = WriteTo(
            narrow, std::min<std::int64_t>(capacity / static_cast<std::uint32_t>(unit), sizeof(narrow)));
        if ((shown < 0) || !GetPlatformStringConverter().ConvertFromASCIIString(
                               narrow, static_cast<std::int32_t>(std::strlen(narrow)), out_target,
                               static_cast<std::int32_t>(capacity), in_encoding, true))
        {
            PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
            return;
        }
        if (HasHiddenDigits(m_fraction, m_fractionLength, shown))
            in_listener.PostResult(in_hiddenResult);
    }
};

// The clock text of a time; false, with the result posted, for a time out of range.
bool MakeTimeText(const TDWTime& in_time, ClockText& out_text, IConversionListener& in_listener)
{
    if (!IsValidTime(in_time.m_hour, in_time.m_minute, in_time.m_second, in_time.m_fraction))
    {
        in_listener.PostResult(*ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW());
        return false;
    }
    out_text.m_fixedLength = static_cast<std::int32_t>(
        WriteClockText(out_text.m_text, in_time.m_hour, in_time.m_minute, in_time.m_second) -
        out_text.m_text);
    return true;
}

void MakeTimestampText(const TDWTimestamp& in_timestamp, ClockText& out_text)
{
    char* end = WriteDateText(out_text.m_text, in_timestamp.m_year, in_timestamp.m_month, in_timestamp.m_day);
    *end++ = ' ';
    end = WriteClockText(end, in_timestamp.m_hour, in_timestamp.m_minute, in_timestamp.m_second);
    out_text.m_fixedLength = static_cast<std::int32_t>(end - out_text.m_text);
}

// Digits of a fraction of seconds that a cut drops: the same result for a time and a timestamp, which are
// never negative.
const ConversionResult& HiddenFractionResult()
{
    return *ConversionResult::MAKE_FRACTIONAL_TRUNCATION(FRAC_TRUNC_ROUNDED_DOWN);
}

TDWDate SystemLocalDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    VELMO_ASSERT(nullptr != localtime_r(&now, &local));
    return TDWDate(static_cast<std::int16_t>(local.tm_year + 1900),
                   static_cast<std::uint16_t>(local.tm_mon + 1), static_cast<std::uint16_t>(local.tm_mday));
}

std::atomic<DateTimeTypesConversion::LocalDateSource> s_localDateSource{&SystemLocalDate};

} // namespace

TDWDate DateTimeTypesConversion::GetLocalDate()
{
    return s_localDateSource.load()();
}

DateTimeTypesConversion::LocalDateSource
DateTimeTypesConversion::SetLocalDateSource(LocalDateSource in_source) noexcept
{
    return s_localDateSource.exchange((nullptr != in_source) ? in_source : &SystemLocalDate);
}

bool DateTimeTypesConversion::ConvertDateToChar(std::int16_t in_year, std::uint16_t in_month,
                                                std::uint16_t in_day, char* out_buffer,
                                                std::int32_t* io_targetLength,
                                                IConversionListener& in_listener, bool in_terminate)
{
    if (!IsValidDate(in_year, in_month, in_day))
    {
        in_listener.PostResult(*ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW());
        return false;
    }
    const std::uint32_t capacity = NormalizeConvertedLength(*io_targetLength);
    char text[DATE_TEXT_CAPACITY];
    const std::int32_t length =
        static_cast<std::int32_t>(WriteDateText(text, in_year, in_month, in_day) - text);
    *io_targetLength = length;
    if (nullptr == out_buffer)
        return true;
    if (capacity < static_cast<std::uint32_t>(length + (in_terminate ? 1 : 0)))
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
        return false;
    }
    std::memcpy(out_buffer, text, static_cast<std::size_t>(length));
    if (in_terminate)
        out_buffer[length] = '\0';
    return true;
}

void DateTimeTypesConversion::ConvertDateToWChar(std::int16_t in_year, std::uint16_t in_month,
                                                 std::uint16_t in_day, void* out_target,
                                                 std::int32_t* io_targetLength, EncodingType in_encoding,
                                                 IConversionListener& in_listener, bool in_terminate)
{
    char text[DATE_TEXT_CAPACITY];
    std::int32_t length = sizeof(text);
    if (!ConvertDateToChar(in_year, in_month, in_day, text, &length, in_listener, false))
        return;
    const std::uint32_t capacity = NormalizeConvertedLength(*io_targetLength);
    *io_targetLength = length * EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    if ((nullptr != out_target) &&
        !GetPlatformStringConverter().ConvertFromASCIIString(
            text, length, out_target, static_cast<std::int32_t>(capacity), in_encoding, in_terminate))
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
    }
}

bool DateTimeTypesConversion::ConvertTimeToChar(const TDWTime& in_time, std::int16_t in_precision,
                                                char* out_buffer, std::int32_t* io_targetLength,
                                                IConversionListener& in_listener, bool in_keepZeroFraction)
{
    ClockText text(in_time.m_fraction, in_precision, in_keepZeroFraction);
    return MakeTimeText(in_time, text, in_listener) &&
           text.Deliver(out_buffer, NormalizeConvertedLength(*io_targetLength), io_targetLength, in_listener,
                        HiddenFractionResult());
}

bool DateTimeTypesConversion::ConvertTimestampToChar(const TDWTimestamp& in_timestamp,
                                                     std::int16_t in_precision, char* out_buffer,
                                                     std::int32_t* io_targetLength,
                                                     IConversionListener& in_listener,
                                                     bool in_keepZeroFraction)
{
    ClockText text(in_timestamp.m_fraction, in_precision, in_keepZeroFraction);
    MakeTimestampText(in_timestamp, text);
    // Read as given: a negative capacity holds nothing.
    return text.Deliver(out_buffer, *io_targetLength, io_targetLength, in_listener, HiddenFractionResult());
}

void DateTimeTypesConversion::ConvertTimeToWChar(const TDWTime& in_time, std::int16_t in_precision,
                                                 bool in_keepZeroFraction, void* out_target,
                                                 std::int32_t* io_targetLength, EncodingType in_encoding,
                                                 IConversionListener& in_listener)
{
    ClockText text(in_time.m_fraction, in_precision, in_keepZeroFraction);
    if (MakeTimeText(in_time, text, in_listener))
        text.DeliverWide(out_target, io_targetLength, in_encoding, in_listener, HiddenFractionResult());
}

void DateTimeTypesConversion::ConvertTimestampToWChar(const TDWTimestamp& in_timestamp,
                                                      std::int16_t in_precision, bool in_keepZeroFraction,
                                                      void* out_target, std::int32_t* io_targetLength,
                                                      EncodingType in_encoding,
                                                      IConversionListener& in_listener)
{
    ClockText text(in_timestamp.m_fraction, in_precision, in_keepZeroFraction);
    MakeTimestampText(in_timestamp, text);
    text.DeliverWide(out_target, io_targetLength, in_encoding, in_listener, HiddenFractionResult());
}

void DateTimeTypesConversion::ConvertDateToCTimestamp(const TDWDate& in_date, void* out_target)
{
    StoreValue(out_target, TDWTimestamp(in_date.m_year, in_date.m_month, in_date.m_day, 0, 0, 0, 0));
}

void DateTimeTypesConversion::ConvertTimeToCTime(const TDWTime& in_time, void* out_target,
                                                 std::int32_t* io_targetLength,
                                                 IConversionListener& in_listener)
{
    // The fraction is not checked: TIME_STRUCT has none.
    if (!IsValidTime(in_time.m_hour, in_time.m_minute, in_time.m_second, 0))
    {
        in_listener.PostResult(*ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW());
        return;
    }
    *io_targetLength = static_cast<std::int32_t>(sizeof(SQL_TIME_STRUCT));
    StoreValue(out_target, SQL_TIME_STRUCT{in_time.m_hour, in_time.m_minute, in_time.m_second});
    if (0 != in_time.m_fraction)
        PostFractionalTruncation(in_listener, FRAC_TRUNC_ROUNDED_DOWN);
}

namespace
{
// Cuts a nanosecond fraction to in_precision digits; true when that changed it.
bool CutFraction(std::uint32_t& io_fraction, std::int16_t in_precision)
{
    const std::uint32_t rest =
        static_cast<std::uint32_t>(io_fraction % velmo_pow10(9 - ClampSecondsPrecision(in_precision)));
    io_fraction -= rest;
    return 0 != rest;
}
} // namespace

void DateTimeTypesConversion::ConvertTimeToCTimestamp(const TDWTime& in_time, std::int16_t in_targetPrecision,
                                                      void* out_target, IConversionListener& in_listener)
{
    std::uint32_t fraction = in_time.m_fraction;
    if (CutFraction(fraction, in_targetPrecision))
        PostFractionalTruncation(in_listener, FRAC_TRUNC_ROUNDED_DOWN);
    const TDWDate today = GetLocalDate();
    StoreValue(out_target, TDWTimestamp(today.m_year, today.m_month, today.m_day, in_time.m_hour,
                                        in_time.m_minute, in_time.m_second, fraction));
}

void DateTimeTypesConversion::ConvertTimestampToCTimestamp(const TDWTimestamp& in_timestamp,
                                                           std::int16_t in_sourcePrecision, void* out_target,
                                                           IConversionListener& in_listener)
{
    TDWTimestamp value = in_timestamp;
    const bool cut = CutFraction(value.m_fraction, in_sourcePrecision);
    StoreValue(out_target, value);
    if (cut)
        PostFractionalTruncation(in_listener, FRAC_TRUNC_ROUNDED_DOWN);
}

void DateTimeTypesConversion::ConvertTimestampToCDate(const TDWTimestamp& in_timestamp, void* out_target,
                                                      IConversionListener& in_listener)
{
    StoreValue(out_target, TDWDate(in_timestamp.m_year, in_timestamp.m_month, in_timestamp.m_day));
    if ((0 != in_timestamp.m_hour) || (0 != in_timestamp.m_minute) || (0 != in_timestamp.m_second) ||
        (0 != in_timestamp.m_fraction))
    {
        PostFractionalTruncation(in_listener, FRAC_TRUNC_ROUNDED_DOWN);
    }
}

void DateTimeTypesConversion::ConvertTimestampToCTime(const TDWTimestamp& in_timestamp, void* out_target,
                                                      IConversionListener& in_listener)
{
    StoreValue(out_target,
               SQL_TIME_STRUCT{in_timestamp.m_hour, in_timestamp.m_minute, in_timestamp.m_second});
    if (0 != in_timestamp.m_fraction)
        PostFractionalTruncation(in_listener, FRAC_TRUNC_ROUNDED_DOWN);
}

std::int32_t DateTimeTypesConversion::FormatDateText(std::int16_t in_year, std::uint16_t in_month,
                                                     std::uint16_t in_day, char* out_text)
{
    return static_cast<std::int32_t>(WriteDateText(out_text, in_year, in_month, in_day) - out_text);
}

std::int32_t DateTimeTypesConversion::FormatTimeText(std::uint16_t in_hour, std::uint16_t in_minute,
                                                     std::uint16_t in_second, char* out_text)
{
    return static_cast<std::int32_t>(WriteClockText(out_text, in_hour, in_minute, in_second) - out_text);
}

std::int32_t DateTimeTypesConversion::FormatTimestampText(const TDWTimestamp& in_timestamp,
                                                          std::int16_t in_precision, bool in_keepZeroFraction,
                                                          char* out_text, bool& out_isTooFine)
{
    char* end = WriteDateText(out_text, in_timestamp.m_year, in_timestamp.m_month, in_timestamp.m_day);
    *end++ = ' ';
    end = WriteClockText(end, in_timestamp.m_hour, in_timestamp.m_minute, in_timestamp.m_second);
    const std::int16_t precision = ClampSecondsPrecision(in_precision);
    out_isTooFine = false;
    if ((precision > 0) && ((0 != in_timestamp.m_fraction) || in_keepZeroFraction))
    {
        // The first digits of the nine-digit nanoseconds, when the digits after them are all zero.
        out_isTooFine = (0 != in_timestamp.m_fraction % velmo_pow10(9 - precision));
        const std::uint32_t shown =
            out_isTooFine ? 0
                          : static_cast<std::uint32_t>(in_timestamp.m_fraction / velmo_pow10(9 - precision));
        *end++ = '.';
        end = WriteDigits(end, shown, precision);
    }
    return static_cast<std::int32_t>(end - out_text);
}

void DateTimeTypesConversion::ConvertCTimeToWChar(std::uint16_t in_hour, std::uint16_t in_minute,
                                                  std::uint16_t in_second, void* out_target,
                                                  std::int32_t* io_targetLength, EncodingType in_encoding,
                                                  IConversionListener& in_listener)
{
    if (!IsValidTime(in_hour, in_minute, in_second, 0))
    {
        in_listener.PostResult(*ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW());
        return;
    }
    const std::int32_t unit = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    const std::uint32_t room = NormalizeConvertedLength(*io_targetLength);
    if (room / static_cast<std::uint32_t>(unit) < 8)
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
        return;
    }
    char text[8];
    FormatTimeText(in_hour, in_minute, in_second, text);
    *io_targetLength = 8 * unit;
    if (!GetPlatformStringConverter().ConvertFromASCIIString(text, 8, out_target, 8 * unit, in_encoding,
                                                             false))
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
}
} // namespace Velmo::Support

namespace Velmo::Support
{
namespace
{
// The fields of "YYYY-MM-DD" at the start of the text; false unless it is a valid date of a year from 1.
bool ReadDateFields(std::string_view in_text)
{
    std::uint16_t century = 0;
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t day = 0;
    return (in_text.size() >= 10) && ('-' == in_text[4]) && ('-' == in_text[7]) &&
           ParseTwoDigits(in_text.data(), century) && ParseTwoDigits(in_text.data() + 2, year) &&
           ParseTwoDigits(in_text.data() + 5, month) && ParseTwoDigits(in_text.data() + 8, day) &&
           IsValidDate(static_cast<std::int16_t>(century * 100 + year), month, day);
}

std::int32_t CopyWhole(std::string_view in_text, std::size_t in_length, char* out_buffer,
                       std::int64_t in_capacity)
{
    if (static_cast<std::int64_t>(in_length) + 1 > in_capacity)
        return -1;
    std::memcpy(out_buffer, in_text.data(), in_length);
    out_buffer[in_length] = '\0';
    return static_cast<std::int32_t>(in_length);
}
} // namespace

std::int32_t DateTimeTypesConversion::CopyDateText(std::string_view in_text, char* out_buffer,
                                                   std::int64_t in_capacity)
{
    if ((10 != in_text.size()) || !ReadDateFields(in_text))
        return -1;
    return CopyWhole(in_text, in_text.size(), out_buffer, in_capacity);
}

std::int32_t DateTimeTypesConversion::CopyTimestampText(std::string_view in_text, std::int16_t in_precision,
                                                        bool in_keepZeroFraction, char* out_buffer,
                                                        std::int64_t in_capacity)
{
    constexpr std::size_t FIXED = 19;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    if ((in_text.size() < FIXED) || !ReadDateFields(in_text) || (' ' != in_text[10]) ||
        (':' != in_text[13]) || (':' != in_text[16]) || !ParseTwoDigits(in_text.data() + 11, hour) ||
        !ParseTwoDigits(in_text.data() + 14, minute) || !ParseTwoDigits(in_text.data() + 17, second) ||
        (hour > 23) || (minute > 59) || (second > 59))
    {
        return -1;
    }
    const std::size_t precision = static_cast<std::size_t>(ClampSecondsPrecision(in_precision));
    if (FIXED == in_text.size())
        return ((0 == precision) || !in_keepZeroFraction) ? CopyWhole(in_text, FIXED, out_buffer, in_capacity)
                                                          : -1;
    // Exactly the digits the conversion shows: fewer would be padded, more cut.
    if ((0 == precision) || ('.' != in_text[FIXED]) || (in_text.size() != FIXED + 1 + precision))
        return -1;
    bool isZero = true;
    for (std::size_t at = FIXED + 1; at < in_text.size(); ++at)
    {
        if ((in_text[at] < '0') || ('9' < in_text[at]))
            return -1;
        isZero = isZero && ('0' == in_text[at]);
    }
    return CopyWhole(in_text, (isZero && !in_keepZeroFraction) ? FIXED : in_text.size(), out_buffer,
                     in_capacity);
}
} // namespace Velmo::Support
