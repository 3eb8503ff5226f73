#pragma once
// Per-encoding facts used to size buffers and to measure NUL-terminated text.

#include "Support/PlatformAbstraction/EncodingType.h"

#include <cstdint>

namespace Velmo::Support
{
class EncodingInfo
{
  public:
    // Bytes per code unit: 2 for UTF-16, 4 for UTF-32, 1 otherwise (also for values outside the enumeration).
    static std::uint8_t GetNumBytesInCodeUnit(EncodingType in_encoding) noexcept;

    // Upper bound of code units one code point needs; only for sizing buffers.
    static std::uint8_t GetMaxCodeUnitsInCodePoint(EncodingType in_encoding) noexcept;

    static std::uint8_t GetMaxBytesInCodePoint(EncodingType in_encoding) noexcept;

    // Upper bound of the bytes that in_length source bytes need in the target encoding; UINT32_MAX when it
    // does not fit.
    static std::uint32_t GetMaxConvertedByteLength(std::uint32_t in_length, EncodingType in_source,
                                                   EncodingType in_target) noexcept;

    // Byte length of NUL-terminated text, terminator excluded. Throws "EncodingNotRecog" when ICU cannot
    // measure UTF-16BE or UTF-32 text.
    static std::int32_t GetNullTerminatedStringLength(const void* in_buffer, EncodingType in_encoding);

    // True when every byte 0x00-0x7F stands for its ASCII character, one byte each.
    static bool IsASCIISuperset(EncodingType in_encoding) noexcept;
};
} // namespace Velmo::Support
