// The column-wise SQL-to-C cells the converter library registers: cell by cell against the matrix written by
// hand in tests/data/Converters/sql_to_c_bulk_matrix.txt, the single-value table less its three C LONG pairs
// only, the converter classes the cells share, and the choice of the character-to-character builder.

#include "Support/TypedDataWrapper/Converters/SqlToC/SqlToCBulkRunner.h"

#include "Support/TypedDataWrapper/Converters/Harness/SupportMatrix.h"

#include "Support/TypedDataWrapper/ConversionFunctors/CharacterConversion.h"
#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctor.h"
#include "Support/TypedDataWrapper/Converters/SqlToCBulkConverterTable.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverter.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <typeinfo>

namespace SqlToCBulkTableTestFile
{
namespace
{
using namespace ConverterTest;

// The source types whose column-wise cells must exist: every row of the matrix, CHAR to GUID.
constexpr TDWType LAST_FILLED_SOURCE = TDW_SQL_GUID;

bool MustBeFilled(TDWType in_source)
{
    return in_source <= LAST_FILLED_SOURCE;
}

class SqlToCBulkTableTest : public ::testing::Test
{
  protected:
    AutoPtr<ISqlToCBulkConverter> Build(TDWType in_source, EncodingType in_sourceEncoding, TDWType in_target,
                                        EncodingType in_targetEncoding)
    {
        AutoPtr<SqlTypeMetadata> sourceMeta = m_environment.MakeSqlMetadata(in_source);
        sourceMeta->SetEncoding(in_sourceEncoding);
        AutoPtr<SqlCTypeMetadata> targetMeta = m_environment.MakeCMetadata(in_target);
        targetMeta->SetEncoding(in_targetEncoding);
        targetMeta->SetOctetLength(32);
        AutoPtr<ISqlToCBulkConverter> converter;
        m_runner.BuilderOf(in_source, in_target)(converter, nullptr, sourceMeta.Get(), targetMeta.Get());
        EXPECT_FALSE(converter.IsNull());
        return converter;
    }

    SqlToCEnvironment m_environment;
    SqlToCBulkRunner m_runner{m_environment};
    std::vector<AutoPtr<ISqlToCBulkConverter>> m_built;
};

TEST_F(SqlToCBulkTableTest, EveryFilledRowIsTheMatrixRow)
{
    const SupportMatrix matrix = ReadSupportMatrix("Converters/sql_to_c_bulk_matrix.txt");
    ASSERT_EQ(40U, matrix.m_rows.size());
    int total = 0;
    int filledRows = 0;
    for (const MatrixRow& row : matrix.m_rows)
    {
        EXPECT_EQ(row.m_count, static_cast<int>(row.m_targets.size())) << NameOf(row.m_source);
        total += row.m_count;
        // The default C type of the matrix is the one the lookup resolves C DEFAULT to.
        ASSERT_TRUE(row.m_default);
        EXPECT_EQ(*row.m_default, TypeConversionInfo::GetCDefaultType(row.m_source)) << NameOf(row.m_source);
        const bool isFilled = !m_runner.OfferedTargets(row.m_source).empty();
        EXPECT_TRUE(isFilled || !MustBeFilled(row.m_source)) << NameOf(row.m_source) << " has no cell";
        if (!isFilled)
            continue;
        ++filledRows;
        for (std::int32_t code = 0; code < TDW_TYPE_COUNT; ++code)
        {
            const TDWType target = static_cast<TDWType>(code);
            EXPECT_EQ(row.m_targets.count(target) > 0, nullptr != m_runner.BuilderOf(row.m_source, target))
                << NameOf(row.m_source) << " -> " << code;
        }
    }
    EXPECT_EQ(40, filledRows);
    // Rows 79 and 80 have no cell.
    for (const TDWType source : {TDW_SQL_NOTYPE, TDW_SQL_CUSTOM})
        EXPECT_TRUE(m_runner.OfferedTargets(source).empty()) << NameOf(source);
    EXPECT_EQ(884, matrix.m_total);
    EXPECT_EQ(matrix.m_total, total);
    for (const auto& [source, target] : matrix.m_gaps)
        EXPECT_EQ(nullptr, m_runner.BuilderOf(source, target)) << NameOf(source) << " -> " << NameOf(target);
}

TEST_F(SqlToCBulkTableTest, ColumnWiseIsSingleValueLessThreeLongPairs)
{
    const std::set<std::pair<TDWType, TDWType>> singleOnly = {
        {TDW_SQL_CHAR, TDW_C_LONG}, {TDW_SQL_NUMERIC, TDW_C_LONG}, {TDW_SQL_DECIMAL, TDW_C_LONG}};
    // The two hand-written matrices.
    const SupportMatrix bulk = ReadSupportMatrix("Converters/sql_to_c_bulk_matrix.txt");
    const SupportMatrix single = ReadSupportMatrix("Converters/sql_to_c_matrix.txt");
    for (const MatrixRow& singleRow : single.m_rows)
    {
        std::set<TDWType> expected;
        for (const TDWType target : singleRow.m_targets)
        {
            if (!singleOnly.count({singleRow.m_source, target}))
                expected.insert(target);
        }
        std::set<TDWType> actual;
        for (const MatrixRow& bulkRow : bulk.m_rows)
        {
            if (bulkRow.m_source == singleRow.m_source)
                actual = bulkRow.m_targets;
        }
        EXPECT_EQ(expected, actual) << NameOf(singleRow.m_source);
    }
    // The two registered tables, over the rows filled so far.
    const SqlConverterFactory& factory = m_environment.GetConverterFactory();
    for (std::int32_t source = TDW_SQL_CHAR; source <= TDW_SQL_CUSTOM; ++source)
    {
        if (m_runner.OfferedTargets(static_cast<TDWType>(source)).empty() &&
            !MustBeFilled(static_cast<TDWType>(source)))
            continue;
        for (std::int32_t target = 0; target < TDW_TYPE_COUNT; ++target)
        {
            const std::pair pair{static_cast<TDWType>(source), static_cast<TDWType>(target)};
            EXPECT_EQ(factory.HasSqlToCBuilder(pair.first, pair.second) && !singleOnly.count(pair),
                      nullptr != m_runner.BuilderOf(pair.first, pair.second))
                << NameOf(pair.first) << " -> " << NameOf(pair.second);
        }
    }
}

// The one gap of the integer rows, in both tables.
TEST_F(SqlToCBulkTableTest, SignedIntegerHasNoMinuteToSecondCellInEitherTable)
{
    EXPECT_FALSE(m_environment.GetConverterFactory().HasSqlToCBuilder(TDW_SQL_SINTEGER,
                                                                      TDW_C_INTERVAL_MINUTE_TO_SECOND));
    EXPECT_EQ(nullptr, m_runner.BuilderOf(TDW_SQL_SINTEGER, TDW_C_INTERVAL_MINUTE_TO_SECOND));
    EXPECT_NE(nullptr, m_runner.BuilderOf(TDW_SQL_UINTEGER, TDW_C_INTERVAL_MINUTE_TO_SECOND));
    EXPECT_NE(nullptr, m_runner.BuilderOf(TDW_SQL_SINTEGER, TDW_C_INTERVAL_HOUR_TO_SECOND));
}

TEST_F(SqlToCBulkTableTest, TheLibraryRegistersItsColumnWiseFiller)
{
    EXPECT_EQ(&FillSqlToCBulkConverterTable, GetDefaultConverterTableFillers().m_sqlToCBulk);
}

TEST_F(SqlToCBulkTableTest, CellsThatConvertAlikeShareAClass)
{
    const auto classOf = [&](TDWType in_source, TDWType in_target) -> const std::type_info&
    {
        const AutoPtr<ISqlToCBulkConverter> converter = Build(in_source, ENC_UTF8, in_target, ENC_UTF8);
        return typeid(*converter);
    };
    EXPECT_EQ(classOf(TDW_SQL_CHAR, TDW_C_SLONG), classOf(TDW_SQL_LONGVARCHAR, TDW_C_LONG));
    EXPECT_EQ(classOf(TDW_SQL_CHAR, TDW_C_STINYINT), classOf(TDW_SQL_VARCHAR, TDW_C_TINYINT));
    EXPECT_EQ(classOf(TDW_SQL_NUMERIC, TDW_C_CHAR), classOf(TDW_SQL_DECIMAL, TDW_C_CHAR));
    EXPECT_EQ(classOf(TDW_SQL_BINARY, TDW_C_BINARY), classOf(TDW_SQL_LONGVARCHAR, TDW_C_BINARY));
    EXPECT_NE(classOf(TDW_SQL_CHAR, TDW_C_SLONG), classOf(TDW_SQL_WCHAR, TDW_C_SLONG));
}

// The integer and approximate cells take their functors' settings from the target metadata once, as built:
// the buffer length of a text target, the encoding of a wide one, NUMERIC precision and scale (38 and 0 by
// default), the interval leading precision (2 by default) and seconds precision.
TEST_F(SqlToCBulkTableTest, IntegerAndApproximateCellsTakeTheTargetsSettings)
{
    const auto build = [&](TDWType in_source, TDWType in_target,
                           const auto& in_setUp) -> ISqlToCBulkConverter*
    {
        AutoPtr<SqlTypeMetadata> sourceMeta = m_environment.MakeSqlMetadata(in_source);
        AutoPtr<SqlCTypeMetadata> targetMeta = m_environment.MakeCMetadata(in_target);
        in_setUp(*targetMeta);
        AutoPtr<ISqlToCBulkConverter> converter;
        m_runner.BuilderOf(in_source, in_target)(converter, nullptr, sourceMeta.Get(), targetMeta.Get());
        m_built.push_back(std::move(converter));
        return m_built.back().Get();
    };
    using Velmo::Support::SqlToCFunctor;
    const auto none = [](SqlCTypeMetadata&) {};
    using CharCell = SqlToCBulkConverter<SqlToCFunctor<TDW_SQL_SINTEGER, TDW_C_CHAR>, 0>;
    const auto* toChar = dynamic_cast<CharCell*>(build(
        TDW_SQL_SINTEGER, TDW_C_CHAR, [](SqlCTypeMetadata& io_target) { io_target.SetOctetLength(4); }));
    ASSERT_NE(nullptr, toChar);
    EXPECT_EQ(4, toChar->GetFunctor().m_targetLength);

    using WCharCell = SqlToCBulkConverter<SqlToCFunctor<TDW_SQL_UBIGINT, TDW_C_WCHAR>, 0>;
    const auto* toWChar = dynamic_cast<WCharCell*>(build(
        TDW_SQL_UBIGINT, TDW_C_WCHAR, [](SqlCTypeMetadata& io_target) { io_target.SetOctetLength(40); }));
    ASSERT_NE(nullptr, toWChar);
    EXPECT_EQ(40, toWChar->GetFunctor().m_targetLength);
    EXPECT_EQ(ENC_UTF16_LE, toWChar->GetFunctor().m_targetEncoding);

    using NumericCell = SqlToCBulkConverter<SqlToCFunctor<TDW_SQL_SSMALLINT, TDW_C_NUMERIC>, 0>;
    const auto* byDefault = dynamic_cast<NumericCell*>(build(TDW_SQL_SSMALLINT, TDW_C_NUMERIC, none));
    ASSERT_NE(nullptr, byDefault);
    EXPECT_EQ(38, byDefault->GetFunctor().m_precision);
    EXPECT_EQ(0, byDefault->GetFunctor().m_scale);
    const auto* set = dynamic_cast<NumericCell*>(build(TDW_SQL_SSMALLINT, TDW_C_NUMERIC,
                                                       [](SqlCTypeMetadata& io_target)
                                                       {
                                                           io_target.SetPrecision(5);
                                                           io_target.SetScale(2);
                                                       }));
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(5, set->GetFunctor().m_precision);
    EXPECT_EQ(2, set->GetFunctor().m_scale);

    using DayCell = SqlToCBulkConverter<SqlToCFunctor<TDW_SQL_UTINYINT, TDW_C_INTERVAL_DAY>, 0>;
    const auto* day = dynamic_cast<DayCell*>(build(TDW_SQL_UTINYINT, TDW_C_INTERVAL_DAY, none));
    ASSERT_NE(nullptr, day);
    EXPECT_EQ(2U, day->GetFunctor().m_leadingPrecision);

    using SecondCell = SqlToCBulkConverter<SqlToCFunctor<TDW_SQL_FLOAT, TDW_C_INTERVAL_SECOND>, 0>;
    const auto* second = dynamic_cast<SecondCell*>(build(TDW_SQL_FLOAT, TDW_C_INTERVAL_SECOND,
                                                         [](SqlCTypeMetadata& io_target)
                                                         {
                                                             io_target.SetLengthOrIntervalPrecision(9);
                                                             io_target.SetPrecision(3);
                                                         }));
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(9U, second->GetFunctor().m_leadingPrecision);
    EXPECT_EQ(3, second->GetFunctor().m_secondsPrecision);
}

// Every cell of the integer, REAL and FLOAT rows reads its values by copy: a segment whose values sit at odd
// addresses (9 bytes apart) converts as one whose values are aligned (UBSan reports a misaligned read).
TEST_F(SqlToCBulkTableTest, IntegerAndApproximateValuesAtOddAddressesConvertAsAligned)
{
    class Recorder : public BulkConversionListener
    {
      public:
        explicit Recorder(std::uint32_t* io_counter) : BulkConversionListener(0, io_counter, nullptr) {}
        void PostResult(const ConversionResult& in_result) override
        {
            m_results += std::to_string(*GetCurrentRow()) + ":" + DescribeResult(in_result) + " ";
        }
        std::string m_results;
    };
    constexpr std::size_t ROWS = 3;
    constexpr std::int64_t ELEMENT = 64;
    // Row values: 7, -2 (or the unsigned maximum) and 1.5 / 3e9 for the approximate sources.
    const auto valueBytes = [](TDWType in_source, std::size_t in_row)
    {
        std::array<unsigned char, 8> bytes{};
        if (TDW_SQL_REAL == in_source)
        {
            const float value = (0 == in_row) ? 1.5F : (1 == in_row) ? -2.0F : 3e9F;
            std::memcpy(bytes.data(), &value, sizeof(value));
        }
        else if (TDW_SQL_FLOAT == in_source)
        {
            const double value = (0 == in_row) ? 1.5 : (1 == in_row) ? -2.0 : 3e9;
            std::memcpy(bytes.data(), &value, sizeof(value));
        }
        else
        {
            const std::int64_t value = (0 == in_row) ? 7 : (1 == in_row) ? -2 : 100;
            std::memcpy(bytes.data(), &value, sizeof(value));
        }
        return bytes;
    };
    std::size_t cells = 0;
    for (std::int32_t code = TDW_SQL_STINYINT; code <= TDW_SQL_FLOAT; ++code)
    {
        const TDWType source = static_cast<TDWType>(code);
        for (const TDWType target : m_runner.OfferedTargets(source))
        {
            std::string images[2];
            for (const std::size_t stride : {std::size_t{16}, std::size_t{9}})
            {
                std::vector<std::max_align_t> storage(64);
                unsigned char* values =
                    reinterpret_cast<unsigned char*>(storage.data()) + ((9 == stride) ? 1 : 0);
                for (std::size_t row = 0; row < ROWS; ++row)
                {
                    const std::array<unsigned char, 8> bytes = valueBytes(source, row);
                    std::memcpy(values + row * stride, bytes.data(), bytes.size());
                }
                const std::array<std::int32_t, ROWS> lengths = {8, 8, 8};
                BulkSourceSegment segment;
                segment.m_rowCount = ROWS;
                segment.m_data = values;
                segment.m_dataStride = static_cast<std::int32_t>(stride);
                segment.m_lengths = lengths.data();
                segment.m_lengthStride = sizeof(std::int32_t);

                AutoPtr<SqlTypeMetadata> sourceMeta = m_environment.MakeSqlMetadata(source);
                AutoPtr<SqlCTypeMetadata> targetMeta = m_environment.MakeCMetadata(target);
                targetMeta->SetOctetLength(ELEMENT);
                const std::int64_t targetLength =
                    targetMeta->IsFixedLength() ? targetMeta->GetFixedSize() : ELEMENT;
                AutoPtr<ISqlToCBulkConverter> converter;
                m_runner.BuilderOf(source, target)(converter, nullptr, sourceMeta.Get(), targetMeta.Get());
                std::vector<unsigned char> data(ROWS * ELEMENT, 0xA5);
                std::array<std::int64_t, ROWS> cellsOut{};
                std::uint32_t counter = 1;
                Recorder recorder(&counter);
                converter->Convert(segment, data.data(), targetLength, ELEMENT, cellsOut.data(),
                                   sizeof(std::int64_t), recorder);
                std::string& image = images[(9 == stride) ? 1 : 0];
                image = ValueTextDetail::Hex(data.data(), data.size()) + " " + recorder.m_results;
                for (const std::int64_t cell : cellsOut)
                    image += " " + std::to_string(cell);
            }
            EXPECT_EQ(images[0], images[1]) << NameOf(source) << " -> " << NameOf(target);
            ++cells;
        }
    }
    EXPECT_EQ(309U, cells);
}

TEST_F(SqlToCBulkTableTest, CharacterCellsChooseByTheTwoEncodings)
{
    struct Choice
    {
        TDWType m_source;
        EncodingType m_sourceEncoding;
        TDWType m_target;
        EncodingType m_targetEncoding;
        const std::type_info& m_converter;
    };
    for (const Choice& choice : {Choice{TDW_SQL_CHAR, ENC_UTF8, TDW_C_CHAR, ENC_UTF8,
                                        typeid(SqlToCBulkConverter<CharToCharIdentEncCvtFunctor<1>, 0>)},
                                 Choice{TDW_SQL_VARCHAR, ENC_UTF8, TDW_C_WCHAR, ENC_UTF8,
                                        typeid(SqlToCBulkConverter<CharToCharIdentEncCvtFunctor<1>, 0>)},
                                 Choice{TDW_SQL_WCHAR, ENC_UTF16_LE, TDW_C_WCHAR, ENC_UTF16_LE,
                                        typeid(SqlToCBulkConverter<CharToCharIdentEncCvtFunctor<2>, 0>)},
                                 Choice{TDW_SQL_WLONGVARCHAR, ENC_UTF32_LE, TDW_C_WCHAR, ENC_UTF32_LE,
                                        typeid(SqlToCBulkConverter<CharToCharIdentEncCvtFunctor<4>, 0>)},
                                 Choice{TDW_SQL_WCHAR, ENC_UTF16_LE, TDW_C_WCHAR, ENC_UTF32_LE,
                                        typeid(SqlToCBulkConverter<CharToFromWCharCvtFunctor, 0>)},
                                 Choice{TDW_SQL_WVARCHAR, ENC_UTF16_LE, TDW_C_WCHAR, ENC_UTF16_BE,
                                        typeid(SqlToCBulkConverter<CharToFromWCharCvtFunctor, 0>)},
                                 Choice{TDW_SQL_LONGVARCHAR, ENC_UTF8, TDW_C_CHAR, ENC_LATIN1,
                                        typeid(SqlToCBulkConverter<CharToFromWCharCvtFunctor, 0>)}})
    {
        const AutoPtr<ISqlToCBulkConverter> converter =
            Build(choice.m_source, choice.m_sourceEncoding, choice.m_target, choice.m_targetEncoding);
        EXPECT_EQ(choice.m_converter, typeid(*converter))
            << NameOf(choice.m_source) << " -> " << NameOf(choice.m_target);
    }
}
// The column-wise runner compares elements with IsHexOf and renders them with Hex only for a message: the two
// must agree on every byte, and a change of any one byte or of the length must be seen.
TEST(ValueTextHexTest, IsHexOfAgreesWithHex)
{
    std::array<unsigned char, 256> bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 167 + 13);
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{7}, bytes.size()})
    {
        const std::string hex = ValueTextDetail::Hex(bytes.data(), count);
        ASSERT_EQ(2 * count, hex.size());
        EXPECT_EQ(std::string::npos, hex.find_first_not_of("0123456789ABCDEF"));
        EXPECT_TRUE(ValueTextDetail::IsHexOf(hex, bytes.data(), count)) << count;
        EXPECT_FALSE(ValueTextDetail::IsHexOf(hex + "00", bytes.data(), count)) << count;
        for (std::size_t at = 0; at < count; ++at)
        {
            for (const unsigned char flip : {0x01, 0x10, 0x80})
            {
                std::array<unsigned char, 256> changed = bytes;
                changed[at] = static_cast<unsigned char>(changed[at] ^ flip);
                EXPECT_FALSE(ValueTextDetail::IsHexOf(hex, changed.data(), count)) << count << " " << at;
            }
        }
    }
    EXPECT_EQ("00FF7A", ValueTextDetail::Hex(std::array<unsigned char, 3>{0x00, 0xFF, 0x7A}.data(), 3));
}
} // namespace
} // namespace SqlToCBulkTableTestFile
