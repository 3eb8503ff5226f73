#pragma once
// The system trust store of the TLS checks, and the certificate revocation lists it downloads: OpenSSL's
// default verify paths (the system CA bundle, or SSL_CERT_FILE / SSL_CERT_DIR), with CRL checks of the whole
// chain whose CRLs come over HTTP from the certificates' distribution points, through the connection's CRL
// proxy.

#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <string>

namespace Velmo::DriverSupport
{
struct DSSSLSettings;

struct X509CrlDeleter
{
    void operator()(X509_CRL* in_crl) const noexcept { X509_CRL_free(in_crl); }
};
using X509CrlPtr = std::unique_ptr<X509_CRL, X509CrlDeleter>;

class DSSSLTrustStore
{
  public:
    // A download of a CRL is given this many seconds.
    static constexpr long CRL_DOWNLOAD_TIMEOUT_SECONDS = 300;
    // At most this much of the answer to a failed download is logged.
    static constexpr std::size_t LOGGED_ERROR_BODY_BYTES = 1024;
    // A downloaded CRL holds at most this many bytes: far above real CRLs, it keeps a hostile or intercepted
    // CRL server from filling the memory during a TLS handshake. A longer answer fails the download.
    static constexpr std::size_t MAX_CRL_BYTES = 64 * 1024 * 1024;

    // A new store over OpenSSL's default verify paths; with in_checkRevocation every certificate of a chain
    // is checked against its CRL (X509_V_FLAG_CRL_CHECK | X509_V_FLAG_CRL_CHECK_ALL), which crls_http_cb
    // downloads. Throws "DSOpenSSLError" when OpenSSL can't make it.
    static X509_STORE* CreateSystemTrustStore(bool in_checkRevocation);

    // The store's CRL lookup: the CRL of the first HTTP distribution point of the certificate under
    // verification, and that of its freshest-CRL extension when it has one; null when none was downloaded.
    // The settings come from the connection the store context belongs to (DSSSLUtils).
    static STACK_OF(X509_CRL) * crls_http_cb(const X509_STORE_CTX* in_storeContext, const X509_NAME* in_name);

    // The CRL of the first full name of the points that is an http:// URI, or null. Later names are not
    // tried. Never throws.
    static X509CrlPtr load_crl_crldp(const STACK_OF(DIST_POINT) * in_points,
                                     const DSSSLSettings* in_settings);

    // A DER CRL fetched with an HTTP GET through the settings' CRL proxy (its credentials as libcurl's proxy
    // user name and password, its ignore list as libcurl's no-proxy list), or directly when the settings have
    // none (the environment's proxies are not used either). A timeout of 0 means none. Failures are logged
    // and give null. Never throws.
    static X509CrlPtr Download_http_CRL_withproxy(const std::string& in_url, long in_timeoutSeconds,
                                                  const DSSSLSettings* in_settings);
};
} // namespace Velmo::DriverSupport
