#include "Setup/PRKinitOptionsDialog.h"

#include "Setup/PRDSNConfiguration.h"
#include "Support/Logging.h"

#include <iterator>

namespace Velmo::Ravori
{
using DriverSupport::IDSDialogView;
using Support::velmo_wstring;

namespace
{
constexpr char LOG_NAMESPACE[] = "Quintaris";
constexpr char LOG_CLASS[] = "PRKinitOptionsDialog";

bool IsType(const velmo_wstring& in_value, const char* in_type)
{
    return !in_value.IsNull() && in_value.CaseInsensitiveEquals(velmo_wstring(in_type));
}

// The dialog's controls, in order.
constexpr VelmoDialogControl KINIT_CONTROLS[] = {
    {1149, VELMO_CONTROL_LABEL, "Kinit Type:", 0},
    {1141, VELMO_CONTROL_LIST, nullptr, 0},
    {1157, VELMO_CONTROL_CHECK_BOX, "Delegate Kerberos Credentials", 0},
    {1146, VELMO_CONTROL_LABEL, "Kerberos Username", 0},
    {1142, VELMO_CONTROL_EDIT, nullptr, 0},
    {1147, VELMO_CONTROL_LABEL, "Keytab File Path", 0},
    {1143, VELMO_CONTROL_EDIT, nullptr, 0},
    {1144, VELMO_CONTROL_BUTTON, "Browse...", 0},
    {1148, VELMO_CONTROL_LABEL, "Kerberos Password", 0},
    {1145, VELMO_CONTROL_EDIT, nullptr, VELMO_STYLE_PASSWORD},
    {1, VELMO_CONTROL_DEFAULT_BUTTON, "OK", 0},
    {2, VELMO_CONTROL_BUTTON, "Cancel", 0},
};
constexpr VelmoDialogTemplate KINIT_TEMPLATE = {1140, "Kinit Options", KINIT_CONTROLS,
                                                static_cast<int32_t>(std::size(KINIT_CONTROLS))};
} // namespace

bool PRKinitOptionsDialog::Show(DriverSupport::DSWindowHandle in_parent, PRDSNConfiguration& io_model)
{
    ENTRANCE_LOG(io_model.GetLog(), LOG_NAMESPACE, LOG_CLASS, "Show");
    PRKinitOptionsDialog presenter(in_parent, io_model);
    return 0 < DriverSupport::DSDialogHost::Get().RunModal(in_parent, presenter);
}

void PRKinitOptionsDialog::Initialize(IDSDialogView& io_view)
{
    ENTRANCE_LOG(m_model.GetLog(), LOG_NAMESPACE, LOG_CLASS, "Initialize");
    io_view.ResetList(ID_KINIT_TYPE);
    io_view.AddListItem(ID_KINIT_TYPE, velmo_wstring(KINIT_WITH_KEYTAB));
    io_view.AddListItem(ID_KINIT_TYPE, velmo_wstring(KINIT_WITH_PASSWORD));
    io_view.SetChecked(ID_DELEGATE, velmo_wstring("0") != m_model.GetDelegateKrbCreds());
    io_view.SelectIndex(ID_KINIT_TYPE, IsType(m_model.GetKinitType(), KINIT_WITH_PASSWORD) ? 1 : 0);
    io_view.SetText(ID_USERNAME, m_model.GetKerberosUsername());
    io_view.SetText(ID_KEYTAB, m_model.GetKerberosKeytab());
    io_view.SetText(ID_PASSWORD, m_model.GetKerberosPassword());
    UpdateControls(io_view);
}

void PRKinitOptionsDialog::UpdateControls(IDSDialogView& io_view)
{
    velmo_wstring type = io_view.GetText(ID_KINIT_TYPE);
    type.Trim();
    const bool isKeytab = IsType(type, KINIT_WITH_KEYTAB);
    io_view.Enable(ID_KEYTAB, isKeytab);
    io_view.Enable(ID_KEYTAB_BROWSE, isKeytab);
    io_view.Enable(ID_PASSWORD, IsType(type, KINIT_WITH_PASSWORD));
}

bool PRKinitOptionsDialog::OnCommand(IDSDialogView& io_view, std::int32_t in_controlId, std::int32_t)
{
    switch (in_controlId)
    {
    case DriverSupport::DS_DIALOG_ID_OK:
        ENTRANCE_LOG(m_model.GetLog(), LOG_NAMESPACE, LOG_CLASS, "DoOkAction");
        // Disabled fields are stored as they read.
        m_model.SetKinitType(io_view.GetText(ID_KINIT_TYPE));
        m_model.SetKerberosUsername(io_view.GetText(ID_USERNAME));
        m_model.SetKerberosKeytab(io_view.GetText(ID_KEYTAB));
        m_model.SetKerberosPassword(io_view.GetText(ID_PASSWORD));
        m_model.SetDelegateKrbCreds(velmo_wstring(io_view.IsChecked(ID_DELEGATE) ? "1" : "0"));
        io_view.EndDialog(DriverSupport::DS_DIALOG_ID_OK);
        return true;
    case DriverSupport::DS_DIALOG_ID_CANCEL:
        ENTRANCE_LOG(m_model.GetLog(), LOG_NAMESPACE, LOG_CLASS, "DoCancelAction");
        io_view.EndDialog(0);
        return true;
    case ID_KINIT_TYPE:
        UpdateControls(io_view);
        return false;
    case ID_KEYTAB_BROWSE:
    {
        velmo_wstring path("");
        if (DriverSupport::DSDialogHost::Get().BrowseForFile(m_parent, velmo_wstring(""), velmo_wstring(""),
                                                             path))
            io_view.SetText(ID_KEYTAB, path);
        return false;
    }
    default:
        return false;
    }
}
const VelmoDialogTemplate* PRKinitOptionsDialog::GetTemplate() const
{
    return &KINIT_TEMPLATE;
}
} // namespace Velmo::Ravori
