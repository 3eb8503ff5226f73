// Browser sign-in through the unixODBC Driver Manager: isql connects the shipped driver to the test server's
// OIDC mode with the tests' fake browser as the driver-wide opener; the token cache spares the next isql its
// sign-in; the token server's error and a missing opener fail the connect with 28000 and the driver's text;
// a sign-in traced at LogLevel 6 leaves neither of the challenge's addresses in a log.

#include "TestUtils/OdbcTestEnvironment.h"
#include "TestUtils/TextSearch.h"
#include "TestUtils/TrinoTestServer.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace OidcDMTestFile
{
namespace
{
using Velmo::TestUtils::Contains;
using Velmo::TestUtils::HasSanitizerReport;
using Velmo::TestUtils::OdbcTestEnvironment;
using Velmo::TestUtils::ProcessResult;
using Velmo::TestUtils::ShippedDriver;

std::string DMFakeBrowser()
{
    return std::string(VELMO_TEST_DATA_DIR) + "/Oidc/fake_browser.py";
}

// The server started in OIDC mode with its settings (a JSON object) and its request log in the folder.
bool StartOidcServer(VelmoTest::TrinoTestServer& io_server, const std::string& in_folder,
                     const std::string& in_config)
{
    std::ofstream(in_folder + "/server.json") << in_config;
    return io_server.Start(
        {"--auth", "oidc", "--config", in_folder + "/server.json", "--log-file", in_folder + "/server.log"});
}

// The requests of the server's log (one JSON line each) whose path starts with the prefix.
std::size_t CountDMPath(const std::string& in_folder, const std::string& in_prefix)
{
    std::ifstream stream(in_folder + "/server.log");
    std::size_t count = 0;
    for (std::string line; std::getline(stream, line);)
        count += Contains(line, "\"path\": \"" + in_prefix) ? 1 : 0;
    return count;
}

std::string OidcConnectionString(const VelmoTest::TrinoTestServer& in_server, const std::string& in_extra,
                                 const std::string& in_user = "alice")
{
    return "DRIVER=" + std::string(OdbcTestEnvironment::SHIPPED_DRIVER) +
           ";Host=127.0.0.1;Port=" + std::to_string(in_server.GetPort()) + ";UID=" + in_user +
           ";AuthenticationType=OIDC Authentication" + in_extra;
}

// The token cache of the test's clients in the test's folder ($XDG_CACHE_HOME), for the scope's life.
class CacheHomeScope
{
  public:
    explicit CacheHomeScope(const std::string& in_folder)
    {
        const char* previous = std::getenv("XDG_CACHE_HOME");
        m_previous = previous ? previous : "";
        m_wasSet = (nullptr != previous);
        ::setenv("XDG_CACHE_HOME", (in_folder + "/home/.cache").c_str(), 1);
    }

    ~CacheHomeScope()
    {
        if (m_wasSet)
            ::setenv("XDG_CACHE_HOME", m_previous.c_str(), 1);
        else
            ::unsetenv("XDG_CACHE_HOME");
    }

  private:
    std::string m_previous;
    bool m_wasSet = false;
};

// The lines the server's request log gained after its first in_offset bytes.
std::vector<std::string> ReadDMLogFrom(const std::string& in_folder, std::size_t in_offset)
{
    std::ifstream stream(in_folder + "/server.log");
    std::stringstream text;
    text << stream.rdbuf();
    const std::string all = text.str();
    std::vector<std::string> lines;
    std::istringstream rest(all.size() > in_offset ? all.substr(in_offset) : std::string());
    for (std::string line; std::getline(rest, line);)
        lines.push_back(line);
    return lines;
}

std::size_t DMLogSize(const std::string& in_folder)
{
    std::ifstream stream(in_folder + "/server.log", std::ios::ate | std::ios::binary);
    return stream ? static_cast<std::size_t>(stream.tellg()) : 0;
}

// The value of a header in a logged request (a JSON line), or "" when the request has none.
std::string LoggedHeader(const std::string& in_line, const std::string& in_name)
{
    const std::string start = "[\"" + in_name + "\", \"";
    const std::size_t at = in_line.find(start);
    if (std::string::npos == at)
        return std::string();
    const std::size_t value = at + start.size();
    return in_line.substr(value, in_line.find('"', value) - value);
}

TEST(OidcDMTest, IsqlSignsInThroughTheBrowserAndTheCachedTokenSparesTheNextSignIn)
{
    OdbcTestEnvironment environment{ShippedDriver{}, {"BrowserOpener=" + DMFakeBrowser()}};
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(StartOidcServer(server, environment.GetFolder(), "{\"oidc_pending_polls\": 3}"));
    const CacheHomeScope cacheHome(environment.GetFolder());
    const std::string connection = OidcConnectionString(server, ";cacheAccessToken=1");
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        const ProcessResult isql =
            environment.RunIsql({"-v", "-3", "-k", connection}, "SELECT 'signed in'\n");
        EXPECT_EQ(0, isql.m_exitCode) << isql.m_stdout << isql.m_stderr;
        EXPECT_TRUE(Contains(isql.m_stdout, "Connected!")) << isql.m_stdout;
        EXPECT_TRUE(Contains(isql.m_stdout, "signed in")) << isql.m_stdout;
        EXPECT_FALSE(HasSanitizerReport(isql.m_stderr)) << isql.m_stderr;
        // One sign-in, by the first isql only.
        EXPECT_EQ(1u, CountDMPath(environment.GetFolder(), "/oauth2/login/"));
        EXPECT_EQ(4u, CountDMPath(environment.GetFolder(), "/oauth2/token/"));
    }
}

// A cached token serves the user it was cached for alone: alice's token serves alice, and the one alice
// signed in with as session user carol serves alice as carol; bob, and alice as another session user, whose
// browser can't be opened, fail the connect without ever sending a token.
TEST(OidcDMTest, ACachedTokenServesOnlyTheUserItWasCachedFor)
{
    OdbcTestEnvironment environment{ShippedDriver{}, {"BrowserOpener=" + DMFakeBrowser()}};
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(StartOidcServer(server, environment.GetFolder(), "{}"));
    const CacheHomeScope cacheHome(environment.GetFolder());
    const std::string cache = ";cacheAccessToken=1";
    // The token each sign-in sent, by the X-Trino-User of its requests.
    std::map<std::string, std::string> tokens;
    for (const std::string& extra : {std::string(), std::string(";sessionUser=carol")})
    {
        const ProcessResult signIn = environment.RunIsql(
            {"-v", "-3", "-k", OidcConnectionString(server, cache + extra)}, "SELECT 'signed in'\n");
        ASSERT_TRUE(Contains(signIn.m_stdout, "signed in")) << signIn.m_stdout << signIn.m_stderr;
    }
    for (const std::string& line : ReadDMLogFrom(environment.GetFolder(), 0))
    {
        if (!LoggedHeader(line, "Authorization").empty())
            tokens[LoggedHeader(line, "X-Trino-User")] = LoggedHeader(line, "Authorization");
    }
    for (const char* user : {"alice", "carol"})
    {
        ASSERT_EQ(0u, tokens[user].rfind("Bearer ", 0)) << user << " " << tokens[user];
        ASSERT_LT(7u, tokens[user].size());
    }
    ASSERT_NE(tokens["alice"], tokens["carol"]);

    // From here on the browser can't be opened: only a cached token connects.
    const std::string settingsPath =
        environment.GetFolder() + "/lib/" + OdbcTestEnvironment::SHIPPED_SETTINGS_FILE;
    std::ifstream settingsStream(settingsPath);
    std::stringstream settings;
    settings << settingsStream.rdbuf();
    std::string text = settings.str();
    text.replace(text.find(DMFakeBrowser()), DMFakeBrowser().size(), "/nonexistent/velmo-browser");
    std::ofstream(settingsPath, std::ios::trunc) << text;

    struct Case
    {
        const char* m_user;
        std::string m_extra;
        // The X-Trino-User of the requests, and whether the connect succeeds.
        const char* m_sentUser;
        bool m_isConnected;
    };
    const Case cases[] = {
        {"bob", cache, "bob", false},
        {"alice", cache + ";sessionUser=dave", "dave", false},
        {"alice", cache + ";sessionUser=carol", "carol", true},
        {"alice", cache, "alice", true},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.m_extra + " " + row.m_user);
        const std::size_t logSize = DMLogSize(environment.GetFolder());
        const ProcessResult isql = environment.RunIsql(
            {"-v", "-3", "-k", OidcConnectionString(server, row.m_extra, row.m_user)}, "SELECT 'again'\n");
        EXPECT_FALSE(HasSanitizerReport(isql.m_stderr)) << isql.m_stderr;
        const std::vector<std::string> requests = ReadDMLogFrom(environment.GetFolder(), logSize);
        EXPECT_FALSE(requests.empty());
        for (const std::string& line : requests)
        {
            EXPECT_EQ(row.m_sentUser, LoggedHeader(line, "X-Trino-User")) << line;
            EXPECT_FALSE(Contains(line, "/oauth2/login/")) << line;
            if (!row.m_isConnected)
            {
                EXPECT_EQ("", LoggedHeader(line, "Authorization")) << line;
            }
        }
        if (row.m_isConnected)
        {
            EXPECT_TRUE(Contains(isql.m_stdout, "again")) << isql.m_stdout;
            EXPECT_EQ(tokens[row.m_sentUser], LoggedHeader(requests.front(), "Authorization"));
        }
        else
        {
            EXPECT_NE(0, isql.m_exitCode);
            EXPECT_TRUE(Contains(isql.m_stdout, "[28000]")) << isql.m_stdout;
            EXPECT_TRUE(Contains(isql.m_stdout, "/nonexistent/velmo-browser")) << isql.m_stdout;
        }
    }
}

TEST(OidcDMTest, TheTokenServersErrorAndAMissingOpenerFailTheConnectWith28000)
{
    struct Case
    {
        std::string m_opener;
        std::string m_error;
        std::string m_text;
    };
    const Case cases[] = {
        {DMFakeBrowser(), "access_denied", "Authentication failed: access_denied"},
        {"/nonexistent/velmo-browser", "",
         "The browser could not be opened for the sign-in with /nonexistent/velmo-browser: No such file or "
         "directory"},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.m_opener);
        OdbcTestEnvironment environment{ShippedDriver{}, {"BrowserOpener=" + row.m_opener}};
        VelmoTest::TrinoTestServer server;
        ASSERT_TRUE(
            StartOidcServer(server, environment.GetFolder(),
                            row.m_error.empty() ? "{}" : "{\"oidc_error\": \"" + row.m_error + "\"}"));
        const ProcessResult isql =
            environment.RunIsql({"-v", "-3", "-k", OidcConnectionString(server, "")}, "");
        EXPECT_NE(0, isql.m_exitCode);
        EXPECT_TRUE(Contains(isql.m_stdout, "[28000]")) << isql.m_stdout;
        EXPECT_TRUE(Contains(isql.m_stdout, row.m_text)) << isql.m_stdout;
        EXPECT_FALSE(HasSanitizerReport(isql.m_stderr)) << isql.m_stderr;
    }
}

TEST(OidcDMTest, ATracedSignInLeavesNoSignInOrTokenAddressInTheLogs)
{
    OdbcTestEnvironment environment{ShippedDriver{}, {"BrowserOpener=" + DMFakeBrowser(), "LogLevel=6"}};
    // The server's own request log names the addresses: it is kept apart from the driver's logs.
    const std::string serverFolder = environment.GetFolder() + "/server";
    std::filesystem::create_directories(serverFolder);
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(StartOidcServer(server, serverFolder, "{\"oidc_pending_polls\": 2}"));
    const ProcessResult isql =
        environment.RunIsql({"-v", "-3", "-k", OidcConnectionString(server, "")}, "SELECT 'signed in'\n");
    EXPECT_EQ(0, isql.m_exitCode) << isql.m_stdout << isql.m_stderr;
    EXPECT_TRUE(Contains(isql.m_stdout, "signed in")) << isql.m_stdout;
    ASSERT_LT(0u, CountDMPath(serverFolder, "/oauth2/token/"));

    std::string traces;
    for (const auto& entry : std::filesystem::directory_iterator(environment.GetFolder()))
    {
        if (".log" != entry.path().extension())
            continue;
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        EXPECT_FALSE(Contains(text.str(), "/oauth2/")) << entry.path();
        EXPECT_FALSE(Contains(text.str(), "x_redirect_server")) << entry.path();
        EXPECT_FALSE(Contains(text.str(), "x_token_server")) << entry.path();
        traces += text.str();
    }
    // The trace ran: the challenge arrived, masked, and so did the polls.
    EXPECT_TRUE(Contains(traces, "WWW-Authenticate: **********"));
    EXPECT_TRUE(Contains(traces, "GET ********** HTTP/1.1"));
}
} // namespace
} // namespace OidcDMTestFile
