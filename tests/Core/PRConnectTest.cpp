// The Trino connection's connect, registries and transactions against the project's test server, its
// request log checked.

#include "API/PRPage.h"
#include "API/ZeduzoDOV.h"
#include "Core/PRConnection.h"
#include "Core/PRDriver.h"
#include "DSI/DSIConnProperties.h"
#include "DSI/DSIConnectionSetting.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/IDriver.h"
#include "DSI/SharedSingletonManager.h"
#include "DriverSupport/GeneralUtils/DSConversionUtils.h"
#include "DriverSupport/Product/DSProductHelper.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "TestUtils/TrinoRequestLog.h"
#include "TestUtils/TrinoTestServer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace PRConnectTestFile
{
namespace
{
using Velmo::Ravori::PRConnection;
using Velmo::Support::AutoPtr;
using Velmo::Support::ErrorException;
using Velmo::Support::velmo_wstring;
using VelmoTest::LoggedRequest;
using VelmoTest::ReadLog;

// A Trino connection made by the driver's factory, with the objects it needs.
struct Connection
{
    Velmo::Support::ModuleHandle m_handle = nullptr;
    AutoPtr<Velmo::DSI::IDriver> m_driver = Velmo::DSI::CreateDSIDriver(m_handle);
    AutoPtr<Velmo::DSI::DSIEnvironment> m_environment = m_driver->CreateEnvironment();
    AutoPtr<Velmo::DSI::IConnection> m_connection = m_environment->CreateConnection();
    PRConnection& m_trino = dynamic_cast<PRConnection&>(*m_connection);

    void Connect(const VelmoTest::TrinoTestServer& in_server,
                 const std::map<std::string, std::string>& in_extra)
    {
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

    std::string Text(std::int32_t in_key)
    {
        return m_trino.GetProperty(in_key)->GetWStringValue().GetAsUTF8();
    }
};

std::string KeyOf(const ErrorException& in_error)
{
    return in_error.GetMessageKeyOrText().GetAsUTF8();
}

std::vector<std::string> PostedBodies(const std::vector<LoggedRequest>& in_log)
{
    std::vector<std::string> bodies;
    for (const LoggedRequest& request : in_log)
    {
        if ("POST" == request.m_method)
            bodies.push_back(request.m_body);
    }
    return bodies;
}

TEST(PRConnectTest, TheConnectRunsTheConnectionTestAndPublishesTheServersVersion)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start({"--strict-body"}));
    Connection connection;
    connection.Connect(server, {});
    EXPECT_EQ("413", connection.Text(Velmo::DSI::DSI_CONN_DBMS_VER));
    EXPECT_EQ("N", connection.Text(Velmo::DSI::DSI_CONN_DATA_SOURCE_READ_ONLY));
    EXPECT_EQ("RAVORI", connection.Text(Velmo::DSI::DSI_CONN_DBMS_NAME));
    EXPECT_EQ(2, connection.m_trino.GetProperty(Velmo::DSI::DSI_CONN_TXN_CAPABLE)->GetUInt16Value());
    EXPECT_EQ(413u, connection.m_trino.GetSettings().m_serverMajorVersion);
    EXPECT_FALSE(connection.m_trino.GetSettings().m_serverCapabilities.IsPreparedStatementInBody());

    const std::vector<LoggedRequest> log = ReadLog(server);
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ("POST", log.front().m_method);
    EXPECT_EQ("SELECT version()", log.front().m_body);
    EXPECT_EQ(std::vector<std::string>{"alice"}, log.front().Values("X-Trino-User"));
    EXPECT_EQ("/v1/info", log.back().m_path);
    for (std::size_t i = 1; i + 1 < log.size(); ++i)
        EXPECT_EQ("GET", log[i].m_method) << log[i].m_path;
}

TEST(PRConnectTest, WithoutTheConnectionTestTheVersionComesFromTheSettingsOrTheProductDefault)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    {
        Connection connection;
        connection.Connect(server, {{"ConnectionTest", "0"}, {"ServerVersion", "0.300"}});
        EXPECT_EQ("0.300", connection.Text(Velmo::DSI::DSI_CONN_DBMS_VER));
    }
    {
        Connection connection;
        connection.Connect(server, {{"ConnectionTest", "0"}, {"ServerVersion", "0.213-e.12"}});
        EXPECT_EQ("0.213-e", connection.Text(Velmo::DSI::DSI_CONN_DBMS_VER));
        EXPECT_TRUE(connection.m_trino.GetSettings().m_serverCapabilities.IsPreparedStatementInBody());
    }
    EXPECT_TRUE(ReadLog(server).empty());
}

TEST(PRConnectTest, ACatalogWithALineBreakFailsTheConnectBeforeAnyRequest)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    Connection connection;
    EXPECT_THROW(connection.Connect(server, {{"Catalog", "a\r\nX-Evil: 1"}}), ErrorException);
    for (const LoggedRequest& request : ReadLog(server))
        EXPECT_TRUE(request.Values("X-Evil").empty());

    // SQL_ATTR_CURRENT_CATALOG: refused with a line break; a new catalog clears the schema.
    Connection connected;
    connected.Connect(server, {{"ConnectionTest", "0"}, {"Catalog", "memory"}, {"Schema", "default"}});
    const auto set = [&connected](const char16_t* in_catalog)
    {
        connected.m_trino.SetProperty(
            Velmo::DSI::DSI_CONN_CURRENT_CATALOG,
            AutoPtr<Velmo::Support::AttributeData>(
                Velmo::Support::AttributeData::MakeNewWStringAttrData(velmo_wstring(in_catalog))));
    };
    EXPECT_THROW(set(u"a\nX-Evil: 1"), ErrorException);
    EXPECT_EQ("memory", connected.m_trino.GetSettings().m_session.Get()->m_catalog);
    set(u"memory");
    EXPECT_EQ("default", connected.m_trino.GetSettings().m_session.Get()->m_schema);
    set(u"tpch");
    EXPECT_EQ("tpch", connected.m_trino.GetSettings().m_session.Get()->m_catalog);
    EXPECT_EQ("", connected.m_trino.GetSettings().m_session.Get()->m_schema);
    connected.m_trino.ExecuteDirect("SELECT 1");
    const std::vector<LoggedRequest> log = ReadLog(server);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(std::vector<std::string>{"tpch"}, log.front().Values("X-Trino-Catalog"));
    for (const LoggedRequest& request : log)
        EXPECT_TRUE(request.Values("X-Evil").empty());
}

std::atomic<std::uint64_t> g_fakeClockMs{0};
std::uint64_t FakeClock()
{
    return g_fakeClockMs.fetch_add(25000) + 25000;
}

TEST(PRConnectTest, AFailedConnectionTestFailsTheConnectWithTheServersTextOrTheStatus)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(server.AddFault(
        R"J({"target":"any","sql":"version()","error":{"message":"no way","errorCode":1,"errorName":"GENERIC_USER_ERROR","errorType":"USER_ERROR"}})J"));
    try
    {
        Connection connection;
        connection.Connect(server, {});
        ADD_FAILURE() << "the connect succeeded";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("PRConnectionError", KeyOf(e));
        EXPECT_EQ("GENERIC_USER_ERROR : USER_ERROR : no way", e.GetMessageParams().at(0).GetAsUTF8());
    }

    // 503 past the retry budget has no text: the status stands for it.
    ASSERT_TRUE(server.ClearFaults());
    ASSERT_TRUE(server.AddFault(R"({"target":"post","status":503,"times":1000})"));
    const auto previous = Velmo::DriverSupport::DSConversionUtils::SetClockFunction(&FakeClock);
    try
    {
        Connection connection;
        connection.Connect(server, {});
        ADD_FAILURE() << "the connect succeeded";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("PRConnectionError", KeyOf(e));
        EXPECT_EQ("HTTP status 503", e.GetMessageParams().at(0).GetAsUTF8());
    }
    Velmo::DriverSupport::DSConversionUtils::SetClockFunction(previous);
}

TEST(PRConnectTest, KerberosThroughLibcurlAgainstAServerWithoutAuthenticationIsReported)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    Connection connection;
    connection.Connect(server, {{"AuthenticationType", "Kerberos Authentication"}, {"UseGSSAPI", "0"}});
    EXPECT_EQ(Velmo::Ravori::PR_KERBEROS_REPORTED,
              connection.m_trino.GetSettings().m_session.Get()->m_kerberosProbe);

    Connection quiet;
    quiet.Connect(
        server,
        {{"AuthenticationType", "Kerberos Authentication"}, {"UseGSSAPI", "0"}, {"ConnectionTest", "0"}});
    EXPECT_EQ(Velmo::Ravori::PR_KERBEROS_NOT_PROBED,
              quiet.m_trino.GetSettings().m_session.Get()->m_kerberosProbe);
}

TEST(PRConnectTest, TransactionsTravelWithTheirIdAndAutoCommitAlwaysTrueSendsNothing)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    Connection connection;
    connection.Connect(server, {{"ConnectionTest", "0"}});
    connection.m_trino.SetProperty(
        Velmo::DSI::DSI_CONN_TRANSACTION_ISOLATION,
        AutoPtr<Velmo::Support::AttributeData>(Velmo::Support::AttributeData::MakeNewUInt32AttrData(2)));
    connection.m_trino.SetProperty(
        Velmo::DSI::DSI_CONN_ACCESS_MODE,
        AutoPtr<Velmo::Support::AttributeData>(Velmo::Support::AttributeData::MakeNewUInt32AttrData(1)));
    // The begin goes before the transaction's first request, by that request's call.
    connection.m_trino.BeginTransaction();
    EXPECT_EQ("NONE", connection.m_trino.GetSettings().m_session.Get()->m_transactionId);
    EXPECT_TRUE(PostedBodies(ReadLog(server)).empty());
    connection.m_trino.ExecuteDirect("SELECT 1");
    const std::string id = connection.m_trino.GetSettings().m_session.Get()->m_transactionId;
    EXPECT_NE("NONE", id);
    connection.m_trino.Commit();
    EXPECT_EQ("NONE", connection.m_trino.GetSettings().m_session.Get()->m_transactionId);
    std::vector<LoggedRequest> log = ReadLog(server);
    EXPECT_EQ((std::vector<std::string>{"START TRANSACTION ISOLATION LEVEL READ COMMITTED, READ ONLY",
                                        "SELECT 1", "COMMIT"}),
              PostedBodies(log));
    for (const LoggedRequest& request : log)
    {
        if ("COMMIT" == request.m_body)
        {
            EXPECT_EQ(std::vector<std::string>{id}, request.Values("X-Trino-Transaction-Id"));
        }
    }

    Connection always;
    always.Connect(server, {{"ConnectionTest", "0"}, {"AutoCommit", "1"}});
    EXPECT_EQ(1u, always.m_trino.GetProperty(Velmo::DSI::DSI_CONN_AUTOCOMMIT)->GetUInt32Value());
    ASSERT_TRUE(server.ClearLog());
    always.m_trino.BeginTransaction();
    always.m_trino.Commit();
    always.m_trino.Rollback();
    EXPECT_TRUE(ReadLog(server).empty());
}

// The server's answer that it does not know a transaction (UNKNOWN_TRANSACTION, injected on the second page
// of a query) ends the connection's transaction only while it is the one the query was posted in. A query
// posted in the first transaction whose answer is read after that transaction's COMMIT and the START of a
// second one leaves the second one alone: its id goes with the next COMMIT. The same answer to a query posted
// in the second transaction ends it (no id is sent afterwards), and holds back the next statement until the
// application ends the lost transaction.
TEST(PRConnectTest, AnAnswerThatTheServerDoesNotKnowATransactionEndsOnlyTheOneItsQueryCarried)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(server.AddFault(
        R"({"target": "page", "sql": "SELECT 'late'", "times": 2, "error": {"errorName": "UNKNOWN_TRANSACTION", )"
        R"("errorType": "USER_ERROR", "errorCode": 131075, "message": "Unknown transaction ID"}})"));
    Connection connection;
    connection.Connect(server, {{"ConnectionTest", "0"}});
    PRConnection& trino = connection.m_trino;
    Velmo::Ravori::ZeduzoDOV client(nullptr, &trino.GetSettings(), &trino, trino.GetShare());
    const auto readToEnd = [&](Velmo::Ravori::PRPage& io_page)
    {
        const Velmo::Ravori::PRPageOptions options = client.MakePageOptions();
        Velmo::Ravori::ReadPage(io_page, options);
        Velmo::Ravori::FollowPages(client, io_page, options,
                                   [](const Velmo::Ravori::PRPage&) { return false; });
    };

    // Each START TRANSACTION goes with the transaction's first request.
    trino.BeginTransaction();
    Velmo::Ravori::PRPage late;
    client.PostPage("SELECT 'late'", late, client.MakePageOptions());
    const std::string first = trino.GetSettings().m_session.Get()->m_transactionId;
    EXPECT_EQ(first, late.m_transactionId);
    trino.Commit();
    trino.BeginTransaction();
    trino.ExecuteDirect("SELECT 2");
    const std::string second = trino.GetSettings().m_session.Get()->m_transactionId;
    ASSERT_NE(first, second);
    EXPECT_THROW(readToEnd(late), ErrorException);
    EXPECT_EQ(second, trino.GetSettings().m_session.Get()->m_transactionId);

    Velmo::Ravori::PRPage own;
    client.PostPage("SELECT 'late'", own, client.MakePageOptions());
    EXPECT_EQ(second, own.m_transactionId);
    EXPECT_THROW(readToEnd(own), ErrorException);
    EXPECT_EQ("NONE", trino.GetSettings().m_session.Get()->m_transactionId);

    // Until the application ends the lost transaction, a statement is held back unsent (without the
    // transaction it would run on its own); afterwards statements go again.
    Velmo::Ravori::PRPage held;
    EXPECT_THROW(client.PostPage("SELECT 'held'", held, client.MakePageOptions()), ErrorException);
    trino.EndLostTransaction();
    Velmo::Ravori::PRPage after;
    client.PostPage("SELECT 'after'", after, client.MakePageOptions());
    readToEnd(after);

    std::vector<std::string> posted;
    for (const LoggedRequest& request : ReadLog(server))
    {
        if ("POST" == request.m_method)
        {
            const std::string body =
                (0 == request.m_body.rfind("START TRANSACTION", 0)) ? "START TRANSACTION" : request.m_body;
            posted.push_back(request.Values("X-Trino-Transaction-Id").at(0) + " " + body);
        }
    }
    const std::string start = "START TRANSACTION";
    EXPECT_EQ((std::vector<std::string>{"NONE " + start, first + " SELECT 'late'", first + " COMMIT",
                                        "NONE " + start, second + " SELECT 2", second + " SELECT 'late'",
                                        "NONE SELECT 'after'"}),
              posted);
}

TEST(PRConnectTest, TheRegistriesKeepPreparedStatementsAndSessionPropertiesForTheRequests)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    Connection connection;
    connection.Connect(server, {{"ConnectionTest", "0"}});
    PRConnection& trino = connection.m_trino;
    EXPECT_EQ(0, trino.NextPreparedStatementNumber());
    EXPECT_EQ(1, trino.NextPreparedStatementNumber());
    trino.AddPreparedStatement(velmo_wstring(u"p"), velmo_wstring(u"SELECT 1"));
    EXPECT_THROW(trino.AddPreparedStatement(velmo_wstring(u"p"), velmo_wstring(u"SELECT 2")), ErrorException);
    trino.RemovePreparedStatement(velmo_wstring(u"p"));
    trino.RemovePreparedStatement(velmo_wstring(u"unknown"));
    EXPECT_THROW(trino.GetPreparedStatement(velmo_wstring(u"p")), ErrorException);

    trino.SetSessionProperty(velmo_wstring(u"query_max_run_time"), velmo_wstring(u"1h"));
    trino.SetSessionProperty(velmo_wstring(u"query_max_run_time"), velmo_wstring(u"2h"));
    trino.SetSessionProperty(velmo_wstring(u"a"), velmo_wstring(u"x"));
    trino.ExecuteDirect("SELECT 1");
    const std::vector<LoggedRequest> log = ReadLog(server);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ((std::vector<std::string>{"a=x", "query_max_run_time=2h"}),
              log.front().Values("X-Trino-Session"));
}

TEST(PRConnectTest, ACompressedAddedPrepareIsEchoedByteForByteAndTheBodyFollowsTheServersMode)
{
    for (const char* version : {"413", "0.213-e"})
    {
        SCOPED_TRACE(version);
        VelmoTest::TrinoTestServer server;
        ASSERT_TRUE(server.Start({"--version", version}));
        Connection connection;
        connection.Connect(server, {});
        const bool isInBody =
            connection.m_trino.GetSettings().m_serverCapabilities.IsPreparedStatementInBody();
        EXPECT_EQ(std::string("0.213-e") == version, isInBody);
        Velmo::Ravori::ZeduzoDOV client(nullptr, &connection.m_trino.GetSettings(), &connection.m_trino,
                                        connection.m_trino.GetShare());
        const std::string statement = "SELECT '" + std::string(3000, 'x') + "'";
        std::string answer;
        ASSERT_EQ(200, client.Execute("PREPARE s1 FROM " + statement, answer, nullptr));
        std::string added = client.GetResponseHeaders().m_addedPrepare;
        std::string nextUri;
        Velmo::Ravori::RESTAction::ExtractNextUri(answer, nextUri);
        while (!nextUri.empty())
        {
            const std::string url = nextUri;
            nextUri.clear();
            client.GetNext(url, answer, nullptr);
            if (!client.GetResponseHeaders().m_addedPrepare.empty())
                added = client.GetResponseHeaders().m_addedPrepare;
            Velmo::Ravori::RESTAction::ExtractNextUri(answer, nextUri);
        }
        // A header-mode server names the statement in X-Trino-Added-Prepare, compressed and URL-encoded
        // ("$zstd:" + base64url); the value travels back unchanged. A body-mode server answers it in the
        // page.
        std::string value = statement;
        if (!isInBody)
        {
            ASSERT_EQ(0u, added.rfind("s1=", 0)) << added;
            value = added.substr(3);
            EXPECT_EQ(0u, value.rfind("%24zstd%3A", 0)) << value.substr(0, 40);
            EXPECT_LT(value.size(), statement.size());
        }
        connection.m_trino.AddPreparedStatement(velmo_wstring(u"s1"), velmo_wstring::FromUTF8(value.c_str()));
        ASSERT_TRUE(server.ClearLog());
        std::string error;
        EXPECT_TRUE(client.ExecuteAndWait("EXECUTE s1", error)) << error;
        const std::vector<LoggedRequest> log = ReadLog(server);
        ASSERT_FALSE(log.empty());
        if (isInBody)
        {
            EXPECT_TRUE(log.front().Values("X-Trino-Prepared-Statement").empty());
            EXPECT_EQ(std::vector<std::string>{"true"},
                      log.front().Values("X-Trino-Prepared-Statement-In-Body"));
            EXPECT_EQ(R"({"query":"EXECUTE s1","preparedStatements":{"s1":")" + value + "\"}}",
                      log.front().m_body);
        }
        else
        {
            EXPECT_EQ(std::vector<std::string>{"s1=" + value},
                      log.front().Values("X-Trino-Prepared-Statement"));
            EXPECT_EQ("EXECUTE s1", log.front().m_body);
        }
    }
}
} // namespace

namespace
{
TEST(PRConnectTest, AnOidcTokenIsCachedForTheUserAndReadByTheNextConnect)
{
    char folderTemplate[] = "/tmp/velmo-token-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folderTemplate));
    const std::string root = folderTemplate;
    const char* previous = std::getenv("XDG_CACHE_HOME");
    const std::string kept = previous ? previous : "";
    setenv("XDG_CACHE_HOME", root.c_str(), 1);
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    const std::map<std::string, std::string> oidc = {
        {"AuthenticationType", "OIDC Authentication"}, {"cacheAccessToken", "1"}, {"ConnectionTest", "0"}};
    {
        Connection connection;
        std::map<std::string, std::string> settings = oidc;
        settings["AccessToken"] = "token-abc";
        connection.Connect(server, settings);
    }
    const std::string folder =
        root + "/" + Velmo::DriverSupport::DSProductHelper::GetVendorName().GetAsUTF8();
    struct stat status = {};
    ASSERT_EQ(0, stat(folder.c_str(), &status));
    EXPECT_EQ(0700u, status.st_mode & 0777);
    const std::string file = folder + "/127.0.0.1_" + std::to_string(server.GetPort());
    ASSERT_EQ(0, stat(file.c_str(), &status)) << file;
    EXPECT_EQ(0600u, status.st_mode & 0777);
    std::FILE* stream = std::fopen(file.c_str(), "r");
    ASSERT_NE(nullptr, stream);
    char line[4096] = {};
    ASSERT_NE(nullptr, std::fgets(line, sizeof(line), stream));
    std::fclose(stream);
    const std::string text = line;
    EXPECT_EQ(std::string::npos, text.find("token-abc")) << text;
    const std::string value = text.substr(text.rfind(',') + 1);
    EXPECT_EQ(std::string::npos, value.find_first_not_of("0123456789ABCDEF_\r\n")) << value;
    {
        Connection connection;
        connection.Connect(server, oidc);
        EXPECT_EQ("token-abc", connection.m_trino.GetSettings().m_session.Get()->m_accessToken);
    }
    {
        // Each user the connection names has an entry of their own: bob finds none, a name with the file's
        // separators neither breaks its line nor reaches alice's entry, and another session user of the same
        // UID finds none.
        std::map<std::string, std::string> settings = oidc;
        settings["UID"] = "bob";
        Connection bob;
        bob.Connect(server, settings);
        EXPECT_EQ("", bob.m_trino.GetSettings().m_session.Get()->m_accessToken);
        settings["UID"] = "x,y_z";
        settings["sessionUser"] = "alice";
        settings["AccessToken"] = "token-xyz";
        Connection().Connect(server, settings);
        for (const auto& [extra, expected] :
             std::vector<std::pair<std::map<std::string, std::string>, std::string>>{
                 {{}, "token-abc"},
                 {{{"sessionUser", "alice"}}, ""},
                 {{{"UID", "x,y_z"}, {"sessionUser", "alice"}}, "token-xyz"},
                 {{{"UID", "x,y_z"}, {"sessionUser", "bob"}}, ""},
                 {{{"UID", "x,y_z"}}, ""}})
        {
            std::map<std::string, std::string> again = oidc;
            for (const auto& [key, value] : extra)
                again[key] = value;
            Connection connection;
            connection.Connect(server, again);
            EXPECT_EQ(expected, connection.m_trino.GetSettings().m_session.Get()->m_accessToken);
        }
    }
    {
        // A host with "/" names a file in the folder, never another folder.
        Connection connection;
        std::map<std::string, std::string> settings = oidc;
        settings["AccessToken"] = "token-def";
        settings["Host"] = "../a/b";
        connection.Connect(server, settings);
        const std::string escaped = folder + "/..%2Fa%2Fb_" + std::to_string(server.GetPort());
        EXPECT_EQ(0, stat(escaped.c_str(), &status)) << escaped;
    }
    if (previous)
        setenv("XDG_CACHE_HOME", kept.c_str(), 1);
    else
        unsetenv("XDG_CACHE_HOME");
    std::system(("rm -rf '" + root + "'").c_str());
}
} // namespace

namespace
{
// The connection logs into a file of its own, named from the product and a per-load number, in the folder
// and at the level of its connect's settings.
TEST(PRConnectTest, TheConnectionLogsIntoItsOwnFile)
{
    char folderTemplate[] = "/tmp/velmo-connlog-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folderTemplate));
    const std::string root = folderTemplate;
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    {
        Connection connection;
        Velmo::DSI::DSIConnSettingRequestMap settings;
        const std::map<std::string, std::string> values = {
            {"Host", "127.0.0.1"},    {"Port", std::to_string(server.GetPort())},
            {"UID", "alice"},         {"ConnectionTest", "0"},
            {"ServerVersion", "413"}, {"LogLevel", "6"},
            {"LogPath", root},        {"PWD", "secret-password"}};
        for (const auto& [key, value] : values)
            settings[velmo_wstring::FromUTF8(key.c_str())] = Velmo::Support::Variant(value);
        Velmo::DSI::ConnectionSettingsRequest request(settings);
        connection.m_trino.Connect(request);
    }
    std::vector<std::string> names;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(root))
        names.push_back(entry.path().filename().string());
    ASSERT_EQ(1u, names.size());
    const std::string prefix = Velmo::DriverSupport::DSProductHelper::GetConnectionLogFileName(0).GetAsUTF8();
    const std::string stem = prefix.substr(0, prefix.rfind('_') + 1);
    EXPECT_EQ(0u, names[0].rfind(stem, 0)) << names[0];
    std::ifstream stream(root + "/" + names[0]);
    const std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos, text.find("HandleConnect")) << text;
    EXPECT_EQ(std::string::npos, text.find("secret-password"));
    std::filesystem::remove_all(root);
}
} // namespace

namespace
{
// A signed-in OIDC connection whose connection test fails learns the version through a statement; a query
// error there is only logged.
TEST(PRConnectTest, AnOidcConnectionLearnsTheVersionThroughAStatementWhenTheTestFails)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start({"--version", "0.213-e.7"}));
    const std::map<std::string, std::string> oidc = {{"AuthenticationType", "OIDC Authentication"},
                                                     {"cacheAccessToken", "0"},
                                                     {"AccessToken", "token-abc"}};
    const char* fault =
        R"J({"target":"post","sql":"version()","times":%d,"error":{"message":"not now","errorCode":1,"errorName":"GENERIC_USER_ERROR","errorType":"USER_ERROR"}})J";
    for (const int failures : {1, 2})
    {
        SCOPED_TRACE(failures);
        char rule[512];
        std::snprintf(rule, sizeof(rule), fault, failures);
        ASSERT_TRUE(server.AddFault(rule));
        ASSERT_TRUE(server.ClearLog());
        Connection connection;
        // What the ODBC layer tells the environment before statements exist.
        connection.m_environment->SetProperty(
            Velmo::DSI::DSI_ENV_CLIENT_INTERFACE,
            AutoPtr<Velmo::Support::AttributeData>(
                Velmo::Support::AttributeData::MakeNewUInt16AttrData(Velmo::DSI::DSI_CLIENT_ODBC)));
        connection.Connect(server, oidc);
        const std::vector<std::string> bodies = PostedBodies(ReadLog(server));
        EXPECT_EQ((std::vector<std::string>{"SELECT version()", "SELECT version()"}), bodies);
        if (1 == failures)
        {
            EXPECT_EQ("0.213-e.7", connection.m_trino.GetSettings().m_dbmsVersion);
            EXPECT_EQ("0.213-e.7", connection.Text(Velmo::DSI::DSI_CONN_DBMS_VER));
            EXPECT_EQ(213u, connection.m_trino.GetSettings().m_serverMinorVersion);
            EXPECT_TRUE(connection.m_trino.GetSettings().m_serverCapabilities.IsPreparedStatementInBody());
        }
        else
        {
            EXPECT_TRUE(connection.m_trino.GetSettings().m_dbmsVersion.empty());
        }
        for (const LoggedRequest& request : ReadLog(server))
            EXPECT_EQ(std::vector<std::string>{"Bearer token-abc"}, request.Values("Authorization"));
    }
}
} // namespace
} // namespace PRConnectTestFile
