#pragma once
// The user name and access token of a data source ("UID", "AccessToken") with the token's two encryption
// choices: encrypt at all, and for the current user or for every user of the machine. A stored
// "EncryptedAccessToken" is decrypted after a load; the token is encrypted before a save of a data source
// being added or configured.

#include "DriverSupport/Core/DSSettingKeys.h"
#include "DriverSupport/Resources/Dialogs/DSDSNConfiguration.h"
#include "DriverSupport/Resources/Dialogs/DSDialogHost.h"

namespace Velmo::Ravori
{
class PRUidAccessTokenConfiguration
{
  public:
    PRUidAccessTokenConfiguration(DriverSupport::DSSettingsMap* in_configMap, Support::ILogger* in_log,
                                  std::int32_t in_requestType,
                                  const DriverSupport::DSUidPwdSettingKeys& in_settings);
    virtual ~PRUidAccessTokenConfiguration();

    PRUidAccessTokenConfiguration(const PRUidAccessTokenConfiguration&) = delete;
    PRUidAccessTokenConfiguration& operator=(const PRUidAccessTokenConfiguration&) = delete;

    const Support::velmo_wstring& GetUid() const;
    void SetUid(const Support::velmo_wstring& in_value);
    const Support::velmo_wstring& GetAccessToken() const;
    void SetAccessToken(const Support::velmo_wstring& in_value);
    bool IsEncryptAccessToken() const noexcept { return m_isEncryptAccessToken; }
    void SetEncryptAccessToken(bool in_isEncrypt);
    bool IsDPAPIEncryptForAllUsers() const;
    void SetDPAPIEncryptForAllUsers(bool in_isForAllUsers);
    void GetDefaultDriverProperties(DriverSupport::DSDefaultProperties& io_properties);
    void InitializeAfterLoad();
    void FinalizeBeforeSave();
    std::int32_t GetRequestType() const noexcept { return m_requestType; }
    Support::ILogger* GetLog() const noexcept { return m_log; }

    // The text of the not-saved message, empty when none is due.
    Support::velmo_wstring GetAccessTokenNotSavedMessage() const;
    virtual void ShowAccessTokenNotSavedInfoMsg(DriverSupport::DSWindowHandle in_parent);

  private:
    Support::velmo_wstring Key(const Support::velmo_wstring& in_name) const;

    DriverSupport::DSSettingsMap* m_configMap;
    DriverSupport::DSUidPwdSettingKeys m_settings;
    Support::velmo_wstring m_parentDlgName;
    Support::velmo_wstring m_encryptionOptionsButtonName;
    Support::ILogger* m_log;
    std::int32_t m_requestType;
    bool m_isEncryptAccessToken = true;
    bool m_isDPAPIEncryptForAllUsers = false;
};

// "Access Token Options" (19146): encrypt the token for the current user only or for all users. Changes the
// part only on OK.
class PRAccessTokenOptionsDialog : public DriverSupport::IDSDialogPresenter
{
  public:
    static constexpr std::int32_t DIALOG_ID = 19146;
    static constexpr std::int32_t ID_CURRENT_USER = 1000;
    static constexpr std::int32_t ID_ALL_USERS = 1001;

    explicit PRAccessTokenOptionsDialog(PRUidAccessTokenConfiguration& io_part) : m_part(io_part) {}

    static bool Show(DriverSupport::DSWindowHandle in_parent, PRUidAccessTokenConfiguration& io_part);

    std::int32_t GetDialogId() const override { return DIALOG_ID; }
    const VelmoDialogTemplate* GetTemplate() const override;
    void Initialize(DriverSupport::IDSDialogView& io_view) override;
    bool OnCommand(DriverSupport::IDSDialogView& io_view, std::int32_t in_controlId,
                   std::int32_t in_notification) override;

  private:
    PRUidAccessTokenConfiguration& m_part;
};
} // namespace Velmo::Ravori
