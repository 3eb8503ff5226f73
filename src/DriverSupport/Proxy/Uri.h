#pragma once
// A network address written as a URI, in the program's own simplified grammar:
//     [scheme ":"] ["//" [user [":" password] "@"] host [":" port]] ["/" path] ["?" key["=" value]&...] ["#"
//     fragment]
// Four schemes are known ("", "http", "https", "socks5", compared exactly). Texts are bytes in whatever
// narrow encoding the caller uses: nothing is percent-decoded, case-folded or validated beyond the rules of
// Parse. A text that is only a host ("proxy.example") is read as an authority.
//
// Errors are translatable exceptions: ParseException and UnsupportedSchemeError become ODBC diagnostics
// through ThrowAsErrorException. A ParseException never carries the user info of the text it names: it is
// shown as "*****".

#include "DriverSupport/Core/AbstractTranslatableException.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Velmo::DriverSupport
{
class Uri
{
  public:
    enum Scheme : std::int32_t
    {
        SCHEME_NONE = 0,
        SCHEME_HTTP = 1,
        SCHEME_HTTPS = 2,
        SCHEME_SOCKS5 = 3
    };

    struct UserInfo
    {
        std::string m_user;
        std::string m_password;
    };

    struct Authority
    {
        std::string m_host;
        // 0: no port.
        std::uint32_t m_port = 0;
        UserInfo m_userInfo;
    };

    using QueryParameters = std::vector<std::pair<std::string, std::string>>;

    class ParseException : public AbstractTranslatableException<std::runtime_error>
    {
      public:
        // The text is kept with its user info replaced by "*****".
        ParseException(const std::string& in_uri, std::string in_reason);
        ParseException(const ParseException& in_other);

        const std::string& GetUri() const noexcept { return m_uri; }
        const std::string& GetReason() const noexcept { return m_reason; }

        // "UriParseExceptionErrWithReason" (URI, reason), or "UriParseExceptionErr" (URI) without a reason.
        [[noreturn]] void ThrowAsErrorException() const override;
        // "Invalid URI: <uri>." and " Reason: <reason>." when there is one.
        std::string GenerateMessage() const override;

      private:
        std::string m_uri;
        std::string m_reason;
    };

    class UnsupportedSchemeError : public AbstractTranslatableException<std::runtime_error>
    {
      public:
        explicit UnsupportedSchemeError(std::string in_scheme);
        UnsupportedSchemeError(const UnsupportedSchemeError& in_other);

        const std::string& GetScheme() const noexcept { return m_scheme; }

        // "UnsupportedUriSchemeErr" (scheme).
        [[noreturn]] void ThrowAsErrorException() const override;
        // "Unsupported scheme: <scheme>".
        std::string GenerateMessage() const override;

      private:
        std::string m_scheme;
    };

    // https, nothing else.
    Uri() = default;

    // A complete Uri, or an exception: ParseException, UnsupportedSchemeError, and for the port the standard
    // std::invalid_argument ("invalid stoul argument") and std::out_of_range ("stoul argument out of range").
    // An empty text gives the default Uri.
    static Uri Parse(const std::string& in_text);

    // Sets the scheme from the text between in_start and the first ":" after it and returns the position
    // after that colon; nothing (and no change) when there is no colon or in_start is not before the last
    // character.
    std::optional<std::size_t> ParseScheme(const std::string& in_text, std::size_t in_start);

    // Reads the authority that begins two characters after the first "/" at or after in_start; returns where
    // it ends, or nothing when it runs to the end of the text.
    static std::optional<std::size_t> ParseAuthority(const std::string& in_text, std::size_t in_start,
                                                     Authority& out_authority);

    void SetScheme(Scheme in_scheme) { m_scheme = in_scheme; }
    // Throws UnsupportedSchemeError for a name not in the table.
    void SetScheme(const std::string& in_schemeName);
    void SetAuthority(const Authority& in_authority) { m_authority = in_authority; }
    void SetHost(const std::string& in_host);
    // 0: no port.
    void SetPort(std::uint32_t in_port);
    void SetPassword(const std::string& in_password);
    // "/" for an empty text; a leading "/" is added when missing.
    void SetPath(const std::string& in_path);
    void SetQuery(const QueryParameters& in_query) { m_query = in_query; }
    // A leading "#" is added to a non-empty text when missing.
    void SetFragment(const std::string& in_fragment);

    Scheme GetScheme() const noexcept { return m_scheme; }
    const Authority& GetAuthority() const noexcept { return m_authority; }
    const std::string& GetHost() const noexcept { return m_authority.m_host; }
    std::uint32_t GetPort() const noexcept { return m_authority.m_port; }
    const std::string& GetUser() const noexcept { return m_authority.m_userInfo.m_user; }
    const std::string& GetPassword() const noexcept { return m_authority.m_userInfo.m_password; }
    const std::string& GetPath() const noexcept { return m_path; }
    const QueryParameters& GetQuery() const noexcept { return m_query; }
    const std::string& GetFragment() const noexcept { return m_fragment; }

    // The scheme's name; std::out_of_range for a value outside the table.
    static const std::string& GetSchemeName(Scheme in_scheme);

    // The text of the Uri; user and password only with in_withUserInfo.
    std::string ToString(bool in_withUserInfo) const;

  private:
    Scheme m_scheme = SCHEME_HTTPS;
    Authority m_authority;
    std::string m_path;
    QueryParameters m_query;
    std::string m_fragment;
};
} // namespace Velmo::DriverSupport
