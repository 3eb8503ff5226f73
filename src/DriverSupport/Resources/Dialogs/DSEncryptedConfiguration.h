#pragma once
// One secret of a data source inside its model: after a load the stored encrypted key becomes the plain key
// (a plain key given by the caller wins), before a save the plain key becomes the encrypted key again, for
// the current user or for every user of the machine, as the user chose. The key-set record that names the
// keys (user, secret, encrypted, prefix, fallback record) is the driver's DSUidPwdSettingKeys; its first flag
// is carried along, its second says whether the secret is required.

#include "DriverSupport/Core/DSSettingKeys.h"
#include "DriverSupport/Resources/Dialogs/DSDSNConfiguration.h"
#include "DriverSupport/Resources/Dialogs/DSDialogHost.h"

#include <optional>

namespace Velmo::DriverSupport
{
// What a load finds of a secret stored encrypted beside its plain key.
struct DSLoadedSecret
{
    // The encrypted key was stored and the plain key not given.
    bool m_isStoredEncrypted = false;
    // The decrypted value; none when it could not be decrypted.
    std::optional<Support::velmo_wstring> m_value;
    // With a value: whether it was protected for every user of the machine.
    bool m_isForAllUsers = false;
};

// A plain key given wins, and the encrypted key is not read. Else the encrypted key is decrypted and leaves
// the map; an undecryptable value is logged (naming in_what, for in_logClass) and dropped.
DSLoadedSecret LoadEncryptedSecret(DSSettingsMap& io_map, const Support::velmo_wstring& in_plainKey,
                                   const Support::velmo_wstring& in_encryptedKey,
                                   const DSEncryptionOptions& in_options, Support::ILogger* in_log,
                                   const char* in_logClass, const char* in_what);

// The save step of such a secret: with in_isEncrypted the plain key's value (when given) is encrypted into the
// encrypted key and the plain key leaves the map; without it the encrypted key leaves the map.
void StoreEncryptedSecret(DSSettingsMap& io_map, const Support::velmo_wstring& in_plainKey,
                          const Support::velmo_wstring& in_encryptedKey, const DSEncryptionOptions& in_options,
                          bool in_isEncrypted, bool in_isForAllUsers);

// The warning text of a secret that is not saved because no encryption option is chosen.
Support::velmo_wstring SecretNotSavedMessage(const Support::velmo_wstring& in_key,
                                             const Support::velmo_wstring& in_parentDialogName,
                                             const Support::velmo_wstring& in_optionsButtonName);

class DSEncryptedConfiguration
{
  public:
    DSEncryptedConfiguration(DSSettingsMap* in_configMap, Support::ILogger* in_log,
                             std::int32_t in_requestType, const DSUidPwdSettingKeys& in_settings);
    virtual ~DSEncryptedConfiguration();

    DSEncryptedConfiguration(const DSEncryptedConfiguration&) = delete;
    DSEncryptedConfiguration& operator=(const DSEncryptedConfiguration&) = delete;

    // Plain key present: it wins. Else the encrypted key is decrypted into it (the scope it was protected
    // for becomes the all-users choice); an undecryptable value is logged and dropped. The encrypted key
    // leaves the map unless the plain key was given.
    void InitializeAfterLoad();

    // For a data source being added or configured: encrypt on -> the plain key becomes the encrypted key;
    // encrypt off -> the encrypted key goes (the plain key is never stored).
    void FinalizeBeforeSave();

    const Support::velmo_wstring& GetConfigVal() const;
    void SetConfigVal(const Support::velmo_wstring& in_value);
    std::int32_t GetConfigType() const noexcept { return m_configType; }
    bool IsEncryptConfigVal() const noexcept { return m_isEncryptConfigVal; }
    void SetEncryptConfigVal(bool in_isEncrypt) { m_isEncryptConfigVal = in_isEncrypt; }
    bool IsDPAPIEncryptForAllUsers() const noexcept { return m_isDPAPIEncryptForAllUsers; }
    void SetIsDPAPIEncryptForAllUsers(bool in_isForAllUsers)
    {
        m_isDPAPIEncryptForAllUsers = in_isForAllUsers;
    }
    void SetConfigOptional() { m_isConfigOptional = true; }
    bool IsConfigOptional() const noexcept { return m_isConfigOptional; }
    void SetParentDlgName(const Support::velmo_wstring& in_name) { m_parentDlgName = in_name; }
    void SetEncryptionOptionsButtonName(const Support::velmo_wstring& in_name)
    {
        m_encryptionOptionsButtonName = in_name;
    }
    void SetEncryptionOptionsDialogTitle(const Support::velmo_wstring& in_title)
    {
        m_encryptionOptionsDialogTitle = in_title;
    }
    void GetDefaultDriverProperties(DSDefaultProperties& io_properties);
    Support::ILogger* GetLog() const noexcept { return m_log; }

    const Support::velmo_wstring& GetPlainKey() const noexcept { return m_plainKey; }
    const Support::velmo_wstring& GetEncryptedKey() const noexcept { return m_encryptedKey; }

    // The text of the not-saved message, empty when none is due.
    Support::velmo_wstring GetConfigNotSavedMessage() const;
    // Shows the not-saved message through the dialog host when one is due.
    virtual void ShowConfigNotSavedInfoMsg(DSWindowHandle in_parent);

  protected:
    DSSettingsMap& Map() { return *m_configMap; }
    const DSSettingsMap& Map() const { return *m_configMap; }
    const Support::velmo_wstring& ValueOf(const Support::velmo_wstring& in_key) const;

  private:
    DSSettingsMap* m_configMap;
    Support::ILogger* m_log;
    DSEncryptionOptions m_options;
    Support::velmo_wstring m_plainKey;
    Support::velmo_wstring m_alternativeKey;
    Support::velmo_wstring m_encryptedKey;
    Support::velmo_wstring m_parentDlgName;
    Support::velmo_wstring m_encryptionOptionsButtonName;
    Support::velmo_wstring m_encryptionOptionsDialogTitle;
    std::int32_t m_configType;
    bool m_isEncryptConfigVal = true;
    bool m_isDPAPIEncryptForAllUsers = false;
    bool m_isConfigOptional = false;
};

// A user name and its password.
class DSUidPwdConfiguration : public DSEncryptedConfiguration
{
  public:
    DSUidPwdConfiguration(DSSettingsMap* in_configMap, Support::ILogger* in_log, std::int32_t in_requestType,
                          const DSUidPwdSettingKeys& in_settings);
    ~DSUidPwdConfiguration() override;

    const Support::velmo_wstring& GetUid() const;
    void SetUid(const Support::velmo_wstring& in_value);
    const Support::velmo_wstring& GetPwd() const { return GetConfigVal(); }
    void SetPwd(const Support::velmo_wstring& in_value) { SetConfigVal(in_value); }
    bool IsEncryptPwd() const noexcept { return IsEncryptConfigVal(); }
    void SetEncryptPwd(bool in_isEncrypt) { SetEncryptConfigVal(in_isEncrypt); }
    void SetDPAPIEncryptForAllUsers(bool in_isForAllUsers) { SetIsDPAPIEncryptForAllUsers(in_isForAllUsers); }
    void SetPwdOptional() { SetConfigOptional(); }
    virtual void ShowPwdNotSavedInfoMsg(DSWindowHandle in_parent) { ShowConfigNotSavedInfoMsg(in_parent); }

    const DSUidPwdSettingKeys& GetUidPwdSettings() const noexcept { return m_uidPwdSettings; }

  private:
    DSUidPwdSettingKeys m_uidPwdSettings;
};

// The password options dialog (19144): encrypt for the current user only or for all users of the machine.
// Changes the part only on OK.
class DSPasswordOptionsDialog : public IDSDialogPresenter
{
  public:
    static constexpr std::int32_t DIALOG_ID = 19144;
    static constexpr std::int32_t ID_CURRENT_USER = 1000;
    static constexpr std::int32_t ID_ALL_USERS = 1001;

    explicit DSPasswordOptionsDialog(DSUidPwdConfiguration& io_configuration)
        : m_configuration(io_configuration)
    {
    }

    // Runs the dialog through the host; true when it ended with OK.
    static bool Show(DSWindowHandle in_parent, DSUidPwdConfiguration& io_configuration);

    std::int32_t GetDialogId() const override { return DIALOG_ID; }
    const VelmoDialogTemplate* GetTemplate() const override;
    void Initialize(IDSDialogView& io_view) override;
    bool OnCommand(IDSDialogView& io_view, std::int32_t in_controlId, std::int32_t in_notification) override;

  private:
    DSUidPwdConfiguration& m_configuration;
};
} // namespace Velmo::DriverSupport
