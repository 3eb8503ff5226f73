#include "DriverSupport/Resources/Dialogs/DSPluginDialogHost.h"

#include "DriverSupport/Product/DSProductHelper.h"
#include "Support/Exceptions/ErrorException.h"

#include <dlfcn.h>

#include <cstdlib>
#include <exception>

namespace Velmo::DriverSupport
{
using Support::velmo_wstring;

namespace
{
// Libraries of the other GTK versions: one of them in the process rules GTK 3 out.
constexpr const char* OTHER_GTK_LIBRARIES[] = {"libgtk-x11-2.0.so.0", "libgtk-4.so.1"};

std::string Utf8(const velmo_wstring& in_text)
{
    return in_text.IsNull() ? std::string() : in_text.GetAsUTF8();
}

velmo_wstring Wide(const char* in_text)
{
    return (nullptr == in_text) ? velmo_wstring("") : velmo_wstring::FromUTF8(in_text);
}

bool IsSet(const char* in_name)
{
    const char* value = std::getenv(in_name);
    return (nullptr != value) && ('\0' != value[0]);
}

// The presenter behind the C callbacks: a failure is logged by the presenter; nothing escapes into the
// toolkit's frames.
struct PresenterBridge
{
    IDSDialogPresenter* m_presenter;
};

class PluginView : public IDSDialogView
{
  public:
    PluginView(VelmoDialogView* in_view, const VelmoDialogViewOps* in_ops) : m_view(in_view), m_ops(in_ops) {}

    velmo_wstring GetText(std::int32_t in_id) override { return Wide(m_ops->get_text(m_view, in_id)); }
    void SetText(std::int32_t in_id, const velmo_wstring& in_text) override
    {
        m_ops->set_text(m_view, in_id, Utf8(in_text).c_str());
    }
    bool IsChecked(std::int32_t in_id) override { return 0 != m_ops->is_checked(m_view, in_id); }
    void SetChecked(std::int32_t in_id, bool in_isChecked) override
    {
        m_ops->set_checked(m_view, in_id, in_isChecked ? 1 : 0);
    }
    void Enable(std::int32_t in_id, bool in_isEnabled) override
    {
        m_ops->enable(m_view, in_id, in_isEnabled);
    }
    void SetVisible(std::int32_t in_id, bool in_isVisible) override
    {
        m_ops->set_visible(m_view, in_id, in_isVisible);
    }
    void ResetList(std::int32_t in_id) override { m_ops->reset_list(m_view, in_id); }
    void AddListItem(std::int32_t in_id, const velmo_wstring& in_text) override
    {
        m_ops->add_list_item(m_view, in_id, Utf8(in_text).c_str());
    }
    std::int32_t GetSelectedIndex(std::int32_t in_id) override
    {
        return m_ops->get_selected_index(m_view, in_id);
    }
    void SelectIndex(std::int32_t in_id, std::int32_t in_index) override
    {
        m_ops->select_index(m_view, in_id, in_index);
    }
    void EndDialog(std::int32_t in_result) override { m_ops->end_dialog(m_view, in_result); }
    void SetIcon(std::int32_t in_iconId) override { m_ops->set_icon(m_view, in_iconId); }

  private:
    VelmoDialogView* m_view;
    const VelmoDialogViewOps* m_ops;
};

void InitializeCallback(void* in_context, VelmoDialogView* in_view, const VelmoDialogViewOps* in_ops) noexcept
{
    PluginView view(in_view, in_ops);
    try
    {
        static_cast<PresenterBridge*>(in_context)->m_presenter->Initialize(view);
    }
    catch (...)
    {
        // The presenters show their own errors; anything else ends the dialog as not shown.
        in_ops->end_dialog(in_view, -1);
    }
}

void CommandCallback(void* in_context, VelmoDialogView* in_view, const VelmoDialogViewOps* in_ops,
                     std::int32_t in_id, std::int32_t in_notification) noexcept
{
    PluginView view(in_view, in_ops);
    try
    {
        static_cast<PresenterBridge*>(in_context)->m_presenter->OnCommand(view, in_id, in_notification);
    }
    catch (...)
    {
        in_ops->end_dialog(in_view, -1);
    }
}
} // namespace

DSPluginDialogHost::DSPluginDialogHost(std::string in_pluginPath) : m_pluginPath(std::move(in_pluginPath)) {}

DSPluginDialogHost& DSPluginDialogHost::GetDefault()
{
    // Made on first use and never destroyed: the plug-in stays loaded for the process.
    static DSPluginDialogHost* host = new DSPluginDialogHost();
    return *host;
}

const VelmoDialogPluginApi* DSPluginDialogHost::Acquire(std::string& out_reason)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if ((0 < m_depth) && (std::this_thread::get_id() != m_owner))
    {
        out_reason = "another thread of the process is showing a dialog";
        return nullptr;
    }
    if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY"))
    {
        out_reason = "there is no display (DISPLAY and WAYLAND_DISPLAY are unset)";
        return nullptr;
    }
    if (nullptr == m_api)
    {
        for (const char* library : OTHER_GTK_LIBRARIES)
        {
            void* loaded = ::dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
            if (nullptr != loaded)
            {
                ::dlclose(loaded);
                out_reason =
                    std::string("the process has loaded ") + library + ", which can't share it with GTK 3";
                return nullptr;
            }
        }
        std::string path = m_pluginPath;
        if (path.empty())
        {
            const velmo_wstring folder = DSProductHelper::GetDriverDirectory();
            if (folder.IsNull())
            {
                out_reason = "the driver's folder is unknown";
                return nullptr;
            }
            path = folder.GetAsUTF8() + PLUGIN_FILE_NAME;
        }
        ::dlerror();
        void* plugin = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (nullptr == plugin)
        {
            const char* error = ::dlerror();
            out_reason =
                "the dialog plug-in " + path + " can't be loaded: " + (error ? error : "unknown error");
            return nullptr;
        }
        const auto entry =
            reinterpret_cast<VelmoDialogPluginEntry>(::dlsym(plugin, VELMO_DIALOG_PLUGIN_ENTRY));
        const VelmoDialogPluginApi* api = (nullptr == entry) ? nullptr : entry(VELMO_DIALOG_PLUGIN_VERSION);
        if ((nullptr == api) || (VELMO_DIALOG_PLUGIN_VERSION != api->version))
        {
            // RTLD_NODELETE keeps it mapped; nothing of it is used.
            ::dlclose(plugin);
            out_reason = "the dialog plug-in " + path + " is of another version";
            return nullptr;
        }
        m_api = api;
    }
    char reason[512] = {0};
    if (0 == m_api->can_show(reason, sizeof(reason)))
    {
        out_reason = reason;
        return nullptr;
    }
    return m_api;
}

bool DSPluginDialogHost::CanShowDialogs(velmo_wstring& out_reason)
{
    std::string reason;
    if (nullptr != Acquire(reason))
        return true;
    out_reason = velmo_wstring::FromUTF8(reason.c_str());
    return false;
}

std::int32_t DSPluginDialogHost::RunModal(DSWindowHandle in_parent, IDSDialogPresenter& io_presenter)
{
    std::string reason;
    const VelmoDialogPluginApi* api = Acquire(reason);
    const VelmoDialogTemplate* dialog = io_presenter.GetTemplate();
    if ((nullptr == api) || (nullptr == dialog))
        return -1;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_owner = std::this_thread::get_id();
        ++m_depth;
    }
    PresenterBridge bridge{&io_presenter};
    const VelmoDialogCallbacks callbacks{&bridge, &InitializeCallback, &CommandCallback};
    const std::int32_t result = api->run_modal(in_parent, dialog, &callbacks);
    {
        std::lock_guard<std::mutex> lock(m_lock);
        --m_depth;
    }
    return result;
}

void DSPluginDialogHost::ShowWarning(DSWindowHandle in_parent, const velmo_wstring& in_caption,
                                     const velmo_wstring& in_text)
{
    std::string reason;
    if (const VelmoDialogPluginApi* api = Acquire(reason))
        api->show_warning(in_parent, Utf8(in_caption).c_str(), Utf8(in_text).c_str());
}

bool DSPluginDialogHost::Pick(DSWindowHandle in_parent, std::int32_t in_kind, const velmo_wstring& in_title,
                              const velmo_wstring& in_filter, velmo_wstring& io_path)
{
    std::string reason;
    const VelmoDialogPluginApi* api = Acquire(reason);
    if (nullptr == api)
        return false;
    char* chosen = nullptr;
    if (0 == api->pick(in_parent, in_kind, Utf8(in_title).c_str(), Utf8(in_filter).c_str(),
                       Utf8(io_path).c_str(), &chosen))
        return false;
    io_path = Wide(chosen);
    api->free_text(chosen);
    return true;
}

bool DSPluginDialogHost::BrowseForFile(DSWindowHandle in_parent, const velmo_wstring& in_title,
                                       const velmo_wstring& in_filter, velmo_wstring& io_path)
{
    return Pick(in_parent, VELMO_PICK_OPEN_FILE, in_title, in_filter, io_path);
}

bool DSPluginDialogHost::BrowseForSaveFile(DSWindowHandle in_parent, const velmo_wstring& in_title,
                                           const velmo_wstring& in_filter, velmo_wstring& io_path)
{
    return Pick(in_parent, VELMO_PICK_SAVE_FILE, in_title, in_filter, io_path);
}

bool DSPluginDialogHost::BrowseForFolder(DSWindowHandle in_parent, const velmo_wstring& in_title,
                                         velmo_wstring& out_path)
{
    return Pick(in_parent, VELMO_PICK_FOLDER, in_title, velmo_wstring(""), out_path);
}

velmo_wstring DSPluginDialogHost::GetDocumentsFolder()
{
    std::string reason;
    const VelmoDialogPluginApi* api = Acquire(reason);
    if (nullptr == api)
        return velmo_wstring("");
    char* folder = api->documents_folder();
    const velmo_wstring result = Wide(folder);
    api->free_text(folder);
    return result;
}

void DSPluginDialogHost::SetBusyCursor(bool in_isBusy)
{
    std::string reason;
    if (const VelmoDialogPluginApi* api = Acquire(reason))
        api->set_busy_cursor(in_isBusy ? 1 : 0);
}
} // namespace Velmo::DriverSupport
