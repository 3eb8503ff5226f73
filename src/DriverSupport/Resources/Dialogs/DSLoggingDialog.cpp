#include "DriverSupport/Resources/Dialogs/DSLoggingDialog.h"

#include "DSI/DSILogger.h"
#include "DriverSupport/Product/DSProductHelper.h"
#include "DriverSupport/Resources/Dialogs/DSDSNConfiguration.h"
#include "DriverSupport/Resources/Dialogs/DSDialogHelpers.h"
#include "DriverSupport/Resources/Dialogs/DSSetupException.h"
#include "DriverSupport/Resources/Dialogs/DSSetupStrings.h"
#include "Support/Logging.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/Files/TextFile.h"

#include <array>

#include <iterator>

namespace Velmo::DriverSupport
{
using Support::velmo_wstring;

namespace
{
constexpr char LOG_NAMESPACE[] = "Velmo::DriverSupport";
constexpr char LOG_CLASS[] = "DSLoggingDialog";
constexpr std::array<const char*, 7> LEVEL_NAMES = {"LOG_OFF",  "LOG_FATAL", "LOG_ERROR", "LOG_WARNING",
                                                    "LOG_INFO", "LOG_DEBUG", "LOG_TRACE"};

// The keys an export leaves out and an import does not take, besides the plain secrets.
bool IsKeptOut(const velmo_wstring& in_key)
{
    for (const char* key :
         {"DSN", "Driver", "LogLevel", "LogPath", "LogNamespace", "LogFileCount", "LogFileSize"})
    {
        if (in_key.CaseInsensitiveEquals(velmo_wstring(key)))
            return true;
    }
    return DSDSNConfiguration::GetPlainSecretKeys().count(in_key) > 0;
}

velmo_wstring Trimmed(velmo_wstring in_text)
{
    if (in_text.IsNull())
        return velmo_wstring("");
    in_text.Trim();
    return in_text;
}

// The dialog's controls, in order.
constexpr VelmoDialogControl LOGGING_CONTROLS[] = {
    {8015, VELMO_CONTROL_LABEL, "Log &Level:", 0},
    {8014, VELMO_CONTROL_LIST, nullptr, 0},
    {8016, VELMO_CONTROL_LABEL, "Log &Directory:", 0},
    {8013, VELMO_CONTROL_EDIT, nullptr, 0},
    {8019, VELMO_CONTROL_BUTTON, "&Browse...", 0},
    {8020, VELMO_CONTROL_GROUP, "Log Rotation", 0},
    {8017, VELMO_CONTROL_LABEL, "Max &Number Files:", 0},
    {8012, VELMO_CONTROL_EDIT, nullptr, VELMO_STYLE_DIGITS},
    {8018, VELMO_CONTROL_LABEL, "Max File &Size (MB):", 0},
    {8011, VELMO_CONTROL_EDIT, nullptr, VELMO_STYLE_DIGITS},
    {1003, VELMO_CONTROL_BUTTON, "Import Configuration...", 0},
    {1004, VELMO_CONTROL_BUTTON, "Export Configuration...", 0},
    {1, VELMO_CONTROL_DEFAULT_BUTTON, "OK", 0},
    {2, VELMO_CONTROL_BUTTON, "Cancel", 0},
};
constexpr VelmoDialogTemplate LOGGING_TEMPLATE = {9109, "Logging Configuration", LOGGING_CONTROLS,
                                                  static_cast<int32_t>(std::size(LOGGING_CONTROLS))};
} // namespace

bool DSLoggingDialog::Show(DSWindowHandle in_parent, DSDSNConfiguration& io_configuration,
                           bool in_showImportExport)
{
    ENTRANCE_LOG(io_configuration.GetLog(), LOG_NAMESPACE, LOG_CLASS, "Show");
    DSLoggingDialog presenter(in_parent, io_configuration, in_showImportExport);
    return 0 < DSDialogHost::Get().RunModal(in_parent, presenter);
}

void DSLoggingDialog::Initialize(IDSDialogView& io_view)
{
    try
    {
        DoInitialize(io_view);
    }
    catch (const DSSetupException& exception)
    {
        ERROR_LOG(m_configuration.GetLog(), LOG_NAMESPACE, LOG_CLASS, "ActionProc", "%s",
                  exception.GetErrorMessage().GetAsUTF8().c_str());
        ShowWarningMessage(m_parent, exception.GetErrorMessage());
    }
    catch (const Support::ErrorException& exception)
    {
        EXCEPTION_LOG(m_configuration.GetLog(), LOG_NAMESPACE, LOG_CLASS, "ActionProc", exception);
        ShowErrorMessage(m_parent, exception);
    }
}

bool DSLoggingDialog::OnCommand(IDSDialogView& io_view, std::int32_t in_controlId,
                                std::int32_t in_notification)
{
    // A failed step is shown and the dialog stays open.
    try
    {
        return HandleCommand(io_view, in_controlId, in_notification);
    }
    catch (const DSSetupException& exception)
    {
        ERROR_LOG(m_configuration.GetLog(), LOG_NAMESPACE, LOG_CLASS, "ActionProc", "%s",
                  exception.GetErrorMessage().GetAsUTF8().c_str());
        ShowWarningMessage(m_parent, exception.GetErrorMessage());
    }
    catch (const Support::ErrorException& exception)
    {
        EXCEPTION_LOG(m_configuration.GetLog(), LOG_NAMESPACE, LOG_CLASS, "ActionProc", exception);
        ShowErrorMessage(m_parent, exception);
    }
    return true;
}

void DSLoggingDialog::DoInitialize(IDSDialogView& io_view)
{
    ENTRANCE_LOG(m_configuration.GetLog(), LOG_NAMESPACE, LOG_CLASS, "Initialize");
    SetDialogIcons(io_view);
    static constexpr std::pair<std::int32_t, std::uint32_t> TEXTS[] = {
        {DS_DIALOG_ID_CAPTION, DS_STRING_LOGGING_OPTIONS}, {ID_LOG_LEVEL_LABEL, DS_STRING_LOG_LEVEL},
        {ID_LOG_PATH_LABEL, DS_STRING_LOG_PATH},           {ID_BROWSE, DS_STRING_BROWSE},
        {ID_ROTATION_GROUP, DS_STRING_LOG_ROTATION},       {ID_FILE_COUNT_LABEL, DS_STRING_MAX_NUMBER_FILES},
        {ID_FILE_SIZE_LABEL, DS_STRING_MAX_FILE_SIZE},     {ID_IMPORT, DS_STRING_IMPORT_CONFIGURATION},
        {ID_EXPORT, DS_STRING_EXPORT_CONFIGURATION},       {DS_DIALOG_ID_OK, DS_STRING_OK},
        {DS_DIALOG_ID_CANCEL, DS_STRING_CANCEL},
    };
    for (const auto& [id, stringId] : TEXTS)
        io_view.SetText(id, LoadResourceStringChecked(stringId));

    io_view.ResetList(ID_LOG_LEVEL);
    for (const char* name : LEVEL_NAMES)
        io_view.AddListItem(ID_LOG_LEVEL, velmo_wstring(name));
    io_view.SelectIndex(
        ID_LOG_LEVEL, static_cast<std::int32_t>(DSI::ParseLogLevel(Trimmed(m_configuration.GetLogLevel()))));
    io_view.SetText(ID_LOG_PATH, m_configuration.GetLogPath());
    io_view.SetText(ID_FILE_COUNT, m_configuration.GetLogFileCount());
    io_view.SetText(ID_FILE_SIZE, m_configuration.GetLogFileSize());
    if (!m_showImportExport)
    {
        for (std::int32_t id : {ID_EXPORT, ID_IMPORT})
        {
            io_view.Enable(id, false);
            io_view.SetVisible(id, false);
        }
    }
    if (m_configuration.IsDSNSetup())
    {
        ApplyLevelChange(io_view);
    }
    else
    {
        for (std::int32_t id : {ID_LOG_LEVEL, ID_LOG_PATH, ID_FILE_COUNT, ID_FILE_SIZE})
            io_view.Enable(id, false);
    }
}

bool DSLoggingDialog::HandleCommand(IDSDialogView& io_view, std::int32_t in_controlId,
                                    std::int32_t in_notification)
{
    switch (in_controlId)
    {
    case DS_DIALOG_ID_OK:
        DoOkAction(io_view);
        return true;
    case DS_DIALOG_ID_CANCEL:
        ENTRANCE_LOG(m_configuration.GetLog(), LOG_NAMESPACE, LOG_CLASS, "DoCancelAction");
        io_view.EndDialog(0);
        return true;
    case ID_IMPORT:
        DoImportAction(io_view);
        return true;
    case ID_EXPORT:
        DoExportAction();
        return true;
    case ID_FILE_SIZE:
    case ID_FILE_COUNT:
    case ID_LOG_PATH:
        if (DS_NOTIFY_EDIT_CHANGE == in_notification)
            UpdateOkButton(io_view);
        return true;
    case ID_LOG_LEVEL:
        if (DS_NOTIFY_SELECTION_CHANGE == in_notification)
            ApplyLevelChange(io_view);
        return true;
    case ID_BROWSE:
        BrowseForDir(io_view);
        return true;
    default:
        return false;
    }
}

void DSLoggingDialog::ApplyLevelChange(IDSDialogView& io_view)
{
    const bool isLogging = 0 != io_view.GetSelectedIndex(ID_LOG_LEVEL);
    for (std::int32_t id : {ID_LOG_PATH, ID_BROWSE, ID_FILE_COUNT, ID_FILE_SIZE})
        io_view.Enable(id, isLogging);
    UpdateOkButton(io_view);
}

void DSLoggingDialog::UpdateOkButton(IDSDialogView& io_view)
{
    io_view.Enable(DS_DIALOG_ID_OK, (0 == io_view.GetSelectedIndex(ID_LOG_LEVEL)) ||
                                        (!Trimmed(io_view.GetText(ID_LOG_PATH)).IsEmpty() &&
                                         !Trimmed(io_view.GetText(ID_FILE_SIZE)).IsEmpty() &&
                                         !Trimmed(io_view.GetText(ID_FILE_COUNT)).IsEmpty()));
}

void DSLoggingDialog::DoOkAction(IDSDialogView& io_view)
{
    ENTRANCE_LOG(m_configuration.GetLog(), LOG_NAMESPACE, LOG_CLASS, "DoOkAction");
    // Values are stored one by one: those before a refused one stay stored.
    m_configuration.SetLogLevel(
        Support::NumberConverter::ConvertToWString(io_view.GetSelectedIndex(ID_LOG_LEVEL)));
    m_configuration.SetLogPath(Trimmed(io_view.GetText(ID_LOG_PATH)));
    m_configuration.SetLogFileSize(Trimmed(io_view.GetText(ID_FILE_SIZE)));
    m_configuration.SetLogFileCount(Trimmed(io_view.GetText(ID_FILE_COUNT)));
    io_view.EndDialog(DS_DIALOG_ID_OK);
}

void DSLoggingDialog::BrowseForDir(IDSDialogView& io_view)
{
    ENTRANCE_LOG(m_configuration.GetLog(), LOG_NAMESPACE, LOG_CLASS, "BrowseForDir");
    velmo_wstring path("");
    if (DSDialogHost::Get().BrowseForFolder(m_parent, LoadResourceString(DS_STRING_CHOOSE_LOG_DIRECTORY),
                                            path))
        io_view.SetText(ID_LOG_PATH, path);
}

velmo_wstring DSLoggingDialog::ProposedFile()
{
    velmo_wstring folder = DSDialogHost::Get().GetDocumentsFolder();
    if (folder.IsNull() || folder.IsEmpty())
        return velmo_wstring("");
    folder += velmo_wstring("/");
    folder += velmo_wstring(EXPORT_FILE_NAME);
    return folder;
}

void DSLoggingDialog::DoExportAction()
{
    ENTRANCE_LOG(m_configuration.GetLog(), LOG_NAMESPACE, LOG_CLASS, "DoExportAction");
    velmo_wstring path = ProposedFile();
    if (!DSDialogHost::Get().BrowseForSaveFile(m_parent, LoadResourceString(DS_STRING_CHOOSE_EXPORT_FILE),
                                               velmo_wstring(EXPORT_FILTER), path))
        return;
    // The before-save hook runs: secrets to protect are present in their encrypted form only. It works on the
    // model, which keeps its plain secrets for the dialogs still open: it gets its values back afterwards.
    Support::ConnectionSettingMap settings;
    const DSSettingsMap kept = m_configuration.GetSettings();
    try
    {
        m_configuration.UpdateConnectionSettings(settings);
    }
    catch (...)
    {
        m_configuration.GetSettings() = kept;
        throw;
    }
    m_configuration.GetSettings() = kept;
    Support::TextFile file(path, Support::OPENMODE_WRITE_NEW, m_configuration.GetLog(), true, true);
    for (const auto& [key, value] : settings)
    {
        if (IsKeptOut(key))
            continue;
        velmo_wstring line = key;
        line += velmo_wstring("=");
        line += value.GetWStringValue();
        file.WriteLine(line);
    }
    file.Close();
}

void DSLoggingDialog::DoImportAction(IDSDialogView& io_view)
{
    ENTRANCE_LOG(m_configuration.GetLog(), LOG_NAMESPACE, LOG_CLASS, "DoImportAction");
    velmo_wstring path = ProposedFile();
    if (!DSDialogHost::Get().BrowseForFile(m_parent, LoadResourceString(DS_STRING_CHOOSE_IMPORT_FILE),
                                           velmo_wstring(EXPORT_FILTER), path))
        return;
    Support::ConnectionSettingMap settings;
    {
        Support::TextFile file(path, Support::OPENMODE_READONLY, m_configuration.GetLog(), true, false);
        std::string line;
        while (file.ReadLine(line))
        {
            const std::size_t equals = line.find('=');
            if (std::string::npos == equals)
                continue;
            const velmo_wstring key = velmo_wstring::FromUTF8(line.data(), static_cast<std::int32_t>(equals));
            if (IsKeptOut(key))
                continue;
            const std::string value = line.substr(equals + 1);
            // The first line of a key wins.
            settings.emplace(key, Support::Variant(velmo_wstring::FromUTF8(
                                      value.data(), static_cast<std::int32_t>(value.size()))));
        }
    }
    m_configuration.Load(settings, false);
    io_view.EndDialog(0);
}
const VelmoDialogTemplate* DSLoggingDialog::GetTemplate() const
{
    return &LOGGING_TEMPLATE;
}
} // namespace Velmo::DriverSupport
