// Authentication end to end through the Driver Manager: no authentication, Basic over TLS, bearer tokens,
// Negotiate against the KDC fixture (through libcurl with the credential cache, and through the driver's
// GSSAPI with kinit by keytab and by password), TLS refusals (a foreign CA, a name that doesn't match), the
// system's trust store under the default TLS settings, and the TLS fixture's Basic-auth proxies; a
// trace-level driver log of it all holds no secret.

#include "TrinoDMSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace TrinoAuthenticationDMTestFile
{
namespace
{
using Velmo::TestUtils::Contains;
using Velmo::TestUtils::OdbcTestEnvironment;
using Velmo::TestUtils::ProcessResult;

std::string FixtureFile(const char* in_variable, const std::string& in_name)
{
    const char* folder = std::getenv(in_variable);
    return std::string((nullptr == folder) ? "" : folder) + "/" + in_name;
}

// A file's text without the line break its writer may have ended it with.
std::string ReadText(const std::string& in_path)
{
    std::ifstream file(in_path);
    std::stringstream text;
    text << file.rdbuf();
    std::string value = text.str();
    while (!value.empty() && ('\n' == value.back()))
        value.pop_back();
    return value;
}

// What a log file gained after its first in_offset bytes.
std::string ReadFrom(const std::string& in_path, std::size_t in_offset)
{
    const std::string text = ReadText(in_path);
    return (text.size() > in_offset) ? text.substr(in_offset) : std::string();
}

// The lines of the test server's request log (one JSON object a line) that hold no Via header, and their
// count.
std::pair<std::size_t, std::size_t> CountForwarded(const std::string& in_log)
{
    std::size_t forwarded = 0;
    std::size_t direct = 0;
    std::istringstream lines(in_log);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.empty())
            continue;
        ++(Contains(line, "[\"Via\", \"") ? forwarded : direct);
    }
    return {forwarded, direct};
}

std::string Tls(const std::string& in_name)
{
    return FixtureFile("VELMO_TLS_DIR", in_name);
}

std::string Kdc(const std::string& in_name)
{
    return FixtureFile("VELMO_KDC_DIR", in_name);
}

constexpr const char PASSWORD[] = "Basic-Secret-7";
constexpr const char TOKEN[] = "eyJhbGciOiJIUzI1NiJ9.dGVzdA.c2lnbmF0dXJl";

// One connect per case: "ok <SELECT current_user>" or "<SQLSTATE> <message>".
constexpr const char CONNECT_SCRIPT[] = R"PY(
import sys, pyodbc
try:
    c = pyodbc.connect(sys.argv[1], autocommit=True)
    print('ok', c.cursor().execute('SELECT current_user').fetchone()[0])
    c.close()
except pyodbc.Error as error:
    print(error.args[0], error.args[1])
)PY";

class TrinoAuthenticationDMTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::filesystem::exists(Tls("root.pem"))) << "the TLS fixture is not running";
        ASSERT_TRUE(std::filesystem::exists(Kdc("kdc.pid"))) << "the KDC fixture is not running";
        // The clients find the KDC, and keep their credential cache in the test's folder.
        ::setenv("KRB5_CONFIG", Kdc("krb5.conf").c_str(), 1);
        ::setenv("KRB5CCNAME", ("FILE:" + m_environment.GetFolder() + "/ccache").c_str(), 1);
        ::setenv("KRB5RCACHEDIR", m_environment.GetFolder().c_str(), 1);
    }

    void TearDown() override
    {
        ::unsetenv("KRB5_CONFIG");
        ::unsetenv("KRB5CCNAME");
        ::unsetenv("KRB5RCACHEDIR");
    }

    std::string Connect(const std::string& in_connectionString) const
    {
        const ProcessResult python =
            m_environment.Run({"/usr/bin/python3", "-c", CONNECT_SCRIPT, in_connectionString});
        EXPECT_EQ(0, python.m_exitCode) << python.m_stderr;
        EXPECT_FALSE(Velmo::TestUtils::HasSanitizerReport(python.m_stderr)) << python.m_stderr;
        return python.m_stdout.empty() ? python.m_stderr
                                       : python.m_stdout.substr(0, python.m_stdout.size() - 1);
    }

    // Every log file the driver wrote into the test's folder.
    std::string ReadDriverLogs() const
    {
        std::string logs;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_environment.GetFolder()))
        {
            if (entry.is_regular_file() && (".log" == entry.path().extension()))
                logs += ReadText(entry.path().string());
        }
        return logs;
    }

    OdbcTestEnvironment m_environment{Velmo::TestUtils::ShippedDriver{}, {"LogLevel=6"}};
};

TEST_F(TrinoAuthenticationDMTest, EachWayOfSigningInConnectsAndEachRefusalIsReported)
{
    const std::string tlsKeys = ";SSL=1;CheckCertRevocation=0;UseSystemTrustStore=0;TrustedCerts=";
    struct Server
    {
        std::vector<std::string> m_arguments;
        VelmoTest::TrinoTestServer m_process;
    };
    Server tlsBasic{{"--auth", "basic", "--user", std::string("alice:") + PASSWORD, "--tls-cert",
                     Tls("good.pem"), "--tls-key", Tls("good.key")},
                    {}};
    Server otherName{{"--host", "127.0.0.2", "--tls-cert", Tls("good.pem"), "--tls-key", Tls("good.key")},
                     {}};
    Server bearer{{"--auth", "bearer", "--token", TOKEN}, {}};
    Server negotiate{{"--auth", "negotiate", "--keytab", Kdc("service.keytab")}, {}};
    const std::string plainLog = m_environment.GetFolder() + "/plain-server.log";
    Server plain{{"--log-file", plainLog}, {}};
    for (Server* server : {&tlsBasic, &otherName, &bearer, &negotiate, &plain})
        ASSERT_TRUE(server->m_process.Start(server->m_arguments));
    auto at = [](const Server& in_server, const std::string& in_host)
    {
        return std::string("DRIVER=") + OdbcTestEnvironment::SHIPPED_DRIVER + ";Host=" + in_host +
               ";Port=" + std::to_string(in_server.m_process.GetPort());
    };
    // With "UseProxy" in the connection string the shipped driver takes the proxy from its driver-wide
    // settings; without it, from the connection string.
    const std::string tinyproxyAt = "\nProxyHost=127.0.0.1\nProxyPort=" + ReadText(Tls("proxy.port")) +
                                    "\nProxyUID=" + ReadText(Tls("proxy.user"));
    const std::string tinyproxy = tinyproxyAt + "\nProxyPWD=" + ReadText(Tls("proxy.password")) + "\n";
    const std::string authproxyAt = "\nProxyHost=127.0.0.1\nProxyPort=" + ReadText(Tls("authproxy.port")) +
                                    "\nProxyUID=" + ReadText(Tls("authproxy.user")) + "\nProxyPWD=";
    const std::string authproxy = ";ProxyHost=127.0.0.1;ProxyPort=" + ReadText(Tls("authproxy.port")) +
                                  ";ProxyUID=" + ReadText(Tls("authproxy.user")) + ";ProxyPWD={" +
                                  ReadText(Tls("authproxy.password")) + "}";
    const std::string kerberos = ";AuthenticationType=Kerberos Authentication;KerberosUsername=alice";

    // kinit by keytab, for the libcurl path that uses the credential cache as it is.
    const ProcessResult kinit = m_environment.Run({"kinit", "-k", "-t", Kdc("alice.keytab"), "alice"});
    ASSERT_EQ(0, kinit.m_exitCode) << kinit.m_stderr;

    struct Case
    {
        const char* m_description;
        std::string m_connectionString;
        // What the outcome starts with; empty: any failure.
        const char* m_expected;
        // Lines added to the driver-wide settings for this case.
        std::string m_driverWide = {};
        // The fixture proxy's log and what it must gain: the connection's requests went through the proxy.
        std::string m_proxyLog = {};
        std::string m_proxySaw = {};
        // Whether every request the plain server logs carries the Via header of the proxy that forwarded it.
        bool m_isForwardedToPlain = false;
    };
    const std::string plainUrl = "http://127.0.0.1:" + std::to_string(plain.m_process.GetPort()) + "/";
    const Case cases[] = {
        {"no authentication", at(plain, "127.0.0.1") + ";UID=bob", "ok bob"},
        {"basic over TLS",
         at(tlsBasic, "localhost") + tlsKeys + Tls("root.pem") +
             ";AuthenticationType=LDAP Authentication;UID=alice;PWD=" + PASSWORD,
         "ok alice"},
        {"basic over TLS, a wrong password",
         at(tlsBasic, "localhost") + tlsKeys + Tls("root.pem") +
             ";AuthenticationType=LDAP Authentication;UID=alice;PWD=wrong",
         "28000 [28000] [Quintaris][Trino] (10124) Authentication failed."},
        {"a foreign CA",
         at(tlsBasic, "localhost") + tlsKeys + Tls("foreign-root.pem") +
             ";AuthenticationType=LDAP Authentication;UID=alice;PWD=" + PASSWORD,
         "HY000 [HY000] [Quintaris][DriverSupport] (11205) The TLS connection to the server failed: SSL "
         "certificate "
         "problem: unable to get local issuer certificate"},
        {"a name the certificate does not hold",
         at(otherName, "127.0.0.2") + tlsKeys + Tls("root.pem") + ";UID=bob",
         "HY000 [HY000] [Quintaris][DriverSupport] (11205) The TLS connection to the server failed: SSL: no "
         "alternative certificate subject name matches target host name '127.0.0.2'"},
        {"a name mismatch allowed",
         at(otherName, "127.0.0.2") + tlsKeys + Tls("root.pem") + ";AllowHostNameCNMismatch=1;UID=bob",
         "ok bob"},
        {"bearer", at(bearer, "127.0.0.1") + ";AuthenticationType=JWT Authentication;AccessToken=" + TOKEN,
         "ok None"},
        {"bearer, another token",
         at(bearer, "127.0.0.1") + ";AuthenticationType=JWT Authentication;AccessToken=x",
         "28000 [28000] [Quintaris][Trino] (10123) The access token is not valid."},
        {"negotiate through libcurl", at(negotiate, "localhost") + kerberos + ";UseGSSAPI=0",
         "ok alice@TEST.LOCAL"},
        {"negotiate through GSSAPI, kinit by keytab",
         at(negotiate, "localhost") + kerberos +
             ";UseGSSAPI=1;KinitType=Kinit with Keytab;KerberosKeytab=" + Kdc("alice.keytab"),
         "ok alice@TEST.LOCAL"},
        {"negotiate through GSSAPI, kinit by password",
         at(negotiate, "localhost") + kerberos +
             ";UseGSSAPI=1;KinitType=Kinit with Password;KerberosPassword=" + ReadText(Kdc("alice.password")),
         "ok alice@TEST.LOCAL"},
        {"tinyproxy with Basic auth", at(plain, "127.0.0.1") + ";UID=bob;UseProxy=1", "ok bob", tinyproxy,
         Tls("proxy.log"), plainUrl + "v1/statement", true},
        {"tinyproxy with Basic auth, UseProxy=0", at(plain, "127.0.0.1") + ";UID=bob;UseProxy=0", "ok bob",
         tinyproxy},
        // tinyproxy 1.11 answers a wrong password with 401 and closes the connection, resetting it when the
        // request's body is still unread, so the error varies: what counts is that the request went to the
        // proxy and failed, and nothing reached the server.
        {"tinyproxy with Basic auth, a wrong password", at(plain, "127.0.0.1") + ";UID=bob;UseProxy=1", "",
         tinyproxyAt + "\nProxyPWD=wrong\n", Tls("proxy.log"), plainUrl + "v1/statement"},
        {"the Basic-auth proxy, driver-wide, a wrong password",
         at(plain, "127.0.0.1") + ";UID=bob;UseProxy=1",
         "HY000 [HY000] [Quintaris][Trino] (10121) The server answered with HTTP status 407",
         authproxyAt + "wrong\n", Tls("authproxy.log"), "POST " + plainUrl + "v1/statement "},
        // The Basic-auth proxy tunnels (CONNECT) to the TLS server.
        {"a Basic-auth proxy, a password of any characters",
         at(tlsBasic, "localhost") + tlsKeys + Tls("root.pem") +
             ";AuthenticationType=LDAP Authentication;UID=alice;PWD=" + PASSWORD + authproxy,
         "ok alice",
         {},
         Tls("authproxy.log"),
         "CONNECT localhost:" + std::to_string(tlsBasic.m_process.GetPort()) + " "},
        {"a Basic-auth proxy, a wrong password",
         at(tlsBasic, "localhost") + tlsKeys + Tls("root.pem") +
             ";AuthenticationType=LDAP Authentication;UID=alice;PWD=" + PASSWORD +
             ";ProxyHost=127.0.0.1;ProxyPort=" + ReadText(Tls("authproxy.port")) +
             ";ProxyUID=alice;ProxyPWD=wrong",
         "HY000 [HY000] [Quintaris][Trino] (10119) The request to the server failed: CONNECT tunnel failed, "
         "response 407"},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.m_description);
        const std::string settingsPath =
            m_environment.GetFolder() + "/lib/" + OdbcTestEnvironment::SHIPPED_SETTINGS_FILE;
        const std::string settings = ReadText(settingsPath) + "\n";
        std::ofstream(settingsPath) << settings << row.m_driverWide;
        const std::size_t proxyLogSize = row.m_proxyLog.empty() ? 0 : ReadText(row.m_proxyLog).size();
        const std::size_t plainLogSize = ReadText(plainLog).size();
        const std::string outcome = Connect(row.m_connectionString);
        std::ofstream(settingsPath) << settings;
        if ('\0' == row.m_expected[0])
        {
            EXPECT_NE(0u, outcome.rfind("ok ", 0)) << outcome;
        }
        else
        {
            EXPECT_EQ(0u, outcome.rfind(row.m_expected, 0)) << outcome;
        }
        if (!row.m_proxyLog.empty())
        {
            const std::string seen = ReadFrom(row.m_proxyLog, proxyLogSize);
            EXPECT_TRUE(Contains(seen, row.m_proxySaw)) << row.m_proxySaw << " not in:\n" << seen;
        }
        const auto [forwarded, direct] = CountForwarded(ReadFrom(plainLog, plainLogSize));
        if (row.m_isForwardedToPlain)
        {
            EXPECT_LT(0u, forwarded);
            EXPECT_EQ(0u, direct);
        }
        else
        {
            EXPECT_EQ(0u, forwarded);
        }
    }

    // The trace-level log holds none of the secrets.
    const std::string logs = ReadDriverLogs();
    EXPECT_TRUE(Contains(logs, "TRACE")) << logs.substr(0, 2000);
    for (const std::string& secret :
         {std::string(PASSWORD), std::string(TOKEN), ReadText(Kdc("alice.password")),
          ReadText(Tls("proxy.password")), ReadText(Tls("authproxy.password"))})
        EXPECT_FALSE(Contains(logs, secret)) << secret;
}

// With UseProxy=1 the driver-wide proxy carries every request of the connection: the statements and their
// pages, the abandon of the pages left unread, the cancel of a held statement, and the sign-in's token poll
// (only the sign-in page, which the browser opens, goes its own way). The server's log shows each request
// with tinyproxy's Via header, and tinyproxy's log shows the requests.
// A client certificate the server refuses is reported with the server's reason, not as a problem of the TLS
// version: under TLS 1.2 the handshake fails on the server's alert (a certificate of another CA: "unknown
// ca"), or, for an expired certificate, on what libcurl reports as a failed verification while the server's
// own certificate passed; under TLS 1.3 the refusal comes with the first answer.
TEST_F(TrinoAuthenticationDMTest, ARefusedClientCertificateIsReportedWithTheServersReason)
{
    const auto connect = [this](const std::string& in_server, const std::string& in_client)
    {
        return Connect(std::string("DRIVER=") + OdbcTestEnvironment::SHIPPED_DRIVER +
                       ";Host=localhost;Port=" + ReadText(Tls(in_server + ".port")) +
                       ";SSL=1;CheckCertRevocation=0;UseSystemTrustStore=0;TrustedCerts=" + Tls("root.pem") +
                       ";TwoWaySSL=1;ClientCert=" + Tls(in_client + ".pem") +
                       ";ClientPrivateKey=" + Tls(in_client + ".key") + ";UID=bob");
    };
    const struct
    {
        const char* m_server;
        const char* m_client;
        const char* m_start;
        const char* m_reason;
    } cases[] = {
        {"twoway12", "foreign-client",
         "HY000 [HY000] [Quintaris][DriverSupport] (11205) The TLS connection to the server failed: ",
         "tlsv1 alert unknown ca"},
        {"twoway12", "expired-client",
         "HY000 [HY000] [Quintaris][DriverSupport] (11207) The server refused the client certificate named "
         "by "
         "ClientCert, which may have expired: ",
         "SSL certificate verification failed"},
        {"twoway", "foreign-client",
         "HY000 [HY000] [Quintaris][Trino] (10119) The request to the server failed: ",
         "tlsv1 alert unknown ca"},
        {"twoway", "expired-client",
         "HY000 [HY000] [Quintaris][Trino] (10119) The request to the server failed: ",
         "alert certificate expired"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_server) + " " + c.m_client);
        const std::string outcome = connect(c.m_server, c.m_client);
        EXPECT_EQ(0u, outcome.rfind(c.m_start, 0)) << outcome;
        EXPECT_TRUE(Contains(outcome, c.m_reason)) << outcome;
        EXPECT_FALSE(Contains(outcome, "TLS 1.2 or later")) << outcome;
    }
}

TEST_F(TrinoAuthenticationDMTest, TheDriverWideProxyCarriesEveryRequestOfTheConnection)
{
    const std::string serverLog = m_environment.GetFolder() + "/oidc-server.log";
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start({"--auth", "oidc", "--rows-per-page", "1", "--log-file", serverLog}));
    const std::string settingsPath =
        m_environment.GetFolder() + "/lib/" + OdbcTestEnvironment::SHIPPED_SETTINGS_FILE;
    std::ofstream(settingsPath, std::ios::app)
        << "\nBrowserOpener=" << VELMO_TEST_DATA_DIR
        << "/Oidc/fake_browser.py\nProxyHost=127.0.0.1\nProxyPort=" << ReadText(Tls("proxy.port"))
        << "\nProxyUID=" << ReadText(Tls("proxy.user")) << "\nProxyPWD=" << ReadText(Tls("proxy.password"))
        << "\n";
    const std::size_t proxyLogSize = ReadText(Tls("proxy.log")).size();
    const std::string connection = std::string("DRIVER=") + OdbcTestEnvironment::SHIPPED_DRIVER +
                                   ";Host=127.0.0.1;Port=" + std::to_string(server.GetPort()) +
                                   ";UID=alice;AuthenticationType=OIDC Authentication;UseProxy=1";
    const ProcessResult python = m_environment.Run({"/usr/bin/python3", "-c", R"PY(
import json, sys, threading, urllib.request, pyodbc
def configure(settings):
    request = urllib.request.Request(sys.argv[2] + '/_test/config', data=json.dumps(settings).encode(),
                                     method='POST')
    urllib.request.build_opener(urllib.request.ProxyHandler({})).open(request).close()
c = pyodbc.connect(sys.argv[1], autocommit=True)
cursor = c.cursor()
cursor.execute('SELECT n FROM memory.default.numbers')
print('first', cursor.fetchone()[0] is not None)
cursor.close()
cursor = c.cursor()
configure({'queued_pages': 1, 'hold': 20})
timer = threading.Timer(1.0, cursor.cancel)
timer.start()
try:
    cursor.execute('SELECT 1')
    print('no cancel')
except pyodbc.Error as error:
    print(error.args[0])
timer.join()
configure({'queued_pages': 0, 'hold': 0})
c.close()
)PY",
                                                    connection, "http://" + server.GetHostAndPort()});
    EXPECT_EQ(0, python.m_exitCode) << python.m_stdout << python.m_stderr;
    EXPECT_FALSE(Velmo::TestUtils::HasSanitizerReport(python.m_stderr)) << python.m_stderr;
    EXPECT_EQ("first True\nHY008\n", python.m_stdout) << python.m_stderr;

    // Every request but the browser's went through the proxy, and each kind of request was there.
    std::istringstream lines(ReadText(serverLog));
    std::size_t statements = 0, pages = 0, abandons = 0, cancels = 0, polls = 0;
    for (std::string line; std::getline(lines, line);)
    {
        if (Contains(line, "\"path\": \"/oauth2/login/"))
            continue;
        EXPECT_TRUE(Contains(line, "[\"Via\", \"")) << line;
        statements += Contains(line, "\"method\": \"POST\", \"path\": \"/v1/statement\"") ? 1 : 0;
        pages += Contains(line, "\"method\": \"GET\", \"path\": \"/v1/statement/") ? 1 : 0;
        abandons += Contains(line, "\"method\": \"DELETE\", \"path\": \"/v1/statement/") ? 1 : 0;
        cancels += Contains(line, "\"method\": \"DELETE\", \"path\": \"/v1/query/") ? 1 : 0;
        polls += Contains(line, "\"path\": \"/oauth2/token/") ? 1 : 0;
    }
    EXPECT_LT(0u, statements);
    EXPECT_LT(0u, pages);
    EXPECT_LT(0u, abandons);
    EXPECT_LT(0u, cancels);
    EXPECT_LT(0u, polls);
    const std::string seen = ReadFrom(Tls("proxy.log"), proxyLogSize);
    const std::string url = "http://" + server.GetHostAndPort();
    for (const std::string& request :
         {"POST " + url + "/v1/statement ", "DELETE " + url + "/v1/query/", "GET " + url + "/oauth2/token/"})
        EXPECT_TRUE(Contains(seen, request)) << request << " not in:\n" << seen;
}

// SSL=1 with no other TLS setting: the driver's folder holds no certificates file, so the system's trust
// store (OpenSSL's default paths, as SSL_CERT_FILE and SSL_CERT_DIR name them) decides; a file the settings
// name still has to be there.
TEST_F(TrinoAuthenticationDMTest, TlsWithTheDefaultSettingsTrustsTheSystemsCertificates)
{
    ASSERT_FALSE(std::filesystem::exists(m_environment.GetFolder() + "/lib/cacerts.pem"));
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start({"--tls-cert", Tls("good.pem"), "--tls-key", Tls("good.key")}));
    const std::string connection = std::string("DRIVER=") + OdbcTestEnvironment::SHIPPED_DRIVER +
                                   ";Host=localhost;Port=" + std::to_string(server.GetPort()) +
                                   ";UID=bob;SSL=1";
    // A folder of hashed certificate names (openssl rehash) holding the root alone.
    const std::string folder = m_environment.GetFolder() + "/certs";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(Tls("root.pem"), folder + "/root.pem");
    const ProcessResult rehash = m_environment.Run({"openssl", "rehash", folder});
    ASSERT_EQ(0, rehash.m_exitCode) << rehash.m_stderr;
    const auto setOrUnset = [](const char* in_name, const std::string& in_value)
    {
        if (in_value.empty())
            ::unsetenv(in_name);
        else
            ::setenv(in_name, in_value.c_str(), 1);
    };

    struct Case
    {
        const char* m_description;
        std::string m_certFile; // empty: unset
        std::string m_certDir;  // empty: unset
        std::string m_extra;
        const char* m_expected;
    };
    const std::string refused =
        "HY000 [HY000] [Quintaris][DriverSupport] (11205) The TLS connection to the "
        "server failed: SSL certificate problem: unable to get local issuer certificate";
    const Case cases[] = {
        {"the root as the system's bundle", Tls("root.pem"), "", "", "ok bob"},
        {"the root in the system's certificate folder", "", folder, "", "ok bob"},
        {"a foreign root as the system's bundle", Tls("foreign-root.pem"), "", "", refused.c_str()},
        {"the system's own bundle", "", "", "", refused.c_str()},
        {"a certificates file named that is not there", Tls("root.pem"), "",
         ";TrustedCerts=" + m_environment.GetFolder() + "/absent.pem",
         "HY000 [HY000] [Quintaris][DriverSupport] (11202) The trusted certificates file could not be "
         "loaded."},
        {"a certificates file named", Tls("foreign-root.pem"), "", ";TrustedCerts=" + Tls("root.pem"),
         "ok bob"},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.m_description);
        setOrUnset("SSL_CERT_FILE", row.m_certFile);
        setOrUnset("SSL_CERT_DIR", row.m_certDir);
        const std::string outcome = Connect(connection + row.m_extra);
        EXPECT_EQ(0u, outcome.rfind(row.m_expected, 0)) << outcome;
    }
    setOrUnset("SSL_CERT_FILE", "");
    setOrUnset("SSL_CERT_DIR", "");
}
} // namespace
} // namespace TrinoAuthenticationDMTestFile
