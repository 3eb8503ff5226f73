#pragma once
// "Kinit Options" (1140): how the driver gets Kerberos credentials itself (from a keytab or with a password),
// the user name, the keytab, the password and the delegation switch. Writes the model only on OK.

#include "DriverSupport/Resources/Dialogs/DSDialogHost.h"

namespace Velmo::Ravori
{
class PRDSNConfiguration;

class PRKinitOptionsDialog : public DriverSupport::IDSDialogPresenter
{
  public:
    static constexpr std::int32_t DIALOG_ID = 1140;
    static constexpr std::int32_t ID_KINIT_TYPE = 1141;
    static constexpr std::int32_t ID_USERNAME = 1142;
    static constexpr std::int32_t ID_KEYTAB = 1143;
    static constexpr std::int32_t ID_KEYTAB_BROWSE = 1144;
    static constexpr std::int32_t ID_PASSWORD = 1145;
    static constexpr std::int32_t ID_DELEGATE = 1157;
    static constexpr char KINIT_WITH_KEYTAB[] = "Kinit with Keytab";
    static constexpr char KINIT_WITH_PASSWORD[] = "Kinit with Password";

    PRKinitOptionsDialog(DriverSupport::DSWindowHandle in_parent, PRDSNConfiguration& io_model)
        : m_parent(in_parent), m_model(io_model)
    {
    }

    // True when the dialog ended with OK.
    static bool Show(DriverSupport::DSWindowHandle in_parent, PRDSNConfiguration& io_model);

    std::int32_t GetDialogId() const override { return DIALOG_ID; }
    const VelmoDialogTemplate* GetTemplate() const override;
    void Initialize(DriverSupport::IDSDialogView& io_view) override;
    bool OnCommand(DriverSupport::IDSDialogView& io_view, std::int32_t in_controlId,
                   std::int32_t in_notification) override;

  private:
    void UpdateControls(DriverSupport::IDSDialogView& io_view);

    DriverSupport::DSWindowHandle m_parent;
    PRDSNConfiguration& m_model;
};
} // namespace Velmo::Ravori
