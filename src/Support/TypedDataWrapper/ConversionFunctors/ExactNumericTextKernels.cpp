// Exact numbers to narrow and wide text.
#include "Support/TypedDataWrapper/ConversionFunctors/NumericTypesConversion.h"

#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/WideStringConverter.h"
#include "Support/TypedDataWrapper/ConversionFunctors/ConversionHelpers.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace Velmo::Support
{
namespace
{
// Text work space on the stack up to 1 KB, on the heap above that.
class TextWorkBuffer
{
  public:
    explicit TextWorkBuffer(std::size_t in_size)
        : m_heap((in_size > sizeof(m_stack)) ? new char[in_size] : nullptr),
          m_data(m_heap ? m_heap.get() : m_stack), m_size(in_size)
    {
    }
    char* Data() const noexcept { return m_data; }
    std::size_t Size() const noexcept { return m_size; }

  private:
    char m_stack[1024];
    std::unique_ptr<char[]> m_heap;
    char* m_data;
    std::size_t m_size;
};

struct ExactTextOutcome
{
    bool m_wrote;
    // The length to report, and the characters actually placed in the buffer (they differ only when a
    // value below 1 is shown as a lone "0").
    std::int32_t m_reported;
    std::int32_t m_written;
};

// The text that the value shows whole: the digits at the value's scale, or the zero forms.
std::int64_t WholeTextLength(const TDWExactNumericType& in_value, bool in_keepLeadingZero,
                             bool in_truncateZero)
{
    const std::int64_t scale = in_value.GetScale();
    if (in_value.IsZero())
        return (in_truncateZero || (scale <= 0)) ? 1 : ((in_keepLeadingZero ? 2 : 1) + scale);
    TextWorkBuffer text(in_value.GetCharArraySize(in_keepLeadingZero));
    return static_cast<std::int64_t>(in_value.ToCharArray(text.Data(), text.Size(), in_keepLeadingZero));
}

ExactTextOutcome WriteExactText(const TDWExactNumericType& in_value, char* out_buffer,
                                std::int64_t in_capacity, IConversionListener& in_listener,
                                bool in_keepLeadingZero, bool in_truncateZero, bool in_terminate)
{
    const std::int64_t precision = in_value.GetPrecision();
    const std::int64_t scale = in_value.GetScale();
    const bool isNegative = !in_value.IsNonNegative();
    const std::int64_t terminator = in_terminate ? 1 : 0;

    // The characters that must fit: the integral digits (one for a zero or a value below 1) and the sign of
    // a value with integral digits.
    std::int64_t integral = 1;
    if (!in_value.IsZero())
    {
        if (scale <= 0)
            integral = precision;
        else if (scale < precision)
            integral = precision - scale;
        if (isNegative && (precision > scale))
            ++integral;
    }
    if (integral + terminator > in_capacity)
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
        return {false, 0, 0};
    }

    std::int64_t written = 0;
    if (in_value.IsZero())
    {
        std::int64_t room = in_capacity - terminator;
        const bool zeroAlone = in_truncateZero || (scale <= 0);
        if (in_keepLeadingZero || zeroAlone || (1 == room))
        {
            out_buffer[written++] = '0';
            --room;
        }
        if (!zeroAlone)
        {
            bool cut = true;
            if (0 != room)
            {
                out_buffer[written++] = '.';
                --room;
                const std::int64_t zeros = std::min(scale, room);
                std::memset(out_buffer + written, '0', static_cast<std::size_t>(zeros));
                written += zeros;
                cut = (zeros < scale);
            }
            if (cut)
                PostStrRightTrunc(in_listener);
        }
        if (in_terminate)
            out_buffer[written] = '\0';
        return {true, static_cast<std::int32_t>(written), static_cast<std::int32_t>(written)};
    }

    if ((scale >= precision) && (in_capacity < (isNegative ? 1 : 0) + 3 + terminator))
    {
        // A value below 1 without room for its sign, "0." and a digit: a lone 0, the length left as it was.
        out_buffer[0] = '0';
        if (in_terminate)
            out_buffer[1] = '\0';
        PostStrRightTrunc(in_listener);
        return {true, static_cast<std::int32_t>(in_capacity), 1};
    }

    TextWorkBuffer text(in_value.GetCharArraySize(in_keepLeadingZero));
    const std::int64_t length =
        static_cast<std::int64_t>(in_value.ToCharArray(text.Data(), text.Size(), in_keepLeadingZero));
    written = length;
    if (length + terminator > in_capacity)
    {
        written = in_capacity - terminator;
        // A cut never ends with the point.
        if (written == integral + 1)
            written = integral;
        PostStrRightTrunc(in_listener);
    }
    std::memcpy(out_buffer, text.Data(), static_cast<std::size_t>(written));
    if (in_terminate)
        out_buffer[written] = '\0';
    return {true, static_cast<std::int32_t>(written), static_cast<std::int32_t>(written)};
}
} // namespace

bool NumericTypesConversion::ConvertExactNumericToChar(const TDWExactNumericType& in_value, void* out_target,
                                                       std::int32_t* io_targetLength,
                                                       IConversionListener& in_listener,
                                                       bool in_keepLeadingZero, bool in_truncateZero,
                                                       bool in_terminate)
{
    if (nullptr == out_target)
    {
        // A length-only request: the whole text, and nothing about fitting.
        *io_targetLength =
            static_cast<std::int32_t>(WholeTextLength(in_value, in_keepLeadingZero, in_truncateZero));
        return true;
    }
    const ExactTextOutcome outcome =
        WriteExactText(in_value, static_cast<char*>(out_target), *io_targetLength, in_listener,
                       in_keepLeadingZero, in_truncateZero, in_terminate);
    if (outcome.m_wrote)
        *io_targetLength = outcome.m_reported;
    return outcome.m_wrote;
}

void NumericTypesConversion::ConvertExactNumericToWChar(const TDWExactNumericType& in_value, void* out_target,
                                                        std::int32_t* io_targetLength,
                                                        EncodingType in_encoding,
                                                        IConversionListener& in_listener,
                                                        bool in_keepLeadingZero, bool in_truncateZero,
                                                        bool in_terminate)
{
    const std::int32_t unit = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    if (nullptr == out_target)
    {
        *io_targetLength =
            static_cast<std::int32_t>(WholeTextLength(in_value, in_keepLeadingZero, in_truncateZero) * unit);
        return;
    }
    // The narrow text needs no more room than its longest form and the terminator.
    const std::int64_t narrowCapacity = std::min<std::int64_t>(
        *io_targetLength / unit, static_cast<std::int64_t>(in_value.GetCharArraySize(in_keepLeadingZero)) +
                                     in_value.GetPrecision() + 4);
    TextWorkBuffer narrow(static_cast<std::size_t>(std::max<std::int64_t>(narrowCapacity, 1)));
    const ExactTextOutcome outcome = WriteExactText(in_value, narrow.Data(), narrowCapacity, in_listener,
                                                    in_keepLeadingZero, in_truncateZero, in_terminate);
    if (!outcome.m_wrote)
        return;
    const std::uint32_t capacity = NormalizeConvertedLength(*io_targetLength);
    *io_targetLength = static_cast<std::int32_t>(
        CheckedSignedToUnsignedCast(outcome.m_reported, __PRETTY_FUNCTION__, __FILE__, __LINE__) * unit);
    if (!GetPlatformStringConverter().ConvertFromASCIIString(narrow.Data(), outcome.m_written, out_target,
                                                             static_cast<std::int32_t>(capacity), in_encoding,
                                                             in_terminate))
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
    }
}
} // namespace Velmo::Support
