#pragma once
// The TLS fixture of the tests (tests/fixtures/tls): its files, servers and proxies, and a libcurl GET that
// sets a handle up as the transport does (TLS from DSSSLSettings through SslCtxFunction, the proxy as host,
// port, user and password, no proxy at all when there is none) and reports a failure as the transport does
// (the driver's TLS error first).

#include "DriverSupport/Core/DSSSLSettings.h"
#include "DriverSupport/Proxy/Proxy.h"
#include "DriverSupport/ThirdParty/DSCURLSSLUtils.h"
#include "DriverSupport/ThirdParty/DSCURLUtils.h"
#include "DriverSupport/ThirdParty/DSSSLUtils.h"
#include "Support/PlatformAbstraction/Files/FileTestUtils.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace Velmo::DriverSupport::TlsTest
{
inline std::string Dir()
{
    const char* const dir = std::getenv("VELMO_TLS_DIR");
    return (nullptr == dir) ? std::string() : std::string(dir);
}

inline std::string File(const std::string& in_name)
{
    return Dir() + "/" + in_name;
}

inline std::string Text(const std::string& in_name)
{
    return Support::FileTest::ReadAll(File(in_name));
}

// The port of a server or proxy of the fixture ("good", "http", "proxy", ...).
inline std::uint32_t Port(const std::string& in_name)
{
    return static_cast<std::uint32_t>(std::stoul(Text(in_name + ".port")));
}

inline std::string HttpsUrl(const std::string& in_server)
{
    return "https://127.0.0.1:" + std::to_string(Port(in_server)) + "/";
}

// A URL of the CRL server; its files are only ca.crl.
inline std::string HttpUrl(const std::string& in_pathAndQuery)
{
    return "http://127.0.0.1:" + std::to_string(Port("http")) + in_pathAndQuery;
}

// tinyproxy, asking for Basic credentials.
inline Support::SharedPtr<Proxy> TinyProxy(bool in_withCredentials)
{
    return new Proxy("127.0.0.1", Port("proxy"),
                     in_withCredentials ? Uri::UserInfo{Text("proxy.user"), Text("proxy.password")}
                                        : Uri::UserInfo{});
}

class TlsFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_FALSE(Dir().empty()) << "VELMO_TLS_DIR is not set: run through CTest (fixture tls)";
        ASSERT_TRUE(Support::FileTest::Exists(File("authproxy.port"))) << "the TLS fixture is not running";
    }
};

struct GetOptions
{
    // TLS as the transport puts it on the handle; null for plain HTTP.
    DSSSLSettings* m_ssl = nullptr;
    const Proxy* m_proxy = nullptr;
    // Basic credentials for the server.
    std::string m_user;
    std::string m_password;
    // Traces the transfer through DSCURLDebugCallback.
    DSCURLDebugData* m_debugData = nullptr;
};

// The HTTP status of a GET. A failed transfer throws the driver's TLS error when
// CheckAndThrowStandardizedError has one, else std::runtime_error with libcurl's text.
inline long Get(const std::string& in_url, const GetOptions& in_options)
{
    const std::unique_ptr<CURL, void (*)(CURL*)> handle(curl_easy_init(), curl_easy_cleanup);
    CURL* const curl = handle.get();
    std::string body;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, in_url.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION,
        +[](char* in_data, std::size_t in_size, std::size_t in_count, void* io_body)
        {
            static_cast<std::string*>(io_body)->append(in_data, in_size * in_count);
            return in_size * in_count;
        });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    if (nullptr == in_options.m_proxy)
    {
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
    }
    else
    {
        curl_easy_setopt(curl, CURLOPT_PROXY, in_options.m_proxy->GetHost().c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYPORT, static_cast<long>(in_options.m_proxy->GetPort()));
        // The hosts that bypass the proxy, as the driver's transfers give them to libcurl.
        if (!in_options.m_proxy->GetIgnoreList().empty())
            curl_easy_setopt(curl, CURLOPT_NOPROXY, in_options.m_proxy->GetIgnoreList().c_str());
        if (!in_options.m_proxy->GetUser().empty())
            curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, in_options.m_proxy->GetUser().c_str());
        if (!in_options.m_proxy->GetPassword().empty())
            curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, in_options.m_proxy->GetPassword().c_str());
    }
    if (!in_options.m_user.empty())
    {
        curl_easy_setopt(curl, CURLOPT_USERNAME, in_options.m_user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, in_options.m_password.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    }
    if (nullptr != in_options.m_debugData)
    {
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, DSCURLUtils::DSCURLDebugCallback);
        curl_easy_setopt(curl, CURLOPT_DEBUGDATA, in_options.m_debugData);
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    }
    DSSSLSettings* const ssl = in_options.m_ssl;
    if (nullptr != ssl)
    {
        curl_easy_setopt(curl, CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, DSSSLUtils::SslCtxFunction);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, ssl);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, ssl->m_allowHostNameCNMismatch ? 0L : 2L);
        if (ssl->UsesDefaultVerifyPaths())
        {
            // As the driver's transport does: the TLS-context callback installs the default verify paths.
            curl_easy_setopt(curl, CURLOPT_CAINFO, nullptr);
            curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
        }
        else
        {
            curl_easy_setopt(curl, CURLOPT_CAINFO, ssl->m_trustedCertsPath.c_str());
        }
        if (ssl->m_twoWaySsl)
        {
            curl_easy_setopt(curl, CURLOPT_SSLCERT, ssl->m_clientCertPath.c_str());
            curl_easy_setopt(curl, CURLOPT_SSLKEY, ssl->m_clientPrivateKeyPath.c_str());
            curl_easy_setopt(curl, CURLOPT_KEYPASSWD, ssl->m_clientPrivateKeyPassword.c_str());
        }
    }
    const CURLcode result = curl_easy_perform(curl);
    if (CURLE_OK != result)
    {
        if (nullptr != ssl)
            DSCURLSSLUtils::CheckAndThrowStandardizedError(*ssl, result, errorBuffer);
        throw std::runtime_error(std::string(curl_easy_strerror(result)) + ": " + errorBuffer);
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    return status;
}
} // namespace Velmo::DriverSupport::TlsTest
