#include "Support/TypedDataWrapper/Conversions/FakeWarningListener.h"
#include "Support/TypedDataWrapper/FakeConversionSettings.h"

#include "Support/Exceptions/InvalidArgumentException.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/FillSqlToSqlConverterTable.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <memory>
#include <string>
#include <vector>

namespace SqlConverterFactoryTestFile
{
using namespace Velmo::Support;
using VelmoTest::FakeConversionSettings;
using VelmoTest::FakeWarningListener;

namespace
{
// What the test builders saw.
struct BuilderLog
{
    std::vector<std::string> m_fills;
    std::vector<IConversionSettings*> m_fillContexts;
    std::string m_lastBuilder;
    const TypeMetadata* m_lastSource = nullptr;
    const TypeMetadata* m_lastTarget = nullptr;
    IConversionSettings* m_lastContext = nullptr;
};
BuilderLog g_log;

class TestSqlToCConverter : public ISqlToCConverter
{
  public:
    AutoPtr<ConversionResult> Convert(SqlData&, SqlCData&) override { return AutoPtr<ConversionResult>(); }
};

class TestCToSqlConverter : public ICToSqlConverter
{
  public:
    AutoPtr<ConversionResult> Convert(SqlCData&, SqlData&) override { return AutoPtr<ConversionResult>(); }
};

class TestSqlToSqlConverter : public ISqlToSqlConverter
{
  public:
    AutoPtr<ConversionResult> Convert(SqlData&, SqlData&) override { return AutoPtr<ConversionResult>(); }
};

template <const char* Name>
AutoPtr<ISqlToCConverter> BuildSqlToC(SqlTypeMetadata* in_source, SqlCTypeMetadata* in_target,
                                      IConversionSettings* in_context)
{
    g_log.m_lastBuilder = Name;
    g_log.m_lastSource = in_source;
    g_log.m_lastTarget = in_target;
    g_log.m_lastContext = in_context;
    return AutoPtr<ISqlToCConverter>(new TestSqlToCConverter());
}

AutoPtr<ICToSqlConverter> BuildCToSql(SqlCTypeMetadata* in_source, SqlTypeMetadata* in_target,
                                      IConversionSettings* in_context)
{
    g_log.m_lastBuilder = "CToSql";
    g_log.m_lastSource = in_source;
    g_log.m_lastTarget = in_target;
    g_log.m_lastContext = in_context;
    return AutoPtr<ICToSqlConverter>(new TestCToSqlConverter());
}

AutoPtr<ISqlToSqlConverter> BuildSqlToSql(SqlTypeMetadata*, SqlTypeMetadata*, IConversionSettings*)
{
    return AutoPtr<ISqlToSqlConverter>(new TestSqlToSqlConverter());
}

constexpr char INTEGER_TO_SLONG[] = "IntegerToSLong";
constexpr char CHAR_TO_CHAR[] = "CharToChar";

void FillTestSqlToC(IConversionSettings* in_context, SqlToCConverterTable& io_table)
{
    g_log.m_fills.push_back("SqlToC");
    g_log.m_fillContexts.push_back(in_context);
    io_table[GetConverterTableCell(TDW_SQL_SINTEGER, TDW_C_SLONG)] = &BuildSqlToC<INTEGER_TO_SLONG>;
    io_table[GetConverterTableCell(TDW_SQL_CHAR, TDW_C_CHAR)] = &BuildSqlToC<CHAR_TO_CHAR>;
}

void FillTestSqlToSql(IConversionSettings* in_context, SqlToSqlConverterTable& io_table)
{
    g_log.m_fills.push_back("SqlToSql");
    g_log.m_fillContexts.push_back(in_context);
    io_table[GetConverterTableCell(TDW_SQL_CHAR, TDW_SQL_VARCHAR)] = &BuildSqlToSql;
}

void FillTestCToSql(IConversionSettings* in_context, CToSqlConverterTable& io_table)
{
    g_log.m_fills.push_back("CToSql");
    g_log.m_fillContexts.push_back(in_context);
    io_table[GetConverterTableCell(TDW_C_SLONG, TDW_SQL_SINTEGER)] = &BuildCToSql;
}

constexpr ConverterTableFillers TEST_FILLERS{&FillTestSqlToC, &FillTestSqlToSql, &FillTestCToSql};

std::vector<std::string> ParamTexts(const ErrorException& in_exception)
{
    std::vector<std::string> texts;
    for (const velmo_wstring& param : in_exception.GetMessageParams())
        texts.push_back(param.GetAsUTF8());
    return texts;
}

class SqlConverterFactoryTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        g_log = BuilderLog();
        m_sqlMetadataFactory.SetSqlDataTypeUtilities(&m_sqlUtilities);
    }

    // A value holder of an ODBC SQL type.
    SqlData& Sql(std::int16_t in_sqlType)
    {
        m_sqlMetadata.push_back(m_sqlMetadataFactory.CreateNewSqlTypeMetadata(in_sqlType));
        m_sqlData.push_back(m_dataFactory.CreateNewSqlData(m_sqlMetadata.back().Get()));
        return *m_sqlData.back();
    }

    // An application buffer of an ODBC C type.
    SqlCData& C(std::int16_t in_cType)
    {
        m_cData.emplace_back(new SqlCData(&m_cMetadataFactory, in_cType));
        return *m_cData.back();
    }

    SqlDataTypeUtilities m_sqlUtilities;
    SqlCDataTypeUtilities m_cUtilities;
    SqlTypeMetadataFactory m_sqlMetadataFactory{ENC_UTF8, ENC_UTF16_LE};
    SqlCTypeMetadataFactory m_cMetadataFactory{&m_cUtilities};
    SqlDataFactory m_dataFactory;
    std::vector<AutoPtr<SqlTypeMetadata>> m_sqlMetadata;
    std::vector<AutoPtr<SqlData>> m_sqlData;
    std::vector<AutoPtr<SqlCData>> m_cData;
    FakeWarningListener m_listener;
};
} // namespace

TEST_F(SqlConverterFactoryTest, FillersRunOnceInOrderWithTheConstructorsSettings)
{
    FakeConversionSettings settings;
    AutoPtr<SqlConverterFactory> factory(new SqlConverterFactory(TEST_FILLERS));
    EXPECT_EQ((std::vector<std::string>{"SqlToC", "SqlToSql", "CToSql"}), g_log.m_fills);
    EXPECT_EQ((std::vector<IConversionSettings*>{nullptr, nullptr, nullptr}), g_log.m_fillContexts);
    EXPECT_EQ(nullptr, factory->GetContext());
    factory->SetContext(&settings);
    EXPECT_EQ(&settings, factory->GetContext());
    EXPECT_EQ(3u, g_log.m_fills.size());

    // Settings given at construction reach the fillers.
    g_log.m_fillContexts.clear();
    SqlConverterFactory withSettings(TEST_FILLERS, &settings);
    EXPECT_EQ((std::vector<IConversionSettings*>{&settings, &settings, &settings}), g_log.m_fillContexts);
    EXPECT_EQ(&settings, withSettings.GetContext());
}

TEST_F(SqlConverterFactoryTest, TablesAnswerWhichConversionsExist)
{
    AutoPtr<SqlConverterFactory> factory(new SqlConverterFactory(TEST_FILLERS));
    std::size_t sqlToC = 0;
    std::size_t sqlToSql = 0;
    std::size_t cToSql = 0;
    for (std::int32_t source = 0; source < TDW_TYPE_COUNT; ++source)
    {
        for (std::int32_t target = 0; target < TDW_TYPE_COUNT; ++target)
        {
            const auto s = static_cast<TDWType>(source);
            const auto t = static_cast<TDWType>(target);
            sqlToC += factory->HasSqlToCBuilder(s, t) ? 1 : 0;
            sqlToSql += factory->HasSqlToSqlBuilder(s, t) ? 1 : 0;
            cToSql += factory->HasCToSqlBuilder(s, t) ? 1 : 0;
        }
    }
    EXPECT_EQ(2u, sqlToC);
    EXPECT_EQ(1u, sqlToSql);
    EXPECT_EQ(1u, cToSql);
    EXPECT_TRUE(factory->HasSqlToCBuilder(TDW_SQL_SINTEGER, TDW_C_SLONG));
    EXPECT_TRUE(factory->HasSqlToCBuilder(TDW_SQL_CHAR, TDW_C_CHAR));
    EXPECT_TRUE(factory->HasSqlToSqlBuilder(TDW_SQL_CHAR, TDW_SQL_VARCHAR));
    EXPECT_TRUE(factory->HasCToSqlBuilder(TDW_C_SLONG, TDW_SQL_SINTEGER));
    EXPECT_FALSE(factory->HasSqlToCBuilder(TDW_C_SLONG, TDW_SQL_SINTEGER));
    EXPECT_FALSE(factory->HasCToSqlBuilder(TDW_SQL_SINTEGER, TDW_C_SLONG));

    // The type-conversion info reads the same three tables.
    const TypeConversionInfo info(&m_cUtilities, &m_sqlUtilities, factory.Get());
    EXPECT_TRUE(info.CanConvert(TDW_SQL_SINTEGER, TDW_C_SLONG));
    EXPECT_TRUE(info.CanConvert(TDW_C_SLONG, TDW_SQL_SINTEGER));
    EXPECT_TRUE(info.CanConvert(TDW_SQL_CHAR, TDW_SQL_VARCHAR));
    EXPECT_FALSE(info.CanConvert(TDW_SQL_VARCHAR, TDW_SQL_CHAR));
    EXPECT_FALSE(info.CanConvert(TDW_SQL_SINTEGER, TDW_C_CHAR));
}

TEST_F(SqlConverterFactoryTest, DefaultFillersLeaveEverySqlToCCellEmpty)
{
    // Only the SQL-to-SQL family is linked in so far, and it supports nothing: it must never reach the
    // SQL-to-C cells either.
    const ConverterTableFillers defaults = GetDefaultConverterTableFillers();
    EXPECT_EQ(&FillSqlToSqlConverterTable, defaults.m_sqlToSql);
    AutoPtr<SqlConverterFactory> factory(new SqlConverterFactory());
    for (std::size_t cell = 0; cell < CONVERTER_TABLE_SIZE; ++cell)
    {
        ASSERT_EQ(nullptr, factory->GetSqlToCTable()[cell]) << cell;
        ASSERT_EQ(nullptr, factory->GetSqlToSqlTable()[cell]) << cell;
        ASSERT_EQ(nullptr, factory->GetCToSqlTable()[cell]) << cell;
    }

    auto table = std::make_unique<SqlToSqlConverterTable>();
    table->fill(nullptr);
    FillSqlToSqlConverterTable(nullptr, *table);
    for (SqlToSqlConverterBuilder builder : *table)
        ASSERT_EQ(nullptr, builder);
}

TEST_F(SqlConverterFactoryTest, SqlToCBuildsFromTheCellOfThePair)
{
    FakeConversionSettings settings;
    AutoPtr<SqlConverterFactory> factory(new SqlConverterFactory(TEST_FILLERS));
    factory->SetContext(&settings);
    SqlData& source = Sql(SQL_INTEGER);
    SqlCData& target = C(SQL_C_SLONG);
    AutoPtr<ISqlToCConverter> converter = factory->CreateNewSqlToCConverter(source, target, &m_listener);
    ASSERT_FALSE(converter.IsNull());
    EXPECT_NE(nullptr, dynamic_cast<TestSqlToCConverter*>(converter.Get()));
    EXPECT_EQ(INTEGER_TO_SLONG, g_log.m_lastBuilder);
    EXPECT_EQ(source.GetMetadata(), g_log.m_lastSource);
    EXPECT_EQ(target.GetMetadata(), g_log.m_lastTarget);
    EXPECT_EQ(&settings, g_log.m_lastContext);

    converter = factory->CreateNewSqlToCConverter(Sql(SQL_CHAR), C(SQL_C_CHAR), &m_listener);
    EXPECT_EQ(CHAR_TO_CHAR, g_log.m_lastBuilder);
    EXPECT_TRUE(m_listener.GetPostings().empty());
}

TEST_F(SqlConverterFactoryTest, DefaultCTypeIsRedirectedToTheSourceDefault)
{
    AutoPtr<SqlConverterFactory> factory(new SqlConverterFactory(TEST_FILLERS));
    ASSERT_EQ(TDW_C_SLONG, TypeConversionInfo::GetCDefaultType(TDW_SQL_SINTEGER));

    SqlCData& target = C(SQL_C_DEFAULT);
    ASSERT_EQ(TDW_C_DEFAULT, target.GetMetadata()->GetTDWType());
    AutoPtr<ISqlToCConverter> converter =
        factory->CreateNewSqlToCConverter(Sql(SQL_INTEGER), target, &m_listener);
    ASSERT_FALSE(converter.IsNull());
    EXPECT_EQ(INTEGER_TO_SLONG, g_log.m_lastBuilder);
    // The builder sees the caller's metadata, still saying SQL_C_DEFAULT.
    EXPECT_EQ(target.GetMetadata(), g_log.m_lastTarget);

    // C to SQL: a default C source stands for the target's default C type.
    AutoPtr<ICToSqlConverter> parameter =
        factory->CreateNewCToSqlConverter(C(SQL_C_DEFAULT), Sql(SQL_INTEGER), &m_listener);
    ASSERT_FALSE(parameter.IsNull());
    EXPECT_EQ("CToSql", g_log.m_lastBuilder);
}

TEST_F(SqlConverterFactoryTest, SourceWithoutDefaultCTypeFailsInTheLookup)
{
    AutoPtr<SqlConverterFactory> factory(new SqlConverterFactory(TEST_FILLERS));
    {
        // A holder over NOTYPE metadata cannot come from the factory: use an owned char holder re-typed.
        AutoPtr<SqlTypeMetadata> charMeta = m_sqlMetadataFactory.CreateNewSqlTypeMetadata(SQL_CHAR);
        AutoPtr<SqlData> holder = m_dataFactory.CreateNewSqlData(charMeta.Get());
        charMeta->SetTDWType(TDW_SQL_NOTYPE);
        try
        {
            factory->CreateNewSqlToCConverter(*holder, C(SQL_C_DEFAULT), &m_listener);
            ADD_FAILURE() << "no exception";
        }
        catch (const InvalidArgumentException& e)
        {
            const std::vector<std::string> params = ParamTexts(e);
            ASSERT_FALSE(params.empty());
            EXPECT_EQ("in_srcTDWType", params[0]);
        }
    }
}

TEST_F(SqlConverterFactoryTest, EmptyCellsAreRefusedNamingBothTypes)
{
    AutoPtr<SqlConverterFactory> factory(new SqlConverterFactory(TEST_FILLERS));
    const TypeConversionInfo& info = *factory->GetTypeConversionInfo();
    EXPECT_EQ(&TypeConversionInfo::s_defaultTypeConversionInfo, &info);

    struct Case
    {
        std::int16_t sqlType;
        std::int16_t cType;
        const char* targetName;
    };
    for (const Case& c :
         {Case{SQL_INTEGER, SQL_C_CHAR, "SQL_C_CHAR"}, Case{SQL_DOUBLE, SQL_C_DEFAULT, "SQL_C_DEFAULT"},
          Case{SQL_VARCHAR, SQL_C_WCHAR, "SQL_C_WCHAR"}})
    {
        SCOPED_TRACE(c.targetName);
        SqlData& source = Sql(c.sqlType);
        SqlCData& target = C(c.cType);
        velmo_wstring sourceName;
        info.GetNameStringForTypeMetadata(sourceName, *source.GetMetadata());
        try
        {
            factory->CreateNewSqlToCConverter(source, target, &m_listener);
            ADD_FAILURE() << "no exception";
        }
        catch (const InvalidTypeConversionException& e)
        {
            EXPECT_EQ(DIAG_GENERAL_ERROR, e.GetDiagState());
            EXPECT_EQ(GetSupportErrorRecord(VE_ERR_DATA_CONV_ALG_NOT_SUPPORTED).m_messageKey,
                      e.GetMessageKeyOrText().GetAsUTF8());
            EXPECT_EQ((std::vector<std::string>{sourceName.GetAsUTF8(), c.targetName}), ParamTexts(e));
        }
    }

    // The parameter direction refuses the same way, the C side first.
    try
    {
        factory->CreateNewCToSqlConverter(C(SQL_C_DOUBLE), Sql(SQL_INTEGER), &m_listener);
        ADD_FAILURE() << "no exception";
    }
    catch (const InvalidTypeConversionException& e)
    {
        const std::vector<std::string> params = ParamTexts(e);
        ASSERT_EQ(2u, params.size());
        EXPECT_EQ("SQL_C_DOUBLE", params[0]);
    }
    EXPECT_TRUE(m_listener.GetPostings().empty());
}

TEST_F(SqlConverterFactoryTest, NamesComeFromTheFactorysOwnTypeConversionInfo)
{
    class NamingUtilities : public SqlCDataTypeUtilities
    {
      public:
        void GetStringForCType(velmo_wstring& out_string, std::int16_t) override
        {
            out_string = velmo_wstring(u"MY_C_TYPE");
        }
    };
    NamingUtilities naming;
    AutoPtr<SqlConverterFactory> factory(new SqlConverterFactory(TEST_FILLERS));
    TypeConversionInfo info(&naming, &m_sqlUtilities, factory.Get());
    factory->SetTypeConversionInfo(&info);
    EXPECT_EQ(&info, factory->GetTypeConversionInfo());

    SqlData& source = Sql(SQL_INTEGER);
    SqlCData& target = C(SQL_C_CHAR);
    target.GetMetadata()->SetTDWType(TDW_C_CUSTOM);
    try
    {
        factory->CreateNewSqlToCConverter(source, target, &m_listener);
        ADD_FAILURE() << "no exception";
    }
    catch (const InvalidTypeConversionException& e)
    {
        const std::vector<std::string> params = ParamTexts(e);
        ASSERT_EQ(2u, params.size());
        EXPECT_EQ("MY_C_TYPE", params[1]);
    }
}

TEST_F(SqlConverterFactoryTest, HooksComeBeforeTheTables)
{
    class HookFactory : public SqlConverterFactory
    {
      public:
        HookFactory() : SqlConverterFactory(ConverterTableFillers()) {}
        AutoPtr<ISqlToCConverter> CreateCustomSqlToCConverter(SqlData&, SqlCData&,
                                                              IWarningListener* in_warningListener) override
        {
            m_listener = in_warningListener;
            return AutoPtr<ISqlToCConverter>(new TestSqlToCConverter());
        }
        AutoPtr<ICToSqlConverter> CreateCustomCToSqlConverter(SqlCData&, SqlData&, IWarningListener*) override
        {
            return AutoPtr<ICToSqlConverter>(new TestCToSqlConverter());
        }
        IWarningListener* m_listener = nullptr;
    };
    HookFactory factory;
    // No table cell is filled and the C holder has no metadata at all: the hook answers before either
    // matters.
    SqlCData bare(&m_cMetadataFactory, static_cast<SqlCTypeMetadata*>(nullptr));
    EXPECT_FALSE(factory.CreateNewSqlToCConverter(Sql(SQL_INTEGER), bare, &m_listener).IsNull());
    EXPECT_EQ(&m_listener, factory.m_listener);
    EXPECT_FALSE(factory.CreateNewCToSqlConverter(bare, Sql(SQL_GUID), &m_listener).IsNull());
    EXPECT_TRUE(g_log.m_lastBuilder.empty());

    SqlConverterFactory plain(ConverterTableFillers{});
    EXPECT_FALSE(plain.IsCustomCToSqlConversionSupported(0x4000, TDW_SQL_SINTEGER));
    EXPECT_FALSE(plain.IsCustomSqlToCConversionSupported(TDW_SQL_SINTEGER, 0x4000));
    EXPECT_TRUE(
        plain.CreateCustomSqlToSqlConverter(Sql(SQL_INTEGER), Sql(SQL_INTEGER), &m_listener).IsNull());
}

TEST_F(SqlConverterFactoryTest, MissingListenerOrMetadataIsFatal)
{
    AutoPtr<SqlConverterFactory> factory(new SqlConverterFactory(TEST_FILLERS));
    SqlData& source = Sql(SQL_INTEGER);
    SqlCData& target = C(SQL_C_SLONG);
    SqlCData bare(&m_cMetadataFactory, static_cast<SqlCTypeMetadata*>(nullptr));
    EXPECT_DEATH(factory->CreateNewSqlToCConverter(source, target, nullptr), "in_warningListener");
    EXPECT_DEATH(factory->CreateNewCToSqlConverter(target, source, nullptr), "in_warningListener");
    EXPECT_DEATH(factory->CreateNewSqlToCConverter(source, bare, &m_listener), "targetMeta");
    EXPECT_DEATH(factory->CreateNewCToSqlConverter(bare, source, &m_listener), "sourceMeta");
}
} // namespace SqlConverterFactoryTestFile
