// Rows per second of the same rows converted column-wise (a bound column's wrapper over its bulk converter,
// 1000-row segments) and row by row through the single-value converter as the cursor's row path calls it (a
// value holder filled per row, the converter, the length cell), for VARCHAR into C CHAR and C WCHAR,
// DECIMAL(18,4) into C CHAR and C NUMERIC, INTEGER into C SLONG, BIGINT into C CHAR, FLOAT into C DOUBLE and
// C CHAR, TIMESTAMP(9) into C TYPE_TIMESTAMP and C CHAR, DATE into C TYPE_DATE, INTERVAL DAY TO SECOND(2,6)
// into C CHAR and C INTERVAL DAY TO SECOND, GUID into C CHAR and DOUBLE into C DOUBLE. Prints both rates and
// their ratio.

#include "DSI/Client/DSISqlToCBulkConverterFactory.h"
#include "DSI/Client/SqlToCBulkConverterWrapper.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/IWarningListener.h"
#include "Support/TypedDataWrapper/Converters/ConverterLibrary.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWDaySecondInterval.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <benchmark/benchmark.h>

#include "RatioReporter.h"
#include <sqlext.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Velmo::Support;
using Velmo::DSI::DSIDefaultSqlToCBulkConverterFactory;
using Velmo::DSI::SqlToCBulkConverterWrapper;

namespace
{
constexpr std::uint32_t kRows = 1000;

struct Pair
{
    const char* name;
    std::int16_t sqlType;
    std::int16_t cType;
    std::int64_t bufferLength;
};
constexpr Pair kPairs[] = {
    {"varchar-char", SQL_VARCHAR, SQL_C_CHAR, 64},
    {"varchar-wchar", SQL_VARCHAR, SQL_C_WCHAR, 128},
    {"decimal-char", SQL_DECIMAL, SQL_C_CHAR, 32},
    {"decimal-numeric", SQL_DECIMAL, SQL_C_NUMERIC, 19},
    {"integer-slong", SQL_INTEGER, SQL_C_SLONG, 4},
    {"bigint-char", SQL_BIGINT, SQL_C_CHAR, 24},
    {"float-double", SQL_FLOAT, SQL_C_DOUBLE, 8},
    {"float-char", SQL_FLOAT, SQL_C_CHAR, 32},
    {"timestamp-timestamp", SQL_TYPE_TIMESTAMP, SQL_C_TYPE_TIMESTAMP, 16},
    {"timestamp-char", SQL_TYPE_TIMESTAMP, SQL_C_CHAR, 32},
    {"date-date", SQL_TYPE_DATE, SQL_C_TYPE_DATE, 6},
    {"daysecond-char", SQL_INTERVAL_DAY_TO_SECOND, SQL_C_CHAR, 32},
    {"daysecond-interval", SQL_INTERVAL_DAY_TO_SECOND, SQL_C_INTERVAL_DAY_TO_SECOND, 28},
    {"guid-char", SQL_GUID, SQL_C_CHAR, 40},
    {"double-double", SQL_DOUBLE, SQL_C_DOUBLE, 8}};

// The bytes of a value holder of the fixed-size type, for row n of the rows the generator gives.
std::string FixedValueBytes(std::int16_t in_sqlType, std::mt19937_64& io_rng)
{
    const auto bytesOf = [](const auto& in_value)
    { return std::string(reinterpret_cast<const char*>(&in_value), sizeof(in_value)); };
    switch (in_sqlType)
    {
    case SQL_TYPE_TIMESTAMP:
        return bytesOf(TDWTimestamp(
            static_cast<std::int16_t>(1970 + io_rng() % 60), static_cast<std::uint16_t>(1 + io_rng() % 12),
            static_cast<std::uint16_t>(1 + io_rng() % 28), static_cast<std::uint16_t>(io_rng() % 24),
            static_cast<std::uint16_t>(io_rng() % 60), static_cast<std::uint16_t>(io_rng() % 60),
            static_cast<std::uint32_t>(io_rng() % 1000000000)));
    case SQL_TYPE_DATE:
        return bytesOf(TDWDate(static_cast<std::int16_t>(1970 + io_rng() % 60),
                               static_cast<std::uint16_t>(1 + io_rng() % 12),
                               static_cast<std::uint16_t>(1 + io_rng() % 28)));
    case SQL_INTERVAL_DAY_TO_SECOND:
    {
        char text[40];
        const int length =
            std::snprintf(text, sizeof(text), "%s%d %02d:%02d:%02d.%06d", (0 == io_rng() % 4) ? "-" : "",
                          static_cast<int>(io_rng() % 100), static_cast<int>(io_rng() % 24),
                          static_cast<int>(io_rng() % 60), static_cast<int>(io_rng() % 60),
                          static_cast<int>(io_rng() % 1000000));
        TDWDaySecondInterval interval;
        interval.Set(text, static_cast<std::size_t>(length), true);
        return bytesOf(interval);
    }
    case SQL_GUID:
    {
        char text[40];
        std::snprintf(text, sizeof(text), "%08X-%04X-%04X-%04X-%012llX", static_cast<unsigned>(io_rng()),
                      static_cast<unsigned>(io_rng() % 0x10000), static_cast<unsigned>(io_rng() % 0x10000),
                      static_cast<unsigned>(io_rng() % 0x10000),
                      static_cast<unsigned long long>(io_rng() % 0x1000000000000ULL));
        return bytesOf(TDWGuid(text, true));
    }
    case SQL_INTEGER:
        // Integers of 1 to 10 digits.
        return bytesOf(static_cast<std::int32_t>(static_cast<std::uint32_t>(io_rng()) >> (io_rng() % 31)));
    case SQL_BIGINT:
        // Integers of 1 to 19 digits.
        return bytesOf(static_cast<std::int64_t>(io_rng() >> (io_rng() % 63)));
    case SQL_FLOAT:
        // Doubles from 1e-5 to 1e15 with either sign.
        return bytesOf(((0 == io_rng() % 4) ? -1.0 : 1.0) *
                       std::ldexp(static_cast<double>(io_rng() % 1000000007), -30) *
                       std::pow(10.0, static_cast<double>(io_rng() % 21) - 5.0));
    default:
        return bytesOf(std::ldexp(static_cast<double>(io_rng() % 1000000007) - 5e8,
                                  static_cast<int>(io_rng() % 60) - 30));
    }
}

// The statement's diagnostics, which both paths are given: the benchmark's values convert without a result,
// so nothing reaches it.
class SilentListener : public IWarningListener
{
  public:
    std::string GetLocale() const override { return "en-US"; }
    void PostError(const ErrorException&) override {}
    void PostError(const SQLState&, std::int32_t, const velmo_wstring&, velmo_row_t, std::int32_t) override {}
    void PostError(const SQLState&, std::int32_t, const velmo_wstring&, const std::vector<velmo_wstring>&,
                   velmo_row_t, std::int32_t) override
    {
    }
    void PostError(DiagState, std::int32_t, const velmo_wstring&, velmo_row_t, std::int32_t) override {}
    void PostError(DiagState, std::int32_t, const velmo_wstring&, const std::vector<velmo_wstring>&,
                   velmo_row_t, std::int32_t) override
    {
    }
    void PostError(PreformattedTag, const SQLState&, std::int32_t, const velmo_wstring&, velmo_row_t,
                   std::int32_t) override
    {
    }
    void PostError(PreformattedTag, DiagState, std::int32_t, const velmo_wstring&, velmo_row_t,
                   std::int32_t) override
    {
    }
    void PostWarning(PreformattedTag, const SQLState&, std::int32_t, const velmo_wstring&, velmo_row_t,
                     std::int32_t) override
    {
    }
    void PostWarning(PreformattedTag, DiagState, std::int32_t, const velmo_wstring&, velmo_row_t,
                     std::int32_t) override
    {
    }
    void PostWarning(const ErrorException&, const SQLState&) override {}
    void PostWarning(const ErrorException&, DiagState) override {}
    void PostWarning(const SQLState&, std::int32_t, const velmo_wstring&, const std::vector<velmo_wstring>&,
                     velmo_row_t, std::int32_t) override
    {
    }
    void PostWarning(DiagState, std::int32_t, const velmo_wstring&, const std::vector<velmo_wstring>&,
                     velmo_row_t, std::int32_t) override
    {
    }
    void PostWarning(const SQLState&, std::int32_t, const velmo_wstring&, velmo_row_t, std::int32_t) override
    {
    }
    void PostWarning(DiagState, std::int32_t, const velmo_wstring&, velmo_row_t, std::int32_t) override {}
    void SetLocale(const std::string&) override {}
};

// What both paths share: the metadata and factories a connection has, and the rows' source values as a
// result set keeps them.
struct Column
{
    explicit Column(const Pair& in_pair)
    {
        sqlMetadataFactory.SetSqlDataTypeUtilities(&sqlUtilities);
        cMetadataFactory.SetAppCharEncoding(ENC_UTF8);
        converterFactory = std::make_unique<SqlConverterFactory>(GetDefaultConverterTableFillers());
        converterFactory->SetTypeConversionInfo(&typeConversionInfo);
        source = sqlMetadataFactory.CreateNewSqlTypeMetadata(in_pair.sqlType, false);
        if (SQL_DECIMAL == in_pair.sqlType)
        {
            source->SetPrecision(18);
            source->SetScale(4);
        }
        else if (SQL_TYPE_TIMESTAMP == in_pair.sqlType)
            source->SetPrecision(9);
        else if (SQL_INTERVAL_DAY_TO_SECOND == in_pair.sqlType)
        {
            source->SetLengthOrIntervalPrecision(2);
            source->SetPrecision(6);
        }
        else if (SQL_VARCHAR == in_pair.sqlType)
            source->SetLengthOrIntervalPrecision(40);
        isFixed = (SQL_DECIMAL != in_pair.sqlType) && (SQL_VARCHAR != in_pair.sqlType);
        target = cMetadataFactory.CreateNewSqlCTypeMetadata(in_pair.cType);
        target->SetOctetLength(in_pair.bufferLength);
        if (SQL_C_NUMERIC == in_pair.cType)
        {
            target->SetPrecision(18);
            target->SetScale(4);
        }
        else if (SQL_C_TYPE_TIMESTAMP == in_pair.cType)
            target->SetPrecision(9);
        else if (SQL_C_INTERVAL_DAY_TO_SECOND == in_pair.cType)
        {
            target->SetLengthOrIntervalPrecision(2);
            target->SetPrecision(6);
        }
        bufferLength = in_pair.bufferLength;

        std::mt19937_64 rng(7);
        for (std::uint32_t row = 0; row < kRows; ++row)
        {
            if (isFixed)
                fixed.push_back(FixedValueBytes(in_pair.sqlType, rng));
            else if (SQL_DECIMAL == in_pair.sqlType)
            {
                std::string text = (0 == rng() % 4) ? "-" : "";
                text +=
                    std::to_string(rng() % 100000000000000ULL) + "." + std::to_string(1000 + rng() % 9000);
                decimals.emplace_back(text.data(), text.size(), true);
            }
            else
            {
                std::string text;
                const std::size_t size = 5 + rng() % 26;
                for (std::size_t i = 0; i < size; ++i)
                    text += static_cast<char>('a' + rng() % 26);
                texts.push_back(text);
            }
        }
        for (std::uint32_t row = 0; row < kRows; ++row)
        {
            if (isFixed)
                values.push_back({fixed[row].data(), static_cast<std::int32_t>(fixed[row].size())});
            else if (SQL_DECIMAL == in_pair.sqlType)
                values.push_back({&decimals[row], static_cast<std::int32_t>(sizeof(TDWExactNumericType))});
            else
                values.push_back({texts[row].data(), static_cast<std::int32_t>(texts[row].size())});
        }
        data.assign(static_cast<std::size_t>(bufferLength) * kRows, 0);
        lengths.assign(kRows, 0);
    }

    SqlDataTypeUtilities sqlUtilities;
    SqlCDataTypeUtilities cUtilities;
    SqlTypeMetadataFactory sqlMetadataFactory{ENC_UTF8, ENC_UTF16_LE};
    SqlCTypeMetadataFactory cMetadataFactory{&cUtilities};
    TypeConversionInfo typeConversionInfo{&cUtilities, &sqlUtilities, nullptr};
    std::unique_ptr<SqlConverterFactory> converterFactory;
    AutoPtr<SqlTypeMetadata> source;
    AutoPtr<SqlCTypeMetadata> target;
    std::int64_t bufferLength = 0;
    std::vector<std::string> texts;
    std::vector<TDWExactNumericType> decimals;
    // The holder bytes of the fixed-size values (every source but DECIMAL and VARCHAR).
    bool isFixed = false;
    std::vector<std::string> fixed;
    std::vector<BulkSourceValue> values;
    std::vector<char> data;
    std::vector<std::int64_t> lengths;
    SilentListener diagnostics;
};

void ColumnWise(benchmark::State& state, Pair in_pair)
{
    Column column(in_pair);
    DSIDefaultSqlToCBulkConverterFactory factory(nullptr);
    SqlToCBulkConverterWrapper wrapper(0, column.source.Get(), column.target.Get(), column.data.data(),
                                       column.bufferLength, column.bufferLength, column.lengths.data(),
                                       column.lengths.data(), sizeof(std::int64_t), &column.diagnostics,
                                       &column.typeConversionInfo, &factory);
    BulkSourceSegment segment;
    segment.m_layout = BULK_SEGMENT_PAIRS;
    segment.m_rowCount = kRows;
    segment.m_values = column.values.data();
    for (auto _ : state)
    {
        wrapper.Rebind(column.data.data(), column.bufferLength, column.bufferLength, column.lengths.data(),
                       column.lengths.data(), sizeof(std::int64_t));
        benchmark::DoNotOptimize(wrapper.ConvertSegment(segment));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRows);
}

void RowByRow(benchmark::State& state, Pair in_pair)
{
    Column column(in_pair);
    SqlDataFactory dataFactory;
    AutoPtr<SqlData> value = dataFactory.CreateNewSqlData(column.source.Get());
    SqlCData target(&column.cMetadataFactory, column.target.Get());
    target.SetBuffer(column.data.data());
    target.SetBufferValid(true);
    AutoPtr<ISqlToCConverter> converter =
        column.converterFactory->CreateNewSqlToCConverter(*value, target, &column.diagnostics);
    const bool isDecimal = (SQL_DECIMAL == in_pair.sqlType);
    for (auto _ : state)
    {
        for (std::uint32_t row = 0; row < kRows; ++row)
        {
            // The result set fills the value holder (RetrieveData), the converter writes the row's buffer,
            // the cursor stores the length.
            value->SetNull(false);
            if (column.isFixed)
                std::memcpy(value->GetBuffer(), column.fixed[row].data(), column.fixed[row].size());
            else if (isDecimal)
                *static_cast<TDWExactNumericType*>(value->GetBuffer()) = column.decimals[row];
            else
            {
                const std::string& text = column.texts[row];
                value->SetLength(static_cast<std::uint32_t>(text.size()));
                std::memcpy(value->GetBuffer(), text.data(), text.size());
            }
            target.SetBuffer(column.data.data() + static_cast<std::size_t>(column.bufferLength) * row);
            AutoPtr<ConversionResult> result = converter->Convert(*value, target);
            benchmark::DoNotOptimize(result);
            column.lengths[row] = target.GetOutputLength();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRows);
}

} // namespace

int main(int argc, char** argv)
{
    Platform::InitializePlatform(false, 0);
    velmo_wstring::SetDriverManagerEncoding(ENC_UTF16_LE);
    InstallConverterTableFillers();
    for (const Pair& pair : kPairs)
    {
        benchmark::RegisterBenchmark((std::string("column-wise/") + pair.name).c_str(), ColumnWise, pair);
        benchmark::RegisterBenchmark((std::string("row-by-row/") + pair.name).c_str(), RowByRow, pair);
    }
    // Rows per second of both paths and column-wise over row by row.
    std::vector<Bench::RatioRow> rows;
    for (const Pair& pair : kPairs)
        rows.push_back(
            {pair.name, std::string("column-wise/") + pair.name, std::string("row-by-row/") + pair.name});
    Bench::RatioReporter reporter(
        {"pair", "column-wise rows/s", "row-by-row rows/s", "column-wise / row-by-row"}, rows);
    const int code = Bench::RunWithRatios(argc, argv, reporter);
    Platform::UninitializePlatform();
    return code;
}
