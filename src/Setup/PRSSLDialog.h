#pragma once
// "SSL Options" (1127): whether TLS is used, how the server certificate is trusted and checked, the minimum
// TLS version and the client certificate for two-way TLS. Edits the data source's TLS part; writes every
// value back on OK. "Enable SSL" can be changed only for a data source without authentication.

#include "DriverSupport/Resources/Dialogs/DSDialogHost.h"
#include "DriverSupport/Resources/Dialogs/DSSSLConfiguration.h"

namespace Velmo::Ravori
{
class PRSSLDialog : public DriverSupport::IDSDialogPresenter
{
  public:
    static constexpr std::int32_t DIALOG_ID = 1127;
    static constexpr std::int32_t ID_ENABLE_SSL = 1122;
    static constexpr std::int32_t ID_HOST_NAME_MISMATCH = 1123;
    static constexpr std::int32_t ID_SELF_SIGNED = 1124;
    static constexpr std::int32_t ID_TRUSTED_CERTS = 1125;
    static constexpr std::int32_t ID_TRUSTED_CERTS_BROWSE = 1126;
    static constexpr std::int32_t ID_SYSTEM_TRUST_STORE = 1128;
    static constexpr std::int32_t ID_CHECK_REVOCATION = 1129;
    static constexpr std::int32_t ID_ACCEPT_UNDETERMINED = 1172;
    static constexpr std::int32_t ID_MIN_TLS_LABEL = 1121;
    static constexpr std::int32_t ID_MIN_TLS = 1120;
    static constexpr std::int32_t ID_TWO_WAY = 1135;
    static constexpr std::int32_t ID_CLIENT_CERT = 1131;
    static constexpr std::int32_t ID_CLIENT_CERT_BROWSE = 1130;
    static constexpr std::int32_t ID_CLIENT_KEY = 1133;
    static constexpr std::int32_t ID_CLIENT_KEY_BROWSE = 1132;
    static constexpr std::int32_t ID_CLIENT_KEY_PASSWORD = 1136;
    static constexpr std::int32_t ID_PASSWORD_OPTIONS = 1134;

    PRSSLDialog(DriverSupport::DSWindowHandle in_parent, DriverSupport::DSSSLConfiguration& io_part,
                bool in_isNoAuthentication)
        : m_parent(in_parent), m_part(io_part), m_isNoAuthentication(in_isNoAuthentication)
    {
    }

    // True when the dialog ended with OK.
    static bool Show(DriverSupport::DSWindowHandle in_parent, DriverSupport::DSSSLConfiguration& io_part,
                     bool in_isNoAuthentication);

    std::int32_t GetDialogId() const override { return DIALOG_ID; }
    const VelmoDialogTemplate* GetTemplate() const override;
    void Initialize(DriverSupport::IDSDialogView& io_view) override;
    bool OnCommand(DriverSupport::IDSDialogView& io_view, std::int32_t in_controlId,
                   std::int32_t in_notification) override;

  private:
    // A stored "1"/"0" into the working value; empty keeps it, another text keeps it with a warning.
    bool ReadBoolean(const Support::velmo_wstring& in_value, const char* in_key, bool in_start);
    void UpdateControls(DriverSupport::IDSDialogView& io_view);
    void DoOkAction(DriverSupport::IDSDialogView& io_view);
    void Browse(DriverSupport::IDSDialogView& io_view, std::int32_t in_field);

    DriverSupport::DSWindowHandle m_parent;
    DriverSupport::DSSSLConfiguration& m_part;
    bool m_isNoAuthentication;
    bool m_isSslClicked = false;
};
} // namespace Velmo::Ravori
