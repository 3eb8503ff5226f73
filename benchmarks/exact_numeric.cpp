// Parse and print throughput of exact numerics (DECIMAL column text), beside the C library's strtod and
// snprintf on the same digits. Prints values per second for each and the ratio to the yardstick.

#include "Support/TypedDataWrapper/TDWExactNumericType.h"

#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

using Velmo::Support::TDWExactNumericType;

namespace
{
constexpr std::size_t kPoolSize = 4096;

// Texts of decimal(precision, scale) values with random digits, a quarter of them negative and some short.
std::vector<std::string> MakeTexts(int in_precision, int in_scale)
{
    std::mt19937_64 rng(static_cast<std::uint64_t>(in_precision * 100 + in_scale));
    std::vector<std::string> texts;
    texts.reserve(kPoolSize);
    for (std::size_t i = 0; i < kPoolSize; ++i)
    {
        // Mostly full width, sometimes fewer integer digits.
        const int integerDigits = (rng() % 4 == 0) ? 1 + static_cast<int>(rng() % (in_precision - in_scale))
                                                   : in_precision - in_scale;
        std::string text;
        if (rng() % 4 == 0)
            text += '-';
        text += static_cast<char>('1' + rng() % 9);
        for (int d = 1; d < integerDigits; ++d)
            text += static_cast<char>('0' + rng() % 10);
        if (in_scale > 0)
        {
            text += '.';
            for (int d = 0; d < in_scale; ++d)
                text += static_cast<char>('0' + rng() % 10);
        }
        texts.push_back(text);
    }
    return texts;
}

struct Shape
{
    const char* name;
    int precision;
    int scale;
};
constexpr Shape kShapes[] = {{"decimal(18,4)", 18, 4}, {"decimal(38,10)", 38, 10}};

void ParseExact(benchmark::State& state, Shape in_shape)
{
    const std::vector<std::string> texts = MakeTexts(in_shape.precision, in_shape.scale);
    TDWExactNumericType value;
    std::size_t i = 0;
    for (auto _ : state)
    {
        const std::string& t = texts[i++ % kPoolSize];
        value.FromString(t.data(), t.size());
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void ParseStrtod(benchmark::State& state, Shape in_shape)
{
    const std::vector<std::string> texts = MakeTexts(in_shape.precision, in_shape.scale);
    std::size_t i = 0;
    for (auto _ : state)
    {
        const std::string& t = texts[i++ % kPoolSize];
        double d = std::strtod(t.c_str(), nullptr);
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void PrintExact(benchmark::State& state, Shape in_shape)
{
    std::vector<TDWExactNumericType> values;
    for (const std::string& t : MakeTexts(in_shape.precision, in_shape.scale))
        values.emplace_back(t.data(), t.size(), true);
    char buffer[64];
    std::size_t i = 0;
    for (auto _ : state)
    {
        const TDWExactNumericType& v = values[i++ % kPoolSize];
        const std::size_t n = v.ToCharArray(buffer, sizeof buffer, true);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void PrintSnprintf(benchmark::State& state, Shape in_shape)
{
    std::vector<double> values;
    for (const std::string& t : MakeTexts(in_shape.precision, in_shape.scale))
        values.push_back(std::strtod(t.c_str(), nullptr));
    char buffer[128];
    std::size_t i = 0;
    for (auto _ : state)
    {
        const int n = std::snprintf(buffer, sizeof buffer, "%.*f", in_shape.scale, values[i++ % kPoolSize]);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

} // namespace

int main(int argc, char** argv)
{
    for (const Shape& shape : kShapes)
    {
        benchmark::RegisterBenchmark((std::string("parse/exact/") + shape.name).c_str(), ParseExact, shape);
        benchmark::RegisterBenchmark((std::string("parse/strtod/") + shape.name).c_str(), ParseStrtod, shape);
        benchmark::RegisterBenchmark((std::string("print/exact/") + shape.name).c_str(), PrintExact, shape);
        benchmark::RegisterBenchmark((std::string("print/snprintf/") + shape.name).c_str(), PrintSnprintf,
                                     shape);
    }
    // Values per second of ours and of the yardstick of the same run (strtod, snprintf), ours over it.
    std::vector<Bench::RatioRow> rows;
    for (const Shape& shape : kShapes)
    {
        rows.push_back({std::string(shape.name) + " parse", std::string("parse/exact/") + shape.name,
                        std::string("parse/strtod/") + shape.name});
        rows.push_back({std::string(shape.name) + " print", std::string("print/exact/") + shape.name,
                        std::string("print/snprintf/") + shape.name});
    }
    Bench::RatioReporter reporter({"shape op", "velmo values/s", "yardstick values/s", "velmo / yardstick"},
                                  rows);
    return Bench::RunWithRatios(argc, argv, reporter);
}
