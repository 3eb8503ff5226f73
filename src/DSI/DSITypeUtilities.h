#pragma once
// Helpers for drivers that hand values to the ODBC layer: hexadecimal text to and from bytes, and the output
// functions that copy a value, or the piece of it that starts at a byte offset, into a SqlData (which must
// own its buffer) for a data-retrieval call. Each output function answers whether more data remains after the
// piece.

#include "Support/PlatformAbstraction/EncodingType.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Velmo::Support
{
class SqlData;
}

namespace Velmo::DSI
{
class DSITypeUtilities
{
  public:
    // Two upper-case hexadecimal digits per byte, no terminator; null buffers are fatal.
    static void BinaryToHexString(const std::uint8_t* in_bytes, std::uint32_t in_count, char* out_text);

    // in_count / 2 bytes from the text (either case); an odd count throws DSIException
    // "DSIHexToBinaryConversionOddLengthError", another character
    // "DSIHexToBinaryConversionInvalidCharacterError".
    static void HexStringToBinary(const char* in_text, std::uint32_t in_count, std::uint8_t* out_bytes);

    // Bytes as they are; a null input makes the data NULL.
    static bool OutputVarBinaryData(const void* in_bytes, std::uint32_t in_length, Support::SqlData* io_data,
                                    std::intptr_t in_offset, std::intptr_t in_maxSize);

    // The bytes of a narrow string as stored.
    static bool OutputVarCharStringData(std::string_view in_string, Support::SqlData* io_data,
                                        std::intptr_t in_offset, std::intptr_t in_maxSize);

    // A wide string converted to the data's encoding; null pointer or null string makes the data NULL.
    static bool OutputWVarCharStringData(const Support::velmo_wstring* in_string, Support::SqlData* io_data,
                                         std::intptr_t in_offset, std::intptr_t in_maxSize);

    // Text of a source encoding converted to the data's (character) encoding. The offset and maximum count
    // bytes of the converted text; a piece never ends inside a code unit.
    static bool OutputConvertedStringData(const void* in_bytes, std::uint32_t in_length,
                                          Support::EncodingType in_sourceEncoding, Support::SqlData* io_data,
                                          std::intptr_t in_offset, std::intptr_t in_maxSize);

    // An integer in the width of the data's SQL type: BIT and TINYINT 8 bits, SMALLINT 16, INTEGER 32, any
    // other 64. False: nothing more to read.
    static bool OutputIntegerData(std::int64_t in_value, Support::SqlData* io_data);
};
} // namespace Velmo::DSI
