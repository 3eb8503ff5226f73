#pragma once
// What is known about the driver manager that loaded the driver; installed at start-up and read by the ODBC
// layer.

#include "Support/PlatformAbstraction/Platform.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velmo::Support
{
class DMCharacteristics
{
  public:
    DMCharacteristics() = default;

    // Platform the driver manager runs on.
    const std::string& GetName() const noexcept { return m_osName; }
    const std::string& GetVersion() const noexcept { return m_dmName; }
    const std::vector<std::string>& GetDetails() const noexcept { return m_details; }
    std::int32_t GetLevel() const noexcept { return m_level; }

  private:
    std::string m_osName = PLATFORM_OS_NAME;
    std::string m_dmName = PLATFORM_UNKNOWN;
    std::vector<std::string> m_details;
    std::int32_t m_level = 1;
};
} // namespace Velmo::Support
