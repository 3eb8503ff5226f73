// The transaction texts and the first word of a statement, as the transaction's bookkeeping reads them.

#include "Core/PRTransaction.h"

#include <gtest/gtest.h>

#include <string>

namespace PRTransactionTestFile
{
namespace
{
using Velmo::Ravori::PRTransactionLedger;
using TransactionTextKind = PRTransactionLedger::TextKind;

TEST(PRTransactionTest, TransactionTextsAreKnownByTheirFirstWordsAfterBlanksCommentsAndParentheses)
{
    const struct
    {
        const char* m_text;
        TransactionTextKind m_kind;
        // The first word's offset.
        std::size_t m_at;
    } cases[] = {
        {"COMMIT", TransactionTextKind::COMMIT, 0},
        {"commit work", TransactionTextKind::COMMIT, 0},
        {"  \t\nCOMMIT", TransactionTextKind::COMMIT, 4},
        {"/* end */ COMMIT", TransactionTextKind::COMMIT, 10},
        {"-- end\nROLLBACK", TransactionTextKind::ROLLBACK, 7},
        {"/* a */ -- b\n (ROLLBACK)", TransactionTextKind::ROLLBACK, 15},
        {"START TRANSACTION ISOLATION LEVEL SERIALIZABLE", TransactionTextKind::BEGIN, 0},
        {"start\n  transaction", TransactionTextKind::BEGIN, 0},
        {"START", TransactionTextKind::OTHER, 0},
        {"COMMITTED", TransactionTextKind::OTHER, 0},
        {"SELECT 'COMMIT'", TransactionTextKind::OTHER, 0},
        {"INSERT INTO t VALUES (1)", TransactionTextKind::OTHER, 0},
        {"/* COMMIT */ SELECT 1", TransactionTextKind::OTHER, 13},
        {"-- only a comment", TransactionTextKind::OTHER, 17},
        {"/* never closed COMMIT", TransactionTextKind::OTHER, 22},
        {"", TransactionTextKind::OTHER, 0},
    };
    for (const auto& row : cases)
    {
        EXPECT_EQ(row.m_kind, PRTransactionLedger::KindOfText(row.m_text)) << row.m_text;
        EXPECT_EQ(row.m_at, PRTransactionLedger::FirstWordAt(row.m_text)) << row.m_text;
    }
}
} // namespace
} // namespace PRTransactionTestFile
