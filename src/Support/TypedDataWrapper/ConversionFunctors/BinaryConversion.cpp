#include "Support/TypedDataWrapper/ConversionFunctors/BinaryConversion.h"

#include "Support/BinaryHex.h"
#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/WideStringConverter.h"
#include "Support/TypedDataWrapper/ConversionFunctors/ConversionHelpers.h"
#include "Support/TypedDataWrapper/TDWTime.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

namespace Velmo::Support
{
namespace
{
std::int32_t ClampLength(std::int64_t in_length)
{
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(in_length, std::numeric_limits<std::int32_t>::max()));
}

const unsigned char* Bytes(const void* in_source)
{
    return static_cast<const unsigned char*>(in_source);
}
} // namespace

void BinaryConversion::CopyBytesToBinary(const void* in_source, std::int32_t in_sourceLength,
                                         void* out_target, std::int32_t* io_targetLength,
                                         std::int32_t in_capacity, IConversionListener& in_listener)
{
    const std::uint32_t length = NormalizeConvertedLength(in_sourceLength);
    // A negative length outside the reserved markers stands for a value cut short before it arrived.
    const bool wasCut = (in_sourceLength < 0) && (0 != length);
    *io_targetLength = static_cast<std::int32_t>(length);
    if (nullptr == out_target)
        return;
    if (static_cast<std::int64_t>(in_capacity) >= static_cast<std::int64_t>(length))
    {
        if (0 != length)
            std::memcpy(out_target, in_source, length);
        if (wasCut)
            PostStrRightTrunc(in_listener);
        return;
    }
    if (in_capacity > 0)
        std::memcpy(out_target, in_source, static_cast<std::size_t>(in_capacity));
    PostStrRightTrunc(in_listener);
}

void BinaryConversion::ConvertBinaryToHexText(const void* in_source, std::int32_t in_sourceLength,
                                              void* out_target, std::int32_t* io_targetLength,
                                              std::int32_t in_capacity, IConversionListener& in_listener)
{
    const std::int64_t length = NormalizeConvertedLength(in_sourceLength);
    *io_targetLength = ClampLength(2 * length);
    if (nullptr == out_target)
        return;
    const std::int64_t capacity = NormalizeConvertedLength(in_capacity);
    std::int64_t shown = length;
    if (capacity < 2 * length + 1)
    {
        // A buffer too small for the text, even one without room for the terminator (an application asking
        // for the length): cut, as ODBC has it, the length that of the whole text. Nothing can be written
        // when not even the terminator fits.
        PostStrRightTrunc(in_listener);
        if (capacity < 1)
            return;
        shown = (capacity - 1) / 2;
    }
    char* target = static_cast<char*>(out_target);
    ConvertBinaryToHexChars(Bytes(in_source), static_cast<std::size_t>(shown), target, false);
    target[2 * shown] = '\0';
}

void BinaryConversion::ConvertBinaryToHexWText(const void* in_source, std::int32_t in_sourceLength,
                                               EncodingType in_encoding, void* out_target,
                                               std::int32_t* io_targetLength, std::int32_t in_capacity,
                                               IConversionListener& in_listener)
{
    const std::int64_t unit = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    const std::int64_t length = NormalizeConvertedLength(in_sourceLength);
    *io_targetLength = ClampLength(2 * length * unit);
    if (nullptr == out_target)
        return;
    const std::int64_t capacity = NormalizeConvertedLength(in_capacity);
    std::int64_t characters = 2 * length;
    if (capacity < (characters + 1) * unit)
    {
        PostStrRightTrunc(in_listener);
        if (capacity < unit)
            return;
        // The largest even count that leaves room for the terminator.
        characters = ((capacity / unit) - 1) & ~std::int64_t{1};
    }
    std::string hex(static_cast<std::size_t>(characters), '\0');
    ConvertBinaryToHexChars(Bytes(in_source), static_cast<std::size_t>(characters / 2), hex.data(), false);
    GetPlatformStringConverter().ConvertFromASCIIString(hex.data(), static_cast<std::int32_t>(characters),
                                                        out_target, static_cast<std::int32_t>(capacity),
                                                        in_encoding, true);
}

void BinaryConversion::CopyValueImage(const void* in_source, std::int32_t in_size, void* out_target,
                                      std::int32_t* io_targetLength, std::int32_t in_bufferLength,
                                      IConversionListener& in_listener)
{
    *io_targetLength = in_bufferLength;
    if (in_bufferLength < in_size)
    {
        PostNumericOutOfRange(in_listener, OVERFLOW_UNKNOWN);
        return;
    }
    *io_targetLength = in_size;
    if (nullptr != out_target)
        std::memcpy(out_target, in_source, static_cast<std::size_t>(in_size));
}

void BinaryConversion::CopyTimeImage(const TDWTime& in_time, void* out_target, std::int32_t* io_targetLength,
                                     std::int32_t in_bufferLength, IConversionListener& in_listener)
{
    unsigned char image[10];
    std::memcpy(image, &in_time.m_hour, 2);
    std::memcpy(image + 2, &in_time.m_minute, 2);
    std::memcpy(image + 4, &in_time.m_second, 2);
    std::memcpy(image + 6, &in_time.m_fraction, 4);
    CopyValueImage(image, sizeof(image), out_target, io_targetLength, in_bufferLength, in_listener);
}
} // namespace Velmo::Support
