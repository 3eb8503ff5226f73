#include "Support/Security/SSPIWrapper.h"

#include <string>

namespace Velmo::Support
{
velmo_wstring SSPIWrapper::GetErrorMessage(std::int32_t in_statusCode) const
{
    // Security statuses are 32-bit codes whose failures have the top bit set: shown unsigned.
    return velmo_wstring("Status Code: " + std::to_string(static_cast<std::uint32_t>(in_statusCode)));
}
} // namespace Velmo::Support
