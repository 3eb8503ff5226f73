#pragma once
// The security-API object of the Windows-package credential family.

#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>

namespace Velmo::Support
{
// The Windows security package does not exist on this platform: the object only reports that, and turns
// a status code into text for messages. Credential objects hold a pointer to it and never own it.
class SSPIWrapper
{
  public:
    // False here: every credential operation of this family fails with VE_ERR_NO_SECURITY_API.
    static constexpr bool IsAvailable() noexcept { return false; }

    // "Status Code: " and the code as an unsigned 32-bit decimal (there is no system text for these codes
    // here).
    velmo_wstring GetErrorMessage(std::int32_t in_statusCode) const;
};
} // namespace Velmo::Support
