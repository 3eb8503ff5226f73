// Integer and double text conversion of NumberConverter against the standard library on the same values:
// the per-value paths of the converters rely on the caller-buffer forms staying close to std::to_chars.

#include "Support/NumberConverter.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using Velmo::Support::NumberConverter;

namespace
{
std::vector<std::int64_t> Values()
{
    std::mt19937_64 random(42);
    std::vector<std::int64_t> values(4096);
    for (std::int64_t& v : values)
        v = static_cast<std::int64_t>(random()) >> (random() % 60);
    return values;
}

std::vector<std::string> Texts()
{
    std::vector<std::string> texts;
    for (std::int64_t v : Values())
        texts.push_back(std::to_string(v));
    return texts;
}

void BM_Int64ToBuffer_NumberConverter(benchmark::State& state)
{
    const std::vector<std::int64_t> values = Values();
    char buffer[21];
    for (auto _ : state)
    {
        for (std::int64_t v : values)
            benchmark::DoNotOptimize(NumberConverter::ConvertToString(v, sizeof(buffer), buffer, true));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_Int64ToBuffer_NumberConverter);

void BM_Int64ToBuffer_ToChars(benchmark::State& state)
{
    const std::vector<std::int64_t> values = Values();
    char buffer[21];
    for (auto _ : state)
    {
        for (std::int64_t v : values)
            benchmark::DoNotOptimize(std::to_chars(buffer, buffer + sizeof(buffer), v).ptr);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_Int64ToBuffer_ToChars);

void BM_Int64ToBuffer_Snprintf(benchmark::State& state)
{
    const std::vector<std::int64_t> values = Values();
    char buffer[21];
    for (auto _ : state)
    {
        for (std::int64_t v : values)
            benchmark::DoNotOptimize(
                std::snprintf(buffer, sizeof(buffer), "%lld", static_cast<long long>(v)));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_Int64ToBuffer_Snprintf);

void BM_TextToInt64_NumberConverter(benchmark::State& state)
{
    const std::vector<std::string> texts = Texts();
    for (auto _ : state)
    {
        for (const std::string& t : texts)
            benchmark::DoNotOptimize(
                NumberConverter::ConvertStringToInt64(t.data(), static_cast<std::int32_t>(t.size())));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_TextToInt64_NumberConverter);

void BM_TextToInt64_FromChars(benchmark::State& state)
{
    const std::vector<std::string> texts = Texts();
    for (auto _ : state)
    {
        for (const std::string& t : texts)
        {
            std::int64_t v = 0;
            std::from_chars(t.data(), t.data() + t.size(), v);
            benchmark::DoNotOptimize(v);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_TextToInt64_FromChars);

void BM_DoubleToText_NumberConverter(benchmark::State& state)
{
    const std::vector<std::int64_t> values = Values();
    char buffer[NumberConverter::FLOATING_POINT_BUFFER_SIZE];
    for (auto _ : state)
    {
        for (std::int64_t v : values)
            benchmark::DoNotOptimize(NumberConverter::ConvertDoubleToCharArray(
                static_cast<double>(v) / 1024.0, 17, buffer, sizeof(buffer)));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_DoubleToText_NumberConverter);

void BM_DoubleToText_Snprintf(benchmark::State& state)
{
    const std::vector<std::int64_t> values = Values();
    char buffer[NumberConverter::FLOATING_POINT_BUFFER_SIZE];
    for (auto _ : state)
    {
        for (std::int64_t v : values)
            benchmark::DoNotOptimize(
                std::snprintf(buffer, sizeof(buffer), "%.17g", static_cast<double>(v) / 1024.0));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(BM_DoubleToText_Snprintf);
} // namespace

BENCHMARK_MAIN();
