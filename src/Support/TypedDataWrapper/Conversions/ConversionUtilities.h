#pragma once
// Small helpers of the conversions: checking a result with throwing, the text of an interval's leading field
// and the sign of a text number.

#include "Support/AutoPtr.h"
#include "Support/Exceptions/ErrorException.h"

#include <cstddef>
#include <cstdint>

namespace Velmo::Support
{
class ConversionResult;
class IWarningListener;

class ConversionUtilities
{
  public:
    // The result's Check with the throw flag set: an error throws, a warning is posted. True for an error
    // (which can only be a CONV_CUSTOM_CHECK result whose check posts instead of throwing).
    static bool CheckConversionResultUnsafe(IWarningListener* in_warningListener,
                                            const ConversionResult* in_conversionResult,
                                            std::int16_t in_columnNumber, velmo_row_t in_rowNumber);

    // Takes the result over and deletes it whether or not the check throws.
    static bool CheckConversionResult(IWarningListener* in_warningListener,
                                      AutoPtr<ConversionResult> in_conversionResult,
                                      std::int16_t in_columnNumber, velmo_row_t in_rowNumber);

    // Writes the decimal text of an interval's leading field at the end of io_buffer, whose last character
    // becomes the terminator, and returns its first character. With in_pad the digits are padded with zeros
    // to in_leadingPrecision; a negative value gets a '-' in front. The precision must leave room for the
    // sign and the terminator (in_leadingPrecision <= in_bufferLength - 2).
    static char* GetLeadingIntervalField(std::uint32_t in_value, bool in_isNegative,
                                         std::uintptr_t in_leadingPrecision, char* io_buffer,
                                         std::uint16_t in_bufferLength, bool in_pad);

    // Skips leading spaces and one sign; false when a '-' was consumed, true otherwise (also for a text that
    // ends before a sign).
    static bool ConsumeLeadingSign(const char*& io_text, std::uint32_t& io_length);
};
} // namespace Velmo::Support
