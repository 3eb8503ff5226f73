// The proxy record, the environment's proxies, a connection's proxy from its settings, and transfers through
// the fixture's Basic-auth proxies.

#include "DriverSupport/Core/ConnectionTestUtils.h"
#include "DriverSupport/Proxy/Proxy.h"
#include "DriverSupport/ThirdParty/DSSSLTrustStore.h"
#include "DriverSupport/TlsTestUtils.h"
#include "Support/PlatformAbstraction/Registry/RegistryTestUtils.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Velmo::DriverSupport::ProxyTestFile
{
namespace
{
using ConnectionTest::Properties;
using ConnectionTest::SettingsMap;
using Support::RegistryTest::EnvironmentGuard;

constexpr const char* PROXY_VARIABLES[] = {"HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                           "http_proxy", "no_proxy",    "NO_PROXY"};

// Every proxy variable as the table says (absent: unset), for the scope.
class ProxyEnvironment
{
  public:
    explicit ProxyEnvironment(const std::map<std::string, std::string>& in_values)
    {
        for (const char* name : PROXY_VARIABLES)
        {
            const auto found = in_values.find(name);
            m_guards.emplace_back(name, (in_values.end() == found) ? nullptr : found->second.c_str());
        }
    }

  private:
    std::list<EnvironmentGuard> m_guards;
};

// What a proxy is: its address with credentials, and whether it has any; "none" for no proxy.
std::string Describe(const Support::SharedPtr<Proxy>& in_proxy)
{
    if (!in_proxy)
        return "none";
    return in_proxy->ToString(true) + (in_proxy->HasCredentials() ? " [credentials]" : "") +
           (in_proxy->GetIgnoreList().empty() ? "" : " ignoring " + in_proxy->GetIgnoreList());
}

// The proxy, or the translatable error it raised ("scheme: x" or "uri: x").
std::string DescribeOrError(const std::function<Support::SharedPtr<Proxy>()>& in_make)
{
    try
    {
        return Describe(in_make());
    }
    catch (const Uri::UnsupportedSchemeError& e)
    {
        return "scheme: " + e.GetScheme();
    }
    catch (const Uri::ParseException& e)
    {
        return "uri: " + e.GetUri();
    }
}

TEST(ProxyTest, TheRecord)
{
    struct Case
    {
        const char* m_hostText;
        std::uint32_t m_port;
        Uri::UserInfo m_userInfo;
        std::string m_expected;
    };
    const Case cases[] = {
        {"proxy.example", 3128, {}, "http://proxy.example:3128"},
        {"https://u:p@proxy.example:1/path", 0, {}, "https://proxy.example"},
        {"socks5://proxy.example", 1080, {"ann", "pw"}, "socks5://ann:pw@proxy.example:1080 [credentials]"},
        {"proxy.example", 8080, {"", "pw"}, "http://proxy.example:8080"},
        {"ftp://proxy.example", 21, {}, "scheme: ftp"},
        {"proxy.example:3128", 3128, {}, "scheme: proxy.example"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.m_expected,
                  DescribeOrError(
                      [&]
                      { return Support::SharedPtr<Proxy>(new Proxy(c.m_hostText, c.m_port, c.m_userInfo)); }))
            << c.m_hostText;

    Support::SharedPtr<Proxy> proxy(new Proxy(Uri::Parse("http://h:1")));
    EXPECT_FALSE(proxy->HasCredentials());
    proxy->SetPassword("pw");
    EXPECT_FALSE(proxy->HasCredentials());
    EXPECT_EQ("http://h:1", proxy->ToString(true));
    proxy->SetUser("ann");
    EXPECT_TRUE(proxy->HasCredentials());
    EXPECT_EQ("http://ann:pw@h:1", proxy->ToString(true));
    EXPECT_EQ("http://h:1", proxy->ToString(false));
    proxy->SetUserInfo({"", "x"});
    EXPECT_FALSE(proxy->HasCredentials());
    proxy->SetHost("g");
    proxy->SetPort(2);
    EXPECT_EQ("http://g:2", proxy->ToString(true));
}

TEST(ProxyTest, TheEnvironmentsProxies)
{
    struct Case
    {
        const char* m_name;
        std::map<std::string, std::string> m_environment;
        std::string m_fromEnvironment;
        std::string m_system;
    };
    const Case cases[] = {
        {"none", {}, "none", "none"},
        {"empty values", {{"http_proxy", ""}, {"https_proxy", ""}}, "none", "none"},
        // A CGI-style environment sets HTTP_PROXY from a request's "Proxy:" header: libcurl never reads it.
        {"HTTP_PROXY is never read", {{"HTTP_PROXY", "https://ann:pw@proxy.example:3128"}}, "none", "none"},
        {"http_proxy with credentials",
         {{"http_proxy", "https://ann:pw@proxy.example:3128"}},
         "https://ann:pw@proxy.example:3128 [credentials]",
         "https://ann:pw@proxy.example:3128 [credentials]"},
        {"http_proxy socks5",
         {{"http_proxy", "socks5://proxy.example:1080"}},
         "scheme: socks5",
         "scheme: socks5"},
        {"http_proxy without a scheme",
         {{"http_proxy", "proxy.example:3128"}},
         "scheme: proxy.example",
         "scheme: proxy.example"},
        {"http_proxy a bare host",
         {{"http_proxy", "proxy.example"}},
         "https://proxy.example",
         "https://proxy.example:8080"},
        {"http_proxy without a host", {{"http_proxy", "http:/path"}}, "http:/path", "none"},
        {"https_proxy first",
         {{"https_proxy", "http://a:1"}, {"HTTPS_PROXY", "http://b:2"}, {"http_proxy", "http://c:3"}},
         "http://c:3",
         "http://a:1"},
        {"then HTTPS_PROXY",
         {{"HTTPS_PROXY", "http://b:2"}, {"http_proxy", "http://c:3"}},
         "http://c:3",
         "http://b:2"},
        {"then http_proxy", {{"http_proxy", "http://c:3"}}, "http://c:3", "http://c:3"},
        {"no port: 8080, credentials kept",
         {{"https_proxy", "http://ann:pw@proxy.example"}},
         "none",
         "http://ann:pw@proxy.example:8080 [credentials]"},
        {"no host", {{"https_proxy", "http:/path"}}, "none", "none"},
        {"socks5", {{"https_proxy", "socks5://proxy.example:1080"}}, "none", "scheme: socks5"},
        {"not a URI", {{"https_proxy", "http://a@b@c"}}, "none", "uri: http://*****@c"},
        // The hosts that go direct, as libcurl reads them.
        {"no_proxy",
         {{"http_proxy", "http://c:3"}, {"no_proxy", "localhost,.example"}},
         "http://c:3 ignoring localhost,.example",
         "http://c:3 ignoring localhost,.example"},
        {"NO_PROXY when no_proxy is unset",
         {{"https_proxy", "http://a:1"}, {"NO_PROXY", "h"}},
         "none",
         "http://a:1 ignoring h"},
        {"no_proxy before NO_PROXY",
         {{"https_proxy", "http://a:1"}, {"no_proxy", "l"}, {"NO_PROXY", "u"}},
         "none",
         "http://a:1 ignoring l"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        const ProxyEnvironment environment(c.m_environment);
        EXPECT_EQ(c.m_fromEnvironment, DescribeOrError(Proxy::GetProxyFromEnvironment));
        EXPECT_EQ(c.m_system, DescribeOrError(Proxy::GetSystemProxy));
    }
}

class ProxySettingsTest : public ConnectionTest::SettingsFixture
{
  protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        RegisterProduct({});
    }
};

TEST_F(ProxySettingsTest, AConnectionsProxy)
{
    struct Case
    {
        const char* m_name;
        Properties m_settings;
        std::map<std::string, std::string> m_environment;
        std::string m_expected;
        const char* m_key = "";
        std::vector<std::string> m_params = {};
    };
    const std::map<std::string, std::string> environment = {{"HTTP_PROXY", "http://env.example:1"},
                                                            {"https_proxy", "http://system.example:2"}};
    const Case cases[] = {
        {"none", {}, environment, "none"},
        {"the environment is not consulted without UseDefaultSystemProxy",
         {{"UseDefaultSystemProxy", "0"}},
         environment,
         "none"},
        {"HTTP_PROXY is never read: the system's",
         {{"UseDefaultSystemProxy", "1"}},
         environment,
         "http://system.example:2"},
        {"HTTP_PROXY alone names none",
         {{"UseDefaultSystemProxy", "1"}, {"ProxyHost", "host.example"}, {"ProxyPort", "3128"}},
         {{"HTTP_PROXY", "http://env.example:1"}},
         "https://host.example:3128"},
        {"then the system's",
         {{"UseDefaultSystemProxy", "1"}},
         {{"https_proxy", "http://system.example:2"}},
         "http://system.example:2"},
        {"a system proxy wins over ProxyHost",
         {{"UseDefaultSystemProxy", "1"}, {"ProxyHost", "host.example"}, {"ProxyPort", "x"}},
         environment,
         "http://system.example:2"},
        {"ProxyHost when the environment names none",
         {{"UseDefaultSystemProxy", "1"}, {"ProxyHost", "host.example"}, {"ProxyPort", "3128"}},
         {},
         "https://host.example:3128"},
        {"a proxy with credentials of its own takes none of the settings",
         {{"UseDefaultSystemProxy", "1"}, {"ProxyUid", "u"}, {"ProxyPwd", "p"}, {"ProxyIgnoreList", "x"}},
         {{"https_proxy", "https://ann:pw@env.example:1"}},
         "https://ann:pw@env.example:1 [credentials]"},
        {"the environment's proxy without a user takes them",
         {{"UseDefaultSystemProxy", "1"}, {"ProxyUid", "u"}, {"ProxyPwd", "p"}, {"ProxyIgnoreList", "x"}},
         {{"http_proxy", "http://env.example:1"}},
         "http://u:p@env.example:1 [credentials] ignoring x"},
        {"the setting's ignore list joins no_proxy",
         {{"UseDefaultSystemProxy", "1"}, {"ProxyIgnoreList", "x"}},
         {{"http_proxy", "http://env.example:1"}, {"no_proxy", "a.example"}},
         "http://env.example:1 ignoring a.example,x"},
        {"a bare host",
         {{"ProxyHost", "host.example"}, {"ProxyPort", "3128"}},
         {},
         "https://host.example:3128"},
        {"ProxyPort replaces the port, user info dropped, the path kept",
         {{"ProxyHost", "http://a:b@host.example:1/path"}, {"ProxyPort", "3128"}},
         {},
         "http://host.example:3128/path"},
        {"a port above 16 bits",
         {{"ProxyHost", "host.example"}, {"ProxyPort", "70000"}},
         {},
         "https://host.example:70000"},
        {"a port that is no number",
         {{"ProxyHost", "host.example"}, {"ProxyPort", "x"}},
         {},
         "https://host.example"},
        {"no ProxyPort", {{"ProxyHost", "host.example"}}, {}, "", "DSIReqSettingNotFound", {"ProxyPort"}},
        {"an empty ProxyHost", {{"ProxyHost", ""}, {"ProxyPort", "1"}}, {}, "https:"},
        {"credentials and ignore list",
         {{"ProxyHost", "h"},
          {"ProxyPort", "1"},
          {"ProxyUid", "u"},
          {"ProxyPwd", "p@:%/"},
          {"ProxyIgnoreList", "l"}},
         {},
         "https://u:p@:%/@h:1 [credentials] ignoring l"},
        {"aliases",
         {{"ProxyHost", "h"}, {"ProxyPort", "1"}, {"ProxyUsername", "u"}, {"ProxyPassword", "p"}},
         {},
         "https://u:p@h:1 [credentials]"},
        {"an empty password sets no credentials",
         {{"ProxyHost", "h"}, {"ProxyPort", "1"}, {"ProxyUid", "u"}, {"ProxyPwd", ""}},
         {},
         "https://h:1"},
        {"a user without a password",
         {{"ProxyHost", "h"}, {"ProxyPort", "1"}, {"ProxyUid", "u"}},
         {},
         "",
         "DSIReqSettingNotFound",
         {"ProxyPwd"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        const ProxyEnvironment proxyEnvironment(c.m_environment);
        std::string described;
        const TestUtils::Thrown thrown = TestUtils::Capture(
            [&] {
                described = Describe(Proxy::ReadProxyConnectionSettings(SettingsMap(c.m_settings), nullptr));
            });
        EXPECT_EQ(c.m_key, thrown.key);
        EXPECT_EQ(c.m_params, thrown.params);
        EXPECT_EQ(c.m_expected, described);
    }
}

TEST_F(ProxySettingsTest, ProxyHostErrorsPropagate)
{
    EXPECT_THROW(Proxy::ReadProxyConnectionSettings(
                     SettingsMap({{"ProxyHost", "ftp://h"}, {"ProxyPort", "1"}}), nullptr),
                 Uri::UnsupportedSchemeError);
    const ProxyEnvironment environment(std::map<std::string, std::string>{{"https_proxy", "socks5://h:1"}});
    EXPECT_THROW(Proxy::ReadProxyConnectionSettings(SettingsMap({{"UseDefaultSystemProxy", "1"}}), nullptr),
                 Uri::UnsupportedSchemeError);
}

class ProxyTransferTest : public ProxySettingsTest
{
  protected:
    void SetUp() override
    {
        ProxySettingsTest::SetUp();
        ASSERT_FALSE(TlsTest::Dir().empty()) << "VELMO_TLS_DIR is not set: run through CTest (fixture tls)";
    }
};

TEST_F(ProxyTransferTest, ThroughTheBasicAuthProxies)
{
    using TlsTest::Text;
    const std::string tinyproxyPort = std::to_string(TlsTest::Port("proxy"));
    const std::string authproxyPort = std::to_string(TlsTest::Port("authproxy"));
    const std::string marker = "via-" + std::to_string(::getpid()) + "-";
    struct Case
    {
        const char* m_name;
        Properties m_settings;
        std::map<std::string, std::string> m_environment;
        long m_status;
        // The proxy whose log shows the request, or null for a direct connection.
        const char* m_proxyLog;
        // Whether a proxy is set up (one that the host bypasses included).
        std::optional<bool> m_hasProxy = std::nullopt;
    };
    const std::string tinyproxy = "http://127.0.0.1:" + tinyproxyPort;
    const Case cases[] = {
        {"tinyproxy without credentials",
         {{"ProxyHost", "http://127.0.0.1"}, {"ProxyPort", tinyproxyPort}},
         {},
         407,
         "proxy.log"},
        {"tinyproxy with credentials",
         {{"ProxyHost", "127.0.0.1"},
          {"ProxyPort", tinyproxyPort},
          {"ProxyUID", Text("proxy.user")},
          {"ProxyPWD", Text("proxy.password")}},
         {},
         200,
         "proxy.log"},
        {"a password of \"@\", \":\", \"%\", \"/\" and \"#\"",
         {{"ProxyHost", "127.0.0.1"},
          {"ProxyPort", authproxyPort},
          {"ProxyUID", Text("authproxy.user")},
          {"ProxyPWD", Text("authproxy.password")}},
         {},
         200,
         "authproxy.log"},
        {"a wrong password",
         {{"ProxyHost", "127.0.0.1"},
          {"ProxyPort", authproxyPort},
          {"ProxyUID", "alice"},
          {"ProxyPWD", "p@ss"}},
         {},
         407,
         "authproxy.log"},
        {"UseDefaultSystemProxy off: direct, whatever the environment says",
         {{"UseDefaultSystemProxy", "0"}},
         {{"https_proxy", tinyproxy}, {"http_proxy", tinyproxy}, {"HTTP_PROXY", tinyproxy}},
         200,
         nullptr},
        {"UseDefaultSystemProxy on: the environment's proxy",
         {{"UseDefaultSystemProxy", "1"},
          {"ProxyUID", Text("proxy.user")},
          {"ProxyPWD", Text("proxy.password")}},
         {{"http_proxy", tinyproxy}},
         200,
         "proxy.log"},
        {"UseDefaultSystemProxy on: HTTP_PROXY alone is never read",
         {{"UseDefaultSystemProxy", "1"}},
         {{"HTTP_PROXY", tinyproxy}},
         200,
         nullptr,
         false},
        {"UseDefaultSystemProxy on: a host of no_proxy goes direct",
         {{"UseDefaultSystemProxy", "1"}},
         {{"HTTP_PROXY", tinyproxy}, {"http_proxy", tinyproxy}, {"no_proxy", "localhost,127.0.0.1"}},
         200,
         nullptr,
         true},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        const std::string url = TlsTest::HttpUrl("/ca.crl?" + marker + std::to_string(index++));
        const ProxyEnvironment environment(c.m_environment);
        const Support::SharedPtr<Proxy> proxy =
            Proxy::ReadProxyConnectionSettings(SettingsMap(c.m_settings), nullptr);
        EXPECT_EQ(c.m_hasProxy.value_or(nullptr != c.m_proxyLog), !!proxy);
        TlsTest::GetOptions options;
        options.m_proxy = proxy.Get();
        EXPECT_EQ(c.m_status, TlsTest::Get(url, options));
        for (const char* log : {"proxy.log", "authproxy.log"})
        {
            const bool isLogged = std::string::npos != Text(log).find(url);
            EXPECT_EQ((nullptr != c.m_proxyLog) && (std::string(log) == c.m_proxyLog), isLogged) << log;
        }
    }
}

// The driver's own transfer (a CRL download) with the proxy a connection takes from the environment: neither
// HTTP_PROXY nor a proxy whose no_proxy lists the host sends it through the proxy.
TEST_F(ProxyTransferTest, TheEnvironmentOfACrlDownload)
{
    using TlsTest::Text;
    const std::string tinyproxy = "http://127.0.0.1:" + std::to_string(TlsTest::Port("proxy"));
    const std::string marker = "crl-env-" + std::to_string(::getpid()) + "-";
    struct Case
    {
        const char* m_name;
        std::map<std::string, std::string> m_environment;
        bool m_isProxied;
    };
    const Case cases[] = {
        {"HTTP_PROXY alone", {{"HTTP_PROXY", tinyproxy}}, false},
        {"127.0.0.1 in no_proxy",
         {{"HTTP_PROXY", tinyproxy}, {"http_proxy", tinyproxy}, {"no_proxy", "127.0.0.1"}},
         false},
        {"127.0.0.1 in NO_PROXY", {{"https_proxy", tinyproxy}, {"NO_PROXY", "localhost,127.0.0.1"}}, false},
        {"another host in no_proxy", {{"http_proxy", tinyproxy}, {"no_proxy", "other.example"}}, true},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        const std::string url = TlsTest::HttpUrl("/ca.crl?" + marker + std::to_string(index++));
        const ProxyEnvironment environment(c.m_environment);
        DSSSLSettings settings;
        settings.m_crlProxy =
            Proxy::ReadProxyConnectionSettings(SettingsMap({{"UseDefaultSystemProxy", "1"},
                                                            {"ProxyUID", Text("proxy.user")},
                                                            {"ProxyPWD", Text("proxy.password")}}),
                                               nullptr);
        EXPECT_NE(nullptr, DSSSLTrustStore::Download_http_CRL_withproxy(url, 30, &settings));
        EXPECT_EQ(c.m_isProxied, std::string::npos != Text("proxy.log").find(url));
    }
}
} // namespace
} // namespace Velmo::DriverSupport::ProxyTestFile
