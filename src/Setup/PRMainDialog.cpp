#include "Setup/PRMainDialog.h"

#include "DriverSupport/Core/DSErrors.h"
#include "DriverSupport/Product/DSProductHelper.h"
#include "DriverSupport/Resources/Dialogs/DSDialogHelpers.h"
#include "DriverSupport/Resources/Dialogs/DSEncryptedConfiguration.h"
#include "DriverSupport/Resources/Dialogs/DSLoggingDialog.h"
#include "DriverSupport/Resources/Dialogs/DSSetupException.h"
#include "DriverSupport/Resources/Dialogs/DSSetupStrings.h"
#include "DriverSupport/Resources/Dialogs/DSTestResultDialog.h"
#include "Setup/PRAdvancedOptionsDialog.h"
#include "Setup/PRDSNConfiguration.h"
#include "Setup/PRKinitOptionsDialog.h"
#include "Setup/PRSSLDialog.h"
#include "Setup/PRSetupConnection.h"
#include "Support/Logging.h"

#include <array>
#include <iterator>

namespace Velmo::Ravori
{
using DriverSupport::DSDialogHost;
using DriverSupport::IDSDialogView;
using Support::velmo_wstring;

namespace
{
constexpr char LOG_NAMESPACE[] = "Quintaris";
constexpr char LOG_CLASS[] = "PRMainDialog";

constexpr char NO_AUTHENTICATION[] = "No Authentication";
constexpr char KERBEROS_AUTHENTICATION[] = "Kerberos Authentication";
constexpr char LDAP_AUTHENTICATION[] = "LDAP Authentication";
constexpr char OIDC_AUTHENTICATION[] = "OIDC Authentication";
constexpr char JWT_AUTHENTICATION[] = "JWT Authentication";
// The Authentication Type list, in its order.
constexpr std::array<const char*, 5> AUTHENTICATION_TYPES = {
    NO_AUTHENTICATION, KERBEROS_AUTHENTICATION, LDAP_AUTHENTICATION, OIDC_AUTHENTICATION, JWT_AUTHENTICATION};

constexpr char PASSWORD_LABEL[] = "Password: ";
constexpr char ACCESS_TOKEN_LABEL[] = "Access Token: ";
constexpr char PASSWORD_OPTIONS[] = "Password Options...";
constexpr char TOKEN_OPTIONS[] = "Token Options...";

// The outcome of one command.
enum class Outcome
{
    NOT_HANDLED,
    HANDLED,
    // Handled, and the controls' states are left as they are.
    HANDLED_KEEP_CONTROLS
};

bool IsType(const velmo_wstring& in_type, const char* in_name)
{
    return !in_type.IsNull() && in_type.CaseInsensitiveEquals(velmo_wstring(in_name));
}

bool IsTokenType(const velmo_wstring& in_type)
{
    return IsType(in_type, OIDC_AUTHENTICATION) || IsType(in_type, JWT_AUTHENTICATION);
}

bool IsEmptyText(const velmo_wstring& in_text)
{
    return in_text.IsNull() || in_text.IsEmpty();
}

velmo_wstring OneOrZero(bool in_value)
{
    return velmo_wstring(in_value ? "1" : "0");
}

// A field's text cut to its limit of characters (UTF-16 code units, as the installer counts them).
void LimitLength(IDSDialogView& io_view, std::int32_t in_id, std::int32_t in_limit)
{
    const velmo_wstring text = io_view.GetText(in_id);
    if (text.IsNull())
        return;
    const std::u16string units = text.GetAsU16String();
    if (units.size() > static_cast<std::size_t>(in_limit))
        io_view.SetText(in_id, velmo_wstring(units.substr(0, static_cast<std::size_t>(in_limit))));
}

// Clears a flag on every way out of a scope.
class FlagScope
{
  public:
    explicit FlagScope(bool& io_flag) : m_flag(io_flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

  private:
    bool& m_flag;
};

// The wait pointer while the server is asked.
class BusyCursor
{
  public:
    BusyCursor() { DSDialogHost::Get().SetBusyCursor(true); }
    ~BusyCursor() { DSDialogHost::Get().SetBusyCursor(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Closes the set-up connection on every way out.
class ConnectionScope
{
  public:
    explicit ConnectionScope(IPRSetupConnection& io_connection) : m_connection(io_connection) {}
    ~ConnectionScope() { m_connection.Close(); }
    ConnectionScope(const ConnectionScope&) = delete;
    ConnectionScope& operator=(const ConnectionScope&) = delete;

  private:
    IPRSetupConnection& m_connection;
};

// The dialog's controls, in order.
constexpr VelmoDialogControl MAIN_CONTROLS[] = {
    {1000, VELMO_CONTROL_LABEL, "&Data Source Name:", 0},
    {1001, VELMO_CONTROL_EDIT, nullptr, 0},
    {1003, VELMO_CONTROL_LABEL, "Descr&iption:", 0},
    {1002, VELMO_CONTROL_EDIT, nullptr, 0},
    {1017, VELMO_CONTROL_GROUP, "Authentication", 0},
    {1021, VELMO_CONTROL_LABEL, "Authentication Type:", 0},
    {1018, VELMO_CONTROL_LIST, nullptr, 0},
    {1004, VELMO_CONTROL_LABEL, "&Username:", 0},
    {1005, VELMO_CONTROL_EDIT, nullptr, 0},
    {1074, VELMO_CONTROL_LABEL, "Password: ", 0},
    {1075, VELMO_CONTROL_EDIT, nullptr, VELMO_STYLE_PASSWORD},
    {1082, VELMO_CONTROL_BUTTON, "Password Options...", 0},
    {1111, VELMO_CONTROL_CHECK_BOX, "Use GSSAPI", 0},
    {1150, VELMO_CONTROL_CHECK_BOX, "Use Existing Kerberos Credentials", 0},
    {1151, VELMO_CONTROL_BUTTON, "Kinit Options", 0},
    {1097, VELMO_CONTROL_LABEL, "Service Name: ", 0},
    {1098, VELMO_CONTROL_EDIT, nullptr, 0},
    {1016, VELMO_CONTROL_GROUP, "Data Source", 0},
    {1006, VELMO_CONTROL_LABEL, "&Host:", 0},
    {1012, VELMO_CONTROL_EDIT, nullptr, 0},
    {1007, VELMO_CONTROL_LABEL, "P&ort:", 0},
    {1013, VELMO_CONTROL_EDIT, nullptr, VELMO_STYLE_DIGITS},
    {1008, VELMO_CONTROL_LABEL, "Catalog:", 0},
    {1014, VELMO_CONTROL_COMBO, nullptr, 0},
    {1083, VELMO_CONTROL_LABEL, "Schema:", 0},
    {1085, VELMO_CONTROL_COMBO, nullptr, 0},
    {1023, VELMO_CONTROL_LABEL, "Time Zone ID:", 0},
    {1022, VELMO_CONTROL_EDIT, nullptr, 0},
    {1073, VELMO_CONTROL_BUTTON, "SSL Options...", 0},
    {1087, VELMO_CONTROL_BUTTON, "Proxy Options", 0},
    {1080, VELMO_CONTROL_BUTTON, "Advanced Options...", 0},
    {1009, VELMO_CONTROL_BUTTON, "&Logging Options...", 0},
    {1011, VELMO_CONTROL_LABEL, "v.xxxx (xx-bit)", 0},
    {1015, VELMO_CONTROL_DEFAULT_BUTTON, "&Test...", 0},
    {1, VELMO_CONTROL_DEFAULT_BUTTON, "OK", 0},
    {2, VELMO_CONTROL_BUTTON, "Cancel", 0},
};
constexpr VelmoDialogTemplate MAIN_TEMPLATE = {101, "Velmo Trino DSN Configuration", MAIN_CONTROLS,
                                               static_cast<int32_t>(std::size(MAIN_CONTROLS))};
} // namespace

PRMainDialog::PRMainDialog(DriverSupport::DSWindowHandle in_parent, PRDSNConfiguration& io_model,
                           IPRSetupConnection& io_connection)
    : m_parent(in_parent), m_model(io_model), m_connection(io_connection)
{
}

PRMainDialog::~PRMainDialog() = default;

bool PRMainDialog::Show(DriverSupport::DSWindowHandle in_parent, PRDSNConfiguration& io_model)
{
    PRSetupConnection connection;
    return Show(in_parent, io_model, connection);
}

bool PRMainDialog::Show(DriverSupport::DSWindowHandle in_parent, PRDSNConfiguration& io_model,
                        IPRSetupConnection& io_connection)
{
    ENTRANCE_LOG(io_model.GetLog(), LOG_NAMESPACE, LOG_CLASS, "Show");
    PRMainDialog presenter(in_parent, io_model, io_connection);
    const std::int32_t result = DSDialogHost::Get().RunModal(in_parent, presenter);
    if (0 <= result)
        return 0 != result;
    // The host could not show it: an error, so that a model nobody reviewed is never saved or connected.
    velmo_wstring reason;
    if (DSDialogHost::Get().CanShowDialogs(reason) || IsEmptyText(reason))
        reason = velmo_wstring("the dialog could not be created");
    ERROR_LOG(io_model.GetLog(), LOG_NAMESPACE, LOG_CLASS, "Show", "The dialog was not shown: %s",
              reason.GetAsUTF8().c_str());
    throw DriverSupport::DSError("DSSetupDialogUnavailable", {reason});
}

const VelmoDialogTemplate* PRMainDialog::GetTemplate() const
{
    return &MAIN_TEMPLATE;
}

void PRMainDialog::Initialize(IDSDialogView& io_view)
{
    if (m_isBusy)
        return;
    FlagScope busy(m_isBusy);
    try
    {
        DoInitialize(io_view);
        UpdateControls(io_view);
    }
    catch (const DriverSupport::DSSetupException& exception)
    {
        ERROR_LOG(m_model.GetLog(), LOG_NAMESPACE, LOG_CLASS, "ActionProc", "%s",
                  exception.GetErrorMessage().GetAsUTF8().c_str());
        DriverSupport::ShowWarningMessage(m_parent, exception.GetErrorMessage());
    }
    catch (const Support::ErrorException& exception)
    {
        EXCEPTION_LOG(m_model.GetLog(), LOG_NAMESPACE, LOG_CLASS, "ActionProc", exception);
        DriverSupport::ShowErrorMessage(m_parent, exception);
    }
}

bool PRMainDialog::OnCommand(IDSDialogView& io_view, std::int32_t in_controlId, std::int32_t in_notification)
{
    // Notifications caused by the handlers' own changes, and commands while an option dialog runs.
    if (m_isBusy)
        return false;
    FlagScope busy(m_isBusy);
    try
    {
        return ActionProc(io_view, in_controlId, in_notification);
    }
    catch (const DriverSupport::DSSetupException& exception)
    {
        ERROR_LOG(m_model.GetLog(), LOG_NAMESPACE, LOG_CLASS, "ActionProc", "%s",
                  exception.GetErrorMessage().GetAsUTF8().c_str());
        DriverSupport::ShowWarningMessage(m_parent, exception.GetErrorMessage());
    }
    catch (const Support::ErrorException& exception)
    {
        EXCEPTION_LOG(m_model.GetLog(), LOG_NAMESPACE, LOG_CLASS, "ActionProc", exception);
        DriverSupport::ShowErrorMessage(m_parent, exception);
    }
    return true;
}

bool PRMainDialog::ActionProc(IDSDialogView& io_view, std::int32_t in_controlId, std::int32_t in_notification)
{
    Outcome outcome = Outcome::HANDLED;
    switch (in_controlId)
    {
    case DriverSupport::DS_DIALOG_ID_OK:
        DoOkAction(io_view);
        break;
    case DriverSupport::DS_DIALOG_ID_CANCEL:
        ENTRANCE_LOG(m_model.GetLog(), LOG_NAMESPACE, LOG_CLASS, "DoCancelAction");
        io_view.EndDialog(0);
        break;
    // Fields that decide the server connection.
    case ID_USER:
    case ID_HOST:
    case ID_PORT:
    case ID_TIME_ZONE:
    case ID_PASSWORD:
    case ID_SERVICE_NAME:
    case ID_USE_GSSAPI:
    case ID_USE_EXISTING_KRB_CREDS:
        m_isSettingsChanged = true;
        break;
    // The name and description decide only which buttons are usable.
    case ID_DSN:
        LimitLength(io_view, ID_DSN, MAX_DSN_LENGTH);
        break;
    case ID_DESCRIPTION:
        LimitLength(io_view, ID_DESCRIPTION, MAX_DESCRIPTION_LENGTH);
        break;
    case ID_LOGGING_OPTIONS:
        ENTRANCE_LOG(m_model.GetLog(), LOG_NAMESPACE, LOG_CLASS, "DoLoggingDialogAction");
        SaveSettings(io_view);
        DriverSupport::DSLoggingDialog::Show(m_parent, m_model, true);
        // An import may have replaced any value.
        FillControls(io_view);
        m_isSettingsChanged = true;
        break;
    case ID_CATALOG:
        m_isCatalogChanged = true;
        if (DriverSupport::DS_NOTIFY_DROPDOWN == in_notification)
            FillCatalogList(io_view);
        break;
    case ID_TEST:
        DoTestAction(io_view);
        break;
    case ID_AUTHENTICATION_TYPE:
        if (DriverSupport::DS_NOTIFY_SELECTION_CHANGE == in_notification)
        {
            DoAuthenticationTypeChange(io_view);
            m_isSettingsChanged = true;
        }
        break;
    case ID_SSL_OPTIONS:
        ENTRANCE_LOG(m_model.GetLog(), LOG_NAMESPACE, LOG_CLASS, "DoSslAction");
        if (PRSSLDialog::Show(m_parent, m_model.GetSSLConfiguration(),
                              IsType(SelectedAuthenticationType(io_view), NO_AUTHENTICATION)))
            m_isSettingsChanged = true;
        break;
    case ID_ADVANCED_OPTIONS:
        ENTRANCE_LOG(m_model.GetLog(), LOG_NAMESPACE, LOG_CLASS, "DoAdvancedOptionsAction");
        if (PRAdvancedOptionsDialog::Show(m_parent, m_model))
            m_isSettingsChanged = true;
        break;
    case ID_PASSWORD_OPTIONS:
        if (IsType(SelectedAuthenticationType(io_view), JWT_AUTHENTICATION))
            PRAccessTokenOptionsDialog::Show(m_parent, m_model.GetUidAccessTokenConfiguration());
        else
            DriverSupport::DSPasswordOptionsDialog::Show(m_parent, m_model.GetUidPwdConfiguration());
        outcome = Outcome::HANDLED_KEEP_CONTROLS;
        break;
    case ID_SCHEMA:
        if (DriverSupport::DS_NOTIFY_DROPDOWN == in_notification)
            FillSchemaList(io_view);
        break;
    case ID_PROXY_OPTIONS:
        ENTRANCE_LOG(m_model.GetLog(), LOG_NAMESPACE, LOG_CLASS, "DoProxyConfigurationAction");
        if (PRProxyConfigurationDialog::Show(m_parent, m_model.GetProxyConfiguration()))
            m_isSettingsChanged = true;
        break;
    case ID_KINIT_OPTIONS:
        ENTRANCE_LOG(m_model.GetLog(), LOG_NAMESPACE, LOG_CLASS, "DoKinitOptionsAction");
        if (PRKinitOptionsDialog::Show(m_parent, m_model))
            m_isSettingsChanged = true;
        break;
    default:
        outcome = Outcome::NOT_HANDLED;
        break;
    }
    if (Outcome::HANDLED == outcome)
        UpdateControls(io_view);
    return Outcome::NOT_HANDLED != outcome;
}

void PRMainDialog::DoInitialize(IDSDialogView& io_view)
{
    ENTRANCE_LOG(m_model.GetLog(), LOG_NAMESPACE, LOG_CLASS, "Initialize");
    DriverSupport::SetDialogIcons(io_view);
    const std::int32_t requestType = m_model.GetRequestType();
    InitializeLabels(io_view, DriverSupport::DS_REQUEST_CONNECTION_DIALOG == requestType);
    FillControls(io_view);
    switch (requestType)
    {
    case DriverSupport::DS_REQUEST_CONFIG_DSN:
        INFO_LOG(m_model.GetLog(), LOG_NAMESPACE, LOG_CLASS, "Initialize", "Modifying existing DSN.");
        io_view.Enable(ID_DSN, false);
        break;
    case DriverSupport::DS_REQUEST_CONNECTION_DIALOG:
        INFO_LOG(m_model.GetLog(), LOG_NAMESPACE, LOG_CLASS, "Initialize", "Showing a connection dialog.");
        io_view.Enable(ID_DESCRIPTION, false);
        io_view.Enable(ID_DSN, false);
        for (std::int32_t id : {ID_TEST, ID_LOGGING_OPTIONS})
        {
            io_view.Enable(id, false);
            io_view.SetVisible(id, false);
        }
        break;
    default:
        INFO_LOG(m_model.GetLog(), LOG_NAMESPACE, LOG_CLASS, "Initialize", "Creating a new DSN.");
        break;
    }
}

void PRMainDialog::InitializeLabels(IDSDialogView& io_view, bool in_isConnectionDialog)
{
    using namespace DriverSupport;
    velmo_wstring caption = DSProductHelper::GetDriverName();
    caption += velmo_wstring(" ");
    caption += LoadResourceString(in_isConnectionDialog ? DS_STRING_CONNECTION_DIALOG : DS_STRING_DSN_SETUP);
    io_view.SetText(DS_DIALOG_ID_CAPTION, caption);

    static constexpr std::pair<std::int32_t, std::uint32_t> LABELS[] = {
        {ID_DSN_LABEL, DS_STRING_DATA_SOURCE_NAME},
        {ID_DESCRIPTION_LABEL, DS_STRING_DESCRIPTION},
        {ID_HOST_LABEL, DS_STRING_HOST},
        {ID_PORT_LABEL, DS_STRING_PORT},
        {ID_USER_LABEL, DS_STRING_USER},
        {ID_SERVICE_NAME_LABEL, DS_STRING_SERVICE_NAME},
        {ID_CATALOG_LABEL, DS_STRING_CATALOG},
        {ID_SCHEMA_LABEL, DS_STRING_SCHEMA},
        {ID_TEST, DS_STRING_TEST},
        {DS_DIALOG_ID_OK, DS_STRING_OK},
        {DS_DIALOG_ID_CANCEL, DS_STRING_CANCEL},
    };
    for (const auto& [id, stringId] : LABELS)
        io_view.SetText(id, LoadResourceString(stringId));

    velmo_wstring version("v");
    version += DSProductHelper::GetVersionNumber();
    version += LoadResourceString(DS_STRING_BITNESS_SUFFIX);
    io_view.SetText(ID_VERSION, version);

    io_view.ResetList(ID_AUTHENTICATION_TYPE);
    for (const char* name : AUTHENTICATION_TYPES)
        io_view.AddListItem(ID_AUTHENTICATION_TYPE, velmo_wstring(name));
}

void PRMainDialog::FillControls(IDSDialogView& io_view)
{
    io_view.SetText(ID_DSN, m_model.GetDSN());
    io_view.SetText(ID_DESCRIPTION, m_model.GetDescription());

    // A stored type that matches none of the names (in any letter case) is "No Authentication".
    const velmo_wstring& stored = m_model.GetAuthenticationType();
    std::int32_t selected = 0;
    for (std::size_t index = 1; index < AUTHENTICATION_TYPES.size(); ++index)
    {
        if (IsType(stored, AUTHENTICATION_TYPES[index]))
        {
            selected = static_cast<std::int32_t>(index);
            break;
        }
    }
    io_view.SelectIndex(ID_AUTHENTICATION_TYPE, selected);

    if (IsTokenType(velmo_wstring(AUTHENTICATION_TYPES[static_cast<std::size_t>(selected)])))
    {
        PRUidAccessTokenConfiguration& part = m_model.GetUidAccessTokenConfiguration();
        io_view.SetText(ID_USER, part.GetUid());
        io_view.SetText(ID_PASSWORD, part.GetAccessToken());
    }
    else
    {
        DriverSupport::DSUidPwdConfiguration& part = m_model.GetUidPwdConfiguration();
        io_view.SetText(ID_USER, part.GetUid());
        io_view.SetText(ID_PASSWORD, part.GetPwd());
    }

    io_view.SetText(ID_HOST, m_model.GetHost());
    io_view.SetText(ID_PORT, m_model.GetPort());
    io_view.SetText(ID_CATALOG, m_model.GetCatalog());
    io_view.SetText(ID_SCHEMA, m_model.GetSchema());
    io_view.SetText(ID_TIME_ZONE, m_model.GetTimeZoneID());
    io_view.SetText(ID_SERVICE_NAME, m_model.GetKrbServiceName());
    io_view.SetChecked(ID_USE_GSSAPI, velmo_wstring("1") == m_model.Get(velmo_wstring("UseGSSAPI")));
    io_view.SetChecked(ID_USE_EXISTING_KRB_CREDS,
                       velmo_wstring("1") == m_model.Get(velmo_wstring("UseExistingKrbCreds")));
}

void PRMainDialog::UpdateControls(IDSDialogView& io_view)
{
    const std::int32_t requestType = m_model.GetRequestType();
    const bool isConnectionDialog = DriverSupport::DS_REQUEST_CONNECTION_DIALOG == requestType;
    const bool isComplete = (isConnectionDialog || !IsEmptyText(io_view.GetText(ID_DSN))) &&
                            !IsEmptyText(io_view.GetText(ID_HOST)) && !IsEmptyText(io_view.GetText(ID_PORT));
    io_view.Enable(DriverSupport::DS_DIALOG_ID_OK, isComplete);
    io_view.Enable(ID_CATALOG, isComplete);
    // A connection dialog has no Test button.
    io_view.Enable(ID_TEST, isComplete && !isConnectionDialog);

    const velmo_wstring type = SelectedAuthenticationType(io_view);
    const bool isEditingDSN = (DriverSupport::DS_REQUEST_ADD_DSN == requestType) ||
                              (DriverSupport::DS_REQUEST_CONFIG_DSN == requestType);
    if (IsType(type, JWT_AUTHENTICATION))
    {
        io_view.Enable(ID_PASSWORD, true);
        io_view.SetText(ID_PASSWORD_LABEL, velmo_wstring(ACCESS_TOKEN_LABEL));
        io_view.SetText(ID_PASSWORD_OPTIONS, velmo_wstring(TOKEN_OPTIONS));
        io_view.Enable(ID_PASSWORD_OPTIONS, isEditingDSN);
    }
    else
    {
        const bool isLdap = IsType(type, LDAP_AUTHENTICATION);
        io_view.Enable(ID_PASSWORD, isLdap);
        io_view.SetText(ID_PASSWORD_LABEL, velmo_wstring(PASSWORD_LABEL));
        io_view.SetText(ID_PASSWORD_OPTIONS, velmo_wstring(PASSWORD_OPTIONS));
        io_view.Enable(ID_PASSWORD_OPTIONS, isLdap && isEditingDSN);
    }

    const bool isKerberos = IsType(type, KERBEROS_AUTHENTICATION);
    const bool isGssapi = isKerberos && io_view.IsChecked(ID_USE_GSSAPI);
    io_view.Enable(ID_SERVICE_NAME, isKerberos);
    io_view.Enable(ID_USE_GSSAPI, isKerberos);
    io_view.Enable(ID_USE_EXISTING_KRB_CREDS, isGssapi);
    io_view.Enable(ID_KINIT_OPTIONS, isGssapi && !io_view.IsChecked(ID_USE_EXISTING_KRB_CREDS));
}

void PRMainDialog::DoAuthenticationTypeChange(IDSDialogView& io_view)
{
    const velmo_wstring type = SelectedAuthenticationType(io_view);
    DriverSupport::DSSSLConfiguration& ssl = m_model.GetSSLConfiguration();
    // Authentication sends secrets: TLS is switched on without becoming the user's own choice, which "No
    // Authentication" brings back.
    if (IsType(type, KERBEROS_AUTHENTICATION) || IsType(type, LDAP_AUTHENTICATION) || IsTokenType(type))
        ssl.SetSsl(velmo_wstring("1"), false);
    else
        ssl.LoadLastUserSelectedSslConfig();
}

void PRMainDialog::SaveSettings(IDSDialogView& io_view)
{
    ENTRANCE_LOG(m_model.GetLog(), LOG_NAMESPACE, LOG_CLASS, "SaveSettings");
    m_model.SetDSN(io_view.GetText(ID_DSN));
    m_model.SetDescription(io_view.GetText(ID_DESCRIPTION));

    if (IsTokenType(SelectedAuthenticationType(io_view)))
    {
        PRUidAccessTokenConfiguration& part = m_model.GetUidAccessTokenConfiguration();
        part.SetUid(io_view.GetText(ID_USER));
        part.SetAccessToken(io_view.GetText(ID_PASSWORD));
    }
    else
    {
        DriverSupport::DSUidPwdConfiguration& part = m_model.GetUidPwdConfiguration();
        part.SetUid(io_view.GetText(ID_USER));
        part.SetPwd(io_view.GetText(ID_PASSWORD));
    }
    m_model.SetAuthenticationType(io_view.GetText(ID_AUTHENTICATION_TYPE));

    m_model.SetHost(io_view.GetText(ID_HOST));
    m_model.SetPort(io_view.GetText(ID_PORT));
    m_model.SetCatalog(io_view.GetText(ID_CATALOG));
    m_model.SetSchema(io_view.GetText(ID_SCHEMA));
    m_model.SetTimeZoneID(io_view.GetText(ID_TIME_ZONE));
    m_model.SetKrbServiceName(io_view.GetText(ID_SERVICE_NAME));

    m_model.Set(velmo_wstring("UseGSSAPI"), OneOrZero(io_view.IsChecked(ID_USE_GSSAPI)));
    m_model.SetUseExistingKrbCreds(OneOrZero(io_view.IsChecked(ID_USE_EXISTING_KRB_CREDS)));
}

void PRMainDialog::DoOkAction(IDSDialogView& io_view)
{
    ENTRANCE_LOG(m_model.GetLog(), LOG_NAMESPACE, LOG_CLASS, "DoOkAction");
    try
    {
        m_model.RemoveDriverWideProxySettings();
        SaveSettings(io_view);
        io_view.EndDialog(DriverSupport::DS_DIALOG_ID_OK);
    }
    catch (const DriverSupport::DSSetupException& exception)
    {
        ERROR_LOG(m_model.GetLog(), LOG_NAMESPACE, LOG_CLASS, "DoOkAction", "%s",
                  exception.GetErrorMessage().GetAsUTF8().c_str());
        DriverSupport::ShowWarningMessage(m_parent, exception.GetErrorMessage());
    }
    catch (const Support::ErrorException& exception)
    {
        EXCEPTION_LOG(m_model.GetLog(), LOG_NAMESPACE, LOG_CLASS, "DoOkAction", exception);
        DriverSupport::ShowErrorMessage(m_parent, exception);
    }
}

void PRMainDialog::DoTestAction(IDSDialogView& io_view)
{
    ENTRANCE_LOG(m_model.GetLog(), LOG_NAMESPACE, LOG_CLASS, "DoTestAction");
    try
    {
        SaveSettings(io_view);
        DriverSupport::DSTestResultDialog::Show(m_parent, m_model);
    }
    catch (const DriverSupport::DSSetupException& exception)
    {
        ERROR_LOG(m_model.GetLog(), LOG_NAMESPACE, LOG_CLASS, "DoTestAction", "%s",
                  exception.GetErrorMessage().GetAsUTF8().c_str());
        DriverSupport::ShowWarningMessage(m_parent, exception.GetErrorMessage());
    }
    catch (const Support::ErrorException& exception)
    {
        EXCEPTION_LOG(m_model.GetLog(), LOG_NAMESPACE, LOG_CLASS, "DoTestAction", exception);
        DriverSupport::ShowErrorMessage(m_parent, exception);
    }
    // The test protected the secrets for a save; the dialog goes on with them in clear.
    m_model.RestorePlainCredentials();
}

std::vector<velmo_wstring> PRMainDialog::QueryNames(bool in_isCatalogList)
{
    // The catalog list connects without a catalog, both lists without a schema, so that the connection is not
    // refused for one the server lacks; the kept values go back on every way out.
    struct KeptValues
    {
        PRDSNConfiguration& m_model;
        const velmo_wstring m_catalog = m_model.GetCatalog();
        const velmo_wstring m_schema = m_model.GetSchema();
        ~KeptValues()
        {
            m_model.SetCatalog(m_catalog);
            m_model.SetSchema(m_schema);
        }
    } kept{m_model};
    ConnectionScope scope(m_connection);
    if (in_isCatalogList)
        m_model.SetCatalog(velmo_wstring(""));
    m_model.SetSchema(velmo_wstring(""));
    m_connection.Connect(m_model.GetConnectionString());
    return in_isCatalogList ? m_connection.GetCatalogs() : m_connection.GetSchemas();
}

void PRMainDialog::FillCatalogList(IDSDialogView& io_view)
{
    if (!m_isSettingsChanged)
        return;
    BusyCursor cursor;
    SaveSettings(io_view);
    const std::vector<velmo_wstring> names = QueryNames(true);
    io_view.ResetList(ID_CATALOG);
    for (const velmo_wstring& name : names)
        io_view.AddListItem(ID_CATALOG, name);
    // The field keeps what the user typed.
    io_view.SetText(ID_CATALOG, m_model.GetCatalog());
    m_isSettingsChanged = false;
}

void PRMainDialog::FillSchemaList(IDSDialogView& io_view)
{
    if (!m_isCatalogChanged && !m_isSettingsChanged)
        return;
    BusyCursor cursor;
    SaveSettings(io_view);
    const std::vector<velmo_wstring> names = QueryNames(false);
    io_view.ResetList(ID_SCHEMA);
    for (const velmo_wstring& name : names)
        io_view.AddListItem(ID_SCHEMA, name);
    io_view.SetText(ID_SCHEMA, m_model.GetSchema());
    m_isCatalogChanged = false;
}

velmo_wstring PRMainDialog::SelectedAuthenticationType(IDSDialogView& io_view)
{
    if (0 > io_view.GetSelectedIndex(ID_AUTHENTICATION_TYPE))
        return velmo_wstring("");
    velmo_wstring type = io_view.GetText(ID_AUTHENTICATION_TYPE);
    if (type.IsNull())
        return velmo_wstring("");
    type.Trim();
    return type;
}

bool ShowDSNDialog(DriverSupport::DSWindowHandle in_parent, DriverSupport::DSDSNConfiguration& io_model)
{
    PRDSNConfiguration* model = dynamic_cast<PRDSNConfiguration*>(&io_model);
    if (nullptr == model)
        throw DriverSupport::DSSetupException(DriverSupport::DS_SETUP_REQUEST_FAILED);
    return PRMainDialog::Show(in_parent, *model);
}
} // namespace Velmo::Ravori
