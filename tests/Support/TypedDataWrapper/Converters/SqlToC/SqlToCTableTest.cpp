// The SQL-to-C table the converter library fills: cell by cell against the support matrix written by hand in
// tests/data/Converters/sql_to_c_matrix.txt, the default C types, the pairs refused, and the builders that
// choose or read something when they build.

#include "Support/TypedDataWrapper/Converters/SqlToC/SqlToCRunner.h"

#include "Support/TypedDataWrapper/Converters/Harness/SupportMatrix.h"
#include "Support/TypedDataWrapper/TDWTestHelpers.h"

#include "Support/TypedDataWrapper/ConversionFunctors/CharacterConversion.h"
#include "Support/TypedDataWrapper/Converters/KelSqlToCConverter.h"
#include "Support/TypedDataWrapper/Converters/SqlToCConverterTable.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace SqlToCTableTestFile
{
namespace
{
using namespace ConverterTest;

class SqlToCTableTest : public ::testing::Test
{
  protected:
    // A converter of the cell for the two metadata, or the key of the error the factory throws ("" for none).
    std::string TryBuild(SqlTypeMetadata* in_sourceMeta, SqlCTypeMetadata* in_targetMeta,
                         AutoPtr<ISqlToCConverter>* out_converter = nullptr)
    {
        AutoPtr<SqlData> source = m_environment.MakeSqlData(in_sourceMeta, SQL_NULL);
        SqlCData target(&m_environment.GetCMetadataFactory(), in_targetMeta);
        VelmoTest::FakeWarningListener warnings;
        AutoPtr<ISqlToCConverter> converter;
        const TDWTest::CaughtError error = TDWTest::CatchError(
            [&] {
                converter =
                    m_environment.GetConverterFactory().CreateNewSqlToCConverter(*source, target, &warnings);
            });
        if (nullptr != out_converter)
            *out_converter = std::move(converter);
        return error.m_key +
               (error.m_params.empty() ? "" : " " + error.m_params[0] + " " + error.m_params[1]);
    }

    SqlToCEnvironment m_environment;
};

TEST_F(SqlToCTableTest, EveryCellIsTheMatrixCell)
{
    const SupportMatrix matrix = ReadSupportMatrix("Converters/sql_to_c_matrix.txt");
    const SqlConverterFactory& factory = m_environment.GetConverterFactory();
    ASSERT_EQ(42U, matrix.m_rows.size());
    int total = 0;
    for (const MatrixRow& row : matrix.m_rows)
    {
        EXPECT_EQ(row.m_count, static_cast<int>(row.m_targets.size())) << NameOf(row.m_source);
        total += row.m_count;
        for (std::int32_t code = 0; code < TDW_TYPE_COUNT; ++code)
        {
            const TDWType target = static_cast<TDWType>(code);
            EXPECT_EQ(row.m_targets.count(target) > 0, factory.HasSqlToCBuilder(row.m_source, target))
                << NameOf(row.m_source) << " -> " << code;
        }
    }
    EXPECT_EQ(887, matrix.m_total);
    EXPECT_EQ(matrix.m_total, total);
    int filled = 0;
    for (const SqlToCConverterBuilder builder : factory.GetSqlToCTable())
        filled += (nullptr != builder) ? 1 : 0;
    EXPECT_EQ(matrix.m_total, filled);

    // The gaps the matrix names: neither the matrix nor the table has the pair.
    EXPECT_EQ(6U, matrix.m_gaps.size());
    for (const auto& [source, target] : matrix.m_gaps)
        EXPECT_FALSE(factory.HasSqlToCBuilder(source, target)) << NameOf(source) << " -> " << NameOf(target);
}

TEST_F(SqlToCTableTest, CDefaultTargetsTakeTheCellOfTheDefaultCType)
{
    const SupportMatrix matrix = ReadSupportMatrix("Converters/sql_to_c_matrix.txt");
    for (const MatrixRow& row : matrix.m_rows)
    {
        if (!row.m_default)
        {
            EXPECT_ANY_THROW(TypeConversionInfo::GetCDefaultType(row.m_source)) << NameOf(row.m_source);
            continue;
        }
        EXPECT_EQ(*row.m_default, TypeConversionInfo::GetCDefaultType(row.m_source)) << NameOf(row.m_source);
        if (row.m_targets.empty() || (row.m_source <= TDW_SQL_WLONGVARCHAR))
            continue;
        // The same converter class serves C DEFAULT and the default C type named outright.
        AutoPtr<SqlTypeMetadata> sourceMeta = m_environment.MakeSqlMetadata(row.m_source);
        AutoPtr<SqlCTypeMetadata> defaultMeta = m_environment.MakeCMetadata(TDW_C_DEFAULT);
        AutoPtr<SqlCTypeMetadata> namedMeta = m_environment.MakeCMetadata(*row.m_default);
        AutoPtr<ISqlToCConverter> byDefault;
        AutoPtr<ISqlToCConverter> byName;
        ASSERT_EQ("", TryBuild(sourceMeta.Get(), defaultMeta.Get(), &byDefault)) << NameOf(row.m_source);
        ASSERT_EQ("", TryBuild(sourceMeta.Get(), namedMeta.Get(), &byName));
        EXPECT_EQ(typeid(*byName), typeid(*byDefault)) << NameOf(row.m_source);
    }
}

TEST_F(SqlToCTableTest, RefusedPairsNameBothTypes)
{
    struct Pair
    {
        TDWType m_source;
        TDWType m_target;
        bool m_refused;
    };
    // C LONG is never standard metadata: the standard SQL_C_LONG metadata (C SLONG) is served from every
    // character source, an explicit C LONG only from CHAR and LONGVARCHAR.
    for (const Pair& pair :
         {Pair{TDW_SQL_VARCHAR, TDW_C_LONG, true}, Pair{TDW_SQL_WCHAR, TDW_C_LONG, true},
          Pair{TDW_SQL_CHAR, TDW_C_LONG, false}, Pair{TDW_SQL_LONGVARCHAR, TDW_C_LONG, false},
          Pair{TDW_SQL_VARCHAR, TDW_C_SLONG, false}, Pair{TDW_SQL_WCHAR, TDW_C_SLONG, false},
          Pair{TDW_SQL_SINTEGER, TDW_C_INTERVAL_MINUTE_TO_SECOND, true},
          Pair{TDW_SQL_UINTEGER, TDW_C_INTERVAL_MINUTE_TO_SECOND, false},
          Pair{TDW_SQL_INTERVAL_MINUTE, TDW_C_TINYINT, true},
          Pair{TDW_SQL_INTERVAL_MINUTE, TDW_C_STINYINT, false},
          Pair{TDW_SQL_INTERVAL_MONTH, TDW_C_INTERVAL_DAY, true},
          Pair{TDW_SQL_INTERVAL_DAY, TDW_C_INTERVAL_YEAR, true}, Pair{TDW_SQL_CHAR, TDW_C_XML, true},
          Pair{TDW_SQL_GUID, TDW_C_CUSTOM, true}})
    {
        AutoPtr<SqlTypeMetadata> sourceMeta = m_environment.MakeSqlMetadata(pair.m_source);
        AutoPtr<SqlCTypeMetadata> targetMeta = m_environment.MakeCMetadata(pair.m_target);
        const std::string error = TryBuild(sourceMeta.Get(), targetMeta.Get());
        if (pair.m_refused)
            EXPECT_EQ(0U, error.rfind("DataConvAlgorithmNotSupported ", 0))
                << NameOf(pair.m_source) << " -> " << NameOf(pair.m_target) << ": " << error;
        else
            EXPECT_EQ("", error) << NameOf(pair.m_source) << " -> " << NameOf(pair.m_target);
    }
}

TEST_F(SqlToCTableTest, CharacterCellsChooseByTheTwoEncodings)
{
    struct Choice
    {
        TDWType m_source;
        EncodingType m_sourceEncoding;
        TDWType m_target;
        EncodingType m_targetEncoding;
        const std::type_info& m_converter;
    };
    // The cell's names play no part: CHAR text in the target's encoding is copied into a C WCHAR buffer.
    for (const Choice& choice :
         {Choice{TDW_SQL_CHAR, ENC_UTF8, TDW_C_CHAR, ENC_UTF8,
                 typeid(KelSqlToCConverter<CharToCharIdentEncCvtFunctor<1>>)},
          Choice{TDW_SQL_WCHAR, ENC_LATIN1, TDW_C_CHAR, ENC_LATIN1,
                 typeid(KelSqlToCConverter<CharToCharIdentEncCvtFunctor<1>>)},
          Choice{TDW_SQL_CHAR, ENC_UTF16_LE, TDW_C_WCHAR, ENC_UTF16_LE,
                 typeid(KelSqlToCConverter<CharToCharIdentEncCvtFunctor<2>>)},
          Choice{TDW_SQL_WLONGVARCHAR, ENC_UTF32_BE, TDW_C_WCHAR, ENC_UTF32_BE,
                 typeid(KelSqlToCConverter<CharToCharIdentEncCvtFunctor<4>>)},
          Choice{TDW_SQL_WCHAR, ENC_UTF16_LE, TDW_C_WCHAR, ENC_UTF16_BE,
                 typeid(KelSqlToCConverter<CharToFromWCharCvtFunctor>)},
          Choice{TDW_SQL_VARCHAR, ENC_UTF8, TDW_C_WCHAR, ENC_UTF16_LE,
                 typeid(KelSqlToCConverter<CharToFromWCharCvtFunctor>)},
          // C DEFAULT carries the driver-manager encoding: narrow text is transcoded into it.
          Choice{TDW_SQL_CHAR, ENC_UTF8, TDW_C_DEFAULT, ENC_UTF16_LE,
                 typeid(KelSqlToCConverter<CharToFromWCharCvtFunctor>)}})
    {
        AutoPtr<SqlTypeMetadata> sourceMeta = m_environment.MakeSqlMetadata(choice.m_source);
        sourceMeta->SetEncoding(choice.m_sourceEncoding);
        AutoPtr<SqlCTypeMetadata> targetMeta = m_environment.MakeCMetadata(choice.m_target);
        EXPECT_EQ(ENC_UTF16_LE, m_environment.MakeCMetadata(TDW_C_DEFAULT)->GetEncoding());
        targetMeta->SetEncoding(choice.m_targetEncoding);
        AutoPtr<ISqlToCConverter> converter;
        ASSERT_EQ("", TryBuild(sourceMeta.Get(), targetMeta.Get(), &converter));
        EXPECT_EQ(choice.m_converter, typeid(*converter))
            << NameOf(choice.m_source) << " -> " << NameOf(choice.m_target);
    }
}

// Settings that fail when asked, as a connection whose property cannot be read.
class FailingSettings : public VelmoTest::FakeConversionSettings
{
  public:
    bool IsKeepNumStringLeadingZero() override { throw std::runtime_error("property unreadable"); }
    bool IsPadLeadingIntervalField() override { throw std::runtime_error("property unreadable"); }
    bool IsKeepTimeStringFractionZero() override { throw std::runtime_error("property unreadable"); }
};

TEST_F(SqlToCTableTest, BuilderWhoseSettingsFailLeavesNothingBehind)
{
    FailingSettings failing;
    for (const auto& [source, target] :
         {std::pair{TDW_SQL_DECIMAL, TDW_C_WCHAR}, std::pair{TDW_SQL_INTERVAL_DAY_TO_HOUR, TDW_C_CHAR},
          std::pair{TDW_SQL_TYPE_TIME, TDW_C_CHAR}})
    {
        AutoPtr<SqlTypeMetadata> sourceMeta = m_environment.MakeSqlMetadata(source);
        AutoPtr<SqlCTypeMetadata> targetMeta = m_environment.MakeCMetadata(target);
        AutoPtr<SqlData> value = m_environment.MakeSqlData(sourceMeta.Get(), SQL_NULL);
        SqlCData data(&m_environment.GetCMetadataFactory(), targetMeta.Get());
        VelmoTest::FakeWarningListener warnings;
        // As the override, and as the settings of the source metadata.
        m_environment.GetConverterFactory().SetContext(&failing);
        EXPECT_THROW(m_environment.GetConverterFactory().CreateNewSqlToCConverter(*value, data, &warnings),
                     std::runtime_error);
        m_environment.GetConverterFactory().SetContext(nullptr);
        sourceMeta->GetFactory()->SetConversionSettings(&failing);
        EXPECT_THROW(m_environment.GetConverterFactory().CreateNewSqlToCConverter(*value, data, &warnings),
                     std::runtime_error);
        sourceMeta->GetFactory()->SetConversionSettings(&m_environment.GetConnectionSettings());
    }
}

TEST_F(SqlToCTableTest, TheLibraryRegistersItsFillerAsTheDefault)
{
    EXPECT_EQ(&InitializeSqlToCConverterTable, GetDefaultConverterTableFillers().m_sqlToC);
    EXPECT_NE(nullptr, GetDefaultConverterTableFillers().m_sqlToSql);
}
} // namespace
} // namespace SqlToCTableTestFile
