// The C-to-SQL table the converter library fills: cell by cell against the support matrix written by hand in
// tests/data/Converters/c_to_sql_matrix.txt, C DEFAULT sources, the pairs refused, the converter the
// character cells choose from the two encodings, and the sizes the functors give fixed-size values.

#include "Support/TypedDataWrapper/Converters/CToSql/CToSqlRunner.h"

#include "Support/TypedDataWrapper/Converters/Harness/SupportMatrix.h"
#include "Support/TypedDataWrapper/TDWTestHelpers.h"

#include "Support/TypedDataWrapper/ConversionFunctors/CToSqlFunctor.h"
#include "Support/TypedDataWrapper/Converters/CToSqlConverterTable.h"
#include "Support/TypedDataWrapper/Converters/KelCToSqlConverter.h"

#include <gtest/gtest.h>

#include <set>
#include <typeinfo>

namespace CToSqlTableTestFile
{
namespace
{
using namespace ConverterTest;

class CToSqlTableTest : public ::testing::Test
{
  protected:
    // A converter of the cell for the two metadata, or the key of the error the factory throws ("" for none).
    std::string TryBuild(SqlCTypeMetadata* in_sourceMeta, SqlTypeMetadata* in_targetMeta,
                         AutoPtr<ICToSqlConverter>* out_converter = nullptr)
    {
        SqlCData source(&m_environment.GetCMetadataFactory(), in_sourceMeta);
        source.SetNull(true);
        AutoPtr<SqlData> target = m_environment.MakeSqlData(in_targetMeta, SQL_NULL);
        VelmoTest::FakeWarningListener warnings;
        AutoPtr<ICToSqlConverter> converter;
        const TDWTest::CaughtError error = TDWTest::CatchError(
            [&] {
                converter =
                    m_environment.GetConverterFactory().CreateNewCToSqlConverter(source, *target, &warnings);
            });
        if (nullptr != out_converter)
            *out_converter = std::move(converter);
        return error.m_key +
               (error.m_params.empty() ? "" : " " + error.m_params[0] + " " + error.m_params[1]);
    }

    SqlToCEnvironment m_environment;
};

TEST_F(CToSqlTableTest, EveryCellIsTheMatrixCell)
{
    const SupportMatrix matrix = ReadSupportMatrix("Converters/c_to_sql_matrix.txt");
    const SqlConverterFactory& factory = m_environment.GetConverterFactory();
    ASSERT_EQ(36U, matrix.m_rows.size());
    int total = 0;
    std::set<TDWType> sources;
    for (const MatrixRow& row : matrix.m_rows)
    {
        EXPECT_EQ(row.m_count, static_cast<int>(row.m_targets.size())) << NameOf(row.m_source);
        total += row.m_count;
        sources.insert(row.m_source);
        for (std::int32_t code = 0; code < TDW_TYPE_COUNT; ++code)
        {
            const TDWType target = static_cast<TDWType>(code);
            EXPECT_EQ(row.m_targets.count(target) > 0, factory.HasCToSqlBuilder(row.m_source, target))
                << NameOf(row.m_source) << " -> " << code;
        }
    }
    EXPECT_EQ(789, matrix.m_total);
    EXPECT_EQ(matrix.m_total, total);
    // Nothing outside the matrix's rows, and no SQL-to-SQL cell at all.
    int filled = 0;
    for (std::int32_t source = 0; source < TDW_TYPE_COUNT; ++source)
    {
        for (std::int32_t target = 0; target < TDW_TYPE_COUNT; ++target)
        {
            if (factory.HasCToSqlBuilder(static_cast<TDWType>(source), static_cast<TDWType>(target)))
            {
                ++filled;
                EXPECT_TRUE(sources.count(static_cast<TDWType>(source))) << source << " -> " << target;
            }
            EXPECT_FALSE(
                factory.HasSqlToSqlBuilder(static_cast<TDWType>(source), static_cast<TDWType>(target)))
                << source << " -> " << target;
        }
    }
    EXPECT_EQ(789, filled);
}

TEST_F(CToSqlTableTest, CDefaultSourcesTakeTheCellOfTheTargetsDefaultCType)
{
    for (std::int32_t code = TDW_SQL_CHAR; code <= TDW_SQL_GUID; ++code)
    {
        const TDWType target = static_cast<TDWType>(code);
        const TDWType named = TypeConversionInfo::GetCDefaultType(target);
        AutoPtr<SqlTypeMetadata> targetMeta = m_environment.MakeSqlMetadata(target);
        AutoPtr<SqlCTypeMetadata> defaultMeta = m_environment.MakeCMetadata(TDW_C_DEFAULT);
        AutoPtr<SqlCTypeMetadata> namedMeta = m_environment.MakeCMetadata(named);
        AutoPtr<ICToSqlConverter> byDefault;
        AutoPtr<ICToSqlConverter> byName;
        ASSERT_EQ("", TryBuild(defaultMeta.Get(), targetMeta.Get(), &byDefault)) << NameOf(target);
        ASSERT_EQ("", TryBuild(namedMeta.Get(), targetMeta.Get(), &byName)) << NameOf(target);
        EXPECT_EQ(typeid(*byName), typeid(*byDefault)) << NameOf(target);
    }

    // The value is read as the default C type: narrow text in the application's encoding, an integer's bytes.
    struct Conversion
    {
        TDWType m_target;
        Bytes m_source;
        std::string m_expected;
    };
    const std::int32_t integer = -42;
    Bytes integerBytes(sizeof(integer));
    std::memcpy(integerBytes.data(), &integer, sizeof(integer));
    for (const Conversion& conversion : {Conversion{TDW_SQL_SINTEGER, integerBytes, "-42"},
                                         Conversion{TDW_SQL_VARCHAR, Bytes{'G', 'r', 0xC3, 0xBC}, "Grü"},
                                         Conversion{TDW_SQL_DECIMAL, Bytes{'1', '.', '5'}, "1.50"}})
    {
        AutoPtr<SqlTypeMetadata> targetMeta = m_environment.MakeSqlMetadata(conversion.m_target);
        targetMeta->SetLengthOrIntervalPrecision(10);
        targetMeta->SetScale(2);
        AutoPtr<SqlCTypeMetadata> sourceMeta = m_environment.MakeCMetadata(TDW_C_DEFAULT);
        SqlCData source(&m_environment.GetCMetadataFactory(), sourceMeta.Get());
        Bytes bytes = conversion.m_source;
        source.SetBuffer(bytes.data());
        source.SetApplicationDataLength(static_cast<std::int64_t>(bytes.size()));
        AutoPtr<SqlData> target = m_environment.MakeSqlData(targetMeta.Get(), SQL_NULL);
        VelmoTest::FakeWarningListener warnings;
        AutoPtr<ICToSqlConverter> converter =
            m_environment.GetConverterFactory().CreateNewCToSqlConverter(source, *target, &warnings);
        EXPECT_TRUE(converter->Convert(source, *target).IsNull()) << NameOf(conversion.m_target);
        EXPECT_EQ(conversion.m_expected,
                  RenderValue(conversion.m_target, static_cast<const unsigned char*>(target->GetBuffer()),
                              target->GetLength(), targetMeta->GetEncoding()));
    }
}

TEST_F(CToSqlTableTest, RefusedPairsNameBothTypes)
{
    for (const auto& [source, target] :
         {std::pair{TDW_C_BIT, TDW_SQL_BINARY}, std::pair{TDW_C_SLONG, TDW_SQL_GUID},
          std::pair{TDW_C_DOUBLE, TDW_SQL_TYPE_DATE}, std::pair{TDW_C_NUMERIC, TDW_SQL_INTERVAL_DAY_TO_HOUR},
          std::pair{TDW_C_FLOAT, TDW_SQL_INTERVAL_YEAR_TO_MONTH}})
    {
        AutoPtr<SqlCTypeMetadata> sourceMeta = m_environment.MakeCMetadata(source);
        AutoPtr<SqlTypeMetadata> targetMeta = m_environment.MakeSqlMetadata(target);
        const std::string error = TryBuild(sourceMeta.Get(), targetMeta.Get());
        EXPECT_EQ(0U, error.rfind("DataConvAlgorithmNotSupported ", 0)) << error;
    }
}

TEST_F(CToSqlTableTest, CharacterCellsChooseTheirConverterByTheEncodings)
{
    struct Choice
    {
        TDWType m_source;
        TDWType m_target;
        const char* m_setup;
        const std::type_info& m_converter;
    };
    const Choice choices[] = {
        {TDW_C_CHAR, TDW_SQL_VARCHAR, "", typeid(KelCToSqlConverter<CToSqlIdentEncodingFunctor<1>>)},
        {TDW_C_CHAR, TDW_SQL_WCHAR, "tenc=UTF8", typeid(KelCToSqlConverter<CToSqlIdentEncodingFunctor<1>>)},
        {TDW_C_WCHAR, TDW_SQL_WVARCHAR, "", typeid(KelCToSqlConverter<CToSqlIdentEncodingFunctor<2>>)},
        {TDW_C_WCHAR, TDW_SQL_CHAR, "tenc=UTF16BE senc=UTF16BE",
         typeid(KelCToSqlConverter<CToSqlIdentEncodingFunctor<2>>)},
        {TDW_C_WCHAR, TDW_SQL_WLONGVARCHAR, "senc=UTF32LE tenc=UTF32LE",
         typeid(KelCToSqlConverter<CToSqlIdentEncodingFunctor<4>>)},
        {TDW_C_WCHAR, TDW_SQL_CHAR, "", typeid(KelCToSqlConverter<CToSqlDiffEncodingFunctor>)},
        {TDW_C_CHAR, TDW_SQL_WLONGVARCHAR, "", typeid(KelCToSqlConverter<CToSqlDiffEncodingFunctor>)},
        {TDW_C_WCHAR, TDW_SQL_WCHAR, "senc=UTF16BE", typeid(KelCToSqlConverter<CToSqlDiffEncodingFunctor>)},
    };
    CToSqlRunner runner(m_environment);
    for (const Choice& choice : choices)
    {
        AutoPtr<SqlCTypeMetadata> sourceMeta;
        AutoPtr<SqlTypeMetadata> targetMeta;
        runner.MakeMetadata(Case{choice.m_source, "", choice.m_target, 0, ParseSetup(choice.m_setup)},
                            sourceMeta, targetMeta);
        AutoPtr<ICToSqlConverter> converter;
        ASSERT_EQ("", TryBuild(sourceMeta.Get(), targetMeta.Get(), &converter));
        EXPECT_EQ(choice.m_converter, typeid(*converter))
            << NameOf(choice.m_source) << " -> " << NameOf(choice.m_target) << " [" << choice.m_setup << "]";
    }
}

// The size the functors give a fixed-size value is the size of the value its holder keeps.
TEST_F(CToSqlTableTest, FixedSizesAreTheHoldersSizes)
{
    for (std::int32_t code = TDW_SQL_CHAR; code <= TDW_SQL_GUID; ++code)
    {
        const TDWType type = static_cast<TDWType>(code);
        AutoPtr<SqlTypeMetadata> metadata = m_environment.MakeSqlMetadata(type);
        AutoPtr<SqlData> holder = m_environment.MakeSqlData(metadata.Get(), SQL_NULL);
        if (0 == SqlValueSize(type))
            continue;
        holder->SetLength(1000);
        EXPECT_EQ(SqlValueSize(type), holder->GetLength()) << NameOf(type);
    }
}
} // namespace
} // namespace CToSqlTableTestFile
