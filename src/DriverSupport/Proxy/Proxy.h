#pragma once
// The HTTP proxy of a connection: its address, the hosts that bypass it, and whether it carries credentials.
// A Proxy is always held through a SharedPtr; an empty pointer means "no proxy" to every caller. A transfer
// without a proxy sets CURLOPT_PROXY to "": libcurl would otherwise take the environment's proxies.
//
// Where a connection's proxy comes from (ReadProxyConnectionSettings): with "UseDefaultSystemProxy", the
// environment as libcurl reads it (https_proxy, HTTPS_PROXY or http_proxy, never the upper-case HTTP_PROXY,
// with the hosts of no_proxy or NO_PROXY going direct); otherwise "ProxyHost" and "ProxyPort" with the
// optional "ProxyUid", "ProxyPwd" and "ProxyIgnoreList".

#include "DSI/DSIConnectionSetting.h"
#include "DriverSupport/Proxy/Uri.h"
#include "Support/ILogger.h"
#include "Support/SharedPtr.h"
#include "Support/ThreadSafeSharedObject.h"

#include <cstdint>
#include <string>

namespace Velmo::DriverSupport
{
class Proxy : public Support::ThreadSafeSharedObject
{
  public:
    // The port given to an environment proxy that names none.
    static constexpr std::uint32_t DEFAULT_SYSTEM_PROXY_PORT = 8080;

    // The proxy at that address, without an ignore list.
    explicit Proxy(Uri&& in_address);

    // The proxy of a host text ("host", or "scheme://host..." with the scheme http unless the text names one;
    // an unknown scheme raises Uri::UnsupportedSchemeError), the given port (also 0) and user info; whatever
    // port or user info the text holds is replaced.
    Proxy(const std::string& in_hostText, std::uint32_t in_port, const Uri::UserInfo& in_userInfo);

    const Uri& GetAddress() const noexcept { return m_address; }
    const std::string& GetHost() const noexcept { return m_address.GetHost(); }
    // 0: none.
    std::uint32_t GetPort() const noexcept { return m_address.GetPort(); }
    const std::string& GetUser() const noexcept { return m_address.GetUser(); }
    const std::string& GetPassword() const noexcept { return m_address.GetPassword(); }
    // Whether the user is not empty.
    bool HasCredentials() const noexcept { return m_hasCredentials; }

    // Hosts that don't go through the proxy, in the form of libcurl's no-proxy list.
    const std::string& GetIgnoreList() const noexcept { return m_ignoreList; }
    void SetIgnoreList(const std::string& in_ignoreList) { m_ignoreList = in_ignoreList; }

    void SetUser(const std::string& in_user);
    void SetUserInfo(const Uri::UserInfo& in_userInfo);
    // These leave HasCredentials as it is.
    void SetHost(const std::string& in_host) { m_address.SetHost(in_host); }
    void SetPort(std::uint32_t in_port) { m_address.SetPort(in_port); }
    void SetPassword(const std::string& in_password) { m_address.SetPassword(in_password); }

    // The address; with its user info only when asked and the proxy has credentials.
    std::string ToString(bool in_withUserInfo) const;

    // The environment's proxy of plain http: http_proxy, or none when it is unset or empty. The upper-case
    // HTTP_PROXY is never read (libcurl's rule: a CGI-style environment sets it from a request's "Proxy:"
    // header). The value is parsed by Uri::Parse (its errors propagate); a scheme other than http or https
    // raises Uri::UnsupportedSchemeError. Its ignore list is GetEnvironmentIgnoreList.
    static Support::SharedPtr<Proxy> GetProxyFromEnvironment();

    // The proxy of the system configuration: the first of https_proxy, HTTPS_PROXY and http_proxy that is
    // set and not empty, parsed as above; none when there is none or it names no host. A value without a
    // port gets DEFAULT_SYSTEM_PROXY_PORT. Its ignore list is GetEnvironmentIgnoreList.
    static Support::SharedPtr<Proxy> GetSystemProxy();

    // The hosts that bypass the environment's proxies: no_proxy, else NO_PROXY (libcurl's no-proxy list).
    static std::string GetEnvironmentIgnoreList();

    // The proxy of a connect, or none. With "UseDefaultSystemProxy" true: GetSystemProxy. Otherwise, or
    // when that names none, "ProxyHost" (parsed as a Uri; only its host is kept) with the required
    // "ProxyPort". A proxy without a user then takes "ProxyUid" (alias "ProxyUsername") with the required
    // "ProxyPwd" (alias "ProxyPassword"), when both are not empty, and "ProxyIgnoreList", whose hosts join
    // the environment's. URI and setting errors propagate.
    static Support::SharedPtr<Proxy>
    ReadProxyConnectionSettings(const DSI::DSIConnSettingRequestMap& in_settings,
                                Support::ILogger* in_logger);

  private:
    void UpdateHasCredentials() noexcept { m_hasCredentials = !m_address.GetUser().empty(); }

    Uri m_address;
    std::string m_ignoreList;
    bool m_hasCredentials = false;
};
} // namespace Velmo::DriverSupport
