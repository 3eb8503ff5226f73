#include "DriverSupport/Resources/Dialogs/DSTestResultDialog.h"

#include "DSI/DSIConnectionSetting.h"
#include "DSI/DSIDriverProperties.h"
#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "DriverSupport/Core/DSErrors.h"
#include "DriverSupport/Resources/Dialogs/DSDSNConfiguration.h"
#include "DriverSupport/Resources/Dialogs/DSDialogHelpers.h"
#include "DriverSupport/Resources/Dialogs/DSSetupStrings.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/Security/ICredentialFactory.h"
#include "Support/TypedDataWrapper/AttributeData.h"

#include <iterator>

namespace Velmo::DriverSupport
{
using Support::AttributeData;
using Support::velmo_wstring;

namespace
{
constexpr char LOG_NAMESPACE[] = "Velmo::DriverSupport";
constexpr char LOG_CLASS[] = "DSTestResultDialog";
// ODBC 3.80, as the application asks for it.
constexpr std::int32_t ODBC_VERSION_380 = 380;

velmo_wstring TextProperty(DSI::IDriver& in_driver, std::int32_t in_key)
{
    AttributeData* value = in_driver.GetProperty(in_key);
    return (nullptr == value) ? velmo_wstring("") : value->GetWStringValue();
}

// The dialog's controls, in order.
constexpr VelmoDialogControl TEST_RESULTS_CONTROLS[] = {
    {9129, VELMO_CONTROL_GROUP, "Test Results", 0},
    {9128, VELMO_CONTROL_MULTILINE, nullptr, VELMO_STYLE_READ_ONLY},
    {1, VELMO_CONTROL_DEFAULT_BUTTON, "OK", 0},
};
constexpr VelmoDialogTemplate TEST_RESULTS_TEMPLATE = {
    133, "Test Results", TEST_RESULTS_CONTROLS, static_cast<int32_t>(std::size(TEST_RESULTS_CONTROLS))};
} // namespace

bool DSTestResultDialog::Show(DSWindowHandle in_parent, DSDSNConfiguration& io_configuration)
{
    ENTRANCE_LOG(io_configuration.GetLog(), LOG_NAMESPACE, LOG_CLASS, "Show");
    DSTestResultDialog presenter(in_parent, io_configuration);
    return 0 < DSDialogHost::Get().RunModal(in_parent, presenter);
}

velmo_wstring DSTestResultDialog::RunTest(Support::ConnectionSettingMap& io_settings)
{
    DSI::IDriver* driver = DSI::DSIDriverSingleton::GetInstance();
    if (nullptr == driver)
        VELMO_THROW(DSError("DSNoDriverInstalled"));
    // Declared in the order of creation: destroyed in the reverse order on every path.
    Support::AutoPtr<DSI::DSIEnvironment> environment = driver->CreateEnvironment();
    // The client interface is an unsigned 16-bit value.
    environment->SetProperty(
        DSI::DSI_ENV_CLIENT_INTERFACE,
        Support::AutoPtr<AttributeData>(AttributeData::MakeNewUInt16AttrData(DSI::DSI_CLIENT_ODBC)));
    environment->SetProperty(
        DSI::DSI_ENV_ODBC_VERSION,
        Support::AutoPtr<AttributeData>(AttributeData::MakeNewInt32AttrData(ODBC_VERSION_380)));

    Support::AutoPtr<Support::ICredentialFactory> factory;
    Support::AutoPtr<Support::ICredentials> credentials;
    AttributeData* useLocal = driver->GetProperty(DSI::DSI_DRIVER_USE_LOCAL_CREDENTIALS);
    if (nullptr != useLocal)
    {
        const std::uint32_t flags = (Support::ATTR_UINT32 == useLocal->GetAttributeType())
                                        ? useLocal->GetUInt32Value()
                                        : static_cast<std::uint32_t>(useLocal->GetInt32Value());
        if (0 != (flags & 1U))
        {
            factory = driver->CreateCredentialFactory();
            if (!factory.IsNull())
            {
                // A platform without a security API has no credentials to give: connect without.
                try
                {
                    credentials = factory->GetLocalCredentials();
                }
                catch (const Support::ErrorException& exception)
                {
                    if (velmo_wstring("NoSecurityAPI") != exception.GetMessageKeyOrText())
                        throw;
                }
            }
        }
    }
    Support::AutoPtr<DSI::IConnection> connection = credentials.IsNull()
                                                        ? environment->CreateConnection()
                                                        : environment->CreateConnection(credentials.Get());

    velmo_wstring information = LoadResourceString(DS_STRING_DRIVER_INFO_ODBC_VERSION);
    information += TextProperty(*driver, DSI::DSI_DRIVER_ODBC_VER);
    information += LoadResourceString(DS_STRING_DRIVER_INFO_DRIVER_VERSION);
    information += TextProperty(*driver, DSI::DSI_DRIVER_DRIVER_VER);
    information += LoadResourceString(DS_STRING_DRIVER_INFO_BITNESS);
    information += LoadResourceString(DS_STRING_DRIVER_INFO_LOCALE);
    Support::Platform* platform = Support::Platform::GetPlatform();
    if (nullptr != platform)
        information += platform->GetDefaultLocaleName();

    DSI::ConnectionSettingsRequest request(io_settings);
    DSI::DSIConnSettingResponseMap response;
    connection->UpdateConnectionSettings(request, response);
    connection->Connect(request);
    connection->Disconnect();
    return information;
}

void DSTestResultDialog::Initialize(IDSDialogView& io_view)
{
    ENTRANCE_LOG(m_configuration.GetLog(), LOG_NAMESPACE, LOG_CLASS, "Initialize");
    SetDialogIcons(io_view);
    io_view.SetText(DS_DIALOG_ID_CAPTION, LoadResourceString(DS_STRING_TEST_RESULTS));
    io_view.SetText(DS_DIALOG_ID_OK, LoadResourceString(DS_STRING_OK));
    velmo_wstring result;
    IDSDialogHost& host = DSDialogHost::Get();
    // The wait cursor shows until the connection has been opened and closed.
    host.SetBusyCursor(true);
    try
    {
        Support::ConnectionSettingMap settings;
        // The before-save hook runs first: a secret that can't be protected fails before any connect.
        m_configuration.UpdateConnectionSettings(settings);
        result = LoadResourceString(DS_STRING_TEST_SUCCEEDED);
        result += RunTest(settings);
    }
    catch (const Support::ErrorException& exception)
    {
        EXCEPTION_LOG(m_configuration.GetLog(), LOG_NAMESPACE, LOG_CLASS, "Initialize", exception);
        result = LoadResourceString(DS_STRING_TEST_FAILED);
        result += GetExceptionMessage(exception);
    }
    host.SetBusyCursor(false);
    io_view.SetText(ID_RESULT_TEXT, result);
}

bool DSTestResultDialog::OnCommand(IDSDialogView& io_view, std::int32_t in_controlId, std::int32_t)
{
    if (DS_DIALOG_ID_OK == in_controlId)
    {
        ENTRANCE_LOG(m_configuration.GetLog(), LOG_NAMESPACE, LOG_CLASS, "DoOkAction");
        io_view.EndDialog(DS_DIALOG_ID_OK);
        return true;
    }
    if (DS_DIALOG_ID_CANCEL == in_controlId)
    {
        ENTRANCE_LOG(m_configuration.GetLog(), LOG_NAMESPACE, LOG_CLASS, "DoCancelAction");
        io_view.EndDialog(0);
        return true;
    }
    return false;
}
const VelmoDialogTemplate* DSTestResultDialog::GetTemplate() const
{
    return &TEST_RESULTS_TEMPLATE;
}
} // namespace Velmo::DriverSupport
