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
    // The length of the whole text, reported also after a cut, and the characters placed in the buffer.
    std::int32_t m_reported;
    std::int32_t m_written;
};

// The room the whole text of a value needs, its terminator included.
std::size_t WholeTextSize(const TDWExactNumericType& in_value, bool in_keepLeadingZero)
{
    if (in_value.IsZero())
        return 3 + static_cast<std::size_t>(std::max<std::int64_t>(in_value.GetScale(), 0));
    return in_value.GetCharArraySize(in_keepLeadingZero);
}

// Writes the text that shows the value whole (the digits at the value's scale, or the zero forms) and
// returns its length; out_text holds WholeTextSize characters.
std::int64_t WriteWholeText(const TDWExactNumericType& in_value, bool in_keepLeadingZero,
                            bool in_truncateZero, char* out_text, std::size_t in_size)
{
    if (!in_value.IsZero())
        return static_cast<std::int64_t>(in_value.ToCharArray(out_text, in_size, in_keepLeadingZero));
    const std::int64_t scale = in_value.GetScale();
    std::int64_t length = 0;
    if (in_truncateZero || (scale <= 0) || in_keepLeadingZero)
        out_text[length++] = '0';
    if (!in_truncateZero && (scale > 0))
    {
        out_text[length++] = '.';
        std::memset(out_text + length, '0', static_cast<std::size_t>(scale));
        length += scale;
    }
    return length;
}

std::int64_t WholeTextLength(const TDWExactNumericType& in_value, bool in_keepLeadingZero,
                             bool in_truncateZero)
{
    TextWorkBuffer text(WholeTextSize(in_value, in_keepLeadingZero));
    return WriteWholeText(in_value, in_keepLeadingZero, in_truncateZero, text.Data(), text.Size());
}

// A text that fits with its terminator is written whole. Otherwise the sign and integral digits of a value
// of 1 or more, or one digit for a smaller value, must fit; fraction digits are cut from the end (never
// leaving the point last), and a smaller value whose cut keeps no fraction digit shows a lone "0".
ExactTextOutcome WriteExactText(const TDWExactNumericType& in_value, char* out_buffer,
                                std::int64_t in_capacity, IConversionListener& in_listener,
                                bool in_keepLeadingZero, bool in_truncateZero, bool in_terminate)
{
    const std::int64_t precision = in_value.GetPrecision();
    const std::int64_t scale = in_value.GetScale();
    const bool isBelowOne = in_value.IsZero() || (scale >= precision);
    const std::int64_t terminator = in_terminate ? 1 : 0;

    std::int64_t integral = 1;
    if (!isBelowOne)
    {
        integral = (scale <= 0) ? precision : precision - scale;
        if (!in_value.IsNonNegative())
            ++integral;
    }
    if (integral + terminator > in_capacity)
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
        return {false, 0, 0};
    }

    TextWorkBuffer text(WholeTextSize(in_value, in_keepLeadingZero));
    char* const chars = text.Data();
    const std::int64_t length =
        WriteWholeText(in_value, in_keepLeadingZero, in_truncateZero, chars, text.Size());
    std::int64_t written = length;
    if (length + terminator > in_capacity)
    {
        written = in_capacity - terminator;
        if ('.' == chars[written - 1])
            --written;
        if (isBelowOne)
        {
            if (nullptr == std::memchr(chars, '.', static_cast<std::size_t>(written)))
            {
                chars[0] = '0';
                written = 1;
            }
        }
        PostStrRightTrunc(in_listener);
    }
    std::memcpy(out_buffer, chars, static_cast<std::size_t>(written));
    if (in_terminate)
        out_buffer[written] = '\0';
    return {true, static_cast<std::int32_t>(length), static_cast<std::int32_t>(written)};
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
        *io_targetLength / unit, static_cast<std::int64_t>(WholeTextSize(in_value, in_keepLeadingZero)));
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

namespace Velmo::Support
{
std::int32_t NumericTypesConversion::CopyExactText(std::string_view in_text, bool in_keepLeadingZero,
                                                   char* out_buffer, std::int64_t in_capacity)
{
    constexpr std::size_t MAX_DIGITS = 38;
    const std::size_t sign = (!in_text.empty() && ('-' == in_text[0])) ? 1 : 0;
    std::size_t at = sign;
    while ((at < in_text.size()) && ('0' <= in_text[at]) && (in_text[at] <= '9'))
        ++at;
    const std::size_t integral = at - sign;
    std::size_t digits = integral;
    bool isNonZero = (integral > 0) && ('0' != in_text[sign]);
    // A leading zero only as the whole integral part of a value below one.
    if ((0 == integral) || ((integral > 1) && !isNonZero))
        return -1;
    if (at < in_text.size())
    {
        if (('.' != in_text[at]) || (at + 1 == in_text.size()))
            return -1;
        for (++at; at < in_text.size(); ++at, ++digits)
        {
            const char c = in_text[at];
            if ((c < '0') || ('9' < c))
                return -1;
            isNonZero = isNonZero || ('0' != c);
        }
    }
    if (!isNonZero || (digits > MAX_DIGITS))
        return -1;
    // A value below one loses its "0" unless it is kept.
    const bool isZeroDropped = ('0' == in_text[sign]) && !in_keepLeadingZero;
    const std::size_t length = in_text.size() - (isZeroDropped ? 1 : 0);
    if (static_cast<std::int64_t>(length) + 1 > in_capacity)
        return -1;
    char* end = out_buffer;
    if (0 != sign)
        *end++ = '-';
    const std::string_view rest = in_text.substr(sign + (isZeroDropped ? 1 : 0));
    std::memcpy(end, rest.data(), rest.size());
    end[rest.size()] = '\0';
    return static_cast<std::int32_t>(length);
}
} // namespace Velmo::Support
