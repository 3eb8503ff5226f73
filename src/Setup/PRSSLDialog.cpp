#include "Setup/PRSSLDialog.h"

#include "DriverSupport/Product/DSProductHelper.h"
#include "DriverSupport/ThirdParty/DSSSLHelperMethods.h"
#include "Support/Logging.h"

#include <iterator>

namespace Velmo::Ravori
{
using DriverSupport::DSProductHelper;
using DriverSupport::IDSDialogView;
using Support::velmo_wstring;

namespace
{
constexpr char LOG_NAMESPACE_SHOW[] = "Quintaris";
constexpr char LOG_NAMESPACE[] = "Velmo::DriverSupport";
constexpr char LOG_CLASS[] = "PRSSLDialog";
// The class the warnings about stored values carry.
constexpr char LOG_CLASS_VALUES[] = "DSSSLDialog";

velmo_wstring OneOrZero(bool in_value)
{
    return velmo_wstring(in_value ? "1" : "0");
}

// The dialog's controls, in order.
constexpr VelmoDialogControl SSL_CONTROLS[] = {
    {1122, VELMO_CONTROL_CHECK_BOX, "Enable SSL", 0},
    {1123, VELMO_CONTROL_CHECK_BOX, "Allow Common Name Host Name Mismatch", 0},
    {1124, VELMO_CONTROL_CHECK_BOX, "Allow Self-signed Server Certificate", 0},
    {1128, VELMO_CONTROL_CHECK_BOX, "Use System Trust Store", 0},
    {1129, VELMO_CONTROL_CHECK_BOX, "Check Certificate Revocation", 0},
    {1172, VELMO_CONTROL_CHECK_BOX, "Accept Undetermined Revocation", 0},
    {-1, VELMO_CONTROL_LABEL, "Trusted Certificates", 0},
    {1125, VELMO_CONTROL_EDIT, nullptr, 0},
    {1126, VELMO_CONTROL_BUTTON, "Browse...", 0},
    {1121, VELMO_CONTROL_LABEL, "Minimum TLS Version:", 0},
    {1120, VELMO_CONTROL_LIST, nullptr, 0},
    {1135, VELMO_CONTROL_CHECK_BOX, "Two-way SSL", 0},
    {1137, VELMO_CONTROL_LABEL, "Client Certificate File", 0},
    {1131, VELMO_CONTROL_EDIT, nullptr, 0},
    {1130, VELMO_CONTROL_BUTTON, "Browse...", 0},
    {1138, VELMO_CONTROL_LABEL, "Client Private Key File", 0},
    {1133, VELMO_CONTROL_EDIT, nullptr, 0},
    {1132, VELMO_CONTROL_BUTTON, "Browse...", 0},
    {1139, VELMO_CONTROL_LABEL, "Client Private Key Password", 0},
    {1136, VELMO_CONTROL_EDIT, nullptr, VELMO_STYLE_PASSWORD},
    {1134, VELMO_CONTROL_BUTTON, "Password Options...", 0},
    {1, VELMO_CONTROL_DEFAULT_BUTTON, "OK", 0},
    {2, VELMO_CONTROL_BUTTON, "Cancel", 0},
};
constexpr VelmoDialogTemplate SSL_TEMPLATE = {1127, "SSL Options", SSL_CONTROLS,
                                              static_cast<int32_t>(std::size(SSL_CONTROLS))};
} // namespace

bool PRSSLDialog::Show(DriverSupport::DSWindowHandle in_parent, DriverSupport::DSSSLConfiguration& io_part,
                       bool in_isNoAuthentication)
{
    ENTRANCE_LOG(io_part.GetLog(), LOG_NAMESPACE_SHOW, LOG_CLASS, "Show");
    PRSSLDialog presenter(in_parent, io_part, in_isNoAuthentication);
    return 0 < DriverSupport::DSDialogHost::Get().RunModal(in_parent, presenter);
}

bool PRSSLDialog::ReadBoolean(const velmo_wstring& in_value, const char* in_key, bool in_start)
{
    if (in_value.IsNull() || in_value.IsEmpty())
        return in_start;
    if (velmo_wstring("1") == in_value)
        return true;
    if (velmo_wstring("0") == in_value)
        return false;
    WARNING_LOG(m_part.GetLog(), LOG_NAMESPACE, LOG_CLASS_VALUES, "Initialize",
                "Connection string contains invalid data type: %s.", in_key);
    return in_start;
}

void PRSSLDialog::Initialize(IDSDialogView& io_view)
{
    ENTRANCE_LOG(m_part.GetLog(), LOG_NAMESPACE, LOG_CLASS, "Initialize");
    m_part.InitializeAfterLoad();

    bool isSsl = ReadBoolean(m_part.GetSsl(), "SSL", false);
    io_view.Enable(ID_ENABLE_SSL, m_isNoAuthentication);
    if (m_part.IsForcedSSL())
    {
        isSsl = true;
        io_view.Enable(ID_ENABLE_SSL, false);
    }
    io_view.SetChecked(ID_ENABLE_SSL, isSsl);
    io_view.SetChecked(ID_HOST_NAME_MISMATCH,
                       ReadBoolean(m_part.GetAllowHostNameCNMismatch(), "AllowHostNameCNMismatch", false));
    io_view.SetChecked(ID_SELF_SIGNED, ReadBoolean(m_part.GetAllowSelfSignedServerCert(),
                                                   "AllowSelfSignedServerCert", false));

    const velmo_wstring& trustedCerts = m_part.GetTrustedCerts();
    io_view.SetText(ID_TRUSTED_CERTS, (trustedCerts.IsNull() || trustedCerts.IsEmpty())
                                          ? DriverSupport::DSSSLConfiguration::GetDefaultTrustedCerts()
                                          : trustedCerts);
    io_view.SetChecked(ID_SYSTEM_TRUST_STORE,
                       ReadBoolean(m_part.GetUseSystemTrustStore(), "UseSystemTrustStore",
                                   DSProductHelper::GetDefaultUseSystemTrustStore()));

    const bool isRevocationStart = DSProductHelper::GetDefaultCheckCertRevocation();
    if (DSProductHelper::GetDisableNonBinarySetCcrAllowUndeterminedRevoke())
    {
        // "2" is the one checked state; "1" and "0" are accepted and show the box unchecked.
        const velmo_wstring& value = m_part.GetCheckCertRevocation();
        bool isChecked = isRevocationStart;
        if (velmo_wstring("2") == value)
            isChecked = true;
        else if ((velmo_wstring("1") == value) || (velmo_wstring("0") == value))
            isChecked = false;
        else if (!value.IsNull() && !value.IsEmpty())
            WARNING_LOG(m_part.GetLog(), LOG_NAMESPACE, LOG_CLASS_VALUES, "Initialize",
                        "Connection string contains invalid data type: %s.", "CheckCertRevocation");
        io_view.SetChecked(ID_CHECK_REVOCATION, isChecked);
        io_view.SetChecked(ID_ACCEPT_UNDETERMINED, false);
    }
    else
    {
        io_view.SetChecked(ID_CHECK_REVOCATION, ReadBoolean(m_part.GetCheckCertRevocation(),
                                                            "CheckCertRevocation", isRevocationStart));
        io_view.SetChecked(ID_ACCEPT_UNDETERMINED, ReadBoolean(m_part.GetAcceptUndeterminedRevocation(),
                                                               "AcceptUndeterminedRevocation", false));
    }

    if (m_part.IsEnableMinTlsDlgElement())
    {
        const bool isUnrestrictedOffered = DriverSupport::DSSSLHelperMethods::AllowSsl2AndSsl3();
        io_view.ResetList(ID_MIN_TLS);
        for (const char* item : {"1.0", "1.1", "1.2"})
            io_view.AddListItem(ID_MIN_TLS, velmo_wstring(item));
        if (isUnrestrictedOffered)
            io_view.AddListItem(ID_MIN_TLS, velmo_wstring("unrestricted"));
        std::uint32_t productIndex = DriverSupport::DS_MIN_TLS_1_2;
        DriverSupport::DSSSLHelperMethods::GetDefaultMinTls(productIndex);
        std::uint32_t index = productIndex;
        const velmo_wstring& stored = m_part.GetMinTlsVer();
        if (!stored.IsNull())
            DriverSupport::DSSSLHelperMethods::ParseMinTls(stored, index);
        if ((DriverSupport::DS_MIN_TLS_UNRESTRICTED == index) && !isUnrestrictedOffered)
            index = productIndex;
        // A product default of "unrestricted" that is not offered falls back to 1.2.
        if ((DriverSupport::DS_MIN_TLS_UNRESTRICTED == index) && !isUnrestrictedOffered)
            index = DriverSupport::DS_MIN_TLS_1_2;
        io_view.SelectIndex(ID_MIN_TLS, static_cast<std::int32_t>(index));
    }
    else
    {
        io_view.SetVisible(ID_MIN_TLS_LABEL, false);
        io_view.SetVisible(ID_MIN_TLS, false);
    }

    io_view.SetChecked(ID_TWO_WAY, ReadBoolean(m_part.GetTwoWaySSL(), "TwoWaySSL", false));
    io_view.SetText(ID_CLIENT_CERT, m_part.GetClientCert());
    io_view.SetText(ID_CLIENT_KEY, m_part.GetClientPrivateKeyFile());
    io_view.SetText(ID_CLIENT_KEY_PASSWORD, m_part.GetClientPrivateKeyPassword());
    UpdateControls(io_view);
}

void PRSSLDialog::UpdateControls(IDSDialogView& io_view)
{
    const bool isSsl = io_view.IsChecked(ID_ENABLE_SSL);
    const bool isSystemStore = io_view.IsChecked(ID_SYSTEM_TRUST_STORE);
    const bool isSelfSigned = io_view.IsChecked(ID_SELF_SIGNED);
    const bool isTwoWay = io_view.IsChecked(ID_TWO_WAY);
    for (std::int32_t id :
         {ID_HOST_NAME_MISMATCH, ID_SELF_SIGNED, ID_SYSTEM_TRUST_STORE, ID_MIN_TLS, ID_TWO_WAY})
        io_view.Enable(id, isSsl);
    io_view.Enable(ID_TRUSTED_CERTS, isSsl && !isSystemStore);
    io_view.Enable(ID_TRUSTED_CERTS_BROWSE, isSsl && !isSystemStore);
    const bool isRevocationUsable = isSsl && isSystemStore && !isSelfSigned;
    io_view.Enable(ID_CHECK_REVOCATION, isRevocationUsable);
    if (DSProductHelper::GetDisableNonBinarySetCcrAllowUndeterminedRevoke())
    {
        io_view.Enable(ID_ACCEPT_UNDETERMINED, false);
        io_view.SetVisible(ID_ACCEPT_UNDETERMINED, false);
    }
    else
    {
        io_view.Enable(ID_ACCEPT_UNDETERMINED, isRevocationUsable);
    }
    for (std::int32_t id : {ID_CLIENT_CERT_BROWSE, ID_CLIENT_CERT, ID_CLIENT_KEY_BROWSE, ID_CLIENT_KEY,
                            ID_CLIENT_KEY_PASSWORD, ID_PASSWORD_OPTIONS})
        io_view.Enable(id, isSsl && isTwoWay);
}

void PRSSLDialog::DoOkAction(IDSDialogView& io_view)
{
    ENTRANCE_LOG(m_part.GetLog(), LOG_NAMESPACE, LOG_CLASS, "DoOkAction");
    m_part.SetSsl(OneOrZero(io_view.IsChecked(ID_ENABLE_SSL)), m_isSslClicked);
    m_part.SetAllowHostNameCNMismatch(OneOrZero(io_view.IsChecked(ID_HOST_NAME_MISMATCH)));
    m_part.SetAllowSelfSignedServerCert(OneOrZero(io_view.IsChecked(ID_SELF_SIGNED)));
    m_part.SetTrustedCerts(io_view.GetText(ID_TRUSTED_CERTS));
    m_part.SetUseSystemTrustStore(OneOrZero(io_view.IsChecked(ID_SYSTEM_TRUST_STORE)));
    const bool isNonBinaryDisabled = DSProductHelper::GetDisableNonBinarySetCcrAllowUndeterminedRevoke();
    m_part.SetCheckCertRevocation(
        velmo_wstring(io_view.IsChecked(ID_CHECK_REVOCATION) ? (isNonBinaryDisabled ? "2" : "1") : "0"));
    m_part.SetAcceptUndeterminedRevocation(OneOrZero(io_view.IsChecked(ID_ACCEPT_UNDETERMINED)));
    if (m_part.IsEnableMinTlsDlgElement())
        m_part.SetMinTlsVer(io_view.GetText(ID_MIN_TLS));
    m_part.SetTwoWaySSL(OneOrZero(io_view.IsChecked(ID_TWO_WAY)));
    m_part.SetClientCert(io_view.GetText(ID_CLIENT_CERT));
    m_part.SetClientPrivateKeyFile(io_view.GetText(ID_CLIENT_KEY));
    m_part.SetClientPrivateKeyPassword(io_view.GetText(ID_CLIENT_KEY_PASSWORD));
    io_view.EndDialog(DriverSupport::DS_DIALOG_ID_OK);
}

void PRSSLDialog::Browse(IDSDialogView& io_view, std::int32_t in_field)
{
    velmo_wstring path("");
    if (DriverSupport::DSDialogHost::Get().BrowseForFile(m_parent, velmo_wstring(""), velmo_wstring(""),
                                                         path))
        io_view.SetText(in_field, path);
}

bool PRSSLDialog::OnCommand(IDSDialogView& io_view, std::int32_t in_controlId, std::int32_t)
{
    switch (in_controlId)
    {
    case DriverSupport::DS_DIALOG_ID_OK:
        DoOkAction(io_view);
        return true;
    case DriverSupport::DS_DIALOG_ID_CANCEL:
        ENTRANCE_LOG(m_part.GetLog(), LOG_NAMESPACE, LOG_CLASS, "DoCancelAction");
        io_view.EndDialog(0);
        return true;
    case ID_ENABLE_SSL:
        m_isSslClicked = true;
        UpdateControls(io_view);
        return true;
    case ID_SELF_SIGNED:
    case ID_SYSTEM_TRUST_STORE:
    case ID_TWO_WAY:
        UpdateControls(io_view);
        return true;
    case ID_TRUSTED_CERTS_BROWSE:
        Browse(io_view, ID_TRUSTED_CERTS);
        return true;
    case ID_CLIENT_CERT_BROWSE:
        Browse(io_view, ID_CLIENT_CERT);
        return true;
    case ID_CLIENT_KEY_BROWSE:
        Browse(io_view, ID_CLIENT_KEY);
        return true;
    case ID_PASSWORD_OPTIONS:
        if (nullptr != m_part.GetClientKeyPwdConfiguration())
            DriverSupport::DSPasswordOptionsDialog::Show(m_parent, *m_part.GetClientKeyPwdConfiguration());
        return true;
    default:
        return false;
    }
}
const VelmoDialogTemplate* PRSSLDialog::GetTemplate() const
{
    return &SSL_TEMPLATE;
}
} // namespace Velmo::Ravori
