#pragma once
// The main DSN dialog (101): creates or edits a Trino data source, and completes a connection's settings when
// a connect prompts (request type 0). Fills its controls from the model, keeps their enabled state in step
// with the authentication type, copies them back, opens the option dialogs, runs a test connection and fills
// the Catalog and Schema lists from the server through a set-up connection.
//
// Its three flags belong to the dialog: busy (while a command is handled, so that the notifications its own
// changes cause are turned away), settings changed (the server connection may differ: the next Catalog or
// Schema drop-down asks the server) and catalog changed (the next Schema drop-down asks the server). Both
// change flags start set, so every dialog asks the server at its first drop-down.

#include "DriverSupport/Resources/Dialogs/DSDialogHost.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Velmo::DriverSupport
{
class DSDSNConfiguration;
}

namespace Velmo::Ravori
{
class IPRSetupConnection;
class PRDSNConfiguration;

class PRMainDialog : public DriverSupport::IDSDialogPresenter
{
  public:
    static constexpr std::int32_t DIALOG_ID = 101;
    static constexpr std::int32_t ID_DSN_LABEL = 1000;
    static constexpr std::int32_t ID_DSN = 1001;
    static constexpr std::int32_t ID_DESCRIPTION = 1002;
    static constexpr std::int32_t ID_DESCRIPTION_LABEL = 1003;
    static constexpr std::int32_t ID_AUTHENTICATION_GROUP = 1017;
    static constexpr std::int32_t ID_AUTHENTICATION_TYPE_LABEL = 1021;
    static constexpr std::int32_t ID_AUTHENTICATION_TYPE = 1018;
    static constexpr std::int32_t ID_USER_LABEL = 1004;
    static constexpr std::int32_t ID_USER = 1005;
    static constexpr std::int32_t ID_PASSWORD_LABEL = 1074;
    static constexpr std::int32_t ID_PASSWORD = 1075;
    static constexpr std::int32_t ID_PASSWORD_OPTIONS = 1082;
    static constexpr std::int32_t ID_USE_GSSAPI = 1111;
    static constexpr std::int32_t ID_USE_EXISTING_KRB_CREDS = 1150;
    static constexpr std::int32_t ID_KINIT_OPTIONS = 1151;
    static constexpr std::int32_t ID_SERVICE_NAME_LABEL = 1097;
    static constexpr std::int32_t ID_SERVICE_NAME = 1098;
    static constexpr std::int32_t ID_DATA_SOURCE_GROUP = 1016;
    static constexpr std::int32_t ID_HOST_LABEL = 1006;
    static constexpr std::int32_t ID_HOST = 1012;
    static constexpr std::int32_t ID_PORT_LABEL = 1007;
    static constexpr std::int32_t ID_PORT = 1013;
    static constexpr std::int32_t ID_CATALOG_LABEL = 1008;
    // Editable combos (VELMO_CONTROL_COMBO).
    static constexpr std::int32_t ID_CATALOG = 1014;
    static constexpr std::int32_t ID_SCHEMA_LABEL = 1083;
    static constexpr std::int32_t ID_SCHEMA = 1085;
    static constexpr std::int32_t ID_TIME_ZONE_LABEL = 1023;
    static constexpr std::int32_t ID_TIME_ZONE = 1022;
    static constexpr std::int32_t ID_SSL_OPTIONS = 1073;
    static constexpr std::int32_t ID_PROXY_OPTIONS = 1087;
    static constexpr std::int32_t ID_ADVANCED_OPTIONS = 1080;
    static constexpr std::int32_t ID_LOGGING_OPTIONS = 1009;
    static constexpr std::int32_t ID_VERSION = 1011;
    static constexpr std::int32_t ID_TEST = 1015;

    // The name and description fields take at most this many characters.
    static constexpr std::int32_t MAX_DSN_LENGTH = 32;
    static constexpr std::int32_t MAX_DESCRIPTION_LENGTH = 260;

    PRMainDialog(DriverSupport::DSWindowHandle in_parent, PRDSNConfiguration& io_model,
                 IPRSetupConnection& io_connection);
    ~PRMainDialog() override;

    // Runs the dialog over the model with a set-up connection through the library's ODBC functions. True on
    // OK, false on Cancel; a dialog the host could not show throws "DSSetupDialogUnavailable" (an error, so
    // that nothing unreviewed is saved).
    static bool Show(DriverSupport::DSWindowHandle in_parent, PRDSNConfiguration& io_model);
    // The same with the connection given.
    static bool Show(DriverSupport::DSWindowHandle in_parent, PRDSNConfiguration& io_model,
                     IPRSetupConnection& io_connection);

    std::int32_t GetDialogId() const override { return DIALOG_ID; }
    const VelmoDialogTemplate* GetTemplate() const override;
    void Initialize(DriverSupport::IDSDialogView& io_view) override;
    bool OnCommand(DriverSupport::IDSDialogView& io_view, std::int32_t in_controlId,
                   std::int32_t in_notification) override;

    bool IsSettingsChanged() const noexcept { return m_isSettingsChanged; }
    bool IsCatalogChanged() const noexcept { return m_isCatalogChanged; }

  private:
    bool ActionProc(DriverSupport::IDSDialogView& io_view, std::int32_t in_controlId,
                    std::int32_t in_notification);
    void DoInitialize(DriverSupport::IDSDialogView& io_view);
    void InitializeLabels(DriverSupport::IDSDialogView& io_view, bool in_isConnectionDialog);
    void FillControls(DriverSupport::IDSDialogView& io_view);
    void UpdateControls(DriverSupport::IDSDialogView& io_view);
    void DoAuthenticationTypeChange(DriverSupport::IDSDialogView& io_view);
    void SaveSettings(DriverSupport::IDSDialogView& io_view);
    void DoOkAction(DriverSupport::IDSDialogView& io_view);
    void DoTestAction(DriverSupport::IDSDialogView& io_view);
    // Connects with the model's settings and reads the catalogs, or the schemas of the model's catalog.
    std::vector<Support::velmo_wstring> QueryNames(bool in_isCatalogList);
    void FillCatalogList(DriverSupport::IDSDialogView& io_view);
    void FillSchemaList(DriverSupport::IDSDialogView& io_view);
    // The selected authentication type's name, trimmed; empty when none is selected.
    Support::velmo_wstring SelectedAuthenticationType(DriverSupport::IDSDialogView& io_view);

    DriverSupport::DSWindowHandle m_parent;
    PRDSNConfiguration& m_model;
    IPRSetupConnection& m_connection;
    bool m_isBusy = false;
    bool m_isSettingsChanged = true;
    bool m_isCatalogChanged = true;
};

// The set-up entry's hook: the main dialog over a Trino model.
bool ShowDSNDialog(DriverSupport::DSWindowHandle in_parent, DriverSupport::DSDSNConfiguration& io_model);
} // namespace Velmo::Ravori
