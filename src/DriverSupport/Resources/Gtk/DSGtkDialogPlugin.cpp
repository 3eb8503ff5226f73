// The GTK 3 dialog plug-in: renders the driver's dialog templates as GtkDialogs with a GtkGrid, one widget
// per control named "control-<id>", and runs them modally, telling the driver of each command the user makes
// (never of changes the driver makes). Only this module links GTK.

#include "DriverSupport/Resources/Dialogs/DSDialogPluginInterface.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// An editable drop-down combo: an entry, a button and a popover list. The list is built from the items each
// time it opens, after the driver has had the drop-down notification (a GtkComboBox filled while it pops up
// shows an empty menu).
struct VelmoCombo
{
    int32_t m_id = 0;
    GtkWidget* m_entry = nullptr;
    GtkWidget* m_button = nullptr;
    GtkWidget* m_popover = nullptr;
    GtkWidget* m_list = nullptr;
    std::vector<std::string> m_items;
    int32_t m_selected = -1;
};

struct VelmoDialogView
{
    GtkWidget* m_dialog = nullptr;
    const VelmoDialogCallbacks* m_callbacks = nullptr;
    std::map<int32_t, GtkWidget*> m_widgets;
    std::map<int32_t, const VelmoDialogControl*> m_controls;
    std::map<int32_t, VelmoCombo> m_combos;
    std::string m_textBuffer;
    // Changes made by the driver send no notification.
    int m_quiet = 0;
    bool m_isEnded = false;
    int32_t m_result = 0;
};

namespace
{
constexpr int32_t NOTIFY_CLICKED = 0;
constexpr int32_t NOTIFY_SELECTION_CHANGE = 1;
constexpr int32_t NOTIFY_EDIT_CHANGE = 0x0300;
constexpr int32_t NOTIFY_DROPDOWN = 7;
constexpr int32_t ICON_ID = 9129;

// Icon 9129 as PNG bytes.
constexpr unsigned char ICON_PNG[] = {
#include "DialogIcon9129.inc"
};
constexpr int32_t ID_CANCEL = 2;
constexpr int32_t ID_CAPTION = 0;

// The dialog being shown last (a dialog may open another); the busy cursor goes on it.
std::vector<VelmoDialogView*> s_shown;

// '&' marks the mnemonic: "&&" is a literal '&'; '_' is doubled so that GTK shows it.
std::string Mnemonic(const char* in_text)
{
    std::string result;
    for (const char* c = (in_text ? in_text : ""); '\0' != *c; ++c)
    {
        if ('&' == *c && '&' == c[1])
        {
            result += '&';
            ++c;
        }
        else if ('&' == *c)
            result += '_';
        else if ('_' == *c)
            result += "__";
        else
            result += *c;
    }
    return result;
}

GtkWidget* Widget(VelmoDialogView* in_view, int32_t in_id)
{
    const auto found = in_view->m_widgets.find(in_id);
    return (in_view->m_widgets.end() == found) ? nullptr : found->second;
}

VelmoCombo* Combo(VelmoDialogView* in_view, int32_t in_id)
{
    const auto found = in_view->m_combos.find(in_id);
    return (in_view->m_combos.end() == found) ? nullptr : &found->second;
}

struct Quiet
{
    explicit Quiet(VelmoDialogView* in_view) : m_view(in_view) { ++m_view->m_quiet; }
    ~Quiet() { --m_view->m_quiet; }
    VelmoDialogView* m_view;
};

const VelmoDialogViewOps& Ops();

int32_t IdOf(GtkWidget* in_widget)
{
    return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(in_widget), "velmo-id"));
}

VelmoDialogView* ViewOf(gpointer in_data)
{
    return static_cast<VelmoDialogView*>(in_data);
}

void OnClicked(GtkWidget* in_widget, gpointer in_data)
{
    VelmoDialogView* view = ViewOf(in_data);
    // A radio button tells of being chosen only.
    if (GTK_IS_RADIO_BUTTON(in_widget) && !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(in_widget)))
        return;
    if ((0 == view->m_quiet) && !view->m_isEnded)
        view->m_callbacks->command(view->m_callbacks->context, view, &Ops(), IdOf(in_widget), NOTIFY_CLICKED);
}

void OnEditChanged(GtkEditable* in_editable, gpointer in_data)
{
    VelmoDialogView* view = ViewOf(in_data);
    if ((0 == view->m_quiet) && !view->m_isEnded)
        view->m_callbacks->command(view->m_callbacks->context, view, &Ops(), IdOf(GTK_WIDGET(in_editable)),
                                   NOTIFY_EDIT_CHANGE);
}

void OnListChanged(GtkComboBox* in_combo, gpointer in_data)
{
    VelmoDialogView* view = ViewOf(in_data);
    if ((0 == view->m_quiet) && !view->m_isEnded)
        view->m_callbacks->command(view->m_callbacks->context, view, &Ops(), IdOf(GTK_WIDGET(in_combo)),
                                   NOTIFY_SELECTION_CHANGE);
}

void Notify(VelmoDialogView* in_view, int32_t in_id, int32_t in_notification)
{
    if ((0 == in_view->m_quiet) && !in_view->m_isEnded)
        in_view->m_callbacks->command(in_view->m_callbacks->context, in_view, &Ops(), in_id, in_notification);
}

// The popover's rows, made again from the items.
void RebuildComboList(VelmoCombo& io_combo)
{
    GList* rows = gtk_container_get_children(GTK_CONTAINER(io_combo.m_list));
    for (GList* row = rows; row; row = row->next)
        gtk_widget_destroy(GTK_WIDGET(row->data));
    g_list_free(rows);
    for (const std::string& item : io_combo.m_items)
    {
        GtkWidget* label = gtk_label_new(item.c_str());
        gtk_label_set_xalign(GTK_LABEL(label), 0.0F);
        gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
        gtk_container_add(GTK_CONTAINER(io_combo.m_list), label);
    }
    if (0 <= io_combo.m_selected)
        gtk_list_box_select_row(
            GTK_LIST_BOX(io_combo.m_list),
            gtk_list_box_get_row_at_index(GTK_LIST_BOX(io_combo.m_list), io_combo.m_selected));
    gtk_widget_show_all(io_combo.m_list);
}

void OnComboEntryChanged(GtkEditable* in_editable, gpointer in_data)
{
    VelmoDialogView* view = ViewOf(in_data);
    const int32_t id = IdOf(GTK_WIDGET(in_editable));
    if (0 != view->m_quiet)
        return;
    // Typed text is no entry of the list.
    if (VelmoCombo* combo = Combo(view, id))
        combo->m_selected = -1;
    Notify(view, id, NOTIFY_EDIT_CHANGE);
}

// Opening: the driver fills the list first, then it shows.
void OpenComboList(VelmoDialogView* in_view, int32_t in_id)
{
    Notify(in_view, in_id, NOTIFY_DROPDOWN);
    VelmoCombo* combo = Combo(in_view, in_id);
    if (in_view->m_isEnded || (nullptr == combo) || !gtk_widget_is_sensitive(combo->m_button))
        return;
    RebuildComboList(*combo);
    gtk_popover_popup(GTK_POPOVER(combo->m_popover));
    if (GtkListBoxRow* row = gtk_list_box_get_row_at_index(GTK_LIST_BOX(combo->m_list),
                                                           std::max<int32_t>(combo->m_selected, 0)))
        gtk_widget_grab_focus(GTK_WIDGET(row));
}

void OnComboButtonClicked(GtkWidget* in_button, gpointer in_data)
{
    OpenComboList(ViewOf(in_data), IdOf(in_button));
}

// Alt+Down and F4 open the list from the entry, as on other systems.
gboolean OnComboEntryKey(GtkWidget* in_entry, GdkEventKey* in_event, gpointer in_data)
{
    const bool isAltDown = ((GDK_KEY_Down == in_event->keyval) || (GDK_KEY_KP_Down == in_event->keyval)) &&
                           (0 != (in_event->state & GDK_MOD1_MASK));
    if (!isAltDown && (GDK_KEY_F4 != in_event->keyval))
        return FALSE;
    OpenComboList(ViewOf(in_data), IdOf(in_entry));
    return TRUE;
}

void OnComboRowActivated(GtkListBox* in_list, GtkListBoxRow* in_row, gpointer in_data)
{
    VelmoDialogView* view = ViewOf(in_data);
    const int32_t id = IdOf(GTK_WIDGET(in_list));
    VelmoCombo* combo = Combo(view, id);
    const int index = gtk_list_box_row_get_index(in_row);
    if ((nullptr == combo) || (index < 0) || (static_cast<std::size_t>(index) >= combo->m_items.size()))
        return;
    {
        Quiet quiet(view);
        gtk_entry_set_text(GTK_ENTRY(combo->m_entry),
                           combo->m_items[static_cast<std::size_t>(index)].c_str());
        combo->m_selected = index;
    }
    gtk_popover_popdown(GTK_POPOVER(combo->m_popover));
    gtk_widget_grab_focus(combo->m_entry);
    Notify(view, id, NOTIFY_SELECTION_CHANGE);
}

GtkWidget* MakeCombo(VelmoDialogView* in_view, const VelmoDialogControl& in_control)
{
    VelmoCombo& combo = in_view->m_combos[in_control.id];
    combo.m_id = in_control.id;
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(box), GTK_STYLE_CLASS_LINKED);
    gtk_widget_set_hexpand(box, TRUE);
    combo.m_entry = gtk_entry_new();
    gtk_widget_set_hexpand(combo.m_entry, TRUE);
    gtk_entry_set_activates_default(GTK_ENTRY(combo.m_entry), TRUE);
    combo.m_button = gtk_button_new_from_icon_name("pan-down-symbolic", GTK_ICON_SIZE_BUTTON);
    gtk_widget_set_tooltip_text(combo.m_button, "Show the list");
    gtk_container_add(GTK_CONTAINER(box), combo.m_entry);
    gtk_container_add(GTK_CONTAINER(box), combo.m_button);
    combo.m_popover = gtk_popover_new(box);
    gtk_popover_set_position(GTK_POPOVER(combo.m_popover), GTK_POS_BOTTOM);
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scrolled), TRUE);
    gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scrolled), 240);
    gtk_widget_set_size_request(scrolled, 240, -1);
    combo.m_list = gtk_list_box_new();
    gtk_list_box_set_activate_on_single_click(GTK_LIST_BOX(combo.m_list), TRUE);
    gtk_container_add(GTK_CONTAINER(scrolled), combo.m_list);
    gtk_container_add(GTK_CONTAINER(combo.m_popover), scrolled);
    gtk_widget_show_all(scrolled);

    const std::string name = "control-" + std::to_string(in_control.id);
    const std::pair<GtkWidget*, const char*> parts[] = {
        {combo.m_entry, "-entry"}, {combo.m_button, "-button"}, {combo.m_list, "-list"}};
    for (const auto& [part, suffix] : parts)
    {
        gtk_widget_set_name(part, (name + suffix).c_str());
        g_object_set_data(G_OBJECT(part), "velmo-id", GINT_TO_POINTER(in_control.id));
    }
    g_object_set_data(G_OBJECT(box), "velmo-popover", combo.m_popover);
    g_signal_connect(combo.m_entry, "changed", G_CALLBACK(&OnComboEntryChanged), in_view);
    g_signal_connect(combo.m_entry, "key-press-event", G_CALLBACK(&OnComboEntryKey), in_view);
    g_signal_connect(combo.m_button, "clicked", G_CALLBACK(&OnComboButtonClicked), in_view);
    g_signal_connect(combo.m_list, "row-activated", G_CALLBACK(&OnComboRowActivated), in_view);
    return box;
}

// Digits only: any other character typed or pasted is dropped.
void OnInsertDigits(GtkEditable* in_editable, const gchar* in_text, gint in_length, gint* io_position,
                    gpointer)
{
    const std::string text(in_text,
                           (in_length < 0) ? std::strlen(in_text) : static_cast<std::size_t>(in_length));
    std::string digits;
    for (char c : text)
    {
        if (('0' <= c) && (c <= '9'))
            digits += c;
    }
    if (digits == text)
        return;
    g_signal_stop_emission_by_name(in_editable, "insert-text");
    if (!digits.empty())
    {
        g_signal_handlers_block_by_func(in_editable, reinterpret_cast<gpointer>(&OnInsertDigits), nullptr);
        gtk_editable_insert_text(in_editable, digits.c_str(), static_cast<gint>(digits.size()), io_position);
        g_signal_handlers_unblock_by_func(in_editable, reinterpret_cast<gpointer>(&OnInsertDigits), nullptr);
    }
}

// ---- View operations
const char* GetText(VelmoDialogView* in_view, int32_t in_id)
{
    GtkWidget* widget = Widget(in_view, in_id);
    in_view->m_textBuffer.clear();
    if (nullptr == widget)
        return in_view->m_textBuffer.c_str();
    if (VelmoCombo* combo = Combo(in_view, in_id))
        in_view->m_textBuffer = gtk_entry_get_text(GTK_ENTRY(combo->m_entry));
    else if (GTK_IS_ENTRY(widget))
        in_view->m_textBuffer = gtk_entry_get_text(GTK_ENTRY(widget));
    else if (GTK_IS_COMBO_BOX_TEXT(widget))
    {
        gchar* text = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(widget));
        in_view->m_textBuffer = text ? text : "";
        g_free(text);
    }
    else if (GTK_IS_TEXT_VIEW(widget))
    {
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget));
        GtkTextIter start, end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
        in_view->m_textBuffer = text;
        g_free(text);
    }
    else if (GTK_IS_BUTTON(widget))
        in_view->m_textBuffer =
            gtk_button_get_label(GTK_BUTTON(widget)) ? gtk_button_get_label(GTK_BUTTON(widget)) : "";
    else if (GTK_IS_LABEL(widget))
        in_view->m_textBuffer = gtk_label_get_text(GTK_LABEL(widget));
    else if (GTK_IS_FRAME(widget))
        in_view->m_textBuffer =
            gtk_frame_get_label(GTK_FRAME(widget)) ? gtk_frame_get_label(GTK_FRAME(widget)) : "";
    return in_view->m_textBuffer.c_str();
}

void SetText(VelmoDialogView* in_view, int32_t in_id, const char* in_text)
{
    Quiet quiet(in_view);
    const char* text = in_text ? in_text : "";
    if (ID_CAPTION == in_id)
    {
        gtk_window_set_title(GTK_WINDOW(in_view->m_dialog), text);
        return;
    }
    GtkWidget* widget = Widget(in_view, in_id);
    if (nullptr == widget)
        return;
    if (VelmoCombo* combo = Combo(in_view, in_id))
    {
        gtk_entry_set_text(GTK_ENTRY(combo->m_entry), text);
        combo->m_selected = -1;
    }
    else if (GTK_IS_ENTRY(widget))
        gtk_entry_set_text(GTK_ENTRY(widget), text);
    else if (GTK_IS_TEXT_VIEW(widget))
    {
        // Line ends are CR LF in the driver's texts.
        std::string plain;
        for (const char* c = text; '\0' != *c; ++c)
        {
            if ('\r' != *c)
                plain += *c;
        }
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget)), plain.c_str(), -1);
    }
    else if (GTK_IS_BUTTON(widget))
        gtk_button_set_label(GTK_BUTTON(widget), Mnemonic(text).c_str());
    else if (GTK_IS_LABEL(widget))
        gtk_label_set_text_with_mnemonic(GTK_LABEL(widget), Mnemonic(text).c_str());
    else if (GTK_IS_FRAME(widget))
        gtk_frame_set_label(GTK_FRAME(widget), text);
}

int IsChecked(VelmoDialogView* in_view, int32_t in_id)
{
    GtkWidget* widget = Widget(in_view, in_id);
    return (widget && GTK_IS_TOGGLE_BUTTON(widget) && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget)))
               ? 1
               : 0;
}

void SetChecked(VelmoDialogView* in_view, int32_t in_id, int in_checked)
{
    Quiet quiet(in_view);
    GtkWidget* widget = Widget(in_view, in_id);
    if (widget && GTK_IS_TOGGLE_BUTTON(widget))
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), in_checked ? TRUE : FALSE);
}

void Enable(VelmoDialogView* in_view, int32_t in_id, int in_enabled)
{
    if (GtkWidget* widget = Widget(in_view, in_id))
        gtk_widget_set_sensitive(widget, in_enabled ? TRUE : FALSE);
}

void SetVisible(VelmoDialogView* in_view, int32_t in_id, int in_visible)
{
    if (GtkWidget* widget = Widget(in_view, in_id))
    {
        gtk_widget_set_no_show_all(widget, in_visible ? FALSE : TRUE);
        gtk_widget_set_visible(widget, in_visible ? TRUE : FALSE);
    }
}

void ResetList(VelmoDialogView* in_view, int32_t in_id)
{
    Quiet quiet(in_view);
    if (VelmoCombo* combo = Combo(in_view, in_id))
    {
        // The edit field keeps its text.
        combo->m_items.clear();
        combo->m_selected = -1;
        if (gtk_widget_get_visible(combo->m_popover))
            RebuildComboList(*combo);
        return;
    }
    GtkWidget* widget = Widget(in_view, in_id);
    if (widget && GTK_IS_COMBO_BOX_TEXT(widget))
        gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(widget));
}

void AddListItem(VelmoDialogView* in_view, int32_t in_id, const char* in_text)
{
    Quiet quiet(in_view);
    if (VelmoCombo* combo = Combo(in_view, in_id))
    {
        const std::string item = in_text ? in_text : "";
        // Kept sorted without regard to case, in the user's collation.
        gchar* key = g_utf8_casefold(item.c_str(), -1);
        const auto position = std::find_if(combo->m_items.begin(), combo->m_items.end(),
                                           [&](const std::string& in_other)
                                           {
                                               gchar* otherKey = g_utf8_casefold(in_other.c_str(), -1);
                                               const bool isAfter = 0 < g_utf8_collate(otherKey, key);
                                               g_free(otherKey);
                                               return isAfter;
                                           });
        g_free(key);
        if ((0 <= combo->m_selected) && (position - combo->m_items.begin() <= combo->m_selected))
            ++combo->m_selected;
        combo->m_items.insert(position, item);
        if (gtk_widget_get_visible(combo->m_popover))
            RebuildComboList(*combo);
        return;
    }
    GtkWidget* widget = Widget(in_view, in_id);
    if (widget && GTK_IS_COMBO_BOX_TEXT(widget))
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(widget), in_text ? in_text : "");
}

int32_t GetSelectedIndex(VelmoDialogView* in_view, int32_t in_id)
{
    if (VelmoCombo* combo = Combo(in_view, in_id))
        return combo->m_selected;
    GtkWidget* widget = Widget(in_view, in_id);
    return (widget && GTK_IS_COMBO_BOX(widget)) ? gtk_combo_box_get_active(GTK_COMBO_BOX(widget)) : -1;
}

void SelectIndex(VelmoDialogView* in_view, int32_t in_id, int32_t in_index)
{
    Quiet quiet(in_view);
    if (VelmoCombo* combo = Combo(in_view, in_id))
    {
        if ((0 <= in_index) && (static_cast<std::size_t>(in_index) < combo->m_items.size()))
        {
            gtk_entry_set_text(GTK_ENTRY(combo->m_entry),
                               combo->m_items[static_cast<std::size_t>(in_index)].c_str());
            combo->m_selected = in_index;
        }
        else
        {
            combo->m_selected = -1;
        }
        return;
    }
    GtkWidget* widget = Widget(in_view, in_id);
    if (widget && GTK_IS_COMBO_BOX(widget))
        gtk_combo_box_set_active(GTK_COMBO_BOX(widget), in_index);
}

void EndDialog(VelmoDialogView* in_view, int32_t in_result)
{
    if (in_view->m_isEnded)
        return;
    in_view->m_isEnded = true;
    in_view->m_result = in_result;
    gtk_dialog_response(GTK_DIALOG(in_view->m_dialog), GTK_RESPONSE_NONE);
}

// The icon as a picture; null when the bytes can't be read.
GdkPixbuf* LoadIcon()
{
    GInputStream* stream = g_memory_input_stream_new_from_data(ICON_PNG, sizeof(ICON_PNG), nullptr);
    GdkPixbuf* icon = gdk_pixbuf_new_from_stream(stream, nullptr, nullptr);
    g_object_unref(stream);
    return icon;
}

void SetIcon(VelmoDialogView* in_view, int32_t in_iconId)
{
    if (ICON_ID != in_iconId)
        return;
    if (GdkPixbuf* icon = LoadIcon())
    {
        gtk_window_set_icon(GTK_WINDOW(in_view->m_dialog), icon);
        g_object_unref(icon);
    }
}

const VelmoDialogViewOps& Ops()
{
    static const VelmoDialogViewOps ops = {&GetText,          &SetText,     &IsChecked, &SetChecked,
                                           &Enable,           &SetVisible,  &ResetList, &AddListItem,
                                           &GetSelectedIndex, &SelectIndex, &EndDialog, &SetIcon};
    return ops;
}

// ---- Rendering
// The opener's handle is the application's value and is never dereferenced: it names one of this process's
// GTK windows (compared by address), or an X window by its id; anything else gives no parent.
GtkWindow* ParentWindow(void* in_parent)
{
    GtkWindow* parent = nullptr;
    if (nullptr != in_parent)
    {
        GList* toplevels = gtk_window_list_toplevels();
        for (GList* item = toplevels; item && (nullptr == parent); item = item->next)
        {
            if (item->data == in_parent)
                parent = GTK_WINDOW(item->data);
        }
        g_list_free(toplevels);
    }
    if ((nullptr == parent) && !s_shown.empty())
        parent = GTK_WINDOW(s_shown.back()->m_dialog);
    return parent;
}

// The opener as another program's X window; null when the handle is no existing X window.
GdkWindow* ForeignParent(void* in_parent)
{
#ifdef GDK_WINDOWING_X11
    const auto value = reinterpret_cast<uintptr_t>(in_parent);
    GdkDisplay* display = gdk_display_get_default();
    if ((0 != value) && (value <= 0x1FFFFFFFU) && GDK_IS_X11_DISPLAY(display))
        return gdk_x11_window_foreign_new_for_display(display, static_cast<Window>(value));
#endif
    return nullptr;
}

GtkWidget* MakeWidget(VelmoDialogView* in_view, const VelmoDialogControl& in_control, GSList** io_radioGroup)
{
    GtkWidget* widget = nullptr;
    const std::string text = Mnemonic(in_control.text);
    switch (in_control.kind)
    {
    case VELMO_CONTROL_LABEL:
        widget = gtk_label_new_with_mnemonic(text.c_str());
        gtk_label_set_xalign(GTK_LABEL(widget), 0.0F);
        break;
    case VELMO_CONTROL_EDIT:
        widget = gtk_entry_new();
        gtk_widget_set_hexpand(widget, TRUE);
        // Enter presses the default button.
        gtk_entry_set_activates_default(GTK_ENTRY(widget), TRUE);
        if (0 != (in_control.style & VELMO_STYLE_PASSWORD))
        {
            gtk_entry_set_visibility(GTK_ENTRY(widget), FALSE);
            gtk_entry_set_input_purpose(GTK_ENTRY(widget), GTK_INPUT_PURPOSE_PASSWORD);
        }
        if (0 != (in_control.style & VELMO_STYLE_DIGITS))
        {
            gtk_entry_set_input_purpose(GTK_ENTRY(widget), GTK_INPUT_PURPOSE_DIGITS);
            g_signal_connect(widget, "insert-text", G_CALLBACK(&OnInsertDigits), nullptr);
        }
        g_signal_connect(widget, "changed", G_CALLBACK(&OnEditChanged), in_view);
        break;
    case VELMO_CONTROL_MULTILINE:
        widget = gtk_text_view_new();
        gtk_text_view_set_editable(GTK_TEXT_VIEW(widget), 0 == (in_control.style & VELMO_STYLE_READ_ONLY));
        gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(widget), GTK_WRAP_WORD_CHAR);
        break;
    case VELMO_CONTROL_CHECK_BOX:
        widget = gtk_check_button_new_with_mnemonic(text.c_str());
        g_signal_connect(widget, "clicked", G_CALLBACK(&OnClicked), in_view);
        break;
    case VELMO_CONTROL_RADIO:
        if (0 != (in_control.style & VELMO_STYLE_GROUP_START))
            *io_radioGroup = nullptr;
        widget = gtk_radio_button_new_with_mnemonic(*io_radioGroup, text.c_str());
        *io_radioGroup = gtk_radio_button_get_group(GTK_RADIO_BUTTON(widget));
        g_signal_connect(widget, "clicked", G_CALLBACK(&OnClicked), in_view);
        break;
    case VELMO_CONTROL_BUTTON:
    case VELMO_CONTROL_DEFAULT_BUTTON:
        widget = gtk_button_new_with_mnemonic(text.c_str());
        g_signal_connect(widget, "clicked", G_CALLBACK(&OnClicked), in_view);
        break;
    case VELMO_CONTROL_LIST:
        widget = gtk_combo_box_text_new();
        gtk_widget_set_hexpand(widget, TRUE);
        g_signal_connect(widget, "changed", G_CALLBACK(&OnListChanged), in_view);
        break;
    case VELMO_CONTROL_COMBO:
        widget = MakeCombo(in_view, in_control);
        break;
    case VELMO_CONTROL_GROUP:
    default:
        widget = gtk_frame_new(in_control.text);
        break;
    }
    const std::string name = "control-" + std::to_string(in_control.id);
    gtk_widget_set_name(widget, name.c_str());
    g_object_set_data(G_OBJECT(widget), "velmo-id", GINT_TO_POINTER(in_control.id));
    return widget;
}

// Where the next controls go: the dialog's grid, or the grid inside a group box's frame.
struct Layout
{
    GtkWidget* m_grid = nullptr;
    int m_row = 0;

    void Row(GtkWidget* in_widget) { gtk_grid_attach(GTK_GRID(m_grid), in_widget, 0, m_row++, 2, 1); }
    void Pair(GtkWidget* in_label, GtkWidget* in_field)
    {
        gtk_grid_attach(GTK_GRID(m_grid), in_label, 0, m_row, 1, 1);
        gtk_grid_attach(GTK_GRID(m_grid), in_field, 1, m_row++, 1, 1);
    }
};

GtkWidget* NewGrid()
{
    GtkWidget* grid = gtk_grid_new();
    gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
    gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
    gtk_container_set_border_width(GTK_CONTAINER(grid), 8);
    return grid;
}

bool IsPushButton(const VelmoDialogControl& in_control)
{
    return (VELMO_CONTROL_BUTTON == in_control.kind) || (VELMO_CONTROL_DEFAULT_BUTTON == in_control.kind);
}

bool IsDialogButton(const VelmoDialogControl& in_control)
{
    return IsPushButton(in_control) && ((1 == in_control.id) || (ID_CANCEL == in_control.id));
}

// Two or more push buttons in a row (OK and Cancel aside) make a button bar.
bool StartsButtonBar(const VelmoDialogTemplate& in_template, int32_t in_index)
{
    return (in_index + 1 < in_template.controlCount) && IsPushButton(in_template.controls[in_index]) &&
           !IsDialogButton(in_template.controls[in_index]) &&
           IsPushButton(in_template.controls[in_index + 1]) &&
           !IsDialogButton(in_template.controls[in_index + 1]);
}

// Controls in the template's order, top to bottom: a label stands left of the edit, list or combo that
// follows it; a group box frames what follows it up to the next group box, a button bar or OK and Cancel;
// a button bar is one row; OK and Cancel end the dialog on the right.
void Render(VelmoDialogView* in_view, const VelmoDialogTemplate& in_template, void* in_opener)
{
    GtkWindow* parent = ParentWindow(in_opener);
    GtkWidget* dialog = gtk_dialog_new();
    in_view->m_dialog = dialog;
    gtk_window_set_title(GTK_WINDOW(dialog), in_template.caption ? in_template.caption : "");
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    if (nullptr != parent)
    {
        gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
        gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
    }
    else
    {
        gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    }
    Layout outer{NewGrid(), 0};
    gtk_container_set_border_width(GTK_CONTAINER(outer.m_grid), 10);
    gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), outer.m_grid, TRUE, TRUE, 0);
    Layout group;
    Layout* target = &outer;
    GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
    gtk_box_set_spacing(GTK_BOX(buttons), 6);
    GtkWidget* bar = nullptr;

    GSList* radioGroup = nullptr;
    GtkWidget* pendingLabel = nullptr;
    GtkWidget* defaultButton = nullptr;
    const auto flushLabel = [&]
    {
        if (pendingLabel)
            target->Row(pendingLabel);
        pendingLabel = nullptr;
    };
    for (int32_t index = 0; index < in_template.controlCount; ++index)
    {
        const VelmoDialogControl& control = in_template.controls[index];
        GtkWidget* widget = MakeWidget(in_view, control, &radioGroup);
        in_view->m_widgets[control.id] = widget;
        in_view->m_controls[control.id] = &control;
        if (VELMO_CONTROL_DEFAULT_BUTTON == control.kind)
            defaultButton = widget;
        if ((nullptr != bar) && IsPushButton(control) && !IsDialogButton(control))
        {
            gtk_container_add(GTK_CONTAINER(bar), widget);
            continue;
        }
        bar = nullptr;
        const bool isField = (VELMO_CONTROL_EDIT == control.kind) || (VELMO_CONTROL_LIST == control.kind) ||
                             (VELMO_CONTROL_COMBO == control.kind);
        if (VELMO_CONTROL_LABEL == control.kind)
        {
            flushLabel();
            pendingLabel = widget;
            continue;
        }
        if (isField && pendingLabel)
        {
            const auto combo = in_view->m_combos.find(control.id);
            gtk_label_set_mnemonic_widget(
                GTK_LABEL(pendingLabel), (in_view->m_combos.end() == combo) ? widget : combo->second.m_entry);
            target->Pair(pendingLabel, widget);
            pendingLabel = nullptr;
            continue;
        }
        flushLabel();
        if (VELMO_CONTROL_GROUP == control.kind)
        {
            outer.Row(widget);
            group = Layout{NewGrid(), 0};
            gtk_container_add(GTK_CONTAINER(widget), group.m_grid);
            target = &group;
        }
        else if (IsDialogButton(control))
        {
            target = &outer;
            gtk_container_add(GTK_CONTAINER(buttons), widget);
        }
        else if (StartsButtonBar(in_template, index))
        {
            target = &outer;
            bar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
            gtk_box_set_homogeneous(GTK_BOX(bar), TRUE);
            gtk_container_add(GTK_CONTAINER(bar), widget);
            outer.Row(bar);
        }
        else if (VELMO_CONTROL_MULTILINE == control.kind)
        {
            GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
            gtk_scrolled_window_set_min_content_width(GTK_SCROLLED_WINDOW(scrolled), 360);
            gtk_scrolled_window_set_min_content_height(GTK_SCROLLED_WINDOW(scrolled), 180);
            gtk_container_add(GTK_CONTAINER(scrolled), widget);
            gtk_widget_set_vexpand(scrolled, TRUE);
            gtk_widget_set_hexpand(scrolled, TRUE);
            target->Row(scrolled);
        }
        else
        {
            target->Row(widget);
        }
    }
    flushLabel();
    outer.Row(buttons);
    if (nullptr != defaultButton)
    {
        gtk_widget_set_can_default(defaultButton, TRUE);
        gtk_window_set_default(GTK_WINDOW(dialog), defaultButton);
    }
    GdkWindow* foreign = (nullptr == parent) ? ForeignParent(in_opener) : nullptr;
    if (nullptr != foreign)
    {
        gtk_widget_realize(dialog);
        gdk_window_set_transient_for(gtk_widget_get_window(dialog), foreign);
        g_object_unref(foreign);
    }
    gtk_widget_show_all(dialog);
}

// ---- The table
int CanShow(char* out_reason, size_t in_capacity)
{
    const char* reason = nullptr;
    if (!gtk_init_check(nullptr, nullptr))
        reason = "GTK 3 can't start: no display can be opened";
    else if (!g_main_context_acquire(g_main_context_default()))
        reason = "the default main context belongs to another thread";
    else
        g_main_context_release(g_main_context_default());
    if (nullptr == reason)
        return 1;
    if ((nullptr != out_reason) && (0 < in_capacity))
        g_strlcpy(out_reason, reason, in_capacity);
    return 0;
}

int32_t RunModal(void* in_parent, const VelmoDialogTemplate* in_template,
                 const VelmoDialogCallbacks* in_callbacks)
{
    if ((nullptr == in_template) || (nullptr == in_callbacks) || !CanShow(nullptr, 0))
        return -1;
    g_main_context_acquire(g_main_context_default());
    VelmoDialogView view;
    view.m_callbacks = in_callbacks;
    Render(&view, *in_template, in_parent);
    s_shown.push_back(&view);
    in_callbacks->initialize(in_callbacks->context, &view, &Ops());
    while (!view.m_isEnded)
    {
        const gint response = gtk_dialog_run(GTK_DIALOG(view.m_dialog));
        // Esc or the close box: the Cancel command.
        if (!view.m_isEnded && (GTK_RESPONSE_DELETE_EVENT == response))
            in_callbacks->command(in_callbacks->context, &view, &Ops(), ID_CANCEL, NOTIFY_CLICKED);
    }
    s_shown.pop_back();
    gtk_widget_destroy(view.m_dialog);
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
    g_main_context_release(g_main_context_default());
    return view.m_result;
}

void ShowWarning(void* in_parent, const char* in_caption, const char* in_text)
{
    if (!CanShow(nullptr, 0))
        return;
    GtkWidget* box = gtk_message_dialog_new(ParentWindow(in_parent), GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING,
                                            GTK_BUTTONS_OK, "%s", in_text ? in_text : "");
    gtk_window_set_title(GTK_WINDOW(box), in_caption ? in_caption : "");
    gtk_dialog_run(GTK_DIALOG(box));
    gtk_widget_destroy(box);
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
}

int Pick(void* in_parent, int32_t in_kind, const char* in_title, const char* in_filter,
         const char* in_proposal, char** out_path)
{
    *out_path = nullptr;
    if (!CanShow(nullptr, 0))
        return 0;
    const GtkFileChooserAction action = (VELMO_PICK_SAVE_FILE == in_kind) ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : (VELMO_PICK_FOLDER == in_kind)
                                            ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                            : GTK_FILE_CHOOSER_ACTION_OPEN;
    GtkWidget* chooser = gtk_file_chooser_dialog_new(
        (in_title && *in_title) ? in_title : nullptr, ParentWindow(in_parent), action, "_Cancel",
        GTK_RESPONSE_CANCEL, (GTK_FILE_CHOOSER_ACTION_SAVE == action) ? "_Save" : "_Open",
        GTK_RESPONSE_ACCEPT, nullptr);
    if ((nullptr != in_filter) && (nullptr != std::strchr(in_filter, '|')))
    {
        const char* bar = std::strchr(in_filter, '|');
        GtkFileFilter* filter = gtk_file_filter_new();
        const std::string name(in_filter, static_cast<std::size_t>(bar - in_filter));
        gtk_file_filter_set_name(filter, name.c_str());
        gtk_file_filter_add_pattern(filter, bar + 1);
        gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
    }
    if ((nullptr != in_proposal) && ('\0' != *in_proposal))
    {
        if (GTK_FILE_CHOOSER_ACTION_SAVE == action)
        {
            gchar* folder = g_path_get_dirname(in_proposal);
            gchar* name = g_path_get_basename(in_proposal);
            gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder);
            gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), name);
            g_free(folder);
            g_free(name);
        }
        else
        {
            gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(chooser), in_proposal);
        }
    }
    if (GTK_FILE_CHOOSER_ACTION_SAVE == action)
        gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(chooser), TRUE);
    int chosen = 0;
    if (GTK_RESPONSE_ACCEPT == gtk_dialog_run(GTK_DIALOG(chooser)))
    {
        *out_path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
        chosen = (nullptr != *out_path) ? 1 : 0;
    }
    gtk_widget_destroy(chooser);
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
    return chosen;
}

char* DocumentsFolder()
{
    const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    if ((nullptr == folder) || ('\0' == *folder))
        folder = g_getenv("HOME");
    return (nullptr == folder) ? nullptr : g_strdup(folder);
}

void FreeText(char* in_text)
{
    g_free(in_text);
}

void SetBusyCursor(int in_busy)
{
    if (s_shown.empty())
        return;
    GdkWindow* window = gtk_widget_get_window(s_shown.back()->m_dialog);
    if (nullptr == window)
        return;
    GdkCursor* cursor = in_busy ? gdk_cursor_new_from_name(gdk_window_get_display(window), "wait") : nullptr;
    gdk_window_set_cursor(window, cursor);
    if (nullptr != cursor)
        g_object_unref(cursor);
    // Shown before the blocking work starts.
    gdk_display_flush(gdk_window_get_display(window));
}

const VelmoDialogPluginApi PLUGIN_API = {VELMO_DIALOG_PLUGIN_VERSION,
                                         &CanShow,
                                         &RunModal,
                                         &ShowWarning,
                                         &Pick,
                                         &DocumentsFolder,
                                         &FreeText,
                                         &SetBusyCursor};
} // namespace

extern "C" __attribute__((visibility("default"))) const VelmoDialogPluginApi*
velmo_dialog_plugin_api(uint32_t in_version)
{
    return (VELMO_DIALOG_PLUGIN_VERSION == in_version) ? &PLUGIN_API : nullptr;
}
