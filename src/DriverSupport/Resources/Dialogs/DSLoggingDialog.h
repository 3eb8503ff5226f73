#pragma once
// "Logging Options" (9109): the driver's log level, folder and rotation limits, kept in the data source's
// model and stored driver-wide when it is saved; and the export of the data source's other settings to a text
// file
// ("key=value" lines ended by CR LF) and their import.
//
// The export leaves out the data source's name and driver, the logging keys and every plain secret (secrets
// appear under their encrypted keys only). The import reads the first line of each key and ignores "DSN" and
// "Driver": a file must not choose the library the next connection loads.

#include "DriverSupport/Resources/Dialogs/DSDialogHost.h"

namespace Velmo::DriverSupport
{
class DSDSNConfiguration;

class DSLoggingDialog : public IDSDialogPresenter
{
  public:
    static constexpr std::int32_t DIALOG_ID = 9109;
    static constexpr std::int32_t ID_FILE_SIZE = 8011;
    static constexpr std::int32_t ID_FILE_COUNT = 8012;
    static constexpr std::int32_t ID_LOG_PATH = 8013;
    static constexpr std::int32_t ID_LOG_LEVEL = 8014;
    static constexpr std::int32_t ID_LOG_LEVEL_LABEL = 8015;
    static constexpr std::int32_t ID_LOG_PATH_LABEL = 8016;
    static constexpr std::int32_t ID_FILE_COUNT_LABEL = 8017;
    static constexpr std::int32_t ID_FILE_SIZE_LABEL = 8018;
    static constexpr std::int32_t ID_BROWSE = 8019;
    static constexpr std::int32_t ID_ROTATION_GROUP = 8020;
    static constexpr std::int32_t ID_IMPORT = 1003;
    static constexpr std::int32_t ID_EXPORT = 1004;
    // The file the export proposes, in the documents folder.
    static constexpr char EXPORT_FILE_NAME[] = "backup.sdc";
    static constexpr char EXPORT_FILTER[] = "DSN Definition|*.sdc";

    DSLoggingDialog(DSWindowHandle in_parent, DSDSNConfiguration& io_configuration, bool in_showImportExport)
        : m_parent(in_parent), m_configuration(io_configuration), m_showImportExport(in_showImportExport)
    {
    }

    // True when the dialog ended with OK.
    static bool Show(DSWindowHandle in_parent, DSDSNConfiguration& io_configuration,
                     bool in_showImportExport);

    std::int32_t GetDialogId() const override { return DIALOG_ID; }
    const VelmoDialogTemplate* GetTemplate() const override;
    void Initialize(IDSDialogView& io_view) override;
    bool OnCommand(IDSDialogView& io_view, std::int32_t in_controlId, std::int32_t in_notification) override;

  private:
    void DoInitialize(IDSDialogView& io_view);
    bool HandleCommand(IDSDialogView& io_view, std::int32_t in_controlId, std::int32_t in_notification);
    void ApplyLevelChange(IDSDialogView& io_view);
    void UpdateOkButton(IDSDialogView& io_view);
    void DoOkAction(IDSDialogView& io_view);
    void DoImportAction(IDSDialogView& io_view);
    void DoExportAction();
    void BrowseForDir(IDSDialogView& io_view);
    Support::velmo_wstring ProposedFile();

    DSWindowHandle m_parent;
    DSDSNConfiguration& m_configuration;
    bool m_showImportExport;
};
} // namespace Velmo::DriverSupport
