// The installer's set-up entry points of the driver library. The set-up starts and stops the shared
// singletons under the ODBC layer's environment lock, which this file (part of the library, not of the
// driver-support layer) hands over.

#include "DriverSupport/Resources/ConfigDSN.h"
#include "ODBC/Driver/DriverState.h"
#include "Setup/PRSetupHooks.h"

#include <odbcinst.h>

#define VELMO_SETUP_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
void RegisterSetupHooks()
{
    static const bool isRegistered = []
    {
        Velmo::DriverSupport::DSSetupHooks::Register(
            Velmo::Ravori::GetPRSetupHooks(&Velmo::ODBC::DriverState::GetEnvironmentLock()));
        return true;
    }();
    (void)isRegistered;
}
} // namespace

// The window handle is passed on unchanged, never dereferenced.
VELMO_SETUP_EXPORT BOOL INSTAPI ConfigDSN(HWND hwndParent, WORD fRequest, LPCSTR lpszDriver,
                                          LPCSTR lpszAttributes)
{
    RegisterSetupHooks();
    return Velmo::DriverSupport::ConfigDSN::ConfigDSNNarrow(hwndParent, fRequest, lpszDriver, lpszAttributes);
}

VELMO_SETUP_EXPORT BOOL INSTAPI ConfigDSNW(HWND hwndParent, WORD fRequest, LPCWSTR lpszDriver,
                                           LPCWSTR lpszAttributes)
{
    static_assert(sizeof(*lpszDriver) == sizeof(char16_t), "SQLWCHAR is UTF-16 here");
    RegisterSetupHooks();
    return Velmo::DriverSupport::ConfigDSN::ConfigDSNWide(hwndParent, fRequest,
                                                          reinterpret_cast<const char16_t*>(lpszDriver),
                                                          reinterpret_cast<const char16_t*>(lpszAttributes));
}
