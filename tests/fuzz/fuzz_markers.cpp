// Fuzz target of the parameter markers of a statement text. Input: one selector byte, then the text. Every
// marker found is a "?" of the text, in increasing order; writing values in their place (the selector picks,
// per marker, one of a few literals: a negative number, a quoted text holding "?", NULL, a binary literal)
// leaves every literal, quoted identifier and comment of the text as it was and adds exactly the quoted
// literals written: no value joins a neighbour (a "-" before "-5" would begin a comment), and the result
// has no marker left.

#include "DataEngine/PRQueryExecutor.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace
{
using Velmo::Ravori::PRQueryExecutor;

// The quoted and comment tokens of a text: '...' with '', "..." with "", `...` with ``, -- up to the line
// break, /* */.
std::multiset<std::string> QuotedTokens(const std::string& in_text)
{
    std::multiset<std::string> tokens;
    const std::size_t n = in_text.size();
    std::size_t i = 0;
    while (i < n)
    {
        const char c = in_text[i];
        std::size_t end = i + 1;
        if (('\'' == c) || ('"' == c) || ('`' == c))
        {
            while (end < n)
            {
                if (in_text[end] != c)
                    ++end;
                else if (((end + 1) < n) && (in_text[end + 1] == c))
                    end += 2;
                else
                {
                    ++end;
                    break;
                }
            }
        }
        else if (('-' == c) && ((i + 1) < n) && ('-' == in_text[i + 1]))
        {
            end = in_text.find('\n', i);
            end = (std::string::npos == end) ? n : end;
        }
        else if (('/' == c) && ((i + 1) < n) && ('*' == in_text[i + 1]))
        {
            end = in_text.find("*/", i + 2);
            end = (std::string::npos == end) ? n : end + 2;
        }
        else
        {
            ++i;
            continue;
        }
        tokens.insert(in_text.substr(i, end - i));
        i = end;
    }
    return tokens;
}

[[noreturn]] void Fail(const char* in_property, const std::string& in_text)
{
    std::fprintf(stderr, "fuzz_markers: %s; text: %s\n", in_property, in_text.c_str());
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    if ((0 == in_size) || (in_size > 4096))
        return 0;
    const std::uint8_t selector = in_data[0];
    const std::string text(reinterpret_cast<const char*>(in_data + 1), in_size - 1);
    const std::vector<std::size_t> markers = PRQueryExecutor::FindParameterMarkers(text);
    for (std::size_t index = 0; index < markers.size(); ++index)
    {
        if ((markers[index] >= text.size()) || ('?' != text[markers[index]]) ||
            ((index > 0) && (markers[index] <= markers[index - 1])))
            Fail("a marker that is no question mark, or out of order", text);
    }
    static const char* const LITERALS[] = {"-5", "'x?'", "NULL", "X'00'"};
    std::vector<std::string> literals;
    std::multiset<std::string> expected = QuotedTokens(text);
    std::size_t longest = text.size();
    for (std::size_t index = 0; index < markers.size(); ++index)
    {
        literals.emplace_back(LITERALS[(selector + index) % 4]);
        for (const std::string& token : QuotedTokens(literals.back()))
            expected.insert(token);
        longest += literals.back().size() + 2;
    }
    const std::string result = PRQueryExecutor::ReplaceParameterMarkers(text, markers, literals);
    if (result.size() > longest)
        Fail("result too long", result);
    if (QuotedTokens(result) != expected)
        Fail("literals, identifiers or comments changed", result);
    if (!PRQueryExecutor::FindParameterMarkers(result).empty())
        Fail("a marker left", result);
    return 0;
}
