// The platform's string converters beside plain ICU on the same text: decoding UTF-8 into a string, writing a
// string into a UTF-8 SQLWCHAR buffer with whole-character truncation, and streaming UTF-8 into UTF-16LE
// targets. Prints bytes_per_second of source text; the ICU rows are the yardstick.

#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>
#include <vector>

#include "Support/PlatformAbstraction/IWideStreamConverter.h"
#include "Support/PlatformAbstraction/ODBCStringConverter.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/WideStreamConverterFactory.h"
#include "Support/PlatformAbstraction/WideStringConverter.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

using namespace Velmo::Support;

namespace
{
const std::string& Text()
{
    static const std::string text = []
    {
        const std::string piece = "SELECT id, name FROM sales.orders WHERE city = 'Zürich' -- 12,50 € "
                                  "Grüße, Привет, 数据库查询结果 😀; ";
        std::string out;
        while (out.size() < 64 * 1024)
            out += piece;
        return out;
    }();
    return text;
}

Platform* StartPlatform()
{
    static Platform* platform = []
    {
        velmo_wstring::SetDriverManagerEncoding(ENC_UTF8);
        return Platform::InitializePlatform(false, 0);
    }();
    return platform;
}

void BM_Decode_Platform(benchmark::State& state)
{
    WideStringConverter* converter = StartPlatform()->GetWStringConverter();
    const std::string& text = Text();
    velmo_wstring out;
    for (auto _ : state)
    {
        converter->ConvertToWString(text.data(), static_cast<int32_t>(text.size()), ENC_UTF8, out);
        benchmark::DoNotOptimize(out.GetConstBuffer());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_Decode_ICU(benchmark::State& state)
{
    const std::string& text = Text();
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("UTF-8", &status);
    for (auto _ : state)
    {
        status = U_ZERO_ERROR;
        icu::UnicodeString out(text.data(), static_cast<int32_t>(text.size()), converter, status);
        benchmark::DoNotOptimize(out.getBuffer());
    }
    ucnv_close(converter);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Room for all but the last few bytes, so that the tail path runs every time.
void BM_SQLWCHAR_Utf8_Platform(benchmark::State& state)
{
    ODBCStringConverter* converter = StartPlatform()->GetODBCStringConverter();
    const std::string& text = Text();
    const velmo_wstring string = velmo_wstring::FromUTF8(text.c_str());
    std::vector<char> buffer(text.size() - 5);
    for (auto _ : state)
    {
        bool truncated = false;
        benchmark::DoNotOptimize(converter->ConvertWStringToSQLWCHARString(
            string, buffer.data(), static_cast<int32_t>(buffer.size()), true, truncated));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_SQLWCHAR_Utf8_ICU(benchmark::State& state)
{
    StartPlatform();
    const std::string& text = Text();
    const velmo_wstring string = velmo_wstring::FromUTF8(text.c_str());
    std::vector<char> buffer(text.size() - 5);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("UTF-8", &status);
    for (auto _ : state)
    {
        status = U_ZERO_ERROR;
        benchmark::DoNotOptimize(ucnv_fromUChars(converter, buffer.data(),
                                                 static_cast<int32_t>(buffer.size()), string.GetConstBuffer(),
                                                 string.GetLength(), &status));
    }
    ucnv_close(converter);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// UTF-8 into 4 KiB UTF-16LE targets; state.range(0) = 1 for the kernel converter, 0 for ICU.
void BM_Stream_Utf8ToUtf16(benchmark::State& state)
{
    WideStreamConverterFactory factory(0 != state.range(0));
    std::unique_ptr<IWideStreamConverter> converter(factory.CreateConverter(ENC_UTF8, ENC_UTF16_LE, false));
    const std::string& text = Text();
    std::vector<char> target(4096);
    for (auto _ : state)
    {
        converter->Reset();
        converter->SetSourceBuffer(text.data(), static_cast<int32_t>(text.size()));
        do
        {
            converter->SetTargetBuffer(target.data(), static_cast<int32_t>(target.size()));
            benchmark::DoNotOptimize(converter->Convert(true));
        } while (converter->HasMoreToConvert());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
} // namespace

BENCHMARK(BM_Decode_Platform);
BENCHMARK(BM_Decode_ICU);
BENCHMARK(BM_SQLWCHAR_Utf8_Platform);
BENCHMARK(BM_SQLWCHAR_Utf8_ICU);
BENCHMARK(BM_Stream_Utf8ToUtf16)->Arg(1)->Arg(0);

BENCHMARK_MAIN();
