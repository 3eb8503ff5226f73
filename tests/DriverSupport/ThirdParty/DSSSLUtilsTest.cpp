// TLS verification against the local CA of the TLS fixture: the three trust models, revocation through
// downloaded CRLs, the minimum TLS version, two-way TLS, and the CRL downloads themselves.

#include "DriverSupport/TlsTestUtils.h"
#include "DriverSupport/ThirdParty/DSSSLTrustStore.h"
#include "Support/PlatformAbstraction/Registry/RegistryTestUtils.h"

#include <openssl/evp.h>
#include <openssl/x509_vfy.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace Velmo::DriverSupport::DSSSLUtilsTestFile
{
namespace
{
using Support::FileTest::CatchDiagnostic;
using Support::FileTest::RecordingLogger;
using Support::RegistryTest::EnvironmentGuard;
using namespace TlsTest;

enum Model
{
    FILE_MODEL,
    SYSTEM_STORE_MODEL,
    CHAIN_MODEL
};

DSSSLSettings SettingsOf(Model in_model)
{
    DSSSLSettings settings;
    settings.m_ssl = true;
    settings.m_trustedCertsPath = File("root.pem");
    settings.m_useSystemTrustStore = (FILE_MODEL != in_model);
    settings.m_useWincrypt = (CHAIN_MODEL == in_model);
    settings.m_checkCertRevocation = (FILE_MODEL != in_model);
    return settings;
}

std::string VerifyErrorText(int in_error)
{
    return X509_verify_cert_error_string(in_error);
}

// How many lines of the proxy's log hold the text.
std::size_t CountInLog(const std::string& in_log, const std::string& in_text)
{
    std::size_t count = 0;
    const std::string log = Text(in_log);
    for (std::size_t at = log.find(in_text); std::string::npos != at; at = log.find(in_text, at + 1))
        ++count;
    return count;
}

// Basic credentials as libcurl sends them.
std::string BasicCredentials(const std::string& in_user, const std::string& in_password)
{
    const std::string plain = in_user + ":" + in_password;
    std::string encoded(4 * ((plain.size() + 2) / 3) + 1, '\0');
    const int length =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()),
                        reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()));
    encoded.resize(static_cast<std::size_t>(length));
    return encoded;
}

using DSSSLUtilsTest = TlsFixture;

TEST_F(DSSSLUtilsTest, ProtocolOptionsOfTheMinimum)
{
    EXPECT_EQ(0x2000000u, DSSSLUtils::GetSslOptionsForMinTls(DS_MIN_TLS_1_0));
    EXPECT_EQ(0x6000000u, DSSSLUtils::GetSslOptionsForMinTls(DS_MIN_TLS_1_1));
    EXPECT_EQ(0x16000000u, DSSSLUtils::GetSslOptionsForMinTls(DS_MIN_TLS_1_2));
}

TEST_F(DSSSLUtilsTest, TrustModels)
{
    // The system store is the test root, and nothing else.
    const Support::FileTest::TempDir emptyDir;
    const EnvironmentGuard certFile("SSL_CERT_FILE", File("root.pem").c_str());
    const EnvironmentGuard certDir("SSL_CERT_DIR", emptyDir.Path().c_str());

    struct Case
    {
        const char* m_name;
        const char* m_server;
        Model m_model;
        std::function<void(DSSSLSettings&)> m_change;
        // Null: the GET succeeds.
        const char* m_key;
        std::string m_param;
    };
    const auto none = [](DSSSLSettings&) {};
    const auto allowSelfSigned = [](DSSSLSettings& s) { s.m_allowSelfSignedServerCert = true; };
    const auto acceptUndetermined = [](DSSSLSettings& s) { s.m_acceptUndeterminedRevocation = true; };
    const auto absentDefault = [](DSSSLSettings& s)
    {
        s.m_trustedCertsPath = File("absent.pem");
        s.m_isTrustedCertsPathDefault = true;
        s.m_checkCertRevocation = true;
    };
    const Case cases[] = {
        {"file, good", "good", FILE_MODEL, none, nullptr, ""},
        {"file, self-signed", "selfsigned", FILE_MODEL, none, "DSSslErrorMessage",
         VerifyErrorText(X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT)},
        {"file, self-signed allowed", "selfsigned", FILE_MODEL, allowSelfSigned, nullptr, ""},
        {"file, expired", "expired", FILE_MODEL, none, "DSSslErrorMessage",
         VerifyErrorText(X509_V_ERR_CERT_HAS_EXPIRED)},
        {"file, foreign CA", "good", FILE_MODEL,
         [](DSSSLSettings& s) { s.m_trustedCertsPath = File("foreign-root.pem"); }, "DSSslErrorMessage",
         VerifyErrorText(X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY)},
        {"file, missing file", "good", FILE_MODEL,
         [](DSSSLSettings& s) { s.m_trustedCertsPath = File("absent.pem"); }, "DSCaCertsFileLoadError", ""},
        // The default file of the driver's folder is absent: the system store stands in for it, checked as
        // the file would be (no revocation).
        {"file by default, absent, good", "good", FILE_MODEL, absentDefault, nullptr, ""},
        {"file by default, absent, revoked is not checked", "revoked", FILE_MODEL, absentDefault, nullptr,
         ""},
        {"file by default, absent, self-signed", "selfsigned", FILE_MODEL, absentDefault, "DSSslErrorMessage",
         VerifyErrorText(X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT)},
        {"file by default, present", "good", FILE_MODEL,
         [](DSSSLSettings& s)
         {
             s.m_trustedCertsPath = File("foreign-root.pem");
             s.m_isTrustedCertsPathDefault = true;
         },
         "DSSslErrorMessage", VerifyErrorText(X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY)},
        {"system store, good", "good", SYSTEM_STORE_MODEL, none, nullptr, ""},
        {"system store, revoked", "revoked", SYSTEM_STORE_MODEL, none, "DSSslErrorMessage",
         VerifyErrorText(X509_V_ERR_CERT_REVOKED)},
        {"system store, CRL 404", "crl404", SYSTEM_STORE_MODEL, none, "DSSslErrorMessage",
         VerifyErrorText(X509_V_ERR_UNABLE_TO_GET_CRL)},
        {"system store, CRL 404 accepted", "crl404", SYSTEM_STORE_MODEL, acceptUndetermined, nullptr, ""},
        {"system store, revocation unchecked", "revoked", SYSTEM_STORE_MODEL,
         [](DSSSLSettings& s) { s.m_checkCertRevocation = false; }, nullptr, ""},
        {"chain, good", "good", CHAIN_MODEL, none, nullptr, ""},
        {"chain, revoked", "revoked", CHAIN_MODEL, none, "DSSslErrorMessage",
         DSCURLSSLUtils::BuildTrustStatusMessage(0x4)},
        {"chain, expired", "expired", CHAIN_MODEL, none, "DSSslErrorMessage",
         DSCURLSSLUtils::BuildTrustStatusMessage(0x1)},
        {"chain, self-signed allowed is still an untrusted root", "selfsigned", CHAIN_MODEL, allowSelfSigned,
         "DSSslErrorMessage", DSCURLSSLUtils::BuildTrustStatusMessage(0x20)},
        {"chain, self-signed allowed checks no revocation", "revoked", CHAIN_MODEL, allowSelfSigned, nullptr,
         ""},
        {"chain, CRL 404 is not accepted", "crl404", CHAIN_MODEL, acceptUndetermined, "DSSslErrorMessage",
         DSCURLSSLUtils::BuildTrustStatusMessage(0x40)},
        {"minimum TLS 1.2 against TLS 1.1", "tls11", FILE_MODEL, none, "DSSslConnectErrorLowerThanMinTls",
         "TLS 1.2"},
        // A client certificate the server refuses in a TLS 1.2 handshake: the server's reason, not the
        // minimum version; an expired one, which libcurl reports as a failed verification, as refused.
        {"two-way TLS 1.2, a client certificate of another CA", "twoway12", FILE_MODEL,
         [](DSSSLSettings& s)
         {
             s.m_twoWaySsl = true;
             s.m_clientCertPath = File("foreign-client.pem");
             s.m_clientPrivateKeyPath = File("foreign-client.key");
         },
         "DSSLError", "tlsv1 alert unknown ca"},
        {"two-way TLS 1.2, an expired client certificate", "twoway12", FILE_MODEL,
         [](DSSSLSettings& s)
         {
             s.m_twoWaySsl = true;
             s.m_clientCertPath = File("expired-client.pem");
             s.m_clientPrivateKeyPath = File("expired-client.key");
         },
         "DSSslClientCertRefusedError", "SSL certificate verification failed"},
        {"two-way TLS", "twoway", FILE_MODEL,
         [](DSSSLSettings& s)
         {
             s.m_twoWaySsl = true;
             s.m_clientCertPath = File("client.pem");
             s.m_clientPrivateKeyPath = File("client.key");
             s.m_clientPrivateKeyPassword = Text("client.password");
         },
         nullptr, ""},
        {"two-way TLS, wrong key password", "twoway", FILE_MODEL,
         [](DSSSLSettings& s)
         {
             s.m_twoWaySsl = true;
             s.m_clientCertPath = File("client.pem");
             s.m_clientPrivateKeyPath = File("client.key");
             s.m_clientPrivateKeyPassword = "wrong";
         },
         "DSClientCertOrKeyFileLoadError", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        RecordingLogger logger(Support::LOG_INFO);
        DSSSLSettings settings = SettingsOf(c.m_model);
        settings.m_logger = &logger;
        c.m_change(settings);
        GetOptions options;
        options.m_ssl = &settings;
        if (nullptr == c.m_key)
        {
            EXPECT_NO_THROW(EXPECT_EQ(200, Get(HttpsUrl(c.m_server), options)));
            continue;
        }
        const auto failure = CatchDiagnostic([&] { Get(HttpsUrl(c.m_server), options); });
        EXPECT_EQ(c.m_key, failure.m_key);
        if (c.m_param.empty())
        {
            EXPECT_TRUE(failure.m_params.empty());
            continue;
        }
        // The first parameter is the expected text (libcurl's, from OpenSSL, holds it); a version failure
        // adds libcurl's reason.
        ASSERT_FALSE(failure.m_params.empty());
        if (std::string("DSSLError") == c.m_key)
            EXPECT_NE(std::string::npos, failure.m_params.front().find(c.m_param))
                << failure.m_params.front();
        else
            EXPECT_EQ(c.m_param, failure.m_params.front());
        if (std::string("DSSslConnectErrorLowerThanMinTls") == c.m_key)
        {
            ASSERT_EQ(2u, failure.m_params.size());
            EXPECT_NE(std::string::npos, failure.m_params[1].find("protocol")) << failure.m_params[1];
        }
    }
}

TEST_F(DSSSLUtilsTest, CrlsThroughTheCrlProxy)
{
    const Support::FileTest::TempDir emptyDir;
    const EnvironmentGuard certFile("SSL_CERT_FILE", File("root.pem").c_str());
    const EnvironmentGuard certDir("SSL_CERT_DIR", emptyDir.Path().c_str());
    const std::string crlRequest = "GET " + HttpUrl("/ca.crl") + " HTTP/1.1";

    struct Case
    {
        const char* m_name;
        bool m_withCredentials;
        const char* m_ignoreList;
        bool m_isAccepted;
        std::size_t m_proxiedCrlRequests;
    };
    const Case cases[] = {
        {"through the proxy", true, "", true, 1},
        {"the CRL server bypasses the proxy", true, "127.0.0.1", true, 0},
        {"the proxy refuses a download without credentials", false, "", false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        RecordingLogger logger(Support::LOG_INFO);
        DSSSLSettings settings = SettingsOf(SYSTEM_STORE_MODEL);
        settings.m_logger = &logger;
        settings.m_crlProxy = TinyProxy(c.m_withCredentials);
        settings.m_crlProxy->SetIgnoreList(c.m_ignoreList);
        GetOptions options;
        options.m_ssl = &settings;

        const std::size_t before = CountInLog("proxy.log", crlRequest);
        if (c.m_isAccepted)
        {
            EXPECT_NO_THROW(EXPECT_EQ(200, Get(HttpsUrl("good"), options)));
        }
        else
        {
            EXPECT_EQ(std::vector<std::string>{VerifyErrorText(X509_V_ERR_UNABLE_TO_GET_CRL)},
                      CatchDiagnostic([&] { Get(HttpsUrl("good"), options); }).m_params);
            EXPECT_EQ(1u,
                      logger.Count(Support::LOG_ERROR, "Failed to download CRL, the http response is: 407"));
        }
        EXPECT_EQ(before + c.m_proxiedCrlRequests, CountInLog("proxy.log", crlRequest));
        // The proxy's credentials never reach the log.
        for (const auto& line : logger.Lines())
            EXPECT_EQ(std::string::npos, line.m_message.find(Text("proxy.password"))) << line.m_message;
    }
}

TEST_F(DSSSLUtilsTest, CrlDownloads)
{
    // The environment's proxies are tinyproxy, which a download must not use unless told to.
    const std::string environmentProxy = "http://127.0.0.1:" + std::to_string(Port("proxy"));
    const EnvironmentGuard httpProxy("http_proxy", environmentProxy.c_str());
    const EnvironmentGuard httpProxyUpper("HTTP_PROXY", environmentProxy.c_str());
    const EnvironmentGuard allProxy("ALL_PROXY", environmentProxy.c_str());
    const std::string direct = "direct-" + std::to_string(::getpid());
    const Support::SharedPtr<Proxy> authProxy(
        new Proxy("127.0.0.1", Port("authproxy"), {Text("authproxy.user"), Text("authproxy.password")}));
    const Support::SharedPtr<Proxy> authProxyWithoutCredentials(
        new Proxy("127.0.0.1", Port("authproxy"), {}));

    struct Case
    {
        const char* m_name;
        std::string m_url;
        const Proxy* m_proxy;
        bool m_isDownloaded;
        // The one error line of a failed download starts so.
        std::string m_error;
        // ... or is so.
        bool m_isWholeLine = false;
    };
    const Case cases[] = {
        {"direct, the environment's proxies unused", HttpUrl("/ca.crl?" + direct), nullptr, true, ""},
        {"a password of \"@\", \":\", \"%\", \"/\" and \"#\"", HttpUrl("/ca.crl?special"), authProxy.Get(),
         true, ""},
        {"no credentials", HttpUrl("/ca.crl"), authProxyWithoutCredentials.Get(), false,
         "Failed to download CRL, the http response is: 407, detail: proxy credentials required\n" +
             std::string(DSSSLTrustStore::LOGGED_ERROR_BODY_BYTES - 27, '.'),
         true},
        {"404", HttpUrl("/missing.crl"), nullptr, false,
         "Failed to download CRL, the http response is: 404, detail: "},
        {"not a CRL", HttpUrl("/"), nullptr, false, ""},
        {"nobody there", "http://127.0.0.1:1/ca.crl", nullptr, false,
         "Failed to download CRL: failed to perform CURL GET. CURL error code: 7"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        RecordingLogger logger(Support::LOG_INFO);
        DSSSLSettings settings;
        settings.m_logger = &logger;
        settings.m_crlProxy = const_cast<Proxy*>(c.m_proxy);
        const X509CrlPtr crl = DSSSLTrustStore::Download_http_CRL_withproxy(c.m_url, 30, &settings);
        EXPECT_EQ(c.m_isDownloaded, nullptr != crl);
        const std::size_t errors = logger.Count(Support::LOG_ERROR, "");
        EXPECT_EQ(c.m_error.empty() ? 0u : 1u, errors);
        if (!c.m_error.empty() && (1 == errors))
        {
            const std::string& line = logger.Lines().back().m_message;
            if (c.m_isWholeLine)
                EXPECT_EQ(c.m_error, line);
            else
                EXPECT_EQ(0u, line.rfind(c.m_error, 0)) << line;
        }
    }
    EXPECT_EQ(0u, CountInLog("proxy.log", direct));
    EXPECT_EQ(1u, CountInLog("authproxy.log", HttpUrl("/ca.crl?special")));
}

long PeakKilobytes()
{
    struct rusage usage = {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A CRL server that announces more than a CRL may hold (a file four times the bound, served by the fixture's
// CRL server) fails the download with one clear error naming the URL before the body comes.
TEST_F(DSSSLUtilsTest, AnOversizedCrlFailsTheDownloadWithMemoryBounded)
{
    const std::string name = "oversized-" + std::to_string(::getpid()) + ".crl";
    const std::filesystem::path file = std::filesystem::path(TlsTest::Dir()) / "crl" / name;
    std::ofstream(file).close();
    std::filesystem::resize_file(file, 4 * DSSSLTrustStore::MAX_CRL_BYTES);
    struct Remove
    {
        std::filesystem::path m_file;
        ~Remove()
        {
            std::error_code ignored;
            std::filesystem::remove(m_file, ignored);
        }
    } remove{file};

    const long before = PeakKilobytes();
    RecordingLogger logger(Support::LOG_INFO);
    DSSSLSettings settings;
    settings.m_logger = &logger;
    const std::string url = HttpUrl("/" + name);
    EXPECT_EQ(nullptr, DSSSLTrustStore::Download_http_CRL_withproxy(url, 30, &settings));
    ASSERT_EQ(1u, logger.Count(Support::LOG_ERROR, ""));
    EXPECT_EQ("Failed to download CRL from " + url + ": the answer is larger than " +
                  std::to_string(DSSSLTrustStore::MAX_CRL_BYTES) + " bytes, more than a CRL may hold.",
              logger.Lines().back().m_message);
    EXPECT_LT(PeakKilobytes() - before, static_cast<long>(DSSSLTrustStore::MAX_CRL_BYTES / 1024));
}

// A loopback HTTP peer that answers one request with in_bytes zeros and no length, the end of the connection
// ending the body, as a hostile CRL server may; it counts what it could send before the client went.
class UnannouncedBodyServer
{
  public:
    explicit UnannouncedBodyServer(std::size_t in_bytes)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if ((m_listener < 0) || (0 != ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size)) ||
            (0 != ::listen(m_listener, 1)) ||
            (0 != ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size)))
            throw std::runtime_error("no loopback listener");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this, in_bytes] { Serve(in_bytes); });
    }
    ~UnannouncedBodyServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    std::uint16_t Port() const { return m_port; }
    std::size_t Sent() const { return m_sent.load(); }

  private:
    void Serve(std::size_t in_bytes)
    {
        const int peer = ::accept(m_listener, nullptr, nullptr);
        if (peer < 0)
            return;
        char request[4096];
        (void)::recv(peer, request, sizeof(request), 0);
        static constexpr char HEADER[] = "HTTP/1.1 200 OK\r\nContent-Type: application/pkix-crl\r\n"
                                         "Connection: close\r\n\r\n";
        const std::vector<char> chunk(1 << 16, 0);
        if (::send(peer, HEADER, sizeof(HEADER) - 1, MSG_NOSIGNAL) > 0)
        {
            while (m_sent.load() < in_bytes)
            {
                const ssize_t count = ::send(peer, chunk.data(),
                                             std::min(chunk.size(), in_bytes - m_sent.load()), MSG_NOSIGNAL);
                if (count <= 0)
                    break;
                m_sent += static_cast<std::size_t>(count);
            }
        }
        ::close(peer);
    }

    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::atomic<std::size_t> m_sent{0};
    std::thread m_thread;
};

// Without a length announced, the download stops once the answer passes the bound: the same error, and
// neither the client's memory nor what the server could send comes near the whole answer.
TEST_F(DSSSLUtilsTest, AnUnannouncedOversizedCrlIsCutOffAtTheBound)
{
    const std::size_t whole = 4 * DSSSLTrustStore::MAX_CRL_BYTES;
    std::string url;
    RecordingLogger logger(Support::LOG_INFO);
    const long before = PeakKilobytes();
    std::size_t sent = 0;
    {
        UnannouncedBodyServer server(whole);
        url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/endless.crl";
        DSSSLSettings settings;
        settings.m_logger = &logger;
        EXPECT_EQ(nullptr, DSSSLTrustStore::Download_http_CRL_withproxy(url, 30, &settings));
        sent = server.Sent();
    }
    ASSERT_EQ(1u, logger.Count(Support::LOG_ERROR, ""));
    EXPECT_EQ("Failed to download CRL from " + url + ": the answer is larger than " +
                  std::to_string(DSSSLTrustStore::MAX_CRL_BYTES) + " bytes, more than a CRL may hold.",
              logger.Lines().back().m_message);
    EXPECT_LT(sent, whole / 2);
    // The body up to the bound, with the growth of its buffer (kept a while by the address sanitizer): under
    // five times the bound, where the whole answer would need six (four, and the half-size buffer it grew
    // from).
    EXPECT_LT(PeakKilobytes() - before, static_cast<long>(5 * DSSSLTrustStore::MAX_CRL_BYTES / 1024));
}

TEST_F(DSSSLUtilsTest, OnlyTheFirstHttpDistributionPointIsTried)
{
    struct Case
    {
        std::string m_points;
        bool m_isDownloaded;
    };
    const Case cases[] = {
        {"URI:ldap://127.0.0.1/cn=crl,URI:" + HttpUrl("/ca.crl"), true},
        {"URI:" + HttpUrl("/missing.crl") + ",URI:" + HttpUrl("/ca.crl"), false},
        {"URI:ldap://127.0.0.1/cn=crl", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_points);
        X509_EXTENSION* const extension =
            X509V3_EXT_conf_nid(nullptr, nullptr, NID_crl_distribution_points, c.m_points.c_str());
        ASSERT_NE(nullptr, extension);
        STACK_OF(DIST_POINT)* const points = static_cast<STACK_OF(DIST_POINT)*>(X509V3_EXT_d2i(extension));
        X509_EXTENSION_free(extension);
        ASSERT_NE(nullptr, points);
        DSSSLSettings settings;
        EXPECT_EQ(c.m_isDownloaded, nullptr != DSSSLTrustStore::load_crl_crldp(points, &settings));
        sk_DIST_POINT_pop_free(points, DIST_POINT_free);
    }
}

TEST_F(DSSSLUtilsTest, ATraceThroughTheBasicAuthProxyHoldsNoCredential)
{
    RecordingLogger logger(Support::LOG_TRACE);
    const std::set<std::string> sensitive = {"X-Token"};
    DSCURLDebugData debugData{&logger, &sensitive, false};
    DSSSLSettings settings = SettingsOf(FILE_MODEL);
    const Support::SharedPtr<Proxy> proxy = TinyProxy(true);
    GetOptions options;
    options.m_ssl = &settings;
    options.m_proxy = proxy.Get();
    options.m_user = "alice";
    options.m_password = "server-Secret-7";
    options.m_debugData = &debugData;
    EXPECT_EQ(200, Get(HttpsUrl("good"), options));

    const std::string secrets[] = {
        Text("proxy.password"),
        options.m_password,
        BasicCredentials(Text("proxy.user"), Text("proxy.password")),
        BasicCredentials(options.m_user, options.m_password),
    };
    std::size_t sslPieces = 0;
    bool sawProxyAuthorization = false;
    bool sawAuthorization = false;
    const auto& lines = logger.Lines();
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        const std::string& message = lines[i].m_message;
        for (const std::string& secret : secrets)
            EXPECT_EQ(std::string::npos, message.find(secret)) << message;
        sawProxyAuthorization =
            sawProxyAuthorization || (std::string::npos != message.find("Proxy-Authorization: **********"));
        sawAuthorization =
            sawAuthorization || (std::string::npos != message.find("\nAuthorization: **********"));
        if ((0 == message.rfind("Info type: CURLINFO_SSL_DATA", 0)) && (i + 1 < lines.size()))
        {
            ++sslPieces;
            EXPECT_EQ(0u, lines[i + 1].m_message.rfind("Byte size: \n", 0)) << lines[i + 1].m_message;
        }
    }
    EXPECT_TRUE(sawProxyAuthorization);
    EXPECT_TRUE(sawAuthorization);
    EXPECT_LT(0u, sslPieces);
}
} // namespace
} // namespace Velmo::DriverSupport::DSSSLUtilsTestFile
