#include "Support/TypedDataWrapper/TypeConversionInfo.h"

#include "Support/Exceptions/SupportError.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/Metadata/ExpectedTypes.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWTestHelpers.h"
#include "Support/TypedDataWrapper/TDWTypeTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace TypeConversionInfoTestFile
{
using namespace Velmo::Support;
using MetadataTest::C_TYPES;
using MetadataTest::SQL_TYPES;

namespace
{
std::string KeyOf(SupportErrorType in_error)
{
    return GetSupportErrorRecord(in_error).m_messageKey;
}

std::string U8(std::u16string_view in_text)
{
    return velmo_wstring(in_text.data(), static_cast<std::int32_t>(in_text.size())).GetAsUTF8();
}

// Cells the test fillers support.
constexpr TDWType SQL_TO_C_SOURCE = TDW_SQL_SINTEGER;
constexpr TDWType SQL_TO_C_TARGET = TDW_C_SLONG;
constexpr TDWType C_TO_SQL_SOURCE = TDW_C_DOUBLE;
constexpr TDWType C_TO_SQL_TARGET = TDW_SQL_DOUBLE;
constexpr TDWType SQL_TO_SQL_SOURCE = TDW_SQL_CHAR;
constexpr TDWType SQL_TO_SQL_TARGET = TDW_SQL_VARCHAR;

AutoPtr<ISqlToCConverter> NoSqlToC(SqlTypeMetadata*, SqlCTypeMetadata*, IConversionSettings*)
{
    return AutoPtr<ISqlToCConverter>();
}
AutoPtr<ICToSqlConverter> NoCToSql(SqlCTypeMetadata*, SqlTypeMetadata*, IConversionSettings*)
{
    return AutoPtr<ICToSqlConverter>();
}
AutoPtr<ISqlToSqlConverter> NoSqlToSql(SqlTypeMetadata*, SqlTypeMetadata*, IConversionSettings*)
{
    return AutoPtr<ISqlToSqlConverter>();
}

ConverterTableFillers TestFillers()
{
    ConverterTableFillers fillers;
    fillers.m_sqlToC = [](IConversionSettings*, SqlToCConverterTable& io_table)
    { io_table[GetConverterTableCell(SQL_TO_C_SOURCE, SQL_TO_C_TARGET)] = &NoSqlToC; };
    fillers.m_cToSql = [](IConversionSettings*, CToSqlConverterTable& io_table)
    { io_table[GetConverterTableCell(C_TO_SQL_SOURCE, C_TO_SQL_TARGET)] = &NoCToSql; };
    fillers.m_sqlToSql = [](IConversionSettings*, SqlToSqlConverterTable& io_table)
    { io_table[GetConverterTableCell(SQL_TO_SQL_SOURCE, SQL_TO_SQL_TARGET)] = &NoSqlToSql; };
    return fillers;
}

// Accepts one driver SQL type and counts the questions.
class CustomSqlUtilities : public SqlDataTypeUtilities
{
  public:
    bool IsSupportedCustomSqlType(std::int16_t in_sqlType) const override
    {
        m_asked.insert(in_sqlType);
        return in_sqlType == m_accepted;
    }
    std::int16_t m_accepted = 0x4001;
    mutable std::set<std::int16_t> m_asked;
};

class CustomCUtilities : public SqlCDataTypeUtilities
{
  public:
    bool IsSupportedCustomCType(std::int16_t in_cType) override { return in_cType == 0x4002; }
};

// Answers the custom conversion queries: only C type 0x4002 converts, in both directions, to SQL INTEGER.
class CustomFactory : public SqlConverterFactory
{
  public:
    CustomFactory() : SqlConverterFactory(TestFillers()) {}
    bool IsCustomCToSqlConversionSupported(std::int16_t in_cType, TDWType in_sqlType) override
    {
        ++m_cToSqlQueries;
        return in_cType == 0x4002 && in_sqlType == TDW_SQL_SINTEGER;
    }
    bool IsCustomSqlToCConversionSupported(TDWType in_sqlType, std::int16_t in_cType) override
    {
        ++m_sqlToCQueries;
        return in_cType == 0x4002 && in_sqlType == TDW_SQL_SINTEGER;
    }
    int m_cToSqlQueries = 0;
    int m_sqlToCQueries = 0;
};

class TypeConversionInfoTest : public ::testing::Test
{
  protected:
    std::string NameOfC(TDWType in_type, std::int16_t in_cType = SQL_C_CHAR)
    {
        SqlCTypeMetadata metadata(in_cType);
        metadata.SetTDWType(in_type);
        velmo_wstring name;
        m_info.GetNameStringForTypeMetadata(name, metadata);
        return name.GetAsUTF8();
    }

    std::string NameOfSql(TDWType in_type, std::int16_t in_sqlType = 0, std::int16_t in_customId = 0,
                          const char* in_typeName = "")
    {
        SqlTypeMetadata metadata(nullptr);
        metadata.SetTDWType(in_type);
        metadata.SetSqlType(in_sqlType);
        metadata.SetCustomTypeId(in_customId);
        metadata.SetTypeName(velmo_wstring(in_typeName));
        velmo_wstring name;
        m_info.GetNameStringForTypeMetadata(name, metadata);
        return name.GetAsUTF8();
    }

    CustomCUtilities m_cUtilities;
    CustomSqlUtilities m_sqlUtilities;
    CustomFactory m_factory;
    TypeConversionInfo m_info{&m_cUtilities, &m_sqlUtilities, &m_factory};
};
} // namespace

TEST_F(TypeConversionInfoTest, EveryCTypeHasItsCodesAndName)
{
    for (const auto& row : C_TYPES)
    {
        SCOPED_TRACE(row.enumName);
        const TDWType type = static_cast<TDWType>(row.code);
        EXPECT_EQ(U8(TDWTypeTable::TYPES[row.code].enumName), row.enumName);
        EXPECT_EQ(TypeConversionInfo::GetODBCTypeForTDWType(type), row.toOdbc);
        EXPECT_FALSE(TypeConversionInfo::IsSqlType(type));
        for (std::int16_t odbc : row.fromOdbc)
        {
            EXPECT_EQ(m_info.GetTDWTypeForCType(odbc), type) << odbc;
            EXPECT_TRUE(m_info.IsSupportedCType(odbc)) << odbc;
        }
        if (row.printedName)
        {
            EXPECT_EQ(NameOfC(type), row.printedName);
        }
        // C types have no default C type.
        EXPECT_THROW(TypeConversionInfo::GetCDefaultType(type), ErrorException);
    }
    // A custom C type prints the C utilities' name of its code.
    EXPECT_EQ(NameOfC(TDW_C_CUSTOM, 0x4001), "16385");
    EXPECT_EQ(NameOfC(TDW_C_CUSTOM, SQL_C_SLONG), "SQL_C_SLONG");
}

TEST_F(TypeConversionInfoTest, EverySqlTypeHasItsCodesDefaultCTypeAndName)
{
    for (const auto& row : SQL_TYPES)
    {
        SCOPED_TRACE(row.enumName);
        const TDWType type = static_cast<TDWType>(row.code);
        EXPECT_EQ(U8(TDWTypeTable::TYPES[row.code].enumName), row.enumName);
        EXPECT_EQ(TypeConversionInfo::GetODBCTypeForTDWType(type), row.toOdbc);
        EXPECT_TRUE(TypeConversionInfo::IsSqlType(type));
        for (std::int16_t odbc : row.fromOdbc)
        {
            EXPECT_EQ(m_info.GetTDWTypeForSqlType(odbc), type) << odbc;
            EXPECT_TRUE(m_info.IsSupportedSQLType(odbc)) << odbc;
        }
        if (row.defaultC >= 0)
        {
            EXPECT_EQ(TypeConversionInfo::GetCDefaultType(type), row.defaultC);
        }
        else
        {
            const auto caught = TDWTest::CatchError([&] { TypeConversionInfo::GetCDefaultType(type); });
            EXPECT_TRUE(caught.m_thrown);
            EXPECT_EQ(caught.m_key, KeyOf(VE_ERR_INVALID_ARG_PARAM));
            ASSERT_FALSE(caught.m_params.empty());
            EXPECT_EQ(caught.m_params[0], "in_srcTDWType");
        }
        if (row.sqlName)
        {
            EXPECT_EQ(NameOfSql(type), row.sqlName);
        }
        if (row.code != TDW_SQL_NOTYPE)
        {
            EXPECT_EQ(m_sqlUtilities.GetStringForTDWType(type).GetAsUTF8(), row.enumName);
        }
    }
}

TEST_F(TypeConversionInfoTest, CodesOutsideTheTablesAreUnmapped)
{
    std::set<std::int16_t> cCodes;
    std::set<std::int16_t> sqlCodes;
    for (const auto& row : C_TYPES)
        cCodes.insert(row.fromOdbc.begin(), row.fromOdbc.end());
    for (const auto& row : SQL_TYPES)
        sqlCodes.insert(row.fromOdbc.begin(), row.fromOdbc.end());
    EXPECT_EQ(cCodes.size(), 39u);
    EXPECT_EQ(sqlCodes.size(), 39u);

    for (int code = -40; code <= 130; ++code)
    {
        const auto odbc = static_cast<std::int16_t>(code);
        if (!cCodes.count(odbc))
        {
            EXPECT_EQ(m_info.GetTDWTypeForCType(odbc), TDW_SQL_NOTYPE) << code;
            EXPECT_FALSE(m_info.IsSupportedCType(odbc)) << code;
        }
        if (!sqlCodes.count(odbc))
        {
            EXPECT_EQ(m_info.GetTDWTypeForSqlType(odbc), TDW_SQL_NOTYPE) << code;
        }
    }
    // Unassigned and out-of-range TDW codes report no ODBC code.
    for (std::int32_t code : {38, 81, 200, -1})
        EXPECT_EQ(TypeConversionInfo::GetODBCTypeForTDWType(static_cast<TDWType>(code)), 0) << code;
}

TEST_F(TypeConversionInfoTest, TinyintAndOdbc2CodesMapToSignedOrUnsignedCodes)
{
    EXPECT_EQ(m_info.GetTDWTypeForCType(SQL_C_TINYINT), TDW_C_UTINYINT);
    EXPECT_EQ(m_info.GetTDWTypeForSqlType(SQL_TINYINT), TDW_SQL_UTINYINT);
    EXPECT_EQ(TypeConversionInfo::GetODBCTypeForTDWType(TDW_C_TINYINT), -6);
    EXPECT_EQ(TypeConversionInfo::GetODBCTypeForTDWType(TDW_C_UTINYINT), -28);
    EXPECT_EQ(m_info.GetTDWTypeForCType(SQL_C_SHORT), TDW_C_SSHORT);
    EXPECT_EQ(m_info.GetTDWTypeForCType(SQL_C_LONG), TDW_C_SLONG);
}

TEST_F(TypeConversionInfoTest, SqlTypesOutsideTheStandardRangeAskTheCustomHook)
{
    EXPECT_FALSE(m_info.IsSupportedSQLType(-12));
    EXPECT_TRUE(m_sqlUtilities.m_asked.count(-12));
    EXPECT_FALSE(m_info.IsSupportedSQLType(114));
    EXPECT_TRUE(m_sqlUtilities.m_asked.count(114));
    EXPECT_TRUE(m_info.IsSupportedSQLType(0x4001));
    // Inside -11 to 113 the map answers alone.
    m_sqlUtilities.m_asked.clear();
    EXPECT_FALSE(m_info.IsSupportedSQLType(0));
    EXPECT_FALSE(m_info.IsSupportedSQLType(13));
    EXPECT_TRUE(m_sqlUtilities.m_asked.empty());
}

TEST_F(TypeConversionInfoTest, DriverCTypesAskTheCUtilities)
{
    EXPECT_TRUE(m_info.IsSupportedCType(0x4002));
    EXPECT_FALSE(m_info.IsSupportedCType(0x4000));
}

TEST_F(TypeConversionInfoTest, CanConvertReadsAllThreeTables)
{
    EXPECT_TRUE(m_info.CanConvert(SQL_TO_C_SOURCE, SQL_TO_C_TARGET));
    EXPECT_TRUE(m_info.CanConvert(C_TO_SQL_SOURCE, C_TO_SQL_TARGET));
    EXPECT_TRUE(m_info.CanConvert(SQL_TO_SQL_SOURCE, SQL_TO_SQL_TARGET));
    EXPECT_FALSE(m_info.CanConvert(SQL_TO_C_TARGET, SQL_TO_C_SOURCE));
    EXPECT_FALSE(m_info.CanConvert(TDW_SQL_GUID, TDW_C_CHAR));
}

TEST_F(TypeConversionInfoTest, CanConvertRefusesCodesFromNotypeUpFatally)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(m_info.CanConvert(TDW_SQL_NOTYPE, TDW_C_CHAR),
                 "in_sourceType >= 0 && in_sourceType < TDW_SQL_NOTYPE");
    EXPECT_DEATH(m_info.CanConvert(TDW_SQL_CHAR, TDW_SQL_CUSTOM),
                 "in_targetType >= 0 && in_targetType < TDW_SQL_NOTYPE");
}

TEST_F(TypeConversionInfoTest, CanConvertSqlToC)
{
    struct Case
    {
        std::int16_t sqlType;
        std::int16_t cType;
        bool expected;
    };
    const Case cases[] = {
        {SQL_INTEGER, SQL_C_LONG, true},    // cell (55, 13)
        {SQL_INTEGER, SQL_C_SLONG, true},   // same cell
        {SQL_INTEGER, SQL_C_DOUBLE, false}, // empty cell
        {SQL_DOUBLE, SQL_C_DOUBLE, false},  // only the C-to-SQL table has the pair
        {0, SQL_C_DEFAULT, true},           // SQL_C_DEFAULT whatever the SQL type
        {SQL_GUID, SQL_C_DEFAULT, true},
        {200, SQL_C_CHAR, true}, // SQL code outside the map
        {-50, SQL_C_CHAR, true},
        {SQL_INTEGER, 0x4002, true}, // driver C type: the factory's custom query
        {SQL_INTEGER, 0x4003, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m_info.CanConvertSqlToC(c.sqlType, c.cType), c.expected) << c.sqlType << " " << c.cType;
    EXPECT_EQ(m_factory.m_sqlToCQueries, 2);
}

TEST_F(TypeConversionInfoTest, CanConvertSqlToCReportsUnmappedCodes)
{
    struct Case
    {
        std::int16_t sqlType;
        std::int16_t cType;
        SupportErrorType error;
        std::string name;
        std::string code;
    };
    const Case cases[] = {
        {0, SQL_C_CHAR, VE_ERR_TDW_SQL_TYPE_NOT_FOUND, "UNKNOWN", "0"},
        {13, SQL_C_CHAR, VE_ERR_TDW_SQL_TYPE_NOT_FOUND, "UNKNOWN", "13"},
        {SQL_INTEGER, 3, VE_ERR_TDW_C_TYPE_NOT_FOUND, "3", "3"},
        // A C code outside the map, below the driver range: an application can bind it, so it is an
        // error for the application rather than the end of the process.
        {SQL_INTEGER, 500, VE_ERR_TDW_C_TYPE_NOT_FOUND, "500", "500"},
        {SQL_INTEGER, -29, VE_ERR_TDW_C_TYPE_NOT_FOUND, "-29", "-29"},
    };
    for (const Case& c : cases)
    {
        const auto caught = TDWTest::CatchError([&] { m_info.CanConvertSqlToC(c.sqlType, c.cType); });
        EXPECT_TRUE(caught.m_thrown) << c.sqlType << " " << c.cType;
        EXPECT_EQ(caught.m_key, KeyOf(c.error));
        EXPECT_EQ(caught.m_params, (std::vector<std::string>{c.name, c.code}));
    }
}

TEST_F(TypeConversionInfoTest, CanConvertCToSql)
{
    EXPECT_TRUE(m_info.CanConvertCToSql(SQL_C_DOUBLE, SQL_DOUBLE));
    EXPECT_FALSE(m_info.CanConvertCToSql(SQL_C_LONG, SQL_INTEGER));
    EXPECT_TRUE(m_info.CanConvertCToSql(SQL_C_DEFAULT, SQL_C_DEFAULT));
    EXPECT_TRUE(m_info.CanConvertCToSql(SQL_C_CHAR, 300));
    EXPECT_TRUE(m_info.CanConvertCToSql(0x4002, SQL_INTEGER));
    EXPECT_FALSE(m_info.CanConvertCToSql(0x4002, SQL_SMALLINT));
    EXPECT_EQ(m_factory.m_cToSqlQueries, 2);

    auto caught = TDWTest::CatchError([&] { m_info.CanConvertCToSql(SQL_C_CHAR, SQL_C_DEFAULT); });
    EXPECT_TRUE(caught.m_thrown);
    EXPECT_EQ(caught.m_key, KeyOf(VE_ERR_INVALID_PARAM_SQL_TYPE));

    caught = TDWTest::CatchError([&] { m_info.CanConvertCToSql(SQL_C_CHAR, 0); });
    EXPECT_EQ(caught.m_key, KeyOf(VE_ERR_TDW_SQL_TYPE_NOT_FOUND));
    EXPECT_EQ(caught.m_params, (std::vector<std::string>{"UNKNOWN", "0"}));

    caught = TDWTest::CatchError([&] { m_info.CanConvertCToSql(1000, SQL_INTEGER); });
    EXPECT_EQ(caught.m_key, KeyOf(VE_ERR_TDW_C_TYPE_NOT_FOUND));
    EXPECT_EQ(caught.m_params, (std::vector<std::string>{"1000", "1000"}));
}

TEST_F(TypeConversionInfoTest, PrintedNamesOfSpecialCodes)
{
    EXPECT_EQ(NameOfC(static_cast<TDWType>(38)), "UNKNOWN");
    EXPECT_EQ(NameOfSql(static_cast<TDWType>(38)), "UNKNOWN");
    EXPECT_EQ(NameOfSql(static_cast<TDWType>(81)), "UNKNOWN");
    EXPECT_EQ(NameOfSql(TDW_SQL_NOTYPE), "SQL_NOTYPE");
    EXPECT_EQ(NameOfSql(TDW_SQL_NOTYPE, 0, 7, "MAP(VARCHAR,INTEGER)"), "MAP(VARCHAR,INTEGER)");
    EXPECT_EQ(NameOfSql(TDW_SQL_CUSTOM, SQL_BIGINT), "SQL_BIGINT");
    EXPECT_EQ(NameOfSql(TDW_SQL_CUSTOM, 0x4001), "UNKNOWN");
    // Signed and unsigned integer codes share a name.
    EXPECT_EQ(NameOfSql(TDW_SQL_UBIGINT), NameOfSql(TDW_SQL_SBIGINT));
}

TEST(TypeConversionInfoDefaultTest, ProcessWideInstanceUsesTheInstalledObjects)
{
    TypeConversionInfo& info = TypeConversionInfo::s_defaultTypeConversionInfo;
    EXPECT_EQ(info.GetTDWTypeForSqlType(SQL_VARCHAR), TDW_SQL_VARCHAR);

    SingletonWrapperT<SqlDataTypeUtilities>::SetInstance(new CustomSqlUtilities());
    SingletonWrapperT<SqlCDataTypeUtilities>::SetInstance(new CustomCUtilities());
    SingletonWrapperT<SqlConverterFactory>::SetInstance(new CustomFactory());

    EXPECT_TRUE(info.IsSupportedSQLType(0x4001));
    EXPECT_TRUE(info.IsSupportedCType(0x4002));
    EXPECT_TRUE(info.CanConvertSqlToC(SQL_INTEGER, SQL_C_SLONG));
    EXPECT_EQ(info.GetSqlConverterFactory(), SingletonWrapperT<SqlConverterFactory>::GetInstance());

    SingletonWrapperT<SqlConverterFactory>::DeleteInstance();
    SingletonWrapperT<SqlCDataTypeUtilities>::DeleteInstance();
    SingletonWrapperT<SqlDataTypeUtilities>::DeleteInstance();
}
} // namespace TypeConversionInfoTestFile
