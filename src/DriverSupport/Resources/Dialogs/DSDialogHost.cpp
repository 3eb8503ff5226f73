#include "DriverSupport/Resources/Dialogs/DSDialogHost.h"

#include "DriverSupport/Resources/Dialogs/DSPluginDialogHost.h"

#include <atomic>

namespace Velmo::DriverSupport
{
using Support::velmo_wstring;

namespace
{
std::atomic<IDSDialogHost*> s_host{nullptr};
}

bool DSNullDialogHost::CanShowDialogs(velmo_wstring& out_reason)
{
    out_reason =
        velmo_wstring("the driver has no dialog toolkit; configure the data source without a window");
    return false;
}

std::int32_t DSNullDialogHost::RunModal(DSWindowHandle, IDSDialogPresenter&)
{
    return -1;
}

void DSNullDialogHost::ShowWarning(DSWindowHandle, const velmo_wstring&, const velmo_wstring&) {}

bool DSNullDialogHost::BrowseForFile(DSWindowHandle, const velmo_wstring&, const velmo_wstring&,
                                     velmo_wstring&)
{
    return false;
}

bool DSNullDialogHost::BrowseForSaveFile(DSWindowHandle, const velmo_wstring&, const velmo_wstring&,
                                         velmo_wstring&)
{
    return false;
}

bool DSNullDialogHost::BrowseForFolder(DSWindowHandle, const velmo_wstring&, velmo_wstring&)
{
    return false;
}

velmo_wstring DSNullDialogHost::GetDocumentsFolder()
{
    return velmo_wstring("");
}

void DSNullDialogHost::SetBusyCursor(bool) {}

IDSDialogHost& DSDialogHost::Get()
{
    IDSDialogHost* host = s_host.load(std::memory_order_acquire);
    return (nullptr != host) ? *host : DSPluginDialogHost::GetDefault();
}

void DSDialogHost::Set(IDSDialogHost* in_host)
{
    s_host.store(in_host, std::memory_order_release);
}
} // namespace Velmo::DriverSupport
