#include "DriverSupport/ThirdParty/DSCURLUtils.h"
#include "Support/PlatformAbstraction/Files/FileTestUtils.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Velmo::DriverSupport::DSCURLUtilsTestFile
{
namespace
{
using Support::FileTest::RecordingLogger;

std::string AllLines(const RecordingLogger& in_logger)
{
    std::string text;
    for (const auto& line : in_logger.Lines())
        text += line.m_message + "\n";
    return text;
}

TEST(DSCURLUtilsTest, MaskedHeaderBlocks)
{
    const std::set<std::string> custom = {"X-Api-Key"};
    struct Case
    {
        const char* m_text;
        const std::set<std::string>* m_sensitive;
        const char* m_expected;
        bool m_isRequestTargetMasked = false;
    };
    const Case cases[] = {
        {"GET / HTTP/1.1\r\nHost: h\r\nAuthorization: Basic YWxpY2U6cHc=\r\n\r\n", nullptr,
         "GET / HTTP/1.1\r\nHost: h\r\nAuthorization: **********\n\r\n"},
        {"proxy-authorization: Basic x\r\ncookie: a=b\r\nX-Trino-Extra-Credential: k=v\r\n", nullptr,
         "proxy-authorization: **********\ncookie: **********\nX-Trino-Extra-Credential: **********\n"},
        {"Set-Cookie: s=1; HttpOnly\r\n", nullptr, "Set-Cookie: **********\n"},
        {"x-api-key: 123\r\nX-Other: 4\r\n", &custom, "x-api-key: **********\nX-Other: 4\r\n"},
        {"no colon here\nAuthorization:", nullptr, "no colon here\nAuthorization: **********\n"},
        {"Authorization-Hint: shown\r\n", nullptr, "Authorization-Hint: shown\r\n"},
        {"", nullptr, ""},
        // The request target of a token poll is the token's address; the status line of an answer, a header
        // and a line that is no request line stay.
        {"GET /oauth2/token/9f?a=1 HTTP/1.1\r\nHost: h\r\n", nullptr,
         "GET ********** HTTP/1.1\r\nHost: h\r\n", true},
        {"HTTP/1.1 200 OK\r\nLocation: /x HTTP/1.1\r\nget /p HTTP/1.1\r\n", nullptr,
         "HTTP/1.1 200 OK\r\nLocation: /x HTTP/1.1\r\nget /p HTTP/1.1\r\n", true},
    };
    for (const Case& c : cases)
    {
        std::string masked = "stale";
        DSCURLUtils::MaskSensitiveHeaders(c.m_text, c.m_sensitive, masked, c.m_isRequestTargetMasked);
        EXPECT_EQ(c.m_expected, masked) << c.m_text;
    }
}

TEST(DSCURLUtilsTest, DebugPiecesByKind)
{
    const std::set<std::string> custom = {"X-Api-Key"};
    // Buffers without a terminator, as libcurl hands them over.
    const std::string header = "X-Api-Key: 123\r\nAccept: */*\r\n";
    std::vector<char> headerBytes(header.begin(), header.end());
    std::vector<char> body = {'b', 'o', 'd', 'y'};
    std::vector<char> binary = {'\x16', '\x03', '\x01', '\0', '\x05'};

    RecordingLogger quiet(Support::LOG_INFO);
    DSCURLDebugData quietData{&quiet, &custom, true};
    DSCURLUtils::DSCURLDebugCallback(nullptr, CURLINFO_TEXT, body.data(), body.size(), &quietData);
    EXPECT_TRUE(quiet.Lines().empty());
    EXPECT_EQ(0, DSCURLUtils::DSCURLDebugCallback(nullptr, CURLINFO_TEXT, body.data(), body.size(), nullptr));

    struct Case
    {
        curl_infotype m_type;
        std::vector<char>* m_data;
        bool m_showBodyBytes;
        std::vector<std::string> m_lines;
    };
    const Case cases[] = {
        {CURLINFO_TEXT, &body, false, {"Info type: CURLINFO_TEXT", "Info data: \nbody"}},
        {CURLINFO_HEADER_OUT,
         &headerBytes,
         false,
         {"Info type: CURLINFO_HEADER_OUT", "Info data: \nX-Api-Key: **********\nAccept: */*\r\n"}},
        {CURLINFO_DATA_OUT, &body, false, {"Info type: CURLINFO_DATA_OUT", "Byte size: \n4"}},
        {CURLINFO_DATA_IN, &body, true, {"Info type: CURLINFO_DATA_IN", "Info data: \nbody"}},
        {CURLINFO_SSL_DATA_IN, &binary, true, {"Info type: CURLINFO_SSL_DATA_IN", "Byte size: \n5"}},
        {CURLINFO_SSL_DATA_OUT, &binary, false, {"Info type: CURLINFO_SSL_DATA_OUT", "Byte size: \n5"}},
        {CURLINFO_END, &body, true, {"Info type: CURLINFO_END", "Byte size: \n4"}},
        {CURLINFO_TEXT, nullptr, false, {"Info type: CURLINFO_TEXT"}},
    };
    for (const Case& c : cases)
    {
        RecordingLogger logger(Support::LOG_DEBUG);
        DSCURLDebugData data{&logger, &custom, c.m_showBodyBytes};
        EXPECT_EQ(0,
                  DSCURLUtils::DSCURLDebugCallback(nullptr, c.m_type, c.m_data ? c.m_data->data() : nullptr,
                                                   c.m_data ? c.m_data->size() : 0, &data));
        std::vector<std::string> lines;
        for (const auto& line : logger.Lines())
        {
            EXPECT_EQ(Support::LOG_INFO, line.m_level);
            EXPECT_EQ("DSCURLUtils", line.m_class);
            lines.push_back(line.m_message);
        }
        EXPECT_EQ(c.m_lines, lines) << c.m_type;
    }
}

// A loopback HTTP server that answers one request with a cookie and a body.
class OneShotServer
{
  public:
    OneShotServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if ((0 != ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address))) ||
            (0 != ::listen(m_listener, 1)) ||
            (0 != ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length)))
            ADD_FAILURE() << "no listening socket";
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~OneShotServer()
    {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    int Port() const { return m_port; }

  private:
    void Serve()
    {
        const int connection = ::accept(m_listener, nullptr, nullptr);
        if (connection < 0)
            return;
        std::string request;
        char buffer[4096];
        // Headers, then the 13-byte body the test posts.
        while ((request.find("\r\n\r\n") == std::string::npos) ||
               (request.size() < request.find("\r\n\r\n") + 4 + 13))
        {
            const ssize_t count = ::recv(connection, buffer, sizeof(buffer), 0);
            if (count <= 0)
                break;
            request.append(buffer, static_cast<std::size_t>(count));
        }
        const std::string answer =
            "HTTP/1.1 200 OK\r\nSet-Cookie: session=cookie-secret\r\nContent-Length: 11\r\n"
            "Connection: close\r\n\r\nbody-secret";
        ::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
        ::close(connection);
    }

    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
};

TEST(DSCURLUtilsTest, ATraceOfARealTransferHoldsNoSecret)
{
    OneShotServer server;
    RecordingLogger logger(Support::LOG_TRACE);
    const std::set<std::string> sensitive = {"X-Custom-Token"};
    DSCURLDebugData debugData{&logger, &sensitive, false};

    CURL* const handle = curl_easy_init();
    ASSERT_NE(nullptr, handle);
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Cookie: c=cookie-out");
    headers = curl_slist_append(headers, "X-Trino-Extra-Credential: k=extra-secret");
    headers = curl_slist_append(headers, "X-Custom-Token: custom-secret");
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/v1/statement";
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROXY, "");
    curl_easy_setopt(handle, CURLOPT_USERPWD, "alice:pw-secret");
    curl_easy_setopt(handle, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, "posted-secret");
    curl_easy_setopt(
        handle, CURLOPT_WRITEFUNCTION, +[](char*, size_t size, size_t count, void*) { return size * count; });
    curl_easy_setopt(handle, CURLOPT_DEBUGFUNCTION, &DSCURLUtils::DSCURLDebugCallback);
    curl_easy_setopt(handle, CURLOPT_DEBUGDATA, &debugData);
    curl_easy_setopt(handle, CURLOPT_VERBOSE, 1L);
    EXPECT_EQ(CURLE_OK, curl_easy_perform(handle));
    curl_slist_free_all(headers);
    curl_easy_cleanup(handle);

    unsigned char encoded[64] = {};
    const char credentials[] = "alice:pw-secret";
    EVP_EncodeBlock(encoded, reinterpret_cast<const unsigned char*>(credentials), sizeof(credentials) - 1);
    const std::string trace = AllLines(logger);
    const std::vector<std::string> secrets = {"pw-secret",     reinterpret_cast<char*>(encoded),
                                              "cookie-secret", "cookie-out",
                                              "extra-secret",  "custom-secret",
                                              "body-secret",   "posted-secret"};
    for (const std::string& secret : secrets)
        EXPECT_EQ(std::string::npos, trace.find(secret)) << secret;
    EXPECT_NE(std::string::npos, trace.find("Authorization: **********"));
    EXPECT_NE(std::string::npos, trace.find("Set-Cookie: **********"));
    EXPECT_NE(std::string::npos, trace.find("Byte size: \n13"));
    EXPECT_NE(std::string::npos, trace.find("Byte size: \n11"));
}

TEST(DSCURLUtilsTest, VersionRecord)
{
    RecordingLogger logger(Support::LOG_INFO);
    DSCURLUtils::LogCURLVersionInfo(&logger);
    std::vector<std::string> lines;
    for (const auto& line : logger.Lines())
        lines.push_back(line.m_message);
    ASSERT_EQ(4u + 22u + 8u, lines.size());
    EXPECT_EQ("age: CURLVERSION_LAST", lines[0]);
    EXPECT_EQ(std::string("version: ") + curl_version_info(CURLVERSION_NOW)->version, lines[1]);
    EXPECT_EQ("CURL_VERSION_IPV6: ", lines[4].substr(0, 19));
    EXPECT_EQ("CURL_VERSION_HTTPS_PROXY: ", lines[25].substr(0, 26));
    EXPECT_EQ("ssl_version: ", lines[26].substr(0, 13));
    EXPECT_EQ("libssh_version: ", lines.back().substr(0, 16));
}
} // namespace
} // namespace Velmo::DriverSupport::DSCURLUtilsTestFile
