// The column-wise SQL-to-C cells the converter library registers: cell by cell against the matrix written by
// hand in tests/data/Converters/sql_to_c_bulk_matrix.txt, the single-value table less its three C LONG pairs
// only, the converter classes the cells share, and the choice of the character-to-character builder.

#include "Support/TypedDataWrapper/Converters/SqlToC/SqlToCBulkRunner.h"

#include "Support/TypedDataWrapper/Converters/Harness/SupportMatrix.h"

#include "Support/TypedDataWrapper/ConversionFunctors/CharacterConversion.h"
#include "Support/TypedDataWrapper/Converters/SqlToCBulkConverterTable.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverter.h"

#include <gtest/gtest.h>

#include <set>
#include <typeinfo>

namespace
{
using namespace ConverterTest;

// The source types whose column-wise cells exist so far: the character, bit, binary and exact numeric rows.
constexpr TDWType LAST_FILLED_SOURCE = TDW_SQL_DECIMAL;

// The rows that must be filled: those up to LAST_FILLED_SOURCE and DOUBLE to GUID. A row between them is
// either empty or filled whole; once it is filled the checks below hold it to its matrix row as well.
bool MustBeFilled(TDWType in_source)
{
    return (in_source <= LAST_FILLED_SOURCE) ||
           ((TDW_SQL_DOUBLE <= in_source) && (in_source <= TDW_SQL_GUID));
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
    // 12 + 18 rows here; all 40 once the integer and REAL and FLOAT rows are in.
    EXPECT_GE(filledRows, 30);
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
} // namespace
