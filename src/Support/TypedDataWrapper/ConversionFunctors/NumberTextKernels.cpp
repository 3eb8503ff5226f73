// Numbers to narrow and wide text: the shared copy helpers, approximate numbers and integers.
#include "Support/TypedDataWrapper/ConversionFunctors/NumericTypesConversion.h"

#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/WideStringConverter.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/TypedDataWrapper/ConversionFunctors/ConversionHelpers.h"
#include "Tools/Memory.h"

#include <charconv>
#include <cstring>

namespace Velmo::Support
{
namespace
{
// The text of an approximate number and the parts of it that a short buffer must still hold.
struct ApproxText
{
    char m_chars[NumberConverter::FLOATING_POINT_BUFFER_SIZE + 8];
    std::int32_t m_length;
    // End of the mantissa (start of the exponent, or the length without one).
    std::int32_t m_mantissaEnd;
    // End of the sign and integral digits (the '.', or the mantissa end without one).
    std::int32_t m_integralEnd;
    bool m_isNonNegative;

    ApproxText(double in_value, bool in_isReal)
    {
        m_length =
            NumberConverter::ConvertShortestDoubleToCharArray(in_value, in_isReal, m_chars, sizeof(m_chars));
        const char* exponent = static_cast<const char*>(std::memchr(m_chars, 'e', m_length));
        m_mantissaEnd = exponent ? static_cast<std::int32_t>(exponent - m_chars) : m_length;
        const char* point = static_cast<const char*>(std::memchr(m_chars, '.', m_mantissaEnd));
        m_integralEnd = point ? static_cast<std::int32_t>(point - m_chars) : m_mantissaEnd;
        m_isNonNegative = !(in_value < 0.0);
    }

    // Characters that no cut may remove: sign, integral digits and the whole exponent (the whole word of a
    // special value).
    std::int32_t MustFit() const { return m_integralEnd + (m_length - m_mantissaEnd); }

    // Cuts fraction digits of the mantissa until the text holds at most in_room characters, never leaving
    // a point without digits behind it. Returns false when even the part that must fit is longer.
    bool FitTo(std::int64_t in_room, bool& out_cut)
    {
        out_cut = false;
        if (m_length <= in_room)
            return true;
        if (MustFit() > in_room)
            return false;
        const std::int32_t exponentLength = m_length - m_mantissaEnd;
        std::int32_t keep = static_cast<std::int32_t>(in_room) - exponentLength;
        if (keep == m_integralEnd + 1)
            keep = m_integralEnd;
        std::memmove(m_chars + keep, m_chars + m_mantissaEnd, static_cast<std::size_t>(exponentLength));
        m_length = keep + exponentLength;
        m_chars[m_length] = '\0';
        out_cut = true;
        return true;
    }
};

// Decimal text of an integer, terminated; returns its length.
std::int32_t FormatInteger(IntegerValue in_value, char (&out_text)[NumberConverter::INT64_BUFFER_SIZE])
{
    char* digits = out_text;
    if (in_value.m_isNegative)
        *digits++ = '-';
    // 20 digits at most, and the sign only with 19: room for the terminator is left either way.
    char* const end = std::to_chars(digits, out_text + sizeof(out_text) - 1, in_value.m_magnitude).ptr;
    *end = '\0';
    return static_cast<std::int32_t>(end - out_text);
}
} // namespace

void NumericTypesConversion::CopyNumberTextToBuffer(std::string_view in_text, void* out_target,
                                                    std::int32_t* io_targetLength,
                                                    IConversionListener& in_listener,
                                                    std::int32_t in_terminatorSize)
{
    const std::int64_t capacity = *io_targetLength;
    const std::int64_t length = static_cast<std::int64_t>(in_text.size());
    *io_targetLength = static_cast<std::int32_t>(length);
    if (nullptr == out_target)
        return;
    if ((capacity < in_terminatorSize) || (length > capacity - in_terminatorSize))
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
        return;
    }
    char* target = static_cast<char*>(out_target);
    velmo_memcpy(target, static_cast<std::size_t>(capacity), in_text.data(), in_text.size());
    std::memset(target + length, 0, static_cast<std::size_t>(in_terminatorSize));
}

void NumericTypesConversion::CopyNumberTextToWBuffer(const velmo_wstring& in_text, void* out_target,
                                                     std::int32_t* io_targetLength, EncodingType in_encoding,
                                                     IConversionListener& in_listener, bool in_terminate)
{
    const std::int64_t capacity = NormalizeConvertedLength(*io_targetLength);
    const std::int64_t unit = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    const std::int64_t length = static_cast<std::int64_t>(in_text.GetLength()) * unit;
    *io_targetLength = static_cast<std::int32_t>(length);
    if (nullptr == out_target)
        return;
    const std::int64_t room = in_terminate ? capacity - unit : capacity;
    bool failed = (length > room);
    if (!failed)
    {
        std::int32_t written = GetPlatformStringConverter().ConvertFromWString(
            in_text, out_target, static_cast<std::int32_t>(room), in_encoding, failed);
        if (!failed && in_terminate)
            std::memset(static_cast<char*>(out_target) + written, 0, static_cast<std::size_t>(unit));
    }
    if (failed)
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
}

bool NumericTypesConversion::WriteASCIITextToWBuffer(const char* in_text, std::int32_t in_count,
                                                     void* out_target, std::int32_t* io_targetLength,
                                                     EncodingType in_encoding, bool in_terminate)
{
    const std::uint32_t capacity = NormalizeConvertedLength(*io_targetLength);
    *io_targetLength = in_count * EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    if (nullptr == out_target)
        return false;
    return !GetPlatformStringConverter().ConvertFromASCIIString(
        in_text, in_count, out_target, static_cast<std::int32_t>(capacity), in_encoding, in_terminate);
}

void NumericTypesConversion::ConvertApproxNumericToChar(double in_value, bool in_isReal, void* out_target,
                                                        std::int32_t* io_targetLength,
                                                        IConversionListener& in_listener)
{
    ApproxText text(in_value, in_isReal);
    const std::int64_t capacity = *io_targetLength;
    // The whole text's length, also after a cut.
    *io_targetLength = text.m_length;
    if (nullptr == out_target)
        return;
    bool cut = false;
    if (!text.FitTo(capacity - 1, cut))
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
        return;
    }
    velmo_memcpy(out_target, static_cast<std::size_t>(capacity), text.m_chars,
                 static_cast<std::size_t>(text.m_length) + 1);
    if (cut)
        PostFractionalTruncation(in_listener, TruncationBySign(text.m_isNonNegative));
}

void NumericTypesConversion::ConvertApproxNumericToWChar(double in_value, bool in_isReal, void* out_target,
                                                         std::int32_t* io_targetLength,
                                                         EncodingType in_encoding,
                                                         IConversionListener& in_listener)
{
    ApproxText text(in_value, in_isReal);
    const std::int64_t capacity = NormalizeConvertedLength(*io_targetLength);
    const std::int64_t unit = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    // The whole text's length, also after a cut.
    *io_targetLength = static_cast<std::int32_t>(text.m_length * unit);
    if (nullptr == out_target)
        return;
    bool cut = false;
    // Room in characters once one code unit is kept for the terminator.
    const std::int64_t room = (capacity >= unit) ? (capacity - unit) / unit : -1;
    if (!text.FitTo(room, cut))
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
        return;
    }
    if (!GetPlatformStringConverter().ConvertFromASCIIString(
            text.m_chars, text.m_length, out_target, static_cast<std::int32_t>(capacity), in_encoding, true))
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
        return;
    }
    if (cut)
        PostFractionalTruncation(in_listener, TruncationBySign(text.m_isNonNegative));
}

bool NumericTypesConversion::ConvertIntegerToChar(IntegerValue in_value, char* out_buffer,
                                                  std::int32_t in_capacity, std::int32_t& out_count,
                                                  IConversionListener& in_listener)
{
    if ((in_capacity <= 0) || (nullptr == out_buffer))
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
        return false;
    }
    char text[NumberConverter::INT64_BUFFER_SIZE];
    const std::int32_t length = FormatInteger(in_value, text);
    if (length >= in_capacity)
    {
        // The characters that would have filled the buffer; none of them is written.
        out_count = in_capacity;
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
        return false;
    }
    std::memcpy(out_buffer, text, static_cast<std::size_t>(length) + 1);
    out_count = length;
    return true;
}

void NumericTypesConversion::ConvertIntegerToCharTarget(IntegerValue in_value, std::int32_t in_bufferLength,
                                                        void* out_target, std::int32_t* io_targetLength,
                                                        IConversionListener& in_listener)
{
    char text[NumberConverter::INT64_BUFFER_SIZE];
    if (nullptr == out_target)
    {
        *io_targetLength = FormatInteger(in_value, text);
        return;
    }
    std::int32_t count = 0;
    ConvertIntegerToChar(in_value, static_cast<char*>(out_target), in_bufferLength, count, in_listener);
    *io_targetLength = count;
}

void NumericTypesConversion::ConvertIntegerToWCharTarget(IntegerValue in_value, std::int32_t in_bufferLength,
                                                         EncodingType in_encoding, void* out_target,
                                                         std::int32_t* io_targetLength,
                                                         IConversionListener& in_listener)
{
    char text[NumberConverter::INT64_BUFFER_SIZE];
    const std::int32_t length = FormatInteger(in_value, text);
    *io_targetLength = in_bufferLength;
    if (WriteASCIITextToWBuffer(text, length, out_target, io_targetLength, in_encoding, true))
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
}
} // namespace Velmo::Support
