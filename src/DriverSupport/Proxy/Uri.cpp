#include "DriverSupport/Proxy/Uri.h"

#include "DriverSupport/Core/DSErrors.h"
#include "Support/NarrowStringUtils.h"
#include "Tools/Trace.h"

#include <limits>
#include <map>

namespace Velmo::DriverSupport
{
namespace
{
constexpr char MASKED_USER_INFO[] = "*****";

struct SchemeRow
{
    Uri::Scheme m_scheme;
    const char* m_name;
};

constexpr SchemeRow SCHEME_ROWS[] = {{Uri::SCHEME_NONE, ""},
                                     {Uri::SCHEME_HTTP, "http"},
                                     {Uri::SCHEME_HTTPS, "https"},
                                     {Uri::SCHEME_SOCKS5, "socks5"}};

const std::map<std::string, Uri::Scheme>& GetSchemesByName()
{
    static const std::map<std::string, Uri::Scheme> s_table = []
    {
        std::map<std::string, Uri::Scheme> table;
        for (const SchemeRow& row : SCHEME_ROWS)
            table.emplace(row.m_name, row.m_scheme);
        return table;
    }();
    return s_table;
}

const std::map<Uri::Scheme, std::string>& GetSchemeNames()
{
    static const std::map<Uri::Scheme, std::string> s_table = []
    {
        std::map<Uri::Scheme, std::string> table;
        for (const SchemeRow& row : SCHEME_ROWS)
            table.emplace(row.m_scheme, row.m_name);
        return table;
    }();
    return s_table;
}

bool IsAsciiAlphanumeric(char in_char)
{
    return (('a' <= in_char) && ('z' >= in_char)) || (('A' <= in_char) && ('Z' >= in_char)) ||
           (('0' <= in_char) && ('9' >= in_char));
}

// White space of the C locale.
bool IsSpace(char in_char)
{
    return (' ' == in_char) || (('\t' <= in_char) && ('\r' >= in_char));
}

bool IsAsciiDigit(char in_char)
{
    return ('0' <= in_char) && ('9' >= in_char);
}

// Where an authority that begins at in_begin ends: the first "/" after it, else the first "?", else the first
// "#"; npos when it runs to the end.
std::size_t FindAuthorityEnd(const std::string& in_text, std::size_t in_begin)
{
    for (const char separator : {'/', '?', '#'})
    {
        const std::size_t found = in_text.find(separator, in_begin);
        if (std::string::npos != found)
            return found;
    }
    return std::string::npos;
}

// The text with what the parser would take for user info (everything before the last "@" of the authority)
// replaced by "*****". The authority begins after the first "//" when that comes no later than right after
// the first ":", else after that ":", else at the start.
std::string MaskUserInfo(const std::string& in_uri)
{
    const std::size_t colon = in_uri.find(':');
    const std::size_t slashes = in_uri.find("//");
    std::size_t begin = 0;
    if ((std::string::npos != slashes) && ((std::string::npos == colon) || (slashes <= colon + 1)))
        begin = slashes + 2;
    else if (std::string::npos != colon)
        begin = colon + 1;
    const std::size_t end = std::min(FindAuthorityEnd(in_uri, begin), in_uri.size());
    const std::size_t at = in_uri.rfind('@', (end > begin) ? end - 1 : begin);
    if ((std::string::npos == at) || (at < begin) || (at >= end))
        return in_uri;
    return in_uri.substr(0, begin) + MASKED_USER_INFO + in_uri.substr(at);
}

// The unsigned base-10 conversion of a 32-bit strtoul: leading white space, an optional sign (a minus negates
// modulo 2^32), the digits up to the first other character.
std::uint32_t ParsePort(const std::string& in_text)
{
    std::size_t position = 0;
    while ((position < in_text.size()) && IsSpace(in_text[position]))
        ++position;
    bool isNegative = false;
    if ((position < in_text.size()) && (('+' == in_text[position]) || ('-' == in_text[position])))
        isNegative = ('-' == in_text[position++]);
    if ((position >= in_text.size()) || !IsAsciiDigit(in_text[position]))
        VELMO_THROW(std::invalid_argument("invalid stoul argument"));

    constexpr std::uint64_t MAXIMUM = std::numeric_limits<std::uint32_t>::max();
    std::uint64_t value = 0;
    bool isOutOfRange = false;
    for (; (position < in_text.size()) && IsAsciiDigit(in_text[position]); ++position)
    {
        if (!isOutOfRange)
            value = value * 10 + static_cast<std::uint64_t>(in_text[position] - '0');
        isOutOfRange = isOutOfRange || (value > MAXIMUM);
    }
    if (isOutOfRange)
        VELMO_THROW(std::out_of_range("stoul argument out of range"));
    const std::uint32_t magnitude = static_cast<std::uint32_t>(value);
    return isNegative ? static_cast<std::uint32_t>(0u - magnitude) : magnitude;
}

std::vector<std::string> SplitAt(const std::string& in_text, char in_delimiter)
{
    std::vector<std::string> pieces;
    Support::Split(in_text, in_delimiter, pieces);
    return pieces;
}

Support::velmo_wstring FromAppText(const std::string& in_text)
{
    return Support::velmo_wstring(in_text);
}

// A copy of a text, or the fall-back when copying fails.
std::string CopyOr(const std::string& in_text, const char* in_fallback) noexcept
{
    try
    {
        return in_text;
    }
    catch (...)
    {
        return in_fallback;
    }
}
} // namespace

// ---- Errors

Uri::ParseException::ParseException(const std::string& in_uri, std::string in_reason)
    : m_uri(MaskUserInfo(in_uri)), m_reason(std::move(in_reason))
{
}

Uri::ParseException::ParseException(const ParseException& in_other)
    : AbstractTranslatableException<std::runtime_error>(in_other),
      m_uri(CopyOr(in_other.m_uri, "{Unable to copy the URI.}")),
      m_reason(in_other.m_reason.empty() ? std::string()
                                         : CopyOr(in_other.m_reason, "{Unable to copy the error reason.}"))
{
}

void Uri::ParseException::ThrowAsErrorException() const
{
    if (m_reason.empty())
        VELMO_THROW(DSError("UriParseExceptionErr", {FromAppText(m_uri)}));
    VELMO_THROW(DSError("UriParseExceptionErrWithReason", {FromAppText(m_uri), FromAppText(m_reason)}));
}

std::string Uri::ParseException::GenerateMessage() const
{
    std::string message = "Invalid URI: " + m_uri + ".";
    if (!m_reason.empty())
        message += " Reason: " + m_reason + ".";
    return message;
}

Uri::UnsupportedSchemeError::UnsupportedSchemeError(std::string in_scheme) : m_scheme(std::move(in_scheme)) {}

Uri::UnsupportedSchemeError::UnsupportedSchemeError(const UnsupportedSchemeError& in_other)
    : AbstractTranslatableException<std::runtime_error>(in_other),
      m_scheme(CopyOr(in_other.m_scheme, "{Unable to copy scheme.}"))
{
}

void Uri::UnsupportedSchemeError::ThrowAsErrorException() const
{
    VELMO_THROW(DSError("UnsupportedUriSchemeErr", {FromAppText(m_scheme)}));
}

std::string Uri::UnsupportedSchemeError::GenerateMessage() const
{
    return "Unsupported scheme: " + m_scheme;
}

// ---- Parsing

Uri Uri::Parse(const std::string& in_text)
{
    Uri result;
    if (in_text.empty())
        return result;

    std::string text = in_text;
    std::size_t position = 0;
    if ((text.size() >= 2) && (std::string::npos != text.find(':')))
        position = result.ParseScheme(text, 0).value_or(0);
    else if (IsAsciiAlphanumeric(text[0]))
        text.insert(0, "//");

    for (;;)
    {
        const char current = (position < text.size()) ? text[position] : '\0';
        if ('#' == current)
        {
            result.SetFragment((position + 1 == text.size()) ? std::string() : text.substr(position));
            break;
        }
        if (('/' == current) && (position + 1 < text.size()) && ('/' == text[position + 1]))
        {
            const std::optional<std::size_t> end = ParseAuthority(text, position, result.m_authority);
            if (!end)
                break;
            position = *end;
            continue;
        }
        if ('/' == current)
        {
            std::size_t end = text.find('?', position + 1);
            if (std::string::npos == end)
                end = text.find('#', position + 1);
            result.SetPath(text.substr(position, (std::string::npos == end) ? end : end - position));
            if (std::string::npos == end)
                break;
            position = end;
            continue;
        }
        if ('?' == current)
        {
            if (position + 1 == text.size())
            {
                result.m_query.clear();
                break;
            }
            const std::size_t end = text.find('#', position + 1);
            const std::string queryText =
                text.substr(position + 1, (std::string::npos == end) ? end : end - position - 1);
            QueryParameters query;
            for (const std::string& parameter : SplitAt(queryText, '&'))
            {
                const std::vector<std::string> pieces = SplitAt(parameter, '=');
                if (pieces.empty() || pieces[0].empty())
                    VELMO_THROW(ParseException(text, "Query parameters must have at least a key."));
                query.emplace_back(pieces[0], (2 == pieces.size()) ? pieces[1] : std::string());
            }
            result.m_query = std::move(query);
            if (std::string::npos == end)
                break;
            position = end;
            continue;
        }
        VELMO_THROW(ParseException(text, std::string("Invalid character when parsing: ") + current));
    }
    return result;
}

std::optional<std::size_t> Uri::ParseScheme(const std::string& in_text, std::size_t in_start)
{
    if (in_text.empty() || (in_start >= in_text.size() - 1))
        return std::nullopt;
    const std::size_t colon = in_text.find(':', in_start);
    if (std::string::npos == colon)
        return std::nullopt;
    SetScheme(in_text.substr(in_start, colon - in_start));
    return colon + 1;
}

std::optional<std::size_t> Uri::ParseAuthority(const std::string& in_text, std::size_t in_start,
                                               Authority& out_authority)
{
    const std::size_t slash = in_text.find('/', in_start);
    const std::size_t begin = (std::string::npos == slash) ? 0 : std::min(slash + 2, in_text.size());
    const std::size_t end = FindAuthorityEnd(in_text, begin);
    const std::string authorityText = in_text.substr(begin, (std::string::npos == end) ? end : end - begin);

    Authority authority;
    std::string hostAndPort = authorityText;
    if (std::string::npos != authorityText.find('@'))
    {
        const std::vector<std::string> pieces = SplitAt(authorityText, '@');
        if (2 != pieces.size())
            VELMO_THROW(ParseException(in_text,
                                       "Authority separator `@` specified, but too many authority strings."));
        hostAndPort = pieces[1];
        if (!pieces[0].empty())
        {
            const std::vector<std::string> userInfo = SplitAt(pieces[0], ':');
            if (userInfo[0].empty())
                VELMO_THROW(
                    ParseException(in_text, "Userinfo separator `:` specified, but missing username."));
            authority.m_userInfo.m_user = userInfo[0];
            if ((userInfo.size() > 1) && !userInfo[1].empty())
                authority.m_userInfo.m_password = userInfo[1];
        }
    }

    const std::vector<std::string> hostPieces = SplitAt(hostAndPort, ':');
    if (hostPieces.empty() || hostPieces[0].empty())
        VELMO_THROW(ParseException(in_text, "Host cannot be empty."));
    authority.m_host = hostPieces[0];
    if ((2 == hostPieces.size()) && !hostPieces[1].empty())
        authority.m_port = ParsePort(hostPieces[1]);

    out_authority = std::move(authority);
    if (std::string::npos == end)
        return std::nullopt;
    return end;
}

// ---- Changing

void Uri::SetScheme(const std::string& in_schemeName)
{
    const auto& schemes = GetSchemesByName();
    const auto found = schemes.find(in_schemeName);
    if (schemes.end() == found)
        VELMO_THROW(UnsupportedSchemeError(in_schemeName));
    m_scheme = found->second;
}

void Uri::SetHost(const std::string& in_host)
{
    Authority authority = m_authority;
    authority.m_host = in_host;
    SetAuthority(authority);
}

void Uri::SetPort(std::uint32_t in_port)
{
    Authority authority = m_authority;
    authority.m_port = in_port;
    SetAuthority(authority);
}

void Uri::SetPassword(const std::string& in_password)
{
    Authority authority = m_authority;
    authority.m_userInfo.m_password = in_password;
    SetAuthority(authority);
}

void Uri::SetPath(const std::string& in_path)
{
    // An empty path is the root; a relative one starts at the root.
    const bool isAbsolute = !in_path.empty() && ('/' == in_path[0]);
    m_path = isAbsolute ? in_path : ('/' + in_path);
}

void Uri::SetFragment(const std::string& in_fragment)
{
    m_fragment = (in_fragment.empty() || ('#' == in_fragment[0])) ? in_fragment : ("#" + in_fragment);
}

// ---- Printing

const std::string& Uri::GetSchemeName(Scheme in_scheme)
{
    return GetSchemeNames().at(in_scheme);
}

std::string Uri::ToString(bool in_withUserInfo) const
{
    std::string text;
    if (SCHEME_NONE != m_scheme)
        text += GetSchemeName(m_scheme) + ":";
    if (!m_authority.m_host.empty())
    {
        text += "//";
        const UserInfo& userInfo = m_authority.m_userInfo;
        if (in_withUserInfo && !userInfo.m_user.empty())
        {
            text += userInfo.m_user;
            if (!userInfo.m_password.empty())
                text += ":" + userInfo.m_password;
            text += "@";
        }
        text += m_authority.m_host;
        if (0 != m_authority.m_port)
        {
            text += ':';
            text += std::to_string(m_authority.m_port);
        }
    }
    text += m_path;
    for (std::size_t i = 0; i < m_query.size(); ++i)
    {
        text += (0 == i) ? "?" : "&";
        text += m_query[i].first;
        if (!m_query[i].second.empty())
            text += "=" + m_query[i].second;
    }
    text += m_fragment;
    return text;
}
} // namespace Velmo::DriverSupport
