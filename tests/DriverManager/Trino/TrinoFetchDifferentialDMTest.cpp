// The row path (RowWiseFetch=1) against the column-wise path, in random configurations over the edge table
// memory.default.edge_values: the differential client (tests/DMClient/FetchDiff.cpp) fetches the same query
// on a connection of each kind, binding and rebinding alike, and compares the return codes, rows fetched, row
// statuses, every byte of the bound arrays and the diagnostic records. Each case runs its fixed seeds against
// a server with pages of its size; VELMO_FETCH_DIFF_SEED=<number> replays one seed instead, and
// VELMO_FETCH_DIFF_RANDOM=1 adds a seed taken from the clock. Every seed run is printed.

#include "TrinoDMSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace TrinoFetchDifferentialDMTestFile
{
namespace
{
using Velmo::TestUtils::ProcessResult;

struct DiffCase
{
    int m_pageRows;
    // The most rows a configuration's query returns.
    int m_maxRows;
    int m_configurations;
    std::vector<unsigned long long> m_seeds;
};

void PrintTo(const DiffCase& in_case, std::ostream* out_stream)
{
    *out_stream << "pages of " << in_case.m_pageRows << ", up to " << in_case.m_maxRows << " rows";
}

// The seeds of a case: VELMO_FETCH_DIFF_SEED alone when set, else the case's own and, with
// VELMO_FETCH_DIFF_RANDOM=1, one from the clock.
std::vector<unsigned long long> SeedsOf(const DiffCase& in_case)
{
    if (const char* seed = std::getenv("VELMO_FETCH_DIFF_SEED"); (nullptr != seed) && ('\0' != *seed))
        return {std::strtoull(seed, nullptr, 10)};
    std::vector<unsigned long long> seeds = in_case.m_seeds;
    if (const char* random = std::getenv("VELMO_FETCH_DIFF_RANDOM"); (nullptr != random) && ('1' == *random))
        seeds.push_back(static_cast<unsigned long long>(
            std::chrono::system_clock::now().time_since_epoch().count() & 0xFFFFFFFFFFFFULL));
    return seeds;
}

// The lines of the client's output that tell a difference.
std::string Differences(const std::string& in_output)
{
    std::istringstream lines(in_output);
    std::string found;
    for (std::string line; std::getline(lines, line);)
    {
        if (0 == line.rfind("DIFF", 0) ||
            (0 == line.rfind("config", 0) && !found.empty() && found.size() < 4000))
            found += line + "\n";
    }
    return found;
}

class TrinoFetchDifferentialDMTest : public Velmo::TrinoDM::TrinoDMTest,
                                     public testing::WithParamInterface<DiffCase>
{
};

TEST_P(TrinoFetchDifferentialDMTest, ColumnWiseFetchIsTheRowPathInRandomConfigurations)
{
    const DiffCase& row = GetParam();
    Start({"--rows-per-page", std::to_string(row.m_pageRows)});
    for (const unsigned long long seed : SeedsOf(row))
    {
        // Printed whether it passes or not, for a replay with VELMO_FETCH_DIFF_SEED.
        std::printf("fetch differential: pages of %d rows, seed %llu\n", row.m_pageRows, seed);
        std::fflush(stdout);
        SCOPED_TRACE("seed " + std::to_string(seed) +
                     " (replay with VELMO_FETCH_DIFF_SEED=" + std::to_string(seed) + ")");
        const ProcessResult client =
            m_environment->Run({VELMO_FETCH_DIFF, ConnectionString(), std::to_string(seed),
                                std::to_string(row.m_configurations), std::to_string(row.m_maxRows)},
                               std::string(), true);
        EXPECT_FALSE(Velmo::TestUtils::HasSanitizerReport(client.m_stderr)) << client.m_stderr;
        EXPECT_NE(std::string::npos, client.m_stdout.find("seed " + std::to_string(seed) + "\n"));
        EXPECT_NE(std::string::npos,
                  client.m_stdout.find("configurations " + std::to_string(row.m_configurations)))
            << client.m_stdout.substr(0, 3000) << client.m_stderr;
        EXPECT_EQ(0, client.m_exitCode) << Differences(client.m_stdout) << client.m_stderr;
    }
}

// Pages of one row and of seven (the rows of one repetition of the table), of 100 (row arrays across pages)
// and of 1,000 (row sets across the 256-row segments of a page).
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Pages, TrinoFetchDifferentialDMTest,
    testing::Values(DiffCase{1, 21, 20, {1}},
                    DiffCase{7, 70, 25, {2}},
                    DiffCase{100, 700, 25, {3}},
                    DiffCase{1000, 700, 25, {4}},
                    DiffCase{1000, 280, 30, {5}}),
    [](const testing::TestParamInfo<DiffCase>& in_info) { return "Pages" + std::to_string(in_info.param.m_pageRows) + "Seed" + std::to_string(in_info.param.m_seeds.front()); });
// clang-format on
} // namespace
} // namespace TrinoFetchDifferentialDMTestFile
