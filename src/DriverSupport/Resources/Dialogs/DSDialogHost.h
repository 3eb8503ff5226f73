#pragma once
// Dialogs without a toolkit: a presenter holds a dialog's logic and the object it edits, and works on the
// dialog's controls through a view; a host shows a presenter's dialog (a window toolkit, or a script in the
// tests) and gives the few other services the dialogs use. The process-wide host is the null host, which
// shows nothing, until a dialog plug-in or a test puts another in its place.

#include "DriverSupport/Resources/Dialogs/DSDialogPluginInterface.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>

namespace Velmo::DriverSupport
{
// Window handles are opaque: they are passed on, never dereferenced.
using DSWindowHandle = void*;

inline constexpr std::int32_t DS_DIALOG_ID_OK = 1;
inline constexpr std::int32_t DS_DIALOG_ID_CANCEL = 2;
// SetText on this id sets the dialog's caption.
inline constexpr std::int32_t DS_DIALOG_ID_CAPTION = 0;

// Notification codes of OnCommand: a button was clicked, an edit's text changed, a list's selection changed.
inline constexpr std::int32_t DS_NOTIFY_CLICKED = 0;
inline constexpr std::int32_t DS_NOTIFY_SELECTION_CHANGE = 1;
inline constexpr std::int32_t DS_NOTIFY_EDIT_CHANGE = 0x0300;
// An editable combo's list is about to open (sent before it shows, so that its entries can be filled).
inline constexpr std::int32_t DS_NOTIFY_DROPDOWN = 7;

// The icon of the driver's dialogs.
inline constexpr std::int32_t DS_DIALOG_ICON_ID = 9129;

// The controls of one shown dialog, by control id.
class IDSDialogView
{
  public:
    virtual ~IDSDialogView() = default;

    virtual Support::velmo_wstring GetText(std::int32_t in_controlId) = 0;
    virtual void SetText(std::int32_t in_controlId, const Support::velmo_wstring& in_text) = 0;
    virtual bool IsChecked(std::int32_t in_controlId) = 0;
    virtual void SetChecked(std::int32_t in_controlId, bool in_isChecked) = 0;
    virtual void Enable(std::int32_t in_controlId, bool in_isEnabled) = 0;
    // Hides or shows a control.
    virtual void SetVisible(std::int32_t in_controlId, bool in_isVisible) = 0;

    // Lists (drop-down lists): GetText gives the selected entry's text, the empty text when none is. Editable
    // combos: GetText and SetText are the edit field's text, which choosing an entry replaces.
    virtual void ResetList(std::int32_t in_controlId) = 0;
    virtual void AddListItem(std::int32_t in_controlId, const Support::velmo_wstring& in_text) = 0;
    // The selected entry's index; -1 when none is selected.
    virtual std::int32_t GetSelectedIndex(std::int32_t in_controlId) = 0;
    // -1 selects nothing.
    virtual void SelectIndex(std::int32_t in_controlId, std::int32_t in_index) = 0;

    // Ends the modal run with the result.
    virtual void EndDialog(std::int32_t in_result) = 0;

    // Sets the dialog's window icon by icon id; a view without icons ignores it.
    virtual void SetIcon(std::int32_t in_iconId) { (void)in_iconId; }
};

// A dialog's logic.
class IDSDialogPresenter
{
  public:
    virtual ~IDSDialogPresenter() = default;

    // The dialog resource it shows.
    virtual std::int32_t GetDialogId() const = 0;

    // The controls of the dialog, in their order; null when it has no template (a scripted host needs none).
    virtual const VelmoDialogTemplate* GetTemplate() const { return nullptr; }

    // The dialog has been created; fill the controls.
    virtual void Initialize(IDSDialogView& io_view) = 0;

    // A control sent a command with a notification code; true when it was handled.
    virtual bool OnCommand(IDSDialogView& io_view, std::int32_t in_controlId,
                           std::int32_t in_notification) = 0;
};

class IDSDialogHost
{
  public:
    virtual ~IDSDialogHost() = default;

    // Whether a dialog can be shown now; when not, out_reason says why.
    virtual bool CanShowDialogs(Support::velmo_wstring& out_reason) = 0;

    // Shows the presenter's dialog modally, owned by the parent window; the result the dialog ended with.
    virtual std::int32_t RunModal(DSWindowHandle in_parent, IDSDialogPresenter& io_presenter) = 0;

    // A warning box with an OK button.
    virtual void ShowWarning(DSWindowHandle in_parent, const Support::velmo_wstring& in_caption,
                             const Support::velmo_wstring& in_text) = 0;

    // An existing file chosen by the user; false when cancelled.
    virtual bool BrowseForFile(DSWindowHandle in_parent, const Support::velmo_wstring& in_title,
                               const Support::velmo_wstring& in_filter, Support::velmo_wstring& io_path) = 0;

    // A file to write chosen by the user (io_path holds the proposal); false when cancelled. in_filter is a
    // description and a pattern separated by '|'.
    virtual bool BrowseForSaveFile(DSWindowHandle in_parent, const Support::velmo_wstring& in_title,
                                   const Support::velmo_wstring& in_filter,
                                   Support::velmo_wstring& io_path) = 0;

    // A folder chosen by the user; false when cancelled.
    virtual bool BrowseForFolder(DSWindowHandle in_parent, const Support::velmo_wstring& in_title,
                                 Support::velmo_wstring& out_path) = 0;

    // The user's documents folder; empty when unknown.
    virtual Support::velmo_wstring GetDocumentsFolder() = 0;

    // The busy (true) or normal pointer.
    virtual void SetBusyCursor(bool in_isBusy) = 0;
};

// No dialog can be shown: every dialog is unavailable, the other services do nothing.
class DSNullDialogHost : public IDSDialogHost
{
  public:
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
};

class DSDialogHost
{
  public:
    // The host in use: the dialog plug-in's host (DSPluginDialogHost) unless another was set.
    static IDSDialogHost& Get();

    // Puts the host in place (not owned; null restores the plug-in's host).
    static void Set(IDSDialogHost* in_host);
};
} // namespace Velmo::DriverSupport
