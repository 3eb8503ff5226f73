#pragma once
// The TLS checks of an HTTPS transfer. The transport hands libcurl SslCtxFunction as CURLOPT_SSL_CTX_FUNCTION
// with the connection's DSSSLSettings as CURLOPT_SSL_CTX_DATA; for every new TLS connection it sets the
// minimum TLS version, keeps the settings with the OpenSSL context, and picks a trust model:
//   file model          (no system trust store) the certificates file the transport gives libcurl
//                       (CURLOPT_CAINFO) is the trust anchor; SslVerifyCertCallback applies the relaxations.
//   system-store model  (system trust store, no chain model) OpenSSL's default verify paths, with CRL checks
//                       when asked; SslVerifyCertCallback applies the relaxations.
//   chain model         (system trust store through m_useWincrypt) the same store; OpenSSL's verdict stands,
//                       and WindowsChainVerifyCallback reports its findings as trust-status bits.
// Whatever the verification found stays in the settings (m_verificationError) for
// DSCURLSSLUtils::CheckAndThrowStandardizedError.

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <cstdint>

namespace Velmo::DriverSupport
{
struct DSSSLSettings;

class DSSSLUtils
{
  public:
    // CURLOPT_SSL_CTX_FUNCTION; in_settings is the DSSSLSettings, which must outlive the transfer. Never
    // throws: a failure aborts the transfer.
    static CURLcode SslCtxFunction(CURL* in_handle, void* in_sslContext, void* in_settings) noexcept;

    // Keeps the settings with the context, clears their last verification findings, installs the trust
    // model's store and verify callback.
    static void ConfigureTrustStore(DSSSLSettings& io_settings, SSL_CTX* in_context);

    // The verify callback of the file and system-store models: records the error, then accepts
    //   an undetermined revocation status (X509_V_ERR_UNABLE_TO_GET_CRL) with AcceptUndeterminedRevocation,
    //   or for a certificate that is its own issuer;
    //   an invalid CA or purpose with AllowInvalidCACert; a self-signed certificate with
    //   AllowSelfSignedServerCert;
    // and otherwise keeps OpenSSL's verdict.
    static int SslVerifyCertCallback(int in_preverifyOk, X509_STORE_CTX* in_storeContext);

    // The verify callback of the chain model: keeps OpenSSL's verdict, adds the trust-status bit of each
    // error to the settings (an error without a bit is kept as such), and accepts only what the certificate
    // chain check would: a root, whose revocation is not checked.
    static int WindowsChainVerifyCallback(int in_preverifyOk, X509_STORE_CTX* in_storeContext);

    // The OpenSSL protocol options that keep versions below the minimum out (DSMinTlsVersion).
    static std::uint64_t GetSslOptionsForMinTls(std::uint32_t in_minTlsVersion);

    // The probe of the server through the system's own HTTP stack, for an undetermined revocation status.
    // There is no such stack here: it logs and answers false.
    static bool ProbeServerWithWinHttp(const DSSSLSettings& in_settings);

    // Stores the OpenSSL verify error in the settings of the store context's connection (nothing when it has
    // none).
    static void SetVerifyError(X509_STORE_CTX* in_storeContext, int in_error);

    // The settings of the connection the store context verifies for, or null.
    static DSSSLSettings* GetSettings(const X509_STORE_CTX* in_storeContext);

    // The ex-data index, of the SSL_CTX class, under which a context keeps its settings.
    static int GetSettingsIndex();
};
} // namespace Velmo::DriverSupport
