#pragma once
// Fast byte-level converters between seven character encodings, over Velmo::buf; and the pieces of them that
// other code calls alone: one code point in a Unicode encoding, the ASCII test and narrowing of UTF-16 text.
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

// ---- One code point, and UTF-16 text in the processor's order ----

namespace veconv_detail
{
template <bool BigEndian> inline void PutUnit16(uint8_t* out_p, uint32_t in_unit)
{
    out_p[BigEndian ? 1 : 0] = static_cast<uint8_t>(in_unit);
    out_p[BigEndian ? 0 : 1] = static_cast<uint8_t>(in_unit >> 8);
}
} // namespace veconv_detail

// Bytes of one code point (at most 0x10FFFF) in a Unicode encoding: VECONV_UTF8 to VECONV_UTF32BE.
template <int To> inline size_t veconv_code_point_size(uint32_t in_cp)
{
    static_assert(To >= VECONV_UTF8 && To <= VECONV_UTF32BE, "a Unicode encoding");
    if constexpr (To == VECONV_UTF8)
        return in_cp < 0x80 ? 1 : in_cp < 0x800 ? 2 : in_cp < 0x10000 ? 3 : 4;
    else if constexpr (To == VECONV_UTF16LE || To == VECONV_UTF16BE)
        return in_cp < 0x10000 ? 2 : 4;
    else
        return 4;
}

// Writes one code point (at most 0x10FFFF) in a Unicode encoding at out_p; returns the position after it.
template <int To> inline uint8_t* veconv_encode_code_point(uint32_t in_cp, uint8_t* out_p)
{
    static_assert(To >= VECONV_UTF8 && To <= VECONV_UTF32BE, "a Unicode encoding");
    if constexpr (To == VECONV_UTF8)
    {
        if (in_cp < 0x80)
            out_p[0] = static_cast<uint8_t>(in_cp);
        else if (in_cp < 0x800)
        {
            out_p[0] = static_cast<uint8_t>(0xC0 | in_cp >> 6);
            out_p[1] = static_cast<uint8_t>(0x80 | (in_cp & 0x3F));
        }
        else if (in_cp < 0x10000)
        {
            out_p[0] = static_cast<uint8_t>(0xE0 | in_cp >> 12);
            out_p[1] = static_cast<uint8_t>(0x80 | (in_cp >> 6 & 0x3F));
            out_p[2] = static_cast<uint8_t>(0x80 | (in_cp & 0x3F));
        }
        else
        {
            out_p[0] = static_cast<uint8_t>(0xF0 | (in_cp >> 18 & 0x7));
            out_p[1] = static_cast<uint8_t>(0x80 | (in_cp >> 12 & 0x3F));
            out_p[2] = static_cast<uint8_t>(0x80 | (in_cp >> 6 & 0x3F));
            out_p[3] = static_cast<uint8_t>(0x80 | (in_cp & 0x3F));
        }
    }
    else if constexpr (To == VECONV_UTF16LE || To == VECONV_UTF16BE)
    {
        constexpr bool bigEndian = To == VECONV_UTF16BE;
        if (in_cp < 0x10000)
            veconv_detail::PutUnit16<bigEndian>(out_p, in_cp);
        else
        {
            veconv_detail::PutUnit16<bigEndian>(out_p, 0xD800 | ((in_cp - 0x10000) >> 10 & 0x3FF));
            veconv_detail::PutUnit16<bigEndian>(out_p + 2, 0xDC00 | (in_cp & 0x3FF));
        }
    }
    else
    {
        for (int i = 0; i < 4; ++i)
            out_p[To == VECONV_UTF32BE ? 3 - i : i] = static_cast<uint8_t>(in_cp >> (8 * i));
    }
    return out_p + veconv_code_point_size<To>(in_cp);
}

// The same for an encoding chosen at run time; a number outside VECONV_UTF8..VECONV_UTF32BE counts as
// VECONV_UTF32LE.
inline size_t veconv_code_point_size(int in_to, uint32_t in_cp)
{
    switch (in_to)
    {
    case VECONV_UTF8:
        return veconv_code_point_size<VECONV_UTF8>(in_cp);
    case VECONV_UTF16LE:
    case VECONV_UTF16BE:
        return veconv_code_point_size<VECONV_UTF16LE>(in_cp);
    default:
        return 4;
    }
}

inline uint8_t* veconv_encode_code_point(int in_to, uint32_t in_cp, uint8_t* out_p)
{
    switch (in_to)
    {
    case VECONV_UTF8:
        return veconv_encode_code_point<VECONV_UTF8>(in_cp, out_p);
    case VECONV_UTF16LE:
        return veconv_encode_code_point<VECONV_UTF16LE>(in_cp, out_p);
    case VECONV_UTF16BE:
        return veconv_encode_code_point<VECONV_UTF16BE>(in_cp, out_p);
    case VECONV_UTF32BE:
        return veconv_encode_code_point<VECONV_UTF32BE>(in_cp, out_p);
    default:
        return veconv_encode_code_point<VECONV_UTF32LE>(in_cp, out_p);
    }
}

// Whether each of in_count UTF-16 code units lies in 1..0x7F: ASCII without a NUL.
bool veconv_utf16_is_ascii(const char16_t* in_units, size_t in_count);

// The low bytes of in_count ASCII code units (see veconv_utf16_is_ascii) at out_p: exactly in_count bytes.
void veconv_utf16_narrow_ascii(const char16_t* in_units, size_t in_count, uint8_t* out_p);
} // namespace Velmo
