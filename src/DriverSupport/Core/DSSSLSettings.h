#pragma once
// The TLS settings of a connection: what DSConnectionUtils::ReadSslConnectionSettings reads, what the TLS
// callbacks of the transfer (DSSSLUtils) read, and the verification error they leave for the error texts
// (DSCURLSSLUtils). The record is copyable; copies share both proxies. The transport owns it, and it must
// outlive every transfer it is handed to.

#include "DriverSupport/Proxy/Proxy.h"
#include "DriverSupport/ThirdParty/DSSSLHelperMethods.h"
#include "Support/ILogger.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/SharedPtr.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velmo::DriverSupport
{
struct DSSSLSettings
{
    // The trust-store default and the revocation default come from the product (DSProductHelper).
    DSSSLSettings();

    // Host and proxy of the server probe, which runs only with m_probeServer; nothing sets these here.
    Support::velmo_wstring m_serverHost;
    Support::SharedPtr<Proxy> m_probeProxy;
    bool m_probeServer = false;

    // "TrustedCerts", "ClientCert", the client-key record's key and password (UTF-8).
    std::string m_trustedCertsPath;
    // m_trustedCertsPath is the default file in the driver's folder: "TrustedCerts" was absent or empty.
    bool m_isTrustedCertsPathDefault = false;
    std::string m_clientCertPath;
    std::string m_clientPrivateKeyPath;
    std::string m_clientPrivateKeyPassword;

    // DSMinTlsVersion: the product's "min-tls", then "Min_TLS".
    std::uint32_t m_minTlsVersion = DS_MIN_TLS_1_2;

    // The proxy of CRL downloads; empty: none.
    Support::SharedPtr<Proxy> m_crlProxy;

    // Not owned; may be null.
    Support::ILogger* m_logger = nullptr;

    bool m_ssl = false;
    bool m_twoWaySsl = false;
    bool m_allowInvalidCACert = false;
    bool m_allowSelfSignedServerCert = false;
    bool m_systemTrustStoreAlwaysAllowSelfSigned = false;
    bool m_allowHostNameCNMismatch = false;
    bool m_useSystemTrustStore = false;
    // With the system trust store: the chain model, which reports trust-status bits.
    bool m_useWincrypt = true;
    bool m_checkCertRevocation = false;
    bool m_acceptUndeterminedRevocation = false;
    bool m_allowMissingCRLDistributionPoints = false;
    bool m_enableErrorMessageStandardization = true;
    bool m_allowDetailedSslErrorMessages = false;

    // Left by the verification of the last handshake: an OpenSSL verify error (X509_V_ERR_*) in the file
    // and system-store models; trust-status bits (DS_TRUST_STATUS_MESSAGES) in the chain model.
    std::uint32_t m_verificationError = 0;
    // The chain model's OpenSSL verify errors that have no trust-status bit, in the order met.
    std::vector<int> m_chainVerifyErrorsWithoutBit;

    bool m_allowSslNewErrorMessage = false;

    // Whether the chain model decides (system trust store through the chain model).
    bool UsesChainModel() const noexcept { return m_useSystemTrustStore && m_useWincrypt; }

    // Whether OpenSSL's default verify paths (the system's CA bundle and folder, or SSL_CERT_FILE and
    // SSL_CERT_DIR) hold the trust anchors: with the system trust store, and in place of the default
    // certificates file when the driver's folder has none (the build ships no such file; the system's bundle
    // is its counterpart). A certificates file the settings name is never replaced.
    bool UsesDefaultVerifyPaths() const;
};
} // namespace Velmo::DriverSupport
