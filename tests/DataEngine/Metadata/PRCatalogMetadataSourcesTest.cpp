// The catalog sources of SQLTables and SQLColumns: the WHERE text written from the restrictions, the size
// columns of each Trino type, and the sources handed out by the data engine against the project's test
// server, with the request log showing the queries they sent.

#include "Core/PRConnection.h"
#include "DSI/Client/DSIMetadataSource.h"
#include "DSI/Client/DSIMetadataTableID.h"
#include "DSI/Client/IQueryExecutor.h"
#include "DSI/DSIConnectionSetting.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/IDriver.h"
#include "DSI/IStatement.h"
#include "DSI/SharedSingletonManager.h"
#include "DataEngine/Metadata/PRColumnsMetadataSource.h"
#include "DataEngine/Metadata/PRQueryMetadataSource.h"
#include "DataEngine/Metadata/PRTablesMetadataSource.h"
#include "DataEngine/PRStatement.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "TestUtils/TrinoRequestLog.h"
#include "TestUtils/TrinoTestServer.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace PRCatalogMetadataSourcesTestFile
{
namespace
{
using Velmo::DSI::DSIMetadataRestrictions;
using Velmo::Ravori::PRColumnSizes;
using Velmo::Ravori::PRColumnsMetadataSource;
using Velmo::Ravori::PRMetadataFilterOptions;
using Velmo::Ravori::PRQueryMetadataSource;
using Velmo::Ravori::PRSchemaOnlyMetadataSource;
using Velmo::Ravori::PRTablesMetadataSource;
using Velmo::Support::AutoPtr;
using Velmo::Support::ErrorException;
using Velmo::Support::velmo_wstring;

velmo_wstring W(const std::string& in_text)
{
    return velmo_wstring::FromUTF8(in_text.c_str());
}

std::string Condition(const std::string& in_value, bool in_identifier = false, bool in_equal = false,
                      bool in_msQuery = false)
{
    velmo_wstring where;
    PRQueryMetadataSource::AddFilterCondition(where, W("TABLE_NAME"), W(in_value), W("\\"), in_identifier,
                                              in_msQuery, in_equal);
    return where.GetAsUTF8();
}

TEST(PRCatalogMetadataSourcesTest, OneConditionIsAnEqualityOrALikeWithItsQuotesDoubled)
{
    const struct
    {
        const char* m_value;
        bool m_identifier;
        bool m_equal;
        bool m_msQuery;
        const char* m_expected;
    } cases[] = {
        {"ORD%", false, false, false, "TABLE_NAME LIKE 'ORD%'"},
        {"ORD\\_X", false, false, false, "TABLE_NAME='ORD_X'"},
        {"A\\_B%", false, false, false, "TABLE_NAME LIKE 'A\\_B%' ESCAPE '\\'"},
        {"A\\_B%", false, true, false, "TABLE_NAME='A\\_B%'"},
        {"A\\_B%", false, false, true, "TABLE_NAME='A\\_B%'"},
        {"Orders", true, false, false, "TABLE_NAME='orders'"},
        {"orders", false, false, false, "TABLE_NAME='orders'"},
        {"", false, false, false, "TABLE_NAME=''"},
        {"a\\\\b", false, false, false, "TABLE_NAME='a\\b'"},
        {"a\\b", false, false, false, "TABLE_NAME='a\\b'"},
        {"trailing\\", false, false, false, "TABLE_NAME='trailing\\'"},
        {"o'brien", false, false, false, "TABLE_NAME='o''brien'"},
        {"O'Brien", true, false, false, "TABLE_NAME='o''brien'"},
        {"x' OR '1'='1", false, false, false, "TABLE_NAME='x'' OR ''1''=''1'"},
        {"it's%", false, false, false, "TABLE_NAME LIKE 'it''s%'"},
        {"t\"q", false, false, false, "TABLE_NAME='t\"q'"},
        {"ünï_", false, false, false, "TABLE_NAME LIKE 'ünï_'"},
    };
    for (const auto& row : cases)
    {
        EXPECT_EQ(row.m_expected, Condition(row.m_value, row.m_identifier, row.m_equal, row.m_msQuery))
            << row.m_value;
    }
}

TEST(PRCatalogMetadataSourcesTest, QuotedNamesAndLiteralsDoubleTheirQuote)
{
    EXPECT_EQ("'o''brien'", PRQueryMetadataSource::QuoteLiteral(W("o'brien")).GetAsUTF8());
    EXPECT_EQ("''", PRQueryMetadataSource::QuoteLiteral(velmo_wstring()).GetAsUTF8());
    EXPECT_EQ("\"my-cat\"", PRQueryMetadataSource::QuoteIdentifier(W("my-cat")).GetAsUTF8());
    EXPECT_EQ("\"a\"\"b\"", PRQueryMetadataSource::QuoteIdentifier(W("a\"b")).GetAsUTF8());
    EXPECT_EQ("SHOW SCHEMAS FROM \"it's\"",
              PRSchemaOnlyMetadataSource::ShowSchemasText(W("it's")).GetAsUTF8());
    EXPECT_EQ("SHOW SCHEMAS FROM \"x\"\"; DROP\"",
              PRSchemaOnlyMetadataSource::ShowSchemasText(W("x\"; DROP")).GetAsUTF8());
}

TEST(PRCatalogMetadataSourcesTest, TheFilterJoinsTheRestrictionsAndStopsAtAnEmptyName)
{
    PRMetadataFilterOptions options;
    options.m_escape = W("\\");
    const struct
    {
        std::map<std::uint16_t, std::string> m_restrictions;
        const char* m_kind;
        const char* m_catalog; // the connection's
        bool m_allowMultiple;
        bool m_useDSNSchema;
        bool m_isSelected;
        const char* m_expected;
    } cases[] = {
        {{{1, "sales"}, {2, "orders"}},
         "Information_Schema",
         "",
         true,
         false,
         true,
         "TABLE_SCHEMA='sales' AND TABLE_NAME='orders'"},
        {{{0, "memory"}, {1, "sales"}}, "Information_Schema", "", true, false, true, "TABLE_SCHEMA='sales'"},
        {{{0, "memory"}, {1, "sales"}, {10, "id"}},
         "SystemCatalog",
         "",
         true,
         false,
         true,
         "TABLE_CAT='memory' AND TABLE_SCHEM='sales' AND COLUMN_NAME='id'"},
        {{{1, "sales"}},
         "SystemCatalog",
         "tpch",
         true,
         false,
         true,
         "TABLE_CAT='tpch' AND TABLE_SCHEM='sales'"},
        {{{1, "sales"}}, "SystemCatalog", "", true, false, true, "TABLE_SCHEM='sales'"},
        {{{0, "mem%"}}, "SystemCatalog", "tpch", true, false, true, "TABLE_CAT='tpch'"},
        {{{0, ""}}, "SystemCatalog", "", true, false, false, ""},
        {{{1, ""}}, "Information_Schema", "", true, false, false, ""},
        {{}, "Information_Schema", "", true, true, true, "TABLE_SCHEMA='dsn''s'"},
        {{{1, "o'brien"}, {2, "t\"q"}},
         "Information_Schema",
         "",
         true,
         false,
         true,
         "TABLE_SCHEMA='o''brien' AND TABLE_NAME='t\"q'"},
    };
    for (const auto& row : cases)
    {
        DSIMetadataRestrictions restrictions;
        for (const auto& [tag, value] : row.m_restrictions)
            restrictions[tag] = W(value);
        options.m_catalog = W(row.m_catalog);
        options.m_schema = W("dsn's");
        options.m_allowMetadataFromMultipleCatalogs = row.m_allowMultiple;
        options.m_useDSNSchemaForMetadata = row.m_useDSNSchema;
        velmo_wstring where;
        EXPECT_EQ(row.m_isSelected,
                  PRQueryMetadataSource::BuildMetadataFilter(where, W(row.m_kind), restrictions, options))
            << row.m_expected;
        if (row.m_isSelected)
        {
            EXPECT_EQ(row.m_expected, where.GetAsUTF8());
        }
    }

    // One catalog only, and none known.
    options.m_catalog = velmo_wstring();
    options.m_allowMetadataFromMultipleCatalogs = false;
    velmo_wstring where;
    try
    {
        PRQueryMetadataSource::BuildMetadataFilter(where, W("SystemCatalog"), {}, options);
        ADD_FAILURE() << "no error";
    }
    catch (const ErrorException& error)
    {
        EXPECT_EQ("PRCatalogNotSpecified", error.GetMessageKeyOrText().GetAsUTF8());
    }
}

TEST(PRCatalogMetadataSourcesTest, TheUnionQueryNamesEachCatalogQuotedAndIsEmptyWithoutCatalogs)
{
    const velmo_wstring table = W("\"information_schema\".\"tables\"");
    EXPECT_TRUE(PRTablesMetadataSource::UnionQueryText({}, table, W("TABLE_SCHEMA='s'")).IsEmpty());
    EXPECT_EQ("select * from \"a\"\"b\".\"information_schema\".\"tables\" WHERE TABLE_SCHEMA='s' UNION ALL "
              "select * from \"my-cat\".\"information_schema\".\"tables\" WHERE TABLE_SCHEMA='s'",
              PRTablesMetadataSource::UnionQueryText({W("a\"b"), W("my-cat")}, table, W("TABLE_SCHEMA='s'"))
                  .GetAsUTF8());
    EXPECT_EQ("select * from \"m\".\"information_schema\".\"tables\"",
              PRTablesMetadataSource::UnionQueryText({W("m")}, table, velmo_wstring()).GetAsUTF8());
}

TEST(PRCatalogMetadataSourcesTest, TheTableTypeFollowsTheServersCatalog)
{
    EXPECT_EQ("SYSTEM TABLE",
              PRTablesMetadataSource::TableType(W("information_schema"), W("BASE TABLE")).GetAsUTF8());
    EXPECT_EQ("VIEW", PRTablesMetadataSource::TableType(W("sales"), W("VIEW")).GetAsUTF8());
    EXPECT_EQ("TABLE", PRTablesMetadataSource::TableType(W("sales"), W("BASE TABLE")).GetAsUTF8());
    EXPECT_EQ("TABLE", PRTablesMetadataSource::TableType(W("sales"), W("TABLE")).GetAsUTF8());
}

TEST(PRCatalogMetadataSourcesTest, TheSizeColumnsOfEachType)
{
    const struct
    {
        const char* m_type;
        std::int16_t m_sqlType;
        PRColumnSizes m_expected; // column size, buffer length, char octet length, digits, radix
    } cases[] = {
        {"varchar(20)", SQL_WVARCHAR, {20, 20, 20, -1, -1}},
        {"varchar", SQL_VARCHAR, {2048, 2048, 2048, -1, -1}},
        {"char(10)", SQL_WCHAR, {10, 10, 10, -1, -1}},
        {"char", SQL_CHAR, {255, 255, 255, -1, -1}},
        {"decimal(38,10)", SQL_DECIMAL, {28, 30, -1, 10, 10}},
        {"decimal(10, 2)", SQL_DECIMAL, {10, 12, -1, 2, 10}},
        {"decimal", SQL_DECIMAL, {28, 30, -1, 0, 10}},
        {"decimal(99999999999999999999,3)", SQL_DECIMAL, {28, 30, -1, 3, 10}},
        {"timestamp(3) with time zone", SQL_WVARCHAR, {2048, 2048, 2048, -1, -1}},
        {"time(3) with time zone", SQL_VARCHAR, {2048, 2048, 2048, -1, -1}},
        {"array(varchar)", SQL_WVARCHAR, {2048, 2048, 2048, -1, -1}},
        {"varbinary", SQL_VARBINARY, {2048, 2048, 2048, -1, -1}},
        {"boolean", SQL_BIT, {1, 1, -1, -1, -1}},
        {"tinyint", SQL_TINYINT, {3, 3, -1, 0, 10}},
        {"smallint", SQL_SMALLINT, {5, 5, -1, 0, 10}},
        {"integer", SQL_INTEGER, {10, 10, -1, 0, 10}},
        {"bigint", SQL_BIGINT, {19, 20, -1, 0, 10}},
        {"real", SQL_REAL, {7, 4, -1, -1, 2}},
        {"double", SQL_DOUBLE, {53, 8, -1, -1, 2}},
        {"date", SQL_TYPE_DATE, {10, 6, -1, -1, -1}},
        {"date", SQL_DATE, {10, 6, -1, -1, -1}},
        // A time holds 8 characters (hh:mm:ss), a timestamp 19; a fraction adds its point and digits, of
        // which the time and timestamp structures hold 9.
        {"time(6)", SQL_TYPE_TIME, {15, 6, -1, 6, -1}},
        {"time(0)", SQL_TIME, {8, 6, -1, 0, -1}},
        {"time", SQL_TYPE_TIME, {12, 6, -1, 3, -1}},
        {"timestamp(9)", SQL_TIMESTAMP, {29, 16, -1, 9, -1}},
        {"timestamp(6)", SQL_TYPE_TIMESTAMP, {26, 16, -1, 6, -1}},
        {"timestamp(0)", SQL_TYPE_TIMESTAMP, {19, 16, -1, 0, -1}},
        {"timestamp(12)", SQL_TYPE_TIMESTAMP, {29, 16, -1, 9, -1}},
        // Intervals as their result columns are described: leading precision 9 (p + 3; p + 10 + 3).
        {"interval year to month", SQL_INTERVAL_YEAR_TO_MONTH, {12, 34, -1, -1, -1}},
        {"interval day to second", SQL_INTERVAL_DAY_TO_SECOND, {22, 34, -1, -1, -1}},
    };
    for (const auto& row : cases)
    {
        const PRColumnSizes sizes = PRColumnsMetadataSource::ComputeSizes(W(row.m_type), row.m_sqlType);
        EXPECT_EQ(row.m_expected.m_columnSize, sizes.m_columnSize) << row.m_type;
        EXPECT_EQ(row.m_expected.m_bufferLength, sizes.m_bufferLength) << row.m_type;
        EXPECT_EQ(row.m_expected.m_charOctetLength, sizes.m_charOctetLength) << row.m_type;
        EXPECT_EQ(row.m_expected.m_decimalDigits, sizes.m_decimalDigits) << row.m_type;
        EXPECT_EQ(row.m_expected.m_numPrecRadix, sizes.m_numPrecRadix) << row.m_type;
    }
    try
    {
        PRColumnsMetadataSource::ComputeSizes(W("interval year"), SQL_INTERVAL_YEAR);
        ADD_FAILURE() << "no error";
    }
    catch (const ErrorException& error)
    {
        EXPECT_EQ("PRInvalidSqlType", error.GetMessageKeyOrText().GetAsUTF8());
    }
}

// A Trino connection on the test server and the sources its data engine hands out.
class PRCatalogSourcesServerTest : public ::testing::Test
{
  protected:
    void Connect(const std::map<std::string, std::string>& in_extra = {},
                 const std::vector<std::string>& in_arguments = {}, std::int32_t in_odbcVersion = 3)
    {
        // What the ODBC layer sets on its environment.
        m_environment->SetProperty(
            Velmo::DSI::DSI_ENV_CLIENT_INTERFACE,
            AutoPtr<Velmo::Support::AttributeData>(
                Velmo::Support::AttributeData::MakeNewUInt16AttrData(Velmo::DSI::DSI_CLIENT_ODBC)));
        m_environment->SetProperty(Velmo::DSI::DSI_ENV_ODBC_VERSION,
                                   AutoPtr<Velmo::Support::AttributeData>(
                                       Velmo::Support::AttributeData::MakeNewInt32AttrData(in_odbcVersion)));
        std::vector<std::string> arguments = {"--strict-body"};
        arguments.insert(arguments.end(), in_arguments.begin(), in_arguments.end());
        ASSERT_TRUE(m_server.Start(arguments));
        std::map<std::string, std::string> values = {{"Host", "127.0.0.1"},
                                                     {"Port", std::to_string(m_server.GetPort())},
                                                     {"UID", "alice"},
                                                     {"TimeZoneID", "UTC"}};
        for (const auto& [key, value] : in_extra)
            values[key] = value;
        Velmo::DSI::DSIConnSettingRequestMap settings;
        for (const auto& [key, value] : values)
            settings[W(key)] = Velmo::Support::Variant(value);
        dynamic_cast<Velmo::Ravori::PRConnection&>(*m_connection).HandleConnect(settings);
        m_statement = m_connection->CreateStatement();
        m_engine = m_statement->CreateDataEngine();
        m_server.ClearLog();
    }

    AutoPtr<Velmo::DSI::DSIMetadataSource> Source(Velmo::DSI::DSIMetadataTableID in_id,
                                                  const std::map<std::uint16_t, std::string>& in_restrictions,
                                                  bool in_filterAsIdentifier = false)
    {
        DSIMetadataRestrictions restrictions;
        for (const auto& [tag, value] : in_restrictions)
            restrictions[tag] = W(value);
        return dynamic_cast<Velmo::Ravori::PRDataEngine&>(*m_engine).MakeNewMetadataTable(
            in_id, restrictions, W("\\"), W("\""), in_filterAsIdentifier);
    }

    // Every row: the text of each tag, "NULL" for NULL.
    std::vector<std::vector<std::string>> ReadRows(Velmo::DSI::DSIMetadataSource& io_source,
                                                   const std::vector<std::int32_t>& in_tags)
    {
        std::vector<std::vector<std::string>> rows;
        while (io_source.Move(Velmo::DSI::DSI_DIR_NEXT, 0))
        {
            std::vector<std::string> row;
            for (const std::int32_t tag : in_tags)
            {
                AutoPtr<Velmo::Support::SqlData> data = NewData(SQL_WVARCHAR);
                io_source.GetMetadata(tag, data.Get(), 0, Velmo::DSI::RETRIEVE_ALL_DATA);
                row.push_back(data->IsNull() ? "NULL" : velmo_wstring(*data).GetAsUTF8());
            }
            rows.push_back(row);
        }
        return rows;
    }

    std::int32_t Integer(Velmo::DSI::DSIMetadataSource& io_source, std::int32_t in_tag)
    {
        AutoPtr<Velmo::Support::SqlData> data = NewData(SQL_INTEGER);
        io_source.GetMetadata(in_tag, data.Get(), 0, Velmo::DSI::RETRIEVE_ALL_DATA);
        if (data->IsNull())
            return -1;
        std::int32_t value = 0;
        std::memcpy(&value, data->GetBuffer(), sizeof(value));
        return value;
    }

    AutoPtr<Velmo::Support::SqlData> NewData(std::int16_t in_type)
    {
        m_metadata.push_back(m_connection->GetTypeMetadataFactory()->CreateNewSqlTypeMetadata(in_type));
        return m_connection->GetDataFactory()->CreateNewSqlData(m_metadata.back().Get());
    }

    void Run(const std::string& in_sql)
    {
        AutoPtr<Velmo::DSI::IDataEngine> engine = m_statement->CreateDataEngine();
        engine->SetDirectExecute();
        AutoPtr<Velmo::DSI::IQueryExecutor> executor = engine->Prepare(W(in_sql));
        executor->Execute(m_statement->GetWarningListener(), nullptr, nullptr, nullptr);
    }

    // The statement texts posted since the log was cleared.
    std::vector<std::string> Posted()
    {
        std::vector<std::string> bodies;
        for (const VelmoTest::LoggedRequest& request : VelmoTest::ReadLog(m_server))
        {
            if ("POST" == request.m_method)
                bodies.push_back(request.m_body);
        }
        return bodies;
    }

    // The string converters that values are written through.
    struct PlatformScope
    {
        PlatformScope() { Velmo::Support::Platform::InitializePlatform(false, 0); }
        ~PlatformScope() { Velmo::Support::Platform::UninitializePlatform(); }
    } m_platform;
    VelmoTest::TrinoTestServer m_server;
    Velmo::Support::ModuleHandle m_handle = nullptr;
    AutoPtr<Velmo::DSI::IDriver> m_driver = Velmo::DSI::CreateDSIDriver(m_handle);
    AutoPtr<Velmo::DSI::DSIEnvironment> m_environment = m_driver->CreateEnvironment();
    AutoPtr<Velmo::DSI::IConnection> m_connection = m_environment->CreateConnection();
    AutoPtr<Velmo::DSI::IStatement> m_statement;
    AutoPtr<Velmo::DSI::IDataEngine> m_engine;
    std::vector<AutoPtr<Velmo::Support::SqlTypeMetadata>> m_metadata;
};

using SourceRows = std::vector<std::vector<std::string>>;

TEST_F(PRCatalogSourcesServerTest, CatalogsAndSchemasComeFromShowWithEachCatalogQuoted)
{
    Connect();
    ASSERT_TRUE(m_server.Configure(R"({"extra_catalogs": ["my-cat", "q\"c"]})"));
    m_server.ClearLog();
    auto catalogs = Source(Velmo::DSI::DSI_CATALOGONLY_METADATA, {});
    EXPECT_EQ((SourceRows{{"memory"}, {"my-cat"}, {"q\"c"}, {"system"}, {"tpch"}}), ReadRows(*catalogs, {0}));

    m_server.ClearLog();
    auto schemas = Source(Velmo::DSI::DSI_SCHEMAONLY_METADATA, {});
    const SourceRows rows = ReadRows(*schemas, {1});
    EXPECT_EQ((SourceRows{{"default"},
                          {"information_schema"},
                          {"sales"},
                          {"information_schema"},
                          {"information_schema"},
                          {"information_schema"},
                          {"jdbc"},
                          {"runtime"},
                          {"gen"},
                          {"information_schema"},
                          {"tiny"}}),
              rows);
    EXPECT_EQ((std::vector<std::string>{"SHOW CATALOGS", "SHOW SCHEMAS FROM \"memory\"",
                                        "SHOW SCHEMAS FROM \"my-cat\"", "SHOW SCHEMAS FROM \"q\"\"c\"",
                                        "SHOW SCHEMAS FROM \"system\"", "SHOW SCHEMAS FROM \"tpch\""}),
              Posted());
}

TEST_F(PRCatalogSourcesServerTest, TablesOfASchemaWithTheirTypesFromInformationSchema)
{
    Connect();
    auto source = Source(Velmo::DSI::DSI_TABLES_METADATA, {{1, "sales"}});
    SourceRows rows = ReadRows(*source, {0, 1, 2, 3, 4});
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ((SourceRows{{"memory", "sales", "big_orders", "VIEW", "NULL"},
                          {"memory", "sales", "customers", "TABLE", "NULL"},
                          {"memory", "sales", "orders", "TABLE", "NULL"}}),
              rows);
    const std::vector<std::string> posted = Posted();
    ASSERT_EQ(2u, posted.size());
    EXPECT_EQ("SHOW CATALOGS", posted[0]);
    EXPECT_EQ(
        "select * from \"memory\".\"information_schema\".\"tables\" WHERE TABLE_SCHEMA='sales' UNION ALL "
        "select * from \"system\".\"information_schema\".\"tables\" WHERE TABLE_SCHEMA='sales' UNION ALL "
        "select * from \"tpch\".\"information_schema\".\"tables\" WHERE TABLE_SCHEMA='sales'",
        posted[1]);

    auto system = Source(Velmo::DSI::DSI_TABLES_METADATA, {{0, "tpch"}, {1, "information_schema"}});
    for (const auto& row : ReadRows(*system, {3}))
        EXPECT_EQ("SYSTEM TABLE", row[0]);
}

TEST_F(PRCatalogSourcesServerTest, NamesWithQuotesTravelDoubled)
{
    Connect();
    Run("CREATE SCHEMA memory.\"o'brien\"");
    Run("CREATE TABLE memory.\"o'brien\".\"t\"\"q\" (a integer, b varchar(7))");
    m_server.ClearLog();
    auto tables = Source(Velmo::DSI::DSI_TABLES_METADATA, {{0, "memory"}, {1, "o'brien"}, {2, "t\"q"}});
    EXPECT_EQ((SourceRows{{"memory", "o'brien", "t\"q", "TABLE"}}), ReadRows(*tables, {0, 1, 2, 3}));
    auto columns = Source(Velmo::DSI::DSI_COLUMNS_METADATA, {{0, "memory"}, {1, "o'brien"}, {2, "t\"q"}});
    EXPECT_EQ((SourceRows{{"o'brien", "t\"q", "a", "integer"}, {"o'brien", "t\"q", "b", "varchar(7)"}}),
              ReadRows(*columns, {1, 2, 10, 16}));
    const std::vector<std::string> posted = Posted();
    ASSERT_EQ(3u, posted.size());
    EXPECT_EQ("select * from \"memory\".\"information_schema\".\"tables\" WHERE TABLE_SCHEMA='o''brien' AND "
              "TABLE_NAME='t\"q'",
              posted[0]);
    EXPECT_EQ("SHOW CATALOGS", posted[1]);
    EXPECT_EQ("select * from \"memory\".\"information_schema\".\"columns\" WHERE TABLE_SCHEMA='o''brien' AND "
              "TABLE_NAME='t\"q'",
              posted[2]);
}

TEST_F(PRCatalogSourcesServerTest, ColumnsOfAllTypesWithTheirSizes)
{
    Connect({{"UseUnicodeSqlCharacterTypes", "1"}});
    auto source = Source(Velmo::DSI::DSI_COLUMNS_METADATA, {{0, "memory"}, {1, "default"}, {2, "all_types"}});
    std::map<std::string, std::vector<std::int32_t>> sizes;
    const std::vector<std::int32_t> tags = {15, 17, 18, 19, 20, 21, 25, 26, 72};
    while (source->Move(Velmo::DSI::DSI_DIR_NEXT, 0))
    {
        AutoPtr<Velmo::Support::SqlData> name = NewData(SQL_WVARCHAR);
        source->GetMetadata(10, name.Get(), 0, Velmo::DSI::RETRIEVE_ALL_DATA);
        std::vector<std::int32_t> values;
        for (const std::int32_t tag : tags)
            values.push_back(Integer(*source, tag));
        sizes[velmo_wstring(*name).GetAsUTF8()] = values;
    }
    ASSERT_EQ(35u, sizes.size());
    // DATA_TYPE, COLUMN_SIZE, BUFFER_LENGTH, DECIMAL_DIGITS, NUM_PREC_RADIX, NULLABLE, CHAR_OCTET_LENGTH,
    // ORDINAL_POSITION, USER_DATA_TYPE
    EXPECT_EQ((std::vector<std::int32_t>{SQL_INTEGER, 10, 10, 0, 10, 0, -1, 1, 0}), sizes["id"]);
    EXPECT_EQ((std::vector<std::int32_t>{SQL_WVARCHAR, 20, 20, -1, -1, 1, 20, 12, 0}), sizes["c_varchar_20"]);
    EXPECT_EQ((std::vector<std::int32_t>{SQL_WVARCHAR, 2048, 2048, -1, -1, 1, 2048, 13, 0}),
              sizes["c_varchar"]);
    EXPECT_EQ((std::vector<std::int32_t>{SQL_DECIMAL, 28, 30, 10, 10, 1, -1, 11, 0}),
              sizes["c_decimal_38_10"]);
    EXPECT_EQ(SQL_TYPE_TIMESTAMP, sizes["c_timestamp_3"][0]);
    EXPECT_EQ(2048, sizes["c_timestamp_tz_3"][1]);
    EXPECT_EQ(2048, sizes["c_timestamp_tz_3"][6]);
    EXPECT_EQ(16389, sizes["c_timestamp_tz_3"][8]);
    EXPECT_EQ(16385, sizes["c_array"][8]);
}

TEST_F(PRCatalogSourcesServerTest, AnOdbc2ApplicationSeesTheOdbc2DateAndTimeCodes)
{
    Connect({}, {}, 2);
    auto source = Source(Velmo::DSI::DSI_COLUMNS_METADATA, {{0, "memory"}, {1, "default"}, {2, "all_types"}});
    std::map<std::string, std::int32_t> types;
    while (source->Move(Velmo::DSI::DSI_DIR_NEXT, 0))
    {
        AutoPtr<Velmo::Support::SqlData> name = NewData(SQL_WVARCHAR);
        source->GetMetadata(10, name.Get(), 0, Velmo::DSI::RETRIEVE_ALL_DATA);
        types[velmo_wstring(*name).GetAsUTF8()] = Integer(*source, 15);
    }
    EXPECT_EQ(SQL_DATE, types["c_date"]);
    EXPECT_EQ(SQL_TIME, types["c_time_3"]);
    EXPECT_EQ(SQL_TIMESTAMP, types["c_timestamp_6"]);
    EXPECT_EQ(SQL_BIGINT, types["c_bigint"]);
}

TEST_F(PRCatalogSourcesServerTest, ACatalogTheServerDoesNotHaveGivesNoRowsAndNoError)
{
    Connect();
    auto tables = Source(Velmo::DSI::DSI_TABLES_METADATA, {{0, "nocat"}});
    EXPECT_TRUE(ReadRows(*tables, {2}).empty());
    m_server.ClearLog();
    auto columns = Source(Velmo::DSI::DSI_COLUMNS_METADATA, {{0, "nocat"}});
    EXPECT_TRUE(ReadRows(*columns, {10}).empty());
    // The catalog is compared with the server's list first: no information_schema query.
    EXPECT_EQ(std::vector<std::string>{"SHOW CATALOGS"}, Posted());
    // An empty catalog name: no rows, no query.
    m_server.ClearLog();
    auto empty = Source(Velmo::DSI::DSI_TABLES_METADATA, {{0, ""}});
    EXPECT_TRUE(ReadRows(*empty, {2}).empty());
    EXPECT_TRUE(Posted().empty());
}

TEST_F(PRCatalogSourcesServerTest, AServerThatListsNoCatalogsGivesNoRowsAndNoFurtherQuery)
{
    Connect();
    // "SHOW CATALOGS" answered by one finished page without rows.
    const std::string fault =
        R"({"target": "post", "sql": "SHOW CATALOGS", "times": 3, "status": 200, "content_type": "application/json", )"
        R"("body": "{\"id\": \"q1\", \"infoUri\": \"http://127.0.0.1/ui/q1\", \"columns\": [{\"name\": )"
        R"(\"Catalog\", \"type\": \"varchar(6)\", \"typeSignature\": {\"rawType\": \"varchar\", )"
        R"(\"arguments\": [{\"kind\": \"LONG\", \"value\": 6}]}}], \"stats\": {\"state\": \"FINISHED\"}}"})";
    ASSERT_TRUE(m_server.AddFault(fault));
    m_server.ClearLog();
    auto tables = Source(Velmo::DSI::DSI_TABLES_METADATA, {{1, "sales"}});
    EXPECT_TRUE(ReadRows(*tables, {2}).empty());
    auto columns = Source(Velmo::DSI::DSI_COLUMNS_METADATA, {{1, "sales"}});
    EXPECT_TRUE(ReadRows(*columns, {10}).empty());
    auto schemas = Source(Velmo::DSI::DSI_SCHEMAONLY_METADATA, {});
    EXPECT_TRUE(ReadRows(*schemas, {1}).empty());
    EXPECT_EQ((std::vector<std::string>{"SHOW CATALOGS", "SHOW CATALOGS", "SHOW CATALOGS"}), Posted());
}

TEST_F(PRCatalogSourcesServerTest, ABrokenCatalogFailsTheCallUnlessIgnored)
{
    Connect();
    ASSERT_TRUE(m_server.Configure(R"({"broken_catalogs": ["broken"]})"));
    EXPECT_THROW(Source(Velmo::DSI::DSI_TABLES_METADATA, {{1, "sales"}}), ErrorException);
    EXPECT_THROW(Source(Velmo::DSI::DSI_SCHEMAONLY_METADATA, {}), ErrorException);
}

TEST_F(PRCatalogSourcesServerTest, IgnoreBrokenCatalogSkipsTheBrokenOne)
{
    Connect({{"IgnoreBrokenCatalog", "1"}});
    ASSERT_TRUE(m_server.Configure(R"({"broken_catalogs": ["broken"]})"));
    m_server.ClearLog();
    auto schemas = Source(Velmo::DSI::DSI_SCHEMAONLY_METADATA, {});
    EXPECT_EQ(9u, ReadRows(*schemas, {1}).size());
    m_server.ClearLog();
    auto source = Source(Velmo::DSI::DSI_TABLES_METADATA, {{1, "o'sales"}});
    EXPECT_TRUE(ReadRows(*source, {2}).empty());
    auto sales = Source(Velmo::DSI::DSI_TABLES_METADATA, {{1, "sales"}});
    EXPECT_EQ(3u, ReadRows(*sales, {2}).size());
    const std::vector<std::string> posted = Posted();
    ASSERT_LE(5u, posted.size());
    EXPECT_EQ("select * from \"broken\".\"information_schema\".\"tables\" WHERE TABLE_SCHEMA LIKE 'o''sales'",
              posted[1]);
}

TEST_F(PRCatalogSourcesServerTest, TheSystemCatalogAnswersWhenAsked)
{
    Connect({{"UseSystemCatalogForMetadata", "1"}});
    auto source = Source(Velmo::DSI::DSI_TABLES_METADATA, {{0, "memory"}, {1, "sales"}});
    SourceRows rows = ReadRows(*source, {2, 3});
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ((SourceRows{{"big_orders", "VIEW"}, {"customers", "TABLE"}, {"orders", "TABLE"}}), rows);
    EXPECT_EQ(std::vector<std::string>{"select TABLE_CAT, TABLE_SCHEM, TABLE_NAME, TABLE_TYPE FROM "
                                       "system.jdbc.tables WHERE TABLE_CAT='memory' AND TABLE_SCHEM='sales'"},
              Posted());
    auto columns = Source(Velmo::DSI::DSI_COLUMNS_METADATA, {{0, "memory"}, {1, "sales"}, {2, "big_orders"}});
    EXPECT_EQ((SourceRows{{"order_id", "bigint"}, {"customer_id", "bigint"}, {"amount", "decimal(12,2)"}}),
              ReadRows(*columns, {10, 16}));
}
} // namespace
} // namespace PRCatalogMetadataSourcesTestFile
