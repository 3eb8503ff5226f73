#include "DriverSupport/ThirdParty/DSSSLTrustStore.h"

#include "DriverSupport/Core/DSOpenSSLUtils.h"
#include "DriverSupport/Core/DSSSLSettings.h"
#include "DriverSupport/ThirdParty/DSSSLUtils.h"
#include "Support/Logging.h"
#include "Tools/Trace.h"

#include <curl/curl.h>

#include <algorithm>
#include <string_view>

namespace Velmo::DriverSupport
{
namespace
{
constexpr char LOG_NAMESPACE[] = "DriverSupport";
constexpr char LOG_CLASS[] = "DSSSLTrustStore";
constexpr char HTTP_PREFIX[] = "http://";

struct CurlDeleter
{
    void operator()(CURL* in_handle) const noexcept { curl_easy_cleanup(in_handle); }
};

struct DistPointsDeleter
{
    void operator()(STACK_OF(DIST_POINT) * in_points) const noexcept
    {
        sk_DIST_POINT_pop_free(in_points, DIST_POINT_free);
    }
};
using DistPointsPtr = std::unique_ptr<STACK_OF(DIST_POINT), DistPointsDeleter>;

Support::ILogger* LoggerOf(const DSSSLSettings* in_settings)
{
    return (nullptr == in_settings) ? nullptr : in_settings->m_logger;
}

// The answer of a CRL download, bounded by DSSSLTrustStore::MAX_CRL_BYTES.
struct CrlBody
{
    std::string m_bytes;
    bool m_isTooLarge = false;
};

// CURLOPT_WRITEFUNCTION: appends the piece to the body; a piece beyond the bound, or a failure to store it,
// ends the transfer. The bound holds also for an answer that announces no length.
std::size_t AppendToCrlBody(char* in_data, std::size_t in_size, std::size_t in_count, void* io_body) noexcept
{
    CrlBody& body = *static_cast<CrlBody*>(io_body);
    const std::size_t count = in_size * in_count;
    if (count > DSSSLTrustStore::MAX_CRL_BYTES - body.m_bytes.size())
    {
        body.m_isTooLarge = true;
        return 0;
    }
    try
    {
        body.m_bytes.append(in_data, count);
        return count;
    }
    catch (...)
    {
        return 0;
    }
}

// The first full name of the points that is an http:// URI, or empty.
std::string FindHttpDistributionPoint(const STACK_OF(DIST_POINT) * in_points)
{
    for (int i = 0; i < sk_DIST_POINT_num(in_points); ++i)
    {
        const DIST_POINT* const point = sk_DIST_POINT_value(in_points, i);
        if ((nullptr == point->distpoint) || (0 != point->distpoint->type))
            continue;
        const GENERAL_NAMES* const names = point->distpoint->name.fullname;
        for (int j = 0; j < sk_GENERAL_NAME_num(names); ++j)
        {
            const GENERAL_NAME* const name = sk_GENERAL_NAME_value(names, j);
            if (GEN_URI != name->type)
                continue;
            const ASN1_IA5STRING* const uri = name->d.uniformResourceIdentifier;
            const std::string_view text(reinterpret_cast<const char*>(ASN1_STRING_get0_data(uri)),
                                        static_cast<std::size_t>(ASN1_STRING_length(uri)));
            if (text.starts_with(HTTP_PREFIX))
                return std::string(text);
        }
    }
    return std::string();
}

// The CRL of the certificate's extension of that kind, or null.
X509CrlPtr LoadCrlOfExtension(X509* in_certificate, int in_extension, const DSSSLSettings* in_settings)
{
    const DistPointsPtr points(
        static_cast<STACK_OF(DIST_POINT)*>(X509_get_ext_d2i(in_certificate, in_extension, nullptr, nullptr)));
    if (!points)
        return nullptr;
    return DSSSLTrustStore::load_crl_crldp(points.get(), in_settings);
}
} // namespace

X509_STORE* DSSSLTrustStore::CreateSystemTrustStore(bool in_checkRevocation)
{
    X509_STORE* const store = X509_STORE_new();
    if (nullptr == store)
        VELMO_THROW(OpenSslCallError("X509_STORE_new"));
    const char* failedCall = nullptr;
    if (1 != X509_STORE_set_default_paths(store))
        failedCall = "X509_STORE_set_default_paths";
    else if (in_checkRevocation &&
             (1 != X509_STORE_set_flags(store, X509_V_FLAG_CRL_CHECK | X509_V_FLAG_CRL_CHECK_ALL)))
        failedCall = "X509_STORE_set_flags";
    if (nullptr != failedCall)
    {
        X509_STORE_free(store);
        VELMO_THROW(OpenSslCallError(failedCall));
    }
    if (in_checkRevocation)
        X509_STORE_set_lookup_crls(store, crls_http_cb);
    return store;
}

STACK_OF(X509_CRL) * DSSSLTrustStore::crls_http_cb(const X509_STORE_CTX* in_storeContext, const X509_NAME*)
{
    try
    {
        const DSSSLSettings* const settings = DSSSLUtils::GetSettings(in_storeContext);
        INFO_LOG(LoggerOf(settings), LOG_NAMESPACE, LOG_CLASS, "crls_http_cb", "Error depth: %d",
                 X509_STORE_CTX_get_error_depth(in_storeContext));
        X509* const certificate = X509_STORE_CTX_get_current_cert(in_storeContext);
        if (nullptr == certificate)
            return nullptr;
        X509CrlPtr crl = LoadCrlOfExtension(certificate, NID_crl_distribution_points, settings);
        if (!crl)
            return nullptr;
        STACK_OF(X509_CRL)* const crls = sk_X509_CRL_new_null();
        if ((nullptr == crls) || (0 == sk_X509_CRL_push(crls, crl.get())))
        {
            sk_X509_CRL_free(crls);
            return nullptr;
        }
        crl.release();
        X509CrlPtr freshest = LoadCrlOfExtension(certificate, NID_freshest_crl, settings);
        if (freshest && (0 != sk_X509_CRL_push(crls, freshest.get())))
            freshest.release();
        return crls;
    }
    catch (...)
    {
        return nullptr;
    }
}

X509CrlPtr DSSSLTrustStore::load_crl_crldp(const STACK_OF(DIST_POINT) * in_points,
                                           const DSSSLSettings* in_settings)
{
    constexpr char FUNCTION[] = "load_crl_crldp";
    try
    {
        const std::string url = FindHttpDistributionPoint(in_points);
        if (url.empty())
            return nullptr;
        Support::ILogger* const logger = LoggerOf(in_settings);
        const Proxy* const proxy = (nullptr == in_settings) ? nullptr : in_settings->m_crlProxy.Get();
        INFO_LOG(logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION,
                 "Trying to download the CRL from %s, proxy is %s, proxyIgnoreList is: %s", url.c_str(),
                 (nullptr == proxy) ? "" : proxy->ToString(false).c_str(),
                 (nullptr == proxy) ? "" : proxy->GetIgnoreList().c_str());
        X509CrlPtr crl = Download_http_CRL_withproxy(url, CRL_DOWNLOAD_TIMEOUT_SECONDS, in_settings);
        if (crl)
            INFO_LOG(logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "CRL downloaded");
        else
            INFO_LOG(logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION, "Failed to download the CRL");
        return crl;
    }
    catch (...)
    {
        return nullptr;
    }
}

X509CrlPtr DSSSLTrustStore::Download_http_CRL_withproxy(const std::string& in_url, long in_timeoutSeconds,
                                                        const DSSSLSettings* in_settings)
{
    constexpr char FUNCTION[] = "Download_http_CRL_withproxy";
    Support::ILogger* const logger = LoggerOf(in_settings);
    try
    {
        const std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
        if (!handle)
        {
            ERROR_LOG(logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION,
                      "Failed to download CRL: failed to create a CURL handle.");
            return nullptr;
        }
        CURL* const curl = handle.get();
        const Proxy* const proxy = (nullptr == in_settings) ? nullptr : in_settings->m_crlProxy.Get();
        // Without a proxy of its own the download goes direct: "" keeps libcurl from the environment's.
        const std::string proxyText = (nullptr == proxy) ? std::string() : proxy->ToString(false);
        CrlBody answer;
        const std::string& body = answer.m_bytes;

        // Each step that fails is logged with its name and libcurl's code, and ends the download.
        const auto failed = [&](const char* in_step, CURLcode in_code)
        {
            if (CURLE_OK == in_code)
                return false;
            ERROR_LOG(logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION,
                      "Failed to download CRL: failed to %s. CURL error code: %d", in_step,
                      static_cast<int>(in_code));
            return true;
        };
        if (failed("set CURL URL", curl_easy_setopt(curl, CURLOPT_URL, in_url.c_str())) ||
            failed("set CURL HTTP GET", curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L)) ||
            ((0 != in_timeoutSeconds) &&
             failed("set CURL timeout", curl_easy_setopt(curl, CURLOPT_TIMEOUT, in_timeoutSeconds))) ||
            failed("set CURL proxy", curl_easy_setopt(curl, CURLOPT_PROXY, proxyText.c_str())))
            return nullptr;
        if ((nullptr != proxy) && proxy->HasCredentials() &&
            (failed("set CURL proxy user name",
                    curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxy->GetUser().c_str())) ||
             failed("set CURL proxy password",
                    curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxy->GetPassword().c_str()))))
            return nullptr;
        if (!proxyText.empty() && !proxy->GetIgnoreList().empty() &&
            failed("set CURL no_proxy",
                   curl_easy_setopt(curl, CURLOPT_NOPROXY, proxy->GetIgnoreList().c_str())))
            return nullptr;
        // An announced length beyond the bound fails before the body comes; the write function bounds
        // the rest.
        if (failed("set CURL maximum size", curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                                                             static_cast<curl_off_t>(MAX_CRL_BYTES))) ||
            failed("set CURL write function",
                   curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendToCrlBody)) ||
            failed("set CURL write data", curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer)))
            return nullptr;
        const CURLcode performed = curl_easy_perform(curl);
        if ((CURLE_FILESIZE_EXCEEDED == performed) || answer.m_isTooLarge)
        {
            ERROR_LOG(
                logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION,
                "Failed to download CRL from %s: the answer is larger than %zu bytes, more than a CRL may "
                "hold.",
                in_url.c_str(), MAX_CRL_BYTES);
            return nullptr;
        }
        if (failed("perform CURL GET", performed))
            return nullptr;
        long status = 0;
        if (failed("get HTTP response code", curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status)))
            return nullptr;
        if (200 != status)
        {
            ERROR_LOG(logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION,
                      "Failed to download CRL, the http response is: %d, detail: %.*s",
                      static_cast<int>(status),
                      static_cast<int>(std::min(body.size(), LOGGED_ERROR_BODY_BYTES)), body.data());
            return nullptr;
        }
        const unsigned char* der = reinterpret_cast<const unsigned char*>(body.data());
        return X509CrlPtr(d2i_X509_CRL(nullptr, &der, static_cast<long>(body.size())));
    }
    catch (...)
    {
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(logger, LOG_NAMESPACE, LOG_CLASS, FUNCTION);
        return nullptr;
    }
}
} // namespace Velmo::DriverSupport
