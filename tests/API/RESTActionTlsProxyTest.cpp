// The HTTP transport over TLS and through proxies, against the test server serving the TLS fixture's leaf
// and the fixture's Basic-auth proxy.

#include "API/ZeduzoDOV.h"
#include "Core/PRConnectionSettings.h"
#include "DriverSupport/TlsTestUtils.h"
#include "Support/Exceptions/ErrorException.h"
#include "TestUtils/TrinoRequestLog.h"
#include "TestUtils/TrinoTestServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <thread>

namespace RESTActionTlsProxyTestFile
{
namespace
{
using Velmo::DriverSupport::Proxy;
using Velmo::Ravori::PRConnectionSettings;
using Velmo::Ravori::ZeduzoDOV;
using Velmo::Support::ErrorException;
namespace TlsTest = Velmo::DriverSupport::TlsTest;

struct TlsSettings
{
    std::mutex m_capabilitiesLock;
    PRConnectionSettings m_record{&m_capabilitiesLock};

    TlsSettings(const std::string& in_host, int in_port)
    {
        m_record.m_host = in_host;
        m_record.m_hostAndPort = in_host + ":" + std::to_string(in_port);
        m_record.m_xRavoriUser = "alice";
        m_record.m_timezoneID = "UTC";
        m_record.m_userAgent = "Quintaris ODBC (test)";
    }
};

class RESTActionTlsTest : public TlsTest::TlsFixture
{
};

TEST_F(RESTActionTlsTest, TheServerIsVerifiedAgainstTheTrustedCertificatesAndItsName)
{
    struct Case
    {
        const char* m_description;
        const char* m_listen;
        const char* m_trusted;
        bool m_allowMismatch;
        bool m_isAccepted;
    };
    const Case cases[] = {
        {"the fixture's root", "127.0.0.1", "root.pem", false, true},
        {"a foreign root", "127.0.0.1", "foreign-root.pem", false, false},
        {"another name", "127.0.0.2", "root.pem", false, false},
        {"another name, allowed", "127.0.0.2", "root.pem", true, true},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.m_description);
        VelmoTest::TrinoTestServer server;
        ASSERT_TRUE(server.Start({"--host", row.m_listen, "--tls-cert", TlsTest::File("good.pem"),
                                  "--tls-key", TlsTest::File("good.key")}));
        TlsSettings settings(row.m_listen, server.GetPort());
        settings.m_record.m_sslSettings.m_ssl = true;
        settings.m_record.m_sslSettings.m_useSystemTrustStore = false;
        settings.m_record.m_sslSettings.m_checkCertRevocation = false;
        settings.m_record.m_sslSettings.m_trustedCertsPath = TlsTest::File(row.m_trusted);
        settings.m_record.m_sslSettings.m_allowHostNameCNMismatch = row.m_allowMismatch;
        ZeduzoDOV client(nullptr, &settings.m_record, nullptr);
        std::string answer;
        try
        {
            EXPECT_EQ(200, client.Execute("SELECT 1", answer, nullptr));
            EXPECT_TRUE(row.m_isAccepted);
        }
        catch (const ErrorException& e)
        {
            EXPECT_FALSE(row.m_isAccepted) << e.GetMessageKeyOrText().GetAsUTF8();
        }
    }
}

TEST_F(RESTActionTlsTest, TwoTransportsOfOneConnectionHandshakeAtTheSameTime)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(
        server.Start({"--tls-cert", TlsTest::File("good.pem"), "--tls-key", TlsTest::File("good.key")}));
    TlsSettings settings("127.0.0.1", server.GetPort());
    settings.m_record.m_sslSettings.m_ssl = true;
    settings.m_record.m_sslSettings.m_checkCertRevocation = false;
    settings.m_record.m_sslSettings.m_trustedCertsPath = TlsTest::File("root.pem");
    // The connection's share: TLS sessions and connections of all its transports, under its locks.
    static std::mutex locks[CURL_LOCK_DATA_LAST];
    CURLSH* share = curl_share_init();
    curl_share_setopt(
        share, CURLSHOPT_LOCKFUNC,
        +[](CURL*, curl_lock_data in_data, curl_lock_access, void*) { locks[in_data].lock(); });
    curl_share_setopt(
        share, CURLSHOPT_UNLOCKFUNC, +[](CURL*, curl_lock_data in_data, void*) { locks[in_data].unlock(); });
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    bool results[4] = {};
    std::vector<std::thread> threads;
    for (bool& result : results)
    {
        threads.emplace_back(
            [&settings, &result, share]
            {
                for (int i = 0; i < 3; ++i)
                {
                    ZeduzoDOV client(nullptr, &settings.m_record, nullptr, share);
                    result = client.RetrieveServerInfo();
                    if (!result)
                        return;
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    curl_share_cleanup(share);
    for (const bool result : results)
        EXPECT_TRUE(result);
}

TEST_F(RESTActionTlsTest, TheBasicAuthProxyPassesWrongCredentialsAre407AndTheEnvironmentIsNotUsed)
{
    VelmoTest::TrinoTestServer server;
    ASSERT_TRUE(server.Start());
    TlsSettings settings("127.0.0.1", server.GetPort());
    std::string answer;

    settings.m_record.m_proxySettings = TlsTest::TinyProxy(true);
    {
        ZeduzoDOV client(nullptr, &settings.m_record, nullptr);
        EXPECT_EQ(200, client.Execute("SELECT 1", answer, nullptr));
    }
    const Velmo::Support::SharedPtr<Proxy> refusing[] = {
        TlsTest::TinyProxy(false), new Proxy("127.0.0.1", TlsTest::Port("authproxy"), {"alice", "wrong"})};
    for (const Velmo::Support::SharedPtr<Proxy>& proxy : refusing)
    {
        settings.m_record.m_proxySettings = proxy;
        try
        {
            ZeduzoDOV client(nullptr, &settings.m_record, nullptr);
            client.GetNext(settings.m_record.m_hostAndPort + "/v1/info", answer, nullptr);
            ADD_FAILURE() << "the proxy let the request through";
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ("PRHttpErr", e.GetMessageKeyOrText().GetAsUTF8());
            ASSERT_FALSE(e.GetMessageParams().empty());
            EXPECT_EQ("407", e.GetMessageParams()[0].GetAsUTF8());
        }
    }

    // No proxy in the settings: an environment proxy (here one that does not exist) is not used.
    settings.m_record.m_proxySettings = nullptr;
    setenv("http_proxy", "http://127.0.0.1:1", 1);
    setenv("https_proxy", "http://127.0.0.1:1", 1);
    {
        ZeduzoDOV client(nullptr, &settings.m_record, nullptr);
        EXPECT_EQ(200, client.Execute("SELECT 1", answer, nullptr));
    }
    unsetenv("http_proxy");
    unsetenv("https_proxy");
}
} // namespace
} // namespace RESTActionTlsProxyTestFile
