// Throughput of the transcoding kernels beside ICU's converters on the same text.
// Prints bytes_per_second (of source text) for each, then the kernel/ICU ratio of every case.

#include <benchmark/benchmark.h>

#include "RatioReporter.h"
#include <unicode/ucnv.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Tools/veconv.h"

namespace
{
constexpr size_t TEXT_BYTES = 64 * 1024;

// English-like text and SQL with an accented letter or a euro sign now and then.
std::string AsciiHeavyText()
{
    const std::string piece =
        "SELECT customer_id, order_date, total_amount FROM sales.orders WHERE region = 'Zürich' "
        "AND total_amount > 1000 ORDER BY order_date DESC; -- price in €, quarterly report\n"
        "The quick brown fox jumps over the lazy dog while the database keeps answering queries. ";
    std::string text;
    while (text.size() < TEXT_BYTES)
        text += piece;
    return text;
}

// Many scripts: Latin with diacritics, Greek, Cyrillic, Chinese, Japanese, emoji, mixed with ASCII.
std::string MixedText()
{
    const std::string piece = "Grüße aus Köln, ça va très bien; Ελληνικά κείμενα; Привет, как дела? "
                              "数据库查询结果; データベースの結果です 😀🚀; naïve café — 12,50 €. ";
    std::string text;
    while (text.size() < TEXT_BYTES)
        text += piece;
    return text;
}

const std::string& Text(int in_kind)
{
    static const std::string ascii = AsciiHeavyText();
    static const std::string mixed = MixedText();
    return in_kind == 0 ? ascii : mixed;
}

// The UTF-16LE form of a UTF-8 text, made by the ICU converter.
std::u16string ToUtf16(const std::string& in_text)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("UTF-8", &status);
    std::u16string out(in_text.size() + 1, u'\0');
    const int32_t n = ucnv_toUChars(converter, out.data(), static_cast<int32_t>(out.size()), in_text.data(),
                                    static_cast<int32_t>(in_text.size()), &status);
    ucnv_close(converter);
    out.resize(static_cast<size_t>(n));
    return out;
}

const char* KindName(int in_kind)
{
    return in_kind == 0 ? "ascii_heavy" : "mixed";
}

void KernelUtf8ToUtf16(benchmark::State& state)
{
    const std::string& text = Text(static_cast<int>(state.range(0)));
    const Velmo::veconv_fn kernel = Velmo::veconv_kernel(Velmo::VECONV_UTF8, Velmo::VECONV_UTF16LE);
    std::vector<unsigned char> out(static_cast<size_t>(
        Velmo::veconv_max_output(Velmo::VECONV_UTF8, Velmo::VECONV_UTF16LE, text.size())));
    for (auto _ : state)
    {
        Velmo::buf source{reinterpret_cast<unsigned char*>(const_cast<char*>(text.data())), text.size(), 0, 0,
                          text.size()};
        Velmo::buf target{out.data(), out.size(), 0, 0, 0};
        const int result = kernel(&source, &target, Velmo::VECONV_FINAL);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(target.put);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.SetLabel(KindName(static_cast<int>(state.range(0))));
}

void IcuUtf8ToUtf16(benchmark::State& state)
{
    const std::string& text = Text(static_cast<int>(state.range(0)));
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("UTF-8", &status);
    std::vector<UChar> out(text.size() + 1);
    for (auto _ : state)
    {
        status = U_ZERO_ERROR;
        const int32_t n = ucnv_toUChars(converter, out.data(), static_cast<int32_t>(out.size()), text.data(),
                                        static_cast<int32_t>(text.size()), &status);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    ucnv_close(converter);
    if (U_FAILURE(status))
        state.SkipWithError("ucnv_toUChars failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.SetLabel(KindName(static_cast<int>(state.range(0))));
}

void KernelUtf16ToUtf8(benchmark::State& state)
{
    const std::u16string text = ToUtf16(Text(static_cast<int>(state.range(0))));
    const size_t bytes = text.size() * 2;
    const Velmo::veconv_fn kernel = Velmo::veconv_kernel(Velmo::VECONV_UTF16LE, Velmo::VECONV_UTF8);
    std::vector<unsigned char> out(
        static_cast<size_t>(Velmo::veconv_max_output(Velmo::VECONV_UTF16LE, Velmo::VECONV_UTF8, bytes)));
    for (auto _ : state)
    {
        Velmo::buf source{reinterpret_cast<unsigned char*>(const_cast<char16_t*>(text.data())), bytes, 0, 0,
                          bytes};
        Velmo::buf target{out.data(), out.size(), 0, 0, 0};
        const int result = kernel(&source, &target, Velmo::VECONV_FINAL);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(target.put);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.SetLabel(KindName(static_cast<int>(state.range(0))));
}

void IcuUtf16ToUtf8(benchmark::State& state)
{
    const std::u16string text = ToUtf16(Text(static_cast<int>(state.range(0))));
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("UTF-8", &status);
    std::vector<char> out(text.size() * 3 + 1);
    for (auto _ : state)
    {
        status = U_ZERO_ERROR;
        const int32_t n = ucnv_fromUChars(converter, out.data(), static_cast<int32_t>(out.size()),
                                          text.data(), static_cast<int32_t>(text.size()), &status);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    ucnv_close(converter);
    if (U_FAILURE(status))
        state.SkipWithError("ucnv_fromUChars failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
    state.SetLabel(KindName(static_cast<int>(state.range(0))));
}

BENCHMARK(KernelUtf8ToUtf16)->Arg(0)->Arg(1);
BENCHMARK(IcuUtf8ToUtf16)->Arg(0)->Arg(1);
BENCHMARK(KernelUtf16ToUtf8)->Arg(0)->Arg(1);
BENCHMARK(IcuUtf16ToUtf8)->Arg(0)->Arg(1);

} // namespace

int main(int argc, char** argv)
{
    // The kernel's and ICU's MB/s of each direction and text (the mean of repeated runs stands for a case),
    // the kernel's over ICU's.
    std::vector<Bench::RatioRow> rows;
    for (const char* direction : {"Utf8ToUtf16", "Utf16ToUtf8"})
    {
        for (int kind : {0, 1})
        {
            const std::string suffix = std::string(direction) + "/" + std::to_string(kind);
            rows.push_back(
                {std::string(direction) + " " + KindName(kind), "Kernel" + suffix, "Icu" + suffix});
        }
    }
    Bench::RatioReporter reporter({"direction text", "kernel MB/s", "ICU MB/s", "kernel / ICU"}, rows,
                                  "bytes_per_second", "mean", 1e6);
    return Bench::RunWithRatios(argc, argv, reporter);
}
