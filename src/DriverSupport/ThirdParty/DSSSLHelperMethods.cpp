#include "DriverSupport/ThirdParty/DSSSLHelperMethods.h"

#include "DriverSupport/Product/DSProductHelper.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"
#include "Support/NumberConverter.h"
#include "Tools/Trace.h"

#include <openssl/crypto.h>

#include <string_view>

namespace Velmo::DriverSupport
{
using Support::velmo_wstring;

namespace
{
struct MinTlsText
{
    std::u16string_view m_text;
    std::uint32_t m_version;
};

constexpr MinTlsText MIN_TLS_TEXTS[] = {{u"1.0", DS_MIN_TLS_1_0},
                                        {u"0", DS_MIN_TLS_1_0},
                                        {u"1.1", DS_MIN_TLS_1_1},
                                        {u"1", DS_MIN_TLS_1_1},
                                        {u"1.2", DS_MIN_TLS_1_2},
                                        {u"2", DS_MIN_TLS_1_2},
                                        {u"unrestricted", DS_MIN_TLS_UNRESTRICTED}};
} // namespace

void DSSSLHelperMethods::GetDefaultMinTls(std::uint32_t& io_version)
{
    const velmo_wstring text = DSProductHelper::GetProductProperty(PRODUCT_MIN_TLS);
    if (!text.IsNull() && !text.IsEmpty())
        ParseMinTls(text, io_version);
}

velmo_wstring DSSSLHelperMethods::GetDefaultMinTlsText()
{
    std::uint32_t version = DS_MIN_TLS_1_2;
    GetDefaultMinTls(version);
    return (DS_MIN_TLS_UNRESTRICTED == version) ? velmo_wstring(u"unrestricted") : MinTlsToText(version);
}

void DSSSLHelperMethods::ParseMinTls(const velmo_wstring& in_text, std::uint32_t& io_version)
{
    if (in_text.IsNull())
        return;
    velmo_wstring text = in_text;
    text.Trim();
    text.ToLower(Support::CASE_LOCALE_US);
    const std::u16string key = text.GetAsU16String();
    for (const MinTlsText& row : MIN_TLS_TEXTS)
    {
        if (row.m_text == key)
        {
            io_version = row.m_version;
            return;
        }
    }
}

velmo_wstring DSSSLHelperMethods::MinTlsToText(std::uint32_t in_version)
{
    switch (in_version)
    {
    case DS_MIN_TLS_1_0:
        return velmo_wstring(u"1.0");
    case DS_MIN_TLS_1_1:
        return velmo_wstring(u"1.1");
    case DS_MIN_TLS_1_2:
        return velmo_wstring(u"1.2");
    default:
        return velmo_wstring::GetEmptyString();
    }
}

bool DSSSLHelperMethods::AllowSsl2AndSsl3()
{
    const velmo_wstring value = DSProductHelper::GetProductProperty(PRODUCT_ALLOW_SSL2_AND_SSL3);
    return !value.IsNull() && (value == velmo_wstring(u"1"));
}

void DSSSLHelperMethods::ThrowTlsVersionError(std::uint32_t in_version, std::int32_t in_componentId,
                                              const velmo_wstring& in_reason)
{
    if (DS_MIN_TLS_UNRESTRICTED == in_version)
    {
        VELMO_THROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, in_componentId,
                                            velmo_wstring(AllowSsl2AndSsl3()
                                                              ? "DSSslConnectionToNonSslServerError"
                                                              : "DSSslConnectErrorSsl2AndSsl3NotAllowed"),
                                            {in_reason}));
    }
    const velmo_wstring text = MinTlsToText(in_version);
    const velmo_wstring version = text.IsEmpty()
                                      ? (velmo_wstring(u"Internal TLS version ") +
                                         Support::NumberConverter::ConvertUInt32ToWString(in_version))
                                      : (velmo_wstring(u"TLS ") + text);
    VELMO_THROW(Support::ErrorException(Support::DIAG_GENERAL_ERROR, in_componentId,
                                        velmo_wstring("DSSslConnectErrorLowerThanMinTls"),
                                        {version, in_reason}));
}

void DSSSLHelperMethods::LogSslVersion(Support::ILogger* in_logger)
{
    DEBUG_LOG(in_logger, "DriverSupport", "DSSSLHelperMethods", "LogSslVersion", "OpenSSL Version: %s",
              OpenSSL_version(OPENSSL_VERSION));
}
} // namespace Velmo::DriverSupport
