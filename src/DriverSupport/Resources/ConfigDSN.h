#pragma once
// The set-up entry behind the installer's ConfigDSN and ConfigDSNW: adds, configures or removes a data source
// of the driver, with the main dialog when the installer gives a window, and posts every failure to the
// installer. The product registers its hooks (the model's maker and the main dialog) and the lock that
// serialises the shared singletons' start-up and shut-down with the ODBC layer's environment allocation.

#include "DriverSupport/Resources/Dialogs/DSDSNConfiguration.h"
#include "DriverSupport/Resources/Dialogs/DSDialogHost.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Velmo::DriverSupport
{
struct DSSetupHooks
{
    // A new model for the request: (driver name, logger, configuration mode 1-3).
    std::function<std::unique_ptr<DSDSNConfiguration>(const Support::velmo_wstring&, Support::ILogger*,
                                                      std::int32_t)>
        m_createConfiguration;
    // The main dialog over the model; true when the user pressed OK. Empty: the product has no dialog yet.
    std::function<bool(DSWindowHandle, DSDSNConfiguration&)> m_showMainDialog;
    // Held around the shared singletons' start-up and shut-down, never across the request; may be null.
    Support::CriticalSection* m_singletonLock = nullptr;

    // The hooks of the process (the product registers them when its library loads).
    static void Register(const DSSetupHooks& in_hooks);
    static DSSetupHooks GetRegistered();
};

namespace ConfigDSN
{
// Installer attribute lists: pairs each ended by a NUL, the list by a second NUL; a null list is empty.
std::int32_t ConfigDSNNarrow(DSWindowHandle in_parent, std::uint16_t in_request, const char* in_driver,
                             const char* in_attributes);
std::int32_t ConfigDSNWide(DSWindowHandle in_parent, std::uint16_t in_request, const char16_t* in_driver,
                           const char16_t* in_attributes);

// The request with the hooks: TRUE (1) on success, FALSE (0) after an error was posted; for removals and
// renames the installer's own answer.
std::int32_t ConfigDSNInternal(const DSSetupHooks& in_hooks, DSWindowHandle in_parent,
                               std::uint16_t in_request, const Support::velmo_wstring& in_driver,
                               const Support::velmo_wstring& in_attributes);

// The attribute text of a list: every pair with its NUL, without the list's final NUL.
Support::velmo_wstring AttributeText(const char* in_attributes);
Support::velmo_wstring AttributeText(const char16_t* in_attributes);
} // namespace ConfigDSN
} // namespace Velmo::DriverSupport
