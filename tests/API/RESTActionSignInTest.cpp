// The browser sign-in of the transport: the challenge read by auth-param name, the token server's answers,
// the poll's pace, one sign-in per refused request, and the sign-in handle's TLS and proxy options, against
// the test server (its OIDC mode, or faults standing for the refusal and the token server) with the tests'
// fake browser as the opener.

#include "API/RESTAction.h"
#include "API/ZeduzoDOV.h"
#include "Core/PRConnectionSettings.h"
#include "Core/PRConstants.h"
#include "DriverSupport/TlsTestUtils.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"
#include "TestUtils/TrinoRequestLog.h"
#include "TestUtils/TrinoTestServer.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace RESTActionSignInTestFile
{
namespace
{
using Velmo::Ravori::PRConnectionSettings;
using Velmo::Ravori::RESTAction;
using Velmo::Ravori::ZeduzoDOV;
using Velmo::Support::ErrorException;
using Velmo::Support::velmo_wstring;
using VelmoTest::LoggedRequest;
namespace TlsTest = Velmo::DriverSupport::TlsTest;

std::string FakeBrowser()
{
    return std::string(VELMO_TEST_DATA_DIR) + "/Oidc/fake_browser.py";
}

// The driver-wide settings of the test: the opener named, from a settings file of its own.
struct SignInOpenerScope
{
    std::string m_folder;

    explicit SignInOpenerScope(const std::string& in_opener)
    {
        char pattern[] = "/tmp/velmo-signin-XXXXXX";
        m_folder = ::mkdtemp(pattern);
        const std::string file = m_folder + "/driver.ini";
        std::ofstream(file) << "[Driver]\n"
                            << Velmo::Ravori::BROWSER_OPENER_SETTING << "=" << in_opener << "\n";
        Velmo::Support::VelmoSettingReader::Clear();
        Velmo::Support::VelmoSettingReader::SetConfiguration(
            velmo_wstring::FromUTF8(file.c_str()), velmo_wstring(u"Velmo"), velmo_wstring(u"Driver"));
    }

    ~SignInOpenerScope()
    {
        Velmo::Support::VelmoSettingReader::Clear();
        std::filesystem::remove_all(m_folder);
    }
};

struct OidcSettings
{
    std::mutex m_capabilitiesLock;
    PRConnectionSettings m_record{&m_capabilitiesLock};

    OidcSettings(const std::string& in_host, int in_port)
    {
        m_record.m_host = in_host;
        m_record.m_hostAndPort = in_host + ":" + std::to_string(in_port);
        m_record.m_xRavoriUser = "alice";
        m_record.m_timezoneID = "UTC";
        m_record.m_userAgent = "Quintaris ODBC (test)";
        m_record.m_authType = Velmo::Ravori::PR_AUTH_OIDC;
    }
};

struct SignInOutcome
{
    std::int32_t m_status = 0;
    std::string m_key;
    Velmo::Support::DiagState m_state = Velmo::Support::DIAG_GENERAL_ERROR;
};

SignInOutcome ExecuteSelect(OidcSettings& io_settings)
{
    ZeduzoDOV client(nullptr, &io_settings.m_record, nullptr);
    SignInOutcome outcome;
    std::string answer;
    try
    {
        outcome.m_status = client.Execute("SELECT 1", answer, nullptr);
    }
    catch (const ErrorException& error)
    {
        outcome.m_key = error.GetMessageKeyOrText().GetAsUTF8();
        outcome.m_state = error.GetDiagState();
    }
    return outcome;
}

std::size_t CountPath(const std::vector<LoggedRequest>& in_log, const std::string& in_prefix)
{
    std::size_t count = 0;
    for (const LoggedRequest& request : in_log)
        count += (0 == request.m_path.rfind(in_prefix, 0)) ? 1 : 0;
    return count;
}

// The JSON text of a string.
std::string Quoted(const std::string& in_text)
{
    std::string quoted = "\"";
    for (const char c : in_text)
    {
        if ('"' == c || '\\' == c)
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// A refusal of the next in_times statement requests with the challenge given.
std::string RefusalFault(const std::string& in_challenge, int in_times)
{
    std::string rule = "{\"target\":\"post\",\"status\":401,\"times\":" + std::to_string(in_times);
    if (!in_challenge.empty())
        rule += ",\"headers\":[[\"WWW-Authenticate\"," + Quoted(in_challenge) + "]]";
    return rule + "}";
}

TEST(RESTActionSignInTest, TheChallengeIsReadByAuthParamName)
{
    struct Case
    {
        const char* m_captured;
        bool m_isFound;
        const char* m_signIn;
        const char* m_token;
    };
    const Case cases[] = {
        {"WWW-Authenticate: Bearer x_redirect_server=\"http://h/login/1\", "
         "x_token_server=\"http://h/token/1\"\r\n",
         true, "http://h/login/1", "http://h/token/1"},
        {"www-authenticate: bearer X_TOKEN_SERVER=\"http://h/t\",x_redirect_server=\"http://h/l\"\r\n", true,
         "http://h/l", "http://h/t"},
        {"WWW-Authenticate: Bearer realm=\"Trino\", x_redirect_server = signin-page , "
         "x_token_server=\"a\\\"b\"\r\n",
         true, "signin-page", "a\"b"},
        {"WWW-Authenticate: Basic realm=\"x_redirect_server=\\\"http://e/l\\\", x\", Bearer "
         "x_redirect_server=\"http://h/l\", x_token_server=\"http://h/t\"\r\n",
         true, "http://h/l", "http://h/t"},
        {"WWW-Authenticate: Basic realm=\"Trino\"\r\nWWW-Authenticate: Bearer x_token_server=\"http://h/t\", "
         "x_redirect_server=\"http://h/l\"\r\n",
         true, "http://h/l", "http://h/t"},
        {"WWW-Authenticate: Negotiate x_redirect_server=\"http://e/l\", x_token_server=\"http://e/t\"\r\n",
         false, "", ""},
        {"WWW-Authenticate: Bearer x_token_server=\"http://h/t\"\r\n", false, "", ""},
        {"WWW-Authenticate: Bearer x_redirect_server=\"http://h/l\"\r\n", false, "", ""},
        {"WWW-Authenticate: Bearer x_redirect_server=\"http://h/l\", x_token_server=\"http://h/t\r\n", false,
         "", ""},
        {"WWW-Authenticate: Bearer x_redirect_server=\"\", x_token_server=\"http://h/t\"\r\n", false, "", ""},
        {"WWW-Authenticate: Bearer x_redirect_server=\"http://h/l\", Bearer "
         "x_token_server=\"http://h/t\"\r\n",
         false, "", ""},
        {"X-Other: Bearer x_redirect_server=\"http://h/l\", x_token_server=\"http://h/t\"\r\n", false, "",
         ""},
        {"", false, "", ""},
    };
    for (const Case& row : cases)
    {
        std::string signIn;
        std::string token;
        EXPECT_EQ(row.m_isFound, RESTAction::ParseOidcChallenge(row.m_captured, signIn, token))
            << row.m_captured;
        if (row.m_isFound)
        {
            EXPECT_EQ(row.m_signIn, signIn) << row.m_captured;
            EXPECT_EQ(row.m_token, token) << row.m_captured;
        }
    }
}

TEST(RESTActionSignInTest, TheTokenAnswerIsKeptUpToItsFirstNulAndWithinItsBound)
{
    std::string text;
    char data[] = {'a', 'b', '\0', 'c'};
    EXPECT_EQ(4u, RESTAction::AppendTextCallback(data, 1, 4, &text));
    EXPECT_EQ("ab", text);
    std::string large(Velmo::Ravori::MAX_TOKEN_ANSWER_BYTES, 'x');
    text.clear();
    EXPECT_EQ(large.size(), RESTAction::AppendTextCallback(large.data(), 1, large.size(), &text));
    EXPECT_EQ(0u, RESTAction::AppendTextCallback(data, 1, 1, &text));
}

TEST(RESTActionSignInTest, TheBrowserSignsInAndTheTokenComesAfterThePendingPollsAtLeastASecondApart)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start({"--auth", "oidc"}));
    ASSERT_TRUE(server.Configure("{\"oidc_pending_polls\": 3}"));
    SignInOpenerScope opener(FakeBrowser());
    OidcSettings settings("127.0.0.1", server.GetPort());
    settings.m_record.m_cacheAccessToken = true;
    const SignInOutcome outcome = ExecuteSelect(settings);
    EXPECT_EQ(200, outcome.m_status) << outcome.m_key;
    EXPECT_TRUE(settings.m_record.m_session.Get()->m_tokenNeedsCaching);

    std::string attempts;
    server.Admin("GET", "/_test/oidc", "", &attempts);
    ASSERT_FALSE(settings.m_record.m_session.Get()->m_accessToken.empty());
    EXPECT_NE(std::string::npos,
              attempts.find("\"" + settings.m_record.m_session.Get()->m_accessToken + "\""))
        << attempts;

    // The log: the refused statement, the browser's page, four polls at least a second apart, the statement
    // again with the token.
    Velmo::Ravori::PRJsonDocument document;
    ASSERT_TRUE(document.Parse(server.GetLog()));
    const Velmo::Ravori::PRJsonValue entries = document.GetRoot();
    std::vector<double> pollTimes;
    std::vector<std::string> authorizations;
    std::size_t pages = 0;
    for (std::size_t i = 0; i < entries.Size(); ++i)
    {
        const std::string path = entries.At(i).Member("path").GetString().value_or("");
        if (0 == path.rfind("/oauth2/token/", 0))
            pollTimes.push_back(entries.At(i).Member("time").GetRaw()->GetDouble());
        pages += (0 == path.rfind("/oauth2/login/", 0)) ? 1 : 0;
        if ("/v1/statement" == path)
        {
            std::string authorization = "none";
            const Velmo::Ravori::PRJsonValue headers = entries.At(i).Member("headers");
            for (std::size_t h = 0; h < headers.Size(); ++h)
            {
                if ("Authorization" == headers.At(h).At(0).GetString().value_or(""))
                    authorization = headers.At(h).At(1).GetString().value_or("");
            }
            authorizations.push_back(authorization);
        }
    }
    EXPECT_EQ(1u, pages);
    ASSERT_EQ(4u, pollTimes.size());
    for (std::size_t i = 1; i < pollTimes.size(); ++i)
        EXPECT_LE(0.9, pollTimes[i] - pollTimes[i - 1]) << i;
    EXPECT_EQ(
        (std::vector<std::string>{"none", "Bearer " + settings.m_record.m_session.Get()->m_accessToken}),
        authorizations);
}

TEST(RESTActionSignInTest, TheTokenServersErrorFailsWithItsTextAndEmptiesTheToken)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start({"--auth", "oidc"}));
    ASSERT_TRUE(server.Configure("{\"oidc_error\": \"access_denied\", \"auth_status\": 403}"));
    SignInOpenerScope opener(FakeBrowser());
    OidcSettings settings("127.0.0.1", server.GetPort());
    settings.m_record.m_session.Update([&](Velmo::Ravori::PRSessionState& io_state)
                                       { io_state.m_accessToken = "expired"; });
    const SignInOutcome outcome = ExecuteSelect(settings);
    EXPECT_EQ("PRAuthErrorWithDetail", outcome.m_key);
    EXPECT_EQ(Velmo::Support::DIAG_INVALID_AUTHORIZATION, outcome.m_state);
    EXPECT_TRUE(settings.m_record.m_session.Get()->m_accessToken.empty());
}

TEST(RESTActionSignInTest, AChallengeWithoutBothAddressesOrWithAddressesThatAreNotHttpIsRefused)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    const std::string base = "http://" + server.GetHostAndPort();
    const std::string challenges[] = {
        "",
        "Bearer realm=\"Trino\"",
        "Bearer x_token_server=\"" + base + "/v1/info\"",
        "Bearer x_redirect_server=\"" + base + "/l\"",
        "Bearer x_redirect_server=\"file:///etc/passwd\", x_token_server=\"" + base + "/v1/info\"",
        "Bearer x_redirect_server=\"" + base + "/l\", x_token_server=\"file:///etc/passwd\"",
        "Bearer x_redirect_server=\"" + base + "/l x\", x_token_server=\"" + base + "/v1/info\"",
    };
    const std::string log = "/tmp/velmo-signin-browser-" + std::to_string(::getpid());
    ::setenv("VELMO_FAKE_BROWSER_LOG", log.c_str(), 1);
    SignInOpenerScope opener(FakeBrowser());
    for (const std::string& challenge : challenges)
    {
        ASSERT_TRUE(server.ClearFaults());
        ASSERT_TRUE(server.AddFault(RefusalFault(challenge, 1)));
        ASSERT_TRUE(server.ClearLog());
        OidcSettings settings("127.0.0.1", server.GetPort());
        const SignInOutcome outcome = ExecuteSelect(settings);
        EXPECT_EQ("PRAuthenticationHeaderError", outcome.m_key) << challenge;
        EXPECT_EQ(Velmo::Support::DIAG_INVALID_AUTHORIZATION, outcome.m_state) << challenge;
        EXPECT_EQ(0u, CountPath(VelmoTest::ReadLog(server), "/v1/info")) << challenge;
    }
    ::unsetenv("VELMO_FAKE_BROWSER_LOG");
    EXPECT_FALSE(std::filesystem::exists(log));
    std::filesystem::remove(log);
}

TEST(RESTActionSignInTest, TheTokenLosesItsBackslashesAndATokenWithControlCharactersIsRefused)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    const std::string base = "http://" + server.GetHostAndPort();
    const std::string challenge =
        "Bearer x_redirect_server=\"" + base + "/signed-in\", x_token_server=\"" + base + "/v1/info\"";
    SignInOpenerScope opener(FakeBrowser());
    {
        ASSERT_TRUE(server.AddFault(RefusalFault(challenge, 1)));
        ASSERT_TRUE(server.AddFault(
            "{\"target\":\"info\",\"status\":200,\"content_type\":\"application/json\",\"body\":"
            "\"{\\\"token\\\":\\\"ab\\\\\\\\cd\\\"}\"}"));
        OidcSettings settings("127.0.0.1", server.GetPort());
        EXPECT_EQ(200, ExecuteSelect(settings).m_status);
        EXPECT_EQ("abcd", settings.m_record.m_session.Get()->m_accessToken);
        EXPECT_FALSE(settings.m_record.m_session.Get()->m_tokenNeedsCaching);
    }
    {
        ASSERT_TRUE(server.AddFault(RefusalFault(challenge, 1)));
        ASSERT_TRUE(server.AddFault(
            "{\"target\":\"info\",\"status\":200,\"content_type\":\"application/json\",\"body\":"
            "\"{\\\"token\\\":\\\"a\\\\u0001b\\\"}\"}"));
        OidcSettings settings("127.0.0.1", server.GetPort());
        const SignInOutcome outcome = ExecuteSelect(settings);
        EXPECT_EQ("PRAuthErrorWithDetail", outcome.m_key);
        EXPECT_EQ(Velmo::Support::DIAG_INVALID_AUTHORIZATION, outcome.m_state);
        EXPECT_TRUE(settings.m_record.m_session.Get()->m_accessToken.empty());
    }
}

TEST(RESTActionSignInTest, ARequestRefusedAgainAfterItsSignInFailsWithoutAnotherSignIn)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    const std::string base = "http://" + server.GetHostAndPort();
    const std::string challenge =
        "Bearer x_redirect_server=\"" + base + "/signed-in\", x_token_server=\"" + base + "/v1/info\"";
    SignInOpenerScope opener(FakeBrowser());
    ASSERT_TRUE(server.AddFault(RefusalFault(challenge, 5)));
    ASSERT_TRUE(server.AddFault("{\"target\":\"info\",\"status\":200,\"content_type\":\"application/json\","
                                "\"times\":5,\"body\":\"{\\\"token\\\":\\\"refused-token\\\"}\"}"));
    OidcSettings settings("127.0.0.1", server.GetPort());
    const SignInOutcome outcome = ExecuteSelect(settings);
    EXPECT_EQ("PRAuthError", outcome.m_key);
    EXPECT_EQ(Velmo::Support::DIAG_INVALID_AUTHORIZATION, outcome.m_state);
    const std::vector<LoggedRequest> log = VelmoTest::ReadLog(server);
    EXPECT_EQ(1u, CountPath(log, "/v1/info"));
    EXPECT_EQ(2u, CountPath(log, "/v1/statement"));
    EXPECT_EQ("Bearer refused-token", log.back().Values("Authorization").at(0));
}

TEST(RESTActionSignInTest, AnOpenerThatCannotStartFailsAtOnceWithTheReason)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start({"--auth", "oidc"}));
    SignInOpenerScope opener("/nonexistent/velmo-browser");
    OidcSettings settings("127.0.0.1", server.GetPort());
    const auto start = std::chrono::steady_clock::now();
    const SignInOutcome outcome = ExecuteSelect(settings);
    EXPECT_GT(std::chrono::seconds(2), std::chrono::steady_clock::now() - start);
    EXPECT_EQ("PRBrowserOpenError", outcome.m_key);
    EXPECT_EQ(Velmo::Support::DIAG_INVALID_AUTHORIZATION, outcome.m_state);
    EXPECT_EQ(0u, CountPath(VelmoTest::ReadLog(server), "/oauth2/"));
}

class RESTActionSignInTlsTest : public TlsTest::TlsFixture
{
};

// The sign-in handle verifies the token server as the transport does, and takes no proxy from the
// environment when the connection has none.
TEST_F(RESTActionSignInTlsTest, TheTokenServerIsAskedOverTlsWithTheConnectionsTrustAndNoProxy)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start(
        {"--auth", "oidc", "--tls-cert", TlsTest::File("good.pem"), "--tls-key", TlsTest::File("good.key")}));
    ::setenv("VELMO_FAKE_BROWSER_CA", TlsTest::File("root.pem").c_str(), 1);
    ::setenv("https_proxy", "http://127.0.0.1:1", 1);
    ::setenv("HTTPS_PROXY", "http://127.0.0.1:1", 1);
    SignInOpenerScope opener(FakeBrowser());
    OidcSettings settings("127.0.0.1", server.GetPort());
    settings.m_record.m_sslSettings.m_ssl = true;
    settings.m_record.m_sslSettings.m_useSystemTrustStore = false;
    settings.m_record.m_sslSettings.m_checkCertRevocation = false;
    settings.m_record.m_sslSettings.m_trustedCertsPath = TlsTest::File("root.pem");
    const SignInOutcome trusted = ExecuteSelect(settings);
    EXPECT_EQ(200, trusted.m_status) << trusted.m_key;
    EXPECT_FALSE(settings.m_record.m_session.Get()->m_accessToken.empty());

    ::unsetenv("https_proxy");
    ::unsetenv("HTTPS_PROXY");
    ::unsetenv("VELMO_FAKE_BROWSER_CA");
}
} // namespace
} // namespace RESTActionSignInTestFile
