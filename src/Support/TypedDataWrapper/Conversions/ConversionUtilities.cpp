#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"

#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Tools/Abort.h"

#include <cstring>

namespace Velmo::Support
{
bool ConversionUtilities::CheckConversionResultUnsafe(IWarningListener* in_warningListener,
                                                      const ConversionResult* in_conversionResult,
                                                      std::int16_t in_columnNumber, velmo_row_t in_rowNumber)
{
    VELMO_ASSERT(in_warningListener);
    VELMO_ASSERT(in_conversionResult);
    return in_conversionResult->Check(in_warningListener, static_cast<std::int32_t>(in_columnNumber),
                                      in_rowNumber, true);
}

bool ConversionUtilities::CheckConversionResult(IWarningListener* in_warningListener,
                                                AutoPtr<ConversionResult> in_conversionResult,
                                                std::int16_t in_columnNumber, velmo_row_t in_rowNumber)
{
    // The owning pointer deletes the result on every way out, the throwing one included.
    if (in_conversionResult.IsNull())
        VELMO_FATAL("Assertion Failed: %s", "in_conversionResult");
    return CheckConversionResultUnsafe(in_warningListener, in_conversionResult.Get(), in_columnNumber,
                                       in_rowNumber);
}

char* ConversionUtilities::GetLeadingIntervalField(std::uint32_t in_value, bool in_isNegative,
                                                   std::uintptr_t in_leadingPrecision, char* io_buffer,
                                                   std::uint16_t in_bufferLength, bool in_pad)
{
    VELMO_ASSERT(io_buffer);
    // Room for at least one digit and the terminator (a shorter buffer would make the bound below wrap).
    VELMO_ASSERT(in_bufferLength >= 2);
    if (in_leadingPrecision > static_cast<std::uintptr_t>(in_bufferLength - 2))
    {
        VELMO_FATAL("Assertion Failed: %s",
                    "in_leadingPrecision <= static_cast<velmo_unsigned_native> (in_bufferLength - 2)");
    }

    // Work with positions, not pointers, so that no address before the buffer is ever formed.
    char* digits = NumberConverter::ConvertToString(in_value, in_bufferLength, io_buffer, true);
    std::ptrdiff_t first = digits - io_buffer;

    if (in_isNegative)
    {
        if (!(first > 0))
            VELMO_FATAL("Assertion Failed: %s", "strValuePtr > io_buffer");
        --first;
        io_buffer[first] = '-';
    }

    if (in_pad)
    {
        // Characters written, sign included.
        const std::ptrdiff_t written = static_cast<std::ptrdiff_t>(in_bufferLength) - first - 1;
        const std::ptrdiff_t precision = static_cast<std::ptrdiff_t>(in_leadingPrecision);
        if (in_isNegative && ((written - 1) < precision))
        {
            std::ptrdiff_t start = first + written - precision;
            if (!(start >= 0))
                VELMO_FATAL("Assertion Failed: %s", "strValuePtr >= io_buffer");
            // Overwrites the sign, which moves in front of the zeros.
            std::memset(io_buffer + start, '0', static_cast<std::size_t>(precision - written + 1));
            if (!(start > 0))
                VELMO_FATAL("Assertion Failed: %s", "strValuePtr > io_buffer");
            --start;
            io_buffer[start] = '-';
            return io_buffer + start;
        }
        if (!in_isNegative && (written < precision))
        {
            const std::ptrdiff_t start = first + written - precision;
            if (!(start >= 0))
                VELMO_FATAL("Assertion Failed: %s", "strValuePtr >= io_buffer");
            std::memset(io_buffer + start, '0', static_cast<std::size_t>(precision - written));
            return io_buffer + start;
        }
    }
    return io_buffer + first;
}

bool ConversionUtilities::ConsumeLeadingSign(const char*& io_text, std::uint32_t& io_length)
{
    if (0 == io_length)
        return true;

    while (' ' == *io_text)
    {
        ++io_text;
        --io_length;
        if (0 == io_length)
            return true;
    }

    if ('-' == *io_text)
    {
        ++io_text;
        --io_length;
        return false;
    }
    if ('+' == *io_text)
    {
        ++io_text;
        --io_length;
    }
    return true;
}
} // namespace Velmo::Support
