// The statement texts the data engine and the query executor decide on before anything is sent.

#include "DataEngine/PRQueryExecutor.h"
#include "DataEngine/PRStatement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PRStatementTextTestFile
{
namespace
{
using Velmo::Ravori::PRDataEngine;
using Velmo::Ravori::PRQueryExecutor;

TEST(PRStatementTextTest, OnlyShowSchemasFromOneUnquotedNameIsQuoted)
{
    const struct
    {
        const char* m_text;
        const char* m_expected;
    } cases[] = {
        {"show schemas from my-cat", "SHOW SCHEMAS FROM \"my-cat\""},
        {"SHOW SCHEMAS FROM Memory", "SHOW SCHEMAS FROM \"Memory\""},
        {"  SHOW\tSCHEMAS  FROM memory  ", "SHOW SCHEMAS FROM \"memory\""},
        {"SHOW SCHEMAS FROM \"my-cat\"", "SHOW SCHEMAS FROM \"my-cat\""},
        {"SHOW SCHEMAS FROM a\"b", "SHOW SCHEMAS FROM a\"b"},
        {"SHOW SCHEMAS FROM memory LIKE 's%'", "SHOW SCHEMAS FROM memory LIKE 's%'"},
        {"SHOW SCHEMAS FROM cat.x", "SHOW SCHEMAS FROM cat.x"},
        {"SHOW SCHEMAS", "SHOW SCHEMAS"},
        {"SELECT 'SHOW SCHEMAS FROM x-y'", "SELECT 'SHOW SCHEMAS FROM x-y'"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(row.m_expected, PRDataEngine::RewriteShowSchemas(row.m_text)) << row.m_text;
}

TEST(PRStatementTextTest, StatementsWithoutOutputAreKnownByTheirFirstWords)
{
    const struct
    {
        const char* m_text;
        bool m_isRowCount;
    } cases[] = {
        {"INSERT INTO t VALUES (1)", true},
        {"  update t set a = 1", true},
        {"DELETE FROM t", true},
        {"CREATE TABLE t (a int)", true},
        {"DROP TABLE t", true},
        {"ALTER TABLE t ADD COLUMN b int", true},
        {"SET SESSION a = 1", true},
        {"RESET SESSION a", true},
        {"SET ROLE admin", true},
        {"USE memory.sales", true},
        {"START TRANSACTION", true},
        {"COMMIT", true},
        {"ROLLBACK", true},
        {"PREPARE s FROM SELECT 1", true},
        {"DEALLOCATE PREPARE s", true},
        {"SELECT 1", false},
        {"SHOW SESSION", false},
        {"EXECUTE s", false},
        {"WITH x AS (SELECT 1) SELECT * FROM x", false},
        {"USERS", false},
        {"CREATED", false},
        {"", false},
    };
    for (const auto& row : cases)
        EXPECT_EQ(row.m_isRowCount, PRQueryExecutor::IsRowCountText(row.m_text)) << row.m_text;
}

TEST(PRStatementTextTest, QueriesAreKnownByTheirFirstWords)
{
    // A query answers with rows whatever its values; an EXECUTE answers as the statement it runs does.
    const struct
    {
        const char* m_text;
        bool m_isQuery;
    } cases[] = {
        {"SELECT ?", true},
        {"  select a from t where b = ?", true},
        {"WITH x AS (SELECT ?) SELECT * FROM x", true},
        {"VALUES (?)", true},
        {"TABLE t", true},
        {"SHOW TABLES LIKE ?", true},
        {"DESCRIBE t", true},
        {"EXPLAIN SELECT ?", true},
        {"(SELECT ?) UNION ALL (SELECT ?)", true},
        {"/* a query */ SELECT ?", true},
        {"-- a query\n(VALUES (?))", true},
        {"EXECUTE s USING ?", false},
        {"INSERT INTO t VALUES (?)", false},
        {"SELECTED", false},
        {"", false},
    };
    for (const auto& row : cases)
        EXPECT_EQ(row.m_isQuery, PRQueryExecutor::IsQueryText(row.m_text)) << row.m_text;
}

TEST(PRStatementTextTest, WorkACommitMakesDurableIsAnythingButQueriesPreparesAndTransactionControl)
{
    // A statement the application was told failed may still have done this work on the server.
    const struct
    {
        const char* m_text;
        bool m_mayChange;
    } cases[] = {
        {"SELECT 1", false},
        {"  with x as (select 1) select * from x", false},
        {"EXPLAIN SELECT 1", false},
        {"EXPLAIN ANALYZE INSERT INTO t VALUES (1)", true},
        {"explain  analyze select 1", true},
        {"PREPARE s1 FROM INSERT INTO t VALUES (?)", false},
        {"DEALLOCATE PREPARE s1", false},
        {"START TRANSACTION", false},
        {"COMMIT", false},
        {"ROLLBACK", false},
        {"INSERT INTO t VALUES (1)", true},
        {"EXECUTE s1 USING 1", true},
        {"DELETE FROM t", true},
        {"CREATE TABLE t (a integer)", true},
        {"CALL system.p()", true},
        {"/* c */ SELECT 1", false},
        {"-- c\n  select 1", false},
        {"((SELECT 1) UNION ALL (SELECT 2))", false},
        {"/* c */ COMMIT", false},
        {"/* c */ INSERT INTO t VALUES (1)", true},
        {"-- SELECT\nDELETE FROM t", true},
        {"", true},
    };
    for (const auto& row : cases)
        EXPECT_EQ(row.m_mayChange, PRQueryExecutor::MayChangeData(row.m_text)) << row.m_text;
}
} // namespace

namespace
{
TEST(PRStatementTextTest, MarkersAreTheQuestionMarksOutsideLiteralsIdentifiersAndComments)
{
    const struct
    {
        const char* m_text;
        std::vector<std::size_t> m_markers;
    } cases[] = {
        {"SELECT ?", {7}},
        {"SELECT ?, ??", {7, 10, 11}},
        {"SELECT '?', ?", {12}},
        {"SELECT 'it''s ?', ?", {18}},
        {"SELECT \"a?\"\"b\", ?", {16}},
        {"SELECT `?`, ?", {12}},
        {"SELECT 1 -- ?\n, ?", {16}},
        {"SELECT 1 -- ?", {}},
        {"SELECT /* ? */ ?", {15}},
        {"SELECT /* ? ", {}},
        {"SELECT 'open ?", {}},
        {"SELECT a-?", {9}},
        {"", {}},
    };
    for (const auto& row : cases)
        EXPECT_EQ(row.m_markers, PRQueryExecutor::FindParameterMarkers(row.m_text)) << row.m_text;
}

TEST(PRStatementTextTest, ValuesReplaceTheMarkersAndNeverJoinTheirNeighbours)
{
    const struct
    {
        const char* m_text;
        std::vector<std::string> m_literals;
        const char* m_expected;
    } cases[] = {
        {"SELECT a FROM t WHERE a = ? AND b <> ?", {"1", "'x'"}, "SELECT a FROM t WHERE a = 1 AND b <> 'x'"},
        {"INSERT INTO t VALUES (?, ?)", {"TINYINT '1'", "null"}, "INSERT INTO t VALUES (TINYINT '1', null)"},
        // "-" and "-5" would begin a comment; a word after a literal would join it.
        {"SELECT a-?", {"-5"}, "SELECT a- -5"},
        {"SELECT ?FROM t", {"1"}, "SELECT 1 FROM t"},
        {"SELECT a=?", {"-5"}, "SELECT a=-5"},
        {"SELECT '?', ?", {"'it''s'"}, "SELECT '?', 'it''s'"},
        // A marker without a value stays, for the server to report.
        {"SELECT ?, ?", {"1"}, "SELECT 1, ?"},
        {"SELECT 1", {}, "SELECT 1"},
    };
    for (const auto& row : cases)
    {
        EXPECT_EQ(row.m_expected,
                  PRQueryExecutor::ReplaceParameterMarkers(
                      row.m_text, PRQueryExecutor::FindParameterMarkers(row.m_text), row.m_literals))
            << row.m_text;
    }
}
} // namespace
} // namespace PRStatementTextTestFile
