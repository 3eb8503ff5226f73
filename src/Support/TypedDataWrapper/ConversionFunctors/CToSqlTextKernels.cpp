// Character parameters: text into character columns (copied or transcoded), hexadecimal text into binary
// columns, and text into every other SQL value.
#include "Support/TypedDataWrapper/ConversionFunctors/CToSqlConversion.h"

#include "Support/BinaryHex.h"
#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CToSqlFunctors.h"
#include "Support/TypedDataWrapper/ConversionFunctors/CharacterConversion.h"
#include "Support/TypedDataWrapper/ConversionFunctors/ConversionHelpers.h"
#include "Support/TypedDataWrapper/ConversionFunctors/DateTimeTypesConversion.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace Velmo::Support
{
namespace
{
// The text of a character source one byte per character: a narrow source as it is, a wide one narrowed
// (false, after "InvalidCharValForCast", when a character lies above U+00FF).
bool GetNarrowText(const void* in_source, std::int32_t in_sourceLength, bool in_isWide,
                   EncodingType in_sourceEncoding, AsciiBuffer& io_buffer, const char*& out_text,
                   std::uint32_t& out_length, IConversionListener& in_listener)
{
    if (!in_isWide)
    {
        out_text = static_cast<const char*>(in_source);
        out_length = NormalizeConvertedLength(in_sourceLength);
        return true;
    }
    ToAsciiBuffer(io_buffer, in_source, in_sourceLength, in_sourceEncoding);
    if (io_buffer.IsEmpty())
    {
        PostInvalidCharValForCast(in_listener);
        return false;
    }
    out_text = io_buffer.GetData();
    out_length = io_buffer.GetLength();
    return true;
}

void ConvertNarrowTextToSqlValue(TDWType in_target, const TextToSqlState& in_state, const char* in_text,
                                 std::uint32_t in_length, void* out_target, std::int32_t* io_targetLength,
                                 IConversionListener& in_listener, LazyIntervalParser* io_parser)
{
    CIntegerKind integerKind;
    if (IntegerKindOfType(in_target, integerKind))
    {
        NumericTypesConversion::ConvertCharToInteger(in_text, in_length, true, integerKind, out_target,
                                                     in_listener);
        return;
    }
    const IntervalTypeCode intervalKind = IntervalKindOfType(in_target);
    if (INTERVAL_TYPE_INVALID != intervalKind)
    {
        DateTimeTypesConversion::ConvertCharToSqlInterval(
            in_text, in_length, intervalKind, out_target, io_targetLength,
            ClampSecondsPrecision(in_state.m_precision), in_state.m_leadingPrecision, in_listener, io_parser);
        return;
    }
    switch (in_target)
    {
    case TDW_SQL_BIT:
        NumericTypesConversion::ConvertCharToBit(in_text, in_length, out_target, in_listener, true);
        break;
    case TDW_SQL_REAL:
    case TDW_SQL_FLOAT:
    case TDW_SQL_DOUBLE:
        NumericTypesConversion::ConvertCharToApproxNum(in_text, in_length, out_target, in_listener,
                                                       TDW_SQL_REAL != in_target);
        break;
    case TDW_SQL_NUMERIC:
    case TDW_SQL_DECIMAL:
    {
        TDWExactNumericType value;
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        if (NumericTypesConversion::ConvertCharToExactNumeric(in_text, in_length, value, in_listener, first,
                                                              last) &&
            CToSqlConversion::AdjustExactNumeric(value, in_state.m_precision, in_state.m_scale, in_listener))
        {
            StoreValue(out_target, value);
        }
        break;
    }
    case TDW_SQL_TYPE_DATE:
    {
        TDWDate date;
        if (DateTimeTypesConversion::ConvertCharToDate(in_text, in_length, true, date, in_listener))
            StoreValue(out_target, date);
        break;
    }
    case TDW_SQL_TYPE_TIME:
    {
        TDWTime time;
        if (DateTimeTypesConversion::ConvertCharToTime(in_text, in_length, true, in_state.m_precision, time,
                                                       in_listener))
        {
            StoreValue(out_target, time);
        }
        break;
    }
    case TDW_SQL_TYPE_TIMESTAMP:
    {
        TDWTimestamp timestamp;
        if (DateTimeTypesConversion::ConvertCharToTimestamp(in_text, in_length, true, in_state.m_precision,
                                                            timestamp, in_listener))
        {
            StoreValue(out_target, timestamp);
        }
        break;
    }
    default:
    {
        // TDW_SQL_GUID: the only value type left.
        TDWGuid guid;
        std::int32_t length = 0;
        NumericTypesConversion::ConvertCharToGuid(in_text, in_length, guid, length, in_listener);
        if (0 != length)
            StoreValue(out_target, guid);
        break;
    }
    }
}
} // namespace

void CToSqlConversion::ConvertTextToSqlValue(TDWType in_target, const TextToSqlState& in_state,
                                             bool in_isWide, const void* in_source,
                                             std::int32_t in_sourceLength, void* out_target,
                                             std::int32_t* io_targetLength, IConversionListener& in_listener,
                                             LazyIntervalParser* io_parser)
{
    *io_targetLength = static_cast<std::int32_t>(SqlValueSize(in_target));
    AsciiBuffer buffer;
    const char* text = nullptr;
    std::uint32_t length = 0;
    if (GetNarrowText(in_source, in_sourceLength, in_isWide, in_state.m_sourceEncoding, buffer, text, length,
                      in_listener))
    {
        ConvertNarrowTextToSqlValue(in_target, in_state, text, length, out_target, io_targetLength,
                                    in_listener, io_parser);
    }
}

std::uint32_t CToSqlConversion::GetHexTargetSize(std::int32_t in_sourceLength, std::uint32_t in_codeUnitWidth,
                                                 std::uint32_t in_columnLimit)
{
    std::uint32_t size =
        NormalizeConvertedLength(in_sourceLength) / (2 * std::max<std::uint32_t>(in_codeUnitWidth, 1));
    if ((0 != in_columnLimit) && (size >= in_columnLimit))
        size = in_columnLimit;
    return size;
}

void CToSqlConversion::ConvertHexTextToBinary(const void* in_source, std::int32_t in_sourceLength,
                                              bool in_isWide, EncodingType in_sourceEncoding,
                                              std::uint32_t in_maxTargetSize, void* out_target,
                                              std::int32_t* io_targetLength, IConversionListener& in_listener)
{
    AsciiBuffer buffer;
    const char* text = nullptr;
    std::uint32_t length = 0;
    if (!GetNarrowText(in_source, in_sourceLength, in_isWide, in_sourceEncoding, buffer, text, length,
                       in_listener))
        return;
    if ((length >= 3) && ('0' == text[0]) && (('x' == text[1]) || ('X' == text[1])))
    {
        text += 2;
        length -= 2;
    }
    while ((0 < length) && (' ' == text[length - 1]))
        --length;
    // Only whole pairs of digits are a value: a blank inside, any other character or a digit left over
    // refuses the text before a byte is stored.
    std::vector<unsigned char> bytes(length / 2);
    if ((0 != length % 2) || (!bytes.empty() && !FromBinaryHex(text, length, bytes.data(), false)))
    {
        PostInvalidCharValForCast(in_listener);
        return;
    }
    const std::uint32_t pairs = static_cast<std::uint32_t>(bytes.size());
    const std::uint32_t count = std::min(pairs, in_maxTargetSize);
    if (0 != count)
        std::memcpy(out_target, bytes.data(), count);
    if (pairs > in_maxTargetSize)
    {
        PostStrRightTrunc(in_listener);
        *io_targetLength = -static_cast<std::int32_t>(in_maxTargetSize);
        return;
    }
    *io_targetLength = static_cast<std::int32_t>(pairs);
}

bool CToSqlConversion::AdjustExactNumeric(TDWExactNumericType& io_value, std::int16_t in_precision,
                                          std::int16_t in_scale, IConversionListener& in_listener)
{
    const OverflowInfo kind = OverflowBySign(io_value.IsNonNegative());
    // A precision of 0 is none given (ColumnSize 0): the whole digits are the value's, and so is the scale
    // unless one was given.
    const bool hasPrecision = 0 != in_precision;
    if (hasPrecision && (in_scale > in_precision))
    {
        PostNumericOutOfRange(in_listener, kind);
        return false;
    }
    bool isFractionCut = false;
    if ((io_value.GetScale() != in_scale) && (hasPrecision || (0 != in_scale)))
    {
        try
        {
            isFractionCut = io_value.SetScale(in_scale);
        }
        catch (const ErrorException&)
        {
            // Whole digits would be lost (a negative scale) or the value does not fit at all.
            PostNumericOutOfRange(in_listener, kind);
            return false;
        }
    }
    if (hasPrecision && (io_value.GetPrecision() > in_precision))
    {
        PostNumericOutOfRange(in_listener, kind);
        return false;
    }
    // Fraction digits only: the right-truncation error, the value as cut being stored, as for integers.
    if (isFractionCut)
        in_listener.PostResult(*ConversionResult::MAKE_STR_RIGHT_TRUNC_ERR());
    return true;
}

// ---- Character columns.

void CopySameEncodingText(const void* in_source, std::int32_t in_sourceLength, std::uint32_t in_maxTargetSize,
                          void* out_target, std::int32_t* io_targetLength, IConversionListener& in_listener)
{
    const std::uint32_t length = NormalizeConvertedLength(in_sourceLength);
    *io_targetLength = static_cast<std::int32_t>(std::min<std::uint32_t>(
        in_maxTargetSize, static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())));
    if (in_maxTargetSize < length)
    {
        in_listener.PostResult(*ConversionResult::MAKE_STR_RIGHT_TRUNC_ERR());
        return;
    }
    if (0 != length)
        std::memcpy(out_target, in_source, length);
    *io_targetLength = static_cast<std::int32_t>(length);
}

std::uint32_t GetCharacterColumnLimit(std::uint32_t in_length, EncodingType in_encoding)
{
    const std::uint64_t limit =
        static_cast<std::uint64_t>(in_length) * EncodingInfo::GetMaxBytesInCodePoint(in_encoding);
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(limit, std::numeric_limits<std::uint32_t>::max()));
}

std::uint32_t CToSqlDiffEncodingFunctor::MaxTargetSize(std::int32_t in_sourceLength)
{
    m_maxTargetSize = EncodingInfo::GetMaxConvertedByteLength(NormalizeConvertedLength(in_sourceLength),
                                                              m_sourceEncoding, m_targetEncoding);
    if ((0 != m_columnLimit) && (m_columnLimit < m_maxTargetSize))
        m_maxTargetSize = m_columnLimit;
    return m_maxTargetSize;
}

void CToSqlDiffEncodingFunctor::operator()(const void* in_source, std::int32_t in_sourceLength,
                                           void* out_target, std::int32_t* io_targetLength,
                                           IConversionListener& in_listener)
{
    const std::int32_t capacity = static_cast<std::int32_t>(std::min<std::uint32_t>(
        m_maxTargetSize, static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())));
    *io_targetLength = capacity;
    std::int32_t produced = 0;
    std::int32_t total = 0;
    TranscodeCharsToBuffer(in_source, in_sourceLength, m_sourceEncoding, out_target, capacity,
                           m_targetEncoding, produced, total, false, true, m_streamConverter, in_listener);
    // Text that did not fit is refused whole (the truncation error is posted).
    *io_targetLength = m_streamConverter->HasMoreToConvert() ? 0 : produced;
}

CToSqlDiffEncodingFunctor CToSqlDiffEncodingFunctor::Make(const CToSqlFunctorInputs& in_inputs)
{
    CToSqlDiffEncodingFunctor functor;
    functor.m_columnLimit = GetCharacterColumnLimit(in_inputs.m_targetLength, in_inputs.m_targetEncoding);
    functor.m_sourceEncoding = in_inputs.m_sourceEncoding;
    functor.m_targetEncoding = in_inputs.m_targetEncoding;
    return functor;
}
} // namespace Velmo::Support
