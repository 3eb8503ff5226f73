#pragma once
// Headless stand-ins for the set-up's outside world: an in-memory installer (sections, configuration mode,
// posted errors) and a scripted dialog host whose dialogs run a list of user actions on an in-memory view.

#include "DriverSupport/Resources/DSInstaller.h"
#include "DriverSupport/Resources/Dialogs/DSDialogHost.h"
#include "Support/CaseInsensitiveWStringLess.h"

#include <odbcinst.h>

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Velmo::TestUtils
{
using Support::velmo_wstring;

inline velmo_wstring W(const std::string& in_utf8)
{
    return velmo_wstring::FromUTF8(in_utf8.data(), static_cast<std::int32_t>(in_utf8.size()));
}

// An installer attribute list from pairs: each ended by a NUL, the list by a second NUL.
inline std::u16string AttributeList(const std::vector<std::string>& in_pairs)
{
    std::u16string list;
    for (const std::string& pair : in_pairs)
    {
        list += W(pair).GetAsU16String();
        list.push_back(u'\0');
    }
    list.push_back(u'\0');
    if (1 == list.size())
        list.push_back(u'\0');
    return list;
}

// The attribute text the set-up entry makes of a list (pairs with their NULs).
inline velmo_wstring AttributeText(const std::vector<std::string>& in_pairs)
{
    const std::u16string list = AttributeList(in_pairs);
    return in_pairs.empty() ? velmo_wstring("") : velmo_wstring(list.substr(0, list.size() - 1));
}

class MemoryInstaller : public DriverSupport::IDSInstaller
{
  public:
    using Section = std::map<velmo_wstring, velmo_wstring, Support::CaseInsensitiveWStringLess>;

    struct PostedError
    {
        std::int32_t m_code;
        std::string m_message;
    };

    MemoryInstaller() { DriverSupport::DSInstaller::Set(this); }
    ~MemoryInstaller() override { DriverSupport::DSInstaller::Set(nullptr); }
    MemoryInstaller(const MemoryInstaller&) = delete;
    MemoryInstaller& operator=(const MemoryInstaller&) = delete;

    std::vector<velmo_wstring> GetKeyNames(const velmo_wstring& in_section, const velmo_wstring&) override
    {
        std::vector<velmo_wstring> names;
        const auto section = m_sections.find(in_section);
        if (m_sections.end() != section)
        {
            for (const auto& [key, value] : section->second)
                names.push_back(key);
        }
        return names;
    }

    velmo_wstring GetValue(const velmo_wstring& in_section, const velmo_wstring& in_key,
                           const velmo_wstring&) override
    {
        const auto section = m_sections.find(in_section);
        if (m_sections.end() == section)
            return velmo_wstring("");
        const auto value = section->second.find(in_key);
        return (section->second.end() == value) ? velmo_wstring("") : value->second;
    }

    bool WritePrivateProfileString(const velmo_wstring& in_section, const velmo_wstring& in_key,
                                   const velmo_wstring& in_value, const velmo_wstring&) override
    {
        if (m_refuseKeyWrites)
            return false;
        Section& section = m_sections[in_section];
        if (in_value.IsNull())
            section.erase(in_key);
        else
            section[in_key] = in_value;
        return true;
    }

    // As unixODBC: the section is made anew with its driver.
    bool WriteDSNToIni(const velmo_wstring& in_dsn, const velmo_wstring& in_driver) override
    {
        if (m_refuseDSNWrites || !ValidDSN(in_dsn))
            return false;
        m_sections.erase(in_dsn);
        m_sections[in_dsn][velmo_wstring("Driver")] = in_driver;
        return true;
    }

    bool RemoveDSNFromIni(const velmo_wstring& in_dsn) override
    {
        m_removed.push_back(in_dsn.GetAsUTF8());
        m_sections.erase(in_dsn);
        return ValidDSN(in_dsn);
    }

    // As unixODBC: 1 to 32 characters, none of []{}(),;?*=!@\.
    bool ValidDSN(const velmo_wstring& in_dsn) override
    {
        const std::u16string name = in_dsn.IsNull() ? std::u16string() : in_dsn.GetAsU16String();
        return !name.empty() && (name.size() <= 32) &&
               (std::u16string::npos == name.find_first_of(u"[]{}(),;?*=!@\\"));
    }

    bool GetConfigMode(std::uint16_t& out_mode) override
    {
        if (m_configModeFails)
            return false;
        out_mode = m_configMode;
        return true;
    }

    void PostInstallerError(std::int32_t in_errorCode, const velmo_wstring& in_message) override
    {
        m_errors.push_back({in_errorCode, in_message.GetAsUTF8()});
    }

    bool HasSection(const std::string& in_dsn) const
    {
        return m_sections.end() != m_sections.find(W(in_dsn));
    }
    // The section's keys and values as "key=value" texts in key order; empty when absent.
    std::vector<std::string> SectionLines(const std::string& in_dsn) const
    {
        std::vector<std::string> lines;
        const auto section = m_sections.find(W(in_dsn));
        if (m_sections.end() != section)
        {
            for (const auto& [key, value] : section->second)
                lines.push_back(key.GetAsUTF8() + "=" + value.GetAsUTF8());
        }
        return lines;
    }
    std::string Value(const std::string& in_dsn, const std::string& in_key) const
    {
        const auto section = m_sections.find(W(in_dsn));
        if (m_sections.end() == section)
            return "<no section>";
        const auto value = section->second.find(W(in_key));
        return (section->second.end() == value) ? "<absent>" : value->second.GetAsUTF8();
    }
    void SetSection(const std::string& in_dsn,
                    const std::vector<std::pair<std::string, std::string>>& in_pairs)
    {
        Section& section = m_sections[W(in_dsn)];
        for (const auto& [key, value] : in_pairs)
            section[W(key)] = W(value);
    }

    std::map<velmo_wstring, Section, Support::CaseInsensitiveWStringLess> m_sections{
        Support::CaseInsensitiveWStringLess(1)};
    std::vector<PostedError> m_errors;
    std::vector<std::string> m_removed;
    std::uint16_t m_configMode = ODBC_USER_DSN;
    bool m_configModeFails = false;
    bool m_refuseDSNWrites = false;
    bool m_refuseKeyWrites = false;
};

// The controls of a scripted dialog.
class MemoryDialogView : public DriverSupport::IDSDialogView
{
  public:
    velmo_wstring GetText(std::int32_t in_id) override
    {
        const auto list = m_lists.find(in_id);
        if ((m_lists.end() != list) && (0 == m_editable.count(in_id)))
        {
            const std::int32_t index = GetSelectedIndex(in_id);
            return (0 <= index) ? list->second.at(static_cast<std::size_t>(index)) : velmo_wstring("");
        }
        return m_texts.count(in_id) ? m_texts[in_id] : velmo_wstring("");
    }
    void SetText(std::int32_t in_id, const velmo_wstring& in_text) override { m_texts[in_id] = in_text; }
    bool IsChecked(std::int32_t in_id) override { return m_checked[in_id]; }
    void SetChecked(std::int32_t in_id, bool in_isChecked) override { m_checked[in_id] = in_isChecked; }
    void Enable(std::int32_t in_id, bool in_isEnabled) override { m_disabled[in_id] = !in_isEnabled; }
    void SetVisible(std::int32_t in_id, bool in_isVisible) override { m_hidden[in_id] = !in_isVisible; }
    void ResetList(std::int32_t in_id) override
    {
        m_lists[in_id].clear();
        m_selected[in_id] = -1;
    }
    void AddListItem(std::int32_t in_id, const velmo_wstring& in_text) override
    {
        m_lists[in_id].push_back(in_text);
    }
    std::int32_t GetSelectedIndex(std::int32_t in_id) override
    {
        const auto selected = m_selected.find(in_id);
        return (m_selected.end() == selected) ? -1 : selected->second;
    }
    void SelectIndex(std::int32_t in_id, std::int32_t in_index) override
    {
        const std::int32_t count = static_cast<std::int32_t>(m_lists[in_id].size());
        m_selected[in_id] = ((0 <= in_index) && (in_index < count)) ? in_index : -1;
        // An editable combo's field takes the chosen entry.
        if (m_editable.count(in_id) && (0 <= m_selected[in_id]))
            m_texts[in_id] = m_lists[in_id][static_cast<std::size_t>(in_index)];
    }
    void EndDialog(std::int32_t in_result) override
    {
        m_isEnded = true;
        m_result = in_result;
    }
    bool IsEnabled(std::int32_t in_id) { return !m_disabled[in_id]; }
    bool IsVisible(std::int32_t in_id) { return !m_hidden[in_id]; }
    // The list's entries as UTF-8 texts.
    std::vector<std::string> ListItems(std::int32_t in_id)
    {
        std::vector<std::string> items;
        for (const velmo_wstring& item : m_lists[in_id])
            items.push_back(item.GetAsUTF8());
        return items;
    }

    std::map<std::int32_t, velmo_wstring> m_texts;
    std::map<std::int32_t, bool> m_checked;
    std::map<std::int32_t, bool> m_disabled;
    std::map<std::int32_t, bool> m_hidden;
    std::map<std::int32_t, std::vector<velmo_wstring>> m_lists;
    std::map<std::int32_t, std::int32_t> m_selected;
    // Editable combos (VELMO_CONTROL_COMBO): GetText is the field's text.
    std::set<std::int32_t> m_editable;
    bool m_isEnded = false;
    std::int32_t m_result = 0;
};

// One user action in a dialog.
using DialogAction = std::function<void(MemoryDialogView&, DriverSupport::IDSDialogPresenter&)>;

// A press on a control; a disabled control can't be pressed.
inline DialogAction Click(std::int32_t in_id)
{
    return [in_id](MemoryDialogView& io_view, DriverSupport::IDSDialogPresenter& io_presenter)
    {
        if (io_view.IsEnabled(in_id))
            io_presenter.OnCommand(io_view, in_id, 0);
    };
}

// A check box or radio button set, then its click notification.
inline DialogAction SetCheck(std::int32_t in_id, bool in_isChecked, std::vector<std::int32_t> in_group = {})
{
    return [=](MemoryDialogView& io_view, DriverSupport::IDSDialogPresenter& io_presenter)
    {
        for (std::int32_t other : in_group)
            io_view.SetChecked(other, false);
        io_view.SetChecked(in_id, in_isChecked);
        io_presenter.OnCommand(io_view, in_id, 0);
    };
}

// Text typed into a field, then its change notification (EN_CHANGE).
inline DialogAction Type(std::int32_t in_id, const std::string& in_text)
{
    return [=](MemoryDialogView& io_view, DriverSupport::IDSDialogPresenter& io_presenter)
    {
        io_view.SetText(in_id, W(in_text));
        io_presenter.OnCommand(io_view, in_id, 0x0300);
    };
}

// An entry of a list chosen, then its selection notification (CBN_SELCHANGE).
inline DialogAction Select(std::int32_t in_id, std::int32_t in_index)
{
    return [=](MemoryDialogView& io_view, DriverSupport::IDSDialogPresenter& io_presenter)
    {
        if (!io_view.IsEnabled(in_id))
            return;
        io_view.SelectIndex(in_id, in_index);
        io_presenter.OnCommand(io_view, in_id, 1);
    };
}

// An editable combo's list about to open (its drop-down notification); a disabled combo can't open.
inline DialogAction DropDown(std::int32_t in_id)
{
    return [=](MemoryDialogView& io_view, DriverSupport::IDSDialogPresenter& io_presenter)
    {
        if (io_view.IsEnabled(in_id))
            io_presenter.OnCommand(io_view, in_id, DriverSupport::DS_NOTIFY_DROPDOWN);
    };
}

class ScriptedDialogHost : public DriverSupport::IDSDialogHost
{
  public:
    ScriptedDialogHost() { DriverSupport::DSDialogHost::Set(this); }
    ~ScriptedDialogHost() override { DriverSupport::DSDialogHost::Set(nullptr); }
    ScriptedDialogHost(const ScriptedDialogHost&) = delete;
    ScriptedDialogHost& operator=(const ScriptedDialogHost&) = delete;

    // The actions of the next dialog shown (one script per dialog, in the order they are shown).
    void Script(std::int32_t in_dialogId, std::vector<DialogAction> in_actions)
    {
        m_scripts.push_back({in_dialogId, std::move(in_actions)});
    }

    bool CanShowDialogs(velmo_wstring& out_reason) override
    {
        out_reason = velmo_wstring("scripted");
        return true;
    }

    // Runs the next script; a dialog nobody scripted, or a script that does not end it, is cancelled (0).
    std::int32_t RunModal(DriverSupport::DSWindowHandle,
                          DriverSupport::IDSDialogPresenter& io_presenter) override
    {
        m_shown.push_back(io_presenter.GetDialogId());
        if (m_isRunModalFailing)
            return -1;
        m_views.emplace_back();
        MemoryDialogView& view = m_views.back();
        if (const VelmoDialogTemplate* dialog = io_presenter.GetTemplate())
        {
            for (std::int32_t index = 0; index < dialog->controlCount; ++index)
            {
                if (VELMO_CONTROL_COMBO == dialog->controls[index].kind)
                    view.m_editable.insert(dialog->controls[index].id);
            }
        }
        io_presenter.Initialize(view);
        m_initial.push_back(view);
        if (m_scripts.empty() || (m_scripts.front().first != io_presenter.GetDialogId()))
            return 0;
        std::vector<DialogAction> actions = std::move(m_scripts.front().second);
        m_scripts.pop_front();
        for (DialogAction& action : actions)
        {
            if (view.m_isEnded)
                break;
            action(view, io_presenter);
        }
        return view.m_isEnded ? view.m_result : 0;
    }

    void ShowWarning(DriverSupport::DSWindowHandle, const velmo_wstring& in_caption,
                     const velmo_wstring& in_text) override
    {
        m_warnings.push_back(in_caption.GetAsUTF8() + ": " + in_text.GetAsUTF8());
    }
    // The pickers answer from m_pickerAnswers in order (an empty answer or none left: cancelled) and record
    // "kind|title|filter|proposal" in m_pickerRequests.
    bool BrowseForFile(DriverSupport::DSWindowHandle, const velmo_wstring& in_title,
                       const velmo_wstring& in_filter, velmo_wstring& io_path) override
    {
        return Answer("open", in_title, in_filter, io_path);
    }
    bool BrowseForSaveFile(DriverSupport::DSWindowHandle, const velmo_wstring& in_title,
                           const velmo_wstring& in_filter, velmo_wstring& io_path) override
    {
        return Answer("save", in_title, in_filter, io_path);
    }
    bool BrowseForFolder(DriverSupport::DSWindowHandle, const velmo_wstring& in_title,
                         velmo_wstring& out_path) override
    {
        return Answer("folder", in_title, velmo_wstring(""), out_path);
    }
    velmo_wstring GetDocumentsFolder() override { return W(m_documentsFolder); }
    void SetBusyCursor(bool) override {}

    bool Answer(const std::string& in_kind, const velmo_wstring& in_title, const velmo_wstring& in_filter,
                velmo_wstring& io_path)
    {
        m_pickerRequests.push_back(in_kind + "|" + in_title.GetAsUTF8() + "|" + in_filter.GetAsUTF8() + "|" +
                                   (io_path.IsNull() ? std::string() : io_path.GetAsUTF8()));
        if (m_pickerAnswers.empty())
            return false;
        const std::string answer = m_pickerAnswers.front();
        m_pickerAnswers.pop_front();
        if (answer.empty())
            return false;
        io_path = W(answer);
        return true;
    }

    std::deque<std::string> m_pickerAnswers;
    std::vector<std::string> m_pickerRequests;
    std::string m_documentsFolder;
    std::deque<std::pair<std::int32_t, std::vector<DialogAction>>> m_scripts;
    std::vector<std::int32_t> m_shown;
    // Every view shown (its final state), and its state right after initialisation.
    std::deque<MemoryDialogView> m_views;
    std::vector<MemoryDialogView> m_initial;
    std::vector<std::string> m_warnings;
    // Every dialog fails to show (-1), as when the toolkit can't make it though it said it could.
    bool m_isRunModalFailing = false;
};
} // namespace Velmo::TestUtils
