#include "ODBC/QueryManager/ParameterSets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velmo::ODBC::ParameterSetsTestFile
{
namespace
{
constexpr SQLUSMALLINT P = SQL_PARAM_PROCEED;
constexpr SQLUSMALLINT I = SQL_PARAM_IGNORE;

std::vector<std::uint32_t> Walk(const ParameterSets& in_sets)
{
    std::vector<std::uint32_t> rows;
    ParameterSets::Iterator iterator(in_sets, false);
    std::uint32_t row = 0;
    while (iterator.GetNextParameterSet(row))
        rows.push_back(row);
    return rows;
}

struct NumberingCase
{
    std::string m_name;
    std::uint32_t m_arraySize;
    std::vector<SQLUSMALLINT> m_operations; // empty: no operation array
    bool m_hasParameters;
    std::uint32_t m_total;
    std::vector<std::uint32_t> m_rows; // 0-based application rows handed to the data source, in order
};

TEST(ParameterSetsTest, NumbersTheSetsThatAreNotIgnored)
{
    const std::vector<NumberingCase> cases = {
        {"no parameters: one set", 7, {}, false, 1, {0}},
        {"no operation array", 5, {}, true, 5, {0, 1, 2, 3, 4}},
        {"ignored rows between runs", 5, {P, I, P, P, I}, true, 5, {0, 2, 3}},
        {"every row ignored", 3, {I, I, I}, true, 3, {}},
        {"array size 0", 0, {}, true, 0, {}},
        {"an unknown operation proceeds", 3, {7, I, 0}, true, 3, {0, 2}},
        {"leading ignored rows", 4, {I, I, P, P}, true, 4, {2, 3}},
    };
    for (const NumberingCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        ParameterSets sets(c.m_arraySize, c.m_operations.empty() ? nullptr : c.m_operations.data(),
                           c.m_hasParameters);
        EXPECT_EQ(c.m_total, sets.GetTotalNumParameterSets());
        EXPECT_EQ(c.m_rows.size(), sets.GetTotalNumNonIgnoredParameterSets());
        EXPECT_EQ(c.m_rows, Walk(sets));
        for (std::uint32_t dsi = 1; dsi <= c.m_rows.size(); ++dsi)
        {
            const std::uint32_t row = c.m_rows[dsi - 1];
            EXPECT_EQ(dsi, sets.MapApplicationParameterSetToDSIIParameterSet(row));
            EXPECT_EQ(static_cast<Support::velmo_row_t>(row) + 1,
                      sets.MapDSIIParameterSetToApplicationParameterSet(dsi));
            EXPECT_EQ(row + 1, sets.MapDSIIParameterSetToApplicationParameterSetStrict(dsi));
            EXPECT_EQ(row, sets.MapDSIIIndexToApplicationIndex(dsi - 1));
        }
        // Numbers that are not sets: none, unknown row, and a number past the last set.
        for (Support::velmo_row_t passThrough : {0, -1, -2})
            EXPECT_EQ(passThrough, sets.MapDSIIParameterSetToApplicationParameterSet(passThrough));
        EXPECT_EQ(SQL_ROW_NUMBER_UNKNOWN, sets.MapDSIIParameterSetToApplicationParameterSet(
                                              static_cast<Support::velmo_row_t>(c.m_rows.size()) + 1));
    }
}

TEST(ParameterSetsTest, LookupsInAnyOrderAndCopiesAnswerAlike)
{
    const std::vector<SQLUSMALLINT> operations = {P, I, P, P, I, P, I, I, P, P, P};
    ParameterSets sets(static_cast<std::uint32_t>(operations.size()), operations.data(), true);
    ParameterSets copy(sets);
    ParameterSets assigned(1, nullptr, false);
    assigned = sets;
    const std::vector<std::uint32_t> rows = {0, 2, 3, 5, 8, 9, 10};
    // Backwards, so that the remembered chunk never helps.
    for (std::uint32_t dsi = static_cast<std::uint32_t>(rows.size()); dsi > 0; --dsi)
    {
        EXPECT_EQ(rows[dsi - 1], sets.MapDSIIIndexToApplicationIndex(dsi - 1));
        EXPECT_EQ(rows[dsi - 1], copy.MapDSIIIndexToApplicationIndex(dsi - 1));
        EXPECT_EQ(rows[dsi - 1], assigned.MapDSIIIndexToApplicationIndex(dsi - 1));
    }
    // A copy holds chunks of its own.
    EXPECT_NE(sets.GetChunks().data(), copy.GetChunks().data());
}

TEST(ParameterSetsTest, TheIteratorTellsItsChunkAndPosition)
{
    const std::vector<SQLUSMALLINT> operations = {P, I, P, P, I};
    ParameterSets sets(5, operations.data(), true);

    ParameterSets::Iterator positioned(sets, true);
    EXPECT_EQ(0u, positioned.GetCurrentRow());
    EXPECT_EQ(0u, positioned.GetChunkStart());
    EXPECT_EQ(1u, positioned.GetPositionInChunk());

    std::uint32_t row = 0;
    ASSERT_TRUE(positioned.GetNextParameterSet(row));
    EXPECT_EQ(2u, row);
    // The set handed out last is the 1-based row start + position.
    EXPECT_EQ(2u, positioned.GetChunkStart());
    EXPECT_EQ(1u, positioned.GetPositionInChunk());
    ASSERT_TRUE(positioned.GetNextParameterSet(row));
    EXPECT_EQ(3u, row);
    EXPECT_EQ(3u, positioned.GetChunkStart() + positioned.GetPositionInChunk() - 1);
    EXPECT_EQ(3u, positioned.GetCurrentRow());
    EXPECT_FALSE(positioned.GetNextParameterSet(row));
}

TEST(ParameterSetsDeathTest, MisuseByACallerIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::vector<SQLUSMALLINT> operations = {P, I, P};
    ParameterSets sets(3, operations.data(), true);
    EXPECT_DEATH(sets.MapApplicationParameterSetToDSIIParameterSet(1),
                 "Ignored parameter set index 1 passed in.");
    EXPECT_DEATH(sets.MapApplicationParameterSetToDSIIParameterSet(3),
                 "in_physicalIndex < GetTotalNumParameterSets");
    EXPECT_DEATH(sets.MapDSIIParameterSetToApplicationParameterSetStrict(0),
                 "Invalid row 0 passed in \\(must be in \\[1, 2\\]\\)");
    EXPECT_DEATH(sets.MapDSIIParameterSetToApplicationParameterSetStrict(3), "Invalid row 3 passed in");
    const std::vector<SQLUSMALLINT> ignored = {I, I};
    ParameterSets none(2, ignored.data(), true);
    EXPECT_DEATH(ParameterSets::Iterator(none, true), "GetNextParameterSet\\(unused\\)");
}
} // namespace
} // namespace Velmo::ODBC::ParameterSetsTestFile
