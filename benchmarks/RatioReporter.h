// The console output of Google Benchmark runs, then a summary of ratios: each row the rates of two cases of
// the same run, ours and a yardstick's, and ours over the yardstick's in a column named for that division
// ("kernel / ICU"). A case stands for itself when it ran once, and by one aggregate when it was repeated.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Bench
{
// A summary row: its label and the two cases by name and arguments ("Kernel/1").
struct RatioRow
{
    std::string m_label;
    std::string m_ours;
    std::string m_theirs;
};

// The summary's column heads.
struct RatioColumns
{
    const char* m_label;
    const char* m_ours;   // the rate of ours ("kernel MB/s")
    const char* m_theirs; // the yardstick's
    const char* m_ratio;  // what the ratio divides ("kernel / ICU")
};

class RatioReporter : public benchmark::ConsoleReporter
{
  public:
    // in_counter: the per-second counter compared ("items_per_second", "bytes_per_second"), its rates divided
    // by in_scale; in_aggregate: the aggregate that stands for a repeated case ("median", "mean").
    RatioReporter(RatioColumns in_columns, std::vector<RatioRow> in_rows,
                  const char* in_counter = "items_per_second", const char* in_aggregate = "median",
                  double in_scale = 1)
        : m_columns(in_columns), m_rows(std::move(in_rows)), m_counter(in_counter), m_aggregate(in_aggregate),
          m_scale(in_scale)
    {
    }

    void ReportRuns(const std::vector<Run>& in_runs) override
    {
        ConsoleReporter::ReportRuns(in_runs);
        for (const Run& run : in_runs)
        {
            if ((!run.aggregate_name.empty() && run.aggregate_name != m_aggregate) || run.error_occurred)
                continue;
            const auto it = run.counters.find(m_counter);
            if (it != run.counters.end())
                m_rates[Key(run.run_name)] = it->second.value;
        }
    }

    // The summary; a row whose cases did not both run is left out.
    void PrintSummary() const
    {
        int labelWidth = static_cast<int>(std::strlen(m_columns.m_label));
        for (const RatioRow& row : m_rows)
            labelWidth = std::max(labelWidth, static_cast<int>(row.m_label.size()));
        const int ratioWidth = std::max(8, static_cast<int>(std::strlen(m_columns.m_ratio)));
        std::printf("\n%-*s %18s %18s %*s\n", labelWidth, m_columns.m_label, m_columns.m_ours,
                    m_columns.m_theirs, ratioWidth, m_columns.m_ratio);
        for (const RatioRow& row : m_rows)
        {
            const double ours = Rate(row.m_ours);
            const double theirs = Rate(row.m_theirs);
            if ((ours > 0) && (theirs > 0))
                std::printf("%-*s %18.0f %18.0f %*.2fx\n", labelWidth, row.m_label.c_str(), ours / m_scale,
                            theirs / m_scale, ratioWidth - 1, ours / theirs);
        }
        std::fflush(stdout);
    }

  private:
    // Run options (iterations, time unit, threads) are left out, so cases are named as registered.
    static std::string Key(const benchmark::BenchmarkName& in_name)
    {
        return in_name.args.empty() ? in_name.function_name : in_name.function_name + "/" + in_name.args;
    }

    double Rate(const std::string& in_case) const
    {
        const auto it = m_rates.find(in_case);
        return (m_rates.end() == it) ? 0 : it->second;
    }

    RatioColumns m_columns;
    std::vector<RatioRow> m_rows;
    const char* m_counter;
    const char* m_aggregate;
    double m_scale;
    std::map<std::string, double> m_rates;
};

// The main of a Google Benchmark program with a summary of ratios: runs the registered cases with the
// command line's options, then prints the summary. 1 for an option it does not know.
inline int RunWithRatios(int argc, char** argv, RatioReporter& io_reporter)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks(&io_reporter);
    io_reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
} // namespace Bench
