#pragma once
// TLS failures of a transfer as the driver reports them: the texts of the certificate-chain trust problems
// (one bit each, in ascending bit order), the chain model's bits for OpenSSL's verify errors, the driver's
// error for a failed libcurl transfer, and the error of a request that got no answer.

#include <curl/curl.h>

#include <array>
#include <cstdint>
#include <string>

namespace Velmo::DriverSupport
{
struct DSTrustStatusMessage
{
    std::uint32_t m_bit;
    const char* m_text;
};

// In ascending bit order; 0x10000000 means that no chain could be built.
inline constexpr std::array<DSTrustStatusMessage, 25> DS_TRUST_STATUS_MESSAGES = {{
    {0x1, "This certificate or one of the certificates in the certificate chain is not time valid."},
    {0x4, "Trust for this certificate or one of the certificates in the certificate chain has been revoked."},
    {0x8,
     "The certificate or one of the certificates in the certificate chain does not have a valid signature."},
    {0x10, "The certificate or certificate chain is not valid for its proposed usage."},
    {0x20, "The certificate or certificate chain is based on an untrusted root."},
    {0x40, "The revocation status of the certificate or one of the certificates in the certificate chain is "
           "unknown."},
    {0x80, "One of the certificates in the chain was issued by a certification authority that the original "
           "certificate had certified."},
    {0x100, "One of the certificates has an extension that is not valid."},
    {0x200,
     "The certificate or one of the certificates in the certificate chain has a policy constraints "
     "extension, and one of the issued certificates has a disallowed policy mapping extension or does not "
     "have a required issuance policies extension."},
    {0x400,
     "The certificate or one of the certificates in the certificate chain has a basic constraints "
     "extension, and either the certificate cannot be used to issue other certificates, or the chain path "
     "length has been exceeded."},
    {0x800, "The certificate or one of the certificates in the certificate chain has a name constraints "
            "extension that is not valid."},
    {0x1000,
     "The certificate or one of the certificates in the certificate chain has a name constraints "
     "extension that contains unsupported fields The minimum and maximum fields are not supported Thus "
     "minimum must always be zero and maximum must always be absent Only UPN is supported for an Other "
     "Name The following alternative name choices are not supported: X400 Address, EDI Party Name, and "
     "Registered Id."},
    {0x2000,
     "The certificate or one of the certificates in the certificate chain has a name constraints "
     "extension and a name constraint is missing for one of the name choices in the end certificate."},
    {0x4000, "The certificate or one of the certificates in the certificate chain has a name constraints "
             "extension, and there is not a permitted name constraint for one of the name choices in the end "
             "certificate."},
    {0x8000, "The certificate or one of the certificates in the certificate chain has a name constraints "
             "extension, and one of the name choices in the end certificate is explicitly excluded."},
    {0x10000, "The certificate chain is not complete."},
    {0x20000, "A certificate trust list (CTL) used to create this chain was not time valid."},
    {0x40000, "A certificate trust list (CTL) used to create this chain did not have a valid signature."},
    {0x80000, "A certificate trust list (CTL) used to create this chain is not valid for this usage."},
    {0x100000,
     "The certificate has not been strong signed Typically this indicates that the MD2 or MD5 hashing "
     "algorithms were used to create a hash of the certificate Windows 8 and Windows Server 2012:  "
     "Support for this flag begins."},
    {0x1000000,
     "The revocation status of the certificate or one of the certificates in the certificate chain "
     "is either offline or stale."},
    {0x2000000, "The end certificate does not have any resultant issuance policies, and one of the issuing "
                "certification authority certificates has a policy constraints extension requiring it."},
    {0x4000000,
     "The certificate is explicitly distrusted Windows Vista and Windows Server 2008:  Support for "
     "this flag begins."},
    {0x8000000,
     "The certificate does not support a critical extension Windows Vista and Windows Server 2008:  "
     "Support for this flag begins."},
    {0x10000000, "The certificate chain could not be created."},
}};

struct DSSSLSettings;

class DSCURLSSLUtils
{
  public:
    // A carriage return, a line feed, "-" and the text of each listed bit set in the status, in ascending bit
    // order; empty when none is set.
    static std::string BuildTrustStatusMessage(std::uint32_t in_trustStatus);

    // The trust-status bit the chain model reports for an OpenSSL verify error (X509_V_ERR_*); 0 for an
    // error that has none (the caller then reports OpenSSL's own text for it).
    static std::uint32_t GetTrustStatusOfVerifyError(int in_verifyError);

    // After a failed transfer that used these TLS settings: raises the driver's error for a TLS or
    // certificate failure, or returns so that the caller raises its own. Only with
    // m_enableErrorMessageStandardization:
    //   CURLE_SSL_CONNECT_ERROR         "DSSLError" with libcurl's text (in_errorText) when that text does
    //                                   not name a protocol-version problem; else
    //                                   DSSSLHelperMethods::ThrowTlsVersionError (m_minTlsVersion) with it
    //                                   (libcurl's text of the code when in_errorText is null or empty)
    //   CURLE_GOT_NOTHING, _RECV_ERROR  "DSCurlRecvError" when TLS is off
    //   CURLE_SSL_CERTPROBLEM           "DSClientCertOrKeyFileLoadError"
    //   CURLE_SSL_CACERT_BADFILE        "DSCaCertsFileLoadError"
    //   CURLE_PEER_FAILED_VERIFICATION  "DSSslNoCaError" when the certificates file of the file model can't
    //                                   be read; "DSSslClientCertRefusedError" under two-way TLS when
    //                                   libcurl's text is its "SSL certificate verification failed" and
    //                                   the server's certificate passed every check (the server refused the
    //                                   client's as expired); else "DSSLError" with libcurl's text
    //                                   (in_errorText, may be null) when m_allowSslNewErrorMessage; else
    //                                   ThrowSslErrorMessage, and
    //                                   "DSSLError" ("undetermined error.") when that finds nothing.
    static void CheckAndThrowStandardizedError(const DSSSLSettings& in_settings, CURLcode in_code,
                                               const char* in_errorText);

    // "DSSslErrorMessage" with what the last verification found: in the chain model the trust-status texts of
    // its bits and OpenSSL's texts of its errors without a bit, each as a line of BuildTrustStatusMessage's
    // form; otherwise OpenSSL's text of the verify error. Returns when there is nothing.
    static void ThrowSslErrorMessage(const DSSSLSettings& in_settings);

    // Throws "DSCurlRecvError" when the status is 0: no answer arrived.
    static void ThrowCurlRecvError(std::int32_t in_httpStatus);
};
} // namespace Velmo::DriverSupport
