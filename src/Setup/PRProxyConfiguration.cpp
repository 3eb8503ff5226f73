#include "Setup/PRProxyConfiguration.h"

#include "DriverSupport/Product/DSProductHelper.h"
#include "DriverSupport/Resources/Dialogs/DSDialogHelpers.h"
#include "Setup/PRSetupDriverValues.h"
#include "Support/Logging.h"

#include <iterator>

namespace Velmo::Ravori
{
using DriverSupport::DSProductHelper;
using DriverSupport::IDSDialogView;
using Support::velmo_wstring;

namespace
{
constexpr char LOG_NAMESPACE[] = "Quintaris";
constexpr char LOG_CLASS[] = "PRProxyConfiguration";
constexpr char LOG_CLASS_DIALOG[] = "PRProxyConfigurationDialog";

velmo_wstring OrEmpty(const velmo_wstring& in_text)
{
    return in_text.IsNull() ? velmo_wstring("") : in_text;
}

// The dialog's controls, in order.
constexpr VelmoDialogControl PROXY_OPTIONS_CONTROLS[] = {
    {1088, VELMO_CONTROL_CHECK_BOX, "Use Pro&xy Server", 0},
    {1089, VELMO_CONTROL_LABEL, "Proxy &Host:", 0},
    {1090, VELMO_CONTROL_EDIT, nullptr, 0},
    {1091, VELMO_CONTROL_LABEL, "Proxy P&ort:", 0},
    {1092, VELMO_CONTROL_EDIT, nullptr, VELMO_STYLE_DIGITS},
    {1093, VELMO_CONTROL_LABEL, "Proxy User&name:", 0},
    {1094, VELMO_CONTROL_EDIT, nullptr, 0},
    {1095, VELMO_CONTROL_LABEL, "Proxy Pass&word:", 0},
    {1096, VELMO_CONTROL_EDIT, nullptr, VELMO_STYLE_PASSWORD},
    {1084, VELMO_CONTROL_BUTTON, "Password Options...", 0},
    {1, VELMO_CONTROL_DEFAULT_BUTTON, "OK", 0},
    {2, VELMO_CONTROL_BUTTON, "Cancel", 0},
};
constexpr VelmoDialogTemplate PROXY_OPTIONS_TEMPLATE = {
    1086, "Proxy Options", PROXY_OPTIONS_CONTROLS, static_cast<int32_t>(std::size(PROXY_OPTIONS_CONTROLS))};
} // namespace

PRProxyConfiguration::PRProxyConfiguration(DriverSupport::DSSettingsMap* in_configMap,
                                           Support::ILogger* in_log, std::int32_t in_requestType,
                                           const DriverSupport::DSHttpProxySettingKeys& in_settings)
    : DSUidPwdConfiguration(in_configMap, in_log, in_requestType, in_settings), m_proxyKeys(in_settings)
{
    ENTRANCE_LOG(in_log, LOG_NAMESPACE, LOG_CLASS, "PRProxyConfiguration");
}

PRProxyConfiguration::~PRProxyConfiguration()
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "~PRProxyConfiguration");
}

const velmo_wstring& PRProxyConfiguration::ValueOfKey(const velmo_wstring& in_key) const
{
    return ValueOf(m_proxyKeys.Prefixed(in_key));
}

const velmo_wstring& PRProxyConfiguration::GetUseProxy() const
{
    return ValueOfKey(m_proxyKeys.m_switchKey);
}

void PRProxyConfiguration::SetUseProxy(const velmo_wstring& in_value)
{
    Map()[m_proxyKeys.Prefixed(m_proxyKeys.m_switchKey)] = in_value;
}

const velmo_wstring& PRProxyConfiguration::GetProxyHost() const
{
    return ValueOfKey(m_proxyKeys.m_hostKey);
}

void PRProxyConfiguration::SetProxyHost(const velmo_wstring& in_value)
{
    Map()[m_proxyKeys.Prefixed(m_proxyKeys.m_hostKey)] = in_value;
}

const velmo_wstring& PRProxyConfiguration::GetProxyPort() const
{
    return ValueOfKey(m_proxyKeys.m_portKey);
}

void PRProxyConfiguration::SetProxyPort(const velmo_wstring& in_value)
{
    Map()[m_proxyKeys.Prefixed(m_proxyKeys.m_portKey)] = in_value;
}

void PRProxyConfiguration::InitializeAfterDSNLoad()
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, LOG_CLASS, "InitializeAfterDSNLoad");
    InitializeAfterLoad();
    const velmo_wstring switchKey = m_proxyKeys.Prefixed(m_proxyKeys.m_switchKey);
    if ((velmo_wstring(SetupValues::VENDOR_QUINTARIS) != DSProductHelper::GetVendorName()) ||
        (Map().end() != Map().find(switchKey)))
        return;

    const DriverSupport::DriverWideMapSelector selector = SetupValues::IsTurkishOrAzeriLocale()
                                                              ? DriverSupport::DRIVER_WIDE_MAP_LOCALE_NEUTRAL
                                                              : DriverSupport::DRIVER_WIDE_MAP_DEFAULT_LOCALE;
    m_isDriverWideProxy = true;
    if (velmo_wstring("1") != DSProductHelper::GetDriverWideSetting(m_proxyKeys.m_switchKey, selector))
    {
        SetUseProxy(velmo_wstring("0"));
        return;
    }
    SetUseProxy(velmo_wstring("1"));
    m_driverWideUseProxy = true;
    m_driverWideProxyHost = DSProductHelper::GetDriverWideSetting(m_proxyKeys.m_hostKey, selector);
    SetProxyHost(OrEmpty(m_driverWideProxyHost));
    m_driverWideProxyPort = DSProductHelper::GetDriverWideSetting(m_proxyKeys.m_portKey, selector);
    SetProxyPort(OrEmpty(m_driverWideProxyPort));
    m_driverWideProxyUid = DSProductHelper::GetDriverWideSetting(m_proxyKeys.m_userKey, selector);
    if (!m_driverWideProxyUid.IsNull())
        SetUid(m_driverWideProxyUid);
    m_driverWideProxyPwd = DSProductHelper::GetDriverWideSetting(m_proxyKeys.m_passwordKey, selector);
    if (!m_driverWideProxyPwd.IsNull())
        SetPwd(m_driverWideProxyPwd);
}

bool PRProxyConfigurationDialog::Show(DriverSupport::DSWindowHandle in_parent, PRProxyConfiguration& io_part)
{
    ENTRANCE_LOG(io_part.GetLog(), LOG_NAMESPACE, LOG_CLASS_DIALOG, "Show");
    PRProxyConfigurationDialog presenter(in_parent, io_part);
    return 0 < DriverSupport::DSDialogHost::Get().RunModal(in_parent, presenter);
}

void PRProxyConfigurationDialog::Initialize(IDSDialogView& io_view)
{
    ENTRANCE_LOG(m_part.GetLog(), LOG_NAMESPACE, LOG_CLASS_DIALOG, "Initialize");
    DriverSupport::SetDialogIcons(io_view);
    m_part.InitializeAfterLoad();
    io_view.SetChecked(ID_USE_PROXY, velmo_wstring("1") == m_part.GetUseProxy());
    io_view.SetText(ID_PROXY_HOST, m_part.GetProxyHost());
    io_view.SetText(ID_PROXY_PORT, m_part.GetProxyPort());
    io_view.SetText(ID_PROXY_UID, m_part.GetUid());
    io_view.SetText(ID_PROXY_PWD, m_part.GetPwd());
    UpdateControls(io_view);
}

void PRProxyConfigurationDialog::UpdateControls(IDSDialogView& io_view)
{
    const bool isUsed = io_view.IsChecked(ID_USE_PROXY);
    for (std::int32_t id : {ID_PROXY_HOST, ID_PROXY_PORT, ID_PROXY_UID, ID_PROXY_PWD})
        io_view.Enable(id, isUsed);
    velmo_wstring host = io_view.GetText(ID_PROXY_HOST);
    velmo_wstring port = io_view.GetText(ID_PROXY_PORT);
    host.Trim();
    port.Trim();
    io_view.Enable(DriverSupport::DS_DIALOG_ID_OK, !isUsed || (!host.IsEmpty() && !port.IsEmpty()));
    const std::int32_t requestType = m_part.GetConfigType();
    io_view.Enable(ID_PASSWORD_OPTIONS, isUsed && ((DriverSupport::DS_REQUEST_ADD_DSN == requestType) ||
                                                   (DriverSupport::DS_REQUEST_CONFIG_DSN == requestType)));
}

void PRProxyConfigurationDialog::DoOkAction(IDSDialogView& io_view)
{
    ENTRANCE_LOG(m_part.GetLog(), LOG_NAMESPACE, LOG_CLASS_DIALOG, "DoOkAction");
    const bool isUsed = io_view.IsChecked(ID_USE_PROXY);
    velmo_wstring host = io_view.GetText(ID_PROXY_HOST);
    velmo_wstring port = io_view.GetText(ID_PROXY_PORT);
    velmo_wstring uid = io_view.GetText(ID_PROXY_UID);
    velmo_wstring pwd = io_view.GetText(ID_PROXY_PWD);
    host.Trim();
    port.Trim();
    uid.Trim();
    pwd.Trim();
    m_part.SetUseProxy(velmo_wstring(isUsed ? "1" : "0"));
    if (isUsed)
    {
        m_part.SetProxyHost(host);
        m_part.SetProxyPort(port);
        m_part.SetUid(uid);
        m_part.SetPwd(pwd);
    }
    // A missing driver-wide value differs from every text, the empty one included.
    if (m_part.IsDriverWideProxy() &&
        ((isUsed != m_part.GetDriverWideUseProxy()) || m_part.GetDriverWideProxyHost().IsNull() ||
         (host != m_part.GetDriverWideProxyHost()) || m_part.GetDriverWideProxyPort().IsNull() ||
         (port != m_part.GetDriverWideProxyPort())))
        m_part.SetDriverWideProxy(false);
    io_view.EndDialog(DriverSupport::DS_DIALOG_ID_OK);
}

bool PRProxyConfigurationDialog::OnCommand(IDSDialogView& io_view, std::int32_t in_controlId, std::int32_t)
{
    switch (in_controlId)
    {
    case DriverSupport::DS_DIALOG_ID_OK:
        DoOkAction(io_view);
        return true;
    case DriverSupport::DS_DIALOG_ID_CANCEL:
        ENTRANCE_LOG(m_part.GetLog(), LOG_NAMESPACE, LOG_CLASS_DIALOG, "DoCancelAction");
        io_view.EndDialog(0);
        return true;
    case ID_PASSWORD_OPTIONS:
        DriverSupport::DSPasswordOptionsDialog::Show(m_parent, m_part);
        return true;
    case ID_USE_PROXY:
    case ID_PROXY_HOST:
    case ID_PROXY_PORT:
        UpdateControls(io_view);
        return true;
    default:
        return false;
    }
}
const VelmoDialogTemplate* PRProxyConfigurationDialog::GetTemplate() const
{
    return &PROXY_OPTIONS_TEMPLATE;
}
} // namespace Velmo::Ravori
