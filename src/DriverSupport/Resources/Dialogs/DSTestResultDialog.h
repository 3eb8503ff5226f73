#pragma once
// "Test Results" (133): connects once with the settings of the data source being edited, through the
// installed DSI driver, and shows "SUCCESS!" with the driver's information or "FAILED!" with the error's
// message in a read-only text box.

#include "DriverSupport/Resources/Dialogs/DSDialogHost.h"
#include "Support/ConnectionSettingParser.h"

namespace Velmo::DriverSupport
{
class DSDSNConfiguration;

class DSTestResultDialog : public IDSDialogPresenter
{
  public:
    static constexpr std::int32_t DIALOG_ID = 133;
    static constexpr std::int32_t ID_RESULTS_GROUP = 9129;
    static constexpr std::int32_t ID_RESULT_TEXT = 9128;

    DSTestResultDialog(DSWindowHandle in_parent, DSDSNConfiguration& io_configuration)
        : m_parent(in_parent), m_configuration(io_configuration)
    {
    }

    // True when the dialog ended with OK.
    static bool Show(DSWindowHandle in_parent, DSDSNConfiguration& io_configuration);

    // Connects and disconnects with the settings; the driver's information text. Throws the failing step's
    // ErrorException; everything made so far is destroyed first.
    static Support::velmo_wstring RunTest(Support::ConnectionSettingMap& io_settings);

    std::int32_t GetDialogId() const override { return DIALOG_ID; }
    const VelmoDialogTemplate* GetTemplate() const override;
    void Initialize(IDSDialogView& io_view) override;
    bool OnCommand(IDSDialogView& io_view, std::int32_t in_controlId, std::int32_t in_notification) override;

  private:
    DSWindowHandle m_parent;
    DSDSNConfiguration& m_configuration;
};
} // namespace Velmo::DriverSupport
