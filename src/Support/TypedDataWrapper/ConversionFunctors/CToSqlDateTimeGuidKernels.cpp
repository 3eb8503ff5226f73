// Date, time, timestamp and GUID parameters into text, date-time and GUID values.
#include "Support/TypedDataWrapper/ConversionFunctors/CToSqlConversion.h"

#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/WideStringConverter.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CToSqlFunctors.h"
#include "Support/TypedDataWrapper/ConversionFunctors/ConversionHelpers.h"
#include "Support/TypedDataWrapper/ConversionFunctors/DateTimeTypesConversion.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDateTimeUtilities.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <sqltypes.h>

#include <cstring>

namespace Velmo::Support
{
namespace
{
TDWTimestamp LoadTimestamp(const void* in_source)
{
    const SQL_TIMESTAMP_STRUCT source = LoadValue<SQL_TIMESTAMP_STRUCT>(in_source);
    TDWTimestamp timestamp;
    timestamp.m_year = source.year;
    timestamp.m_month = source.month;
    timestamp.m_day = source.day;
    timestamp.m_hour = source.hour;
    timestamp.m_minute = source.minute;
    timestamp.m_second = source.second;
    timestamp.m_fraction = source.fraction;
    return timestamp;
}

// The application's date, time or timestamp as a timestamp (a date at midnight, a time with year, month and
// day 0); false when its fields are not a valid value of its type.
bool LoadDateTime(TDWType in_sourceType, const void* in_source, TDWTimestamp& out_value)
{
    if (TDW_C_TYPE_DATE == in_sourceType)
    {
        const SQL_DATE_STRUCT date = LoadValue<SQL_DATE_STRUCT>(in_source);
        out_value.m_year = date.year;
        out_value.m_month = date.month;
        out_value.m_day = date.day;
        return IsValidDate(date.year, date.month, date.day);
    }
    if (TDW_C_TYPE_TIME == in_sourceType)
    {
        const SQL_TIME_STRUCT time = LoadValue<SQL_TIME_STRUCT>(in_source);
        out_value.m_hour = time.hour;
        out_value.m_minute = time.minute;
        out_value.m_second = time.second;
        return IsValidTime(time.hour, time.minute, time.second, 0);
    }
    out_value = LoadTimestamp(in_source);
    return IsValidTimestamp(out_value.m_year, out_value.m_month, out_value.m_day, out_value.m_hour,
                            out_value.m_minute, out_value.m_second, out_value.m_fraction);
}

// True when the fraction (nanoseconds) has no digit beyond the column's fraction digits.
bool FitsPrecision(std::uint32_t in_fraction, std::int16_t in_precision)
{
    return 0 == in_fraction % velmo_pow10(9 - ClampSecondsPrecision(in_precision));
}

void PostInvalidDatetimeFormat(IConversionListener& in_listener)
{
    in_listener.PostResult(*ConversionResult::MAKE_INVALID_DATETIME_FORMAT());
}

void PostDatetimeFieldOverflow(IConversionListener& in_listener)
{
    in_listener.PostResult(*ConversionResult::MAKE_DATETIME_FIELD_OVERFLOW());
}
} // namespace

DateTimeToSqlTextFunctor DateTimeToSqlTextFunctor::Make(const CToSqlFunctorInputs& in_inputs)
{
    DateTimeToSqlTextFunctor functor;
    functor.m_source = in_inputs.m_sourceType;
    // The longest texts: a date with a negative year, a time, and a timestamp with a negative year and its
    // fraction digits.
    std::uint32_t longest = (TDW_C_TYPE_DATE == functor.m_source) ? 11 : 8;
    if (TDW_C_TYPE_TIMESTAMP == functor.m_source)
    {
        functor.m_state.m_precision = ClampSecondsPrecision(in_inputs.m_sourcePrecision);
        functor.m_state.m_keepZeroFraction =
            in_inputs.ReadSetting(&IConversionSettings::IsKeepTimestampStringFractionZero);
        longest = 20 + ((functor.m_state.m_precision > 0) ? 1 + functor.m_state.m_precision : 0);
    }
    functor.m_state.m_text = MakeSqlTextTarget(in_inputs, longest);
    return functor;
}

GuidToSqlFunctor GuidToSqlFunctor::Make(const CToSqlFunctorInputs& in_inputs)
{
    GuidToSqlFunctor functor;
    functor.m_target = in_inputs.m_targetType;
    functor.m_text = MakeSqlTextTarget(in_inputs, TDW_GUID_TEXT_LENGTH);
    // A wide column takes the whole text whatever its length.
    if (functor.m_text.m_isWide)
        functor.m_text.m_maxTargetSize =
            EncodingInfo::GetNumBytesInCodeUnit(functor.m_text.m_encoding) * TDW_GUID_TEXT_LENGTH;
    return functor;
}

void CToSqlConversion::ConvertDateTimeToSqlText(TDWType in_sourceType, const DateTimeTextState& in_state,
                                                const void* in_source, void* out_target,
                                                std::int32_t* io_targetLength,
                                                IConversionListener& in_listener)
{
    TDWTimestamp value;
    if (!LoadDateTime(in_sourceType, in_source, value))
    {
        PostDatetimeFieldOverflow(in_listener);
        return;
    }
    if ((TDW_C_TYPE_TIME == in_sourceType) && in_state.m_text.m_isWide)
    {
        DateTimeTypesConversion::ConvertCTimeToWChar(value.m_hour, value.m_minute, value.m_second, out_target,
                                                     io_targetLength, in_state.m_text.m_encoding,
                                                     in_listener);
        return;
    }
    char text[DateTimeTypesConversion::DATETIME_TEXT_CAPACITY];
    std::int32_t length = 0;
    bool isTooFine = false;
    if (TDW_C_TYPE_DATE == in_sourceType)
        length = DateTimeTypesConversion::FormatDateText(value.m_year, value.m_month, value.m_day, text);
    else if (TDW_C_TYPE_TIME == in_sourceType)
        length = DateTimeTypesConversion::FormatTimeText(value.m_hour, value.m_minute, value.m_second, text);
    else
        length = DateTimeTypesConversion::FormatTimestampText(value, in_state.m_precision,
                                                              in_state.m_keepZeroFraction, text, isTooFine);
    // Only a timestamp in a narrow column reports text too long as a truncation.
    const bool isNarrowTimestamp = (TDW_C_TYPE_TIMESTAMP == in_sourceType) && !in_state.m_text.m_isWide;
    const ConversionResult& tooLong = isNarrowTimestamp
                                          ? *ConversionResult::MAKE_STR_RIGHT_TRUNC_ERR()
                                          : *ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(OVERFLOW_UNKNOWN);
    if (WriteSqlText(text, length, in_state.m_text, out_target, io_targetLength, in_listener, tooLong) &&
        isTooFine)
    {
        in_listener.PostResult(*ConversionResult::MAKE_INVALID_FRACTIONAL_PRECISION());
    }
}

void CToSqlConversion::ConvertDateTimeToSqlValue(TDWType in_sourceType, TDWType in_target,
                                                 std::int16_t in_targetPrecision, const void* in_source,
                                                 void* out_target, std::int32_t* io_targetLength,
                                                 IConversionListener& in_listener)
{
    *io_targetLength = static_cast<std::int32_t>(SqlValueSize(in_target));
    TDWTimestamp value;
    if (!LoadDateTime(in_sourceType, in_source, value))
    {
        PostInvalidDatetimeFormat(in_listener);
        return;
    }
    if ((TDW_C_TYPE_TIME == in_sourceType) && (TDW_SQL_TYPE_TIMESTAMP == in_target))
    {
        const TDWDate today = DateTimeTypesConversion::GetLocalDate();
        value.m_year = today.m_year;
        value.m_month = today.m_month;
        value.m_day = today.m_day;
    }
    const bool isTimestampSource = (TDW_C_TYPE_TIMESTAMP == in_sourceType);
    switch (in_target)
    {
    case TDW_SQL_TYPE_DATE:
        // A timestamp's time of day has no place in a date.
        if (isTimestampSource && ((0 != value.m_hour) || (0 != value.m_minute) || (0 != value.m_second) ||
                                  (0 != value.m_fraction)))
        {
            PostDatetimeFieldOverflow(in_listener);
            return;
        }
        StoreValue(out_target, TDWDate(value.m_year, value.m_month, value.m_day));
        break;
    case TDW_SQL_TYPE_TIME:
        if (!FitsPrecision(value.m_fraction, in_targetPrecision))
        {
            PostDatetimeFieldOverflow(in_listener);
            return;
        }
        StoreValue(out_target, TDWTime(value.m_hour, value.m_minute, value.m_second, value.m_fraction));
        break;
    default:
        // The timestamp is kept as given; a fraction finer than the column is reported with it in place.
        StoreValue(out_target, value);
        if (!FitsPrecision(value.m_fraction, in_targetPrecision))
            PostDatetimeFieldOverflow(in_listener);
        break;
    }
}

void CToSqlConversion::ConvertGuidToSql(const void* in_source, TDWType in_target,
                                        const SqlTextTarget& in_text, void* out_target,
                                        std::int32_t* io_targetLength, IConversionListener& in_listener)
{
    // The flag says the value was given.
    const SQLGUID source = LoadValue<SQLGUID>(in_source);
    TDWGuid guid;
    guid.m_data1 = source.Data1;
    guid.m_data2 = source.Data2;
    guid.m_data3 = source.Data3;
    std::memcpy(guid.m_data4, source.Data4, sizeof(guid.m_data4));
    guid.m_isSet = 1;
    if (TDW_SQL_GUID == in_target)
    {
        *io_targetLength = static_cast<std::int32_t>(SqlValueSize(TDW_SQL_GUID));
        StoreValue(out_target, guid);
        return;
    }
    char text[TDW_GUID_TEXT_LENGTH];
    guid.ToCharArray(text, false);
    WriteSqlText(text, static_cast<std::int32_t>(TDW_GUID_TEXT_LENGTH), in_text, out_target, io_targetLength,
                 in_listener, *ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(OVERFLOW_UNKNOWN));
}
} // namespace Velmo::Support
