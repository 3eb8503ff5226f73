// The REST client and its HTTP transport against the project's test server: the request headers and body on
// the wire (the server's request log), retries, statuses, authentication, redirects, cancel, and the capture
// of the session headers of the answers.

#include "API/PRJsonValue.h"
#include "API/ZeduzoDOV.h"
#include "Core/PRErrors.h"
#include "TestServerSettings.h"
#include "DriverSupport/GeneralUtils/DSConversionUtils.h"
#include "Support/Exceptions/ErrorException.h"
#include "TestUtils/TrinoRequestLog.h"
#include "TestUtils/TrinoTestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace ZeduzoDOVTestFile
{
namespace
{
using Velmo::Ravori::RESTAction;
using Velmo::Ravori::RESTResponseHeaders;
using Velmo::Ravori::ZeduzoDOV;
using Velmo::Support::ErrorException;
using VelmoTest::LoggedRequest;
using VelmoTest::ReadLog;

using Settings = VelmoTest::TestServerSettings;

std::string KeyOf(const ErrorException& in_error)
{
    return in_error.GetMessageKeyOrText().GetAsUTF8();
}

TEST(ZeduzoDOVTest, TheThirteenHeadersGoInOrderAndTheBodyIsTheRawStatementText)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start({"--strict-body", "--version", "413"}));
    Settings settings(server);
    settings.m_record.m_applicationName = "app";
    settings.m_record.m_applicationNamePrefix = "pre";
    settings.m_record.m_clientTags = "t1,t2";
    settings.m_record.m_extraCredentials = {{"b", "x y"}, {"a", "1=2"}};
    settings.m_record.m_session.Update(
        [&](Velmo::Ravori::PRSessionState& io_state) {
            io_state.m_roles = {{"memory", "ROLE%7Bad min%7D"}, {"hive", "ALL"}};
        });
    ZeduzoDOV client(nullptr, &settings.m_record, nullptr);
    std::string error;
    ASSERT_TRUE(client.ExecuteAndWait("SELECT 1", error)) << error;

    const std::vector<LoggedRequest> log = ReadLog(server);
    ASSERT_FALSE(log.empty());
    const LoggedRequest& post = log.front();
    EXPECT_EQ("POST", post.m_method);
    EXPECT_EQ("/v1/statement", post.m_path);
    EXPECT_EQ("SELECT 1", post.m_body);
    std::vector<std::string> trino;
    for (const auto& [name, value] : post.m_headers)
    {
        if (0 == strncasecmp(name.c_str(), "X-Trino-", 8))
            trino.push_back(name + ": " + value);
    }
    const std::vector<std::string> expected = {"X-Trino-User: alice",
                                               "X-Trino-Source: pre-app",
                                               "X-Trino-Catalog: ",
                                               "X-Trino-Schema: ",
                                               "X-Trino-Time-Zone: UTC",
                                               "X-Trino-Transaction-Id: NONE",
                                               "X-Trino-Client-Tags: t1,t2",
                                               "X-Trino-Client-Capabilities: PARAMETRIC_DATETIME",
                                               "X-Trino-Extra-Credential: a=1%3D2",
                                               "X-Trino-Extra-Credential: b=x+y",
                                               "X-Trino-Role: hive=ALL",
                                               "X-Trino-Role: memory=ROLE%7Bad+min%7D"};
    EXPECT_EQ(expected, trino);
    EXPECT_EQ(std::vector<std::string>{"*/*"}, post.Values("Content-Type"));
    EXPECT_EQ(std::vector<std::string>{"application/json, text/html"}, post.Values("Accept"));
    EXPECT_TRUE(post.Values("Expect").empty());
    // Every page was followed to the end.
    EXPECT_EQ("GET", log.back().m_method);
}

TEST(ZeduzoDOVTest, TheSourceIsTheDefaultWithoutAnApplicationNameAndThePrefixAloneIsIgnored)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    Settings settings(server);
    settings.m_record.m_applicationNamePrefix = "pre";
    ZeduzoDOV client(nullptr, &settings.m_record, nullptr);
    ASSERT_TRUE(client.RetrieveServerInfo());
    EXPECT_EQ(413u, settings.m_record.m_serverMajorVersion);
    EXPECT_EQ("413", settings.m_record.m_dbmsVersion);
    const std::vector<LoggedRequest> log = ReadLog(server);
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ("/v1/info", log[0].m_path);
    EXPECT_EQ(std::vector<std::string>{"quintaris-odbc"}, log[0].Values("X-Trino-Source"));
}

TEST(ZeduzoDOVTest, TwoAnswers503AreResentAfterAboutOneHundredMilliseconds)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(server.AddFault(R"({"target":"info","status":503,"times":2})"));
    Settings settings(server);
    ZeduzoDOV client(nullptr, &settings.m_record, nullptr);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(client.RetrieveServerInfo());
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(100));
    EXPECT_LT(elapsed, std::chrono::milliseconds(2000));
    EXPECT_EQ(3u, ReadLog(server).size());
}

// A statement is sent again only when that cannot do its work twice: a query after a 502, 503 or 504 and
// after a reused connection that closed without an answer; a statement that may change data only after the
// server's own 503. A statement whose answer is lost once the server may have run it fails with an error that
// counts as an answer lost, and the client tells that its POST may have reached the server unanswered; a
// connect that is refused reached nothing. The request log counts the POSTs of the text.
TEST(ZeduzoDOVTest, AStatementThatMayChangeDataIsSentOnceWhenItsAnswerIsLost)
{
    using Velmo::Ravori::PRErrors;
    const char* const query = "SELECT a FROM memory.default.sent";
    const char* const insert = "INSERT INTO memory.default.sent VALUES (1)";
    const struct
    {
        const char* m_name;
        const char* m_text;
        // The fault on the text's POST; null: none, and the connect is refused.
        const char* m_fault;
        // A request goes first on the client's connection, which the POST then reuses.
        bool m_isReused;
        std::size_t m_posts;
        // The key of the error; null: the POST was answered 200.
        const char* m_key;
        bool m_isLost;
    } cases[] = {
        {"a query answered 502 after it ran", query,
         R"({"target":"post","sql":"SELECT a","status_after":502})", true, 2, nullptr, false},
        {"a query answered 504", query, R"({"target":"post","sql":"SELECT a","status":504})", true, 2,
         nullptr, false},
        {"a query on a reused connection closed after it ran", query,
         R"({"target":"post","sql":"SELECT a","drop_after":true})", true, 2, nullptr, false},
        {"a query on a new connection closed after it ran", query,
         R"({"target":"post","sql":"SELECT a","drop_after":true})", false, 1, "DSCurlRecvError", true},
        {"an INSERT answered 502 after it ran", insert,
         R"({"target":"post","sql":"INSERT","status_after":502})", true, 1, "PRGatewayAnswerMayHaveRun",
         true},
        {"an INSERT answered 504 after it ran", insert,
         R"({"target":"post","sql":"INSERT","status_after":504})", true, 1, "PRGatewayAnswerMayHaveRun",
         true},
        {"an INSERT refused with the server's 503", insert,
         R"({"target":"post","sql":"INSERT","status":503})", true, 2, nullptr, false},
        {"an INSERT on a reused connection closed after it ran", insert,
         R"({"target":"post","sql":"INSERT","drop_after":true})", true, 1, "PRAnswerLostMayHaveRun", true},
        {"an INSERT on a new connection closed after it ran", insert,
         R"({"target":"post","sql":"INSERT","drop_after":true})", false, 1, "PRAnswerLostMayHaveRun", true},
        {"an INSERT whose connect is refused", insert, nullptr, false, 0, "PRAPIErr", false},
    };
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.m_name);
        VelmoTest::TrinoTestServer server;
        ASSERT_TRUE(server.Start());
        Settings settings(server);
        std::string error;
        {
            ZeduzoDOV setup(nullptr, &settings.m_record, nullptr);
            ASSERT_TRUE(setup.ExecuteAndWait("CREATE TABLE memory.default.sent (a integer)", error)) << error;
        }
        ZeduzoDOV client(nullptr, &settings.m_record, nullptr);
        if (row.m_isReused)
        {
            ASSERT_TRUE(client.ExecuteAndWait("SELECT 1", error)) << error;
        }
        if (nullptr != row.m_fault)
        {
            ASSERT_TRUE(server.AddFault(row.m_fault));
        }
        else
        {
            // Nothing listens on port 1 of loopback.
            settings.m_record.m_hostAndPort = "127.0.0.1:1";
        }
        std::string answer;
        try
        {
            EXPECT_EQ(200, client.Execute(row.m_text, answer, nullptr));
            EXPECT_EQ(nullptr, row.m_key);
            EXPECT_FALSE(client.IsPostUnanswered());
        }
        catch (const ErrorException& e)
        {
            ASSERT_NE(nullptr, row.m_key) << KeyOf(e);
            EXPECT_EQ(row.m_key, KeyOf(e));
            EXPECT_EQ(row.m_isLost, PRErrors::IsAnswerLost(e));
            EXPECT_EQ(row.m_isLost, client.IsPostUnanswered());
        }
        std::size_t posts = 0;
        for (const LoggedRequest& request : ReadLog(server))
            posts += (row.m_text == request.m_body) ? 1 : 0;
        EXPECT_EQ(row.m_posts, posts);
    }
}

std::atomic<std::uint64_t> g_fakeClockMs{0};
std::uint64_t FakeClock()
{
    // Every reading is 25 seconds after the one before.
    return g_fakeClockMs.fetch_add(25000) + 25000;
}

TEST(ZeduzoDOVTest, AServerAnswering503PastSixtySecondsFailsTheRequest)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(server.AddFault(R"({"target":"any","status":503,"times":1000})"));
    Settings settings(server);
    ZeduzoDOV client(nullptr, &settings.m_record, nullptr);
    const auto previous = Velmo::DriverSupport::DSConversionUtils::SetClockFunction(&FakeClock);
    std::string error;
    const bool isDone = client.ExecuteAndWait("SELECT 1", error);
    Velmo::DriverSupport::DSConversionUtils::SetClockFunction(previous);
    EXPECT_FALSE(isDone);
    EXPECT_EQ("HTTP status 503", error);
    // Sent at 25 s, 50 s and 75 s past the first reading, and no more.
    EXPECT_EQ(3u, ReadLog(server).size());
}

TEST(ZeduzoDOVTest, StatusesAndAuthenticationFailuresRaiseTheirErrors)
{
    struct Case
    {
        const char* m_description;
        std::vector<std::string> m_serverArguments;
        const char* m_fault;
        std::int32_t m_authType;
        std::string m_user;
        std::string m_password;
        std::string m_token;
        const char* m_key; // null: success
    };
    using Velmo::Ravori::PR_AUTH_JWT;
    using Velmo::Ravori::PR_AUTH_LDAP;
    using Velmo::Ravori::PR_AUTH_NONE;
    const Case cases[] = {
        {"500", {}, R"({"target":"post","status":500})", PR_AUTH_NONE, "", "", "", "PRHttpErr"},
        {"HTML 401",
         {},
         R"({"target":"post","status":401,"html_pre":"java.lang.Exception: Invalid credentials for alice"})",
         PR_AUTH_NONE,
         "",
         "",
         "",
         "PRAuthErrorWithDetail"},
        {"basic right",
         {"--auth", "basic", "--user", "alice:s3cret"},
         nullptr,
         PR_AUTH_LDAP,
         "alice",
         "s3cret",
         "",
         nullptr},
        {"basic wrong",
         {"--auth", "basic", "--user", "alice:s3cret"},
         nullptr,
         PR_AUTH_LDAP,
         "alice",
         "wrong",
         "",
         "PRAuthError"},
        {"bearer good",
         {"--auth", "bearer", "--token", "tok-1"},
         nullptr,
         PR_AUTH_JWT,
         "",
         "",
         "tok-1",
         nullptr},
        {"bearer bad",
         {"--auth", "bearer", "--token", "tok-1"},
         nullptr,
         PR_AUTH_JWT,
         "",
         "",
         "tok-2",
         "PRInvalidAccessToken"},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.m_description);
        VelmoTest::TrinoTestServer server;
        ASSERT_TRUE(server.Start(row.m_serverArguments));
        if (row.m_fault)
        {
            ASSERT_TRUE(server.AddFault(row.m_fault));
        }
        Settings settings(server);
        settings.m_record.m_authType = row.m_authType;
        settings.m_record.m_userCredentials = {row.m_user, row.m_password};
        settings.m_record.m_session.Update([&](Velmo::Ravori::PRSessionState& io_state)
                                           { io_state.m_accessToken = row.m_token; });
        ZeduzoDOV client(nullptr, &settings.m_record, nullptr);
        std::string answer;
        try
        {
            EXPECT_EQ(200, client.Execute("SELECT 1", answer, nullptr));
            EXPECT_EQ(nullptr, row.m_key);
        }
        catch (const ErrorException& e)
        {
            ASSERT_NE(nullptr, row.m_key) << KeyOf(e);
            EXPECT_EQ(row.m_key, KeyOf(e));
        }
    }
}

TEST(ZeduzoDOVTest, ADeleteAnswered404ComesBackAsAStatusAndAGetAnswered404Fails)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    Settings settings(server);
    ZeduzoDOV client(nullptr, &settings.m_record, nullptr);
    client.ClearPendingQuery(server.GetHostAndPort() + "/v1/statement/executing/nothing/x/1");
    client.Cancel("nothing");
    std::string answer;
    try
    {
        client.GetNext("http://" + server.GetHostAndPort() + "/nowhere", answer, nullptr);
        ADD_FAILURE() << "a 404 page succeeded";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("PRHttpErr", KeyOf(e));
        EXPECT_EQ("404", e.GetMessageParams().at(0).GetAsUTF8());
    }
}

TEST(ZeduzoDOVTest, APageHeldByTheServerIsCancelledInUnderOneSecond)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(server.Configure(R"({"page_delay":10})"));
    Settings settings(server);
    ZeduzoDOV client(nullptr, &settings.m_record, nullptr);
    std::string answer;
    ASSERT_EQ(200, client.Execute("SELECT 1", answer, nullptr));
    std::string nextUri;
    RESTAction::ExtractNextUri(answer, nextUri);
    ASSERT_FALSE(nextUri.empty());
    Velmo::Ravori::PRJsonDocument first;
    ASSERT_TRUE(first.Parse(answer));
    const std::string queryId = first.GetRoot().Member("id").GetString().value_or("");
    // As a statement cancels: the flag first, then the server's cancel, which ends the held page.
    Velmo::Ravori::PRCancelFlag cancel;
    std::thread canceller(
        [&cancel, &settings, &queryId]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            cancel.store(true);
            ZeduzoDOV other(nullptr, &settings.m_record, nullptr);
            other.Cancel(queryId);
        });
    const auto start = std::chrono::steady_clock::now();
    try
    {
        // Pages until the held one.
        while (!nextUri.empty())
        {
            const std::string url = nextUri;
            nextUri.clear();
            client.GetNext(url, answer, &cancel);
            RESTAction::ExtractNextUri(answer, nextUri);
        }
        ADD_FAILURE() << "the held page arrived";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("PRAPIErr", KeyOf(e));
    }
    canceller.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
}

// The transfer waits on its connection without a time limit: a cancel flag set after the wait has been idle a
// second wakes it, with no answer and no cancel from the server, and the call ends at once: a page, and a
// statement's POST too, whose answer (naming the query a cancel must end) is left to the connection's DELETE
// sender (PRDeleteSenderTest); without a connection nobody awaits it.
TEST(ZeduzoDOVTest, ACancelFlagSetWhileTheServerHoldsTheRequestEndsTheIdleWait)
{
    using std::chrono::milliseconds;
    using std::chrono::steady_clock;
    const struct
    {
        const char* m_name;
        bool m_isPage;
        const char* m_fault;
        milliseconds m_least;
        milliseconds m_most;
    } cases[] = {
        {"page", true, R"({"target":"page","delay":30})", milliseconds(0), milliseconds(500)},
        {"statement", false, R"({"target":"post","sql":"held","delay":30})", milliseconds(0),
         milliseconds(500)},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.m_name);
        VelmoTest::TrinoTestServer server;
        ASSERT_TRUE(server.Start());
        Settings settings(server);
        ZeduzoDOV client(nullptr, &settings.m_record, nullptr);
        std::string answer;
        std::string nextUri;
        if (test.m_isPage)
        {
            ASSERT_EQ(200, client.Execute("SELECT 1", answer, nullptr));
            RESTAction::ExtractNextUri(answer, nextUri);
            ASSERT_FALSE(nextUri.empty());
        }
        ASSERT_TRUE(server.AddFault(test.m_fault));
        Velmo::Ravori::PRCancelFlag cancel;
        steady_clock::time_point setAt;
        std::thread canceller(
            [&cancel, &setAt]
            {
                std::this_thread::sleep_for(std::chrono::seconds(1));
                setAt = steady_clock::now();
                cancel.store(true);
            });
        try
        {
            if (test.m_isPage)
                client.GetNext(nextUri, answer, &cancel);
            else
                client.Execute("SELECT 'held'", answer, &cancel);
            ADD_FAILURE() << "the held request was answered";
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ("PRAPIErr", KeyOf(e));
        }
        const steady_clock::time_point endedAt = steady_clock::now();
        canceller.join();
        EXPECT_GE(endedAt - setAt, test.m_least);
        EXPECT_LT(endedAt - setAt, test.m_most);
    }
}

TEST(ZeduzoDOVTest, RedirectsKeepCredentialsWithinTheOriginAndAreRefusedWhenOff)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start({"--second-listener", "--auth", "basic", "--user", "alice:s3cret"}));
    ASSERT_NE(0, server.GetSecondPort());
    Settings settings(server);
    settings.m_record.m_authType = Velmo::Ravori::PR_AUTH_LDAP;
    settings.m_record.m_userCredentials = {"alice", "s3cret"};
    settings.m_record.m_extraCredentials = {{"k", "v"}};
    settings.m_record.m_allowRedirects = true;
    ZeduzoDOV client(nullptr, &settings.m_record, nullptr);
    std::string answer;

    // Same origin: the credentials follow.
    ASSERT_TRUE(server.AddFault(R"({"target":"info","redirect":"/_redirected/v1/info"})"));
    EXPECT_TRUE(client.RetrieveServerInfo());
    std::vector<LoggedRequest> log = ReadLog(server);
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ("/_redirected/v1/info", log[1].m_path);
    EXPECT_EQ(1u, log[1].Values("Authorization").size());
    EXPECT_EQ(1u, log[1].Values("X-Trino-Extra-Credential").size());

    // Another origin: nothing of the credentials arrives there (the server then refuses the request).
    ASSERT_TRUE(server.ClearLog());
    ASSERT_TRUE(server.AddFault(R"({"target":"info","redirect":"/_redirected/v1/info","origin":"second"})"));
    client.RetrieveServerInfo();
    log = ReadLog(server);
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ(server.GetSecondPort(), log[1].m_port);
    EXPECT_TRUE(log[1].Values("Authorization").empty());
    EXPECT_TRUE(log[1].Values("Cookie").empty());
    EXPECT_TRUE(log[1].Values("X-Trino-Extra-Credential").empty());

    // Off: the 307 is an error.
    settings.m_record.m_allowRedirects = false;
    ASSERT_TRUE(server.AddFault(R"({"target":"post","redirect":"/_redirected/v1/statement"})"));
    try
    {
        client.Execute("SELECT 1", answer, nullptr);
        ADD_FAILURE() << "the redirect was followed";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("PRHttpErr", KeyOf(e));
        EXPECT_EQ("307", e.GetMessageParams().at(0).GetAsUTF8());
    }
}

TEST(ZeduzoDOVTest, HeaderLinesWithLineBreaksAreRefusedBeforeAnythingIsSent)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    Settings settings(server);
    settings.m_record.m_session.Update([&](Velmo::Ravori::PRSessionState& io_state)
                                       { io_state.m_catalog = "a\r\nX-Evil: 1"; });
    ZeduzoDOV client(nullptr, &settings.m_record, nullptr);
    std::string answer;
    EXPECT_THROW(client.Execute("SELECT 1", answer, nullptr), ErrorException);
    EXPECT_TRUE(ReadLog(server).empty());
}

TEST(ZeduzoDOVTest, SessionHeadersOfAnAnswerAreCapturedWithoutTheirLineEnds)
{
    RESTResponseHeaders headers;
    const char* lines[] = {"HTTP/1.1 200 OK\r\n",
                           "x-trino-set-session: a=1\r\n",
                           "X-Trino-Clear-Session: b\r\n",
                           "X-Trino-Set-Role: r1\r\n",
                           "X-Trino-Set-Role: r2\r\n",
                           "X-Trino-Added-Prepare: s1=$zstd:AAAA\r\n",
                           "X-Trino-Clear-Transaction-Id: true\r\n",
                           "Content-Type: application/json\r\n"};
    for (const char* line : lines)
        EXPECT_TRUE(headers.Capture(line, std::strlen(line)));
    EXPECT_EQ("a=1", headers.m_setSession);
    EXPECT_EQ("b", headers.m_clearSession);
    EXPECT_EQ("r1;r2;", headers.m_setRoles);
    EXPECT_EQ("s1=$zstd:AAAA", headers.m_addedPrepare);
    EXPECT_TRUE(headers.m_clearTransactionId);

    // The capture is bounded.
    const std::string large = "X-Trino-Set-Role: " + std::string(64 * 1024, 'r') + "\r\n";
    bool isAccepted = true;
    for (int i = 0; i < 40 && isAccepted; ++i)
        isAccepted = headers.Capture(large.data(), large.size());
    EXPECT_FALSE(isAccepted);
    EXPECT_TRUE(headers.m_isOverflowed);
}

TEST(ZeduzoDOVTest, ThePreparedStatementThatATextNamesIsFound)
{
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"EXECUTE s1 USING 1, 2", "s1"},
        {"  deallocate prepare s1", "s1"},
        {"deallocate prepare s1 ", ""},
        {"DESCRIBE INPUT s2", "s2"},
        {"describe output s3", "s3"},
        {"EXECUTE s4", "s4"},
        {"EXECUTE IMMEDIATE 'SELECT 1'", std::nullopt},
        {"SELECT 1", std::nullopt},
    };
    for (const auto& [text, name] : cases)
        EXPECT_EQ(name, ZeduzoDOV::FindPreparedStatementName(text)) << text;
}
} // namespace
} // namespace ZeduzoDOVTestFile
