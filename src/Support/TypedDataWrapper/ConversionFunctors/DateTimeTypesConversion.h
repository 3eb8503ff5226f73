#pragma once
// The date, time, timestamp and interval conversion kernels of the SQL-to-C functors, also called by the
// C-to-SQL and SQL-to-SQL converters: text to dates, times, timestamps and intervals, and those values to
// text, ODBC structures, integers and numerics. Every kernel reports a problem by posting a ConversionResult
// to its listener and never throws for bad data.

#include "Support/IntervalParser/IntervalData.h"
#include "Support/PlatformAbstraction/EncodingType.h"
#include "Support/TypedDataWrapper/ConversionFunctors/NumericTypesConversion.h"

#include <sqltypes.h>

#include <cstdint>
#include <string_view>

namespace Velmo::Support
{
class IConversionListener;
class LazyIntervalParser;
struct IntervalValue;
struct TDWDate;
struct TDWTime;
struct TDWTimestamp;
struct TDWSecondInterval;
struct TDWSingleFieldInterval;

// What a day-time interval text held (all zero at the start). The fraction counts units of
// m_fractionDigits decimal places.
struct ParsedDayTimeInterval
{
    std::uint32_t m_day = 0;
    std::uint32_t m_hour = 0;
    std::uint32_t m_minute = 0;
    std::uint32_t m_second = 0;
    std::uint32_t m_fraction = 0;
    std::uint32_t m_fractionDigits = 0;
    std::uint32_t m_literalLeadingPrecision = 0;
    bool m_hasLiteralLeadingPrecision = false;
    std::uint16_t m_literalSecondsPrecision = 0;
    bool m_hasLiteralSecondsPrecision = false;
    bool m_isNegative = false;
    // The fields found (IntervalFieldBits).
    std::uint32_t m_fieldSet = 0;
};

// What a year-month interval text held.
struct ParsedYearMonthInterval
{
    std::uint32_t m_year = 0;
    std::uint32_t m_month = 0;
    std::uint32_t m_literalLeadingPrecision = 0;
    // The text held one number only.
    bool m_isSingleField = true;
    bool m_isNegative = false;
    bool m_hasLiteralLeadingPrecision = false;
    std::uint32_t m_fieldSet = 0;
};

// The outcome of an interval parse and of the kernels' own checks.
enum IntervalParseStatus : std::int32_t
{
    INTERVAL_PARSE_OK = 0,
    // Not a valid interval of the expected kind.
    INTERVAL_PARSE_INVALID = 1,
    // More than nine fraction digits.
    INTERVAL_PARSE_FRACTION_OVERFLOW = 2,
    // The leading field has too many digits (negative, then non-negative value).
    INTERVAL_PARSE_LEADING_OVERFLOW_NEGATIVE = 3,
    INTERVAL_PARSE_LEADING_OVERFLOW = 4,
    // Digits of a lower field were dropped (negative, then non-negative value).
    INTERVAL_PARSE_DROPPED_NEGATIVE = 5,
    INTERVAL_PARSE_DROPPED = 6
};

class DateTimeTypesConversion
{
  public:
    // ---- Text to dates, times and timestamps. The ODBC escapes "{d '", "{t '" and "{ts '" are accepted
    // where the target allows. With in_strict a lost time part or fraction digit is "DatetimeFieldOverflow"
    // and a blank text "InvalidCharValForCast"; without it they are "FractionalTrunc" and
    // "NumericValOutOfRange". Each returns true when it wrote its fields.

    static bool ConvertCharToDate(const char* in_text, std::uint32_t in_length, bool in_strict,
                                  TDWDate& out_date, IConversionListener& in_listener);
    // in_precision: the fraction digits the target keeps (clamped to 0..9).
    static bool ConvertCharToTime(const char* in_text, std::uint32_t in_length, bool in_strict,
                                  std::int16_t in_precision, TDWTime& out_time,
                                  IConversionListener& in_listener);
    static bool ConvertCharToTimestamp(const char* in_text, std::uint32_t in_length, bool in_strict,
                                       std::int16_t in_precision, TDWTimestamp& out_timestamp,
                                       IConversionListener& in_listener);

    // ---- Interval text.

    // A day-time interval literal (through the parser, created on first need) or a bare value of the
    // expected kind (INTERVAL_TYPE_DAY to INTERVAL_TYPE_MINUTE_TO_SECOND). Without a parser holder one is
    // made for the call.
    static IntervalParseStatus ParseIntervalString(const char* in_text, std::uint32_t in_length,
                                                   ParsedDayTimeInterval& out_interval,
                                                   IntervalTypeCode in_kind, LazyIntervalParser* io_parser,
                                                   std::int16_t in_defaultSecondsPrecision);
    // The same for year-month kinds (INTERVAL_TYPE_MONTH to INTERVAL_TYPE_YEAR_TO_MONTH).
    static IntervalParseStatus ParseYearMonthIntervalString(const char* in_text, std::uint32_t in_length,
                                                            ParsedYearMonthInterval& out_interval,
                                                            IntervalTypeCode in_kind,
                                                            LazyIntervalParser* io_parser);
    // Bare values; the kind remaps a lone number or an hour:minute pair to the kind's fields.
    static IntervalParseStatus ParseDayTimeIntervalValue(const char* in_text, std::uint32_t in_length,
                                                         ParsedDayTimeInterval& out_interval,
                                                         IntervalTypeCode in_kind,
                                                         std::int16_t in_secondsPrecision);
    static IntervalParseStatus ParseYearMonthIntervalValue(const char* in_text, std::uint32_t in_length,
                                                           ParsedYearMonthInterval& out_interval,
                                                           IntervalTypeCode in_kind);

    // The results of a status: for the C-to-SQL side a dropped lower field is an overflow error; for the
    // SQL-to-C kernels it is a fractional truncation.
    static void PostIntervalParseResult(std::int32_t in_status, IConversionListener& in_listener);
    static void PostIntervalConversionStatus(std::int32_t in_status, IConversionListener& in_listener);

    // Text into the SQL_INTERVAL_STRUCT of a kind (io_targetLength becomes 28): parses, folds the parsed
    // fields into the kind's fields, checks the leading precision and writes the structure.
    static void ConvertCharToInterval(const char* in_text, std::uint32_t in_length, IntervalTypeCode in_kind,
                                      void* out_target, std::int32_t* io_targetLength,
                                      std::int16_t in_secondsPrecision, std::uint32_t in_leadingPrecision,
                                      IConversionListener& in_listener, LazyIntervalParser* io_parser);
    // The same text into the TDW value of the kind (io_targetLength becomes its size). Every status but
    // success is a refusal (PostIntervalParseResult: a dropped lower field or fraction digit is
    // "IntervalFieldOverflow") and writes nothing.
    static void ConvertCharToSqlInterval(const char* in_text, std::uint32_t in_length,
                                         IntervalTypeCode in_kind, void* out_target,
                                         std::int32_t* io_targetLength, std::int16_t in_secondsPrecision,
                                         std::uint32_t in_leadingPrecision, IConversionListener& in_listener,
                                         LazyIntervalParser* io_parser);

    // ---- Dates, times and timestamps to text.

    // "YYYY-MM-DD" ("-" before a negative year). An invalid date posts "DatetimeFieldOverflow" and leaves
    // the length; a buffer too short for text and terminator posts "NumericValOutOfRange" (kind 2). True
    // when the text was written (or measured for a null buffer).
    static bool ConvertDateToChar(std::int16_t in_year, std::uint16_t in_month, std::uint16_t in_day,
                                  char* out_buffer, std::int32_t* io_targetLength,
                                  IConversionListener& in_listener, bool in_terminate);
    static void ConvertDateToWChar(std::int16_t in_year, std::uint16_t in_month, std::uint16_t in_day,
                                   void* out_target, std::int32_t* io_targetLength, EncodingType in_encoding,
                                   IConversionListener& in_listener, bool in_terminate);

    // "hh:mm:ss" and, when in_precision is above 0 and the fraction is not zero or in_keepZeroFraction is
    // set, "." and the first in_precision of the nine fraction digits; a short buffer keeps fewer digits.
    // Always terminated. A non-zero digit not shown posts "StrRightTrunc".
    static bool ConvertTimeToChar(const TDWTime& in_time, std::int16_t in_precision, char* out_buffer,
                                  std::int32_t* io_targetLength, IConversionListener& in_listener,
                                  bool in_keepZeroFraction);
    // The date text, a blank and the time text; not checked. A non-zero digit not shown posts
    // "FractionalTrunc".
    static bool ConvertTimestampToChar(const TDWTimestamp& in_timestamp, std::int16_t in_precision,
                                       char* out_buffer, std::int32_t* io_targetLength,
                                       IConversionListener& in_listener, bool in_keepZeroFraction);
    // A data source's text of a date ("YYYY-MM-DD") or a timestamp ("YYYY-MM-DD hh:mm:ss" and, for a
    // timestamp, "." and exactly in_precision fraction digits), copied with its terminator when it is a valid
    // value of a year from 1, seconds to 59, that ConvertDateToChar / ConvertTimestampToChar write as that
    // same text (a zero fraction is dropped unless in_keepZeroFraction) and it fits in_capacity bytes whole.
    // Returns the length written, or -1 with nothing written: the caller then converts the value.
    static std::int32_t CopyDateText(std::string_view in_text, char* out_buffer, std::int64_t in_capacity);
    static std::int32_t CopyTimestampText(std::string_view in_text, std::int16_t in_precision,
                                          bool in_keepZeroFraction, char* out_buffer,
                                          std::int64_t in_capacity);
    // The whole text in a wide target, never cut: "NumericValOutOfRange" (kind 2) when it does not fit.
    static void ConvertTimeToWChar(const TDWTime& in_time, std::int16_t in_precision,
                                   bool in_keepZeroFraction, void* out_target, std::int32_t* io_targetLength,
                                   EncodingType in_encoding, IConversionListener& in_listener);
    static void ConvertTimestampToWChar(const TDWTimestamp& in_timestamp, std::int16_t in_precision,
                                        bool in_keepZeroFraction, void* out_target,
                                        std::int32_t* io_targetLength, EncodingType in_encoding,
                                        IConversionListener& in_listener);

    // ---- ODBC dates, times and timestamps (parameters) as text, without terminator; the fields are not
    // checked. Each returns the text's length; out_text has room for DATETIME_TEXT_CAPACITY characters.

    static constexpr std::int32_t DATETIME_TEXT_CAPACITY = 40;
    // "YYYY-MM-DD", a negative year as "-" and the four digits of its magnitude.
    static std::int32_t FormatDateText(std::int16_t in_year, std::uint16_t in_month, std::uint16_t in_day,
                                       char* out_text);
    // "hh:mm:ss".
    static std::int32_t FormatTimeText(std::uint16_t in_hour, std::uint16_t in_minute,
                                       std::uint16_t in_second, char* out_text);
    // The date, a blank and the time and, when in_precision (clamped to 0..9) is above 0 and the fraction is
    // not zero or in_keepZeroFraction is set, "." and in_precision digits: the nine-digit nanoseconds less
    // their trailing zeros, zero-filled. A fraction that needs more digits is written as zeros and sets
    // out_isTooFine.
    static std::int32_t FormatTimestampText(const TDWTimestamp& in_timestamp, std::int16_t in_precision,
                                            bool in_keepZeroFraction, char* out_text, bool& out_isTooFine);

    // A C time into a wide column of io_targetLength bytes: an invalid time posts "DatetimeFieldOverflow",
    // room for fewer than eight characters "NumericValOutOfRange" (kind 2), both leaving the length;
    // otherwise the eight characters, one code unit each, and the length in bytes.
    static void ConvertCTimeToWChar(std::uint16_t in_hour, std::uint16_t in_minute, std::uint16_t in_second,
                                    void* out_target, std::int32_t* io_targetLength, EncodingType in_encoding,
                                    IConversionListener& in_listener);

    // ---- Dates, times and timestamps to ODBC structures.

    static void ConvertDateToCTimestamp(const TDWDate& in_date, void* out_target);
    // An invalid time posts "DatetimeFieldOverflow" and leaves the length; else io_targetLength becomes 6.
    static void ConvertTimeToCTime(const TDWTime& in_time, void* out_target, std::int32_t* io_targetLength,
                                   IConversionListener& in_listener);
    // Today's local date (GetLocalDate) and the time, the fraction cut to the target's precision.
    static void ConvertTimeToCTimestamp(const TDWTime& in_time, std::int16_t in_targetPrecision,
                                        void* out_target, IConversionListener& in_listener);
    // The timestamp, its fraction cut to the source's precision.
    static void ConvertTimestampToCTimestamp(const TDWTimestamp& in_timestamp,
                                             std::int16_t in_sourcePrecision, void* out_target,
                                             IConversionListener& in_listener);
    static void ConvertTimestampToCDate(const TDWTimestamp& in_timestamp, void* out_target,
                                        IConversionListener& in_listener);
    static void ConvertTimestampToCTime(const TDWTimestamp& in_timestamp, void* out_target,
                                        IConversionListener& in_listener);

    // Today's date in the local time zone, from the clock that SetLocalDateSource installed (the system
    // clock unless a test replaced it).
    using LocalDateSource = TDWDate (*)();
    static TDWDate GetLocalDate();
    // Returns the previous source; null restores the system clock.
    static LocalDateSource SetLocalDateSource(LocalDateSource in_source) noexcept;

    // ---- Intervals to C.

    // The text of an interval value, without terminator: the leading field ("-" first when negative;
    // zero-padded to in_leadingPrecision digits, at most 10, with in_pad), each further field in two digits
    // after " ", ":" or "-" and, for kinds with seconds and in_secondsPrecision above 0 (at most 9), "." and
    // the fraction in that many digits, or zeros when it needs more. out_text has room for
    // INTERVAL_TEXT_CAPACITY characters. Returns the length; out_pointIndex receives the position of the
    // point (the length when there is none).
    static constexpr std::int32_t INTERVAL_TEXT_CAPACITY = 40;
    static std::int32_t FormatIntervalText(const IntervalValue& in_value, IntervalTypeCode in_kind,
                                           std::uint32_t in_leadingPrecision,
                                           std::int16_t in_secondsPrecision, bool in_pad, char* out_text,
                                           std::int32_t& out_pointIndex);

    // The interval as text: the leading field (zero-padded to in_leadingPrecision with in_pad), the other
    // fields in two digits and, for kinds with seconds and in_secondsPrecision above 0, "." and the fraction
    // in that many digits. in_bufferLength is the target's capacity. Text that does not fit posts
    // "NumericValOutOfRange" (kind 2); when only fraction digits fall, the rest is written with
    // "FractionalTrunc". A field too wide for its place posts "IntervalFieldOverflow" (kind 2).
    static void ConvertIntervalToChar(const void* in_source, IntervalTypeCode in_kind,
                                      std::uint32_t in_leadingPrecision, std::int16_t in_secondsPrecision,
                                      bool in_pad, std::int32_t in_bufferLength, void* out_target,
                                      std::int32_t* io_targetLength, IConversionListener& in_listener);
    static void ConvertIntervalToWChar(const void* in_source, IntervalTypeCode in_kind,
                                       std::uint32_t in_leadingPrecision, std::int16_t in_secondsPrecision,
                                       bool in_pad, std::int32_t in_bufferLength, EncodingType in_encoding,
                                       void* out_target, std::int32_t* io_targetLength,
                                       IConversionListener& in_listener);

    // A magnitude and sign into an integer kind; io_targetLength holds the buffer length on entry and keeps
    // it. True when the value was stored.
    static bool ConvertIntervalToInteger(std::uint32_t in_magnitude, bool in_isNegative,
                                         CIntegerKind in_target, void* out_target,
                                         std::int32_t* io_targetLength, IConversionListener& in_listener);
    // A single-field or SECOND interval into an integer kind (the fraction of SECOND dropped with
    // "FractionalTrunc").
    static void ConvertIntervalToIntegerTarget(const void* in_source, IntervalTypeCode in_kind,
                                               CIntegerKind in_target, std::int32_t in_bufferLength,
                                               void* out_target, std::int32_t* io_targetLength,
                                               IConversionListener& in_listener);
    // "FractionalTrunc", kind 1 for a non-negative interval and 0 for a negative one.
    static void PostIntervalFractionalTruncation(bool in_isNegative, IConversionListener& in_listener);

    static void ConvertSingleFieldIntervalToCNumeric(const TDWSingleFieldInterval& in_interval,
                                                     std::int16_t in_precision, std::int16_t in_scale,
                                                     std::uint32_t in_sourceLeadingPrecision,
                                                     void* out_target, std::int32_t* io_targetLength,
                                                     IConversionListener& in_listener);
    // The seconds at the target's scale; a negative scale counts them in tens, hundreds and so on, the digits
    // it drops reported as "FractionalTrunc".
    static void ConvertSecondIntervalToCNumeric(const TDWSecondInterval& in_interval,
                                                std::int16_t in_sourceSecondsPrecision,
                                                std::int16_t in_precision, std::int16_t in_scale,
                                                void* out_target, std::int32_t* io_targetLength,
                                                IConversionListener& in_listener);

    // An interval re-expressed in the fields of another kind of its family, computed in 64 bits; the
    // fraction is rescaled between the two seconds precisions. Dropped parts post "FractionalTrunc"; a
    // leading field above 999999999 or beyond the target's leading precision (checked for SECOND targets,
    // and for the day of a DAY TO HOUR value in a DAY TO x target) posts "IntervalFieldOverflow" and writes
    // no fields.
    static void ConvertIntervalToInterval(const void* in_source, IntervalTypeCode in_sourceKind,
                                          IntervalTypeCode in_targetKind,
                                          std::uint32_t in_targetLeadingPrecision,
                                          std::int16_t in_sourceSecondsPrecision,
                                          std::int16_t in_targetSecondsPrecision, void* out_target,
                                          IConversionListener& in_listener);
};
} // namespace Velmo::Support
