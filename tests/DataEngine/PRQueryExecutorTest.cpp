// The query executor against the project's test server: statements with parameter markers prepared on the
// server in header mode and in body mode (PREPARE, DESCRIBE INPUT/OUTPUT, EXECUTE, DEALLOCATE), prepares that
// are skipped (ForceNoPrepare, a text too long for the header) and the probe of a server's prepare support;
// the columns of SHOW, DESCRIBE and EXPLAIN texts before they run; the affected-row count read by the type of
// its column. The texts the server received are read from its request log.

#include "DataEngine/FakeParameters.h"

#include "Core/PRConnection.h"
#include "Core/PRDriver.h"
#include "DSI/Client/DSIResults.h"
#include "DSI/Client/IColumn.h"
#include "DSI/Client/IDataEngine.h"
#include "DSI/Client/IQueryExecutor.h"
#include "DSI/Client/IResult.h"
#include "DSI/DSIConnectionSetting.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/IDriver.h"
#include "DSI/IStatement.h"
#include "DSI/SharedSingletonManager.h"
#include "DataEngine/PRResultSet.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/SQLState.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "TestUtils/TrinoRequestLog.h"
#include "TestUtils/TrinoTestServer.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace PRQueryExecutorTestFile
{
namespace
{
using Velmo::Ravori::PRConnection;
using Velmo::Ravori::PRResultSet;
using Velmo::Ravori::Testing::FakeParameterSets;
using Velmo::Ravori::Testing::SetBytes;
using Velmo::Ravori::Testing::SetValue;
using Velmo::Support::AutoPtr;
using Velmo::Support::velmo_wstring;
using VelmoTest::LoggedRequest;
using VelmoTest::ReadLog;

// A Trino connection of the driver's factory, connected to the server with the extra keys.
struct Connection
{
    Connection(const VelmoTest::TrinoTestServer& in_server,
               const std::map<std::string, std::string>& in_extra)
    {
        // What the ODBC layer tells the environment before statements exist.
        m_environment->SetProperty(
            Velmo::DSI::DSI_ENV_CLIENT_INTERFACE,
            AutoPtr<Velmo::Support::AttributeData>(
                Velmo::Support::AttributeData::MakeNewUInt16AttrData(Velmo::DSI::DSI_CLIENT_ODBC)));
        std::map<std::string, std::string> values = {{"Host", "127.0.0.1"},
                                                     {"Port", std::to_string(in_server.GetPort())},
                                                     {"UID", "alice"},
                                                     {"TimeZoneID", "UTC"}};
        for (const auto& [key, value] : in_extra)
            values[key] = value;
        Velmo::DSI::DSIConnSettingRequestMap settings;
        for (const auto& [key, value] : values)
            settings[velmo_wstring::FromUTF8(key.c_str())] = Velmo::Support::Variant(value);
        m_trino.HandleConnect(settings);
    }

    // A new statement's engine; direct execution when asked.
    AutoPtr<Velmo::DSI::IQueryExecutor> Prepare(const std::string& in_text, bool in_isDirect = false)
    {
        m_statements.push_back(m_trino.CreateStatement());
        m_engines.push_back(m_statements.back()->CreateDataEngine());
        if (in_isDirect)
            m_engines.back()->SetDirectExecute();
        return m_engines.back()->Prepare(velmo_wstring::FromUTF8(in_text.c_str()));
    }

    Velmo::Support::ModuleHandle m_handle = nullptr;
    AutoPtr<Velmo::DSI::IDriver> m_driver = Velmo::DSI::CreateDSIDriver(m_handle);
    AutoPtr<Velmo::DSI::DSIEnvironment> m_environment = m_driver->CreateEnvironment();
    AutoPtr<Velmo::DSI::IConnection> m_connection = m_environment->CreateConnection();
    PRConnection& m_trino = dynamic_cast<PRConnection&>(*m_connection);
    // Engines go before their statements.
    std::vector<AutoPtr<Velmo::DSI::IStatement>> m_statements;
    std::vector<AutoPtr<Velmo::DSI::IDataEngine>> m_engines;
};

// The column names of the executor's current result ("name:type" each), as the ODBC layer sees them at
// prepare time.
std::vector<std::string> ColumnsOf(Velmo::DSI::IQueryExecutor& in_executor)
{
    std::vector<std::string> names;
    Velmo::DSI::IColumns* columns = in_executor.GetPrepareMetadata();
    if (nullptr == columns)
        return names;
    for (std::uint16_t index = 0; index < columns->GetColumnCount(); ++index)
    {
        Velmo::DSI::IColumn* column = columns->GetColumn(index);
        names.push_back(column->GetName().GetAsUTF8() + ":" +
                        column->GetTypeMetadata()->GetTypeName().GetAsUTF8());
    }
    return names;
}

// The rows of the current result, every column read as text ("-" for NULL), columns joined by "|".
std::vector<std::string> RowsOf(Velmo::DSI::IQueryExecutor& in_executor)
{
    std::vector<std::string> rows;
    Velmo::DSI::IResult* result = in_executor.GetResults()->GetCurrentResult();
    auto* resultSet = dynamic_cast<PRResultSet*>(result);
    if (nullptr == resultSet)
        return rows;
    const std::uint16_t count = resultSet->GetSelectColumns()->GetColumnCount();
    while (resultSet->Move(Velmo::DSI::DSI_DIR_NEXT, 0))
    {
        std::string row;
        for (std::uint16_t column = 0; column < count; ++column)
            row += (column ? "|" : "") + resultSet->GetCurrentString(column).value_or("-");
        rows.push_back(row);
    }
    return rows;
}

// The row count of each result of the last execution.
std::vector<std::int64_t> CountsOf(Velmo::DSI::IQueryExecutor& in_executor)
{
    std::vector<std::int64_t> counts;
    Velmo::DSI::IResults* results = in_executor.GetResults();
    results->Reset();
    for (Velmo::DSI::IResult* result = results->GetCurrentResult(); nullptr != result;
         result = results->MoveToNextResult() ? results->GetCurrentResult() : nullptr)
    {
        std::uint64_t count = 0;
        counts.push_back(result->GetRowCount(count) ? static_cast<std::int64_t>(count) : -1);
    }
    results->Reset();
    return counts;
}

// The statement texts the server received, in order (a body-mode JSON body gives its "query").
std::vector<std::string> PostedTexts(VelmoTest::TrinoTestServer& io_server)
{
    std::vector<std::string> texts;
    for (const LoggedRequest& request : ReadLog(io_server))
    {
        if ("POST" != request.m_method)
            continue;
        Velmo::Ravori::PRJsonDocument document;
        if (!request.m_body.empty() && ('{' == request.m_body[0]) && document.Parse(request.m_body))
            texts.push_back(document.GetRoot().Member("query").GetString().value_or(request.m_body));
        else
            texts.push_back(request.m_body);
    }
    return texts;
}

std::size_t CountStarting(const std::vector<std::string>& in_texts, const std::string& in_prefix)
{
    std::size_t count = 0;
    for (const std::string& text : in_texts)
        count += (0 == text.rfind(in_prefix, 0)) ? 1 : 0;
    return count;
}

std::string Joined(const std::vector<std::string>& in_texts)
{
    std::string text;
    for (const std::string& part : in_texts)
        text += part.substr(0, 160) + "\n";
    return text;
}

// A parameter manager that keeps what the executor describes for each parameter: its SQL type, its length
// and, through the type's metadata (made as the ODBC layer makes it), a decimal's precision and scale.
class DescribedParameters : public Velmo::DSI::IParameterManager
{
  public:
    DescribedParameters() { m_factory.SetSqlDataTypeUtilities(&m_utilities); }

    Velmo::DSI::IParameterSource* RegisterParameter(std::uint16_t in_number) override
    {
        m_parameters.resize(std::max<std::size_t>(m_parameters.size(), in_number));
        m_parameters[in_number - 1] = std::make_unique<Described>(m_factory);
        return m_parameters[in_number - 1].get();
    }

    // "type/length " per parameter, a decimal as "type/length(precision,scale) ".
    std::string Text() const
    {
        std::string text;
        for (const auto& parameter : m_parameters)
        {
            text += std::to_string(parameter->m_type) + "/" + std::to_string(parameter->m_length);
            if (SQL_DECIMAL == parameter->m_type)
                text += "(" + std::to_string(parameter->m_metadata->GetPrecision()) + "," +
                        std::to_string(parameter->m_metadata->GetScale()) + ")";
            text += " ";
        }
        return text;
    }

  private:
    struct Described : Velmo::Ravori::Testing::FakeParameter
    {
        explicit Described(Velmo::Support::SqlTypeMetadataFactory& in_factory)
            : FakeParameter(0, AutoPtr<Velmo::Support::SqlTypeMetadata>(),
                            AutoPtr<Velmo::Support::SqlData>()),
              m_factory(in_factory)
        {
        }
        void SetSQLType(std::int16_t in_type) override
        {
            m_type = in_type;
            m_metadata = m_factory.CreateNewSqlTypeMetadata(in_type);
        }
        Velmo::Support::SqlTypeMetadata* GetTypeMetadata() override { return m_metadata.Get(); }
        void SetLength(std::uint64_t in_length) override { m_length = in_length; }
        Velmo::Support::SqlTypeMetadataFactory& m_factory;
        AutoPtr<Velmo::Support::SqlTypeMetadata> m_metadata;
        std::int16_t m_type = 0;
        std::uint64_t m_length = 0;
    };
    Velmo::Support::SqlDataTypeUtilities m_utilities;
    Velmo::Support::SqlTypeMetadataFactory m_factory{Velmo::Support::ENC_UTF8, Velmo::Support::ENC_UTF16_LE};
    std::vector<std::unique_ptr<Described>> m_parameters;
};

// A described character parameter: the connection's character type (fixed or varying), without a size. Its
// length counts code points, which an application's buffer of that many code units need not hold.
std::string Text(Connection& in_connection, bool in_isFixed = false)
{
    const bool isUnicode = in_connection.m_trino.GetSettings().m_useUnicodeSqlCharacterTypes;
    const int type =
        in_isFixed ? (isUnicode ? SQL_WCHAR : SQL_CHAR) : (isUnicode ? SQL_WVARCHAR : SQL_VARCHAR);
    return std::to_string(type) + "/0 ";
}

// Two parameters: an integer and a text.
struct RegionAndName
{
    RegionAndName(std::int32_t in_region, const std::string& in_name, std::uint32_t in_sets = 1)
    {
        SetValue<std::int32_t>(m_sets.Add(SQL_INTEGER).Data(), in_region);
        SetBytes(m_sets.Add(SQL_VARCHAR).Data(), in_name.data(), static_cast<std::uint32_t>(in_name.size()));
        m_sets.SetSetCount(in_sets);
    }
    FakeParameterSets m_sets;
};

const char NATIONS[] = "SELECT name, CAST(regionkey AS varchar) AS region FROM tpch.tiny.nation "
                       "WHERE regionkey = ? AND name <> ? ORDER BY name";
const std::vector<std::string> NATIONS_ROWS = {"ARGENTINA|1", "CANADA|1", "PERU|1", "UNITED STATES|1"};

// The prepared-statement mode of the server: names in request headers (a stock server), or in the body.
class PRQueryExecutorModeTest : public ::testing::TestWithParam<std::vector<std::string>>
{
  protected:
    void SetUp() override { ASSERT_TRUE(m_server.Start(GetParam())); }
    bool IsInBody() const { return GetParam().size() > 1; }
    VelmoTest::TrinoTestServer m_server;
};

TEST_P(PRQueryExecutorModeTest, APreparedSelectIsDescribedBeforeItRunsAndRunsAsOneExecutePerExecution)
{
    Connection connection(m_server, {});
    ASSERT_EQ(IsInBody(), connection.m_trino.GetSettings().m_serverCapabilities.IsPreparedStatementInBody());
    ASSERT_TRUE(m_server.ClearLog());
    {
        AutoPtr<Velmo::DSI::IQueryExecutor> executor = connection.Prepare(NATIONS);
        EXPECT_EQ(2, executor->GetNumParams());
        EXPECT_EQ((std::vector<std::string>{"name:varchar(25)", "region:varchar"}), ColumnsOf(*executor));
        Velmo::DSI::IColumn* name = executor->GetPrepareMetadata()->GetColumn(0);
        EXPECT_EQ("tpch", name->GetCatalogName().GetAsUTF8());
        EXPECT_EQ("tiny", name->GetSchemaName().GetAsUTF8());
        EXPECT_EQ("nation", name->GetTableName().GetAsUTF8());
        EXPECT_EQ(25u, name->GetColumnSize());
        DescribedParameters parameters;
        executor->PopulateParameters(&parameters);
        // The types of regionkey and name.
        EXPECT_EQ(std::to_string(SQL_BIGINT) + "/0 " + Text(connection), parameters.Text());
        for (int round = 0; round < 2; ++round)
        {
            RegionAndName values(1, "BRAZIL");
            executor->Execute(nullptr, &values.m_sets, nullptr, nullptr);
            EXPECT_EQ(NATIONS_ROWS, RowsOf(*executor)) << round;
        }
    }
    const std::vector<std::string> texts = PostedTexts(m_server);
    const std::vector<std::string> expected = {std::string("PREPARE stmt0 FROM ") + NATIONS,
                                               "DESCRIBE INPUT stmt0",
                                               "DESCRIBE OUTPUT stmt0",
                                               "EXECUTE stmt0 USING 1, 'BRAZIL'",
                                               "EXECUTE stmt0 USING 1, 'BRAZIL'",
                                               "DEALLOCATE PREPARE stmt0"};
    EXPECT_EQ(expected.size(), texts.size()) << Joined(texts);
    for (std::size_t index = 0; index < std::min(expected.size(), texts.size()); ++index)
    {
        if (std::string::npos != expected[index].find("USING"))
            EXPECT_EQ(0u, texts[index].rfind("EXECUTE stmt0 USING ", 0)) << texts[index];
        else
            EXPECT_EQ(expected[index], texts[index]);
    }
    // The statement travels with every request that names it: in a header, or in the body.
    for (const LoggedRequest& request : ReadLog(m_server))
    {
        if (("POST" != request.m_method) || (std::string::npos == request.m_body.find("stmt0")) ||
            (std::string::npos != request.m_body.find("PREPARE stmt0 FROM")))
            continue;
        if (IsInBody())
            EXPECT_NE(std::string::npos, request.m_body.find("\"preparedStatements\":{\"stmt0\":"))
                << request.m_body;
        else
            EXPECT_EQ(1u, request.Values("X-Trino-Prepared-Statement").size()) << request.m_body;
    }
}

TEST_P(PRQueryExecutorModeTest, AnInsertWithThreeSetsRunsThreeExecutesAlsoDirect)
{
    Connection connection(m_server, {});
    connection.Prepare("CREATE TABLE memory.default.qe_sets (a bigint, b varchar)", true)
        ->Execute(nullptr, nullptr, nullptr, nullptr);
    for (const bool isDirect : {false, true})
    {
        ASSERT_TRUE(m_server.ClearLog());
        {
            AutoPtr<Velmo::DSI::IQueryExecutor> executor =
                connection.Prepare("INSERT INTO memory.default.qe_sets VALUES (?, ?)", isDirect);
            RegionAndName values(7, "x", 3);
            executor->Execute(nullptr, &values.m_sets, nullptr, nullptr);
            EXPECT_EQ((std::vector<std::int64_t>{1, 1, 1}), CountsOf(*executor));
        }
        const std::vector<std::string> texts = PostedTexts(m_server);
        EXPECT_EQ(1u, CountStarting(texts, "PREPARE stmt")) << Joined(texts);
        EXPECT_EQ(3u, CountStarting(texts, "EXECUTE stmt")) << Joined(texts);
        EXPECT_EQ(0u, CountStarting(texts, "DESCRIBE OUTPUT")) << Joined(texts);
        EXPECT_EQ(1u, CountStarting(texts, "DEALLOCATE PREPARE stmt")) << Joined(texts);
    }
    AutoPtr<Velmo::DSI::IQueryExecutor> count =
        connection.Prepare("SELECT CAST(count(*) AS varchar) FROM memory.default.qe_sets", true);
    count->Execute(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(std::vector<std::string>{"6"}, RowsOf(*count));
}

TEST_P(PRQueryExecutorModeTest, ALongStatementIsPreparedInTheBodyOrRunsWithItsValuesWrittenIn)
{
    // 3,000 characters go in "$zstd:" form through the header; past MaxPreparedQuerySize (here 7,000) a
    // header-mode server gets the text itself. A "?" inside a literal is no marker.
    Connection connection(m_server, {});
    for (const std::size_t padding : {3000u, 7100u})
    {
        const std::string text =
            "SELECT CAST(? AS varchar) AS v, '" + std::string(padding, 'x') + "?' AS pad";
        ASSERT_TRUE(m_server.ClearLog());
        {
            AutoPtr<Velmo::DSI::IQueryExecutor> executor = connection.Prepare(text);
            EXPECT_EQ(1, executor->GetNumParams());
            EXPECT_EQ(
                (std::vector<std::string>{"v:varchar", "pad:varchar(" + std::to_string(padding + 1) + ")"}),
                ColumnsOf(*executor));
            for (int round = 0; round < 2; ++round)
            {
                FakeParameterSets values;
                SetBytes(values.Add(SQL_VARCHAR).Data(), "it's", 4);
                executor->Execute(nullptr, &values, nullptr, nullptr);
                EXPECT_EQ(std::vector<std::string>{"it's|" + std::string(padding, 'x') + "?"},
                          RowsOf(*executor));
            }
        }
        const std::vector<std::string> texts = PostedTexts(m_server);
        const bool isPrepared = IsInBody() || (padding < 7000);
        EXPECT_EQ(isPrepared ? 1u : 0u, CountStarting(texts, "PREPARE stmt")) << Joined(texts);
        EXPECT_EQ(isPrepared ? 2u : 0u, CountStarting(texts, "EXECUTE stmt")) << Joined(texts);
        if (!isPrepared)
        {
            const std::string run =
                "SELECT CAST('it''s' AS varchar) AS v, '" + std::string(padding, 'x') + "?' AS pad";
            EXPECT_EQ(2u, CountStarting(texts, run)) << Joined(texts);
            EXPECT_EQ(1u, CountStarting(texts, "SELECT * FROM (SELECT CAST(NULL AS varchar)"))
                << Joined(texts);
        }
        if (!IsInBody() && isPrepared)
        {
            bool isCompressed = false;
            for (const LoggedRequest& request : ReadLog(m_server))
            {
                for (const std::string& value : request.Values("X-Trino-Prepared-Statement"))
                    isCompressed = isCompressed || (0 == value.rfind("stmt", 0) &&
                                                    std::string::npos != value.find("=%24zstd%3A"));
            }
            EXPECT_TRUE(isCompressed);
        }
    }
}

TEST_P(PRQueryExecutorModeTest, DescribedColumnsAndParametersTakeTheirSizesFromTheTypeText)
{
    Connection connection(m_server, {});
    AutoPtr<Velmo::DSI::IQueryExecutor> executor = connection.Prepare(
        "SELECT CAST(? AS decimal(12,2)) AS d, CAST(? AS timestamp(6)) AS t, CAST(? AS char(3)) AS c");
    ASSERT_EQ((std::vector<std::string>{"d:decimal(12,2)", "t:timestamp(6)", "c:char(3)"}),
              ColumnsOf(*executor));
    Velmo::DSI::IColumns* columns = executor->GetPrepareMetadata();
    EXPECT_EQ(12, columns->GetColumn(0)->GetTypeMetadata()->GetPrecision());
    EXPECT_EQ(2, columns->GetColumn(0)->GetTypeMetadata()->GetScale());
    EXPECT_EQ(6, columns->GetColumn(1)->GetTypeMetadata()->GetPrecision());
    EXPECT_EQ(3u, columns->GetColumn(2)->GetColumnSize());
    // The parameters of an INSERT are sized by the types of their columns, as columns of those types are.
    AutoPtr<Velmo::DSI::IQueryExecutor> insert = connection.Prepare(
        "INSERT INTO memory.sales.orders (order_id, amount, status, note) VALUES (?, ?, ?, ?)");
    DescribedParameters parameters;
    insert->PopulateParameters(&parameters);
    EXPECT_EQ(std::to_string(SQL_BIGINT) + "/0 " + std::to_string(SQL_DECIMAL) + "/0(12,2) " +
                  Text(connection, true) + Text(connection),
              parameters.Text());
}

INSTANTIATE_TEST_SUITE_P(Modes, PRQueryExecutorModeTest,
                         ::testing::Values(std::vector<std::string>{"--strict-body"},
                                           std::vector<std::string>{"--version", "0.213-e"}));

TEST(PRQueryExecutorTest, WithForceNoPrepareEachExecutionRunsTheTextWithItsValues)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start({"--strict-body"}));
    Connection connection(server, {{"ForceNoPrepare", "1"}});
    ASSERT_TRUE(server.ClearLog());
    {
        AutoPtr<Velmo::DSI::IQueryExecutor> executor = connection.Prepare(NATIONS);
        EXPECT_EQ(2, executor->GetNumParams());
        EXPECT_EQ((std::vector<std::string>{"name:varchar(25)", "region:varchar"}), ColumnsOf(*executor));
        // Markers the server did not describe: unknown types, as character parameters.
        DescribedParameters parameters;
        executor->PopulateParameters(&parameters);
        EXPECT_EQ(Text(connection) + Text(connection), parameters.Text());
        for (int round = 0; round < 2; ++round)
        {
            RegionAndName values(1, "BRAZIL");
            executor->Execute(nullptr, &values.m_sets, nullptr, nullptr);
            EXPECT_EQ(NATIONS_ROWS, RowsOf(*executor)) << round;
        }
    }
    const std::string run = "SELECT name, CAST(regionkey AS varchar) AS region FROM tpch.tiny.nation WHERE "
                            "regionkey = INTEGER '1' AND name <> 'BRAZIL' ORDER BY name";
    const std::vector<std::string> texts = PostedTexts(server);
    EXPECT_EQ(
        (std::vector<std::string>{"SELECT * FROM (SELECT name, CAST(regionkey AS varchar) AS region FROM "
                                  "tpch.tiny.nation WHERE regionkey = NULL AND name <> NULL ORDER BY name) "
                                  "T LIMIT 0",
                                  run, run}),
        texts);
}

TEST(PRQueryExecutorTest, AServerWithoutPrepareIsProbedOnceAndTheStatementRunsWithItsValuesWrittenIn)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start({"--strict-body"}));
    // PrepareSupported given: the support is learnt on the first prepare that fails.
    Connection connection(server, {{"PrepareSupported", "0"}});
    ASSERT_TRUE(server.AddFault(
        R"J({"target":"post","sql":"prepare ","times":1000,"error":{"message":"no prepare here","errorCode":13,"errorName":"NOT_SUPPORTED","errorType":"USER_ERROR"}})J"));
    ASSERT_TRUE(server.ClearLog());
    for (int statement = 0; statement < 2; ++statement)
    {
        AutoPtr<Velmo::DSI::IQueryExecutor> executor = connection.Prepare(NATIONS);
        EXPECT_EQ(2, executor->GetNumParams());
        EXPECT_EQ(2u, ColumnsOf(*executor).size());
        RegionAndName values(1, "BRAZIL");
        executor->Execute(nullptr, &values.m_sets, nullptr, nullptr);
        EXPECT_EQ(NATIONS_ROWS, RowsOf(*executor));
    }
    const Velmo::Ravori::PRServerCapabilities& capabilities =
        connection.m_trino.GetSettings().m_serverCapabilities;
    EXPECT_FALSE(capabilities.IsPrepareSupported());
    EXPECT_FALSE(capabilities.IsDescribeInputOutputSupported());
    EXPECT_TRUE(capabilities.IsPrepareSupportKnown());
    const std::vector<std::string> texts = PostedTexts(server);
    // The statement's own PREPARE, the probe's, and nothing more of them.
    EXPECT_EQ(1u, CountStarting(texts, "PREPARE stmt0 FROM ")) << Joined(texts);
    EXPECT_EQ(1u, CountStarting(texts, "PREPARE prepare_test_stmt FROM SELECT 1")) << Joined(texts);
    EXPECT_EQ(2u, texts.size() - CountStarting(texts, "SELECT ")) << Joined(texts);
    EXPECT_EQ(2u,
              CountStarting(texts, "SELECT name, CAST(regionkey AS varchar) AS region FROM tpch.tiny.nation "
                                   "WHERE regionkey = INTEGER '1' AND name <> 'BRAZIL'"))
        << Joined(texts);
}

TEST(PRQueryExecutorTest, AServerWithoutDescribeStillPreparesStatementsWithoutOutput)
{
    for (const char* version : {"413", "0.213-e"})
    {
        SCOPED_TRACE(version);
        VelmoTest::TrinoTestServer server;
        ASSERT_TRUE(server.Start({"--version", version}));
        Connection connection(server, {{"PrepareSupported", "0"}});
        connection.Prepare("CREATE TABLE memory.default.qe_probe (a bigint, b varchar)", true)
            ->Execute(nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(server.AddFault(
            R"J({"target":"post","sql":"describe ","times":1000,"error":{"message":"no describe here","errorCode":13,"errorName":"NOT_SUPPORTED","errorType":"USER_ERROR"}})J"));
        ASSERT_TRUE(server.ClearLog());
        {
            AutoPtr<Velmo::DSI::IQueryExecutor> insert =
                connection.Prepare("INSERT INTO memory.default.qe_probe VALUES (?, ?)");
            EXPECT_EQ(2, insert->GetNumParams());
            RegionAndName values(3, "y", 2);
            insert->Execute(nullptr, &values.m_sets, nullptr, nullptr);
            EXPECT_EQ((std::vector<std::int64_t>{1, 1}), CountsOf(*insert));
            AutoPtr<Velmo::DSI::IQueryExecutor> select = connection.Prepare(
                "SELECT CAST(a AS varchar), b FROM memory.default.qe_probe WHERE a = ? AND b = ?");
            RegionAndName key(3, "y");
            select->Execute(nullptr, &key.m_sets, nullptr, nullptr);
            EXPECT_EQ((std::vector<std::string>{"3|y", "3|y"}), RowsOf(*select));
        }
        const Velmo::Ravori::PRServerCapabilities& capabilities =
            connection.m_trino.GetSettings().m_serverCapabilities;
        EXPECT_TRUE(capabilities.IsPrepareSupported());
        EXPECT_FALSE(capabilities.IsDescribeInputOutputSupported());
        const std::vector<std::string> texts = PostedTexts(server);
        // stmt0 fails at its DESCRIBE INPUT and is deallocated; the probe's statement is described (with its
        // text sent along) and deallocated; stmt1 runs twice; the SELECT is not prepared.
        EXPECT_EQ(
            (std::vector<std::string>{
                "PREPARE stmt0 FROM INSERT INTO memory.default.qe_probe VALUES (?, ?)",
                "DESCRIBE INPUT stmt0", "DEALLOCATE PREPARE stmt0", "PREPARE prepare_test_stmt FROM SELECT 1",
                "DESCRIBE OUTPUT prepare_test_stmt", "DEALLOCATE PREPARE prepare_test_stmt",
                "PREPARE stmt1 FROM INSERT INTO memory.default.qe_probe VALUES (?, ?)"}),
            std::vector<std::string>(texts.begin(), texts.begin() + std::min<std::size_t>(7, texts.size())));
        EXPECT_EQ(2u, CountStarting(texts, "EXECUTE stmt1 USING ")) << Joined(texts);
        EXPECT_EQ(1u, CountStarting(texts, "DEALLOCATE PREPARE stmt1")) << Joined(texts);
        EXPECT_EQ(1u,
                  CountStarting(texts, "SELECT CAST(a AS varchar), b FROM memory.default.qe_probe WHERE a = "
                                       "INTEGER '3' AND b = 'y'"))
            << Joined(texts);
        for (const LoggedRequest& request : ReadLog(server))
        {
            if (std::string::npos == request.m_body.find("DESCRIBE OUTPUT prepare_test_stmt"))
                continue;
            if (std::string("413") == version)
                EXPECT_EQ(std::vector<std::string>{"prepare_test_stmt=SELECT 1"},
                          request.Values("X-Trino-Prepared-Statement"));
            else
                EXPECT_NE(std::string::npos,
                          request.m_body.find(R"("preparedStatements":{"prepare_test_stmt":"SELECT 1"})"));
        }
    }
}

TEST(PRQueryExecutorTest, AFailureOnAServerThatPreparesIsThrownAndProbedOnlyOnce)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start({"--strict-body"}));
    Connection connection(server, {{"PrepareSupported", "0"}});
    ASSERT_TRUE(server.ClearLog());
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        try
        {
            connection.Prepare("SELECT * FROM memory.default.no_such_table WHERE a = ?");
            ADD_FAILURE() << "prepared";
        }
        catch (const Velmo::Support::ErrorException& error)
        {
            EXPECT_EQ("PRQueryError", error.GetMessageKeyOrText().GetAsUTF8());
        }
    }
    const std::vector<std::string> texts = PostedTexts(server);
    EXPECT_EQ(1u, CountStarting(texts, "PREPARE prepare_test_stmt")) << Joined(texts);
    EXPECT_EQ(1u, CountStarting(texts, "DESCRIBE OUTPUT prepare_test_stmt")) << Joined(texts);
    EXPECT_TRUE(connection.m_trino.GetSettings().m_serverCapabilities.IsPrepareSupported());
    EXPECT_TRUE(connection.m_trino.GetSettings().m_serverCapabilities.IsDescribeInputOutputSupported());
}

TEST(PRQueryExecutorTest, AnOlderServerDescribesRowCountsInAnEighthColumn)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start({"--version", "0.150-e"}));
    Connection connection(server, {});
    ASSERT_FALSE(connection.m_trino.GetSettings().m_serverCapabilities.IsUpdateDescribedAsRows());
    AutoPtr<Velmo::DSI::IQueryExecutor> executor = connection.Prepare(NATIONS);
    EXPECT_EQ((std::vector<std::string>{"name:varchar(25)", "region:varchar"}), ColumnsOf(*executor));
    RegionAndName values(1, "BRAZIL");
    executor->Execute(nullptr, &values.m_sets, nullptr, nullptr);
    EXPECT_EQ(NATIONS_ROWS, RowsOf(*executor));
}
} // namespace

// SHOW, DESCRIBE and EXPLAIN texts prepared by the application report their answer's columns before they run,
// without a request; the server's answer when they run has the same names and types (varchar columns that the
// server sizes by their values with that size).
TEST(PRQueryExecutorTest, ShowDescribeAndExplainTextsHaveTheirAnswersColumnsBeforeTheyRun)
{
    struct Case
    {
        std::string m_text;
        std::vector<std::string> m_columns;
        bool m_runs;
    };
    const std::vector<std::string> tableColumns = {"Column:varchar", "Type:varchar", "Extra:varchar",
                                                   "Comment:varchar"};
    const std::vector<Case> cases = {
        {"DESCRIBE memory.default.numbers", tableColumns, true},
        {"show\tcolumns  FROM memory.default.numbers", tableColumns, true},
        {"SHOW CATALOGS", {"Catalog:varchar"}, true},
        {"SHOW FUNCTIONS",
         {"Function:varchar", "Return Type:varchar", "Argument Types:varchar", "Function Type:varchar",
          "Deterministic:boolean", "Description:varchar"},
         true},
        {"SHOW SCHEMAS FROM memory", {"Schema:varchar"}, true},
        {"SHOW SESSION",
         {"Name:varchar", "Value:varchar", "Default:varchar", "Type:varchar", "Description:varchar"},
         true},
        {"SHOW TABLES FROM memory.sales", {"Table:varchar"}, true},
        {"EXPLAIN SELECT 1", {"Query Plan:varchar"}, false},
        // Not these statements: no columns before they run.
        {"DESCRIBE OUTPUT stmt7", {}, false},
        {"DESCRIBE INPUT stmt7", {}, false},
        {"SHOW CREATE TABLE memory.default.numbers", {}, false},
        {"SHOW TABLESPACES", {}, false},
        {"VALUES 1", {}, false},
    };
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    Connection connection(server, {});
    for (const Case& c : cases)
    {
        ASSERT_TRUE(server.ClearLog());
        AutoPtr<Velmo::DSI::IQueryExecutor> executor = connection.Prepare(c.m_text);
        EXPECT_EQ(c.m_columns, ColumnsOf(*executor)) << c.m_text;
        EXPECT_EQ(std::vector<std::string>{}, PostedTexts(server)) << c.m_text;
        if (!c.m_runs)
            continue;
        executor->Execute(nullptr, nullptr, nullptr, nullptr);
        std::vector<std::string> run = ColumnsOf(*executor);
        for (std::string& column : run)
            column = column.substr(0, column.find('('));
        EXPECT_EQ(c.m_columns, run) << c.m_text;
    }
}

// The affected-row count of a statement without output, read from the first value of its answer's first row
// by the first column's type: integer types give it, a double its whole part, NULL 0, a boolean (Trino's
// "result" of a statement that affects no rows) none; a first column of another type, or one without a type,
// fails with "RowsEffectedParseError", after the statement's answer has been followed to its end.
TEST(PRQueryExecutorTest, ARowCountIsReadByTheTypeOfTheFirstColumn)
{
    struct Case
    {
        std::string m_type;
        std::string m_value;
        // The count; nothing when the count's error is expected.
        std::optional<std::int64_t> m_count;
    };
    const std::vector<Case> cases = {
        {"bigint", "5", 5},
        {"integer", "7", 7},
        {"smallint", "0", 0},
        {"bigint", "9223372036854775807", 9223372036854775807},
        {"bigint", "null", 0},
        {"double", "3.9", 3},
        {"double", "0.5", 0},
        {"boolean", "true", -1},
        {"varchar", R"("5")", std::nullopt},
        {"varchar(3)", R"("two")", std::nullopt},
        {"decimal(3,0)", R"("5")", std::nullopt},
        {"bigint", R"("5")", std::nullopt},
        {"bigint", "9223372036854775808", std::nullopt},
        {"double", "1e300", std::nullopt},
        {"", "5", std::nullopt},
        {"no_such_type", "5", std::nullopt},
    };
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    Connection connection(server, {});
    AutoPtr<Velmo::DSI::IQueryExecutor> create =
        connection.Prepare("CREATE TABLE memory.default.counted (a bigint)", true);
    create->Execute(nullptr, nullptr, nullptr, nullptr);
    for (const Case& c : cases)
    {
        const std::string column =
            c.m_type.empty() ? R"({"name":"rows"})"
                             : R"({"name":"rows","type":")" + c.m_type + R"(","typeSignature":{"rawType":")" +
                                   c.m_type.substr(0, c.m_type.find('(')) + R"(","arguments":[]}})";
        const std::string page = R"({"id":"q","columns":[)" + column + R"(],"data":[[)" + c.m_value +
                                 R"(]],"updateType":"INSERT"})";
        std::string body = "\"";
        for (const char letter : page)
            body += ('"' == letter) ? std::string("\\\"") : std::string(1, letter);
        // The queued page is the first GET, the count's page the second.
        ASSERT_TRUE(server.ClearFaults());
        ASSERT_TRUE(server.AddFault(
            R"({"target":"page","sql":"INSERT INTO","skip":1,"status":200,"content_type":"application/json",)"
            R"("body":)" +
            body + "\"}"));
        AutoPtr<Velmo::DSI::IQueryExecutor> executor =
            connection.Prepare("INSERT INTO memory.default.counted VALUES 1", true);
        try
        {
            executor->Execute(nullptr, nullptr, nullptr, nullptr);
            ASSERT_TRUE(c.m_count.has_value()) << c.m_type << " " << c.m_value;
            EXPECT_EQ((std::vector<std::int64_t>{*c.m_count}), CountsOf(*executor))
                << c.m_type << " " << c.m_value;
        }
        catch (const Velmo::Support::ErrorException& error)
        {
            EXPECT_FALSE(c.m_count.has_value()) << c.m_type << " " << c.m_value;
            EXPECT_EQ("RowsEffectedParseError", error.GetMessageKeyOrText().GetAsUTF8()) << c.m_type;
            EXPECT_EQ("HY000", std::string(Velmo::Support::SQLState(error.GetDiagState()).GetState()));
        }
    }
}
} // namespace PRQueryExecutorTestFile
