#include "TestDSIDriver/TestCToSqlConverters.h"

#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/IWideStreamConverter.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/WideStreamConverterFactory.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/ICToSqlConverter.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Tools/Memory.h"

#include <array>
#include <charconv>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Velmo::TestDSIDriver
{
using namespace Support;

namespace
{
AutoPtr<ConversionResult> Copy(const ConversionResult* in_result)
{
    return AutoPtr<ConversionResult>(new ConversionResult(*in_result));
}

// The source value's bytes: the C data at its offset, its data length.
struct SourceBytes
{
    const unsigned char* m_data;
    std::uint32_t m_length;
};

SourceBytes GetSourceBytes(SqlCData& in_source)
{
    return {static_cast<const unsigned char*>(in_source.GetBufferAtOffset()), in_source.GetDataLength()};
}

// Copies the bytes into the target when they fit its length; the truncation error otherwise.
AutoPtr<ConversionResult> Store(const void* in_bytes, std::size_t in_length, SqlData& io_target)
{
    const std::uint32_t capacity = io_target.GetLength();
    if (in_length > capacity)
        return Copy(ConversionResult::MAKE_STR_RIGHT_TRUNC_ERR());
    io_target.SetLength(static_cast<std::uint32_t>(in_length));
    if (0 != in_length)
        velmo_memcpy(io_target.GetBuffer(), io_target.GetCapacity(), in_bytes, in_length);
    io_target.SetConvertedLength(static_cast<std::int64_t>(in_length));
    return AutoPtr<ConversionResult>();
}

// The code units of text, each widened.
std::vector<std::uint32_t> ReadCodeUnits(const SourceBytes& in_text, EncodingType in_encoding)
{
    const std::uint8_t unit = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    std::vector<std::uint32_t> units;
    for (std::uint32_t i = 0; i + unit <= in_text.m_length; i += unit)
    {
        std::uint32_t value = 0;
        std::memcpy(&value, in_text.m_data + i, unit);
        units.push_back(value);
    }
    return units;
}

class TestCToSqlConverter : public ICToSqlConverter
{
  public:
    AutoPtr<ConversionResult> Convert(SqlCData& in_source, SqlData& io_target) final
    {
        io_target.SetNull(in_source.IsNull());
        if (in_source.IsNull())
            return AutoPtr<ConversionResult>();
        return ConvertValue(in_source, io_target);
    }

  protected:
    virtual AutoPtr<ConversionResult> ConvertValue(SqlCData& in_source, SqlData& io_target) = 0;
};

// Text between two encodings.
class TextConverter final : public TestCToSqlConverter
{
  protected:
    AutoPtr<ConversionResult> ConvertValue(SqlCData& in_source, SqlData& io_target) override
    {
        const SourceBytes text = GetSourceBytes(in_source);
        const EncodingType from = in_source.GetMetadata()->GetEncoding();
        const EncodingType to = io_target.GetMetadata()->GetEncoding();
        std::vector<unsigned char> converted(
            EncodingInfo::GetMaxConvertedByteLength(text.m_length, from, to) + 8);
        std::unique_ptr<IWideStreamConverter> converter(
            Platform::GetPlatform()->GetStreamConverterFactory()->CreateConverter(from, to, false));
        converter->SetSourceBuffer(text.m_data, static_cast<std::int32_t>(text.m_length));
        converter->SetTargetBuffer(converted.data(), static_cast<std::int32_t>(converted.size()));
        const std::int32_t written = (0 == text.m_length) ? 0 : converter->Convert(true);
        return Store(converted.data(), static_cast<std::size_t>(written < 0 ? 0 : written), io_target);
    }
};

// Bytes as they are.
class BytesConverter final : public TestCToSqlConverter
{
  protected:
    AutoPtr<ConversionResult> ConvertValue(SqlCData& in_source, SqlData& io_target) override
    {
        const SourceBytes bytes = GetSourceBytes(in_source);
        return Store(bytes.m_data, bytes.m_length, io_target);
    }
};

// Hexadecimal text into bytes; an odd count or a character that is no digit is invalid.
class HexConverter final : public TestCToSqlConverter
{
  protected:
    AutoPtr<ConversionResult> ConvertValue(SqlCData& in_source, SqlData& io_target) override
    {
        const std::vector<std::uint32_t> units =
            ReadCodeUnits(GetSourceBytes(in_source), in_source.GetMetadata()->GetEncoding());
        if (0 != (units.size() % 2))
            return Copy(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
        std::vector<unsigned char> bytes;
        for (std::size_t i = 0; i < units.size(); i += 2)
        {
            const int high = Digit(units[i]);
            const int low = Digit(units[i + 1]);
            if ((high < 0) || (low < 0))
                return Copy(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
            bytes.push_back(static_cast<unsigned char>((high << 4) | low));
        }
        return Store(bytes.data(), bytes.size(), io_target);
    }

  private:
    static int Digit(std::uint32_t in_unit)
    {
        if ((in_unit >= '0') && (in_unit <= '9'))
            return static_cast<int>(in_unit - '0');
        if ((in_unit >= 'A') && (in_unit <= 'F'))
            return static_cast<int>(in_unit - 'A' + 10);
        if ((in_unit >= 'a') && (in_unit <= 'f'))
            return static_cast<int>(in_unit - 'a' + 10);
        return -1;
    }
};

template <typename TTarget> AutoPtr<ConversionResult> StoreInteger(std::int64_t in_value, SqlData& io_target)
{
    if ((in_value < std::numeric_limits<TTarget>::min()) || (in_value > std::numeric_limits<TTarget>::max()))
        return Copy(ConversionResult::MAKE_NUMERIC_OUT_OF_RANGE(OVERFLOW_UNKNOWN));
    const TTarget value = static_cast<TTarget>(in_value);
    std::memcpy(io_target.GetBuffer(), &value, sizeof(value));
    io_target.SetConvertedLength(sizeof(value));
    return AutoPtr<ConversionResult>();
}

// An integer of TSource's width into an integer of TTarget's width.
template <typename TSource, typename TTarget> class IntegerConverter final : public TestCToSqlConverter
{
  protected:
    AutoPtr<ConversionResult> ConvertValue(SqlCData& in_source, SqlData& io_target) override
    {
        TSource value{};
        std::memcpy(&value, in_source.GetBufferAtOffset(), sizeof(value));
        return StoreInteger<TTarget>(static_cast<std::int64_t>(value), io_target);
    }
};

// Decimal text into an integer.
template <typename TTarget> class DecimalTextConverter final : public TestCToSqlConverter
{
  protected:
    AutoPtr<ConversionResult> ConvertValue(SqlCData& in_source, SqlData& io_target) override
    {
        std::string text;
        for (const std::uint32_t unit :
             ReadCodeUnits(GetSourceBytes(in_source), in_source.GetMetadata()->GetEncoding()))
            text.push_back((unit < 0x80) ? static_cast<char>(unit) : '?');
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if ((std::errc() != error) || (text.data() + text.size() != end) || text.empty())
            return Copy(ConversionResult::MAKE_INVALID_CHAR_VAL_FOR_CAST());
        return StoreInteger<TTarget>(value, io_target);
    }
};

template <class TConverter>
AutoPtr<ICToSqlConverter> Build(SqlCTypeMetadata*, SqlTypeMetadata*, IConversionSettings*)
{
    return AutoPtr<ICToSqlConverter>(new TConverter());
}

struct TestCell
{
    TDWType m_source;
    TDWType m_target;
    CToSqlConverterBuilder m_builder;
};

constexpr std::array TEXT_TYPES = {TDW_SQL_CHAR,  TDW_SQL_VARCHAR,  TDW_SQL_LONGVARCHAR,
                                   TDW_SQL_WCHAR, TDW_SQL_WVARCHAR, TDW_SQL_WLONGVARCHAR};
constexpr std::array BINARY_TYPES = {TDW_SQL_BINARY, TDW_SQL_VARBINARY, TDW_SQL_LONGVARBINARY};
constexpr std::array TEXT_C_TYPES = {TDW_C_CHAR, TDW_C_WCHAR};

std::vector<TestCell> MakeTestCells()
{
    std::vector<TestCell> cells;
    for (const TDWType text : TEXT_TYPES)
    {
        for (const TDWType cType : TEXT_C_TYPES)
            cells.push_back({cType, text, &Build<TextConverter>});
        cells.push_back({TDW_C_BINARY, text, &Build<BytesConverter>});
    }
    for (const TDWType binary : BINARY_TYPES)
    {
        for (const TDWType cType : TEXT_C_TYPES)
            cells.push_back({cType, binary, &Build<HexConverter>});
        cells.push_back({TDW_C_BINARY, binary, &Build<BytesConverter>});
    }
    for (const TDWType cType : TEXT_C_TYPES)
    {
        cells.push_back({cType, TDW_SQL_SINTEGER, &Build<DecimalTextConverter<std::int32_t>>});
        cells.push_back({cType, TDW_SQL_SBIGINT, &Build<DecimalTextConverter<std::int64_t>>});
    }
    cells.push_back({TDW_C_SLONG, TDW_SQL_SINTEGER, &Build<IntegerConverter<std::int32_t, std::int32_t>>});
    cells.push_back({TDW_C_LONG, TDW_SQL_SINTEGER, &Build<IntegerConverter<std::int32_t, std::int32_t>>});
    cells.push_back({TDW_C_SBIGINT, TDW_SQL_SBIGINT, &Build<IntegerConverter<std::int64_t, std::int64_t>>});
    cells.push_back({TDW_C_SBIGINT, TDW_SQL_SINTEGER, &Build<IntegerConverter<std::int64_t, std::int32_t>>});
    cells.push_back({TDW_C_ULONG, TDW_SQL_SINTEGER, &Build<IntegerConverter<std::uint32_t, std::int32_t>>});
    return cells;
}
} // namespace

void FillDefaultThenTestCToSqlConverterTable(IConversionSettings* in_context, CToSqlConverterTable& io_table)
{
    const CToSqlTableFiller defaultFiller = GetDefaultConverterTableFillers().m_cToSql;
    if (nullptr != defaultFiller)
        defaultFiller(in_context, io_table);
    for (const TestCell& cell : MakeTestCells())
    {
        CToSqlConverterBuilder& builder = io_table[GetConverterTableCell(cell.m_source, cell.m_target)];
        if (nullptr == builder)
            builder = cell.m_builder;
    }
}
} // namespace Velmo::TestDSIDriver
