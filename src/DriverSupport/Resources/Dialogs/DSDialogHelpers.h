#pragma once
// What the set-up dialogs share: the text of a driver error, and the warning box through the dialog host.

#include "DriverSupport/Resources/Dialogs/DSDialogHost.h"
#include "Support/Exceptions/ErrorException.h"

namespace Velmo::DriverSupport
{
// The exception's text: its own when it has one, else from the message files (the driver-support component
// registered on first use) in the driver's locale; the key and parameters when no text can be had.
Support::velmo_wstring GetExceptionMessage(const Support::ErrorException& in_exception);

// A warning box with the caption "DSN Configuration Error".
void ShowWarningMessage(DSWindowHandle in_parent, const Support::velmo_wstring& in_text);

// The dialog's icon (DS_DIALOG_ICON_ID) when the vendor name is exactly "Velmo".
void SetDialogIcons(IDSDialogView& io_view);

// ShowWarningMessage with the exception's text.
void ShowErrorMessage(DSWindowHandle in_parent, const Support::ErrorException& in_exception);
} // namespace Velmo::DriverSupport
