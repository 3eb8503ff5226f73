#include "DriverSupport/Proxy/Proxy.h"

#include "DriverSupport/Core/DSConnectionUtils.h"
#include "Support/Logging.h"
#include "Tools/Trace.h"

#include <cstdlib>

namespace Velmo::DriverSupport
{
namespace
{
using Support::velmo_wstring;

// A copy of the variable's value; empty when it is unset.
std::string GetEnvironmentText(const char* in_name)
{
    const char* const value = std::getenv(in_name);
    return (nullptr == value) ? std::string() : std::string(value);
}

// The Uri of an environment proxy: only http and https proxies are understood.
Uri ParseEnvironmentProxy(const std::string& in_text)
{
    Uri address = Uri::Parse(in_text);
    if ((Uri::SCHEME_HTTP != address.GetScheme()) && (Uri::SCHEME_HTTPS != address.GetScheme()))
        VELMO_THROW(Uri::UnsupportedSchemeError(Uri::GetSchemeName(address.GetScheme())));
    return address;
}
} // namespace

Proxy::Proxy(Uri&& in_address) : m_address(std::move(in_address))
{
    UpdateHasCredentials();
}

Proxy::Proxy(const std::string& in_hostText, std::uint32_t in_port, const Uri::UserInfo& in_userInfo)
{
    m_address.SetScheme(Uri::SCHEME_HTTP);
    m_address.ParseScheme(in_hostText, 0);
    Uri::Authority authority;
    Uri::ParseAuthority(in_hostText, 0, authority);
    authority.m_port = in_port;
    authority.m_userInfo = in_userInfo;
    m_address.SetAuthority(authority);
    UpdateHasCredentials();
}

void Proxy::SetUser(const std::string& in_user)
{
    Uri::Authority authority = m_address.GetAuthority();
    authority.m_userInfo.m_user = in_user;
    m_address.SetAuthority(authority);
    UpdateHasCredentials();
}

void Proxy::SetUserInfo(const Uri::UserInfo& in_userInfo)
{
    Uri::Authority authority = m_address.GetAuthority();
    authority.m_userInfo = in_userInfo;
    m_address.SetAuthority(authority);
    UpdateHasCredentials();
}

std::string Proxy::ToString(bool in_withUserInfo) const
{
    return m_address.ToString(in_withUserInfo && m_hasCredentials);
}

std::string Proxy::GetEnvironmentIgnoreList()
{
    for (const char* name : {"no_proxy", "NO_PROXY"})
    {
        std::string text = GetEnvironmentText(name);
        if (!text.empty())
            return text;
    }
    return std::string();
}

Support::SharedPtr<Proxy> Proxy::GetProxyFromEnvironment()
{
    // Only the lower-case name: a CGI-style environment turns a request's "Proxy:" header into HTTP_PROXY.
    const std::string text = GetEnvironmentText("http_proxy");
    if (text.empty())
        return nullptr;
    Support::SharedPtr<Proxy> proxy(new Proxy(ParseEnvironmentProxy(text)));
    proxy->SetIgnoreList(GetEnvironmentIgnoreList());
    return proxy;
}

Support::SharedPtr<Proxy> Proxy::GetSystemProxy()
{
    for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy"})
    {
        const std::string text = GetEnvironmentText(name);
        if (text.empty())
            continue;
        Uri address = ParseEnvironmentProxy(text);
        if (address.GetHost().empty())
            return nullptr;
        if (0 == address.GetPort())
            address.SetPort(DEFAULT_SYSTEM_PROXY_PORT);
        Support::SharedPtr<Proxy> proxy(new Proxy(std::move(address)));
        proxy->SetIgnoreList(GetEnvironmentIgnoreList());
        return proxy;
    }
    return nullptr;
}

Support::SharedPtr<Proxy> Proxy::ReadProxyConnectionSettings(const DSI::DSIConnSettingRequestMap& in_settings,
                                                             Support::ILogger* in_logger)
{
    ENTRANCE_LOG(in_logger, "DriverSupport", "Proxy", "ReadProxyConnectionSettings");
    DSConnSettingProperties properties;
    properties.m_aliasMap = {{velmo_wstring(u"ProxyPwd"), {velmo_wstring(u"ProxyPassword")}},
                             {velmo_wstring(u"ProxyUid"), {velmo_wstring(u"ProxyUsername")}}};

    Support::SharedPtr<Proxy> proxy;
    bool useSystemProxy = false;
    if (DSConnectionUtils::ReadBooleanSetting(u"UseDefaultSystemProxy", in_settings, useSystemProxy, false,
                                              in_logger, properties) &&
        useSystemProxy)
    {
        proxy = GetSystemProxy();
    }

    velmo_wstring host;
    if (!proxy &&
        DSConnectionUtils::ReadSetting(u"ProxyHost", in_settings, host, in_logger, false, properties))
    {
        Uri address = Uri::Parse(host.GetAsUTF8());
        std::uint32_t port = 0;
        DSConnectionUtils::ReadUInt32Setting(u"ProxyPort", in_settings, port, true, in_logger, properties);
        Uri::Authority authority;
        authority.m_host = address.GetHost();
        authority.m_port = port;
        address.SetAuthority(authority);
        proxy = new Proxy(std::move(address));
    }

    // Credentials and ignore list of the settings go with a proxy that names no user of its own.
    if (proxy && proxy->GetUser().empty())
    {
        velmo_wstring user;
        velmo_wstring password;
        if (DSConnectionUtils::ReadSetting(u"ProxyUid", in_settings, user, in_logger, false, properties) &&
            !user.IsEmpty() &&
            DSConnectionUtils::ReadSetting(u"ProxyPwd", in_settings, password, in_logger, true, properties) &&
            !password.IsEmpty())
            proxy->SetUserInfo({user.GetAsUTF8(), password.GetAsUTF8()});
        std::string ignoreList;
        // The hosts of the setting join those the environment lists for its proxy.
        if (DSConnectionUtils::ReadUTF8StringSetting(u"ProxyIgnoreList", in_settings, ignoreList, false,
                                                     in_logger, properties) &&
            !ignoreList.empty())
            proxy->SetIgnoreList(proxy->GetIgnoreList().empty() ? ignoreList
                                                                : proxy->GetIgnoreList() + "," + ignoreList);
    }
    return proxy;
}
} // namespace Velmo::DriverSupport
