#include "Setup/PRUidAccessTokenConfiguration.h"

#include "DriverSupport/Resources/Dialogs/DSEncryptedConfiguration.h"
#include "DriverSupport/Core/DSErrors.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"

#include <iterator>

namespace Velmo::Ravori
{
using DriverSupport::IDSDialogView;
using Support::velmo_wstring;

namespace
{
constexpr char LOG_NAMESPACE[] = "Velmo::DriverSupport";
constexpr char LOG_CLASS[] = "PRUidAccessTokenConfiguration";
constexpr char LOG_CLASS_DIALOG[] = "PRAccessTokenOptionsDialog";

bool IsAddOrConfig(std::int32_t in_requestType)
{
    return (DriverSupport::DS_REQUEST_ADD_DSN == in_requestType) ||
           (DriverSupport::DS_REQUEST_CONFIG_DSN == in_requestType);
}

// The dialog's controls, in order.
constexpr VelmoDialogControl TOKEN_OPTIONS_CONTROLS[] = {
    {19147, VELMO_CONTROL_LABEL, "Encrypt Access Token For:", 0},
    {1000, VELMO_CONTROL_RADIO, "Current User Only", VELMO_STYLE_GROUP_START},
    {1001, VELMO_CONTROL_RADIO, "All Users of this Machine", 0},
    {1, VELMO_CONTROL_DEFAULT_BUTTON, "OK", 0},
    {2, VELMO_CONTROL_BUTTON, "Cancel", 0},
};
constexpr VelmoDialogTemplate TOKEN_OPTIONS_TEMPLATE = {
    19146, "Access Token Options", TOKEN_OPTIONS_CONTROLS,
    static_cast<int32_t>(std::size(TOKEN_OPTIONS_CONTROLS))};
} // namespace

PRUidAccessTokenConfiguration::PRUidAccessTokenConfiguration(
    DriverSupport::DSSettingsMap* in_configMap, Support::ILogger* in_log, std::int32_t in_requestType,
    const DriverSupport::DSUidPwdSettingKeys& in_settings)
    : m_configMap(in_configMap), m_settings(in_settings),
      m_parentDlgName((DriverSupport::DS_REQUEST_CONNECTION_DIALOG == in_requestType) ? "Connection dialog"
                      : IsAddOrConfig(in_requestType)                                 ? "DSN Setup dialog"
                                                                                      : ""),
      m_encryptionOptionsButtonName("Access Token Options button"), m_log(in_log),
      m_requestType(in_requestType)
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "PRUidAccessTokenConfiguration");
}

PRUidAccessTokenConfiguration::~PRUidAccessTokenConfiguration()
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "~PRUidAccessTokenConfiguration");
}

velmo_wstring PRUidAccessTokenConfiguration::Key(const velmo_wstring& in_name) const
{
    return m_settings.Prefixed(in_name);
}

const velmo_wstring& PRUidAccessTokenConfiguration::GetUid() const
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "GetUid");
    const auto entry = m_configMap->find(Key(m_settings.m_userKey));
    return (m_configMap->end() == entry) ? velmo_wstring::GetEmptyString() : entry->second;
}

void PRUidAccessTokenConfiguration::SetUid(const velmo_wstring& in_value)
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "SetUid");
    (*m_configMap)[Key(m_settings.m_userKey)] = in_value;
}

const velmo_wstring& PRUidAccessTokenConfiguration::GetAccessToken() const
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "GetAccessToken");
    const auto entry = m_configMap->find(Key(m_settings.m_passwordKey));
    return (m_configMap->end() == entry) ? velmo_wstring::GetEmptyString() : entry->second;
}

void PRUidAccessTokenConfiguration::SetAccessToken(const velmo_wstring& in_value)
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "SetAccessToken");
    (*m_configMap)[Key(m_settings.m_passwordKey)] = in_value;
}

void PRUidAccessTokenConfiguration::SetEncryptAccessToken(bool in_isEncrypt)
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "SetEncryptAccessToken");
    m_isEncryptAccessToken = in_isEncrypt;
}

bool PRUidAccessTokenConfiguration::IsDPAPIEncryptForAllUsers() const
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "IsDPAPIEncryptForAllUsers");
    return m_isDPAPIEncryptForAllUsers;
}

void PRUidAccessTokenConfiguration::SetDPAPIEncryptForAllUsers(bool in_isForAllUsers)
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "SetDPAPIEncryptForAllUsers");
    m_isDPAPIEncryptForAllUsers = in_isForAllUsers;
}

void PRUidAccessTokenConfiguration::GetDefaultDriverProperties(DriverSupport::DSDefaultProperties&)
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "GetDefaultDriverProperties");
}

void PRUidAccessTokenConfiguration::InitializeAfterLoad()
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "InitializeAfterLoad");
    const DriverSupport::DSLoadedSecret loaded = DriverSupport::LoadEncryptedSecret(
        *m_configMap, Key(m_settings.m_passwordKey), Key(m_settings.m_encryptedPasswordKey),
        m_settings.m_encryptionOptions, m_log, LOG_CLASS, "password");
    if (!loaded.m_isStoredEncrypted)
        return;
    m_isEncryptAccessToken = true;
    if (loaded.m_value)
    {
        m_isDPAPIEncryptForAllUsers = loaded.m_isForAllUsers;
        SetAccessToken(*loaded.m_value);
    }
}

void PRUidAccessTokenConfiguration::FinalizeBeforeSave()
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "FinalizeBeforeSave");
    if (!IsAddOrConfig(m_requestType))
        return;
    DriverSupport::StoreEncryptedSecret(*m_configMap, Key(m_settings.m_passwordKey),
                                        Key(m_settings.m_encryptedPasswordKey), m_settings.m_encryptionOptions,
                                        m_isEncryptAccessToken, m_isDPAPIEncryptForAllUsers);
}

velmo_wstring PRUidAccessTokenConfiguration::GetAccessTokenNotSavedMessage() const
{
    if (m_isEncryptAccessToken || !IsAddOrConfig(m_requestType))
        return velmo_wstring("");
    return DriverSupport::SecretNotSavedMessage(Key(m_settings.m_passwordKey), m_parentDlgName,
                                                m_encryptionOptionsButtonName);
}

void PRUidAccessTokenConfiguration::ShowAccessTokenNotSavedInfoMsg(DriverSupport::DSWindowHandle in_parent)
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "ShowAccessTokenNotSavedInfoMsg");
    const velmo_wstring message = GetAccessTokenNotSavedMessage();
    if (!message.IsEmpty())
        DriverSupport::DSDialogHost::Get().ShowWarning(in_parent, velmo_wstring("Credentials Not Saved"),
                                                       message);
}

bool PRAccessTokenOptionsDialog::Show(DriverSupport::DSWindowHandle in_parent,
                                      PRUidAccessTokenConfiguration& io_part)
{
    ENTRANCE_LOG(io_part.GetLog(), LOG_NAMESPACE, LOG_CLASS_DIALOG, "Show");
    PRAccessTokenOptionsDialog presenter(io_part);
    return 0 < DriverSupport::DSDialogHost::Get().RunModal(in_parent, presenter);
}

void PRAccessTokenOptionsDialog::Initialize(IDSDialogView& io_view)
{
    ENTRANCE_LOG(m_part.GetLog(), LOG_NAMESPACE, LOG_CLASS_DIALOG, "Initialize");
    if (m_part.IsEncryptAccessToken())
    {
        const bool isForAllUsers = m_part.IsDPAPIEncryptForAllUsers();
        io_view.SetChecked(ID_ALL_USERS, isForAllUsers);
        io_view.SetChecked(ID_CURRENT_USER, !isForAllUsers);
    }
}

bool PRAccessTokenOptionsDialog::OnCommand(IDSDialogView& io_view, std::int32_t in_controlId, std::int32_t)
{
    if (DriverSupport::DS_DIALOG_ID_OK == in_controlId)
    {
        ENTRANCE_LOG(m_part.GetLog(), LOG_NAMESPACE, LOG_CLASS_DIALOG, "DoOkAction");
        if (io_view.IsChecked(ID_ALL_USERS))
        {
            m_part.SetDPAPIEncryptForAllUsers(true);
            m_part.SetEncryptAccessToken(true);
        }
        else if (io_view.IsChecked(ID_CURRENT_USER))
        {
            m_part.SetDPAPIEncryptForAllUsers(false);
            m_part.SetEncryptAccessToken(true);
        }
        else
        {
            m_part.SetEncryptAccessToken(false);
        }
        io_view.EndDialog(DriverSupport::DS_DIALOG_ID_OK);
        return true;
    }
    if (DriverSupport::DS_DIALOG_ID_CANCEL == in_controlId)
    {
        ENTRANCE_LOG(m_part.GetLog(), LOG_NAMESPACE, LOG_CLASS_DIALOG, "DoCancelAction");
        io_view.EndDialog(0);
        return true;
    }
    return false;
}
const VelmoDialogTemplate* PRAccessTokenOptionsDialog::GetTemplate() const
{
    return &TOKEN_OPTIONS_TEMPLATE;
}
} // namespace Velmo::Ravori
