#pragma once
// The minimum TLS version of a connection: its text forms, the product's default, and the error of a
// handshake that failed against it.

#include "Support/ILogger.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>

namespace Velmo::DriverSupport
{
enum DSMinTlsVersion : std::uint32_t
{
    DS_MIN_TLS_1_0 = 0,
    DS_MIN_TLS_1_1 = 1,
    DS_MIN_TLS_1_2 = 2,
    DS_MIN_TLS_UNRESTRICTED = 3
};

class DSSSLHelperMethods
{
  public:
    // The product property "min-tls" parsed into io_version when the property is not empty; io_version is
    // left unchanged otherwise (and for a text ParseMinTls doesn't know).
    static void GetDefaultMinTls(std::uint32_t& io_version);

    // The text of the default: "1.2" unless "min-tls" says otherwise; "unrestricted", "1.0", "1.1" or "1.2".
    static Support::velmo_wstring GetDefaultMinTlsText();

    // After trimming and lower-casing: "1.0"/"0", "1.1"/"1", "1.2"/"2", "unrestricted". Any other text leaves
    // io_version unchanged.
    static void ParseMinTls(const Support::velmo_wstring& in_text, std::uint32_t& io_version);

    // "1.0", "1.1", "1.2", or empty for any other value.
    static Support::velmo_wstring MinTlsToText(std::uint32_t in_version);

    // True only when the product property "allow-ssl2-and-ssl3" is exactly "1".
    static bool AllowSsl2AndSsl3();

    // The error of a handshake that failed on the protocol version under the minimum version, of the given
    // message component, with the TLS library's reason (in_reason, the last parameter of each message):
    // "DSSslConnectErrorLowerThanMinTls" ("TLS 1.2", or "Internal TLS version <n>" for a value without text);
    // for DS_MIN_TLS_UNRESTRICTED "DSSslConnectionToNonSslServerError" when SSL 2 and 3 are allowed, else
    // "DSSslConnectErrorSsl2AndSsl3NotAllowed".
    [[noreturn]] static void ThrowTlsVersionError(std::uint32_t in_version, std::int32_t in_componentId,
                                                  const Support::velmo_wstring& in_reason);

    // "OpenSSL Version: %s" at debug level.
    static void LogSslVersion(Support::ILogger* in_logger);
};
} // namespace Velmo::DriverSupport
