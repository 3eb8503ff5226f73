#pragma once
// Hex text <-> bytes, used by the GUID value and by the wide stream converters.

#include <cstddef>

namespace Velmo::Support
{
// Reads pairs of hex digits (either case) into bytes, high digit first; with in_reverse the pairs are taken
// from the end of the text backwards (text of a number -> little-endian memory). Stops at the first pair
// that is not two hex digits and returns false. Null pointers and an odd length are fatal.
bool FromBinaryHex(const char* in_source, size_t in_sourceLength, unsigned char* in_target, bool in_reverse);

// Checks its pointers, then ConvertBinaryToHexChars.
void ToBinaryHex(const unsigned char* in_source, size_t in_count, char* in_target, bool in_reverse);

// Two upper-case hex characters per byte, high nibble first; with in_reverse the bytes are taken from the
// last to the first. No NUL is written.
void ConvertBinaryToHexChars(const unsigned char* in_source, size_t in_count, char* out_target,
                             bool in_reverse);
} // namespace Velmo::Support
