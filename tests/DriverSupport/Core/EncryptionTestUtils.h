#pragma once
// Key folders of the data protection in temporary folders, and the message key of a thrown diagnostic.

#include "DriverSupport/Core/DSProtectedData.h"
#include "Support/PlatformAbstraction/Registry/RegistryTestUtils.h"
#include "TestUtils/CaptureThrown.h"

#include <unistd.h>

#include <string>

namespace Velmo::DriverSupport::EncryptionTest
{
// Only root may create the machine's key.
inline bool CanCreateMachineKey()
{
    return 0 == ::geteuid();
}

// The message key an action throws, "" when it throws nothing.
template <typename F> std::string ThrownKey(F&& in_action)
{
    return TestUtils::Capture(std::forward<F>(in_action)).key;
}
} // namespace Velmo::DriverSupport::EncryptionTest
