#include "Core/PRConnectionSettings.h"

namespace Velmo::Ravori
{
// The TLS record takes the product's trust-store and revocation defaults itself.
PRConnectionSettings::PRConnectionSettings(std::mutex* in_capabilitiesLock)
    : m_serverCapabilities(in_capabilitiesLock)
{
}
} // namespace Velmo::Ravori
