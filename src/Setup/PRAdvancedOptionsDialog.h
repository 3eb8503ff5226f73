#pragma once
// "Advanced Options" (107): the Trino data source's less common switches, limits and texts. Writes every
// field on OK; Cancel leaves the model as it was.

#include "DriverSupport/Resources/Dialogs/DSDialogHost.h"

namespace Velmo::Ravori
{
class PRDSNConfiguration;

class PRAdvancedOptionsDialog : public DriverSupport::IDSDialogPresenter
{
  public:
    static constexpr std::int32_t DIALOG_ID = 107;
    static constexpr std::int32_t ID_MAX_PREPARED_LABEL = 1168;
    static constexpr std::int32_t ID_MAX_PREPARED = 1167;
    static constexpr std::int32_t ID_CALLING_APP_LABEL = 1155;
    static constexpr std::int32_t ID_CALLING_APP = 1156;

    // How a check box reads its key: checked for any value but "0", or for "1" only.
    enum CheckKind
    {
        CHECKED_UNLESS_ZERO,
        CHECKED_WHEN_ONE
    };
    struct CheckBox
    {
        std::int32_t m_id;
        const char* m_key;
        CheckKind m_kind;
    };
    struct TextField
    {
        std::int32_t m_id;
        const char* m_key;
    };

    // The boxes and fields in the order they are filled and stored.
    static const CheckBox CHECK_BOXES[13];
    static const TextField TEXT_FIELDS[15];

    explicit PRAdvancedOptionsDialog(PRDSNConfiguration& io_model) : m_model(io_model) {}

    // True when the dialog ended with OK.
    static bool Show(DriverSupport::DSWindowHandle in_parent, PRDSNConfiguration& io_model);

    std::int32_t GetDialogId() const override { return DIALOG_ID; }
    const VelmoDialogTemplate* GetTemplate() const override;
    void Initialize(DriverSupport::IDSDialogView& io_view) override;
    bool OnCommand(DriverSupport::IDSDialogView& io_view, std::int32_t in_controlId,
                   std::int32_t in_notification) override;

  private:
    PRDSNConfiguration& m_model;
};
} // namespace Velmo::Ravori
