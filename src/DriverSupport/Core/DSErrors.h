#pragma once
// The errors of the driver-support library: HY000 diagnostics whose texts come from the message file
// "DSMessages" (component 110).

#include "Support/Exceptions/DiagState.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace Velmo::DriverSupport
{
inline constexpr std::int32_t DS_ERROR = 110;
inline constexpr char DS_MESSAGES_FILE_NAME[] = "DSMessages";

// An error of component DS_ERROR with diag state DIAG_GENERAL_ERROR.
inline Support::ErrorException DSError(const char* in_messageKey,
                                       std::vector<Support::velmo_wstring> in_messageParams = {})
{
    return Support::ErrorException(Support::DIAG_GENERAL_ERROR, DS_ERROR,
                                   Support::velmo_wstring(in_messageKey), std::move(in_messageParams));
}

// The exception's message text in "en-US" through the installed DSI driver's message source; empty when no
// driver is installed. Never throws: when the text cannot be loaded the exception describes itself.
Support::velmo_wstring GetErrorMessageText(const Support::ErrorException& in_exception);
} // namespace Velmo::DriverSupport
