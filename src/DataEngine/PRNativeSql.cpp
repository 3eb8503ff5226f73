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

// Appends a piece, with a blank between when the junction would join two words, start a comment or join two
// quoted tokens.
void AppendSql(Text& io_text, std::u16string_view in_piece)
{
    if (!io_text.empty() && !in_piece.empty())
    {
        const char16_t last = io_text.back();
        const char16_t first = in_piece.front();
        if ((IsWordChar(last) && IsWordChar(first)) || ((u'-' == last) && (u'-' == first)) ||
            ((u'/' == last) && (u'*' == first)) || (((u'\'' == last) || (u'"' == last)) && (first == last)))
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

// The top-level arguments of a call text "name(a, b, ...)", trimmed; false when it has no "(" or does not end
// with its closing parenthesis.
bool SplitArguments(const Text& in_function, std::vector<Text>& out_arguments)
{
    out_arguments.clear();
    const Lexed lexed = Lex(in_function);
    std::size_t paren = NPOS;
    FunctionName(in_function, lexed, paren);
    if ((NPOS == paren) || in_function.empty() || (u')' != in_function.back()) ||
        !lexed.IsCode(in_function.size() - 1))
    {
        return false;
    }
    const Text call = in_function.substr(paren);
    const std::u16string_view view(call);
    std::size_t start = 1;
    for (const CommaSplit& comma : ArgumentCommas(call))
    {
        if (!comma.isTopLevel)
            continue;
        out_arguments.push_back(TrimSql(view.substr(start, comma.position - start)));
        start = comma.position + 1;
    }
    out_arguments.push_back(TrimSql(view.substr(start, call.size() - 1 - start)));
    return true;
}

enum class EscapeKind
{
    None,
    Date,
    Time,
    Timestamp,
    Function,
    OuterJoin,
    LikeEscape,
    Interval,
    Guid
};

// The escape that opens at in_pos (a code "{"): "{", optional blanks, the keyword in any case, then a blank
// (or, for the kinds whose inside starts with a literal, its quote). out_inner is the position after the
// keyword.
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
        bool mayTouchLiteral;
    };
    static constexpr std::array<Keyword, 8> KEYWORDS = {{{u"ts", EscapeKind::Timestamp, true},
                                                         {u"t", EscapeKind::Time, true},
                                                         {u"d", EscapeKind::Date, true},
                                                         {u"fn", EscapeKind::Function, false},
                                                         {u"oj", EscapeKind::OuterJoin, false},
                                                         {u"escape", EscapeKind::LikeEscape, true},
                                                         {u"interval", EscapeKind::Interval, true},
                                                         {u"guid", EscapeKind::Guid, true}}};
    const std::u16string_view rest = std::u16string_view(in_text).substr(j);
    for (const Keyword& keyword : KEYWORDS)
    {
        const std::size_t end = j + keyword.text.size();
        if ((end >= in_text.size()) || !EqualsNoCase(rest.substr(0, keyword.text.size()), keyword.text))
            continue;
        const bool isBlankAfter = in_lexed.IsCode(end) && IsBlank(in_text[end]);
        if (isBlankAfter || (keyword.mayTouchLiteral && (u'\'' == in_text[end])))
        {
            out_inner = end;
            return keyword.kind;
        }
    }
    return EscapeKind::None;
}

// An ODBC interval literal's inside in Trino form: the leading precisions of its fields ("DAY(3)",
// "SECOND(2, 4)"), which Trino's qualifiers do not take, are dropped.
Text ConvertIntervalEscape(const Text& in_inside)
{
    const Lexed lexed = Lex(in_inside);
    Text result;
    std::size_t i = 0;
    while (i < in_inside.size())
    {
        if ((u'(' == in_inside[i]) && lexed.IsCode(i))
        {
            const std::size_t close = FindCode(in_inside, lexed, u')', i);
            std::size_t word = result.size();
            while ((word > 0) && IsWordChar(result[word - 1]))
                --word;
            static constexpr std::array<std::u16string_view, 6> FIELDS = {
                {u"year", u"month", u"day", u"hour", u"minute", u"second"}};
            const std::u16string_view before = std::u16string_view(result).substr(word);
            const bool isField =
                std::any_of(FIELDS.begin(), FIELDS.end(),
                            [&](std::u16string_view in_field) { return EqualsNoCase(before, in_field); });
            if (isField && (NPOS != close))
            {
                i = close + 1;
                continue;
            }
        }
        result += in_inside[i];
        ++i;
    }
    return result;
}

// The Trino text of one escape, given its inside with the escapes nested in it already rewritten.
Text ConvertEscape(EscapeKind in_kind, const Text& in_inside)
{
    const Text inside = TrimSql(in_inside);
    switch (in_kind)
    {
    case EscapeKind::Date:
        return Concat({u"DATE ", inside});
    case EscapeKind::Time:
        return Concat({u"TIME ", inside});
    case EscapeKind::Timestamp:
        return Concat({u"TIMESTAMP ", inside});
    case EscapeKind::Guid:
        return Concat({u"UUID ", inside});
    case EscapeKind::LikeEscape:
        return Concat({u"ESCAPE ", inside});
    case EscapeKind::Interval:
        return Concat({u"INTERVAL ", ConvertIntervalEscape(inside)});
    case EscapeKind::OuterJoin:
        return inside;
    case EscapeKind::Function:
        return PRNativeSql::MapScalarFunction(inside);
    case EscapeKind::None:
        break;
    }
    return inside;
}

// One open escape while the text is read: where its marker starts and ends in the input, and its inside
// as rewritten so far.
struct EscapeFrame
{
    EscapeKind kind;
    std::size_t open;
    std::size_t inner;
    Text inside;
    bool isSeparatorChecked = true; // false right after a rewritten escape was appended to inside
};

// Appends one character of the input, with a blank first when it would join the escape just rewritten
// into one token with it.
void AppendInput(EscapeFrame& io_frame, char16_t in_c)
{
    if (!io_frame.isSeparatorChecked)
    {
        io_frame.isSeparatorChecked = true;
        AppendSql(io_frame.inside, std::u16string_view(&in_c, 1));
        return;
    }
    io_frame.inside += in_c;
}

// Rewrites every closed escape of the text in one reading, nested ones from the inside out. A rewritten
// escape is never read again, so every rewrite uses up one "{" of the input; an escape without its "}"
// stays as written from its marker on (with the escapes inside it rewritten).
Text ConvertEscapes(const Text& in_text, std::size_t in_limit, std::int32_t& io_passes)
{
    const Lexed lexed = Lex(in_text);
    std::vector<EscapeFrame> frames;
    frames.push_back({EscapeKind::None, 0, 0, Text()});
    std::size_t i = 0;
    while (i < in_text.size())
    {
        const char16_t c = in_text[i];
        std::size_t inner = 0;
        if ((u'{' == c) && lexed.IsCode(i))
        {
            const EscapeKind kind = EscapeAt(in_text, lexed, i, inner);
            if (EscapeKind::None != kind)
            {
                frames.push_back({kind, i, inner, Text()});
                i = inner;
                continue;
            }
        }
        else if ((u'}' == c) && lexed.IsCode(i) && (frames.size() > 1))
        {
            EscapeFrame closed = std::move(frames.back());
            frames.pop_back();
            Text& outer = frames.back().inside;
            const Text replacement = ConvertEscape(closed.kind, closed.inside);
            if ((EscapeKind::Date == closed.kind) || (EscapeKind::Time == closed.kind) ||
                (EscapeKind::Timestamp == closed.kind))
            {
                // The blanks before a literal escape collapse into one (a line break that ends a comment
                // stays).
                while (!outer.empty() && IsBlank(outer.back()) && (u'\n' != outer.back()))
                    outer.pop_back();
                outer += u' ';
            }
            else if (!outer.empty() && (u',' == outer.back()))
            {
                outer += u' ';
            }
            AppendSql(outer, replacement);
            frames.back().isSeparatorChecked = false;
            ++io_passes;
            CheckGrowth(outer, in_limit);
            ++i;
            continue;
        }
        AppendInput(frames.back(), c);
        ++i;
    }
    // Unclosed escapes, innermost first: marker and inside as they stand.
    while (frames.size() > 1)
    {
        EscapeFrame open = std::move(frames.back());
        frames.pop_back();
        Text& outer = frames.back().inside;
        outer += std::u16string_view(in_text).substr(open.open, open.inner - open.open);
        outer += open.inside;
    }
    CheckGrowth(frames.back().inside, in_limit);
    return std::move(frames.back().inside);
}

// The word that ends at in_end (blanks before in_end skipped), all of it code; out_start is where it starts.
std::u16string_view WordBefore(const Text& in_text, const Lexed& in_lexed, std::size_t in_end,
                               std::size_t& out_start)
{
    std::size_t end = in_end;
    while ((end > 0) && in_lexed.IsCode(end - 1) && IsBlank(in_text[end - 1]))
        --end;
    std::size_t start = end;
    while ((start > 0) && in_lexed.IsCode(start - 1) && IsWordChar(in_text[start - 1]))
        --start;
    out_start = start;
    return std::u16string_view(in_text).substr(start, end - start);
}

// The code word that starts at in_pos (empty when none does).
std::u16string_view WordAt(const Text& in_text, const Lexed& in_lexed, std::size_t in_pos)
{
    if ((in_pos > 0) && in_lexed.IsCode(in_pos - 1) && IsWordChar(in_text[in_pos - 1]))
        return {};
    std::size_t end = in_pos;
    while ((end < in_text.size()) && in_lexed.IsCode(end) && IsWordChar(in_text[end]))
        ++end;
    return std::u16string_view(in_text).substr(in_pos, end - in_pos);
}

std::size_t SkipBlanks(const Text& in_text, const Lexed& in_lexed, std::size_t in_pos)
{
    while ((in_pos < in_text.size()) && in_lexed.IsCode(in_pos) && IsBlank(in_text[in_pos]))
        ++in_pos;
    return in_pos;
}

// A TOP clause the rewriting can turn into a LIMIT: "TOP n" or "TOP (n)" right after SELECT [DISTINCT|ALL].
struct TopClause
{
    std::size_t select; // start of the SELECT keyword: the query block starts there
    std::size_t at;     // start of the TOP keyword
    std::size_t end;    // after the count (and its ")")
    Text count;
    bool isRewritable; // false for PERCENT and WITH TIES, which a LIMIT does not express
};

bool ReadTopClause(const Text& in_text, const Lexed& in_lexed, std::size_t in_at, TopClause& out_clause)
{
    if (!EqualsNoCase(WordAt(in_text, in_lexed, in_at), u"top"))
        return false;
    std::size_t start = 0;
    std::u16string_view before = WordBefore(in_text, in_lexed, in_at, start);
    if ((0 == in_at) || !IsBlank(in_text[in_at - 1]))
        return false;
    if (EqualsNoCase(before, u"distinct") || EqualsNoCase(before, u"all"))
        before = WordBefore(in_text, in_lexed, start, start);
    if (!EqualsNoCase(before, u"select"))
        return false;
    out_clause.select = start;
    out_clause.at = in_at;

    std::size_t i = SkipBlanks(in_text, in_lexed, in_at + 3);
    const bool isParenthesised = (i < in_text.size()) && (u'(' == in_text[i]) && in_lexed.IsCode(i);
    if (isParenthesised)
        i = SkipBlanks(in_text, in_lexed, i + 1);
    else if (i == (in_at + 3))
        return false;
    const std::size_t digits = i;
    while ((i < in_text.size()) && in_lexed.IsCode(i) && (0 != u_isdigit(in_text[i])))
        ++i;
    if (i == digits)
        return false;
    out_clause.count = in_text.substr(digits, i - digits);
    if (isParenthesised)
    {
        i = SkipBlanks(in_text, in_lexed, i);
        if ((i >= in_text.size()) || (u')' != in_text[i]) || !in_lexed.IsCode(i))
            return false;
        ++i;
    }
    else if ((i >= in_text.size()) || !in_lexed.IsCode(i) || !IsBlank(in_text[i]))
    {
        return false;
    }
    out_clause.end = i;
    const std::size_t next = SkipBlanks(in_text, in_lexed, i);
    const std::u16string_view word = WordAt(in_text, in_lexed, next);
    out_clause.isRewritable = !EqualsNoCase(word, u"percent") && !EqualsNoCase(word, u"with");
    return true;
}

bool IsSetOperator(std::u16string_view in_word)
{
    return EqualsNoCase(in_word, u"union") || EqualsNoCase(in_word, u"intersect") ||
           EqualsNoCase(in_word, u"except");
}

// The query block of the clause without its TOP, ending in " LIMIT n": where the block is one branch of a
// set operation it is parenthesised, so that the limit is that branch's. The block ends at the ")" or "}"
// that closes what holds it, at a UNION, INTERSECT or EXCEPT beside it, or at the end of the text.
Text ConvertTopToLimit(const Text& in_text, const Lexed& in_lexed, const TopClause& in_clause)
{
    // What holds the block: the innermost "(" or "{" still open at the SELECT.
    std::int64_t openBefore = 0;
    for (std::size_t i = 0; i < in_clause.select; ++i)
    {
        if (!in_lexed.IsCode(i))
            continue;
        if ((u'(' == in_text[i]) || (u'{' == in_text[i]))
            ++openBefore;
        else if (((u')' == in_text[i]) || (u'}' == in_text[i])) && (openBefore > 0))
            --openBefore;
    }
    std::size_t blockEnd = in_text.size();
    bool isBranch = false;
    bool isClosed = false;
    std::int64_t depth = 0;
    for (std::size_t i = in_clause.end; i < in_text.size(); ++i)
    {
        if (!in_lexed.IsCode(i))
            continue;
        const char16_t c = in_text[i];
        if ((u'(' == c) || (u'{' == c))
        {
            ++depth;
        }
        else if ((u')' == c) || (u'}' == c))
        {
            if (0 == depth)
            {
                blockEnd = i;
                isClosed = true;
                break;
            }
            --depth;
        }
        else if ((0 == depth) && IsSetOperator(WordAt(in_text, in_lexed, i)))
        {
            blockEnd = i;
            isBranch = true;
            break;
        }
    }
    // A block that runs to the end of the text inside a "(" never closed.
    if ((openBefore > 0) && !isClosed && !isBranch)
        ThrowMalformed();
    if (!isBranch)
    {
        // A block after UNION [ALL|DISTINCT], INTERSECT or EXCEPT.
        std::size_t start = 0;
        const std::u16string_view before = WordBefore(in_text, in_lexed, in_clause.select, start);
        isBranch =
            IsSetOperator(before) || ((EqualsNoCase(before, u"all") || EqualsNoCase(before, u"distinct")) &&
                                      IsSetOperator(WordBefore(in_text, in_lexed, start, start)));
    }

    const std::u16string_view view(in_text);
    Text result(view.substr(0, in_clause.select));
    if (isBranch)
        result += u'(';
    std::size_t keep = in_clause.at;
    while ((keep > in_clause.select) && IsBlank(in_text[keep - 1]))
        --keep;
    result += view.substr(in_clause.select, keep - in_clause.select);
    const std::size_t rest = SkipBlanks(in_text, in_lexed, in_clause.end);
    const Text restText = TrimSql(view.substr(rest, blockEnd - rest));
    const bool hasNoSelectList =
        (restText.size() >= 5) && EqualsNoCase(std::u16string_view(restText).substr(0, 5), u"from ");
    result += hasNoSelectList ? u" * " : u" ";
    std::u16string_view body = view.substr(rest, blockEnd - rest);
    if (isBranch)
    {
        while (!body.empty() && IsBlank(body.back()) && in_lexed.IsCode(rest + body.size() - 1))
            body.remove_suffix(1);
    }
    AppendSql(result, body);
    if ((blockEnd == in_text.size()) && (LexState::LineComment == in_lexed.endState))
        result += u'\n';
    result += u" LIMIT ";
    result += in_clause.count;
    if (isBranch)
        result += isClosed || (blockEnd == in_text.size()) ? u")" : u") ";
    result += view.substr(blockEnd);
    return result;
}

// Rewrites each TOP clause in turn; a clause a LIMIT can't express stays as written.
void ConvertTop(Text& io_text, std::size_t in_limit, std::int32_t& io_passes)
{
    std::size_t from = 0;
    for (;;)
    {
        const Lexed lexed = Lex(io_text);
        // Nothing can be appended to a text that ends inside a literal or block comment.
        if (LexState::Other == lexed.endState)
            return;
        TopClause clause;
        bool isFound = false;
        for (std::size_t i = from; i < io_text.size(); ++i)
        {
            if (((u't' == io_text[i]) || (u'T' == io_text[i])) && lexed.IsCode(i) &&
                ReadTopClause(io_text, lexed, i, clause) && clause.isRewritable)
            {
                isFound = true;
                break;
            }
        }
        if (!isFound)
            return;
        io_text = ConvertTopToLimit(io_text, lexed, clause);
        from = clause.select;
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
                                              const velmo_wstring& in_applicationName, bool in_isTopConverted,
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

    // TOP first, on the text as written: no rewritten escape can make a TOP of its neighbours.
    if (in_isTopConverted)
        ConvertTop(text, limit, passes);
    text = ConvertEscapes(text, limit, passes);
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
    return ConvertToNativeSql(kept, in_callingAppName, isSelect);
}

namespace
{
bool HoldsMarker(const Text& in_text)
{
    return NPOS != FindCode(in_text, Lex(in_text), u'?', 0);
}

// The keyword maps of the rewrites: false when the keyword is not one the row takes.
bool Precision(const Text& in_keyword, Text& out_text)
{
    out_text = in_keyword;
    return !in_keyword.empty() && std::all_of(in_keyword.begin(), in_keyword.end(),
                                              [](char16_t in_c) { return 0 != u_isdigit(in_c); });
}

bool ConvertType(const Text& in_keyword, Text& out_text)
{
    out_text = PRNativeSql::MapConvertType(in_keyword);
    return true;
}

bool FracSecond(const Text& in_keyword, Text&)
{
    return EqualsNoCase(in_keyword, u"SQL_TSI_FRAC_SECOND");
}

// The unit quoted; only a keyword, since any other text would be quoted as written.
bool IntervalUnit(const Text& in_keyword, Text& out_text)
{
    const Text unit = PRNativeSql::MapTimestampInterval(in_keyword);
    if (unit.empty() || !std::all_of(unit.begin(), unit.end(),
                                     [](char16_t in_c)
                                     { return (u'_' == in_c) || ((in_c < 0x80) && (0 != u_isalnum(in_c))); }))
    {
        return false;
    }
    out_text = u'\'' + unit + u'\'';
    return true;
}

// ODBC's interval types: the qualifier of Trino's interval literals with their fields, and Trino's type
// when it has the same fields (a cast to it keeps the value's meaning).
struct IntervalType
{
    std::u16string_view odbc;
    std::u16string_view qualifier;
    std::u16string_view trinoType;
};

constexpr std::array<IntervalType, 13> INTERVAL_TYPES = {{
    {u"SQL_INTERVAL_YEAR", u"YEAR", u""},
    {u"SQL_INTERVAL_MONTH", u"MONTH", u""},
    {u"SQL_INTERVAL_YEAR_TO_MONTH", u"YEAR TO MONTH", u"\"interval year to month\""},
    {u"SQL_INTERVAL_DAY", u"DAY", u""},
    {u"SQL_INTERVAL_HOUR", u"HOUR", u""},
    {u"SQL_INTERVAL_MINUTE", u"MINUTE", u""},
    {u"SQL_INTERVAL_SECOND", u"SECOND", u""},
    {u"SQL_INTERVAL_DAY_TO_HOUR", u"DAY TO HOUR", u""},
    {u"SQL_INTERVAL_DAY_TO_MINUTE", u"DAY TO MINUTE", u""},
    {u"SQL_INTERVAL_DAY_TO_SECOND", u"DAY TO SECOND", u"\"interval day to second\""},
    {u"SQL_INTERVAL_HOUR_TO_MINUTE", u"HOUR TO MINUTE", u""},
    {u"SQL_INTERVAL_HOUR_TO_SECOND", u"HOUR TO SECOND", u""},
    {u"SQL_INTERVAL_MINUTE_TO_SECOND", u"MINUTE TO SECOND", u""},
}};

// Whether the text is one '...' literal and nothing else.
bool IsCharacterLiteral(const Text& in_text)
{
    if ((in_text.size() < 2) || (u'\'' != in_text.front()) || (u'\'' != in_text.back()))
        return false;
    const Lexed lexed = Lex(in_text);
    return (LexState::Code == lexed.endState) && std::none_of(lexed.isCode.begin(), lexed.isCode.end(),
                                                              [](std::uint8_t in_c) { return 0 != in_c; });
}

// Whether the text is an exact number written out: a sign, digits, a point and digits.
bool IsNumberLiteral(const Text& in_text)
{
    std::size_t i = ((!in_text.empty()) && ((u'-' == in_text[0]) || (u'+' == in_text[0]))) ? 1 : 0;
    std::size_t digits = 0;
    bool hasPoint = false;
    for (; i < in_text.size(); ++i)
    {
        if ((in_text[i] >= u'0') && (in_text[i] <= u'9'))
            ++digits;
        else if ((u'.' == in_text[i]) && !hasPoint)
            hasPoint = true;
        else
            return false;
    }
    return digits > 0;
}

// CONVERT of a value to an ODBC interval type, with the meaning of the type's fields, which a cast to
// Trino's interval type that holds them (its leading field year or day) does not give a number or a text:
// - a character literal is an interval literal with the type's fields;
// - a number written out is that many units of a single-field type; of a type with several fields it has no
//   meaning (the escape is refused);
// - any other value is cast when the type is one of Trino's, and otherwise, as an interval already, has an
//   interval of nothing added: the value of an interval, an error for a number or a text, whose fields the
//   driver cannot know.
// False when the type is not an interval type.
bool ConvertToInterval(const Text& in_value, const Text& in_type, Text& out_text)
{
    const auto type =
        std::find_if(INTERVAL_TYPES.begin(), INTERVAL_TYPES.end(),
                     [&](const IntervalType& in_row) { return EqualsNoCase(in_type, in_row.odbc); });
    if (INTERVAL_TYPES.end() == type)
        return false;
    const std::u16string_view leading = type->qualifier.substr(0, type->qualifier.find(u' '));
    const bool isSingleField = (leading.size() == type->qualifier.size());
    if (IsCharacterLiteral(in_value))
        out_text = Concat({u"INTERVAL ", in_value, u" ", type->qualifier});
    else if (IsNumberLiteral(in_value))
    {
        if (!isSingleField)
        {
            throw Support::ErrorException(Support::DIAG_OPTL_FEAT_NOT_IMPLD, PR_ERROR,
                                          velmo_wstring(u"ConvertToIntervalErr"),
                                          std::vector<velmo_wstring>{velmo_wstring(Text(type->odbc))});
        }
        out_text = Concat({u"(", in_value, u" * INTERVAL '1' ", leading, u")"});
    }
    else if (!type->trinoType.empty())
        out_text = Concat({u"CAST(", in_value, u" AS ", type->trinoType, u")"});
    else
        out_text = Concat({u"((", in_value, u") + INTERVAL '0' ", leading, u")"});
    return true;
}

// One ODBC scalar function in Trino form. `arguments` has a letter per argument: 'e' an expression, 'k' a
// keyword (a type, an interval unit, a precision) that `keyword` maps or refuses; "*" takes any arguments,
// all expressions. In `trino`, $1 to $9 stand for the arguments (a keyword as mapped) and $* for the argument
// list as written.
struct ScalarRewrite
{
    std::u16string_view odbc;
    std::u16string_view arguments;
    std::u16string_view trino;
    bool (*keyword)(const Text&, Text&);
};

// A rewrite writes every expression argument exactly once and in the application's order, and adds no
// parameter marker of its own: whichever arguments hold markers, the statement keeps the markers the
// application wrote, in their number and order. Keywords, which can't hold a marker, may be dropped.
constexpr bool KeepsMarkersInPlace(const ScalarRewrite& in_row)
{
    const std::u16string_view text = in_row.trino;
    const bool isList = (u"*" == in_row.arguments);
    std::array<std::size_t, 9> uses{};
    if (!isList && (in_row.arguments.size() > uses.size()))
        return false;
    std::size_t lists = 0;
    std::size_t lastExpression = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (u'?' == text[i])
            return false;
        if (u'$' != text[i])
            continue;
        ++i;
        if (i == text.size())
            return false;
        if (u'*' == text[i])
        {
            ++lists;
            continue;
        }
        const std::size_t n = static_cast<std::size_t>(text[i] - u'0');
        if (isList || (text[i] < u'1') || (n > in_row.arguments.size()))
            return false;
        ++uses[n - 1];
        if (u'e' == in_row.arguments[n - 1])
        {
            if (n <= lastExpression)
                return false;
            lastExpression = n;
        }
    }
    if (isList)
        return 1 == lists;
    if (0 != lists)
        return false;
    for (std::size_t k = 0; k < in_row.arguments.size(); ++k)
    {
        const char16_t kind = in_row.arguments[k];
        const bool isSound = (u'e' == kind)
                                 ? (1 == uses[k])
                                 : ((u'k' == kind) && (uses[k] <= 1) && (nullptr != in_row.keyword));
        if (!isSound)
            return false;
    }
    return true;
}

// The first row that takes a call applies; a call no row takes stays as written.
constexpr ScalarRewrite SCALAR_REWRITES[] = {
    // Other names, the arguments as written.
    {u"CHAR", u"*", u"CHR($*)", nullptr},
    {u"LCASE", u"*", u"LOWER($*)", nullptr},
    {u"UCASE", u"*", u"UPPER($*)", nullptr},
    {u"SUBSTRING", u"*", u"SUBSTR($*)", nullptr},
    {u"LOG", u"*", u"LN($*)", nullptr},
    {u"DAYOFMONTH", u"*", u"DAY_OF_MONTH($*)", nullptr},
    {u"DAYOFYEAR", u"*", u"DAY_OF_YEAR($*)", nullptr},
    // ODBC's LENGTH leaves out trailing blanks.
    {u"LENGTH", u"e", u"LENGTH(RTRIM($1))", nullptr},
    // Trino numbers the days Monday 1 to Sunday 7, ODBC Sunday 1 to Saturday 7.
    {u"DAYOFWEEK", u"e", u"(MOD(DAY_OF_WEEK($1), 7) + 1)", nullptr},
    {u"IFNULL", u"ee", u"COALESCE($1, $2)", nullptr},
    {u"LEFT", u"ee", u"SUBSTR($1, 1, $2)", nullptr},
    // The last n characters: all of a shorter text, none for n below 1.
    {u"RIGHT", u"ee", u"REVERSE(SUBSTR(REVERSE($1), 1, $2))", nullptr},
    {u"LOCATE", u"ee", u"POSITION(($1) IN ($2))", nullptr},
    // From a start position: the search in the rest of the text, its position counted from the text's start;
    // 0 when it is not found or for a start below 1, NULL when an argument is. The lambda reads the arguments
    // from a row built outside it, so each is written once, in its place, and means what it means outside.
    {u"LOCATE", u"eee",
     u"TRANSFORM(ARRAY[ROW($1, $2, $3)], a -> CASE WHEN a[3] < 1 THEN 0 "
     u"WHEN STRPOS(SUBSTR(a[2], a[3]), a[1]) = 0 THEN 0 ELSE STRPOS(SUBSTR(a[2], a[3]), a[1]) + a[3] - 1 "
     u"END)[1]",
     nullptr},
    // Trino has no seeded generator (its rand(n) is an integer below n): a seed is taken and changes nothing.
    {u"RAND", u"", u"RAND()", nullptr},
    {u"RAND", u"e", u"COALESCE(RAND(), $1)", nullptr},
    {u"USER", u"", u"CURRENT_USER", nullptr},
    {u"DATABASE", u"", u"CURRENT_CATALOG", nullptr},
    {u"CURDATE", u"", u"CURRENT_DATE", nullptr},
    {u"CURRENT_DATE", u"", u"CURRENT_DATE", nullptr},
    // ODBC's current time and timestamp have no time zone: Trino's local ones, with the precision given.
    {u"CURTIME", u"", u"LOCALTIME", nullptr},
    {u"CURTIME", u"k", u"LOCALTIME($1)", &Precision},
    {u"CURRENT_TIME", u"", u"LOCALTIME", nullptr},
    {u"CURRENT_TIME", u"k", u"LOCALTIME($1)", &Precision},
    {u"NOW", u"", u"LOCALTIMESTAMP", nullptr},
    {u"CURRENT_TIMESTAMP", u"", u"LOCALTIMESTAMP", nullptr},
    {u"CURRENT_TIMESTAMP", u"k", u"LOCALTIMESTAMP($1)", &Precision},
    {u"CONVERT", u"ek", u"CAST($1 AS $2 )", &ConvertType},
    // ODBC counts fractions in billionths of a second; Trino's smallest unit is the millisecond.
    {u"TIMESTAMPADD", u"kee", u"DATE_ADD('millisecond', ($2) / 1000000, $3)", &FracSecond},
    {u"TIMESTAMPADD", u"kee", u"DATE_ADD($1, $2, $3)", &IntervalUnit},
    {u"TIMESTAMPDIFF", u"kee", u"(DATE_DIFF('millisecond', $2, $3) * 1000000)", &FracSecond},
    {u"TIMESTAMPDIFF", u"kee", u"DATE_DIFF($1, $2, $3)", &IntervalUnit},
};
static_assert(std::all_of(std::begin(SCALAR_REWRITES), std::end(SCALAR_REWRITES), KeepsMarkersInPlace));

// The row's Trino text for a call's arguments (in_list: the argument list as written, in_isCall: the call has
// one); false when the row does not take them.
bool ApplyRewrite(const ScalarRewrite& in_row, bool in_isCall, const std::vector<Text>& in_arguments,
                  std::u16string_view in_list, Text& out_text)
{
    const bool isList = (u"*" == in_row.arguments);
    if (isList ? !in_isCall : (in_arguments.size() != in_row.arguments.size()))
        return false;
    std::vector<Text> keywords;
    keywords.resize(in_arguments.size());
    for (std::size_t k = 0; !isList && (k < in_arguments.size()); ++k)
    {
        if ((u'k' == in_row.arguments[k]) &&
            (HoldsMarker(in_arguments[k]) || !in_row.keyword(in_arguments[k], keywords[k])))
        {
            return false;
        }
    }
    const std::u16string_view text = in_row.trino;
    Text result;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (u'$' != text[i])
            continue;
        AppendSql(result, text.substr(start, i - start));
        ++i;
        if (u'*' == text[i])
        {
            AppendSql(result, in_list);
        }
        else
        {
            const std::size_t k = static_cast<std::size_t>(text[i] - u'1');
            AppendSql(result, (u'e' == in_row.arguments[k]) ? in_arguments[k] : keywords[k]);
        }
        start = i + 1;
    }
    AppendSql(result, text.substr(start));
    out_text = std::move(result);
    return true;
}
} // namespace

Text PRNativeSql::MapScalarFunction(const Text& in_function)
{
    const Lexed lexed = Lex(in_function);
    std::size_t paren = NPOS;
    const std::u16string_view name = FunctionName(in_function, lexed, paren);
    std::vector<Text> arguments;
    std::u16string_view list;
    const bool isCall = (NPOS != paren);
    if (isCall)
    {
        // Text after the closing parenthesis: no call the table knows.
        if (!SplitArguments(in_function, arguments))
            return in_function;
        if ((1 == arguments.size()) && arguments.front().empty())
            arguments.clear();
        list = std::u16string_view(in_function).substr(paren + 1, in_function.size() - paren - 2);
    }
    if (EqualsNoCase(name, u"CONVERT") && (2 == arguments.size()) && !HoldsMarker(arguments[1]))
    {
        Text result;
        if (ConvertToInterval(arguments[0], arguments[1], result))
            return result;
    }
    for (const ScalarRewrite& row : SCALAR_REWRITES)
    {
        Text result;
        if (EqualsNoCase(name, row.odbc) && ApplyRewrite(row, isCall, arguments, list, result))
            return result;
    }
    return in_function;
}

Text PRNativeSql::MapConvertType(const Text& in_keyword)
{
    // ODBC's SQL_FLOAT is double precision (SQL_REAL the single one), and a conversion to a character type
    // keeps the whole value: Trino's char without a length is char(1). ODBC 3's date-time names are those of
    // ODBC 2. The interval types are ConvertToInterval's.
    static constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 26> TYPES = {{
        {u"SQL_REAL", u"real"},
        {u"SQL_BIT", u"boolean"},
        {u"SQL_BIGINT", u"bigint"},
        {u"SQL_INTEGER", u"integer"},
        {u"SQL_SMALLINT", u"smallint"},
        {u"SQL_TINYINT", u"tinyint"},
        {u"SQL_DECIMAL", u"decimal"},
        {u"SQL_NUMERIC", u"decimal"},
        {u"SQL_DOUBLE", u"double"},
        {u"SQL_FLOAT", u"double"},
        {u"SQL_DATE", u"date"},
        {u"SQL_TIME", u"time"},
        {u"SQL_TIMESTAMP", u"timestamp"},
        {u"SQL_TYPE_DATE", u"date"},
        {u"SQL_TYPE_TIME", u"time"},
        {u"SQL_TYPE_TIMESTAMP", u"timestamp"},
        {u"SQL_VARBINARY", u"varbinary"},
        {u"SQL_BINARY", u"varbinary"},
        {u"SQL_LONGVARBINARY", u"varbinary"},
        {u"SQL_GUID", u"uuid"},
        {u"SQL_VARCHAR", u"varchar"},
        {u"SQL_WVARCHAR", u"varchar"},
        {u"SQL_LONGVARCHAR", u"varchar"},
        {u"SQL_WLONGVARCHAR", u"varchar"},
        {u"SQL_CHAR", u"varchar"},
        {u"SQL_WCHAR", u"varchar"},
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
