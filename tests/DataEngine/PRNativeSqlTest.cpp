// Native SQL: ODBC escapes, scalar functions and TOP rewritten into Trino SQL, with literals, quoted
// identifiers and comments left as written, and every rewrite ending within a bounded number of passes.

#include "DataEngine/PRNativeSql.h"
#include "Support/Exceptions/ErrorException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace PRNativeSqlTestFile
{
namespace
{
using Velmo::Ravori::PRNativeSql;
using Velmo::Support::ErrorException;
using Velmo::Support::velmo_wstring;

struct NativeCase
{
    const char16_t* in;
    const char16_t* out; // nullptr: the rewrite raises "MalformedQueryErr"
    const char16_t* application;
};

// Passes allowed for a text: one per code "{" and one per "top".
std::int32_t StepBudget(const std::u16string& in_text)
{
    std::int32_t budget = 0;
    for (std::size_t i = 0; i < in_text.size(); ++i)
    {
        if (u'{' == in_text[i])
            ++budget;
        if (((i + 3) <= in_text.size()) && ((in_text[i] | 0x20) == u't') &&
            ((in_text[i + 1] | 0x20) == u'o') && ((in_text[i + 2] | 0x20) == u'p'))
        {
            ++budget;
        }
    }
    return budget;
}

const std::vector<NativeCase>& NativeCases()
{
    static const std::vector<NativeCase> cases = {
        // Date, time and timestamp literals; blanks around an escape collapse to the blanks of " DATE ".
        {u"SELECT {d '2024-01-31'}", u"SELECT DATE '2024-01-31'", u""},
        {u"SELECT   {d   '2024-01-31'  }  FROM t", u"SELECT DATE '2024-01-31'  FROM t", u""},
        {u"SELECT {ts '2024-01-31 10:00:00'}, {t '10:00:00'}",
         u"SELECT TIMESTAMP '2024-01-31 10:00:00', TIME '10:00:00'", u""},
        {u"SELECT {ts '2024-01-31 10:00:00'} FROM t WHERE x = {d '2024-01-31'}",
         u"SELECT TIMESTAMP '2024-01-31 10:00:00' FROM t WHERE x = DATE '2024-01-31'", u""},
        // Scalar functions, nested from the inside out.
        {u"SELECT {fn UCASE({fn LEFT(name, 2)})} FROM t", u"SELECT UPPER(SUBSTR(name, 1, 2)) FROM t", u""},
        {u"SELECT {fn IFNULL(a, 0)}", u"SELECT COALESCE(a, 0)", u""},
        {u"SELECT {fn LOCATE('x', s)}", u"SELECT POSITION(('x') IN (s))", u""},
        {u"SELECT {fn LOCATE('x', s, 2)}",
         u"SELECT TRANSFORM(ARRAY[ROW('x', s, 2)], a -> CASE WHEN a[3] < 1 THEN 0 "
         u"WHEN STRPOS(SUBSTR(a[2], a[3]), a[1]) = 0 THEN 0 ELSE STRPOS(SUBSTR(a[2], a[3]), a[1]) + a[3] - 1 "
         u"END)[1]",
         u""},
        {u"SELECT {fn DAYOFWEEK(d)}", u"SELECT (MOD(DAY_OF_WEEK(d), 7) + 1)", u""},
        {u"SELECT {fn CONVERT(x, SQL_VARCHAR)}", u"SELECT CAST(x AS varchar )", u""},
        {u"SELECT {fn CONVERT(x, SQL_INTEGER)}", u"SELECT CAST(x AS integer )", u""},
        {u"SELECT {fn CONVERT(x, SQL_INTERVAL_DAY_TO_SECOND)}", u"SELECT CAST(x AS \"interval day to second\")",
         u""},
        {u"SELECT {fn CONVERT(x, SQL_REAL)}", u"SELECT CAST(x AS real )", u""},
        {u"SELECT {fn CONVERT(x, SQL_GUID)}", u"SELECT CAST(x AS uuid )", u""},
        {u"SELECT {fn CONVERT(x, SQL_TYPE_DATE)}", u"SELECT CAST(x AS date )", u""},
        {u"SELECT {fn CONVERT(x, sql_type_timestamp)}", u"SELECT CAST(x AS timestamp )", u""},
        {u"SELECT {fn CONVERT(x, SQL_LONGVARBINARY)}", u"SELECT CAST(x AS varbinary )", u""},
        // An interval with the meaning of its fields: a character literal read with them, a number as units
        // of the one field, anything else kept as the interval it must be.
        {u"SELECT {fn CONVERT(x, SQL_INTERVAL_HOUR)}", u"SELECT ((x) + INTERVAL '0' HOUR)", u""},
        {u"SELECT {fn CONVERT(x, SQL_INTERVAL_MONTH)}", u"SELECT ((x) + INTERVAL '0' MONTH)", u""},
        {u"SELECT {fn CONVERT(?, SQL_INTERVAL_HOUR_TO_MINUTE)}", u"SELECT ((?) + INTERVAL '0' HOUR)", u""},
        {u"SELECT {fn CONVERT('3', SQL_INTERVAL_HOUR)}, {fn CONVERT( '2:03' , sql_interval_minute_to_second)}",
         u"SELECT INTERVAL '3' HOUR, INTERVAL '2:03' MINUTE TO SECOND", u""},
        {u"SELECT {fn CONVERT('1-2', SQL_INTERVAL_YEAR_TO_MONTH)}", u"SELECT INTERVAL '1-2' YEAR TO MONTH", u""},
        {u"SELECT {fn CONVERT(3, SQL_INTERVAL_HOUR)}, {fn CONVERT(-2.5, SQL_INTERVAL_SECOND)}",
         u"SELECT (3 * INTERVAL '1' HOUR), (-2.5 * INTERVAL '1' SECOND)", u""},
        {u"SELECT {fn CONVERT('a' || 'b', SQL_INTERVAL_DAY)}", u"SELECT (('a' || 'b') + INTERVAL '0' DAY)", u""},
        {u"SELECT {fn CONVERT(x, SQL_NO_SUCH_TYPE)}", u"SELECT CAST(x AS SQL_NO_SUCH_TYPE )", u""},
        {u"SELECT {fn TIMESTAMPADD(SQL_TSI_DAY, 1, d)}", u"SELECT DATE_ADD('day', 1, d)", u""},
        // Fractions of a second in billionths, at Trino's millisecond resolution.
        {u"SELECT {fn TIMESTAMPDIFF(SQL_TSI_FRAC_SECOND, a, b)}",
         u"SELECT (DATE_DIFF('millisecond', a, b) * 1000000)", u""},
        {u"SELECT {fn TIMESTAMPADD(sql_tsi_frac_second, 5000000, ts)}",
         u"SELECT DATE_ADD('millisecond', (5000000) / 1000000, ts)", u""},
        {u"SELECT {fn TIMESTAMPADD(SQL_TSI_FORTNIGHT, 1, d)}", u"SELECT DATE_ADD('SQL_TSI_FORTNIGHT', 1, d)",
         u""},
        {u"SELECT {fn TIMESTAMPADD(a 'b' c, 1, d)}", u"SELECT TIMESTAMPADD(a 'b' c, 1, d)", u""},
        {u"SELECT {fn CHAR(65)}, {fn LCASE(a)}, {fn SUBSTRING(a, 1, 2)}, {fn LOG(x)}",
         u"SELECT CHR(65), LOWER(a), SUBSTR(a, 1, 2), LN(x)", u""},
        {u"SELECT {fn CURDATE()}, {fn CURTIME()}, {fn CURRENT_TIMESTAMP(3)}, {fn NOW()}, {fn CURTIME(0)}",
         u"SELECT CURRENT_DATE, LOCALTIME, LOCALTIMESTAMP(3), LOCALTIMESTAMP, LOCALTIME(0)", u""},
        {u"SELECT {fn dayofmonth(d)}, {fn DAYOFYEAR(d)}, {fn RIGHT(s, 2)}",
         u"SELECT DAY_OF_MONTH(d), DAY_OF_YEAR(d), REVERSE(SUBSTR(REVERSE(s), 1, 2))", u""},
        {u"SELECT {fn RIGHT({fn UCASE(a)}, n + 1)}", u"SELECT REVERSE(SUBSTR(REVERSE(UPPER(a)), 1, n + 1))",
         u""},
        {u"SELECT {fn RIGHT('?', ?)}", u"SELECT REVERSE(SUBSTR(REVERSE('?'), 1, ?))", u""},
        {u"SELECT {fn ABS(x)}", u"SELECT ABS(x)", u""},
        {u"SELECT a,{fn UCASE(b)}", u"SELECT a, UPPER(b)", u""},
        {u"SELECT { fn UCASE(a) }", u"SELECT UPPER(a)", u""},
        {u"SELECT {fn DAYOFMONTH({d '2024-01-31'})}", u"SELECT DAY_OF_MONTH( DATE '2024-01-31')", u""},
        // Escape keywords in any case; the other escape clauses.
        {u"SELECT {D '2024-01-02'}, {Ts '2024-01-02 03:04:05'}, {T '03:04:05'}, {FN UCASE('x')}",
         u"SELECT DATE '2024-01-02', TIMESTAMP '2024-01-02 03:04:05', TIME '03:04:05', UPPER('x')", u""},
        {u"SELECT * FROM {oj t1 LEFT OUTER JOIN t2 ON t1.a = {fn UCASE(t2.b)}} WHERE x",
         u"SELECT * FROM t1 LEFT OUTER JOIN t2 ON t1.a = UPPER(t2.b) WHERE x", u""},
        {u"SELECT a FROM t WHERE a LIKE 'A\\_%' {escape '\\'}",
         u"SELECT a FROM t WHERE a LIKE 'A\\_%' ESCAPE '\\'", u""},
        {u"SELECT {INTERVAL '3' DAY}, {interval -'163-11' YEAR(3) TO MONTH}, {INTERVAL '1:2.5' MINUTE(2) TO "
         u"SECOND(1)}",
         u"SELECT INTERVAL '3' DAY, INTERVAL -'163-11' YEAR TO MONTH, INTERVAL '1:2.5' MINUTE TO SECOND",
         u""},
        {u"SELECT {guid '12345678-1234-1234-1234-123456789abc'}",
         u"SELECT UUID '12345678-1234-1234-1234-123456789abc'", u""},
        // A keyword whose escape starts with a literal may touch its quote; the others need a blank.
        {u"SELECT {d'2024-01-02'}, {ts'2024-01-02 03:04:05'}, {t'03:04:05'}, {INTERVAL'3' DAY}",
         u"SELECT DATE '2024-01-02', TIMESTAMP '2024-01-02 03:04:05', TIME '03:04:05', INTERVAL '3' DAY",
         u""},
        {u"SELECT a LIKE 'A\\_%' {escape'\\'}, {guid'12345678-1234-1234-1234-123456789abc'}",
         u"SELECT a LIKE 'A\\_%' ESCAPE '\\', UUID '12345678-1234-1234-1234-123456789abc'", u""},
        {u"SELECT {fn'x'}, {oj'x'}", u"SELECT {fn'x'}, {oj'x'}", u""},
        // Functions whose Trino names or meaning differ.
        {u"SELECT {fn USER()}, {fn DATABASE()}, {fn RAND()}, {fn RAND(7)}",
         u"SELECT CURRENT_USER, CURRENT_CATALOG, RAND(), COALESCE(RAND(), 7)", u""},
        {u"SELECT {fn LENGTH('abc  ')}", u"SELECT LENGTH(RTRIM('abc  '))", u""},
        // A rewrite keeps its escape a token of its own.
        {u"SELECT{fn UCASE('x')}", u"SELECT UPPER('x')", u""},
        {u"SELECT {fn USER()}x, 'a'{fn 'b'}'c'", u"SELECT CURRENT_USER x, 'a' 'b' 'c'", u""},
        // A rewritten escape is not read again, even where it now reads as one.
        {u"SELECT {{fn fn (x)}}", u"SELECT {fn (x)}", u""},
        // TOP.
        {u"SELECT TOP (2) a FROM t", u"SELECT a FROM t LIMIT 2", u""},
        {u"SELECT TOP( 2 )a FROM t", u"SELECT a FROM t LIMIT 2", u""},
        {u"SELECT TOP 2 PERCENT a FROM t", u"SELECT TOP 2 PERCENT a FROM t", u""},
        {u"SELECT TOP (2) WITH TIES a FROM t ORDER BY a", u"SELECT TOP (2) WITH TIES a FROM t ORDER BY a",
         u""},
        {u"SELECT count(*) FROM (SELECT TOP 2 name FROM nation UNION ALL SELECT name FROM region) t",
         u"SELECT count(*) FROM ((SELECT name FROM nation LIMIT 2) UNION ALL SELECT name FROM region) t",
         u""},
        {u"SELECT TOP 2 a FROM x UNION ALL SELECT TOP 3 b FROM y",
         u"(SELECT a FROM x LIMIT 2) UNION ALL (SELECT b FROM y LIMIT 3)", u""},
        {u"(SELECT a FROM x INTERSECT SELECT DISTINCT TOP 1 b FROM y ORDER BY 1)",
         u"(SELECT a FROM x INTERSECT (SELECT DISTINCT b FROM y ORDER BY 1 LIMIT 1))", u""},
        {u"SELECT {fn IFNULL((SELECT TOP 1 a FROM t), 0)}", u"SELECT COALESCE((SELECT a FROM t LIMIT 1), 0)",
         u""},
        {u"SELECT {fn RIGHT({fn RIGHT((SELECT TOP 1 a FROM t), 2)}, 1)}",
         u"SELECT REVERSE(SUBSTR(REVERSE(REVERSE(SUBSTR(REVERSE((SELECT a FROM t LIMIT 1)), 1, 2))), 1, 1))",
         u""},
        {u"SELECT TOP 10 a FROM t", u"SELECT a FROM t LIMIT 10", u""},
        {u"SELECT TOP 10 FROM t", u"SELECT * FROM t LIMIT 10", u""},
        {u"SELECT top 10 a FROM t", u"SELECT a FROM t LIMIT 10", u""},
        {u"SELECT TOP n a FROM t", u"SELECT TOP n a FROM t", u""},
        {u"SELECT * FROM (SELECT TOP 5 a FROM t) x", u"SELECT * FROM (SELECT a FROM t LIMIT 5) x", u""},
        {u"SELECT * FROM (SELECT TOP 5 a FROM t", nullptr, u""},
        {u"SELECT DISTINCT TOP 3 a FROM t", u"SELECT DISTINCT a FROM t LIMIT 3", u""},
        {u"SELECT f(x) FROM (SELECT TOP 2 a FROM u WHERE g(a) > 1) v WHERE h(y)",
         u"SELECT f(x) FROM (SELECT a FROM u WHERE g(a) > 1 LIMIT 2) v WHERE h(y)", u""},
        {u"SELECT a FROM t WHERE b = top 5 c", u"SELECT a FROM t WHERE b = top 5 c", u""},
        {u"SELECT TOP 5 a FROM t -- newest", u"SELECT a FROM t -- newest\n LIMIT 5", u""},
        // The bracket removal for one host application only.
        {u"SELECT [a].[b].* FROM [c].[d]", u"SELECT a.b.* FROM c.d", u"PowerPivot"},
        {u"SELECT [a].[b].* FROM [c].[d] WHERE x = '[k]'", u"SELECT a.b.* FROM c.d WHERE x = '[k]'",
         u"PowerPivot"},
        {u"SELECT [a].[b].* FROM [c].[d]", u"SELECT [a].[b].* FROM [c].[d]", u"Excel"},
        {u"SELECT [a].[b].* FROM [c].[d]", u"SELECT [a].[b].* FROM [c].[d]", u"powerpivot"},
        // Literals, quoted identifiers and comments are kept as written.
        {u"SELECT a FROM t WHERE note = 'see {d 2024}'", u"SELECT a FROM t WHERE note = 'see {d 2024}'", u""},
        {u"SELECT 'a top 5 b'", u"SELECT 'a top 5 b'", u""},
        {u"SELECT 'it''s {fn UCASE(a)}' FROM t", u"SELECT 'it''s {fn UCASE(a)}' FROM t", u""},
        {u"SELECT \"{fn UCASE(a)}\" FROM t", u"SELECT \"{fn UCASE(a)}\" FROM t", u""},
        {u"SELECT a -- {d '2024-01-31'}\nFROM t", u"SELECT a -- {d '2024-01-31'}\nFROM t", u""},
        {u"SELECT /* top 5 {fn x} */ a FROM t", u"SELECT /* top 5 {fn x} */ a FROM t", u""},
        {u"SELECT {fn LOCATE('}', s)}", u"SELECT POSITION(('}') IN (s))", u""},
        {u"SELECT {fn LEFT(',', 2)}", u"SELECT SUBSTR(',', 1, 2)", u""},
        {u"SELECT a -- c\n{d '2024-01-31'}", u"SELECT a -- c\n DATE '2024-01-31'", u""},
        {u"SELECT a -- c  \n  {d '2024-01-31'}", u"SELECT a -- c  \n DATE '2024-01-31'", u""},
        {u"SELECT {fn LEFT(a -- x \n, 2)}", u"SELECT SUBSTR(a -- x \n, 1, 2)", u""},
        {u"SELECT 'a'{fn 'b'}", u"SELECT 'a' 'b'", u""},
        // Braces that are no escape.
        {u"SELECT {dx}, {d}, {fnx}", u"SELECT {dx}, {d}, {fnx}", u""},
        {u"SELECT {fnx}, { x}, {ojx}", u"SELECT {fnx}, { x}, {ojx}", u""},
        {u"SELECT {fn UCASE(a)} , {x}", u"SELECT UPPER(a) , {x}", u""},
        // Unclosed escapes: the text from the unmatched marker on stays.
        {u"SELECT {d '2024-01-31'", u"SELECT {d '2024-01-31'", u""},
        {u"SELECT {ts '2024-01-31 10:00:00'", u"SELECT {ts '2024-01-31 10:00:00'", u""},
        {u"SELECT {t '10:00:00'", u"SELECT {t '10:00:00'", u""},
        {u"SELECT {fn UCASE(a)", u"SELECT {fn UCASE(a)", u""},
        {u"SELECT {d '2024-01-01'}, {d '2024", u"SELECT DATE '2024-01-01', {d '2024", u""},
        {u"SELECT {fn UCASE(a)}, {fn LCASE(b)", u"SELECT UPPER(a), {fn LCASE(b)", u""},
        {u"SELECT {fn UCASE({fn LEFT(a, 1)}", u"SELECT {fn UCASE(SUBSTR(a, 1, 1)", u""},
        {u"SELECT {fn {fn {fn", u"SELECT {fn {fn {fn", u""},
        // Nested rewrites write each argument once.
        {u"SELECT {fn RIGHT({fn RIGHT({fn RIGHT(s, 1)}, 2)}, 3)}",
         u"SELECT REVERSE(SUBSTR(REVERSE(REVERSE(SUBSTR(REVERSE(REVERSE(SUBSTR(REVERSE(s), 1, 1))), 1, 2))), "
         u"1, 3))",
         u""},
        // Whichever arguments hold parameter markers, the markers keep their number and order.
        {u"SELECT {fn IFNULL(?, 'z')}, {fn DAYOFWEEK(?)}, {fn LOCATE(?, ?)}, {fn RIGHT(?, ?)}",
         u"SELECT COALESCE(?, 'z'), (MOD(DAY_OF_WEEK(?), 7) + 1), POSITION((?) IN (?)), "
         u"REVERSE(SUBSTR(REVERSE(?), 1, ?))",
         u""},
        {u"SELECT {fn LOCATE(?, ?, ?)}",
         u"SELECT TRANSFORM(ARRAY[ROW(?, ?, ?)], a -> CASE WHEN a[3] < 1 THEN 0 "
         u"WHEN STRPOS(SUBSTR(a[2], a[3]), a[1]) = 0 THEN 0 ELSE STRPOS(SUBSTR(a[2], a[3]), a[1]) + a[3] - 1 "
         u"END)[1]",
         u""},
        {u"SELECT {fn RAND(?)}, {fn CONVERT(?, SQL_INTEGER)}, {fn TIMESTAMPADD(SQL_TSI_FRAC_SECOND, ?, ?)}, "
         u"{fn TIMESTAMPDIFF(SQL_TSI_HOUR, ?, ?)}, {fn SUBSTRING(?, ?, ?)}",
         u"SELECT COALESCE(RAND(), ?), CAST(? AS integer ), DATE_ADD('millisecond', (?) / 1000000, ?), "
         u"DATE_DIFF('hour', ?, ?), SUBSTR(?, ?, ?)",
         u""},
        // A marker where a keyword must stand, or a call the table has no row for, stays as written.
        {u"SELECT {fn CURRENT_TIMESTAMP(?)}, {fn CONVERT(?, ?)}, {fn TIMESTAMPADD(?, 1, d)}, {fn USER(?)}, "
         u"{fn LEFT(?)}",
         u"SELECT CURRENT_TIMESTAMP(?), CONVERT(?, ?), TIMESTAMPADD(?, 1, d), USER(?), LEFT(?)", u""},
        {u"SELECT {fn CURTIME(3)}, {fn CURRENT_TIME(x)}", u"SELECT LOCALTIME(3), CURRENT_TIME(x)", u""},
    };
    return cases;
}

// The parameter markers and the quoted tokens ('...' and "...") of a text, in order; comments skipped.
std::vector<std::u16string> MarkersAndQuoted(const std::u16string& in_text)
{
    std::vector<std::u16string> tokens;
    std::size_t i = 0;
    while (i < in_text.size())
    {
        const char16_t c = in_text[i];
        if ((u'\'' == c) || (u'"' == c))
        {
            std::size_t end = i + 1;
            while (end < in_text.size())
            {
                const bool isQuote = (in_text[end] == c);
                const bool isDoubled = isQuote && ((end + 1) < in_text.size()) && (in_text[end + 1] == c);
                end += isDoubled ? 2 : 1;
                if (isQuote && !isDoubled)
                    break;
            }
            tokens.push_back(in_text.substr(i, end - i));
            i = end;
        }
        else if (0 == in_text.compare(i, 2, u"--"))
        {
            i = std::min(in_text.find(u'\n', i), in_text.size());
        }
        else if (0 == in_text.compare(i, 2, u"/*"))
        {
            const std::size_t end = in_text.find(u"*/", i + 2);
            i = (std::u16string::npos == end) ? in_text.size() : (end + 2);
        }
        else
        {
            if (u'?' == c)
                tokens.emplace_back(u"?");
            ++i;
        }
    }
    return tokens;
}

// A number has no meaning as an interval of several fields: the escape is refused with its own error (HYC00),
// which the statement reports, not a text sent as written.
TEST(PRNativeSqlTest, ConvertOfANumberToAnIntervalOfSeveralFieldsIsRefused)
{
    for (const char16_t* sql : {u"SELECT {fn CONVERT(3, SQL_INTERVAL_DAY_TO_HOUR)}",
                                u"SELECT {fn CONVERT(-1.5, sql_interval_year_to_month)}"})
    {
        SCOPED_TRACE(velmo_wstring(sql).GetAsUTF8());
        try
        {
            PRNativeSql::ConvertToNativeSql(velmo_wstring(sql), velmo_wstring(u"app"));
            ADD_FAILURE() << "no error";
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ(u"ConvertToIntervalErr", e.GetMessageKeyOrText().GetAsU16String());
            EXPECT_EQ(Velmo::Support::DIAG_OPTL_FEAT_NOT_IMPLD, e.GetDiagState());
        }
    }
}

TEST(PRNativeSqlTest, RewritesTheTableWithinTheStepBudget)
{
    for (const NativeCase& test : NativeCases())
    {
        SCOPED_TRACE(velmo_wstring(test.in).GetAsUTF8());
        std::int32_t passes = -1;
        if (nullptr == test.out)
        {
            try
            {
                PRNativeSql::ConvertToNativeSql(velmo_wstring(test.in), velmo_wstring(test.application), true,
                                                &passes);
                ADD_FAILURE() << "no error";
            }
            catch (const ErrorException& e)
            {
                EXPECT_EQ(u"MalformedQueryErr", e.GetMessageKeyOrText().GetAsU16String());
            }
            continue;
        }
        velmo_wstring out;
        EXPECT_NO_THROW(out = PRNativeSql::ConvertToNativeSql(
                            velmo_wstring(test.in), velmo_wstring(test.application), true, &passes));
        EXPECT_EQ(std::u16string(test.out), out.GetAsU16String());
        // Markers and literals keep their number and order; the rewrite adds only quoted words of its own.
        const std::vector<std::u16string> before = MarkersAndQuoted(test.in);
        std::vector<std::u16string> after;
        for (const std::u16string& token : MarkersAndQuoted(out.GetAsU16String()))
        {
            if (std::find(before.begin(), before.end(), token) != before.end())
                after.push_back(token);
        }
        EXPECT_EQ(before, after);
        EXPECT_GE(passes, 0);
        EXPECT_LE(passes, StepBudget(test.in));
    }
}

// What the connection's native-SQL operation gives: the trailing ";" cut, escapes rewritten in every
// statement, TOP only in a SELECT.
TEST(PRNativeSqlTest, StatementTextCutsOneSemicolonAndRewritesTopOnlyInSelect)
{
    struct Case
    {
        const char16_t* in;
        const char16_t* out;
    };
    const Case cases[] = {
        {u"SELECT 1;  ", u"SELECT 1"},
        {u"SELECT 1;;", u"SELECT 1;"},
        {u"SELECT 1", u"SELECT 1"},
        {u";", u";"},
        {u"UPDATE t SET a = {fn UCASE(b)};", u"UPDATE t SET a = UPPER(b)"},
        {u"INSERT INTO t VALUES ({d '2024-01-02'}, {fn UCASE('x')})",
         u"INSERT INTO t VALUES ( DATE '2024-01-02', UPPER('x'))"},
        {u"WITH w AS (SELECT {d '2024-01-02'} AS d) SELECT d FROM w",
         u"WITH w AS (SELECT DATE '2024-01-02' AS d) SELECT d FROM w"},
        {u"INSERT INTO t SELECT TOP 2 a FROM u", u"INSERT INTO t SELECT TOP 2 a FROM u"},
        {u"(SELECT {fn UCASE(a)} FROM t)", u"(SELECT UPPER(a) FROM t)"},
        {u"  select top 3 a from t ;", u"  select a from t  LIMIT 3"},
        {u"INSERT INTO t SELECT {fn UCASE(a)} FROM u", u"INSERT INTO t SELECT UPPER(a) FROM u"},
        {u"SELECTED {fn UCASE(a)}", u"SELECTED UPPER(a)"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(velmo_wstring(test.in).GetAsUTF8());
        EXPECT_EQ(
            std::u16string(test.out),
            PRNativeSql::ToNativeSqlText(velmo_wstring(test.in), velmo_wstring(u"app")).GetAsU16String());
    }
    EXPECT_THROW(PRNativeSql::ToNativeSqlText(velmo_wstring(u"SELECT * FROM (SELECT TOP 5 a FROM t;"),
                                              velmo_wstring(u"app")),
                 ErrorException);
}

TEST(PRNativeSqlTest, ArgumentCommasSkipNestedCallsAndLiterals)
{
    struct Case
    {
        const char16_t* call;
        std::int32_t count;
        std::size_t comma;
    };
    const Case cases[] = {
        {u"(a)", 1, std::u16string::npos}, {u"(a, b)", 2, 2},   {u"(f(a, b), c)", 2, 8},
        {u"(a, f(b, c), d)", 3, 2},        {u"(',', x)", 2, 4}, {u"(\"a,b\", -- x,\n c)", 2, 6},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(velmo_wstring(test.call).GetAsUTF8());
        EXPECT_EQ(test.count, PRNativeSql::CountArguments(test.call));
        EXPECT_EQ(test.comma, PRNativeSql::FindArgumentComma(test.call));
    }
}
} // namespace
} // namespace PRNativeSqlTestFile
