#include "Core/PRConnectionSettings.h"

namespace Velmo::Ravori
{
// The TLS record takes the product's trust-store and revocation defaults itself.
PRConnectionSettings::PRConnectionSettings(std::mutex* in_capabilitiesLock, std::mutex* in_settingsLock)
    : m_serverCapabilities(in_capabilitiesLock), m_settingsLock(in_settingsLock)
{
}
} // namespace Velmo::Ravori
