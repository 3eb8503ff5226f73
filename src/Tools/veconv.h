#pragma once
// Fast byte-level converters between seven character encodings, over Velmo::buf.
//
// A kernel reads the source's unread bytes [get, put) and appends to the target at put, never beyond
// size; neither buffer grows. It substitutes ill-formed input (U+FFFD, or 0x1A in the single-byte
// targets) and unrepresentable characters (0x1A), and stops cleanly at the end of either buffer: on
// VECONV_INCOMPLETE and VECONV_OUTPUT_FULL the source's get stands at the first byte of the character
// not converted, so the call can be repeated with more input or more room.

#include <cstddef>
#include <cstdint>

#include "Tools/Buf.h"

namespace Velmo
{
// Encoding numbers; the same as the first seven EncodingType values. Plain int constants, so that they
// compare with EncodingType values without enum-compare warnings.
inline constexpr int VECONV_UTF8 = 0;
inline constexpr int VECONV_UTF16LE = 1;
inline constexpr int VECONV_UTF16BE = 2;
inline constexpr int VECONV_UTF32LE = 3;
inline constexpr int VECONV_UTF32BE = 4;
inline constexpr int VECONV_LATIN1 = 5;
inline constexpr int VECONV_CP1252 = 6;
inline constexpr int VECONV_TYPE_COUNT = 7;

// Kernel flags.
// The source holds the last bytes of the text: a truncated sequence at its end is substituted.
inline constexpr int VECONV_FINAL = 1;
// Decode UTF-8 with maximal-subpart substitution instead of the lenient decoder.
inline constexpr int VECONV_STRICT_UTF8 = 2;

// Kernel results.
inline constexpr int VECONV_OK = 0;
inline constexpr int VECONV_BAD_INPUT = -1; // not produced by these kernels
inline constexpr int VECONV_INCOMPLETE = -2;
inline constexpr int VECONV_OUTPUT_FULL = -3;

using veconv_fn = int (*)(buf* io_source, buf* io_target, int in_flags);

// The kernel from one encoding to another, or null when there is none.
veconv_fn veconv_kernel(int in_from, int in_to);

// Upper bound of the target bytes for in_count source bytes, or -1 for an unknown encoding or a count too
// large for the bound to fit in 32 bits.
int32_t veconv_max_output(int in_from, int in_to, size_t in_count);

// Vector instruction sets the kernels may use beyond SSE2, when the processor has them.
inline constexpr int VECONV_ISA_SSE2 = 0;
inline constexpr int VECONV_ISA_SSSE3 = 1;
inline constexpr int VECONV_ISA_AVX2 = 2;

// Caps the instruction set the kernels choose at run time (default VECONV_ISA_AVX2); returns the previous
// cap. For tests and diagnosis: every level gives the same bytes.
int veconv_set_isa_limit(int in_limit);

// Display name of an encoding number ("UTF-8", ...), or null.
const char* veconv_name(int in_encoding);

// Name of a kernel result: "" for 0, "BAD_INPUT", "INCOMPLETE", "OUTPUT_FULL"; null for other values.
const char* veconv_result_name(int in_result);
} // namespace Velmo
