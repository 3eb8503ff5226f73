#pragma once
// The proxy part of a Trino data source ("UseProxy", "ProxyHost", "ProxyPort", "ProxyUID", "ProxyPWD"), the
// password kept encrypted through its base. For the vendor "Quintaris" a data source without "UseProxy" takes
// the driver-wide proxy, and goes on following it until the user gives it other settings.

#include "DriverSupport/Core/DSSettingKeys.h"
#include "DriverSupport/Resources/Dialogs/DSEncryptedConfiguration.h"

namespace Velmo::Ravori
{
class PRProxyConfiguration : public DriverSupport::DSUidPwdConfiguration
{
  public:
    PRProxyConfiguration(DriverSupport::DSSettingsMap* in_configMap, Support::ILogger* in_log,
                         std::int32_t in_requestType,
                         const DriverSupport::DSHttpProxySettingKeys& in_settings);
    ~PRProxyConfiguration() override;

    const Support::velmo_wstring& GetUseProxy() const;
    void SetUseProxy(const Support::velmo_wstring& in_value);
    const Support::velmo_wstring& GetProxyHost() const;
    void SetProxyHost(const Support::velmo_wstring& in_value);
    const Support::velmo_wstring& GetProxyPort() const;
    void SetProxyPort(const Support::velmo_wstring& in_value);

    bool IsDriverWideProxy() const noexcept { return m_isDriverWideProxy; }
    void SetDriverWideProxy(bool in_isDriverWide) { m_isDriverWideProxy = in_isDriverWide; }
    bool GetDriverWideUseProxy() const noexcept { return m_driverWideUseProxy; }
    Support::velmo_wstring GetDriverWideProxyHost() const { return m_driverWideProxyHost; }
    Support::velmo_wstring GetDriverWideProxyPort() const { return m_driverWideProxyPort; }

    // The password's decryption, then the driver-wide proxy for a data source of "Quintaris" without its own.
    void InitializeAfterDSNLoad();

    // The keys of the part.
    const DriverSupport::DSHttpProxySettingKeys& GetProxyKeys() const noexcept { return m_proxyKeys; }

  private:
    const Support::velmo_wstring& ValueOfKey(const Support::velmo_wstring& in_key) const;

    DriverSupport::DSHttpProxySettingKeys m_proxyKeys;
    bool m_isDriverWideProxy = false;
    bool m_driverWideUseProxy = false;
    Support::velmo_wstring m_driverWideProxyHost;
    Support::velmo_wstring m_driverWideProxyPort;
    Support::velmo_wstring m_driverWideProxyUid;
    Support::velmo_wstring m_driverWideProxyPwd;
};

// "Proxy Options" (1086).
class PRProxyConfigurationDialog : public DriverSupport::IDSDialogPresenter
{
  public:
    static constexpr std::int32_t DIALOG_ID = 1086;
    static constexpr std::int32_t ID_PASSWORD_OPTIONS = 1084;
    static constexpr std::int32_t ID_USE_PROXY = 1088;
    static constexpr std::int32_t ID_PROXY_HOST = 1090;
    static constexpr std::int32_t ID_PROXY_PORT = 1092;
    static constexpr std::int32_t ID_PROXY_UID = 1094;
    static constexpr std::int32_t ID_PROXY_PWD = 1096;

    PRProxyConfigurationDialog(DriverSupport::DSWindowHandle in_parent, PRProxyConfiguration& io_part)
        : m_parent(in_parent), m_part(io_part)
    {
    }

    static bool Show(DriverSupport::DSWindowHandle in_parent, PRProxyConfiguration& io_part);

    std::int32_t GetDialogId() const override { return DIALOG_ID; }
    const VelmoDialogTemplate* GetTemplate() const override;
    void Initialize(DriverSupport::IDSDialogView& io_view) override;
    bool OnCommand(DriverSupport::IDSDialogView& io_view, std::int32_t in_controlId,
                   std::int32_t in_notification) override;

  private:
    void UpdateControls(DriverSupport::IDSDialogView& io_view);
    void DoOkAction(DriverSupport::IDSDialogView& io_view);

    DriverSupport::DSWindowHandle m_parent;
    PRProxyConfiguration& m_part;
};
} // namespace Velmo::Ravori
