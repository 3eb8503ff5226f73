#pragma once
// The dialog host over the dialog plug-in, a module beside the driver library that alone links GTK 3. The
// plug-in is loaded only when a dialog is about to show, with RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE (GTK
// can't be unloaded; the driver can). No dialog is shown, with the reason, when there is no display, when the
// plug-in is missing or of another version, when GTK 2 or GTK 4 is in the process already (they can't share
// it with GTK 3), when GTK can't start, or when another thread owns the default main context. One thread at a
// time shows dialogs (a dialog may open another on the same thread).

#include "DriverSupport/Resources/Dialogs/DSDialogHost.h"

#include <mutex>
#include <string>
#include <thread>

namespace Velmo::DriverSupport
{
class DSPluginDialogHost : public IDSDialogHost
{
  public:
    // The plug-in's file name, looked for in the driver's folder.
    static constexpr char PLUGIN_FILE_NAME[] = "libvelmodialogs.so";

    // in_pluginPath: the plug-in's path; empty: the driver's folder and PLUGIN_FILE_NAME.
    explicit DSPluginDialogHost(std::string in_pluginPath = std::string());

    // The process's host over the plug-in beside the driver.
    static DSPluginDialogHost& GetDefault();

    bool CanShowDialogs(Support::velmo_wstring& out_reason) override;
    std::int32_t RunModal(DSWindowHandle in_parent, IDSDialogPresenter& io_presenter) override;
    void ShowWarning(DSWindowHandle in_parent, const Support::velmo_wstring& in_caption,
                     const Support::velmo_wstring& in_text) override;
    bool BrowseForFile(DSWindowHandle in_parent, const Support::velmo_wstring& in_title,
                       const Support::velmo_wstring& in_filter, Support::velmo_wstring& io_path) override;
    bool BrowseForSaveFile(DSWindowHandle in_parent, const Support::velmo_wstring& in_title,
                           const Support::velmo_wstring& in_filter, Support::velmo_wstring& io_path) override;
    bool BrowseForFolder(DSWindowHandle in_parent, const Support::velmo_wstring& in_title,
                         Support::velmo_wstring& out_path) override;
    Support::velmo_wstring GetDocumentsFolder() override;
    void SetBusyCursor(bool in_isBusy) override;

  private:
    // The plug-in's table when a dialog can be shown on this thread; null and the reason otherwise.
    const VelmoDialogPluginApi* Acquire(std::string& out_reason);
    bool Pick(DSWindowHandle in_parent, std::int32_t in_kind, const Support::velmo_wstring& in_title,
              const Support::velmo_wstring& in_filter, Support::velmo_wstring& io_path);

    std::string m_pluginPath;
    std::mutex m_lock;
    const VelmoDialogPluginApi* m_api = nullptr;
    // The thread showing dialogs and how many it has open.
    std::thread::id m_owner;
    std::int32_t m_depth = 0;
};
} // namespace Velmo::DriverSupport
