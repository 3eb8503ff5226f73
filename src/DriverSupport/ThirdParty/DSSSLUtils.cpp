#include "DriverSupport/ThirdParty/DSSSLUtils.h"

#include "DriverSupport/Core/DSOpenSSLUtils.h"
#include "DriverSupport/Core/DSSSLSettings.h"
#include "DriverSupport/ThirdParty/DSCURLSSLUtils.h"
#include "DriverSupport/ThirdParty/DSSSLHelperMethods.h"
#include "DriverSupport/ThirdParty/DSSSLTrustStore.h"
#include "Support/Logging.h"
#include "Tools/Trace.h"

#include <openssl/x509_vfy.h>

namespace Velmo::DriverSupport
{
namespace
{
constexpr char LOG_NAMESPACE[] = "DriverSupport";
constexpr char LOG_CLASS[] = "DSSSLUtils";

// The settings of the handshake in progress on this thread, when they ask for the server probe.
thread_local DSSSLSettings* t_probeSettings = nullptr;

// Trust-status bits for which the chain model would ask the server probe.
constexpr std::uint32_t PROBE_TRUST_STATUS_BITS = 0x40 | 0x100 | 0x10000 | 0x1000000;

// Whether the certificate under verification is its own issuer.
bool IsCurrentCertificateItsOwnIssuer(X509_STORE_CTX* in_storeContext)
{
    X509* const certificate = X509_STORE_CTX_get_current_cert(in_storeContext);
    if (nullptr == certificate)
        return false;
    X509* issuer = nullptr;
    if (1 != X509_STORE_CTX_get1_issuer(&issuer, in_storeContext, certificate))
        return false;
    const bool isOwnIssuer = (0 == X509_cmp(issuer, certificate));
    X509_free(issuer);
    return isOwnIssuer;
}

// The error is not held against the certificate: verification goes on.
int Accept(X509_STORE_CTX* in_storeContext, DSSSLSettings& io_settings)
{
    X509_STORE_CTX_set_error(in_storeContext, X509_V_OK);
    io_settings.m_verificationError = 0;
    return 1;
}

void LogVerification(Support::ILogger* in_logger, const char* in_function, int in_error, int in_depth)
{
    INFO_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, in_function,
             "The X509_STORE_CTX_get_error of SSL verification is: %d", in_error);
    INFO_LOG(in_logger, LOG_NAMESPACE, LOG_CLASS, in_function, "Error depth: %d", in_depth);
}

// A store over the default verify paths, as the context's certificate store.
void InstallSystemTrustStore(SSL_CTX* in_context, bool in_checkRevocation)
{
    SSL_CTX_set_cert_store(in_context, DSSSLTrustStore::CreateSystemTrustStore(in_checkRevocation));
}
} // namespace

int DSSSLUtils::GetSettingsIndex()
{
    static const int s_index =
        SSL_CTX_get_ex_new_index(0, const_cast<char*>("sslConn index"), nullptr, nullptr, nullptr);
    return s_index;
}

DSSSLSettings* DSSSLUtils::GetSettings(const X509_STORE_CTX* in_storeContext)
{
    if (nullptr == in_storeContext)
        return nullptr;
    const SSL* const ssl = static_cast<const SSL*>(
        X509_STORE_CTX_get_ex_data(in_storeContext, SSL_get_ex_data_X509_STORE_CTX_idx()));
    if (nullptr == ssl)
        return nullptr;
    const SSL_CTX* const context = SSL_get_SSL_CTX(ssl);
    if (nullptr == context)
        return nullptr;
    return static_cast<DSSSLSettings*>(SSL_CTX_get_ex_data(context, GetSettingsIndex()));
}

void DSSSLUtils::SetVerifyError(X509_STORE_CTX* in_storeContext, int in_error)
{
    DSSSLSettings* const settings = GetSettings(in_storeContext);
    if (nullptr != settings)
        settings->m_verificationError = static_cast<std::uint32_t>(in_error);
}

std::uint64_t DSSSLUtils::GetSslOptionsForMinTls(std::uint32_t in_minTlsVersion)
{
    switch (in_minTlsVersion)
    {
    case DS_MIN_TLS_1_0:
        return SSL_OP_NO_SSLv3;
    case DS_MIN_TLS_1_1:
        return SSL_OP_NO_SSLv3 | SSL_OP_NO_TLSv1;
    case DS_MIN_TLS_1_2:
        return SSL_OP_NO_SSLv3 | SSL_OP_NO_TLSv1 | SSL_OP_NO_TLSv1_1;
    default:
        return DSSSLHelperMethods::AllowSsl2AndSsl3() ? 0 : SSL_OP_NO_SSLv3;
    }
}

CURLcode DSSSLUtils::SslCtxFunction(CURL* /*in_handle*/, void* in_sslContext, void* in_settings) noexcept
{
    constexpr char FUNCTION[] = "SslCtxFunction";
    DSSSLSettings* const settings = static_cast<DSSSLSettings*>(in_settings);
    Support::ILogger* const logger = (nullptr == settings) ? nullptr : settings->m_logger;
    try
    {
        ENTRANCE_LOG(logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION);
        if ((nullptr == settings) || (nullptr == in_sslContext))
        {
            ERROR_LOG(logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "No TLS settings for the connection.");
            return CURLE_ABORTED_BY_CALLBACK;
        }
        SSL_CTX* const context = static_cast<SSL_CTX*>(in_sslContext);
        const std::uint64_t options = GetSslOptionsForMinTls(settings->m_minTlsVersion);
        if (0 != options)
            SSL_CTX_set_options(context, options);
        t_probeSettings = settings->m_probeServer ? settings : nullptr;
        ConfigureTrustStore(*settings, context);
        return CURLE_OK;
    }
    catch (...)
    {
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION);
        return CURLE_ABORTED_BY_CALLBACK;
    }
}

void DSSSLUtils::ConfigureTrustStore(DSSSLSettings& io_settings, SSL_CTX* in_context)
{
    ENTRANCE_LOG(io_settings.m_logger, LOG_NAMESPACE, LOG_CLASS, "ConfigureTrustStore");
    if (1 != SSL_CTX_set_ex_data(in_context, GetSettingsIndex(), &io_settings))
        VELMO_THROW(OpenSslCallError("SSL_CTX_set_ex_data"));
    io_settings.m_verificationError = 0;
    io_settings.m_chainVerifyErrorsWithoutBit.clear();

    if (io_settings.UsesChainModel())
    {
        // With self-signed certificates allowed the chain model checks no revocation.
        InstallSystemTrustStore(in_context, io_settings.m_checkCertRevocation &&
                                                !io_settings.m_allowSelfSignedServerCert);
        SSL_CTX_set_verify(in_context, SSL_VERIFY_PEER, WindowsChainVerifyCallback);
        return;
    }
    if (io_settings.m_useSystemTrustStore)
        InstallSystemTrustStore(in_context, io_settings.m_checkCertRevocation);
    else if (io_settings.UsesDefaultVerifyPaths())
    {
        // The system's anchors stand in for the absent default certificates file and are checked as that
        // file's would be: without revocation lists.
        InstallSystemTrustStore(in_context, false);
    }
    SSL_CTX_set_verify(in_context, SSL_VERIFY_PEER, SslVerifyCertCallback);
}

int DSSSLUtils::SslVerifyCertCallback(int in_preverifyOk, X509_STORE_CTX* in_storeContext)
{
    constexpr char FUNCTION[] = "SslVerifyCertCallback";
    try
    {
        const int error = X509_STORE_CTX_get_error(in_storeContext);
        if (X509_V_OK != error)
            SetVerifyError(in_storeContext, error);
        DSSSLSettings* const settings = GetSettings(in_storeContext);
        if (nullptr == settings)
            return in_preverifyOk;
        Support::ILogger* const logger = settings->m_logger;
        LogVerification(logger, FUNCTION, error, X509_STORE_CTX_get_error_depth(in_storeContext));

        if (X509_V_ERR_UNABLE_TO_GET_CRL == error)
        {
            if (settings->m_acceptUndeterminedRevocation)
            {
                INFO_LOG(logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION,
                         "AcceptUnderterminedREvocation is enabled. Accepted a cert with undeterminded "
                         "revocation status");
                return Accept(in_storeContext, *settings);
            }
            if (IsCurrentCertificateItsOwnIssuer(in_storeContext))
                return Accept(in_storeContext, *settings);
        }
        if ((settings->m_allowInvalidCACert &&
             ((X509_V_ERR_INVALID_CA == error) || (X509_V_ERR_INVALID_PURPOSE == error))) ||
            (settings->m_allowSelfSignedServerCert && ((X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT == error) ||
                                                       (X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN == error))))
            return Accept(in_storeContext, *settings);
        return in_preverifyOk;
    }
    catch (...)
    {
        // Nothing may reach OpenSSL: what can't be decided is rejected.
        return 0;
    }
}

int DSSSLUtils::WindowsChainVerifyCallback(int in_preverifyOk, X509_STORE_CTX* in_storeContext)
{
    constexpr char FUNCTION[] = "WindowsChainVerifyCallback";
    try
    {
        DSSSLSettings* const settings = GetSettings(in_storeContext);
        if (nullptr == settings)
            return in_preverifyOk;
        const int error = X509_STORE_CTX_get_error(in_storeContext);
        LogVerification(settings->m_logger, FUNCTION, error, X509_STORE_CTX_get_error_depth(in_storeContext));
        if ((0 != in_preverifyOk) || (X509_V_OK == error))
            return in_preverifyOk;

        // The chain check leaves the root's revocation alone.
        if ((X509_V_ERR_UNABLE_TO_GET_CRL == error) && IsCurrentCertificateItsOwnIssuer(in_storeContext))
            return Accept(in_storeContext, *settings);

        const std::uint32_t bit = DSCURLSSLUtils::GetTrustStatusOfVerifyError(error);
        if (0 == bit)
            settings->m_chainVerifyErrorsWithoutBit.push_back(error);
        settings->m_verificationError |= bit;

        if ((0 != (bit & PROBE_TRUST_STATUS_BITS)) && (nullptr != t_probeSettings) &&
            t_probeSettings->m_probeServer && ProbeServerWithWinHttp(*t_probeSettings))
        {
            settings->m_chainVerifyErrorsWithoutBit.clear();
            return Accept(in_storeContext, *settings);
        }
        return in_preverifyOk;
    }
    catch (...)
    {
        return 0;
    }
}

bool DSSSLUtils::ProbeServerWithWinHttp(const DSSSLSettings& in_settings)
{
    INFO_LOG(in_settings.m_logger, LOG_NAMESPACE, LOG_CLASS, "ProbeServerWithWinHttp",
             "The server probe through the system's HTTP stack is not available on this platform.");
    return false;
}
} // namespace Velmo::DriverSupport
