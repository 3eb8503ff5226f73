#include "DataEngine/PRNativeSql.h"

#include "Core/PRConstants.h"
#include "Core/PRUtils.h"
#include "Support/Exceptions/ErrorException.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace Velmo::Ravori
{
using Support::velmo_wstring;
using Text = std::u16string;

namespace
{
constexpr std::size_t NPOS = Text::npos;

enum class LexState
{
    Code,
    LineComment,
    Other // inside a literal, a quoted identifier or a block comment
};

// One flag per code unit: 1 for SQL code, 0 inside '...' literals (with '' inside), "..." identifiers
// (with ""), -- comments up to the line break and /* */ comments. An unclosed one runs to the end.
struct Lexed
{
    std::vector<std::uint8_t> isCode;
    LexState endState = LexState::Code;

    bool IsCode(std::size_t in_pos) const { return (in_pos < isCode.size()) && (0 != isCode[in_pos]); }
};

Lexed Lex(std::u16string_view in_text)
{
    Lexed lexed;
    const std::size_t n = in_text.size();
    lexed.isCode.assign(n, 0);
    std::size_t i = 0;
    while (i < n)
    {
        const char16_t c = in_text[i];
        if ((u'\'' == c) || (u'"' == c))
        {
            std::size_t j = i + 1;
            bool isClosed = false;
            while (j < n)
            {
                if (in_text[j] == c)
                {
                    if (((j + 1) < n) && (in_text[j + 1] == c))
                    {
                        j += 2;
                        continue;
                    }
                    ++j;
                    isClosed = true;
                    break;
                }
                ++j;
            }
            if (!isClosed)
                lexed.endState = LexState::Other;
            i = j;
        }
        else if ((u'-' == c) && ((i + 1) < n) && (u'-' == in_text[i + 1]))
        {
            std::size_t j = i + 2;
            while ((j < n) && (u'\n' != in_text[j]))
                ++j;
            if (j == n)
                lexed.endState = LexState::LineComment;
            i = j;
        }
        else if ((u'/' == c) && ((i + 1) < n) && (u'*' == in_text[i + 1]))
        {
            std::size_t j = i + 2;
            while (((j + 1) < n) && !((u'*' == in_text[j]) && (u'/' == in_text[j + 1])))
                ++j;
            if ((j + 1) < n)
            {
                i = j + 2;
            }
            else
            {
                lexed.endState = LexState::Other;
                i = n;
            }
        }
        else
        {
            lexed.isCode[i] = 1;
            ++i;
        }
    }
    return lexed;
}

bool IsBlank(char16_t in_c)
{
    return u_isUWhiteSpace(in_c);
}

bool IsWordChar(char16_t in_c)
{
    return (u'_' == in_c) || u_isalnum(in_c);
}

char16_t AsciiLower(char16_t in_c)
{
    return ((in_c >= u'A') && (in_c <= u'Z')) ? static_cast<char16_t>(in_c + (u'a' - u'A')) : in_c;
}

bool EqualsNoCase(std::u16string_view in_left, std::u16string_view in_right)
{
    if (in_left.size() != in_right.size())
        return false;
    for (std::size_t i = 0; i < in_left.size(); ++i)
    {
        if (AsciiLower(in_left[i]) != AsciiLower(in_right[i]))
            return false;
    }
    return true;
}

// Trim of leading and trailing white space. A -- comment at the end keeps its blanks and the line break
// that ends it, so that it neither changes nor swallows what is appended after it.
Text TrimSql(std::u16string_view in_text)
{
    std::size_t begin = 0;
    std::size_t end = in_text.size();
    while ((begin < end) && IsBlank(in_text[begin]))
        ++begin;
    while ((end > begin) && IsBlank(in_text[end - 1]))
        --end;
    if ((end < in_text.size()) && (LexState::LineComment == Lex(in_text.substr(begin, end - begin)).endState))
    {
        const std::size_t lineEnd = in_text.find(u'\n', end);
        end = (std::u16string_view::npos == lineEnd) ? in_text.size() : (lineEnd + 1);
    }
    return Text(in_text.substr(begin, end - begin));
}

// Appends a piece, with a blank between when the junction would start a comment or join two quoted tokens.
void AppendSql(Text& io_text, std::u16string_view in_piece)
{
    if (!io_text.empty() && !in_piece.empty())
    {
        const char16_t last = io_text.back();
        const char16_t first = in_piece.front();
        if (((u'-' == last) && (u'-' == first)) || ((u'/' == last) && (u'*' == first)) ||
            (((u'\'' == last) || (u'"' == last)) && (first == last)))
        {
            io_text += u' ';
        }
    }
    io_text += in_piece;
}

Text Concat(std::initializer_list<std::u16string_view> in_pieces)
{
    Text result;
    for (const std::u16string_view piece : in_pieces)
        AppendSql(result, piece);
    return result;
}

std::size_t FindCode(std::u16string_view in_text, const Lexed& in_lexed, char16_t in_c, std::size_t in_from)
{
    for (std::size_t i = in_from; i < in_text.size(); ++i)
    {
        if ((in_text[i] == in_c) && in_lexed.IsCode(i))
            return i;
    }
    return NPOS;
}

[[noreturn]] void ThrowMalformed()
{
    throw Support::ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR, velmo_wstring(u"MalformedQueryErr"),
                                  std::vector<velmo_wstring>{velmo_wstring::GetEmptyString()});
}

void CheckGrowth(const Text& in_text, std::size_t in_limit)
{
    if (in_text.size() > in_limit)
        ThrowMalformed();
}

enum class EscapeKind
{
    None,
    Date,
    Time,
    Timestamp,
    Function
};

// The escape that opens at in_pos (a code "{"): "{", optional blanks, the keyword and a blank. out_inner
// is the position after the keyword.
EscapeKind EscapeAt(const Text& in_text, const Lexed& in_lexed, std::size_t in_pos, std::size_t& out_inner)
{
    if ((u'{' != in_text[in_pos]) || !in_lexed.IsCode(in_pos))
        return EscapeKind::None;
    std::size_t j = in_pos + 1;
    while ((j < in_text.size()) && in_lexed.IsCode(j) && IsBlank(in_text[j]))
        ++j;
    struct Keyword
    {
        std::u16string_view text;
        EscapeKind kind;
    };
    static constexpr std::array<Keyword, 4> KEYWORDS = {{{u"ts", EscapeKind::Timestamp},
                                                         {u"t", EscapeKind::Time},
                                                         {u"d", EscapeKind::Date},
                                                         {u"fn", EscapeKind::Function}}};
    const std::u16string_view rest = std::u16string_view(in_text).substr(j);
    for (const Keyword& keyword : KEYWORDS)
    {
        const std::size_t end = j + keyword.text.size();
        if ((rest.substr(0, keyword.text.size()) == keyword.text) && (end < in_text.size()) &&
            in_lexed.IsCode(end) && IsBlank(in_text[end]))
        {
            out_inner = end;
            return keyword.kind;
        }
    }
    return EscapeKind::None;
}

// Steps for date, timestamp and time literals: R = Trim(R[0, f)) + " DATE " + Trim(inside) + R[g + 1, end).
void ConvertLiteralEscapes(Text& io_text, EscapeKind in_kind, std::u16string_view in_keyword,
                           std::size_t in_limit, std::int32_t& io_passes)
{
    std::size_t from = 0;
    for (;;)
    {
        const Lexed lexed = Lex(io_text);
        std::size_t open = NPOS;
        std::size_t inner = 0;
        for (std::size_t i = FindCode(io_text, lexed, u'{', from); NPOS != i;
             i = FindCode(io_text, lexed, u'{', i + 1))
        {
            if (in_kind == EscapeAt(io_text, lexed, i, inner))
            {
                open = i;
                break;
            }
        }
        if (NPOS == open)
            return;
        const std::size_t close = FindCode(io_text, lexed, u'}', inner);
        if (NPOS == close)
            return; // unclosed: the text from the marker on stays as written
        const std::u16string_view view(io_text);
        Text result = TrimSql(view.substr(0, open));
        from = result.size();
        result += in_keyword;
        AppendSql(result, TrimSql(view.substr(inner, close - inner)));
        AppendSql(result, view.substr(close + 1));
        io_text = std::move(result);
        ++io_passes;
        CheckGrowth(io_text, in_limit);
    }
}

// The name of a call text: Trim(text up to its first code "("), all of it without one.
std::u16string_view FunctionName(const Text& in_function, const Lexed& in_lexed, std::size_t& out_paren)
{
    out_paren = FindCode(in_function, in_lexed, u'(', 0);
    std::u16string_view name(in_function);
    if (NPOS != out_paren)
        name = name.substr(0, out_paren);
    while (!name.empty() && IsBlank(name.front()))
        name.remove_prefix(1);
    while (!name.empty() && IsBlank(name.back()))
        name.remove_suffix(1);
    return name;
}

// The two arguments of a call text "name(a, b)"; false when it has no separating comma or does not end
// with its closing parenthesis.
bool SplitTwoArguments(const Text& in_function, Text& out_first, Text& out_second)
{
    const Lexed lexed = Lex(in_function);
    std::size_t paren = NPOS;
    FunctionName(in_function, lexed, paren);
    if ((NPOS == paren) || in_function.empty() || (u')' != in_function.back()) ||
        !lexed.IsCode(in_function.size() - 1))
    {
        return false;
    }
    const Text call = in_function.substr(paren);
    const std::size_t comma = PRNativeSql::FindArgumentComma(call);
    if (NPOS == comma)
        return false;
    const std::u16string_view view(call);
    out_first = TrimSql(view.substr(1, comma - 1));
    out_second = TrimSql(view.substr(comma + 1, call.size() - comma - 2));
    return true;
}

// Commas of a call text with the count of code "(" and ")" on each side of it.
struct CommaSplit
{
    std::size_t position;
    bool isTopLevel;
};

std::vector<CommaSplit> ArgumentCommas(const Text& in_call)
{
    const Lexed lexed = Lex(in_call);
    std::int64_t totalOpen = 0;
    std::int64_t totalClose = 0;
    for (std::size_t i = 0; i < in_call.size(); ++i)
    {
        if (lexed.IsCode(i))
        {
            totalOpen += (u'(' == in_call[i]) ? 1 : 0;
            totalClose += (u')' == in_call[i]) ? 1 : 0;
        }
    }
    std::vector<CommaSplit> commas;
    std::int64_t leftOpen = 0;
    std::int64_t leftClose = 0;
    for (std::size_t i = 0; i < in_call.size(); ++i)
    {
        if (!lexed.IsCode(i))
            continue;
        if (u'(' == in_call[i])
            ++leftOpen;
        else if (u')' == in_call[i])
            ++leftClose;
        else if (u',' == in_call[i])
        {
            const bool isTopLevel =
                ((leftOpen - leftClose) == 1) && (((totalClose - leftClose) - (totalOpen - leftOpen)) == 1);
            commas.push_back({i, isTopLevel});
        }
    }
    return commas;
}

// TOP n right after SELECT [DISTINCT|ALL]: in_at is the blank before "top".
bool IsTopKeyword(const Text& in_text, const Lexed& in_lexed, std::size_t in_at)
{
    if ((in_at + 5) > in_text.size())
        return false;
    for (std::size_t i = in_at; i < (in_at + 5); ++i)
    {
        if (!in_lexed.IsCode(i))
            return false;
    }
    if ((u' ' != in_text[in_at]) || (u' ' != in_text[in_at + 4]) ||
        !EqualsNoCase(std::u16string_view(in_text).substr(in_at + 1, 3), u"top"))
    {
        return false;
    }
    // The word before, skipping blanks; DISTINCT or ALL must follow SELECT in turn.
    auto wordBefore = [&](std::size_t in_end, std::size_t& out_start)
    {
        std::size_t end = in_end;
        while ((end > 0) && in_lexed.IsCode(end - 1) && IsBlank(in_text[end - 1]))
            --end;
        std::size_t start = end;
        while ((start > 0) && in_lexed.IsCode(start - 1) && IsWordChar(in_text[start - 1]))
            --start;
        out_start = start;
        return std::u16string_view(in_text).substr(start, end - start);
    };
    std::size_t start = 0;
    const std::u16string_view word = wordBefore(in_at, start);
    if (EqualsNoCase(word, u"select"))
        return true;
    if (EqualsNoCase(word, u"distinct") || EqualsNoCase(word, u"all"))
        return EqualsNoCase(wordBefore(start, start), u"select");
    return false;
}

// R[0, g) + (" * " or " ") + the rest with " LIMIT n" at the end of the query or of its subquery.
Text ConvertTopToLimit(const Text& in_text, const Lexed& in_lexed, std::u16string_view in_count,
                       std::size_t in_at, std::size_t in_rest)
{
    const std::u16string_view view(in_text);
    Text result(view.substr(0, in_at));
    const Text rest = TrimSql(view.substr(in_rest));
    const bool hasNoSelectList =
        (rest.size() >= 5) && EqualsNoCase(std::u16string_view(rest).substr(0, 5), u"from ");
    result += hasNoSelectList ? u" * " : u" ";

    // The innermost "(" still open at the TOP: the TOP sits in that subquery, which ends at its ")".
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < in_at; ++i)
    {
        if (!in_lexed.IsCode(i))
            continue;
        if (u'(' == in_text[i])
            open.push_back(i);
        else if ((u')' == in_text[i]) && !open.empty())
            open.pop_back();
    }
    if (!open.empty())
    {
        std::int64_t depth = 1;
        for (std::size_t m = in_rest; m < in_text.size(); ++m)
        {
            if (!in_lexed.IsCode(m))
                continue;
            depth += (u'(' == in_text[m]) ? 1 : ((u')' == in_text[m]) ? -1 : 0);
            if (0 == depth)
            {
                AppendSql(result, view.substr(in_rest, m - in_rest));
                result += u" LIMIT ";
                result += in_count;
                result += view.substr(m);
                return result;
            }
        }
        ThrowMalformed();
    }
    AppendSql(result, view.substr(in_rest));
    if (LexState::LineComment == in_lexed.endState)
        result += u'\n';
    result += u" LIMIT ";
    result += in_count;
    return result;
}

void ConvertTop(Text& io_text, std::size_t in_limit, std::int32_t& io_passes)
{
    std::size_t from = 0;
    for (;;)
    {
        const Lexed lexed = Lex(io_text);
        // Nothing can be appended to a text that ends inside a literal or block comment.
        if (LexState::Other == lexed.endState)
            return;
        std::size_t at = NPOS;
        std::size_t countEnd = NPOS;
        for (std::size_t g = FindCode(io_text, lexed, u' ', from); NPOS != g;
             g = FindCode(io_text, lexed, u' ', g + 1))
        {
            if (!IsTopKeyword(io_text, lexed, g))
                continue;
            const std::size_t o = FindCode(io_text, lexed, u' ', g + 5);
            if (NPOS == o)
                continue;
            const Text count = TrimSql(std::u16string_view(io_text).substr(g + 5, o - (g + 5)));
            const bool isNumber =
                !count.empty() &&
                std::all_of(count.begin(), count.end(), [](char16_t in_c) { return 0 != u_isdigit(in_c); });
            if (!isNumber)
                continue;
            at = g;
            countEnd = o;
            break;
        }
        if (NPOS == at)
            return;
        const Text count = TrimSql(std::u16string_view(io_text).substr(at + 5, countEnd - (at + 5)));
        io_text = ConvertTopToLimit(io_text, lexed, count, at, countEnd + 1);
        from = at;
        ++io_passes;
        CheckGrowth(io_text, in_limit);
    }
}

// "SELECT [x].* FROM [y]" anywhere in the text. The same language as
// SELECT(\s)+(\[(.*)\](\.)?)+\*(\s)+FROM(\s)+(\[(.*)\](\.)?)+ : since "." takes any character of a line,
// one bracketed group matches whatever a run of them does, and without the nested repetition the search
// cannot backtrack exponentially.
constexpr char16_t POWERPIVOT_PATTERN[] = u"SELECT\\s+\\[.*\\]\\.?\\*\\s+FROM\\s+\\[.*\\]";

// Removes every "[" and "]" of the code; the pieces around a removed bracket are joined as AppendSql does.
void RemoveBrackets(Text& io_text)
{
    const Lexed lexed = Lex(io_text);
    const std::u16string_view view(io_text);
    Text result;
    result.reserve(io_text.size());
    std::size_t start = 0;
    for (std::size_t i = 0; i <= io_text.size(); ++i)
    {
        if ((i == io_text.size()) || (lexed.IsCode(i) && ((u'[' == io_text[i]) || (u']' == io_text[i]))))
        {
            AppendSql(result, view.substr(start, i - start));
            start = i + 1;
        }
    }
    io_text = std::move(result);
}
} // namespace

velmo_wstring PRNativeSql::ConvertToNativeSql(const velmo_wstring& in_sql,
                                              const velmo_wstring& in_applicationName,
                                              std::int32_t* out_passes)
{
    std::int32_t passes = 0;
    if (nullptr != out_passes)
        *out_passes = 0;
    if (in_sql.IsNull())
        return in_sql;
    Text text = in_sql.GetAsU16String();
    const std::size_t limit = GetOutputLimit(text.size());

    if (!in_applicationName.IsNull() && (velmo_wstring(u"PowerPivot") == in_applicationName))
    {
        std::int32_t start = 0;
        std::int32_t length = 0;
        if (in_sql.RegexMatch(velmo_wstring(POWERPIVOT_PATTERN), start, length))
            RemoveBrackets(text);
    }

    ConvertLiteralEscapes(text, EscapeKind::Date, u" DATE ", limit, passes);
    ConvertLiteralEscapes(text, EscapeKind::Timestamp, u" TIMESTAMP ", limit, passes);
    ConvertLiteralEscapes(text, EscapeKind::Time, u" TIME ", limit, passes);

    std::size_t escapeLimit = text.size();
    while (ConvertFunctionEscape(text, escapeLimit))
    {
        ++passes;
        CheckGrowth(text, limit);
    }

    ConvertTop(text, limit, passes);
    if (nullptr != out_passes)
        *out_passes = passes;
    return velmo_wstring(text);
}

velmo_wstring PRNativeSql::ToNativeSqlText(const velmo_wstring& in_sql,
                                           const velmo_wstring& in_callingAppName)
{
    const std::string narrow = in_sql.GetAsUTF8();
    std::size_t position = 0;
    while ((position < narrow.size()) &&
           ((' ' == narrow[position]) || ('\t' == narrow[position]) || ('\n' == narrow[position]) ||
            ('\r' == narrow[position]) || ('\v' == narrow[position]) || ('\f' == narrow[position])))
    {
        ++position;
    }
    PRUtils::SkipToLetter(narrow, position);

    // One trailing ";", with any blanks after it; a text of one character is never cut.
    const Text wide = in_sql.GetAsU16String();
    std::size_t cut = wide.size();
    for (std::size_t i = wide.size(); i > 1; --i)
    {
        const char16_t c = wide[i - 1];
        if (u';' == c)
        {
            cut = i - 1;
            break;
        }
        if (u' ' != c)
            break;
    }
    const velmo_wstring kept(wide.substr(0, cut));
    const std::string_view head = std::string_view(narrow).substr(position);
    const bool isSelect = (head.size() >= 6) && EqualsNoCase(Text(head.begin(), head.begin() + 6), u"select");
    if (!isSelect)
        return kept;
    return ConvertToNativeSql(kept, in_callingAppName);
}

bool PRNativeSql::ConvertFunctionEscape(Text& io_text, std::size_t& io_limit)
{
    const Lexed lexed = Lex(io_text);
    std::size_t limit = std::min(io_limit, io_text.size());
    while (limit > 0)
    {
        // The last function escape before the limit.
        std::size_t open = NPOS;
        std::size_t inner = 0;
        for (std::size_t i = limit; i > 0; --i)
        {
            if (EscapeKind::Function == EscapeAt(io_text, lexed, i - 1, inner))
            {
                open = i - 1;
                break;
            }
        }
        if (NPOS == open)
        {
            io_limit = 0;
            return false;
        }
        const std::size_t close = FindCode(io_text, lexed, u'}', inner);
        if (NPOS == close)
        {
            limit = open; // unclosed: it and everything after it stay as written
            continue;
        }
        const std::u16string_view view(io_text);
        Text result(view.substr(0, open));
        if ((open > 0) && (u',' == io_text[open - 1]))
            result += u' ';
        AppendSql(result, MapScalarFunction(TrimSql(view.substr(inner, close - inner))));
        AppendSql(result, view.substr(close + 1));
        // The limit moves with the text after the rewritten escape.
        io_limit = (limit + result.size()) - io_text.size();
        io_text = std::move(result);
        return true;
    }
    io_limit = 0;
    return false;
}

Text PRNativeSql::MapScalarFunction(const Text& in_function)
{
    const Lexed lexed = Lex(in_function);
    std::size_t paren = NPOS;
    const std::u16string_view name = FunctionName(in_function, lexed, paren);
    const std::u16string_view args =
        (NPOS == paren) ? std::u16string_view() : std::u16string_view(in_function).substr(paren);

    struct Renamed
    {
        std::u16string_view odbc;
        std::u16string_view trino;
        bool keepsArguments;
    };
    static constexpr std::array<Renamed, 13> RENAMED = {{{u"CHAR", u"CHR", true},
                                                         {u"LCASE", u"LOWER", true},
                                                         {u"SUBSTRING", u"SUBSTR", true},
                                                         {u"UCASE", u"UPPER", true},
                                                         {u"LOG", u"LN", true},
                                                         {u"CURDATE", u"CURRENT_DATE", false},
                                                         {u"CURRENT_DATE", u"CURRENT_DATE", false},
                                                         {u"CURTIME", u"CURRENT_TIME", false},
                                                         {u"CURRENT_TIME", u"CURRENT_TIME", false},
                                                         {u"CURRENT_TIMESTAMP", u"CURRENT_TIMESTAMP", false},
                                                         {u"DAYOFMONTH", u"DAY_OF_MONTH", true},
                                                         {u"DAYOFYEAR", u"DAY_OF_YEAR", true},
                                                         {u"DAYOFWEEK", u"DAY_OF_WEEK", true}}};
    struct Converted
    {
        std::u16string_view odbc;
        Text (*convert)(const Text&);
    };
    static constexpr std::array<Converted, 7> CONVERTED = {
        {{u"LEFT", &PRNativeSql::ConvertLeft},
         {u"LOCATE", &PRNativeSql::ConvertLocate},
         {u"RIGHT", &PRNativeSql::ConvertRight},
         {u"TIMESTAMPDIFF", &PRNativeSql::ConvertTimestampDiff},
         {u"TIMESTAMPADD", &PRNativeSql::ConvertTimestampAdd},
         {u"IFNULL", &PRNativeSql::ConvertIfNull},
         {u"CONVERT", &PRNativeSql::ConvertConvertFunction}}};

    for (const Renamed& row : RENAMED)
    {
        if (!EqualsNoCase(name, row.odbc))
            continue;
        if (!row.keepsArguments)
            return Text(row.trino);
        if (EqualsNoCase(name, u"DAYOFWEEK"))
        {
            // Trino numbers the days Monday 1 to Sunday 7, ODBC Sunday 1 to Saturday 7.
            const Text day = Concat({row.trino, args});
            return Concat({u"CASE ", day, u" WHEN 7 THEN 1 ELSE ", day, u" + 1 END"});
        }
        return Concat({row.trino, args});
    }
    for (const Converted& row : CONVERTED)
    {
        if (EqualsNoCase(name, row.odbc))
            return row.convert(in_function);
    }
    return in_function;
}

Text PRNativeSql::ConvertIfNull(const Text& in_function)
{
    Text first;
    Text second;
    if (!SplitTwoArguments(in_function, first, second))
        return in_function;
    return Concat({u"IF(", first, u" IS NULL, ", second, u", ", first, u")"});
}

Text PRNativeSql::ConvertLeft(const Text& in_function)
{
    Text first;
    Text second;
    if (!SplitTwoArguments(in_function, first, second))
        return in_function;
    return Concat({u"SUBSTR(", first, u", 1, ", second, u")"});
}

Text PRNativeSql::ConvertRight(const Text& in_function)
{
    Text first;
    Text second;
    if (!SplitTwoArguments(in_function, first, second))
        return in_function;
    return Concat({u"SUBSTR(", first, u", -(", second, u"))"});
}

Text PRNativeSql::ConvertLocate(const Text& in_function)
{
    const Lexed lexed = Lex(in_function);
    std::size_t paren = NPOS;
    FunctionName(in_function, lexed, paren);
    if ((NPOS == paren) || (2 != CountArguments(in_function.substr(paren))))
        return in_function;
    Text needle;
    Text haystack;
    if (!SplitTwoArguments(in_function, needle, haystack))
        return in_function;
    return Concat({u"STRPOS(", haystack, u", ", needle, u")"});
}

Text PRNativeSql::ConvertConvertFunction(const Text& in_function)
{
    const Lexed lexed = Lex(in_function);
    std::size_t paren = NPOS;
    FunctionName(in_function, lexed, paren);
    if ((NPOS == paren) || (u')' != in_function.back()) || !lexed.IsCode(in_function.size() - 1))
        return in_function;
    const Text call = in_function.substr(paren);
    const Lexed callLexed = Lex(call);
    std::size_t comma = NPOS;
    for (std::size_t i = call.size(); i > 0; --i)
    {
        if ((u',' == call[i - 1]) && callLexed.IsCode(i - 1))
        {
            comma = i - 1;
            break;
        }
    }
    if (NPOS == comma)
        return in_function;
    const std::u16string_view view(call);
    const Text type = MapConvertType(TrimSql(view.substr(comma + 1, call.size() - comma - 2)));
    return Concat({u"CAST", view.substr(0, comma), u" AS ", type, u" )"});
}

namespace
{
// "DATE_ADD(" or "DATE_DIFF(" + the quoted unit + the call from its first comma on. The unit is quoted
// only when it is a keyword; any other text leaves the call as written.
Text ConvertTimestampFunction(const Text& in_function, std::u16string_view in_trinoName)
{
    const Lexed lexed = Lex(in_function);
    std::size_t paren = NPOS;
    FunctionName(in_function, lexed, paren);
    if (NPOS == paren)
        return in_function;
    const std::size_t comma = FindCode(in_function, lexed, u',', paren);
    if (NPOS == comma)
        return in_function;
    const Text unit = PRNativeSql::MapTimestampInterval(
        TrimSql(std::u16string_view(in_function).substr(paren + 1, comma - paren - 1)));
    if (unit.empty() || !std::all_of(unit.begin(), unit.end(),
                                     [](char16_t in_c)
                                     { return (u'_' == in_c) || ((in_c < 0x80) && (0 != u_isalnum(in_c))); }))
    {
        return in_function;
    }
    Text result(in_trinoName);
    result += u'\'';
    result += unit;
    result += u'\'';
    result += std::u16string_view(in_function).substr(comma);
    return result;
}
} // namespace

Text PRNativeSql::ConvertTimestampAdd(const Text& in_function)
{
    return ConvertTimestampFunction(in_function, u"DATE_ADD(");
}

Text PRNativeSql::ConvertTimestampDiff(const Text& in_function)
{
    return ConvertTimestampFunction(in_function, u"DATE_DIFF(");
}

Text PRNativeSql::MapConvertType(const Text& in_keyword)
{
    static constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 21> TYPES = {{
        {u"SQL_BIT", u"boolean"},
        {u"SQL_BIGINT", u"bigint"},
        {u"SQL_INTEGER", u"integer"},
        {u"SQL_SMALLINT", u"smallint"},
        {u"SQL_TINYINT", u"tinyint"},
        {u"SQL_DECIMAL", u"decimal"},
        {u"SQL_DOUBLE", u"double"},
        {u"SQL_FLOAT", u"float"},
        {u"SQL_DATE", u"date"},
        {u"SQL_TIME", u"time"},
        {u"SQL_TIMESTAMP", u"timestamp"},
        {u"SQL_INTERVAL_YEAR_TO_MONTH", u"\"interval year to month\""},
        {u"SQL_INTERVAL_DAY_TO_SECOND", u"\"interval day to second\""},
        {u"SQL_VARBINARY", u"varbinary"},
        {u"SQL_BINARY", u"varbinary"},
        {u"SQL_VARCHAR", u"varchar"},
        {u"SQL_WVARCHAR", u"varchar"},
        {u"SQL_LONGVARCHAR", u"varchar"},
        {u"SQL_WLONGVARCHAR", u"varchar"},
        {u"SQL_CHAR", u"char"},
        {u"SQL_WCHAR", u"char"},
    }};
    for (const auto& row : TYPES)
    {
        if (EqualsNoCase(in_keyword, row.first))
            return Text(row.second);
    }
    return in_keyword;
}

Text PRNativeSql::MapTimestampInterval(const Text& in_keyword)
{
    static constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 9> UNITS = {{
        {u"SQL_TSI_FRAC_SECOND", u"millisecond"},
        {u"SQL_TSI_SECOND", u"second"},
        {u"SQL_TSI_MINUTE", u"minute"},
        {u"SQL_TSI_HOUR", u"hour"},
        {u"SQL_TSI_DAY", u"day"},
        {u"SQL_TSI_WEEK", u"week"},
        {u"SQL_TSI_MONTH", u"month"},
        {u"SQL_TSI_QUARTER", u"quarter"},
        {u"SQL_TSI_YEAR", u"year"},
    }};
    for (const auto& row : UNITS)
    {
        if (EqualsNoCase(in_keyword, row.first))
            return Text(row.second);
    }
    return in_keyword;
}

std::int32_t PRNativeSql::CountArguments(const Text& in_call)
{
    std::int32_t count = 1;
    for (const CommaSplit& comma : ArgumentCommas(in_call))
        count += comma.isTopLevel ? 1 : 0;
    return count;
}

std::size_t PRNativeSql::FindArgumentComma(const Text& in_call)
{
    const std::vector<CommaSplit> commas = ArgumentCommas(in_call);
    if (commas.empty())
        return NPOS;
    for (const CommaSplit& comma : commas)
    {
        if (comma.isTopLevel)
            return comma.position;
    }
    return commas.back().position;
}
} // namespace Velmo::Ravori
