// Fuzz target of the native-SQL rewriting. Input: one selector byte (bit 0: the calling application is
// "PowerPivot"), then UTF-8 text. The rewriting either refuses the text with "MalformedQueryErr" (or a
// CONVERT to an interval type it cannot give its meaning with "ConvertToIntervalErr") or ends
// with at most one rewrite per "{" and per "top" of the input and a result at most GetOutputLimit of the
// input; a text without "{" and "top" comes back unchanged; every literal, quoted identifier and comment of
// the result is one of the input's (or a quoted interval unit or type the rewriting writes itself); and the
// parameter markers keep their number and their order among the literals, identifiers and comments.

#include "DataEngine/PRNativeSql.h"
#include "Support/Exceptions/ErrorException.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace
{
using Velmo::Ravori::PRNativeSql;
using Velmo::Support::velmo_wstring;

// The quoted and comment tokens of a text and its parameter markers, in order: '...' with '', "..." with "",
// -- up to the line break, /* */, and "?" outside them.
std::vector<std::u16string> Tokens(const std::u16string& in_text)
{
    std::vector<std::u16string> tokens;
    const std::size_t n = in_text.size();
    std::size_t i = 0;
    while (i < n)
    {
        const char16_t c = in_text[i];
        std::size_t end = i + 1;
        if ((u'\'' == c) || (u'"' == c))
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
        else if ((u'-' == c) && ((i + 1) < n) && (u'-' == in_text[i + 1]))
        {
            end = in_text.find(u'\n', i);
            end = (std::u16string::npos == end) ? n : end;
        }
        else if ((u'/' == c) && ((i + 1) < n) && (u'*' == in_text[i + 1]))
        {
            end = in_text.find(u"*/", i + 2);
            end = (std::u16string::npos == end) ? n : end + 2;
        }
        else if (u'?' != c)
        {
            ++i;
            continue;
        }
        tokens.push_back(in_text.substr(i, end - i));
        i = end;
    }
    return tokens;
}

bool IsWrittenByRewrite(const std::u16string& in_token)
{
    if ((u"\"interval year to month\"" == in_token) || (u"\"interval day to second\"" == in_token))
        return true;
    if ((in_token.size() < 2) || (u'\'' != in_token.front()) || (u'\'' != in_token.back()))
        return false;
    for (std::size_t i = 1; (i + 1) < in_token.size(); ++i)
    {
        const char16_t c = in_token[i];
        if (!((u'_' == c) || ((c >= u'0') && (c <= u'9')) || ((c >= u'A') && (c <= u'Z')) ||
              ((c >= u'a') && (c <= u'z'))))
        {
            return false;
        }
    }
    return true;
}

[[noreturn]] void Fail(const char* in_property, const std::u16string& in_output)
{
    std::fprintf(stderr, "fuzz_native_sql: %s; result: %s\n", in_property,
                 velmo_wstring(in_output).GetAsUTF8().c_str());
    std::abort();
}

std::size_t CountTop(const std::u16string& in_text)
{
    std::size_t count = 0;
    for (std::size_t i = 0; (i + 3) <= in_text.size(); ++i)
    {
        if (((in_text[i] | 0x20) == u't') && ((in_text[i + 1] | 0x20) == u'o') &&
            ((in_text[i + 2] | 0x20) == u'p'))
            ++count;
    }
    return count;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    if (0 == in_size)
        return 0;
    const bool isPowerPivot = 0 != (in_data[0] & 1);
    const velmo_wstring sql = velmo_wstring::FromUTF8(reinterpret_cast<const char*>(in_data + 1),
                                                      static_cast<std::int32_t>(in_size - 1));
    const std::u16string input = sql.GetAsU16String();
    const velmo_wstring application(isPowerPivot ? u"PowerPivot" : u"app");

    std::u16string output;
    std::int32_t passes = 0;
    try
    {
        output = PRNativeSql::ConvertToNativeSql(sql, application, true, &passes).GetAsU16String();
    }
    catch (const Velmo::Support::ErrorException& e)
    {
        const std::u16string key = e.GetMessageKeyOrText().GetAsU16String();
        if ((u"MalformedQueryErr" != key) && (u"ConvertToIntervalErr" != key))
            std::abort();
        return 0;
    }
    catch (...)
    {
        std::abort();
    }

    std::size_t braces = 0;
    for (const char16_t c : input)
        braces += (u'{' == c) ? 1 : 0;
    const std::size_t tops = CountTop(input);
    if ((passes < 0) || (static_cast<std::size_t>(passes) > (braces + tops)))
        Fail("too many passes", output);
    if (output.size() > PRNativeSql::GetOutputLimit(input.size()))
        Fail("result too long", output);
    if (!isPowerPivot && (0 == braces) && (0 == tops) && (output != input))
        Fail("changed without an escape or TOP", output);

    const std::vector<std::u16string> before = Tokens(input);
    const std::multiset<std::u16string> inputTokens(before.begin(), before.end());
    const std::vector<std::u16string> after = Tokens(output);
    for (const std::u16string& token : after)
    {
        if ((0 == inputTokens.count(token)) && !IsWrittenByRewrite(token))
            Fail("a literal or comment changed", output);
    }
    // The order: markers among the tokens the rewriting can't write itself.
    const auto kept = [](const std::vector<std::u16string>& in_tokens)
    {
        std::vector<std::u16string> tokens;
        for (const std::u16string& token : in_tokens)
        {
            if ((u"?" == token) || !IsWrittenByRewrite(token))
                tokens.push_back(token);
        }
        return tokens;
    };
    if (kept(before) != kept(after))
        Fail("a parameter marker, literal or comment moved, was repeated or was dropped", output);
    return 0;
}
