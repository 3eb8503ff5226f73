#pragma once
// Rewriting of ODBC SQL into Trino SQL: the ODBC escapes (date, time, timestamp, interval and GUID literals,
// scalar functions, outer joins, LIKE escape characters) and the TOP row limit, by text surgery over a small
// lexer. Text inside '...' literals, "..." identifiers and -- or /* */ comments is never rewritten; an escape
// is "{", optional blanks, its keyword in any case and a blank; TOP counts only right after
// SELECT [DISTINCT|ALL].
//
// TOP clauses are rewritten first, each removing one TOP keyword; then the escapes in one reading of the
// text, each using up one "{" and never read again, so the number of rewrites is at most the braces and TOPs
// of the input. An escape without its closing "}" is left as written from its marker on. A scalar function
// writes each argument that can hold a parameter marker once and in its place, so the statement keeps the
// markers the application wrote, in their number and order. A result that would grow past GetOutputLimit of
// the input throws "MalformedQueryErr", like an unbalanced TOP subquery: the caller then keeps the text
// unchanged. A CONVERT to an interval type the driver cannot give its value's meaning throws
// "ConvertToIntervalErr" (HYC00): the statement is refused.

#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace Velmo::Ravori
{
class PRNativeSql
{
  public:
    // The rewriting of a statement text, given the name of the calling application (the bracket removal
    // applies to "PowerPivot" only); TOP clauses only with in_isTopConverted. out_passes, when given,
    // receives the number of rewrites made.
    static Support::velmo_wstring ConvertToNativeSql(const Support::velmo_wstring& in_sql,
                                                     const Support::velmo_wstring& in_applicationName,
                                                     bool in_isTopConverted = true,
                                                     std::int32_t* out_passes = nullptr);

    // What the connection's native-SQL operation gives for a text: one trailing ";" (with blanks after it)
    // is cut, the escapes of the rest are rewritten, and its TOP clauses when the text, from its first ASCII
    // letter on, begins with SELECT (without case). Throws what ConvertToNativeSql throws; the caller keeps
    // the input then.
    static Support::velmo_wstring ToNativeSqlText(const Support::velmo_wstring& in_sql,
                                                  const Support::velmo_wstring& in_callingAppName);

    // ---- The pieces, over UTF-16 text; positions are code units.
    // One function call text (the inside of an escape after "fn") in Trino form; a call the driver has no
    // rewrite for (an unknown function, another number of arguments, a keyword it does not know) stays.
    static std::u16string MapScalarFunction(const std::u16string& in_function);
    // An ODBC type keyword other than an interval type (CONVERT to those keeps their fields' meaning), or a
    // TIMESTAMPADD interval keyword, without case, in Trino form; an unlisted keyword stays.
    static std::u16string MapConvertType(const std::u16string& in_keyword);
    static std::u16string MapTimestampInterval(const std::u16string& in_keyword);
    // Number of top-level arguments of a call text "(...)"; 1 without a separating comma.
    static std::int32_t CountArguments(const std::u16string& in_call);
    // Position of the comma that separates the first argument of a call text "(...)", or npos.
    static std::size_t FindArgumentComma(const std::u16string& in_call);

    // The largest result allowed for an input of in_length code units.
    static constexpr std::size_t GetOutputLimit(std::size_t in_length) noexcept
    {
        return (in_length * 16) + 256;
    }
};
} // namespace Velmo::Ravori
