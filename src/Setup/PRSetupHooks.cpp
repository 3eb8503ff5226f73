#include "Setup/PRSetupHooks.h"

#include "Setup/PRDSNConfiguration.h"
#include "Setup/PRMainDialog.h"

namespace Velmo::Ravori
{
DriverSupport::DSSetupHooks GetPRSetupHooks(Support::CriticalSection* in_singletonLock)
{
    DriverSupport::DSSetupHooks hooks;
    hooks.m_createConfiguration =
        [](const Support::velmo_wstring& in_driverName, Support::ILogger* in_log,
           std::int32_t in_requestType) -> std::unique_ptr<DriverSupport::DSDSNConfiguration>
    { return std::make_unique<PRDSNConfiguration>(in_driverName, in_log, in_requestType, true); };
    hooks.m_showMainDialog = &ShowDSNDialog;
    hooks.m_singletonLock = in_singletonLock;
    return hooks;
}
} // namespace Velmo::Ravori
