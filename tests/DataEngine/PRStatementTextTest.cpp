// The statement texts the data engine and the query executor decide on before anything is sent.

#include "DataEngine/PRQueryExecutor.h"
#include "DataEngine/PRStatement.h"

#include <gtest/gtest.h>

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
} // namespace
