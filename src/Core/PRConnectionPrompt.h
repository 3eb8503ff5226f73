#pragma once
// The prompt of a driver connect: the set-up's main dialog (reached through the registered set-up hooks, so
// that the connection does not include the set-up code) over a model of the connect's settings.

#include "DSI/DSIConnectionSetting.h"
#include "Support/ILogger.h"

#include <cstdint>

namespace Velmo::Ravori::PRConnectionPrompt
{
// True only when the connect allows prompting and gave a window, the set-up's dialog is registered, and the
// dialog host can show a dialog now: a client without a window gets no dialog, so that a process that happens
// to have a display never blocks on a dialog nobody sees.
bool CanPrompt(bool in_isPromptAllowed, std::intptr_t in_parentWindow, Support::ILogger* in_log);

// Shows the main dialog (request type 0) over the request's settings. On OK, what the dialog set goes into
// the request with SetSetting (marked as the user's, so it reaches the output connection string) and what it
// cleared is removed with RemoveSetting; the request's data source, driver and logging keys are left alone.
// False, the request unchanged, when the user cancelled; a dialog that could not be shown throws IM008.
bool Prompt(DSI::ConnectionSettingsRequest& io_request, std::intptr_t in_parentWindow,
            Support::ILogger* in_log);
} // namespace Velmo::Ravori::PRConnectionPrompt
