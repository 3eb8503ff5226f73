// Console output of Google Benchmark runs, keeping each case's rate for a summary of ratios printed after the
// runs: a case stands for itself when it ran once, and by one aggregate when it was repeated.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RateReporter : public benchmark::ConsoleReporter
{
  public:
    // in_counter: the per-second counter compared ("items_per_second", "bytes_per_second"); in_aggregate: the
    // aggregate that stands for a repeated case ("median", "mean").
    explicit RateReporter(const char* in_counter = "items_per_second", const char* in_aggregate = "median")
        : m_counter(in_counter), m_aggregate(in_aggregate)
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

  protected:
    // The rate of a case by its name and arguments ("Kernel/1"), 0 when it did not run.
    double Rate(const std::string& in_case) const
    {
        const auto it = m_rates.find(in_case);
        return (m_rates.end() == it) ? 0 : it->second;
    }

    // One summary line: a label left-aligned in in_labelWidth, both rates (divided by in_scale) in columns of
    // 18 and their ratio; nothing when either case did not run.
    void PrintRatio(int in_labelWidth, const std::string& in_label, const std::string& in_ours,
                    const std::string& in_theirs, double in_scale = 1) const
    {
        const double ours = Rate(in_ours);
        const double theirs = Rate(in_theirs);
        if ((ours <= 0) || (theirs <= 0))
            return;
        std::printf("%-*s %18.0f %18.0f %7.2fx\n", in_labelWidth, in_label.c_str(), ours / in_scale,
                    theirs / in_scale, ours / theirs);
    }

  private:
    // Run options (iterations, time unit, threads) are left out, so cases are named as registered.
    static std::string Key(const benchmark::BenchmarkName& in_name)
    {
        return in_name.args.empty() ? in_name.function_name : in_name.function_name + "/" + in_name.args;
    }

    const char* m_counter;
    const char* m_aggregate;
    std::map<std::string, double> m_rates;
};
