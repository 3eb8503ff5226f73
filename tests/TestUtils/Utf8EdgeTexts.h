#pragma once
// UTF-8 texts at the edges of transcoding, as a server may send them: characters of one to four bytes (the
// last a surrogate pair in UTF-16), ill-formed sequences of every kind (cut at the end and inside the text,
// lone continuation bytes, overlong forms, encoded surrogates, code points past U+10FFFF, bytes that never
// occur), and runs long enough for the kernels' vector loops, with the odd character at their edges.

#include <string>
#include <vector>

namespace Velmo::TestUtils
{
struct Utf8EdgeText
{
    const char* m_name;
    std::string m_bytes;
};

inline std::vector<Utf8EdgeText> Utf8EdgeTexts()
{
    const std::string ascii32 = "abcdefghijklmnopqrstuvwxyz012345";
    // Two-byte (Cyrillic), three-byte (CJK) and four-byte (emoji) runs.
    std::string cyrillic;
    std::string cjk;
    std::string emoji;
    for (int i = 0; i < 12; ++i)
    {
        cyrillic += "\xD0\x96";
        cjk += "\xE4\xB8\x96";
        emoji += "\xF0\x9F\x98\x80";
    }
    return {
        {"empty", ""},
        {"ascii", "abc"},
        {"one to four bytes", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z"},
        {"surrogate pairs only", "\xF0\x9F\x98\x80\xF0\x90\x8D\x88\xF4\x8F\xBF\xBF"},
        {"a pair after one unit", "a\xF0\x9F\x98\x80"},
        {"four bytes cut at the end", "a\xF0\x9F\x98"},
        {"three bytes cut at the end", "ab\xE2\x82"},
        {"two bytes cut at the end", "x\xC3"},
        {"four bytes cut inside", "\xF0\x9F\x98z\xF0\x9F"},
        {"lone continuation bytes", "\x80z\xBF\xBF"},
        {"overlong forms", "\xC0\x80\xC1\xBF\xE0\x80\x80\xF0\x80\x80\x80"},
        {"encoded surrogates", "\xED\xA0\x80\xED\xBF\xBF"},
        {"past U+10FFFF", "\xF4\x90\x80\x80\xF5\x80"},
        {"bytes that never occur", "\xFF\xFE\xF8\x88\x80\x80\x80"},
        {"a pair at the end of an ASCII run", ascii32 + "\xF0\x9F\x98\x80"},
        {"ill-formed inside an ASCII run", ascii32.substr(0, 17) + "\xC3" + ascii32},
        {"two-byte run", cyrillic + "a" + cyrillic},
        {"three-byte run", cjk},
        {"four-byte run", emoji + ascii32},
        {"everything", ascii32 + cyrillic + "\xE0\x80" + cjk + emoji + "\xF0\x9F\x98" + ascii32},
    };
}
} // namespace Velmo::TestUtils
