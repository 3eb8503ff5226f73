#include "DriverSupport/Proxy/Uri.h"

#include "DriverSupport/Core/DSErrors.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velmo::DriverSupport::UriTestFile
{
namespace
{
struct ParsedCase
{
    const char* m_text;
    Uri::Scheme m_scheme;
    const char* m_user;
    const char* m_password;
    const char* m_host;
    std::uint32_t m_port;
    const char* m_path;
    Uri::QueryParameters m_query;
    const char* m_fragment;
    const char* m_withUserInfo;
    const char* m_withoutUserInfo;
};

TEST(UriTest, ParsedTexts)
{
    const ParsedCase cases[] = {
        {"", Uri::SCHEME_HTTPS, "", "", "", 0, "", {}, "", "https:", "https:"},
        {"proxy", Uri::SCHEME_HTTPS, "", "", "proxy", 0, "", {}, "", "https://proxy", "https://proxy"},
        {"http://user:pw@host:8080/a/b?x=1&y=2#frag",
         Uri::SCHEME_HTTP,
         "user",
         "pw",
         "host",
         8080,
         "/a/b",
         {{"x", "1"}, {"y", "2"}},
         "#frag",
         "http://user:pw@host:8080/a/b?x=1&y=2#frag",
         "http://host:8080/a/b?x=1&y=2#frag"},
        {"https://host/",
         Uri::SCHEME_HTTPS,
         "",
         "",
         "host",
         0,
         "/",
         {},
         "",
         "https://host/",
         "https://host/"},
        {"socks5://user@host",
         Uri::SCHEME_SOCKS5,
         "user",
         "",
         "host",
         0,
         "",
         {},
         "",
         "socks5://user@host",
         "socks5://host"},
        {"http://user:@host",
         Uri::SCHEME_HTTP,
         "user",
         "",
         "host",
         0,
         "",
         {},
         "",
         "http://user@host",
         "http://host"},
        {"http://@host", Uri::SCHEME_HTTP, "", "", "host", 0, "", {}, "", "http://host", "http://host"},
        {"http://[::1]:8080", Uri::SCHEME_HTTP, "", "", "[", 0, "", {}, "", "http://[", "http://["},
        {"http://host:8080abc",
         Uri::SCHEME_HTTP,
         "",
         "",
         "host",
         8080,
         "",
         {},
         "",
         "http://host:8080",
         "http://host:8080"},
        {"http://host: 42",
         Uri::SCHEME_HTTP,
         "",
         "",
         "host",
         42,
         "",
         {},
         "",
         "http://host:42",
         "http://host:42"},
        {"http://host:-1",
         Uri::SCHEME_HTTP,
         "",
         "",
         "host",
         4294967295u,
         "",
         {},
         "",
         "http://host:4294967295",
         "http://host:4294967295"},
        {"http://host:", Uri::SCHEME_HTTP, "", "", "host", 0, "", {}, "", "http://host", "http://host"},
        {"http://h?a&b=&c=1=2",
         Uri::SCHEME_HTTP,
         "",
         "",
         "h",
         0,
         "",
         {{"a", ""}, {"b", ""}, {"c", ""}},
         "",
         "http://h?a&b&c",
         "http://h?a&b&c"},
        {"http://h/p?", Uri::SCHEME_HTTP, "", "", "h", 0, "/p", {}, "", "http://h/p", "http://h/p"},
        {"http://h#", Uri::SCHEME_HTTP, "", "", "h", 0, "", {}, "", "http://h", "http://h"},
        {"http:/only/path",
         Uri::SCHEME_HTTP,
         "",
         "",
         "",
         0,
         "/only/path",
         {},
         "",
         "http:/only/path",
         "http:/only/path"},
    };
    for (const ParsedCase& c : cases)
    {
        SCOPED_TRACE(c.m_text);
        const Uri uri = Uri::Parse(c.m_text);
        EXPECT_EQ(c.m_scheme, uri.GetScheme());
        EXPECT_EQ(c.m_user, uri.GetUser());
        EXPECT_EQ(c.m_password, uri.GetPassword());
        EXPECT_EQ(c.m_host, uri.GetHost());
        EXPECT_EQ(c.m_port, uri.GetPort());
        EXPECT_EQ(c.m_path, uri.GetPath());
        EXPECT_EQ(c.m_query, uri.GetQuery());
        EXPECT_EQ(c.m_fragment, uri.GetFragment());
        EXPECT_EQ(c.m_withUserInfo, uri.ToString(true));
        EXPECT_EQ(c.m_withoutUserInfo, uri.ToString(false));
    }
}

// What an error says: the exception's own text, and the message key and parameters of its diagnostic.
struct Failure
{
    std::string m_what;
    std::string m_key;
    std::vector<std::string> m_params;
};

Failure ParseFailure(const std::string& in_text)
{
    Failure failure;
    try
    {
        Uri::Parse(in_text);
        failure.m_what = "<parsed>";
    }
    catch (const ITranslatableException& e)
    {
        failure.m_what = dynamic_cast<const std::exception&>(e).what();
        const TestUtils::Thrown thrown = TestUtils::Capture([&] { e.ThrowAsErrorException(); });
        failure.m_key = thrown.key;
        failure.m_params = thrown.params;
    }
    catch (const std::exception& e)
    {
        failure.m_what = e.what();
    }
    return failure;
}

TEST(UriTest, RejectedTexts)
{
    struct Case
    {
        const char* m_text;
        std::string m_what;
        const char* m_key;
        std::vector<std::string> m_params;
    };
    // The message adds a full stop after the reason, which has its own: the texts end in "..".
    const Case cases[] = {
        {"host:8080", "Unsupported scheme: host", "UnsupportedUriSchemeErr", {"host"}},
        {"HTTP://host", "Unsupported scheme: HTTP", "UnsupportedUriSchemeErr", {"HTTP"}},
        {"http:x",
         "Invalid URI: http:x. Reason: Invalid character when parsing: x.",
         "UriParseExceptionErrWithReason",
         {"http:x", "Invalid character when parsing: x"}},
        // The reason ends in the NUL read past the end; what() stops there.
        {"http:",
         "Invalid URI: http:. Reason: Invalid character when parsing: ",
         "UriParseExceptionErrWithReason",
         {"http:", std::string("Invalid character when parsing: \0", 33)}},
        {"http://a@b@c",
         "Invalid URI: http://*****@c. Reason: Authority separator `@` specified, but too many "
         "authority strings..",
         "UriParseExceptionErrWithReason",
         {"http://*****@c", "Authority separator `@` specified, but too many authority strings."}},
        {"http://:pw@host",
         "Invalid URI: http://*****@host. Reason: Userinfo separator `:` specified, but "
         "missing username..",
         "UriParseExceptionErrWithReason",
         {"http://*****@host", "Userinfo separator `:` specified, but missing username."}},
        {"http://user@",
         "Invalid URI: http://*****@. Reason: Host cannot be empty..",
         "UriParseExceptionErrWithReason",
         {"http://*****@", "Host cannot be empty."}},
        {"http://:80",
         "Invalid URI: http://:80. Reason: Host cannot be empty..",
         "UriParseExceptionErrWithReason",
         {"http://:80", "Host cannot be empty."}},
        {"http://h?a&",
         "Invalid URI: http://h?a&. Reason: Query parameters must have at least a key..",
         "UriParseExceptionErrWithReason",
         {"http://h?a&", "Query parameters must have at least a key."}},
        {"http://h?=v",
         "Invalid URI: http://h?=v. Reason: Query parameters must have at least a key..",
         "UriParseExceptionErrWithReason",
         {"http://h?=v", "Query parameters must have at least a key."}},
        {"http://host:port", "invalid stoul argument", "", {}},
        {"http://host:4294967296", "stoul argument out of range", "", {}},
        {"http://host:99999999999999999999999", "stoul argument out of range", "", {}},
    };
    for (const Case& c : cases)
    {
        const Failure failure = ParseFailure(c.m_text);
        EXPECT_EQ(c.m_what, failure.m_what) << c.m_text;
        EXPECT_EQ(c.m_key, failure.m_key) << c.m_text;
        EXPECT_EQ(c.m_params, failure.m_params) << c.m_text;
    }
}

TEST(UriTest, ParseErrorsNeverShowUserInfo)
{
    const char* const texts[] = {
        "http://user:p@ss@host",    "http://user:p@ss@host:x/path",
        "http://user:p@ss@host?a&", "http:user:p@ss@host",
        "user:p@ss@host",           "socks5://us:er:p@ss@@host/p?q#f",
    };
    for (const char* text : texts)
    {
        const Failure failure = ParseFailure(text);
        EXPECT_NE("<parsed>", failure.m_what) << text;
        EXPECT_EQ(std::string::npos, failure.m_what.find("p@ss")) << text << ": " << failure.m_what;
        for (const std::string& param : failure.m_params)
            EXPECT_EQ(std::string::npos, param.find("p@ss")) << text << ": " << param;
    }
    EXPECT_EQ("http://*****@host", ParseFailure("http://user:p@ss@host").m_params.at(0));
    EXPECT_EQ("http:*****@host", ParseFailure("http:user:p@ss@host").m_params.at(0));

    // A copy keeps the masked text and the message.
    try
    {
        Uri::Parse("http://user:p@ss@host");
        FAIL();
    }
    catch (const Uri::ParseException& e)
    {
        const Uri::ParseException copy(e);
        EXPECT_EQ("http://*****@host", copy.GetUri());
        EXPECT_STREQ(e.what(), copy.what());
    }
}

TEST(UriTest, ComponentsChangeOneAtATime)
{
    Uri uri = Uri::Parse("http://user:pw@host:8080/p?k=v#f");
    uri.SetHost("other");
    uri.SetPort(0);
    uri.SetPassword("new");
    EXPECT_EQ("http://user:new@other/p?k=v#f", uri.ToString(true));
    uri.SetPath("");
    EXPECT_EQ("/", uri.GetPath());
    uri.SetPath("a/b");
    EXPECT_EQ("/a/b", uri.GetPath());
    uri.SetFragment("top");
    EXPECT_EQ("#top", uri.GetFragment());
    uri.SetFragment("");
    EXPECT_EQ("", uri.GetFragment());
    uri.SetQuery({{"a", "1"}, {"b", ""}});
    uri.SetScheme(Uri::SCHEME_NONE);
    EXPECT_EQ("//user:new@other/a/b?a=1&b", uri.ToString(true));
    uri.SetScheme("socks5");
    EXPECT_EQ(Uri::SCHEME_SOCKS5, uri.GetScheme());
    EXPECT_THROW(uri.SetScheme("ftp"), Uri::UnsupportedSchemeError);
    EXPECT_EQ(Uri::SCHEME_SOCKS5, uri.GetScheme());

    // Without a host nothing of the authority prints, not even the user.
    Uri hostless;
    hostless.SetAuthority({"", 8080, {"user", "pw"}});
    EXPECT_EQ("https:", hostless.ToString(true));

    EXPECT_EQ("https", Uri::GetSchemeName(Uri::SCHEME_HTTPS));
    EXPECT_EQ("", Uri::GetSchemeName(Uri::SCHEME_NONE));
    EXPECT_THROW(Uri::GetSchemeName(static_cast<Uri::Scheme>(4)), std::out_of_range);
}

TEST(UriTest, SchemeAndAuthorityReaders)
{
    Uri uri;
    EXPECT_EQ(std::optional<std::size_t>(5), uri.ParseScheme("http://h", 0));
    EXPECT_EQ(Uri::SCHEME_HTTP, uri.GetScheme());
    EXPECT_EQ(std::nullopt, uri.ParseScheme("http", 0));
    EXPECT_EQ(std::nullopt, uri.ParseScheme("h:", 1));
    EXPECT_EQ(std::nullopt, uri.ParseScheme("", 0));
    EXPECT_EQ(Uri::SCHEME_HTTP, uri.GetScheme());

    Uri::Authority authority;
    EXPECT_EQ(std::optional<std::size_t>(13), Uri::ParseAuthority("http://u@h:81/x", 0, authority));
    EXPECT_EQ("h", authority.m_host);
    EXPECT_EQ(81u, authority.m_port);
    EXPECT_EQ("u", authority.m_userInfo.m_user);
    EXPECT_EQ(std::nullopt, Uri::ParseAuthority("//h", 0, authority));
    EXPECT_EQ("h", authority.m_host);
    EXPECT_EQ(0u, authority.m_port);
}

TEST(UriTest, ErrorMessagesWithoutAReason)
{
    const Uri::ParseException e("http://user:pw@host/", "");
    EXPECT_STREQ("Invalid URI: http://*****@host/.", e.what());
    const TestUtils::Thrown thrown = TestUtils::Capture([&] { e.ThrowAsErrorException(); });
    EXPECT_EQ("UriParseExceptionErr", thrown.key);
    EXPECT_EQ(std::vector<std::string>{"http://*****@host/"}, thrown.params);

    try
    {
        e.ThrowAsErrorException();
    }
    catch (const Support::ErrorException& error)
    {
        EXPECT_EQ(DS_ERROR, error.GetComponentId());
        EXPECT_EQ(Support::DIAG_GENERAL_ERROR, error.GetDiagState());
    }
}
} // namespace
} // namespace Velmo::DriverSupport::UriTestFile
