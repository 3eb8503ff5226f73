#pragma once
// Kernels of the byte-shaped targets: copies into C BINARY, the hexadecimal text of binary values, and the
// in-memory image of a typed value delivered as C BINARY.

#include "Support/PlatformAbstraction/EncodingType.h"

#include <cstdint>

namespace Velmo::Support
{
class IConversionListener;
struct TDWTime;

class BinaryConversion
{
  public:
    // The source bytes into a buffer of in_capacity bytes, cut with "StrRightTrunc" when longer; a negative
    // source length marks a value already cut short (also "StrRightTrunc"). The length is the source's.
    static void CopyBytesToBinary(const void* in_source, std::int32_t in_sourceLength, void* out_target,
                                  std::int32_t* io_targetLength, std::int32_t in_capacity,
                                  IConversionListener& in_listener);

    // Two upper-case hexadecimal digits per byte and a terminator; only whole bytes are shown, with
    // "StrRightTrunc" when not all fit, and nothing at all when not even the terminator fits (still
    // "StrRightTrunc": ODBC's rule for a buffer too small). The length is that of the whole text.
    static void ConvertBinaryToHexText(const void* in_source, std::int32_t in_sourceLength, void* out_target,
                                       std::int32_t* io_targetLength, std::int32_t in_capacity,
                                       IConversionListener& in_listener);
    static void ConvertBinaryToHexWText(const void* in_source, std::int32_t in_sourceLength,
                                        EncodingType in_encoding, void* out_target,
                                        std::int32_t* io_targetLength, std::int32_t in_capacity,
                                        IConversionListener& in_listener);

    // The value's in_size bytes as they stand, when the buffer holds them all; else "NumericValOutOfRange"
    // (kind 2), nothing written and the buffer length as the length.
    static void CopyValueImage(const void* in_source, std::int32_t in_size, void* out_target,
                               std::int32_t* io_targetLength, std::int32_t in_bufferLength,
                               IConversionListener& in_listener);
    // A time as hour, minute, second and fraction without the padding between them: 10 bytes.
    static void CopyTimeImage(const TDWTime& in_time, void* out_target, std::int32_t* io_targetLength,
                              std::int32_t in_bufferLength, IConversionListener& in_listener);
};
} // namespace Velmo::Support
