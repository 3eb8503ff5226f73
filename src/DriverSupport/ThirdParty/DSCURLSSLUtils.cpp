#include "DriverSupport/ThirdParty/DSCURLSSLUtils.h"

#include "DriverSupport/Core/DSErrors.h"
#include "DriverSupport/Core/DSSSLSettings.h"
#include "DriverSupport/ThirdParty/DSSSLHelperMethods.h"
#include "Tools/Trace.h"

#include <fcntl.h>
#include <openssl/x509_vfy.h>
#include <unistd.h>

#include <string_view>

namespace Velmo::DriverSupport
{
namespace
{
struct VerifyErrorBit
{
    int m_verifyError;
    std::uint32_t m_bit;
};

constexpr VerifyErrorBit VERIFY_ERROR_BITS[] = {
    {X509_V_ERR_CERT_NOT_YET_VALID, 0x1},
    {X509_V_ERR_CERT_HAS_EXPIRED, 0x1},
    {X509_V_ERR_CERT_REVOKED, 0x4},
    {X509_V_ERR_CERT_SIGNATURE_FAILURE, 0x8},
    {X509_V_ERR_CRL_SIGNATURE_FAILURE, 0x8},
    {X509_V_ERR_INVALID_PURPOSE, 0x10},
    {X509_V_ERR_CERT_REJECTED, 0x10},
    {X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT, 0x20},
    {X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN, 0x20},
    {X509_V_ERR_CERT_UNTRUSTED, 0x20},
    {X509_V_ERR_UNABLE_TO_GET_CRL, 0x40},
    {X509_V_ERR_INVALID_EXTENSION, 0x100},
    {X509_V_ERR_INVALID_POLICY_EXTENSION, 0x200},
    {X509_V_ERR_NO_EXPLICIT_POLICY, 0x200},
    {X509_V_ERR_PATH_LENGTH_EXCEEDED, 0x400},
    {X509_V_ERR_INVALID_NON_CA, 0x400},
    {X509_V_ERR_INVALID_CA, 0x400},
    {X509_V_ERR_SUBTREE_MINMAX, 0x1000},
    {X509_V_ERR_UNSUPPORTED_CONSTRAINT_TYPE, 0x1000},
    {X509_V_ERR_UNSUPPORTED_CONSTRAINT_SYNTAX, 0x1000},
    {X509_V_ERR_UNSUPPORTED_NAME_SYNTAX, 0x1000},
    {X509_V_ERR_PERMITTED_VIOLATION, 0x4000},
    {X509_V_ERR_EXCLUDED_VIOLATION, 0x8000},
    {X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT, 0x10000},
    {X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY, 0x10000},
    {X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE, 0x10000},
    {X509_V_ERR_EE_KEY_TOO_SMALL, 0x100000},
    {X509_V_ERR_CA_KEY_TOO_SMALL, 0x100000},
    {X509_V_ERR_CA_MD_TOO_WEAK, 0x100000},
    {X509_V_ERR_CRL_NOT_YET_VALID, 0x1000000},
    {X509_V_ERR_CRL_HAS_EXPIRED, 0x1000000},
    {X509_V_ERR_UNHANDLED_CRITICAL_EXTENSION, 0x8000000},
};

constexpr char TRUST_STATUS_LINE_START[] = "\r\n-";

// libcurl's text of a failed verification for which OpenSSL recorded no error of the server's chain.
constexpr char UNVERIFIED_TEXT[] = "SSL certificate verification failed";

bool CanReadFile(const std::string& in_path)
{
    const int descriptor = ::open(in_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    return true;
}

[[noreturn]] void ThrowSslError(const std::string& in_detail)
{
    VELMO_THROW(DSError("DSSLError", {Support::velmo_wstring::FromUTF8(in_detail.c_str())}));
}

// The parts of OpenSSL's reasons for a handshake that failed on the protocol version: the peer refused the
// versions offered ("tlsv1 alert protocol version"), offered one outside them ("unsupported protocol"), or
// does not speak TLS at all ("wrong version number", "packet length too long").
constexpr std::string_view VERSION_REASONS[] = {
    "protocol version",     "unsupported protocol", "no protocols available", "version too low",
    "wrong version number", "wrong ssl version",    "unknown protocol",       "packet length too long"};

bool IsVersionReason(std::string_view in_reason)
{
    for (const std::string_view part : VERSION_REASONS)
    {
        if (std::string_view::npos != in_reason.find(part))
            return true;
    }
    return false;
}
} // namespace

std::string DSCURLSSLUtils::BuildTrustStatusMessage(std::uint32_t in_trustStatus)
{
    std::string message;
    for (const DSTrustStatusMessage& entry : DS_TRUST_STATUS_MESSAGES)
    {
        if (0 != (in_trustStatus & entry.m_bit))
        {
            message += TRUST_STATUS_LINE_START;
            message += entry.m_text;
        }
    }
    return message;
}

std::uint32_t DSCURLSSLUtils::GetTrustStatusOfVerifyError(int in_verifyError)
{
    for (const VerifyErrorBit& row : VERIFY_ERROR_BITS)
    {
        if (row.m_verifyError == in_verifyError)
            return row.m_bit;
    }
    return 0;
}

void DSCURLSSLUtils::CheckAndThrowStandardizedError(const DSSSLSettings& in_settings, CURLcode in_code,
                                                    const char* in_errorText)
{
    if (!in_settings.m_enableErrorMessageStandardization)
        return;
    switch (in_code)
    {
    case CURLE_SSL_CONNECT_ERROR:
    {
        // libcurl's reason tells what failed; only one about the protocol version points at the minimum
        // version (a refused client certificate, for one, does not).
        const bool hasReason = (nullptr != in_errorText) && ('\0' != in_errorText[0]);
        if (hasReason && !IsVersionReason(in_errorText))
            ThrowSslError(in_errorText);
        DSSSLHelperMethods::ThrowTlsVersionError(
            in_settings.m_minTlsVersion, DS_ERROR,
            Support::velmo_wstring::FromUTF8(hasReason ? in_errorText : curl_easy_strerror(in_code)));
    }
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
        if (!in_settings.m_ssl)
            VELMO_THROW(DSError("DSCurlRecvError"));
        return;
    case CURLE_SSL_CERTPROBLEM:
        VELMO_THROW(DSError("DSClientCertOrKeyFileLoadError"));
    case CURLE_SSL_CACERT_BADFILE:
        VELMO_THROW(DSError("DSCaCertsFileLoadError"));
    case CURLE_PEER_FAILED_VERIFICATION:
        if (!in_settings.UsesDefaultVerifyPaths() && !CanReadFile(in_settings.m_trustedCertsPath))
            VELMO_THROW(DSError("DSSslNoCaError"));
        // libcurl reports the server's alert that the client certificate has expired as a failed
        // verification, in this text, while the server's own certificate passed every check.
        if (in_settings.m_twoWaySsl && (nullptr != in_errorText) &&
            (std::string_view(UNVERIFIED_TEXT) == in_errorText) && (0 == in_settings.m_verificationError) &&
            in_settings.m_chainVerifyErrorsWithoutBit.empty())
        {
            VELMO_THROW(DSError("DSSslClientCertRefusedError", {Support::velmo_wstring(UNVERIFIED_TEXT)}));
        }
        if (in_settings.m_allowSslNewErrorMessage && (nullptr != in_errorText))
            ThrowSslError(in_errorText);
        ThrowSslErrorMessage(in_settings);
        ThrowSslError("undetermined error.");
    default:
        return;
    }
}

void DSCURLSSLUtils::ThrowSslErrorMessage(const DSSSLSettings& in_settings)
{
    std::string detail;
    if (in_settings.UsesChainModel())
    {
        detail = BuildTrustStatusMessage(in_settings.m_verificationError);
        for (const int verifyError : in_settings.m_chainVerifyErrorsWithoutBit)
        {
            detail += TRUST_STATUS_LINE_START;
            detail += X509_verify_cert_error_string(verifyError);
        }
    }
    else if (0 != in_settings.m_verificationError)
    {
        detail = X509_verify_cert_error_string(static_cast<long>(in_settings.m_verificationError));
    }
    if (!detail.empty())
        VELMO_THROW(DSError("DSSslErrorMessage", {Support::velmo_wstring::FromUTF8(detail.c_str())}));
}

void DSCURLSSLUtils::ThrowCurlRecvError(std::int32_t in_httpStatus)
{
    if (0 == in_httpStatus)
        VELMO_THROW(DSError("DSCurlRecvError"));
}
} // namespace Velmo::DriverSupport
