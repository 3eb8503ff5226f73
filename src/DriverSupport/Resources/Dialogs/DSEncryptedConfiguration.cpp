#include "DriverSupport/Resources/Dialogs/DSEncryptedConfiguration.h"

#include "DriverSupport/Core/DSEncryptionUtils.h"
#include "DriverSupport/Core/DSErrors.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"

#include <iterator>

namespace Velmo::DriverSupport
{
using Support::velmo_wstring;

namespace
{
constexpr char LOG_NAMESPACE[] = "Velmo::DriverSupport";
constexpr char LOG_CLASS[] = "DSEncryptedConfiguration";
constexpr char LOG_CLASS_UID_PWD[] = "DSUidPwdConfiguration";
constexpr char LOG_CLASS_DIALOG[] = "DSPasswordOptionsDialog";

velmo_wstring ParentDialogName(std::int32_t in_requestType)
{
    switch (in_requestType)
    {
    case DS_REQUEST_CONNECTION_DIALOG:
        return velmo_wstring("Connection dialog");
    case DS_REQUEST_ADD_DSN:
    case DS_REQUEST_CONFIG_DSN:
        return velmo_wstring("DSN Setup dialog");
    default:
        return velmo_wstring();
    }
}

bool IsAddOrConfig(std::int32_t in_requestType)
{
    return (DS_REQUEST_ADD_DSN == in_requestType) || (DS_REQUEST_CONFIG_DSN == in_requestType);
}

// The dialog's controls, in order.
constexpr VelmoDialogControl PASSWORD_OPTIONS_CONTROLS[] = {
    {19145, VELMO_CONTROL_LABEL, "Encrypt Password For:", 0},
    {1000, VELMO_CONTROL_RADIO, "Current User Only", VELMO_STYLE_GROUP_START},
    {1001, VELMO_CONTROL_RADIO, "All Users of this Machine", 0},
    {1, VELMO_CONTROL_DEFAULT_BUTTON, "OK", 0},
    {2, VELMO_CONTROL_BUTTON, "Cancel", 0},
};
constexpr VelmoDialogTemplate PASSWORD_OPTIONS_TEMPLATE = {
    19144, "Password Options", PASSWORD_OPTIONS_CONTROLS,
    static_cast<int32_t>(std::size(PASSWORD_OPTIONS_CONTROLS))};
} // namespace

DSEncryptedConfiguration::DSEncryptedConfiguration(DSSettingsMap* in_configMap, Support::ILogger* in_log,
                                                   std::int32_t in_requestType,
                                                   const DSUidPwdSettingKeys& in_settings)
    : m_configMap(in_configMap), m_log(in_log), m_options(in_settings.m_encryptionOptions),
      m_plainKey(in_settings.Prefixed(in_settings.m_passwordKey)),
      m_alternativeKey((nullptr == in_settings.m_alternative)
                           ? velmo_wstring()
                           : in_settings.m_alternative->Prefixed(in_settings.m_alternative->m_passwordKey)),
      m_encryptedKey(in_settings.Prefixed(in_settings.m_encryptedPasswordKey)),
      m_parentDlgName(ParentDialogName(in_requestType)),
      m_encryptionOptionsButtonName("Encryption Options button"),
      m_encryptionOptionsDialogTitle("Encryption Options"), m_configType(in_requestType)
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "DSEncryptedConfiguration");
}

DSEncryptedConfiguration::~DSEncryptedConfiguration() = default;

const velmo_wstring& DSEncryptedConfiguration::ValueOf(const velmo_wstring& in_key) const
{
    const auto entry = m_configMap->find(in_key);
    return (m_configMap->end() == entry) ? velmo_wstring::GetEmptyString() : entry->second;
}

DSLoadedSecret LoadEncryptedSecret(DSSettingsMap& io_map, const velmo_wstring& in_plainKey,
                                   const velmo_wstring& in_encryptedKey,
                                   const DSEncryptionOptions& in_options, Support::ILogger* in_log,
                                   const char* in_logClass, const char* in_what)
{
    DSLoadedSecret loaded;
    const std::string plainKey = in_plainKey.GetAsUTF8();
    const std::string encryptedKey = in_encryptedKey.GetAsUTF8();
    if (io_map.end() != io_map.find(in_plainKey))
    {
        INFO_LOG(in_log, LOG_NAMESPACE, in_logClass, "InitializeAfterLoad",
                 "The %s attribute exists. Since %s connection attribute takes precedence over %s the %s "
                 "attribute will not be read.",
                 plainKey.c_str(), plainKey.c_str(), encryptedKey.c_str(), encryptedKey.c_str());
        return loaded;
    }
    const auto encrypted = io_map.find(in_encryptedKey);
    if (io_map.end() == encrypted)
    {
        INFO_LOG(in_log, LOG_NAMESPACE, in_logClass, "InitializeAfterLoad",
                 "The %s attribute does not exist.", encryptedKey.c_str());
        return loaded;
    }
    loaded.m_isStoredEncrypted = true;
    try
    {
        std::string plain;
        loaded.m_isForAllUsers =
            DSEncryptionUtils::DecryptValue(plain, in_options, encrypted->second.GetAsUTF8());
        loaded.m_value = velmo_wstring::FromUTF8(plain.data(), static_cast<std::int32_t>(plain.size()));
    }
    catch (const Support::ErrorException& exception)
    {
        ERROR_LOG(in_log, LOG_NAMESPACE, in_logClass, "InitializeAfterLoad",
                  "Error occurred while decrypting %s. Error: %s", in_what,
                  GetErrorMessageText(exception).GetAsUTF8().c_str());
    }
    io_map.erase(in_encryptedKey);
    return loaded;
}

void StoreEncryptedSecret(DSSettingsMap& io_map, const velmo_wstring& in_plainKey,
                          const velmo_wstring& in_encryptedKey, const DSEncryptionOptions& in_options,
                          bool in_isEncrypted, bool in_isForAllUsers)
{
    if (!in_isEncrypted)
    {
        io_map.erase(in_encryptedKey);
        return;
    }
    const auto plain = io_map.find(in_plainKey);
    if (io_map.end() == plain)
        return;
    std::string encrypted;
    DSEncryptionUtils::EncryptValue(encrypted, in_options, plain->second.GetAsUTF8(), in_isForAllUsers);
    io_map.erase(plain);
    io_map[in_encryptedKey] = velmo_wstring::FromUTF8(encrypted.c_str());
}

velmo_wstring SecretNotSavedMessage(const velmo_wstring& in_key, const velmo_wstring& in_parentDialogName,
                                    const velmo_wstring& in_optionsButtonName)
{
    const std::string key = in_key.GetAsUTF8();
    return velmo_wstring::FromUTF8(
        ("The value of the " + key + " configuration is not being saved. To save an encrypted version of the " +
         key + " configuration value, you must select one of the encryption options." +
         " You can access the encryption options by going to the " + in_parentDialogName.GetAsUTF8() +
         " and selecting the " + in_optionsButtonName.GetAsUTF8() + ".")
            .c_str());
}

void DSEncryptedConfiguration::InitializeAfterLoad()
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "InitializeAfterLoad");
    const DSLoadedSecret loaded = LoadEncryptedSecret(*m_configMap, m_plainKey, m_encryptedKey, m_options,
                                                      m_log, LOG_CLASS, "the config value");
    if (!loaded.m_isStoredEncrypted)
        return;
    m_isEncryptConfigVal = true;
    if (loaded.m_value)
    {
        m_isDPAPIEncryptForAllUsers = loaded.m_isForAllUsers;
        SetConfigVal(*loaded.m_value);
    }
}

void DSEncryptedConfiguration::FinalizeBeforeSave()
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "FinalizeBeforeSave");
    if (!IsAddOrConfig(m_configType))
        return;
    StoreEncryptedSecret(*m_configMap, m_plainKey, m_encryptedKey, m_options, m_isEncryptConfigVal,
                         m_isDPAPIEncryptForAllUsers);
}

const velmo_wstring& DSEncryptedConfiguration::GetConfigVal() const
{
    if ((m_configMap->end() == m_configMap->find(m_plainKey)) && !m_alternativeKey.IsNull())
        return ValueOf(m_alternativeKey);
    return ValueOf(m_plainKey);
}

void DSEncryptedConfiguration::SetConfigVal(const velmo_wstring& in_value)
{
    const auto entry = m_configMap->find(m_plainKey);
    if (m_configMap->end() == entry)
        m_configMap->emplace(m_plainKey, in_value);
    else
        entry->second = in_value;
}

void DSEncryptedConfiguration::GetDefaultDriverProperties(DSDefaultProperties&)
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "GetDefaultDriverProperties");
}

velmo_wstring DSEncryptedConfiguration::GetConfigNotSavedMessage() const
{
    if (m_isEncryptConfigVal || !IsAddOrConfig(m_configType))
        return velmo_wstring("");
    if (m_isConfigOptional && GetConfigVal().IsEmpty())
        return velmo_wstring("");
    return SecretNotSavedMessage(m_plainKey, m_parentDlgName, m_encryptionOptionsButtonName);
}

void DSEncryptedConfiguration::ShowConfigNotSavedInfoMsg(DSWindowHandle in_parent)
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, LOG_CLASS, "ShowConfigNotSavedInfoMsg");
    const velmo_wstring message = GetConfigNotSavedMessage();
    if (!message.IsEmpty())
        DSDialogHost::Get().ShowWarning(in_parent, velmo_wstring("Configuration Value Not Saved"), message);
}

DSUidPwdConfiguration::DSUidPwdConfiguration(DSSettingsMap* in_configMap, Support::ILogger* in_log,
                                             std::int32_t in_requestType,
                                             const DSUidPwdSettingKeys& in_settings)
    : DSEncryptedConfiguration(in_configMap, in_log, in_requestType, in_settings),
      m_uidPwdSettings(in_settings)
{
    ENTRANCE_LOG(in_log, LOG_NAMESPACE, LOG_CLASS_UID_PWD, "DSUidPwdConfiguration");
    SetEncryptionOptionsButtonName(velmo_wstring("Password Options button"));
    SetEncryptionOptionsDialogTitle(velmo_wstring("Password Options"));
}

DSUidPwdConfiguration::~DSUidPwdConfiguration() = default;

const velmo_wstring& DSUidPwdConfiguration::GetUid() const
{
    const velmo_wstring key = m_uidPwdSettings.Prefixed(m_uidPwdSettings.m_userKey);
    if ((Map().end() == Map().find(key)) && (nullptr != m_uidPwdSettings.m_alternative))
        return ValueOf(m_uidPwdSettings.m_alternative->Prefixed(m_uidPwdSettings.m_alternative->m_userKey));
    return ValueOf(key);
}

void DSUidPwdConfiguration::SetUid(const velmo_wstring& in_value)
{
    Map()[m_uidPwdSettings.Prefixed(m_uidPwdSettings.m_userKey)] = in_value;
}

bool DSPasswordOptionsDialog::Show(DSWindowHandle in_parent, DSUidPwdConfiguration& io_configuration)
{
    ENTRANCE_LOG(io_configuration.GetLog(), LOG_NAMESPACE, LOG_CLASS_DIALOG, "Show");
    DSPasswordOptionsDialog presenter(io_configuration);
    return 0 < DSDialogHost::Get().RunModal(in_parent, presenter);
}

void DSPasswordOptionsDialog::Initialize(IDSDialogView& io_view)
{
    ENTRANCE_LOG(m_configuration.GetLog(), LOG_NAMESPACE, LOG_CLASS_DIALOG, "Initialize");
    if (m_configuration.IsEncryptPwd())
    {
        const bool isForAllUsers = m_configuration.IsDPAPIEncryptForAllUsers();
        io_view.SetChecked(ID_ALL_USERS, isForAllUsers);
        io_view.SetChecked(ID_CURRENT_USER, !isForAllUsers);
    }
}

bool DSPasswordOptionsDialog::OnCommand(IDSDialogView& io_view, std::int32_t in_controlId, std::int32_t)
{
    if (DS_DIALOG_ID_OK == in_controlId)
    {
        ENTRANCE_LOG(m_configuration.GetLog(), LOG_NAMESPACE, LOG_CLASS_DIALOG, "DoOkAction");
        if (io_view.IsChecked(ID_ALL_USERS))
        {
            m_configuration.SetDPAPIEncryptForAllUsers(true);
            m_configuration.SetEncryptPwd(true);
        }
        else if (io_view.IsChecked(ID_CURRENT_USER))
        {
            m_configuration.SetDPAPIEncryptForAllUsers(false);
            m_configuration.SetEncryptPwd(true);
        }
        else
        {
            m_configuration.SetEncryptPwd(false);
        }
        io_view.EndDialog(1);
        return true;
    }
    if (DS_DIALOG_ID_CANCEL == in_controlId)
    {
        ENTRANCE_LOG(m_configuration.GetLog(), LOG_NAMESPACE, LOG_CLASS_DIALOG, "DoCancelAction");
        io_view.EndDialog(0);
        return true;
    }
    return false;
}
const VelmoDialogTemplate* DSPasswordOptionsDialog::GetTemplate() const
{
    return &PASSWORD_OPTIONS_TEMPLATE;
}
} // namespace Velmo::DriverSupport
