#include "DriverSupport/Core/DSErrors.h"
#include "DriverSupport/Core/DSSSLSettings.h"
#include "DriverSupport/Product/ProductTestUtils.h"
#include "DriverSupport/ThirdParty/DSCURLSSLUtils.h"
#include "DriverSupport/ThirdParty/DSSSLHelperMethods.h"
#include "DriverSupport/ThirdParty/DSSSLUtils.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>
#include <openssl/x509_vfy.h>

#include <functional>
#include <string>
#include <vector>

namespace Velmo::DriverSupport::DSSSLHelperMethodsTestFile
{
namespace
{
using ProductTest::IdentityDocument;
using ProductTest::W;

TEST(DSSSLHelperMethodsTest, MinimumTlsTexts)
{
    struct Case
    {
        const char* m_text;
        std::uint32_t m_expected; // 99: unchanged
    };
    const Case cases[] = {{"1.0", 0},
                          {"0", 0},
                          {"1.1", 1},
                          {"1", 1},
                          {"1.2", 2},
                          {"2", 2},
                          {" 1.2\t", 2},
                          {"Unrestricted", 3},
                          {" UNRESTRICTED ", 3},
                          {"1.3", 99},
                          {"3", 99},
                          {"", 99},
                          {"tls1.2", 99},
                          {"1.20", 99}};
    for (const Case& c : cases)
    {
        std::uint32_t version = 99;
        DSSSLHelperMethods::ParseMinTls(W(c.m_text), version);
        EXPECT_EQ(c.m_expected, version) << c.m_text;
    }
    std::uint32_t version = 1;
    DSSSLHelperMethods::ParseMinTls(Support::velmo_wstring(), version);
    EXPECT_EQ(1u, version);

    const std::pair<std::uint32_t, const char*> texts[] = {
        {0, "1.0"}, {1, "1.1"}, {2, "1.2"}, {3, ""}, {7, ""}};
    for (const auto& [value, text] : texts)
        EXPECT_EQ(text, DSSSLHelperMethods::MinTlsToText(value).GetAsUTF8()) << value;
}

class DSSSLHelperMethodsProductTest : public ProductTest::ProductFixture
{
  protected:
    void RegisterWith(const std::vector<std::pair<std::string, std::string>>& in_properties)
    {
        ResetIdentity();
        Register(in_properties.empty() ? UniqueName("absent.did")
                                       : WriteIdentityFile(IdentityDocument(in_properties)));
    }
};

TEST_F(DSSSLHelperMethodsProductTest, TheProductsDefaultMinimum)
{
    struct Case
    {
        const char* m_minTls; // null: no property
        std::uint32_t m_expected;
        const char* m_text;
    };
    const Case cases[] = {{nullptr, 5, "1.2"}, {" Unrestricted ", 3, "unrestricted"},
                          {"1.3", 5, "1.2"},   {"1.0", 0, "1.0"},
                          {"1", 1, "1.1"},     {"", 5, "1.2"}};
    for (const Case& c : cases)
    {
        if (nullptr == c.m_minTls)
            RegisterWith({});
        else
            RegisterWith({{"min-tls", c.m_minTls}});
        std::uint32_t version = 5;
        DSSSLHelperMethods::GetDefaultMinTls(version);
        EXPECT_EQ(c.m_expected, version) << (c.m_minTls ? c.m_minTls : "<none>");
        EXPECT_EQ(c.m_text, DSSSLHelperMethods::GetDefaultMinTlsText().GetAsUTF8());
    }
}

TEST_F(DSSSLHelperMethodsProductTest, HandshakeErrorsUnderTheMinimum)
{
    struct Case
    {
        const char* m_allowSsl; // null: no property
        std::uint32_t m_version;
        const char* m_key;
        std::vector<std::string> m_params;
    };
    const Case cases[] = {
        {nullptr, 0, "DSSslConnectErrorLowerThanMinTls", {"TLS 1.0", "reason"}},
        {nullptr, 2, "DSSslConnectErrorLowerThanMinTls", {"TLS 1.2", "reason"}},
        {nullptr, 9, "DSSslConnectErrorLowerThanMinTls", {"Internal TLS version 9", "reason"}},
        {nullptr, 3, "DSSslConnectErrorSsl2AndSsl3NotAllowed", {"reason"}},
        {"true", 3, "DSSslConnectErrorSsl2AndSsl3NotAllowed", {"reason"}},
        {"1", 3, "DSSslConnectionToNonSslServerError", {"reason"}},
    };
    for (const Case& c : cases)
    {
        if (nullptr == c.m_allowSsl)
            RegisterWith({});
        else
            RegisterWith({{"allow-ssl2-and-ssl3", c.m_allowSsl}});
        EXPECT_EQ((nullptr != c.m_allowSsl) && (std::string("1") == c.m_allowSsl),
                  DSSSLHelperMethods::AllowSsl2AndSsl3());
        const TestUtils::Thrown thrown = TestUtils::Capture(
            [&] {
                DSSSLHelperMethods::ThrowTlsVersionError(c.m_version, 42, Support::velmo_wstring(u"reason"));
            });
        EXPECT_EQ(c.m_key, thrown.key) << c.m_version;
        EXPECT_EQ(c.m_params, thrown.params) << c.m_version;
        EXPECT_EQ(DSSSLHelperMethods::AllowSsl2AndSsl3() ? 0u : SSL_OP_NO_SSLv3,
                  DSSSLUtils::GetSslOptionsForMinTls(DS_MIN_TLS_UNRESTRICTED));
    }
    try
    {
        DSSSLHelperMethods::ThrowTlsVersionError(2, DS_ERROR, Support::velmo_wstring(u"reason"));
    }
    catch (const Support::ErrorException& e)
    {
        EXPECT_EQ(DS_ERROR, e.GetComponentId());
        EXPECT_EQ(Support::DIAG_GENERAL_ERROR, e.GetDiagState());
    }
}

TEST(DSCURLSSLUtilsTest, TrustStatusMessages)
{
    EXPECT_EQ("\r\n-The certificate or certificate chain is based on an untrusted root."
              "\r\n-The revocation status of the certificate or one of the certificates in the certificate "
              "chain is "
              "unknown.",
              DSCURLSSLUtils::BuildTrustStatusMessage(0x40 | 0x20));
    EXPECT_EQ("", DSCURLSSLUtils::BuildTrustStatusMessage(0));
    // Bits without a text (0x2, 0x200000) add nothing.
    EXPECT_EQ("", DSCURLSSLUtils::BuildTrustStatusMessage(0x2 | 0x200000));
    EXPECT_EQ("\r\n-The certificate chain could not be created.",
              DSCURLSSLUtils::BuildTrustStatusMessage(0x10000000));

    std::uint32_t previous = 0;
    for (const DSTrustStatusMessage& entry : DS_TRUST_STATUS_MESSAGES)
    {
        EXPECT_GT(entry.m_bit, previous);
        EXPECT_EQ(0u, entry.m_bit & (entry.m_bit - 1)) << entry.m_bit;
        previous = entry.m_bit;
    }
}

TEST(DSCURLSSLUtilsTest, VerifyErrorsAsTrustStatusBits)
{
    const std::pair<int, std::uint32_t> cases[] = {
        {X509_V_ERR_CERT_HAS_EXPIRED, 0x1},
        {X509_V_ERR_CERT_REVOKED, 0x4},
        {X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT, 0x20},
        {X509_V_ERR_UNABLE_TO_GET_CRL, 0x40},
        {X509_V_ERR_INVALID_CA, 0x400},
        {X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY, 0x10000},
        {X509_V_ERR_CA_MD_TOO_WEAK, 0x100000},
        {X509_V_ERR_CRL_HAS_EXPIRED, 0x1000000},
        {X509_V_ERR_UNHANDLED_CRITICAL_EXTENSION, 0x8000000},
        {X509_V_ERR_HOSTNAME_MISMATCH, 0},
        {X509_V_OK, 0},
    };
    for (const auto& [error, bits] : cases)
        EXPECT_EQ(bits, DSCURLSSLUtils::GetTrustStatusOfVerifyError(error)) << error;
}

TEST(DSCURLSSLUtilsTest, NoAnswerAtAll)
{
    EXPECT_EQ("DSCurlRecvError", TestUtils::Capture([] { DSCURLSSLUtils::ThrowCurlRecvError(0); }).key);
    for (const std::int32_t status : {200, 404, 503, -1})
        EXPECT_FALSE(TestUtils::Capture([&] { DSCURLSSLUtils::ThrowCurlRecvError(status); }).thrown)
            << status;
}
TEST(DSCURLSSLUtilsTest, StandardizedErrorsOfFailedTransfers)
{
    enum Model
    {
        FILE_MODEL,
        SYSTEM_STORE_MODEL,
        CHAIN_MODEL
    };
    struct Case
    {
        const char* m_name;
        CURLcode m_code;
        Model m_model;
        std::uint32_t m_verificationError;
        std::vector<int> m_errorsWithoutBit;
        const char* m_errorText;
        const char* m_key; // empty: nothing raised
        std::vector<std::string> m_params;
        std::function<void(DSSSLSettings&)> m_change = [](DSSSLSettings&) {};
    };
    const std::string selfSigned = X509_verify_cert_error_string(X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT);
    const std::string hostMismatch = X509_verify_cert_error_string(X509_V_ERR_HOSTNAME_MISMATCH);
    const std::string untrustedRoot =
        "\r\n-The certificate or certificate chain is based on an untrusted root."
        "\r\n-The revocation status of the certificate or one of the certificates in the certificate chain "
        "is "
        "unknown.";
    const std::string revoked = "\r\n-Trust for this certificate or one of the certificates in the "
                                "certificate chain has been revoked.";
    const Case cases[] = {
        {"standardization off",
         CURLE_PEER_FAILED_VERIFICATION,
         FILE_MODEL,
         18,
         {},
         "text",
         "",
         {},
         [](DSSSLSettings& s) { s.m_enableErrorMessageStandardization = false; }},
        // libcurl's reason is kept; only one about the protocol version names the minimum version.
        {"handshake without libcurl's reason",
         CURLE_SSL_CONNECT_ERROR,
         FILE_MODEL,
         0,
         {},
         nullptr,
         "DSSslConnectErrorLowerThanMinTls",
         {"TLS 1.2", curl_easy_strerror(CURLE_SSL_CONNECT_ERROR)}},
        {"handshake refused on the version",
         CURLE_SSL_CONNECT_ERROR,
         FILE_MODEL,
         0,
         {},
         "OpenSSL/3.0.0: error:0A00042E:SSL routines::tlsv1 alert protocol version",
         "DSSslConnectErrorLowerThanMinTls",
         {"TLS 1.2", "OpenSSL/3.0.0: error:0A00042E:SSL routines::tlsv1 alert protocol version"}},
        {"handshake, unknown minimum",
         CURLE_SSL_CONNECT_ERROR,
         FILE_MODEL,
         0,
         {},
         "error:0A000102:SSL routines::unsupported protocol",
         "DSSslConnectErrorLowerThanMinTls",
         {"Internal TLS version 7", "error:0A000102:SSL routines::unsupported protocol"},
         [](DSSSLSettings& s) { s.m_minTlsVersion = 7; }},
        {"handshake refused for the client certificate",
         CURLE_SSL_CONNECT_ERROR,
         FILE_MODEL,
         0,
         {},
         "OpenSSL/3.0.0: error:0A000418:SSL routines::tlsv1 alert unknown ca",
         "DSSLError",
         {"OpenSSL/3.0.0: error:0A000418:SSL routines::tlsv1 alert unknown ca"}},
        {"handshake to a server without TLS, unrestricted",
         CURLE_SSL_CONNECT_ERROR,
         FILE_MODEL,
         0,
         {},
         "error:0A00010B:SSL routines::wrong version number",
         "DSSslConnectErrorSsl2AndSsl3NotAllowed",
         {"error:0A00010B:SSL routines::wrong version number"},
         [](DSSSLSettings& s) { s.m_minTlsVersion = DS_MIN_TLS_UNRESTRICTED; }},
        // An expired client certificate, which libcurl reports as a failed verification.
        {"two-way TLS, the client certificate refused",
         CURLE_PEER_FAILED_VERIFICATION,
         FILE_MODEL,
         0,
         {},
         "SSL certificate verification failed",
         "DSSslClientCertRefusedError",
         {"SSL certificate verification failed"},
         [](DSSSLSettings& s) { s.m_twoWaySsl = true; }},
        {"two-way TLS, the server's certificate refused",
         CURLE_PEER_FAILED_VERIFICATION,
         FILE_MODEL,
         18,
         {},
         "SSL certificate verification failed",
         "DSSslErrorMessage",
         {selfSigned},
         [](DSSSLSettings& s) { s.m_twoWaySsl = true; }},
        {"nothing received without TLS",
         CURLE_GOT_NOTHING,
         FILE_MODEL,
         0,
         {},
         nullptr,
         "DSCurlRecvError",
         {},
         [](DSSSLSettings& s) { s.m_ssl = false; }},
        {"receive error without TLS",
         CURLE_RECV_ERROR,
         FILE_MODEL,
         0,
         {},
         nullptr,
         "DSCurlRecvError",
         {},
         [](DSSSLSettings& s) { s.m_ssl = false; }},
        {"receive error with TLS", CURLE_RECV_ERROR, FILE_MODEL, 0, {}, nullptr, "", {}},
        {"client certificate",
         CURLE_SSL_CERTPROBLEM,
         FILE_MODEL,
         0,
         {},
         nullptr,
         "DSClientCertOrKeyFileLoadError",
         {}},
        {"certificates file",
         CURLE_SSL_CACERT_BADFILE,
         FILE_MODEL,
         0,
         {},
         nullptr,
         "DSCaCertsFileLoadError",
         {}},
        {"certificates file missing",
         CURLE_PEER_FAILED_VERIFICATION,
         FILE_MODEL,
         18,
         {},
         "text",
         "DSSslNoCaError",
         {},
         [](DSSSLSettings& s) { s.m_trustedCertsPath = "/nonexistent/cacerts.pem"; }},
        {"file model",
         CURLE_PEER_FAILED_VERIFICATION,
         FILE_MODEL,
         18,
         {},
         "text",
         "DSSslErrorMessage",
         {selfSigned}},
        {"libcurl's text",
         CURLE_PEER_FAILED_VERIFICATION,
         FILE_MODEL,
         18,
         {},
         "libcurl's text",
         "DSSLError",
         {"libcurl's text"},
         [](DSSSLSettings& s) { s.m_allowSslNewErrorMessage = true; }},
        {"libcurl's text missing",
         CURLE_PEER_FAILED_VERIFICATION,
         FILE_MODEL,
         0,
         {},
         nullptr,
         "DSSLError",
         {"undetermined error."},
         [](DSSSLSettings& s) { s.m_allowSslNewErrorMessage = true; }},
        {"system store, nothing recorded",
         CURLE_PEER_FAILED_VERIFICATION,
         SYSTEM_STORE_MODEL,
         0,
         {},
         "text",
         "DSSLError",
         {"undetermined error."},
         [](DSSSLSettings& s) { s.m_trustedCertsPath = "/nonexistent/cacerts.pem"; }},
        {"chain model, bits in ascending order",
         CURLE_PEER_FAILED_VERIFICATION,
         CHAIN_MODEL,
         0x40 | 0x20,
         {},
         "text",
         "DSSslErrorMessage",
         {untrustedRoot}},
        {"chain model, an error without a bit",
         CURLE_PEER_FAILED_VERIFICATION,
         CHAIN_MODEL,
         0x4,
         {X509_V_ERR_HOSTNAME_MISMATCH},
         "text",
         "DSSslErrorMessage",
         {revoked + "\r\n-" + hostMismatch}},
        {"chain model, nothing recorded",
         CURLE_PEER_FAILED_VERIFICATION,
         CHAIN_MODEL,
         0,
         {},
         "text",
         "DSSLError",
         {"undetermined error."}},
        {"other code", CURLE_COULDNT_CONNECT, FILE_MODEL, 18, {}, "text", "", {}},
    };
    for (const Case& c : cases)
    {
        DSSSLSettings settings;
        settings.m_ssl = true;
        settings.m_trustedCertsPath = "/proc/self/exe";
        settings.m_useSystemTrustStore = (FILE_MODEL != c.m_model);
        settings.m_useWincrypt = (CHAIN_MODEL == c.m_model);
        settings.m_verificationError = c.m_verificationError;
        settings.m_chainVerifyErrorsWithoutBit = c.m_errorsWithoutBit;
        c.m_change(settings);
        const TestUtils::Thrown thrown = TestUtils::Capture(
            [&] { DSCURLSSLUtils::CheckAndThrowStandardizedError(settings, c.m_code, c.m_errorText); });
        EXPECT_EQ(c.m_key, thrown.key) << c.m_name;
        EXPECT_EQ(c.m_params, thrown.params) << c.m_name;
    }
}
} // namespace
} // namespace Velmo::DriverSupport::DSSSLHelperMethodsTestFile
