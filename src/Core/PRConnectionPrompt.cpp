#include "Core/PRConnectionPrompt.h"

#include "DriverSupport/Core/DSErrors.h"
#include "DriverSupport/Resources/ConfigDSN.h"
#include "DriverSupport/Resources/Dialogs/DSSetupException.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"

#include <memory>
#include <vector>

namespace Velmo::Ravori::PRConnectionPrompt
{
using Support::ErrorException;
using Support::velmo_wstring;

namespace
{
constexpr char LOG_NAMESPACE[] = "Velmo::Ravori";
constexpr char LOG_CLASS[] = "PRConnection";

// Keys a prompt never writes back: the request's own names of its data source and driver, and the logging
// keys, which the connection dialog does not edit.
bool IsKeptFromPrompt(const velmo_wstring& in_key)
{
    for (const char* key : {"DSN", "Driver", "FILEDSN", "SAVEFILE", "LogLevel", "LogPath", "LogNamespace",
                            "LogFileCount", "LogFileSize"})
    {
        if (in_key.CaseInsensitiveEquals(velmo_wstring(key)))
            return true;
    }
    return false;
}

// The dialog could not be shown: IM008 with the reason.
ErrorException PromptUnavailable(const velmo_wstring& in_reason)
{
    return ErrorException(Support::DIAG_DIALOG_FAILED, DriverSupport::DS_ERROR,
                          velmo_wstring(u"DSSetupDialogUnavailable"), std::vector<velmo_wstring>{in_reason});
}
} // namespace

bool CanPrompt(bool in_isPromptAllowed, std::intptr_t in_parentWindow, Support::ILogger* in_log)
{
    if (!in_isPromptAllowed || (0 == in_parentWindow))
    {
        INFO_LOG(in_log, LOG_NAMESPACE, LOG_CLASS, "CanPromptDialog",
                 "No dialog: the connect gave no window.");
        return false;
    }
    const DriverSupport::DSSetupHooks hooks = DriverSupport::DSSetupHooks::GetRegistered();
    if (!hooks.m_createConfiguration || !hooks.m_showMainDialog)
    {
        INFO_LOG(in_log, LOG_NAMESPACE, LOG_CLASS, "CanPromptDialog",
                 "No dialog: the set-up is not available.");
        return false;
    }
    velmo_wstring reason;
    if (!DriverSupport::DSDialogHost::Get().CanShowDialogs(reason))
    {
        INFO_LOG(in_log, LOG_NAMESPACE, LOG_CLASS, "CanPromptDialog", "No dialog: %s",
                 reason.IsNull() ? "" : reason.GetAsUTF8().c_str());
        return false;
    }
    return true;
}

bool Prompt(DSI::ConnectionSettingsRequest& io_request, std::intptr_t in_parentWindow,
            Support::ILogger* in_log)
{
    const DriverSupport::DSSetupHooks hooks = DriverSupport::DSSetupHooks::GetRegistered();
    if (!hooks.m_createConfiguration || !hooks.m_showMainDialog)
        throw PromptUnavailable(velmo_wstring("the driver's set-up dialog is not available"));

    DSI::DSIConnSettingRequestMap& settings = io_request.GetSettings();
    std::unique_ptr<DriverSupport::DSDSNConfiguration> model =
        hooks.m_createConfiguration(velmo_wstring(""), in_log, DriverSupport::DS_REQUEST_CONNECTION_DIALOG);
    model->Load(settings, true);
    const DriverSupport::DSSettingsMap loaded = model->GetSettings();
    try
    {
        if (!hooks.m_showMainDialog(reinterpret_cast<DriverSupport::DSWindowHandle>(in_parentWindow), *model))
            return false;
    }
    catch (const DriverSupport::DSSetupException& exception)
    {
        throw PromptUnavailable(exception.GetErrorMessage());
    }
    catch (const ErrorException& exception)
    {
        if (velmo_wstring(u"DSSetupDialogUnavailable") != exception.GetMessageKeyOrText())
            throw;
        const std::vector<velmo_wstring>& params = exception.GetMessageParams();
        throw PromptUnavailable(params.empty() ? velmo_wstring("") : params.front());
    }

    Support::ConnectionSettingMap edited;
    model->UpdateConnectionSettings(edited);
    // What the dialog took away (a secret now held in its encrypted key, a password of a type without one).
    std::vector<velmo_wstring> removed;
    for (const auto& [key, value] : loaded)
    {
        if (!IsKeptFromPrompt(key) && (edited.end() == edited.find(key)) &&
            (settings.end() != settings.find(key)))
            removed.push_back(key);
    }
    for (const velmo_wstring& key : removed)
        io_request.RemoveSetting(key);
    // What it set: every value of a key the request had, and the values that differ from what the model held
    // before the dialog (so the defaults the model filled in, and empty keys it made, stay out of the output
    // connection string).
    for (const auto& [key, value] : edited)
    {
        if (IsKeptFromPrompt(key))
            continue;
        const velmo_wstring text = value.GetWStringValue();
        const auto before = loaded.find(key);
        const bool isChanged =
            (loaded.end() == before) ? !(text.IsNull() || text.IsEmpty()) : (before->second != text);
        if ((settings.end() != settings.find(key)) || isChanged)
            io_request.SetSetting(key, value);
    }
    return true;
}
} // namespace Velmo::Ravori::PRConnectionPrompt
