#include "Setup/PRAdvancedOptionsDialog.h"

#include "DriverSupport/Product/DSProductHelper.h"
#include "DriverSupport/Resources/Dialogs/DSDialogHelpers.h"
#include "Setup/PRDSNConfiguration.h"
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
constexpr char LOG_CLASS[] = "PRAdvancedOptionsDialog";

// The dialog's controls, in order.
constexpr VelmoDialogControl ADVANCED_CONTROLS[] = {
    {1079, VELMO_CONTROL_CHECK_BOX, "Connection Test", 0},
    {1081, VELMO_CONTROL_CHECK_BOX, "Auto Populate Parameter Metadata", 0},
    {1099, VELMO_CONTROL_CHECK_BOX, "Use Unicode SQL Character Types", 0},
    {1100, VELMO_CONTROL_CHECK_BOX, "Allow Metadata From Multiple Catalogs", 0},
    {1161, VELMO_CONTROL_CHECK_BOX, "Ignore Broken Catalog", 0},
    {1165, VELMO_CONTROL_CHECK_BOX, "Remove Type Name Parameters", 0},
    {1171, VELMO_CONTROL_CHECK_BOX, "Mute Server Warnings", 0},
    {1152, VELMO_CONTROL_CHECK_BOX, "Use DSN Schema For Metadata", 0},
    {1153, VELMO_CONTROL_CHECK_BOX, "Use System Catalog For Metadata", 0},
    {1154, VELMO_CONTROL_CHECK_BOX, "Use Equal In Filters Of Metadata", 0},
    {1160, VELMO_CONTROL_CHECK_BOX, "Allow HTTP Redirect", 0},
    {1166, VELMO_CONTROL_CHECK_BOX, "Auto Commit Always True", 0},
    {1162, VELMO_CONTROL_CHECK_BOX, "Cache Access Token", 0},
    {1078, VELMO_CONTROL_LABEL, "Server Version:", 0},
    {1077, VELMO_CONTROL_EDIT, nullptr, 0},
    {1101, VELMO_CONTROL_LABEL, "Max Complex Type Column Length:", 0},
    {1102, VELMO_CONTROL_EDIT, nullptr, VELMO_STYLE_DIGITS},
    {1103, VELMO_CONTROL_LABEL, "Max Catalog Name Length:", 0},
    {1104, VELMO_CONTROL_EDIT, nullptr, VELMO_STYLE_DIGITS},
    {1106, VELMO_CONTROL_LABEL, "Max Schema Name Length:", 0},
    {1105, VELMO_CONTROL_EDIT, nullptr, VELMO_STYLE_DIGITS},
    {1107, VELMO_CONTROL_LABEL, "Max Table Name Length:", 0},
    {1108, VELMO_CONTROL_EDIT, nullptr, VELMO_STYLE_DIGITS},
    {1109, VELMO_CONTROL_LABEL, "Max Column Name Length:", 0},
    {1110, VELMO_CONTROL_EDIT, nullptr, 0},
    {1158, VELMO_CONTROL_LABEL, "Max Varchar Column Length:", 0},
    {1159, VELMO_CONTROL_EDIT, nullptr, 0},
    {1168, VELMO_CONTROL_LABEL, "Max Prepared Statement Length:", 0},
    {1167, VELMO_CONTROL_EDIT, nullptr, 0},
    {1112, VELMO_CONTROL_LABEL, "Application Name Prefix:", 0},
    {1113, VELMO_CONTROL_EDIT, nullptr, 0},
    {1114, VELMO_CONTROL_LABEL, "Application Name:", 0},
    {1115, VELMO_CONTROL_EDIT, nullptr, 0},
    {1118, VELMO_CONTROL_LABEL, "ClientTags:", 0},
    {1119, VELMO_CONTROL_EDIT, nullptr, 0},
    {1116, VELMO_CONTROL_LABEL, "ExtraCredentials:", 0},
    {1117, VELMO_CONTROL_EDIT, nullptr, 0},
    {1155, VELMO_CONTROL_LABEL, "CallingAppName:", 0},
    {1156, VELMO_CONTROL_EDIT, nullptr, 0},
    {1163, VELMO_CONTROL_LABEL, "Roles: ", 0},
    {1164, VELMO_CONTROL_EDIT, nullptr, 0},
    {1170, VELMO_CONTROL_LABEL, "AccessTokenCacheLocation: ", 0},
    {1169, VELMO_CONTROL_EDIT, nullptr, 0},
    {1, VELMO_CONTROL_DEFAULT_BUTTON, "OK", 0},
    {2, VELMO_CONTROL_BUTTON, "Cancel", 0},
};
constexpr VelmoDialogTemplate ADVANCED_TEMPLATE = {107, "Advanced Options", ADVANCED_CONTROLS,
                                                   static_cast<int32_t>(std::size(ADVANCED_CONTROLS))};
} // namespace

const PRAdvancedOptionsDialog::CheckBox PRAdvancedOptionsDialog::CHECK_BOXES[13] = {
    {1079, "ConnectionTest", CHECKED_UNLESS_ZERO},
    {1081, "AutoIPD", CHECKED_UNLESS_ZERO},
    {1099, "UseUnicodeSqlCharacterTypes", CHECKED_UNLESS_ZERO},
    {1100, "AllowMetadataFromMultipleCatalogs", CHECKED_UNLESS_ZERO},
    {1160, "AllowHTTPRedirect", CHECKED_WHEN_ONE},
    {1161, "IgnoreBrokenCatalog", CHECKED_WHEN_ONE},
    {1162, "cacheAccessToken", CHECKED_WHEN_ONE},
    {1166, "AutoCommit", CHECKED_WHEN_ONE},
    {1152, "UseDSNSchemaForMetadata", CHECKED_WHEN_ONE},
    {1153, "UseSystemCatalogForMetadata", CHECKED_WHEN_ONE},
    {1154, "UseEqualInMetadataFilters", CHECKED_WHEN_ONE},
    {1165, "RemoveTypeNameParameters", CHECKED_WHEN_ONE},
    {1171, "MuteServerWarnings", CHECKED_WHEN_ONE},
};

const PRAdvancedOptionsDialog::TextField PRAdvancedOptionsDialog::TEXT_FIELDS[15] = {
    {1077, "ServerVersion"},
    {1102, "MaxComplexTypeColumnLength"},
    {1159, "MaxDefaultVarCharLength"},
    {1167, "MaxPreparedQuerySize"},
    {1169, "AccessTokenCacheLocation"},
    {1104, "MaxCatalogNameLen"},
    {1105, "MaxSchemaNameLen"},
    {1108, "MaxTableNameLen"},
    {1110, "MaxColumnNameLen"},
    {1113, "ApplicationNamePrefix"},
    {1115, "ApplicationName"},
    {1119, "ClientTags"},
    {1117, "ExtraCredentials"},
    {1156, "CallingAppName"},
    {1164, "Roles"},
};

bool PRAdvancedOptionsDialog::Show(DriverSupport::DSWindowHandle in_parent, PRDSNConfiguration& io_model)
{
    ENTRANCE_LOG(io_model.GetLog(), LOG_NAMESPACE, LOG_CLASS, "Show");
    PRAdvancedOptionsDialog presenter(io_model);
    return 0 < DriverSupport::DSDialogHost::Get().RunModal(in_parent, presenter);
}

void PRAdvancedOptionsDialog::Initialize(IDSDialogView& io_view)
{
    ENTRANCE_LOG(m_model.GetLog(), LOG_NAMESPACE, LOG_CLASS, "Initialize");
    DriverSupport::SetDialogIcons(io_view);
    if (DSProductHelper::GetDisableMaxPreparedStmt())
    {
        for (std::int32_t id : {ID_MAX_PREPARED_LABEL, ID_MAX_PREPARED})
        {
            io_view.Enable(id, false);
            io_view.SetVisible(id, false);
        }
    }
    if (DSProductHelper::GetDisableCallingAppName())
    {
        for (std::int32_t id : {ID_CALLING_APP_LABEL, ID_CALLING_APP})
        {
            io_view.Enable(id, false);
            io_view.SetVisible(id, false);
        }
    }
    for (const CheckBox& box : CHECK_BOXES)
    {
        // An absent key reads as the empty value.
        const velmo_wstring& stored = m_model.Get(velmo_wstring(box.m_key));
        const velmo_wstring value = stored.IsNull() ? velmo_wstring("") : stored;
        io_view.SetChecked(box.m_id, (CHECKED_UNLESS_ZERO == box.m_kind) ? (velmo_wstring("0") != value)
                                                                         : (velmo_wstring("1") == value));
    }
    for (const TextField& field : TEXT_FIELDS)
    {
        const velmo_wstring key(field.m_key);
        io_view.SetText(field.m_id, (velmo_wstring("ExtraCredentials") == key) ? m_model.GetExtraCredentials()
                                                                               : m_model.Get(key));
    }
}

bool PRAdvancedOptionsDialog::OnCommand(IDSDialogView& io_view, std::int32_t in_controlId, std::int32_t)
{
    if (DriverSupport::DS_DIALOG_ID_OK == in_controlId)
    {
        ENTRANCE_LOG(m_model.GetLog(), LOG_NAMESPACE, LOG_CLASS, "DoOkAction");
        // Hidden fields are stored too, with the value they were filled with.
        for (const TextField& field : TEXT_FIELDS)
        {
            const velmo_wstring key(field.m_key);
            if (velmo_wstring("ExtraCredentials") == key)
                m_model.SetExtraCredentials(io_view.GetText(field.m_id));
            else
                m_model.Set(key, io_view.GetText(field.m_id));
        }
        for (const CheckBox& box : CHECK_BOXES)
            m_model.Set(velmo_wstring(box.m_key), velmo_wstring(io_view.IsChecked(box.m_id) ? "1" : "0"));
        io_view.EndDialog(DriverSupport::DS_DIALOG_ID_OK);
        return true;
    }
    if (DriverSupport::DS_DIALOG_ID_CANCEL == in_controlId)
    {
        ENTRANCE_LOG(m_model.GetLog(), LOG_NAMESPACE, LOG_CLASS, "DoCancelAction");
        io_view.EndDialog(0);
        return true;
    }
    return false;
}
const VelmoDialogTemplate* PRAdvancedOptionsDialog::GetTemplate() const
{
    return &ADVANCED_TEMPLATE;
}
} // namespace Velmo::Ravori
