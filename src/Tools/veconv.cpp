#include "Tools/veconv.h"

#include <emmintrin.h>
#include <immintrin.h>
#include <tmmintrin.h>

#include <array>
#include <atomic>
#include <bit>
#include <cstring>

namespace Velmo
{
namespace
{
constexpr uint32_t REPLACEMENT = 0xFFFD;
constexpr uint32_t MAX_CODE_POINT = 0x10FFFF;
constexpr uint8_t SUBSTITUTE = 0x1A;

// Windows-1252 bytes 0x80-0x9F; the five unassigned bytes stand for the C1 code point of the same value.
constexpr uint16_t CP1252_C1[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

inline bool IsC1(uint32_t in_value)
{
    return (in_value & ~0x1Fu) == 0x80;
}

inline uint8_t Cp1252FromCodePoint(uint32_t in_cp)
{
    if (in_cp < 0x80 || (in_cp >= 0xA0 && in_cp <= 0xFF))
        return static_cast<uint8_t>(in_cp);
    if (in_cp < 0xA0)
    {
        const bool unassigned =
            in_cp == 0x81 || in_cp == 0x8D || in_cp == 0x8F || in_cp == 0x90 || in_cp == 0x9D;
        return unassigned ? static_cast<uint8_t>(in_cp) : SUBSTITUTE;
    }
    if (in_cp < 0x0152 || in_cp > 0x2122)
        return SUBSTITUTE;
    for (uint32_t i = 0; i < 32; ++i)
    {
        if (CP1252_C1[i] == in_cp && CP1252_C1[i] > 0xFF)
            return static_cast<uint8_t>(0x80 + i);
    }
    return SUBSTITUTE;
}

constexpr bool IsUtf16(int in_encoding)
{
    return in_encoding == VECONV_UTF16LE || in_encoding == VECONV_UTF16BE;
}

constexpr bool IsUtf32(int in_encoding)
{
    return in_encoding == VECONV_UTF32LE || in_encoding == VECONV_UTF32BE;
}

constexpr bool IsSingleByte(int in_encoding)
{
    return in_encoding == VECONV_UTF8 || in_encoding == VECONV_LATIN1 || in_encoding == VECONV_CP1252;
}

// ---- Decoders: return the bytes consumed (at least 1), or 0 when the input ends inside a character. ----

template <bool BigEndian> inline uint32_t Utf16Unit(const uint8_t* in_p)
{
    return BigEndian ? (uint32_t{in_p[0]} << 8 | in_p[1]) : (in_p[0] | uint32_t{in_p[1]} << 8);
}

template <bool BigEndian>
inline size_t DecodeUtf16(const uint8_t* in_p, size_t in_n, bool in_final, uint32_t& out_cp)
{
    if (in_n < 2)
        return 0;
    const uint32_t unit = Utf16Unit<BigEndian>(in_p);
    if (unit < 0xD800 || unit > 0xDFFF)
    {
        out_cp = unit;
        return 2;
    }
    if (unit <= 0xDBFF)
    {
        if (in_n < 4)
        {
            if (!in_final)
                return 0;
            out_cp = REPLACEMENT;
            return 2;
        }
        const uint32_t low = Utf16Unit<BigEndian>(in_p + 2);
        if (low >= 0xDC00 && low <= 0xDFFF)
        {
            out_cp = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            return 4;
        }
    }
    out_cp = REPLACEMENT;
    return 2;
}

// Lenient: any lead byte 0xC0-0xFE announces a sequence by its leading one bits; overlong forms,
// surrogates and sequences of 5 to 7 bytes become one U+FFFD; 4-byte values up to 0x1FFFFF pass.
inline size_t DecodeUtf8Lenient(const uint8_t* in_p, size_t in_n, bool in_final, uint32_t& out_cp)
{
    const uint32_t lead = in_p[0];
    if (lead < 0x80)
    {
        out_cp = lead;
        return 1;
    }
    if (lead < 0xC0 || lead == 0xFF)
    {
        out_cp = REPLACEMENT;
        return 1;
    }
    const size_t length = lead < 0xE0   ? 2
                          : lead < 0xF0 ? 3
                          : lead < 0xF8 ? 4
                          : lead < 0xFC ? 5
                          : lead < 0xFE ? 6
                                        : 7;
    uint32_t value = lead & (0xFFu >> length);
    for (size_t i = 1; i < length; ++i)
    {
        if (i >= in_n)
        {
            if (!in_final)
                return 0;
            out_cp = REPLACEMENT;
            return in_n;
        }
        const uint32_t next = in_p[i];
        if ((next & 0xC0) != 0x80)
        {
            out_cp = REPLACEMENT;
            return i;
        }
        value = value << 6 | (next & 0x3F);
    }
    bool valid = false;
    switch (length)
    {
    case 2:
        valid = value >= 0x80;
        break;
    case 3:
        valid = value >= 0x800 && (value < 0xD800 || value > 0xDFFF);
        break;
    case 4:
        valid = value >= 0x10000;
        break;
    default:
        break;
    }
    out_cp = valid ? value : REPLACEMENT;
    return length;
}

// Strict: maximal subparts of ill-formed sequences each become one U+FFFD.
inline size_t DecodeUtf8Strict(const uint8_t* in_p, size_t in_n, bool in_final, uint32_t& out_cp)
{
    const uint32_t lead = in_p[0];
    if (lead < 0x80)
    {
        out_cp = lead;
        return 1;
    }
    size_t length = 0;
    uint32_t low = 0x80;
    uint32_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    }
    else
    {
        out_cp = REPLACEMENT;
        return 1;
    }
    uint32_t value = lead & (0xFFu >> length);
    for (size_t i = 1; i < length; ++i)
    {
        if (i >= in_n)
        {
            if (!in_final)
                return 0;
            out_cp = REPLACEMENT;
            return in_n;
        }
        const uint32_t next = in_p[i];
        if (next < low || next > high)
        {
            out_cp = REPLACEMENT;
            return i;
        }
        low = 0x80;
        high = 0xBF;
        value = value << 6 | (next & 0x3F);
    }
    out_cp = value;
    return length;
}

template <int From, bool Strict>
inline size_t Decode(const uint8_t* in_p, size_t in_n, bool in_final, uint32_t& out_cp)
{
    if constexpr (From == VECONV_UTF8)
        return Strict ? DecodeUtf8Strict(in_p, in_n, in_final, out_cp)
                      : DecodeUtf8Lenient(in_p, in_n, in_final, out_cp);
    else if constexpr (IsUtf16(From))
        return DecodeUtf16<From == VECONV_UTF16BE>(in_p, in_n, in_final, out_cp);
    else if constexpr (From == VECONV_LATIN1)
    {
        out_cp = in_p[0];
        return 1;
    }
    else
    {
        static_assert(From == VECONV_CP1252);
        out_cp = IsC1(in_p[0]) ? CP1252_C1[in_p[0] - 0x80] : in_p[0];
        return 1;
    }
}

// ---- Encoders ----

// The lenient UTF-8 decoder can yield values up to 0x1FFFFF; UTF-8 and UTF-16 have no form for them.
template <int To> inline uint32_t Representable(uint32_t in_cp)
{
    if constexpr (To == VECONV_UTF8 || IsUtf16(To))
        return in_cp > MAX_CODE_POINT ? REPLACEMENT : in_cp;
    else
        return in_cp;
}

template <int To> inline size_t EncodedSize(uint32_t in_cp)
{
    if constexpr (To == VECONV_UTF8 || IsUtf16(To) || IsUtf32(To))
        return veconv_code_point_size<To>(in_cp);
    else
        return 1;
}

template <int To> inline void Encode(uint8_t* out_p, uint32_t in_cp)
{
    if constexpr (To == VECONV_UTF8 || IsUtf16(To) || IsUtf32(To))
        veconv_encode_code_point<To>(in_cp, out_p);
    else if constexpr (To == VECONV_LATIN1)
        out_p[0] = in_cp <= 0xFF ? static_cast<uint8_t>(in_cp) : SUBSTITUTE;
    else
    {
        static_assert(To == VECONV_CP1252);
        out_p[0] = Cp1252FromCodePoint(in_cp);
    }
}

// ---- Bulk steps: convert at once the leading run of 16 source bytes that needs no table lookup. ----
// They store a whole vector's output (never beyond the target's size) but advance only past the run,
// so they give exactly what the character-by-character loop gives.

enum class Pass
{
    None,  // no bulk step for this pair
    Ascii, // bytes / units below 0x80
    All,   // every byte stands for itself
    NotC1, // every byte except 0x80-0x9F stands for itself
    Byte   // UTF-16 units below 0x100
};

template <int From, int To> constexpr Pass BulkPass()
{
    if constexpr (From == VECONV_UTF8)
        return Pass::Ascii;
    else if constexpr (From == VECONV_LATIN1)
        return To == VECONV_UTF8 ? Pass::Ascii : To == VECONV_CP1252 ? Pass::NotC1 : Pass::All;
    else if constexpr (From == VECONV_CP1252)
        return To == VECONV_UTF8 ? Pass::Ascii : Pass::NotC1;
    else if constexpr (IsUtf16(From))
        return To == VECONV_UTF8 ? Pass::Ascii : To == VECONV_LATIN1 ? Pass::Byte : Pass::NotC1;
    else
        return Pass::None;
}

template <int To> constexpr size_t WidthOf()
{
    return IsUtf16(To) ? 2 : IsUtf32(To) ? 4 : 1;
}

// Writes the 16 bytes of in_v as 16 code units of the target.
template <int To> inline void StoreWidened(uint8_t* out_p, __m128i in_v)
{
    const __m128i zero = _mm_setzero_si128();
    auto* out = reinterpret_cast<__m128i*>(out_p);
    if constexpr (WidthOf<To>() == 1)
        _mm_storeu_si128(out, in_v);
    else if constexpr (To == VECONV_UTF16LE)
    {
        _mm_storeu_si128(out, _mm_unpacklo_epi8(in_v, zero));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi8(in_v, zero));
    }
    else if constexpr (To == VECONV_UTF16BE)
    {
        _mm_storeu_si128(out, _mm_unpacklo_epi8(zero, in_v));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi8(zero, in_v));
    }
    else if constexpr (To == VECONV_UTF32LE)
    {
        const __m128i lo = _mm_unpacklo_epi8(in_v, zero);
        const __m128i hi = _mm_unpackhi_epi8(in_v, zero);
        _mm_storeu_si128(out, _mm_unpacklo_epi16(lo, zero));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(lo, zero));
        _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(hi, zero));
        _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(hi, zero));
    }
    else
    {
        static_assert(To == VECONV_UTF32BE);
        const __m128i lo = _mm_unpacklo_epi8(zero, in_v);
        const __m128i hi = _mm_unpackhi_epi8(zero, in_v);
        _mm_storeu_si128(out, _mm_unpacklo_epi16(zero, lo));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(zero, lo));
        _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(zero, hi));
        _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(zero, hi));
    }
}

// Single-byte sources (UTF-8, Latin-1, Windows-1252) to any target. Returns the source bytes consumed.
template <int From, int To>
inline size_t BulkBytes(const uint8_t* in_p, size_t in_n, uint8_t* out_p, size_t in_room, size_t& out_written)
{
    constexpr size_t width = WidthOf<To>();
    constexpr Pass pass = BulkPass<From, To>();
    size_t done = 0;
    while (in_n - done >= 16 && in_room - done * width >= 16 * width)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in_p + done));
        unsigned rejected = 0;
        if constexpr (pass == Pass::Ascii)
            rejected = static_cast<unsigned>(_mm_movemask_epi8(v));
        else if constexpr (pass == Pass::NotC1)
            rejected = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(static_cast<char>(0xE0))),
                                                 _mm_set1_epi8(static_cast<char>(0x80)))));
        StoreWidened<To>(out_p + done * width, v);
        if (rejected)
        {
            done += static_cast<size_t>(__builtin_ctz(rejected));
            break;
        }
        done += 16;
    }
    out_written = done * width;
    return done;
}

// UTF-16 sources to single-byte targets: 8 units at a time. Returns the source bytes consumed.
template <int From, int To>
inline size_t BulkUnits(const uint8_t* in_p, size_t in_n, uint8_t* out_p, size_t in_room, size_t& out_written)
{
    constexpr Pass pass = BulkPass<From, To>();
    const __m128i zero = _mm_setzero_si128();
    size_t units = 0;
    while (in_n - 2 * units >= 16 && in_room - units >= 16)
    {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in_p + 2 * units));
        if constexpr (From == VECONV_UTF16BE)
            v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
        __m128i accepted;
        if constexpr (pass == Pass::Ascii)
            accepted = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80))), zero);
        else if constexpr (pass == Pass::Byte)
            accepted = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF00))), zero);
        else
            accepted = _mm_andnot_si128(
                _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFFE0))),
                                _mm_set1_epi16(0x80)),
                _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF00))), zero));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out_p + units), _mm_packus_epi16(v, v));
        const unsigned rejected = ~static_cast<unsigned>(_mm_movemask_epi8(accepted)) & 0xFFFF;
        if (rejected)
        {
            units += static_cast<size_t>(__builtin_ctz(rejected)) / 2;
            break;
        }
        units += 8;
    }
    out_written = units;
    return 2 * units;
}

template <int From, int To>
inline size_t Bulk(const uint8_t* in_p, size_t in_n, uint8_t* out_p, size_t in_room, size_t& out_written)
{
    if constexpr (IsSingleByte(From))
        return BulkBytes<From, To>(in_p, in_n, out_p, in_room, out_written);
    else
        return BulkUnits<From, To>(in_p, in_n, out_p, in_room, out_written);
}

// Whether the character at in_p may start a run that the bulk step takes.
template <int From> inline bool StartsBulkRun(const uint8_t* in_p, size_t in_n)
{
    if constexpr (IsSingleByte(From))
        return in_p[0] < 0x80;
    else
        return in_n >= 2 && Utf16Unit<From == VECONV_UTF16BE>(in_p) < 0x80;
}

// ---- Fast loops of the two hot directions (UTF-8 <-> UTF-16). They convert the well-formed characters
// on which every decoder agrees and stop at anything else (ill-formed input, the end of the source or
// less than 4 bytes of room), which the character-by-character loop then takes. Like the bulk steps they
// may store a few bytes past their output, never beyond the target's size. ----

template <bool BigEndian> inline void Store16(uint8_t* out_p, uint32_t in_unit)
{
    const uint16_t unit =
        static_cast<uint16_t>(BigEndian ? __builtin_bswap16(static_cast<uint16_t>(in_unit)) : in_unit);
    __builtin_memcpy(out_p, &unit, 2);
}

template <bool BigEndian>
size_t FastUtf8ToUtf16(const uint8_t* in_p, size_t in_n, uint8_t* out_p, size_t in_room, size_t& out_written)
{
    const uint8_t* p = in_p;
    const uint8_t* const end = in_p + in_n;
    uint8_t* o = out_p;
    uint8_t* const outEnd = out_p + in_room;
    const __m128i zero = _mm_setzero_si128();
    while (p < end && outEnd - o >= 4)
    {
        const uint32_t b0 = p[0];
        if (b0 < 0x80)
        {
            if (end - p >= 16 && outEnd - o >= 32 && p[1] < 0x80)
            {
                do
                {
                    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                    auto* out = reinterpret_cast<__m128i*>(o);
                    if constexpr (BigEndian)
                    {
                        _mm_storeu_si128(out, _mm_unpacklo_epi8(zero, v));
                        _mm_storeu_si128(out + 1, _mm_unpackhi_epi8(zero, v));
                    }
                    else
                    {
                        _mm_storeu_si128(out, _mm_unpacklo_epi8(v, zero));
                        _mm_storeu_si128(out + 1, _mm_unpackhi_epi8(v, zero));
                    }
                    const unsigned rejected = static_cast<unsigned>(_mm_movemask_epi8(v));
                    if (rejected)
                    {
                        const size_t run = static_cast<size_t>(__builtin_ctz(rejected));
                        p += run;
                        o += 2 * run;
                        break;
                    }
                    p += 16;
                    o += 32;
                } while (end - p >= 16 && outEnd - o >= 32);
                continue;
            }
            // A short run (the usual text cell): eight or four bytes at once while they are ASCII.
            if (end - p >= 8 && outEnd - o >= 16)
            {
                uint64_t word = 0;
                __builtin_memcpy(&word, p, 8);
                const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                                 BigEndian ? _mm_unpacklo_epi8(zero, v) : _mm_unpacklo_epi8(v, zero));
                const uint64_t high = word & 0x8080808080808080ull;
                const size_t run = high ? static_cast<size_t>(__builtin_ctzll(high)) / 8 : 8;
                p += run;
                o += 2 * run;
                continue;
            }
            if (end - p >= 4 && outEnd - o >= 8)
            {
                uint32_t word = 0;
                __builtin_memcpy(&word, p, 4);
                const __m128i v = _mm_cvtsi32_si128(static_cast<int>(word));
                _mm_storel_epi64(reinterpret_cast<__m128i*>(o),
                                 BigEndian ? _mm_unpacklo_epi8(zero, v) : _mm_unpacklo_epi8(v, zero));
                const uint32_t high = word & 0x80808080u;
                const size_t run = high ? static_cast<size_t>(__builtin_ctz(high)) / 8 : 4;
                p += run;
                o += 2 * run;
                continue;
            }
            Store16<BigEndian>(o, b0);
            p += 1;
            o += 2;
            continue;
        }
        const size_t left = static_cast<size_t>(end - p);
        if (b0 >= 0xC2 && b0 <= 0xDF && left >= 16 && outEnd - o >= 16 && p[2] - 0xC2u <= 0xDF - 0xC2)
        {
            // Up to eight two-byte sequences at once: lane = lead | continuation << 8.
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i shape =
                _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xC0E0))),
                                _mm_set1_epi16(static_cast<short>(0x80C0)));
            const __m128i overlong = _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(0x1E)), zero);
            const unsigned rejected =
                ~static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(overlong, shape))) & 0xFFFF;
            const size_t pairs = rejected ? static_cast<size_t>(__builtin_ctz(rejected)) / 2 : 8;
            if (pairs > 1)
            {
                __m128i units = _mm_or_si128(_mm_slli_epi16(_mm_and_si128(v, _mm_set1_epi16(0x1F)), 6),
                                             _mm_and_si128(_mm_srli_epi16(v, 8), _mm_set1_epi16(0x3F)));
                if constexpr (BigEndian)
                    units = _mm_or_si128(_mm_slli_epi16(units, 8), _mm_srli_epi16(units, 8));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o), units);
                p += 2 * pairs;
                o += 2 * pairs;
                continue;
            }
        }
        if (b0 >= 0xC2 && b0 <= 0xDF && left >= 2 && (p[1] & 0xC0) == 0x80)
        {
            Store16<BigEndian>(o, (b0 & 0x1F) << 6 | (p[1] & 0x3F));
            p += 2;
            o += 2;
            continue;
        }
        if ((b0 & 0xF0) == 0xE0 && left >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80)
        {
            const uint32_t cp = (b0 & 0x0F) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3F);
            if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF))
            {
                Store16<BigEndian>(o, cp);
                p += 3;
                o += 2;
                continue;
            }
        }
        else if (b0 >= 0xF0 && b0 <= 0xF4 && left >= 4 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80 &&
                 (p[3] & 0xC0) == 0x80)
        {
            const uint32_t cp =
                (b0 & 0x07) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3F);
            if (cp >= 0x10000 && cp <= MAX_CODE_POINT)
            {
                Store16<BigEndian>(o, 0xD800 | (cp - 0x10000) >> 10);
                Store16<BigEndian>(o + 2, 0xDC00 | (cp & 0x3FF));
                p += 4;
                o += 4;
                continue;
            }
        }
        break;
    }
    out_written = static_cast<size_t>(o - out_p);
    return static_cast<size_t>(p - in_p);
}

// ---- UTF-16 to UTF-8 over any mix of 1-, 2- and 3-byte characters, four units at a time. Needs SSSE3
// (byte shuffles); chosen at run time. ----

struct Squeeze
{
    alignas(16) uint8_t shuffle[16];
    uint8_t length;
};

// For each combination of per-unit lengths (bit i: unit i needs 2+ bytes; bit 4+i: unit i needs 3), the
// shuffle that packs the used bytes of four 32-bit lanes (b0 b1 b2 -) together, and the packed length.
constexpr std::array<Squeeze, 256> MakeSqueezeTable()
{
    std::array<Squeeze, 256> table{};
    for (int index = 0; index < 256; ++index)
    {
        Squeeze entry{};
        int out = 0;
        for (int lane = 0; lane < 4; ++lane)
        {
            const int length = 1 + ((index >> lane) & 1) + ((index >> (4 + lane)) & 1);
            for (int b = 0; b < length; ++b)
                entry.shuffle[out++] = static_cast<uint8_t>(4 * lane + b);
        }
        for (int rest = out; rest < 16; ++rest)
            entry.shuffle[rest] = 0x80;
        entry.length = static_cast<uint8_t>(out);
        table[index] = entry;
    }
    return table;
}

constexpr std::array<Squeeze, 256> SQUEEZE = MakeSqueezeTable();

std::atomic<int> g_isaLimit{VECONV_ISA_AVX2};

bool HasSsse3()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has && g_isaLimit.load(std::memory_order_relaxed) >= VECONV_ISA_SSSE3;
}

// Converts four-unit groups without surrogates while at least 8 source bytes and 16 bytes of room remain;
// stops after a group of ASCII only (the ASCII path is faster) or before a group with a surrogate.
template <bool BigEndian>
__attribute__((target("ssse3"))) size_t Utf16ToUtf8Groups(const uint8_t* in_p, size_t in_n, uint8_t* out_p,
                                                          size_t in_room, size_t& out_written)
{
    const uint8_t* p = in_p;
    const uint8_t* const end = in_p + in_n;
    uint8_t* o = out_p;
    uint8_t* const outEnd = out_p + in_room;
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 8 && outEnd - o >= 16)
    {
        __m128i units = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        if constexpr (BigEndian)
            units = _mm_or_si128(_mm_slli_epi16(units, 8), _mm_srli_epi16(units, 8));
        const __m128i top = _mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xF800)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(top, _mm_set1_epi16(static_cast<short>(0xD800)))) & 0xFF)
            break;
        const __m128i u = _mm_unpacklo_epi16(units, zero); // four 32-bit lanes
        const __m128i two = _mm_cmpgt_epi32(u, _mm_set1_epi32(0x7F));
        const __m128i three = _mm_cmpgt_epi32(u, _mm_set1_epi32(0x7FF));
        const int twoMask = _mm_movemask_ps(_mm_castsi128_ps(two));
        const int threeMask = _mm_movemask_ps(_mm_castsi128_ps(three));

        const __m128i low6 = _mm_set1_epi32(0x3F);
        const __m128i cont = _mm_set1_epi32(0x80);
        // Lead byte: u; 0xC0 | u >> 6; or 0xE0 | u >> 12.
        const __m128i lead2 = _mm_or_si128(_mm_srli_epi32(u, 6), _mm_set1_epi32(0xC0));
        const __m128i lead3 = _mm_or_si128(_mm_srli_epi32(u, 12), _mm_set1_epi32(0xE0));
        __m128i b0 = _mm_or_si128(_mm_andnot_si128(two, u), _mm_and_si128(two, lead2));
        b0 = _mm_or_si128(_mm_andnot_si128(three, b0), _mm_and_si128(three, lead3));
        // Second byte: the low six bits for two bytes, the middle six for three.
        const __m128i lowBits = _mm_or_si128(_mm_and_si128(u, low6), cont);
        const __m128i midBits = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(u, 6), low6), cont);
        const __m128i b1 = _mm_or_si128(_mm_andnot_si128(three, lowBits), _mm_and_si128(three, midBits));
        const __m128i lanes =
            _mm_or_si128(_mm_or_si128(b0, _mm_slli_epi32(b1, 8)), _mm_slli_epi32(lowBits, 16));

        const Squeeze& squeeze = SQUEEZE[static_cast<unsigned>(twoMask | threeMask << 4)];
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(o),
            _mm_shuffle_epi8(lanes, _mm_load_si128(reinterpret_cast<const __m128i*>(squeeze.shuffle))));
        p += 8;
        o += squeeze.length;
        if (twoMask == 0)
            break;
    }
    out_written = static_cast<size_t>(o - out_p);
    return static_cast<size_t>(p - in_p);
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has && g_isaLimit.load(std::memory_order_relaxed) >= VECONV_ISA_AVX2;
}

// The same over eight units at a time with AVX2: each 128-bit half squeezes its four lanes.
template <bool BigEndian>
__attribute__((target("avx2"))) size_t Utf16ToUtf8GroupsAvx2(const uint8_t* in_p, size_t in_n, uint8_t* out_p,
                                                             size_t in_room, size_t& out_written)
{
    const uint8_t* p = in_p;
    const uint8_t* const end = in_p + in_n;
    uint8_t* o = out_p;
    uint8_t* const outEnd = out_p + in_room;
    while (end - p >= 16 && outEnd - o >= 28)
    {
        __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if constexpr (BigEndian)
            units = _mm_or_si128(_mm_slli_epi16(units, 8), _mm_srli_epi16(units, 8));
        const __m128i top = _mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xF800)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(top, _mm_set1_epi16(static_cast<short>(0xD800)))))
            break;
        const __m256i u = _mm256_cvtepu16_epi32(units);
        const __m256i two = _mm256_cmpgt_epi32(u, _mm256_set1_epi32(0x7F));
        const __m256i three = _mm256_cmpgt_epi32(u, _mm256_set1_epi32(0x7FF));
        const unsigned twoMask = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(two)));
        const unsigned threeMask = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(three)));

        const __m256i low6 = _mm256_set1_epi32(0x3F);
        const __m256i cont = _mm256_set1_epi32(0x80);
        const __m256i lead2 = _mm256_or_si256(_mm256_srli_epi32(u, 6), _mm256_set1_epi32(0xC0));
        const __m256i lead3 = _mm256_or_si256(_mm256_srli_epi32(u, 12), _mm256_set1_epi32(0xE0));
        const __m256i b0 = _mm256_blendv_epi8(_mm256_blendv_epi8(u, lead2, two), lead3, three);
        const __m256i lowBits = _mm256_or_si256(_mm256_and_si256(u, low6), cont);
        const __m256i midBits = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(u, 6), low6), cont);
        const __m256i b1 = _mm256_blendv_epi8(lowBits, midBits, three);
        const __m256i lanes =
            _mm256_or_si256(_mm256_or_si256(b0, _mm256_slli_epi32(b1, 8)), _mm256_slli_epi32(lowBits, 16));

        const Squeeze& low = SQUEEZE[(twoMask & 0xF) | (threeMask & 0xF) << 4];
        const Squeeze& high = SQUEEZE[(twoMask >> 4) | (threeMask >> 4) << 4];
        const __m256i shuffle = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(low.shuffle))),
            _mm_load_si128(reinterpret_cast<const __m128i*>(high.shuffle)), 1);
        const __m256i packed = _mm256_shuffle_epi8(lanes, shuffle);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm256_castsi256_si128(packed));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + low.length), _mm256_extracti128_si256(packed, 1));
        p += 16;
        o += low.length + high.length;
        if (twoMask == 0)
            break;
    }
    out_written = static_cast<size_t>(o - out_p);
    return static_cast<size_t>(p - in_p);
}

template <bool BigEndian>
size_t FastUtf16ToUtf8(const uint8_t* in_p, size_t in_n, uint8_t* out_p, size_t in_room, size_t& out_written)
{
    const uint8_t* p = in_p;
    const uint8_t* const end = in_p + in_n;
    uint8_t* o = out_p;
    uint8_t* const outEnd = out_p + in_room;
    const __m128i zero = _mm_setzero_si128();
    while (end - p >= 2 && outEnd - o >= 4)
    {
        const uint32_t unit = Utf16Unit<BigEndian>(p);
        if (unit < 0x80)
        {
            if (end - p >= 32 && outEnd - o >= 16 && Utf16Unit<BigEndian>(p + 2) < 0x80)
            {
                const __m128i mask = _mm_set1_epi16(static_cast<short>(0xFF80));
                do
                {
                    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
                    if constexpr (BigEndian)
                    {
                        a = _mm_or_si128(_mm_slli_epi16(a, 8), _mm_srli_epi16(a, 8));
                        b = _mm_or_si128(_mm_slli_epi16(b, 8), _mm_srli_epi16(b, 8));
                    }
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(a, b));
                    const __m128i ascii = _mm_packs_epi16(_mm_cmpeq_epi16(_mm_and_si128(a, mask), zero),
                                                          _mm_cmpeq_epi16(_mm_and_si128(b, mask), zero));
                    const unsigned rejected = ~static_cast<unsigned>(_mm_movemask_epi8(ascii)) & 0xFFFF;
                    if (rejected)
                    {
                        const size_t run = static_cast<size_t>(__builtin_ctz(rejected));
                        p += 2 * run;
                        o += run;
                        break;
                    }
                    p += 32;
                    o += 16;
                } while (end - p >= 32 && outEnd - o >= 16);
                continue;
            }
            *o++ = static_cast<uint8_t>(unit);
            p += 2;
            continue;
        }
        if (end - p >= 16 && outEnd - o >= 28 && HasAvx2())
        {
            size_t written = 0;
            const size_t used = Utf16ToUtf8GroupsAvx2<BigEndian>(p, static_cast<size_t>(end - p), o,
                                                                 static_cast<size_t>(outEnd - o), written);
            if (used)
            {
                p += used;
                o += written;
                continue;
            }
        }
        if (end - p >= 8 && outEnd - o >= 16 && HasSsse3())
        {
            size_t written = 0;
            const size_t used = Utf16ToUtf8Groups<BigEndian>(p, static_cast<size_t>(end - p), o,
                                                             static_cast<size_t>(outEnd - o), written);
            if (used)
            {
                p += used;
                o += written;
                continue;
            }
        }
        if (unit < 0x800 && end - p >= 16 && outEnd - o >= 16 && Utf16Unit<BigEndian>(p + 2) - 0x80 < 0x780)
        {
            // Up to eight units of 0x80-0x7FF at once, each giving exactly two bytes.
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            if constexpr (BigEndian)
                v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
            const __m128i notAscii = _mm_xor_si128(
                _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xFF80))), zero),
                _mm_set1_epi16(-1));
            const __m128i below800 =
                _mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xF800))), zero);
            const unsigned rejected =
                ~static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(notAscii, below800))) & 0xFFFF;
            const size_t units = rejected ? static_cast<size_t>(__builtin_ctz(rejected)) / 2 : 8;
            if (units > 1)
            {
                const __m128i lead = _mm_or_si128(_mm_srli_epi16(v, 6), _mm_set1_epi16(0xC0));
                const __m128i trail =
                    _mm_or_si128(_mm_and_si128(v, _mm_set1_epi16(0x3F)), _mm_set1_epi16(0x80));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_or_si128(lead, _mm_slli_epi16(trail, 8)));
                p += 2 * units;
                o += 2 * units;
                continue;
            }
        }
        if (unit < 0x800)
        {
            o[0] = static_cast<uint8_t>(0xC0 | unit >> 6);
            o[1] = static_cast<uint8_t>(0x80 | (unit & 0x3F));
            o += 2;
            p += 2;
            continue;
        }
        if ((unit < 0xD800 || unit > 0xDFFF) && end - p >= 16 && outEnd - o >= 28)
        {
            // Up to eight units of 0x800-0xFFFF (no surrogates) at once, each giving exactly three bytes.
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            if constexpr (BigEndian)
                v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
            const __m128i top = _mm_and_si128(v, _mm_set1_epi16(static_cast<short>(0xF800)));
            const __m128i rejectedLanes = _mm_or_si128(
                _mm_cmpeq_epi16(top, zero), _mm_cmpeq_epi16(top, _mm_set1_epi16(static_cast<short>(0xD800))));
            const unsigned rejected = static_cast<unsigned>(_mm_movemask_epi8(rejectedLanes));
            const size_t units = rejected ? static_cast<size_t>(__builtin_ctz(rejected)) / 2 : 8;
            if (units > 1)
            {
                const __m128i low6 = _mm_set1_epi16(0x3F);
                const __m128i b0 = _mm_or_si128(_mm_srli_epi16(v, 12), _mm_set1_epi16(0xE0));
                const __m128i b1 =
                    _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 6), low6), _mm_set1_epi16(0x80));
                const __m128i b2 = _mm_or_si128(_mm_and_si128(v, low6), _mm_set1_epi16(0x80));
                const __m128i b01 = _mm_or_si128(b0, _mm_slli_epi16(b1, 8));
                // 32-bit lanes b0 | b1 << 8 | b2 << 16, then squeezed to 3 bytes each: 12 bytes per half.
                const __m128i keep24 = _mm_set1_epi64x(0xFFFFFF);
                const __m128i keep48 = _mm_set1_epi64x(0xFFFFFF000000);
                const __m128i bytes0to5 = _mm_set_epi32(0, 0, 0xFFFF, -1);
                const __m128i bytes6to11 = _mm_set_epi32(0, -1, static_cast<int>(0xFFFF0000), 0);
                for (int half = 0; half < 2; ++half)
                {
                    const __m128i lanes =
                        half == 0 ? _mm_unpacklo_epi16(b01, b2) : _mm_unpackhi_epi16(b01, b2);
                    const __m128i x = _mm_or_si128(_mm_and_si128(lanes, keep24),
                                                   _mm_and_si128(_mm_srli_epi64(lanes, 8), keep48));
                    const __m128i y = _mm_or_si128(_mm_and_si128(x, bytes0to5),
                                                   _mm_and_si128(_mm_srli_si128(x, 2), bytes6to11));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 12 * half), y);
                }
                p += 2 * units;
                o += 3 * units;
                continue;
            }
        }
        if (unit < 0xD800 || unit > 0xDFFF)
        {
            o[0] = static_cast<uint8_t>(0xE0 | unit >> 12);
            o[1] = static_cast<uint8_t>(0x80 | (unit >> 6 & 0x3F));
            o[2] = static_cast<uint8_t>(0x80 | (unit & 0x3F));
            o += 3;
            p += 2;
            continue;
        }
        if (unit <= 0xDBFF && end - p >= 4)
        {
            const uint32_t low = Utf16Unit<BigEndian>(p + 2);
            if (low >= 0xDC00 && low <= 0xDFFF)
            {
                const uint32_t cp = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                o[0] = static_cast<uint8_t>(0xF0 | cp >> 18);
                o[1] = static_cast<uint8_t>(0x80 | (cp >> 12 & 0x3F));
                o[2] = static_cast<uint8_t>(0x80 | (cp >> 6 & 0x3F));
                o[3] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
                o += 4;
                p += 4;
                continue;
            }
        }
        break;
    }
    out_written = static_cast<size_t>(o - out_p);
    return static_cast<size_t>(p - in_p);
}

template <int From, int To> constexpr bool HasFastLoop()
{
    return (From == VECONV_UTF8 && IsUtf16(To)) || (IsUtf16(From) && To == VECONV_UTF8);
}

template <int From, int To>
inline size_t FastLoop(const uint8_t* in_p, size_t in_n, uint8_t* out_p, size_t in_room, size_t& out_written)
{
    if constexpr (From == VECONV_UTF8)
        return FastUtf8ToUtf16<To == VECONV_UTF16BE>(in_p, in_n, out_p, in_room, out_written);
    else
        return FastUtf16ToUtf8<From == VECONV_UTF16BE>(in_p, in_n, out_p, in_room, out_written);
}

template <int From, int To, bool Strict> int Convert(buf* io_source, buf* io_target, int in_flags)
{
    const bool final = (in_flags & VECONV_FINAL) != 0;
    const uint8_t* const in = io_source->data;
    size_t s = io_source->get;
    size_t sourceEnd = io_source->put;
    // A UTF-16BE source is read in whole units: an odd last byte stays unread and does not count as
    // incomplete input.
    if constexpr (From == VECONV_UTF16BE)
        sourceEnd = s + ((sourceEnd - s) & ~size_t{1});
    uint8_t* const out = io_target->data;
    size_t t = io_target->put;
    const size_t targetEnd = io_target->size;

    int result = VECONV_OK;
    while (s < sourceEnd)
    {
        if constexpr (HasFastLoop<From, To>())
        {
            size_t written = 0;
            s += FastLoop<From, To>(in + s, sourceEnd - s, out + t, targetEnd - t, written);
            t += written;
            if (s >= sourceEnd)
                break;
        }
        else if (sourceEnd - s >= 16)
        {
            size_t written = 0;
            s += Bulk<From, To>(in + s, sourceEnd - s, out + t, targetEnd - t, written);
            t += written;
            if (s >= sourceEnd)
                break;
        }
        do
        {
            uint32_t cp = 0;
            const size_t used = Decode<From, Strict>(in + s, sourceEnd - s, final, cp);
            if (used == 0)
            {
                result = VECONV_INCOMPLETE;
                goto done;
            }
            cp = Representable<To>(cp);
            const size_t needed = EncodedSize<To>(cp);
            if (targetEnd - t < needed)
            {
                result = VECONV_OUTPUT_FULL;
                goto done;
            }
            Encode<To>(out + t, cp);
            t += needed;
            s += used;
        } while (!HasFastLoop<From, To>() && s < sourceEnd && !StartsBulkRun<From>(in + s, sourceEnd - s));
    }
done:
    io_source->get = s;
    io_target->put = t;
    return result;
}

template <int From, int To> int Kernel(buf* io_source, buf* io_target, int in_flags)
{
    if constexpr (From == VECONV_UTF8)
    {
        if (in_flags & VECONV_STRICT_UTF8)
            return Convert<From, To, true>(io_source, io_target, in_flags);
    }
    return Convert<From, To, false>(io_source, io_target, in_flags);
}

constexpr veconv_fn KERNELS[VECONV_TYPE_COUNT * VECONV_TYPE_COUNT] = {
    // from UTF-8
    nullptr, Kernel<VECONV_UTF8, VECONV_UTF16LE>, Kernel<VECONV_UTF8, VECONV_UTF16BE>,
    Kernel<VECONV_UTF8, VECONV_UTF32LE>, Kernel<VECONV_UTF8, VECONV_UTF32BE>,
    Kernel<VECONV_UTF8, VECONV_LATIN1>, Kernel<VECONV_UTF8, VECONV_CP1252>,
    // from UTF-16LE
    Kernel<VECONV_UTF16LE, VECONV_UTF8>, nullptr, nullptr, nullptr, nullptr,
    Kernel<VECONV_UTF16LE, VECONV_LATIN1>, Kernel<VECONV_UTF16LE, VECONV_CP1252>,
    // from UTF-16BE
    Kernel<VECONV_UTF16BE, VECONV_UTF8>, nullptr, nullptr, nullptr, nullptr,
    Kernel<VECONV_UTF16BE, VECONV_LATIN1>, Kernel<VECONV_UTF16BE, VECONV_CP1252>,
    // from UTF-32LE, UTF-32BE: none
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr,
    // from Latin-1
    Kernel<VECONV_LATIN1, VECONV_UTF8>, Kernel<VECONV_LATIN1, VECONV_UTF16LE>,
    Kernel<VECONV_LATIN1, VECONV_UTF16BE>, Kernel<VECONV_LATIN1, VECONV_UTF32LE>,
    Kernel<VECONV_LATIN1, VECONV_UTF32BE>, nullptr, Kernel<VECONV_LATIN1, VECONV_CP1252>,
    // from Windows-1252
    Kernel<VECONV_CP1252, VECONV_UTF8>, Kernel<VECONV_CP1252, VECONV_UTF16LE>,
    Kernel<VECONV_CP1252, VECONV_UTF16BE>, nullptr, nullptr, Kernel<VECONV_CP1252, VECONV_LATIN1>, nullptr};

// Four times the most target bytes one source byte can give.
constexpr uint8_t BOUND_FACTORS[VECONV_TYPE_COUNT * VECONV_TYPE_COUNT] = {
    4,  8, 8, 16, 16, 4, 4, // UTF-8
    6,  4, 4, 8,  8,  2, 2, // UTF-16LE
    6,  4, 4, 8,  8,  2, 2, // UTF-16BE
    4,  4, 4, 4,  4,  1, 1, // UTF-32LE
    4,  4, 4, 4,  4,  1, 1, // UTF-32BE
    12, 8, 8, 16, 16, 4, 4, // Latin-1
    12, 8, 8, 16, 16, 4, 4, // Windows-1252
};

constexpr const char* NAMES[VECONV_TYPE_COUNT] = {"UTF-8",    "UTF-16LE", "UTF-16BE", "UTF-32LE",
                                                  "UTF-32BE", "LATIN1",   "CP1252"};

inline bool IsKnown(int in_encoding)
{
    return static_cast<unsigned>(in_encoding) < VECONV_TYPE_COUNT;
}
} // namespace

// ---- UTF-16 text in the processor's order: the ASCII test and narrowing ----

namespace
{
// Four code units in one word, in their order in memory.
uint64_t LoadFourUnits(const char16_t* in_units)
{
    uint64_t word;
    std::memcpy(&word, in_units, sizeof(word));
    return word;
}

// Eight code units in one vector, in their order in memory.
__m128i LoadEightUnits(const char16_t* in_units)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(in_units));
}

// Whether each of eight code units lies in 1..0x7F (signed compares: units from 0x8000 read negative).
bool AreEightAsciiWithoutNul(__m128i in_units)
{
    const __m128i aboveZero = _mm_cmpgt_epi16(in_units, _mm_setzero_si128());
    const __m128i belowHigh = _mm_cmplt_epi16(in_units, _mm_set1_epi16(0x80));
    return 0xFFFF == _mm_movemask_epi8(_mm_and_si128(aboveZero, belowHigh));
}
} // namespace

// Eight units a vector (the last eight of a text of eight or more read last, the same unit maybe twice);
// below eight, four units a word: none has a bit above the low seven, and each plus 0x7FFF reaches bit 15 (no
// carry leaves a unit below 0x80).
bool veconv_utf16_is_ascii(const char16_t* in_units, size_t in_count)
{
    if (in_count >= 8)
    {
        for (size_t i = 0; i + 8 <= in_count; i += 8)
        {
            if (!AreEightAsciiWithoutNul(LoadEightUnits(in_units + i)))
                return false;
        }
        return AreEightAsciiWithoutNul(LoadEightUnits(in_units + in_count - 8));
    }
    constexpr uint64_t HIGH_BITS = 0xFF80FF80FF80FF80u;
    constexpr uint64_t NON_ZERO_ADD = 0x7FFF7FFF7FFF7FFFu;
    constexpr uint64_t TOP_BITS = 0x8000800080008000u;
    size_t i = 0;
    for (; i + 4 <= in_count; i += 4)
    {
        const uint64_t word = LoadFourUnits(in_units + i);
        if ((0 != (word & HIGH_BITS)) || (TOP_BITS != ((word + NON_ZERO_ADD) & TOP_BITS)))
            return false;
    }
    for (; i < in_count; ++i)
    {
        if ((0 == in_units[i]) || (in_units[i] >= 0x80))
            return false;
    }
    return true;
}

// Eight units a vector, packed (the last eight of a count of eight or more written last, the same byte maybe
// twice); below eight, four a word.
void veconv_utf16_narrow_ascii(const char16_t* in_units, size_t in_count, uint8_t* out_p)
{
    static_assert(std::endian::native == std::endian::little, "code units are read as little-endian words");
    if (in_count >= 8)
    {
        const auto narrowEight = [&](size_t in_index)
        {
            const __m128i units = LoadEightUnits(in_units + in_index);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out_p + in_index), _mm_packus_epi16(units, units));
        };
        for (size_t i = 0; i + 8 <= in_count; i += 8)
            narrowEight(i);
        narrowEight(in_count - 8);
        return;
    }
    size_t i = 0;
    for (; i + 4 <= in_count; i += 4)
    {
        const uint64_t word = LoadFourUnits(in_units + i);
        const auto bytes = static_cast<uint32_t>((word & 0xFFu) | ((word >> 8) & 0xFF00u) |
                                                 ((word >> 16) & 0xFF0000u) | ((word >> 24) & 0xFF000000u));
        std::memcpy(out_p + i, &bytes, sizeof(bytes));
    }
    for (; i < in_count; ++i)
        out_p[i] = static_cast<uint8_t>(in_units[i]);
}

veconv_fn veconv_kernel(int in_from, int in_to)
{
    if (!IsKnown(in_from) || !IsKnown(in_to))
        return nullptr;
    return KERNELS[in_from * VECONV_TYPE_COUNT + in_to];
}

int32_t veconv_max_output(int in_from, int in_to, size_t in_count)
{
    if (!IsKnown(in_from) || !IsKnown(in_to))
        return -1;
    const uint64_t factor = BOUND_FACTORS[in_from * VECONV_TYPE_COUNT + in_to];
    if (in_count > 0xFFFFFFFCull / factor)
        return -1;
    return static_cast<int32_t>((in_count * factor + 3) >> 2);
}

int veconv_set_isa_limit(int in_limit)
{
    return g_isaLimit.exchange(in_limit);
}

const char* veconv_name(int in_encoding)
{
    return IsKnown(in_encoding) ? NAMES[in_encoding] : nullptr;
}

const char* veconv_result_name(int in_result)
{
    switch (in_result)
    {
    case VECONV_OK:
        return "";
    case VECONV_BAD_INPUT:
        return "BAD_INPUT";
    case VECONV_INCOMPLETE:
        return "INCOMPLETE";
    case VECONV_OUTPUT_FULL:
        return "OUTPUT_FULL";
    default:
        return nullptr;
    }
}
} // namespace Velmo
