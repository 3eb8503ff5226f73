#include "Support/Security/SSPIWrapper.h"

#include <string>

namespace Velmo::Support
{
velmo_wstring SSPIWrapper::GetErrorMessage(std::int32_t in_statusCode) const
{
    return velmo_wstring("Status Code: " + std::to_string(in_statusCode));
}
} // namespace Velmo::Support
