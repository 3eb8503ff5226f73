#include "Tools/veconv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iconv.h>
#include <random>
#include <string>
#include <vector>

namespace veconvTestFile
{
using namespace Velmo;

namespace
{
using Bytes = std::vector<uint8_t>;

const int ALL_ENCODINGS[] = {VECONV_UTF8,    VECONV_UTF16LE, VECONV_UTF16BE, VECONV_UTF32LE,
                             VECONV_UTF32BE, VECONV_LATIN1,  VECONV_CP1252};

// The kernel table: which pairs have a kernel.
constexpr bool HAS_KERNEL[7][7] = {
    {false, true, true, true, true, true, true},       {true, false, false, false, false, true, true},
    {true, false, false, false, false, true, true},    {false, false, false, false, false, false, false},
    {false, false, false, false, false, false, false}, {true, true, true, true, true, false, true},
    {true, true, true, false, false, true, false}};

constexpr int BOUND_FACTORS[7][7] = {{4, 8, 8, 16, 16, 4, 4}, {6, 4, 4, 8, 8, 2, 2}, {6, 4, 4, 8, 8, 2, 2},
                                     {4, 4, 4, 4, 4, 1, 1},   {4, 4, 4, 4, 4, 1, 1}, {12, 8, 8, 16, 16, 4, 4},
                                     {12, 8, 8, 16, 16, 4, 4}};

std::string Name(int in_encoding)
{
    const char* name = veconv_name(in_encoding);
    return name ? name : "?";
}

std::string Hex(const Bytes& in_bytes)
{
    std::string text;
    char piece[4];
    for (uint8_t b : in_bytes)
    {
        std::snprintf(piece, sizeof(piece), "%02X ", b);
        text += piece;
    }
    return text;
}

struct RunResult
{
    int result;
    Bytes output;
    size_t consumed;
};

// One kernel call over the whole input with a target of in_room bytes (followed by a guard area that must
// stay untouched).
RunResult Convert(int in_from, int in_to, const Bytes& in_input, int in_flags, size_t in_room)
{
    veconv_fn kernel = veconv_kernel(in_from, in_to);
    EXPECT_NE(nullptr, kernel);
    if (!kernel)
        return {};
    constexpr size_t GUARD = 64;
    Bytes source(in_input); // own copy: data may be null for an empty input otherwise
    source.reserve(1);
    Bytes target(in_room + GUARD, 0xA5);
    buf src{source.data(), source.size(), 0, 0, source.size()};
    buf dst{target.data(), in_room, 0, 0, 0};
    const int result = kernel(&src, &dst, in_flags);
    EXPECT_EQ(src.put, source.size());
    EXPECT_LE(dst.put, in_room);
    for (size_t i = in_room; i < target.size(); ++i)
    {
        if (target[i] != 0xA5)
        {
            ADD_FAILURE() << "byte written past the target's size at " << i;
            break;
        }
    }
    return {result, Bytes(target.begin(), target.begin() + static_cast<std::ptrdiff_t>(dst.put)), src.get};
}

RunResult RunAll(int in_from, int in_to, const Bytes& in_input, int in_flags = VECONV_FINAL)
{
    const int32_t bound = veconv_max_output(in_from, in_to, in_input.size());
    EXPECT_GE(bound, 0);
    return Convert(in_from, in_to, in_input, in_flags, static_cast<size_t>(bound));
}

// ---- Reference encoders of the tests (for well-formed code points). ----

constexpr uint16_t CP1252_C1[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                    0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

uint8_t ToCp1252(uint32_t in_cp)
{
    if (in_cp < 0x80 || (in_cp >= 0xA0 && in_cp <= 0xFF))
        return static_cast<uint8_t>(in_cp);
    for (int i = 0; i < 32; ++i)
    {
        if (CP1252_C1[i] == in_cp)
            return static_cast<uint8_t>(0x80 + i);
    }
    return 0x1A;
}

uint32_t FromCp1252(uint8_t in_byte)
{
    return in_byte >= 0x80 && in_byte < 0xA0 ? CP1252_C1[in_byte - 0x80] : in_byte;
}

void Put16(Bytes& out, uint32_t in_unit, bool in_bigEndian)
{
    const uint8_t lo = static_cast<uint8_t>(in_unit), hi = static_cast<uint8_t>(in_unit >> 8);
    out.push_back(in_bigEndian ? hi : lo);
    out.push_back(in_bigEndian ? lo : hi);
}

Bytes Encode(int in_encoding, const std::vector<uint32_t>& in_cps)
{
    Bytes out;
    for (uint32_t cp : in_cps)
    {
        switch (in_encoding)
        {
        case VECONV_UTF8:
            if (cp < 0x80)
                out.push_back(static_cast<uint8_t>(cp));
            else if (cp < 0x800)
                out.insert(out.end(),
                           {static_cast<uint8_t>(0xC0 | cp >> 6), static_cast<uint8_t>(0x80 | (cp & 0x3F))});
            else if (cp < 0x10000)
                out.insert(out.end(), {static_cast<uint8_t>(0xE0 | cp >> 12),
                                       static_cast<uint8_t>(0x80 | (cp >> 6 & 0x3F)),
                                       static_cast<uint8_t>(0x80 | (cp & 0x3F))});
            else
                out.insert(out.end(), {static_cast<uint8_t>(0xF0 | cp >> 18),
                                       static_cast<uint8_t>(0x80 | (cp >> 12 & 0x3F)),
                                       static_cast<uint8_t>(0x80 | (cp >> 6 & 0x3F)),
                                       static_cast<uint8_t>(0x80 | (cp & 0x3F))});
            break;
        case VECONV_UTF16LE:
        case VECONV_UTF16BE:
            if (cp < 0x10000)
                Put16(out, cp, in_encoding == VECONV_UTF16BE);
            else
            {
                Put16(out, 0xD800 + ((cp - 0x10000) >> 10), in_encoding == VECONV_UTF16BE);
                Put16(out, 0xDC00 + (cp & 0x3FF), in_encoding == VECONV_UTF16BE);
            }
            break;
        case VECONV_UTF32LE:
        case VECONV_UTF32BE:
            for (int i = 0; i < 4; ++i)
                out.push_back(static_cast<uint8_t>(cp >> (8 * (in_encoding == VECONV_UTF32BE ? 3 - i : i))));
            break;
        case VECONV_LATIN1:
            out.push_back(cp <= 0xFF ? static_cast<uint8_t>(cp) : 0x1A);
            break;
        case VECONV_CP1252:
            out.push_back(ToCp1252(cp));
            break;
        }
    }
    return out;
}

std::vector<uint32_t> Utf32LeToCodePoints(const Bytes& in_bytes)
{
    std::vector<uint32_t> cps;
    for (size_t i = 0; i + 4 <= in_bytes.size(); i += 4)
        cps.push_back(in_bytes[i] | in_bytes[i + 1] << 8 | in_bytes[i + 2] << 16 |
                      uint32_t{in_bytes[i + 3]} << 24);
    return cps;
}

// What a valid code point becomes after passing through encoding in_via (single-byte forms lose some).
uint32_t ThroughEncoding(int in_via, uint32_t in_cp)
{
    if (in_via == VECONV_LATIN1)
        return in_cp <= 0xFF ? in_cp : 0x1A;
    if (in_via == VECONV_CP1252)
        return FromCp1252(ToCp1252(in_cp));
    return in_cp;
}

// Valid text over every range the kernels treat differently, long enough to pass through the bulk steps.
std::vector<uint32_t> SampleText(int in_sourceEncoding)
{
    std::vector<uint32_t> cps;
    const char* ascii =
        "The quick brown fox jumps over the lazy dog 0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~\t\r\n";
    for (const char* p = ascii; *p; ++p)
        cps.push_back(static_cast<uint8_t>(*p));
    cps.push_back(0); // NUL is a character like any other
    for (uint32_t cp = 0x80; cp <= 0xFF; ++cp)
        cps.push_back(cp);
    for (uint16_t cp : CP1252_C1)
        cps.push_back(cp);
    const uint32_t more[] = {0x100,  0x3B1,  0x7FF,  0x800,   0x20AC,  0x4E2D,  0xD7FF,
                             0xE000, 0xFFFD, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF};
    cps.insert(cps.end(), std::begin(more), std::end(more));
    for (const char* p = ascii; *p; ++p)
        cps.push_back(static_cast<uint8_t>(*p));
    // Sources that cannot hold every code point carry only what they can.
    std::vector<uint32_t> result;
    for (uint32_t cp : cps)
    {
        if (ThroughEncoding(in_sourceEncoding, cp) == cp)
            result.push_back(cp);
    }
    return result;
}

// Runs a check once per vector instruction set the kernels may choose.
template <class F> void ForEachIsa(F in_check)
{
    for (int isa : {VECONV_ISA_AVX2, VECONV_ISA_SSSE3, VECONV_ISA_SSE2})
    {
        SCOPED_TRACE("instruction set limit " + std::to_string(isa));
        veconv_set_isa_limit(isa);
        in_check();
    }
    veconv_set_isa_limit(VECONV_ISA_AVX2);
}

TEST(VeconvTest, KernelTableAndNames)
{
    for (int from = -1; from <= 8; ++from)
    {
        for (int to = -1; to <= 8; ++to)
        {
            const bool expected = from >= 0 && from < 7 && to >= 0 && to < 7 && HAS_KERNEL[from][to];
            EXPECT_EQ(expected, veconv_kernel(from, to) != nullptr) << from << " -> " << to;
        }
    }
    const char* names[] = {"UTF-8", "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE", "LATIN1", "CP1252"};
    for (int e : ALL_ENCODINGS)
        EXPECT_STREQ(names[e], veconv_name(e));
    EXPECT_EQ(nullptr, veconv_name(7));
    EXPECT_STREQ("", veconv_result_name(0));
    EXPECT_STREQ("BAD_INPUT", veconv_result_name(VECONV_BAD_INPUT));
    EXPECT_STREQ("INCOMPLETE", veconv_result_name(VECONV_INCOMPLETE));
    EXPECT_STREQ("OUTPUT_FULL", veconv_result_name(VECONV_OUTPUT_FULL));
    EXPECT_EQ(nullptr, veconv_result_name(-4));
}

TEST(VeconvTest, MaxOutput)
{
    for (int from : ALL_ENCODINGS)
    {
        for (int to : ALL_ENCODINGS)
        {
            const int factor = BOUND_FACTORS[from][to];
            SCOPED_TRACE(Name(from) + " -> " + Name(to));
            EXPECT_EQ(0, veconv_max_output(from, to, 0));
            EXPECT_EQ(factor, veconv_max_output(from, to, 4));
            EXPECT_EQ((factor + 3) / 4, veconv_max_output(from, to, 1));
            const size_t largest = 0xFFFFFFFCu / factor;
            EXPECT_EQ(static_cast<int32_t>((largest * factor + 3) / 4), veconv_max_output(from, to, largest));
            EXPECT_EQ(-1, veconv_max_output(from, to, largest + 1));
        }
        EXPECT_EQ(-1, veconv_max_output(from, 7, 1));
        EXPECT_EQ(-1, veconv_max_output(7, from, 1));
    }
    EXPECT_EQ(5, veconv_max_output(VECONV_UTF16LE, VECONV_UTF8, 3));
    EXPECT_EQ(-1, veconv_max_output(VECONV_UTF8, VECONV_UTF32LE, 0x40000000));
}

struct EdgeCase
{
    const char* what;
    int from;
    int to;
    int flags;
    Bytes input;
    size_t room; // target bytes; SIZE_MAX for the bound of veconv_max_output
    int result;
    Bytes output;
    size_t consumed;
};

constexpr int F = VECONV_FINAL;
constexpr int S = VECONV_STRICT_UTF8;
constexpr size_t BOUND = SIZE_MAX;

const EdgeCase EDGE_CASES[] = {
    // Truncated UTF-8 at the end.
    {"E2 82 not final", VECONV_UTF8, VECONV_UTF16LE, 0, {0xE2, 0x82}, BOUND, VECONV_INCOMPLETE, {}, 0},
    {"E2 82 final", VECONV_UTF8, VECONV_UTF16LE, F, {0xE2, 0x82}, BOUND, 0, {0xFD, 0xFF}, 2},
    {"E2 82 strict not final", VECONV_UTF8, VECONV_UTF16LE, S, {0xE2, 0x82}, BOUND, VECONV_INCOMPLETE, {}, 0},
    {"E2 82 strict final", VECONV_UTF8, VECONV_UTF16LE, S | F, {0xE2, 0x82}, BOUND, 0, {0xFD, 0xFF}, 2},
    {"a E2 82 not final keeps a",
     VECONV_UTF8,
     VECONV_LATIN1,
     0,
     {'a', 0xE2, 0x82},
     BOUND,
     VECONV_INCOMPLETE,
     {'a'},
     1},
    {"E2 82 to UTF-8 via UTF-16BE", VECONV_UTF8, VECONV_UTF16BE, F, {0xE2, 0x82}, BOUND, 0, {0xFF, 0xFD}, 2},
    // Overlong, surrogate and out-of-range forms.
    {"C0 80 lenient", VECONV_UTF8, VECONV_UTF16LE, F, {0xC0, 0x80}, BOUND, 0, {0xFD, 0xFF}, 2},
    {"C0 80 strict", VECONV_UTF8, VECONV_UTF16LE, S | F, {0xC0, 0x80}, BOUND, 0, {0xFD, 0xFF, 0xFD, 0xFF}, 2},
    {"ED A0 80 lenient", VECONV_UTF8, VECONV_UTF16LE, F, {0xED, 0xA0, 0x80}, BOUND, 0, {0xFD, 0xFF}, 3},
    {"ED A0 80 strict",
     VECONV_UTF8,
     VECONV_UTF16LE,
     S | F,
     {0xED, 0xA0, 0x80},
     BOUND,
     0,
     {0xFD, 0xFF, 0xFD, 0xFF, 0xFD, 0xFF},
     3},
    {"F4 90 80 80 lenient to UTF-32LE",
     VECONV_UTF8,
     VECONV_UTF32LE,
     F,
     {0xF4, 0x90, 0x80, 0x80},
     BOUND,
     0,
     {0x00, 0x00, 0x11, 0x00},
     4},
    {"F4 90 80 80 lenient to UTF-32BE",
     VECONV_UTF8,
     VECONV_UTF32BE,
     F,
     {0xF4, 0x90, 0x80, 0x80},
     BOUND,
     0,
     {0x00, 0x11, 0x00, 0x00},
     4},
    {"F4 90 80 80 strict",
     VECONV_UTF8,
     VECONV_UTF32LE,
     S | F,
     {0xF4, 0x90, 0x80, 0x80},
     BOUND,
     0,
     {0xFD, 0xFF, 0, 0, 0xFD, 0xFF, 0, 0, 0xFD, 0xFF, 0, 0, 0xFD, 0xFF, 0, 0},
     4},
    // Values above U+10FFFF never become ill-formed UTF-16.
    {"F4 90 80 80 lenient to UTF-16LE",
     VECONV_UTF8,
     VECONV_UTF16LE,
     F,
     {0xF4, 0x90, 0x80, 0x80},
     BOUND,
     0,
     {0xFD, 0xFF},
     4},
    {"F7 BF BF BF lenient to UTF-16BE",
     VECONV_UTF8,
     VECONV_UTF16BE,
     F,
     {0xF7, 0xBF, 0xBF, 0xBF},
     BOUND,
     0,
     {0xFF, 0xFD},
     4},
    {"F7 BF BF BF lenient to UTF-32LE",
     VECONV_UTF8,
     VECONV_UTF32LE,
     F,
     {0xF7, 0xBF, 0xBF, 0xBF},
     BOUND,
     0,
     {0xFF, 0xFF, 0x1F, 0x00},
     4},
    {"F4 8F BF BF is U+10FFFF",
     VECONV_UTF8,
     VECONV_UTF16LE,
     F,
     {0xF4, 0x8F, 0xBF, 0xBF},
     BOUND,
     0,
     {0xFF, 0xDB, 0xFF, 0xDF},
     4},
    {"F0 8F BF BF overlong",
     VECONV_UTF8,
     VECONV_UTF16LE,
     F,
     {0xF0, 0x8F, 0xBF, 0xBF},
     BOUND,
     0,
     {0xFD, 0xFF},
     4},
    {"E0 9F BF overlong", VECONV_UTF8, VECONV_UTF16LE, F, {0xE0, 0x9F, 0xBF}, BOUND, 0, {0xFD, 0xFF}, 3},
    {"5-byte sequence",
     VECONV_UTF8,
     VECONV_UTF16LE,
     F,
     {0xF8, 0x88, 0x80, 0x80, 0x80, 'z'},
     BOUND,
     0,
     {0xFD, 0xFF, 'z', 0},
     6},
    {"6-byte sequence",
     VECONV_UTF8,
     VECONV_UTF16LE,
     F,
     {0xFC, 0x84, 0x80, 0x80, 0x80, 0x80},
     BOUND,
     0,
     {0xFD, 0xFF},
     6},
    {"7-byte sequence",
     VECONV_UTF8,
     VECONV_UTF16LE,
     F,
     {0xFE, 0x82, 0x80, 0x80, 0x80, 0x80, 0x80},
     BOUND,
     0,
     {0xFD, 0xFF},
     7},
    {"5-byte strict",
     VECONV_UTF8,
     VECONV_UTF16LE,
     S | F,
     {0xF8, 0x88, 'a'},
     BOUND,
     0,
     {0xFD, 0xFF, 0xFD, 0xFF, 'a', 0},
     3},
    {"FF and stray continuation",
     VECONV_UTF8,
     VECONV_UTF16LE,
     F,
     {0xFF, 0x80, 0xBF},
     BOUND,
     0,
     {0xFD, 0xFF, 0xFD, 0xFF, 0xFD, 0xFF},
     3},
    {"lead then ASCII", VECONV_UTF8, VECONV_UTF16LE, F, {0xE2, 0x82, 'A'}, BOUND, 0, {0xFD, 0xFF, 'A', 0}, 3},
    {"lead then ASCII not final",
     VECONV_UTF8,
     VECONV_UTF16LE,
     0,
     {0xE2, 'A', 0xE2},
     BOUND,
     VECONV_INCOMPLETE,
     {0xFD, 0xFF, 'A', 0},
     2},
    {"F0 9F 98 final", VECONV_UTF8, VECONV_UTF16LE, F, {0xF0, 0x9F, 0x98}, BOUND, 0, {0xFD, 0xFF}, 3},
    {"strict E0 80",
     VECONV_UTF8,
     VECONV_UTF16LE,
     S | F,
     {0xE0, 0x80, 0x80},
     BOUND,
     0,
     {0xFD, 0xFF, 0xFD, 0xFF, 0xFD, 0xFF},
     3},
    {"strict F0 90 80 then 41",
     VECONV_UTF8,
     VECONV_UTF16LE,
     S | F,
     {0xF0, 0x90, 0x80, 0x41},
     BOUND,
     0,
     {0xFD, 0xFF, 0x41, 0},
     4},
    {"strict F5", VECONV_UTF8, VECONV_UTF16LE, S | F, {0xF5, 0x80}, BOUND, 0, {0xFD, 0xFF, 0xFD, 0xFF}, 2},
    {"invalid UTF-8 to Latin-1",
     VECONV_UTF8,
     VECONV_LATIN1,
     F,
     {0xC0, 0x80, 0xC3, 0xA9},
     BOUND,
     0,
     {0x1A, 0xE9},
     4},
    {"invalid UTF-8 to CP1252",
     VECONV_UTF8,
     VECONV_CP1252,
     F,
     {0xFF, 0xE2, 0x82, 0xAC},
     BOUND,
     0,
     {0x1A, 0x80},
     4},
    // UTF-16 surrogates and odd lengths.
    {"UTF-16LE high surrogate at the end",
     VECONV_UTF16LE,
     VECONV_UTF8,
     0,
     {'a', 0, 0x3D, 0xD8},
     BOUND,
     VECONV_INCOMPLETE,
     {'a'},
     2},
    {"UTF-16LE high surrogate at the end, final",
     VECONV_UTF16LE,
     VECONV_UTF8,
     F,
     {'a', 0, 0x3D, 0xD8},
     BOUND,
     0,
     {'a', 0xEF, 0xBF, 0xBD},
     4},
    {"UTF-16LE high surrogate then 1 byte, final",
     VECONV_UTF16LE,
     VECONV_UTF8,
     F,
     {0x3D, 0xD8, 0x00},
     BOUND,
     VECONV_INCOMPLETE,
     {0xEF, 0xBF, 0xBD},
     2},
    {"UTF-16LE odd length, final",
     VECONV_UTF16LE,
     VECONV_UTF8,
     F,
     {'a', 0, 'b'},
     BOUND,
     VECONV_INCOMPLETE,
     {'a'},
     2},
    {"UTF-16BE odd length, final", VECONV_UTF16BE, VECONV_UTF8, F, {0, 'a', 0}, BOUND, 0, {'a'}, 2},
    {"UTF-16BE odd length, not final", VECONV_UTF16BE, VECONV_LATIN1, 0, {0, 'a', 0}, BOUND, 0, {'a'}, 2},
    {"UTF-16BE high surrogate at the end",
     VECONV_UTF16BE,
     VECONV_UTF8,
     0,
     {0xD8, 0x3D},
     BOUND,
     VECONV_INCOMPLETE,
     {},
     0},
    {"UTF-16BE high surrogate at the end, final",
     VECONV_UTF16BE,
     VECONV_UTF8,
     F,
     {0xD8, 0x3D},
     BOUND,
     0,
     {0xEF, 0xBF, 0xBD},
     2},
    {"UTF-16LE pair",
     VECONV_UTF16LE,
     VECONV_UTF8,
     F,
     {0x3D, 0xD8, 0x00, 0xDE},
     BOUND,
     0,
     {0xF0, 0x9F, 0x98, 0x80},
     4},
    {"UTF-16BE pair",
     VECONV_UTF16BE,
     VECONV_UTF8,
     F,
     {0xD8, 0x3D, 0xDE, 0x00},
     BOUND,
     0,
     {0xF0, 0x9F, 0x98, 0x80},
     4},
    {"UTF-16LE high then non-low",
     VECONV_UTF16LE,
     VECONV_UTF8,
     F,
     {0x3D, 0xD8, 'x', 0},
     BOUND,
     0,
     {0xEF, 0xBF, 0xBD, 'x'},
     4},
    {"UTF-16LE two highs",
     VECONV_UTF16LE,
     VECONV_UTF8,
     F,
     {0x3D, 0xD8, 0x3D, 0xD8, 0x00, 0xDE},
     BOUND,
     0,
     {0xEF, 0xBF, 0xBD, 0xF0, 0x9F, 0x98, 0x80},
     6},
    {"UTF-16LE lone low",
     VECONV_UTF16LE,
     VECONV_UTF8,
     F,
     {0x00, 0xDE, 'x', 0},
     BOUND,
     0,
     {0xEF, 0xBF, 0xBD, 'x'},
     4},
    {"UTF-16LE lone low to Latin-1", VECONV_UTF16LE, VECONV_LATIN1, F, {0x00, 0xDE}, BOUND, 0, {0x1A}, 2},
    {"UTF-16BE lone low to CP1252", VECONV_UTF16BE, VECONV_CP1252, F, {0xDE, 0x00}, BOUND, 0, {0x1A}, 2},
    // Windows-1252.
    {"CP1252 80 to UTF-8", VECONV_CP1252, VECONV_UTF8, F, {0x80}, BOUND, 0, {0xE2, 0x82, 0xAC}, 1},
    {"CP1252 80 to Latin-1", VECONV_CP1252, VECONV_LATIN1, F, {0x80}, BOUND, 0, {0x1A}, 1},
    {"CP1252 unassigned to Latin-1",
     VECONV_CP1252,
     VECONV_LATIN1,
     F,
     {0x81, 0x8D, 0x8F, 0x90, 0x9D, 0x9F, 0xA0},
     BOUND,
     0,
     {0x81, 0x8D, 0x8F, 0x90, 0x9D, 0x1A, 0xA0},
     7},
    {"Latin-1 C1 to CP1252",
     VECONV_LATIN1,
     VECONV_CP1252,
     F,
     {0x80, 0x81, 0x8D, 0x8F, 0x90, 0x9D, 0x9F, 0xFF},
     BOUND,
     0,
     {0x1A, 0x81, 0x8D, 0x8F, 0x90, 0x9D, 0x1A, 0xFF},
     8},
    {"U+20AC to CP1252", VECONV_UTF16LE, VECONV_CP1252, F, {0xAC, 0x20}, BOUND, 0, {0x80}, 2},
    {"U+0100 to CP1252", VECONV_UTF16LE, VECONV_CP1252, F, {0x00, 0x01}, BOUND, 0, {0x1A}, 2},
    {"U+0100 to Latin-1", VECONV_UTF16LE, VECONV_LATIN1, F, {0x00, 0x01}, BOUND, 0, {0x1A}, 2},
    {"U+1F600 to Latin-1", VECONV_UTF8, VECONV_LATIN1, F, {0xF0, 0x9F, 0x98, 0x80}, BOUND, 0, {0x1A}, 4},
    {"C1 code points to CP1252",
     VECONV_UTF8,
     VECONV_CP1252,
     F,
     {0xC2, 0x80, 0xC2, 0x81, 0xC2, 0x9D},
     BOUND,
     0,
     {0x1A, 0x81, 0x9D},
     6},
    {"U+2122 and U+0152 to CP1252",
     VECONV_UTF16BE,
     VECONV_CP1252,
     F,
     {0x21, 0x22, 0x01, 0x52},
     BOUND,
     0,
     {0x99, 0x8C},
     4},
    // Target full.
    {"U+20AC into 2 bytes", VECONV_UTF16LE, VECONV_UTF8, F, {0xAC, 0x20}, 2, VECONV_OUTPUT_FULL, {}, 0},
    {"U+20AC from UTF-8 into 2 bytes",
     VECONV_UTF8,
     VECONV_UTF16LE,
     F,
     {'a', 0xE2, 0x82, 0xAC},
     3,
     VECONV_OUTPUT_FULL,
     {'a', 0},
     1},
    {"pair into 3 bytes",
     VECONV_UTF8,
     VECONV_UTF16BE,
     F,
     {0xF0, 0x9F, 0x98, 0x80},
     3,
     VECONV_OUTPUT_FULL,
     {},
     0},
    {"Latin-1 into 1 byte of UTF-8",
     VECONV_LATIN1,
     VECONV_UTF8,
     F,
     {'x', 0xE9},
     2,
     VECONV_OUTPUT_FULL,
     {'x'},
     1},
    {"UTF-32 into 7 bytes",
     VECONV_LATIN1,
     VECONV_UTF32BE,
     F,
     {'x', 'y'},
     7,
     VECONV_OUTPUT_FULL,
     {0, 0, 0, 'x'},
     1},
    {"full before incomplete",
     VECONV_UTF8,
     VECONV_CP1252,
     0,
     {'a', 'b', 0xE2},
     1,
     VECONV_OUTPUT_FULL,
     {'a'},
     1},
    {"empty source", VECONV_CP1252, VECONV_UTF16BE, 0, {}, 0, 0, {}, 0},
    {"empty target", VECONV_CP1252, VECONV_UTF16BE, F, {'a'}, 0, VECONV_OUTPUT_FULL, {}, 0},
};

TEST(VeconvTest, EdgeCases)
{
    for (const EdgeCase& c : EDGE_CASES)
    {
        SCOPED_TRACE(std::string(c.what) + " (" + Name(c.from) + " -> " + Name(c.to) + ")");
        const size_t room =
            c.room == BOUND ? static_cast<size_t>(veconv_max_output(c.from, c.to, c.input.size())) : c.room;
        const RunResult r = Convert(c.from, c.to, c.input, c.flags, room);
        EXPECT_EQ(c.result, r.result);
        EXPECT_EQ(Hex(c.output), Hex(r.output));
        EXPECT_EQ(c.consumed, r.consumed);
    }
}

// The same ill-formed UTF-8, and the strict decoder's maximal subparts, as code point lists.
struct Utf8Substitution
{
    Bytes input;
    std::vector<uint32_t> lenient;
    std::vector<uint32_t> strict;
};

const Utf8Substitution UTF8_SUBSTITUTIONS[] = {
    {{0x41, 0xC3, 0xA9, 0x42}, {0x41, 0xE9, 0x42}, {0x41, 0xE9, 0x42}},
    {{0xC1, 0xBF}, {0xFFFD}, {0xFFFD, 0xFFFD}},
    {{0xC2}, {0xFFFD}, {0xFFFD}},
    {{0xE0, 0xA0}, {0xFFFD}, {0xFFFD}},
    {{0xE0, 0x9F, 0x80}, {0xFFFD}, {0xFFFD, 0xFFFD, 0xFFFD}},
    {{0xED, 0x9F, 0xBF}, {0xD7FF}, {0xD7FF}},
    {{0xED, 0xBF, 0xBF}, {0xFFFD}, {0xFFFD, 0xFFFD, 0xFFFD}},
    {{0xEF, 0xBF, 0xBF}, {0xFFFF}, {0xFFFF}},
    {{0xF0, 0x80, 0x80, 0x80}, {0xFFFD}, {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
    {{0xF0, 0x90, 0x80, 0x80}, {0x10000}, {0x10000}},
    {{0xF4, 0x8F, 0xBF, 0xBF}, {0x10FFFF}, {0x10FFFF}},
    {{0xF4, 0x90, 0x80, 0x80}, {0x110000}, {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
    {{0xF5, 0x80, 0x80, 0x80}, {0x140000}, {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
    {{0xF7, 0xBF, 0xBF, 0xBF}, {0x1FFFFF}, {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
    {{0xE1, 0x80, 0xE1, 0x80, 0x80}, {0xFFFD, 0x1000}, {0xFFFD, 0x1000}},
    {{0xF1, 0x80, 0x80, 0x41}, {0xFFFD, 0x41}, {0xFFFD, 0x41}},
    {{0x80, 0x80}, {0xFFFD, 0xFFFD}, {0xFFFD, 0xFFFD}},
    {{0xFE, 0xFF}, {0xFFFD, 0xFFFD}, {0xFFFD, 0xFFFD}},
    {{0xFE, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x41},
     {0xFFFD, 0x41},
     {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0x41}},
    {{0xF8, 0x80, 0x80, 0x80}, {0xFFFD}, {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
};

TEST(VeconvTest, Utf8SubstitutionLenientAndStrict)
{
    for (const Utf8Substitution& c : UTF8_SUBSTITUTIONS)
    {
        SCOPED_TRACE(Hex(c.input));
        EXPECT_EQ(c.lenient, Utf32LeToCodePoints(RunAll(VECONV_UTF8, VECONV_UTF32LE, c.input).output));
        EXPECT_EQ(c.strict, Utf32LeToCodePoints(RunAll(VECONV_UTF8, VECONV_UTF32LE, c.input, F | S).output));
        // Every other target sees the same characters, with U+FFFD for what UTF-8 and UTF-16 cannot hold.
        for (const bool strict : {false, true})
        {
            std::vector<uint32_t> expected = strict ? c.strict : c.lenient;
            for (int to : {VECONV_UTF16LE, VECONV_UTF16BE, VECONV_UTF32BE, VECONV_LATIN1, VECONV_CP1252})
            {
                std::vector<uint32_t> mapped;
                for (uint32_t cp : expected)
                {
                    if (cp > 0x10FFFF && (to == VECONV_UTF16LE || to == VECONV_UTF16BE))
                        cp = 0xFFFD;
                    mapped.push_back(cp);
                }
                SCOPED_TRACE(Name(to) + (strict ? " strict" : " lenient"));
                EXPECT_EQ(Hex(Encode(to, mapped)),
                          Hex(RunAll(VECONV_UTF8, to, c.input, strict ? F | S : F).output));
            }
        }
    }
}

TEST(VeconvTest, ValidTextEveryPair)
{
    ForEachIsa(
        [&]
        {
            for (int from : ALL_ENCODINGS)
            {
                for (int to : ALL_ENCODINGS)
                {
                    if (!veconv_kernel(from, to))
                        continue;
                    SCOPED_TRACE(Name(from) + " -> " + Name(to));
                    const std::vector<uint32_t> text = SampleText(from);
                    std::vector<uint32_t> expected;
                    for (uint32_t cp : text)
                        expected.push_back(ThroughEncoding(to, cp));
                    for (int flags : {F, 0, F | S})
                    {
                        const RunResult r = RunAll(from, to, Encode(from, text), flags);
                        EXPECT_EQ(0, r.result);
                        EXPECT_EQ(Encode(from, text).size(), r.consumed);
                        EXPECT_EQ(Hex(Encode(to, expected)), Hex(r.output));
                    }
                }
            }
        });
}

TEST(VeconvTest, RoundTripsOfValidText)
{
    for (int from : ALL_ENCODINGS)
    {
        for (int to : ALL_ENCODINGS)
        {
            if (!veconv_kernel(from, to) || !veconv_kernel(to, from))
                continue;
            SCOPED_TRACE(Name(from) + " -> " + Name(to) + " -> " + Name(from));
            std::vector<uint32_t> text;
            for (uint32_t cp : SampleText(from))
            {
                if (ThroughEncoding(to, cp) == cp)
                    text.push_back(cp);
            }
            const Bytes original = Encode(from, text);
            const RunResult there = RunAll(from, to, original);
            ASSERT_EQ(0, there.result);
            const RunResult back = RunAll(to, from, there.output);
            ASSERT_EQ(0, back.result);
            EXPECT_EQ(Hex(original), Hex(back.output));
        }
    }
}

// Converting in small pieces (where the vector steps never run) and with a small target gives the same
// bytes as one call over the whole text.
RunResult RunPiecewise(int in_from, int in_to, const Bytes& in_input, int in_flags, std::mt19937& io_random)
{
    veconv_fn kernel = veconv_kernel(in_from, in_to);
    Bytes output;
    size_t offset = 0; // start of the source bytes not yet consumed
    size_t available = 0;
    int result = 0;
    for (int guard = 0; guard < 100000; ++guard)
    {
        available = std::min(in_input.size(), available + io_random() % 9);
        const bool final = available == in_input.size() && (in_flags & F);
        Bytes source(in_input.begin() + static_cast<std::ptrdiff_t>(offset),
                     in_input.begin() + static_cast<std::ptrdiff_t>(available));
        source.reserve(1);
        Bytes target(1 + io_random() % 7);
        buf src{source.data(), source.size(), 0, 0, source.size()};
        buf dst{target.data(), target.size(), 0, 0, 0};
        result = kernel(&src, &dst, (in_flags & ~F) | (final ? F : 0));
        output.insert(output.end(), target.begin(), target.begin() + static_cast<std::ptrdiff_t>(dst.put));
        offset += src.get;
        if (available == in_input.size() && result != VECONV_OUTPUT_FULL)
        {
            if (result == 0 || src.get == 0)
                break;
        }
    }
    return {result, output, offset};
}

TEST(VeconvTest, VectorStepsMatchCharacterByCharacter)
{
    std::mt19937 random(20261214);
    const uint8_t interesting[] = {0x80, 0x81, 0x9F, 0xA0, 0xBF, 0xC0, 0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0,
                                   0xF4, 0xF5, 0xF8, 0xFC, 0xFE, 0xFF, 0x00, 0xD8, 0xDC, 0xDB, 0x20, 0x7F};
    for (int from : ALL_ENCODINGS)
    {
        for (int to : ALL_ENCODINGS)
        {
            if (!veconv_kernel(from, to))
                continue;
            for (int round = 0; round < 30; ++round)
            {
                // Mostly ASCII (long runs for the vector steps), with valid text of every width and random
                // bytes between.
                Bytes input;
                const size_t length = 16 + random() % 300;
                while (input.size() < length)
                {
                    const unsigned kind = random() % 10;
                    if (kind < 5)
                    {
                        const size_t run = random() % 40;
                        for (size_t i = 0; i < run; ++i)
                        {
                            input.push_back(static_cast<uint8_t>(0x20 + random() % 0x5F));
                            if (from == VECONV_UTF16LE)
                                input.push_back(random() % 50 ? 0 : 0x01);
                            else if (from == VECONV_UTF16BE)
                                input.insert(input.end() - 1, random() % 50 ? 0 : 0x01);
                        }
                    }
                    else if (kind < 8)
                    {
                        std::vector<uint32_t> valid;
                        for (size_t n = random() % 12; n > 0; --n)
                        {
                            const uint32_t starts[] = {0x80, 0x400, 0x4E00, 0x10000};
                            valid.push_back(starts[random() % 4] + random() % 0x200);
                        }
                        const Bytes bytes = Encode(from, valid);
                        input.insert(input.end(), bytes.begin(), bytes.end());
                    }
                    else
                        input.push_back(interesting[random() % sizeof(interesting)]);
                }
                for (int flags : {F, 0, F | S, S})
                {
                    // Pieces of at most 8 bytes into targets of at most 7 bytes: no vector step runs.
                    const RunResult pieces = RunPiecewise(from, to, input, flags, random);
                    ForEachIsa(
                        [&]
                        {
                            // Compared as bytes; the texts of a report are made only for a difference.
                            const RunResult whole = RunAll(from, to, input, flags);
                            if ((pieces.output != whole.output) || (pieces.consumed != whole.consumed) ||
                                (pieces.result != whole.result))
                            {
                                ADD_FAILURE() << Name(from) << " -> " << Name(to) << " flags " << flags
                                              << ": " << Hex(input) << "\n pieces: " << Hex(pieces.output)
                                              << " consumed " << pieces.consumed << " result "
                                              << pieces.result << "\n whole:  " << Hex(whole.output)
                                              << " consumed " << whole.consumed << " result " << whole.result;
                            }
                        });
                    if (HasFailure())
                        return;
                }
            }
        }
    }
}

// Long valid texts of random runs from every range (ASCII, two-, three- and four-byte UTF-8, the
// Windows-1252 letters) through every kernel, compared with the reference encoders: the vector paths
// take runs of every length and mix.
TEST(VeconvTest, LongValidTextsEveryPair)
{
    ForEachIsa(
        [&]
        {
            std::mt19937 random(4242);
            const std::pair<uint32_t, uint32_t> ranges[] = {
                {0x20, 0x7E},     {0x80, 0xFF},        {0x100, 0x7FF},   {0x800, 0xD7FF},
                {0xE000, 0xFFFF}, {0x10000, 0x10FFFF}, {0x0152, 0x0178}, {0x2013, 0x2122}};
            for (int round = 0; round < 20; ++round)
            {
                std::vector<uint32_t> text;
                while (text.size() < 600)
                {
                    const auto& range = ranges[random() % std::size(ranges)];
                    const size_t run = random() % 24;
                    for (size_t i = 0; i < run; ++i)
                        text.push_back(range.first + random() % (range.second - range.first + 1));
                }
                for (int from : ALL_ENCODINGS)
                {
                    std::vector<uint32_t> source;
                    for (uint32_t cp : text)
                    {
                        if (ThroughEncoding(from, cp) == cp)
                            source.push_back(cp);
                    }
                    for (int to : ALL_ENCODINGS)
                    {
                        if (!veconv_kernel(from, to))
                            continue;
                        SCOPED_TRACE(Name(from) + " -> " + Name(to) + " round " + std::to_string(round));
                        std::vector<uint32_t> expected;
                        for (uint32_t cp : source)
                            expected.push_back(ThroughEncoding(to, cp));
                        const Bytes input = Encode(from, source);
                        const RunResult r = RunAll(from, to, input);
                        EXPECT_EQ(0, r.result);
                        EXPECT_EQ(input.size(), r.consumed);
                        ASSERT_EQ(Hex(Encode(to, expected)), Hex(r.output));
                    }
                }
            }
        });
}

// The C library's iconv, an encoder independent of the kernels: UTF-8 text as UTF-16LE or UTF-16BE.
Bytes IconvUtf16(const std::string& in_utf8, bool in_bigEndian)
{
    const iconv_t converter = iconv_open(in_bigEndian ? "UTF-16BE" : "UTF-16LE", "UTF-8");
    EXPECT_NE(reinterpret_cast<iconv_t>(-1), converter);
    if (reinterpret_cast<iconv_t>(-1) == converter)
        return {};
    std::string source(in_utf8);
    Bytes target(4 * source.size() + 4);
    char* in = source.data();
    size_t inLeft = source.size();
    char* out = reinterpret_cast<char*>(target.data());
    size_t outLeft = target.size();
    EXPECT_NE(static_cast<size_t>(-1), iconv(converter, &in, &inLeft, &out, &outLeft)) << in_utf8;
    iconv_close(converter);
    target.resize(target.size() - outLeft);
    return target;
}

// Short texts (a text cell's usual size, where the fast loop's eight- and four-byte ASCII steps run) of 1 to
// 10 characters, ASCII but for one é, € or 😀 at each place, from UTF-8 to UTF-16LE and UTF-16BE under each
// instruction set, into the bound's room and into exactly the room the text needs: the same bytes as iconv.
TEST(VeconvTest, ShortTextsWithOneWideCharacterAtEachPlaceMatchIconv)
{
    const char* const wide[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
    ForEachIsa(
        [&]
        {
            for (const int to : {VECONV_UTF16LE, VECONV_UTF16BE})
            {
                for (size_t characters = 1; characters <= 10; ++characters)
                {
                    for (size_t place = 0; place < characters; ++place)
                    {
                        for (const char* character : wide)
                        {
                            const std::string text = std::string("abcdefghij", place) + character +
                                                     std::string("klmnopqrst", characters - 1 - place);
                            SCOPED_TRACE(Name(to) + " \"" + text + "\"");
                            const Bytes input(text.begin(), text.end());
                            const Bytes expected = IconvUtf16(text, VECONV_UTF16BE == to);
                            const RunResult bound = RunAll(VECONV_UTF8, to, input);
                            EXPECT_EQ(VECONV_OK, bound.result);
                            EXPECT_EQ(input.size(), bound.consumed);
                            EXPECT_EQ(Hex(expected), Hex(bound.output));
                            const RunResult exact = Convert(VECONV_UTF8, to, input, VECONV_FINAL, expected.size());
                            EXPECT_EQ(VECONV_OK, exact.result);
                            EXPECT_EQ(input.size(), exact.consumed);
                            EXPECT_EQ(Hex(expected), Hex(exact.output));
                        }
                    }
                }
            }
        });
}

TEST(VeconvTest, BoundAlwaysSuffices)
{
    // The worst case of every pair fits in veconv_max_output's bound.
    const Bytes worst[] = {Bytes(64, 0xE9), Bytes(64, 0x80), Bytes(64, 0xFF), Bytes(64, 0x41)};
    for (int from : ALL_ENCODINGS)
    {
        for (int to : ALL_ENCODINGS)
        {
            if (!veconv_kernel(from, to))
                continue;
            for (const Bytes& input : worst)
            {
                for (size_t n = 0; n <= input.size(); ++n)
                {
                    const Bytes part(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(n));
                    const RunResult r = RunAll(from, to, part);
                    EXPECT_NE(VECONV_OUTPUT_FULL, r.result)
                        << Name(from) << " -> " << Name(to) << " " << Hex(part);
                }
            }
        }
    }
}

// The C library's iconv from UTF-32LE: one code point in a Unicode encoding.
Bytes IconvCodePoint(uint32_t in_cp, int in_to)
{
    const char* names[] = {"UTF-8", "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE"};
    const iconv_t converter = iconv_open(names[in_to], "UTF-32LE");
    EXPECT_NE(reinterpret_cast<iconv_t>(-1), converter);
    if (reinterpret_cast<iconv_t>(-1) == converter)
        return {};
    uint8_t source[4];
    for (int i = 0; i < 4; ++i)
        source[i] = static_cast<uint8_t>(in_cp >> (8 * i));
    Bytes target(16);
    char* in = reinterpret_cast<char*>(source);
    size_t inLeft = sizeof(source);
    char* out = reinterpret_cast<char*>(target.data());
    size_t outLeft = target.size();
    EXPECT_NE(static_cast<size_t>(-1), iconv(converter, &in, &inLeft, &out, &outLeft)) << in_cp;
    iconv_close(converter);
    target.resize(target.size() - outLeft);
    return target;
}

// One code point at each boundary of the Unicode encodings' forms, written alone: the bytes iconv writes, its
// size answered beforehand, and nothing written after it.
TEST(VeconvTest, SingleCodePointsMatchIconv)
{
    const uint32_t codePoints[] = {0,       0x41,    0x7F,    0x80,     0xE9,    0xFF,   0x100,
                                   0x7FF,   0x800,   0x20AC,  0xD7FF,   0xE000,  0xFFFD, 0xFFFF,
                                   0x10000, 0x1F600, 0xFFFFF, 0x100000, 0x10FFFF};
    for (const int to : {VECONV_UTF8, VECONV_UTF16LE, VECONV_UTF16BE, VECONV_UTF32LE, VECONV_UTF32BE})
    {
        for (const uint32_t cp : codePoints)
        {
            SCOPED_TRACE(Name(to) + " U+" + std::to_string(cp));
            const Bytes expected = IconvCodePoint(cp, to);
            Bytes written(8, 0xEE);
            uint8_t* end = veconv_encode_code_point(to, cp, written.data());
            EXPECT_EQ(expected.size(), veconv_code_point_size(to, cp));
            ASSERT_EQ(expected.size(), static_cast<size_t>(end - written.data()));
            EXPECT_EQ(
                Hex(expected),
                Hex(Bytes(written.begin(), written.begin() + static_cast<std::ptrdiff_t>(expected.size()))));
            for (size_t i = expected.size(); i < written.size(); ++i)
                EXPECT_EQ(0xEE, written[i]) << i;
        }
    }
}

// The ASCII test of UTF-16 text (every unit in 1..0x7F) and its narrowing, at every length up to 40 (the
// four-unit steps below eight units, the eight-unit vectors and their overlapping last group from eight on):
// ASCII text passes and narrows to its low bytes, exactly its length written; one unit outside 1..0x7F at any
// place fails it, NUL, Latin-1 (0x80..0xFF, which a test of the wrong bit would pass), and wider units alike.
TEST(VeconvTest, Utf16AsciiTestAndNarrowingAtEveryPlace)
{
    const char16_t outside[] = {0x0000, 0x0080, 0x00A0, 0x00E9, 0x00FF, 0x0100, 0x017F, 0x07FF,
                                0x7F7F, 0x7FFF, 0x8000, 0x8041, 0xD800, 0xFF41, 0xFFFF};
    for (size_t length = 0; length <= 40; ++length)
    {
        SCOPED_TRACE("length " + std::to_string(length));
        std::u16string text;
        for (size_t i = 0; i < length; ++i)
            text += static_cast<char16_t>(1 + (i * 37) % 0x7F); // 0x01 .. 0x7F, both ends included
        EXPECT_TRUE(veconv_utf16_is_ascii(text.data(), length));
        Bytes narrowed(length + 8, 0xEE);
        veconv_utf16_narrow_ascii(text.data(), length, narrowed.data());
        for (size_t i = 0; i < length; ++i)
            EXPECT_EQ(static_cast<uint8_t>(text[i]), narrowed[i]) << i;
        for (size_t i = length; i < narrowed.size(); ++i)
            EXPECT_EQ(0xEE, narrowed[i]) << i;
        for (size_t place = 0; place < length; ++place)
        {
            for (const char16_t unit : outside)
            {
                std::u16string changed = text;
                changed[place] = unit;
                EXPECT_FALSE(veconv_utf16_is_ascii(changed.data(), length))
                    << "unit " << static_cast<unsigned>(unit) << " at " << place;
            }
        }
    }
}
} // namespace
} // namespace veconvTestFile
