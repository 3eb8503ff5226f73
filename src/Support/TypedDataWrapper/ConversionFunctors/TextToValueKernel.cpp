// Narrow and wide character values into every value C type.
#include "Support/TypedDataWrapper/ConversionFunctors/CharacterConversion.h"

#include "Support/TypedDataWrapper/ConversionFunctors/ConversionHelpers.h"
#include "Support/TypedDataWrapper/ConversionFunctors/DateTimeTypesConversion.h"
#include "Support/TypedDataWrapper/ConversionFunctors/IntervalKinds.h"
#include "Support/TypedDataWrapper/ConversionFunctors/NumericTypesConversion.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

namespace Velmo::Support
{
namespace
{
// The fixed length a wide source reports before it narrows its text (the others set theirs later).
std::int32_t PresetLength(TDWType in_target)
{
    switch (in_target)
    {
    case TDW_C_BIT:
        return 1;
    case TDW_C_NUMERIC:
        return static_cast<std::int32_t>(sizeof(SQL_NUMERIC_STRUCT));
    case TDW_C_TYPE_DATE:
    case TDW_C_TYPE_TIME:
        return static_cast<std::int32_t>(sizeof(SQL_DATE_STRUCT));
    case TDW_C_TYPE_TIMESTAMP:
        return static_cast<std::int32_t>(sizeof(SQL_TIMESTAMP_STRUCT));
    default:
        return -1;
    }
}

void ConvertNarrowText(TDWType in_target, const TextToValueState& in_state, const char* in_text,
                       std::uint32_t in_length, void* out_target, std::int32_t* io_targetLength,
                       IConversionListener& in_listener, LazyIntervalParser* io_parser)
{
    CIntegerKind integerKind;
    if (IntegerKindOfType(in_target, integerKind))
    {
        *io_targetLength = SizeOf(integerKind);
        NumericTypesConversion::ConvertCharToInteger(in_text, in_length, false, integerKind, out_target,
                                                     in_listener);
        return;
    }
    const IntervalTypeCode intervalKind = IntervalKindOfType(in_target);
    if (INTERVAL_TYPE_INVALID != intervalKind)
    {
        DateTimeTypesConversion::ConvertCharToInterval(in_text, in_length, intervalKind, out_target,
                                                       io_targetLength, in_state.m_precision,
                                                       in_state.m_leadingPrecision, in_listener, io_parser);
        return;
    }
    switch (in_target)
    {
    case TDW_C_BIT:
        *io_targetLength = 1;
        NumericTypesConversion::ConvertCharToBit(in_text, in_length, out_target, in_listener);
        break;
    case TDW_C_FLOAT:
    case TDW_C_DOUBLE:
        NumericTypesConversion::ConvertCharToApproxNum(in_text, in_length, out_target, in_listener,
                                                       TDW_C_DOUBLE == in_target);
        break;
    case TDW_C_NUMERIC:
    {
        *io_targetLength = static_cast<std::int32_t>(sizeof(SQL_NUMERIC_STRUCT));
        TDWExactNumericType value;
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        if (NumericTypesConversion::ConvertCharToExactNumeric(in_text, in_length, value, in_listener, first,
                                                              last))
        {
            NumericTypesConversion::ConvertExactNumericToCNumeric(value, out_target, in_state.m_precision,
                                                                  in_state.m_scale, in_listener);
        }
        break;
    }
    case TDW_C_TYPE_DATE:
    {
        *io_targetLength = static_cast<std::int32_t>(sizeof(SQL_DATE_STRUCT));
        TDWDate date;
        if (DateTimeTypesConversion::ConvertCharToDate(in_text, in_length, false, date, in_listener))
            StoreValue(out_target, date);
        break;
    }
    case TDW_C_TYPE_TIME:
    {
        *io_targetLength = static_cast<std::int32_t>(sizeof(SQL_TIME_STRUCT));
        TDWTime time;
        if (DateTimeTypesConversion::ConvertCharToTime(in_text, in_length, false, 0, time, in_listener))
            StoreValue(out_target, SQL_TIME_STRUCT{time.m_hour, time.m_minute, time.m_second});
        break;
    }
    case TDW_C_TYPE_TIMESTAMP:
    {
        *io_targetLength = static_cast<std::int32_t>(sizeof(SQL_TIMESTAMP_STRUCT));
        TDWTimestamp timestamp;
        if (DateTimeTypesConversion::ConvertCharToTimestamp(in_text, in_length, false, in_state.m_precision,
                                                            timestamp, in_listener))
        {
            StoreValue(out_target, timestamp);
        }
        break;
    }
    default:
        // TDW_C_GUID: the only value type left.
        NumericTypesConversion::ConvertCharToCGuid(in_text, in_length, out_target, io_targetLength,
                                                   in_listener);
        break;
    }
}
} // namespace

TextToValueState TextToValueState::Make(const SqlToCFunctorInputs& in_inputs)
{
    return {in_inputs.m_sourceEncoding, in_inputs.m_targetPrecision, in_inputs.m_targetScale,
            in_inputs.m_targetLeadingPrecision};
}

void ConvertTextToValue(TDWType in_target, const TextToValueState& in_state, bool in_isWide,
                        const void* in_source, std::int32_t in_sourceLength, void* out_target,
                        std::int32_t* io_targetLength, IConversionListener& in_listener,
                        LazyIntervalParser* io_parser)
{
    if (!in_isWide)
    {
        ConvertNarrowText(in_target, in_state, static_cast<const char*>(in_source),
                          NormalizeConvertedLength(in_sourceLength), out_target, io_targetLength, in_listener,
                          io_parser);
        return;
    }
    const std::int32_t preset = PresetLength(in_target);
    if (preset >= 0)
        *io_targetLength = preset;
    AsciiBuffer text;
    ToAsciiBuffer(text, in_source, in_sourceLength, in_state.m_sourceEncoding);
    if (text.IsEmpty())
    {
        PostInvalidCharValForCast(in_listener);
        return;
    }
    ConvertNarrowText(in_target, in_state, text.GetData(), text.GetLength(), out_target, io_targetLength,
                      in_listener, io_parser);
}
} // namespace Velmo::Support
