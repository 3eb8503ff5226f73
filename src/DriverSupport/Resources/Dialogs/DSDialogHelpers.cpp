#include "DriverSupport/Resources/Dialogs/DSDialogHelpers.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/DSIMessageSource.h"
#include "DSI/IDriver.h"
#include "DriverSupport/Core/DSErrors.h"
#include "DriverSupport/Product/DSProductHelper.h"
#include "DriverSupport/Resources/Dialogs/DSSetupStrings.h"
#include "Support/SharedPtr.h"
#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"
#include "Support/Exceptions/ExceptionTrace.h"

namespace Velmo::DriverSupport
{
using Support::velmo_wstring;

velmo_wstring GetExceptionMessage(const Support::ErrorException& in_exception)
{
    try
    {
        if (in_exception.IsMessageAvailable())
            return in_exception.GetMessageKeyOrTextCopy();
        DSI::IDriver* driver = DSI::DSIDriverSingleton::GetInstance();
        if (nullptr != driver)
        {
            Support::SharedPtr<DSI::DSIMessageSource> source = driver->GetMessageSource();
            try
            {
                source->RegisterMessages(DS_MESSAGES_FILE_NAME, DS_ERROR);
            }
            catch (const Support::ErrorException& exception)
            {
                if (velmo_wstring("DuplicateComponentErr") != exception.GetMessageKeyOrText())
                    throw;
            }
            return in_exception.GetMessageText(source.Get(), Support::VelmoSettingReader::GetDriverLocale());
        }
    }
    catch (...)
    {
        VELMO_ERROR_TRACE();
    }
    velmo_wstring text = in_exception.GetMessageKeyOrTextCopy();
    for (const velmo_wstring& parameter : in_exception.GetMessageParams())
    {
        text += velmo_wstring(": ");
        text += parameter;
    }
    return text;
}

void ShowWarningMessage(DSWindowHandle in_parent, const velmo_wstring& in_text)
{
    DSDialogHost::Get().ShowWarning(in_parent, LoadResourceString(DS_STRING_DSN_CONFIGURATION_ERROR),
                                    in_text);
}

void SetDialogIcons(IDSDialogView& io_view)
{
    if (velmo_wstring("Velmo") == DSProductHelper::GetVendorName())
        io_view.SetIcon(DS_DIALOG_ICON_ID);
}

void ShowErrorMessage(DSWindowHandle in_parent, const Support::ErrorException& in_exception)
{
    ShowWarningMessage(in_parent, GetExceptionMessage(in_exception));
}
} // namespace Velmo::DriverSupport
