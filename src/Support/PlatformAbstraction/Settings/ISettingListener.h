#pragma once

#include <string>

namespace Velmo::Support
{
// Told when a driver-wide setting it registered for changes; called with the settings reader's lock held.
class ISettingListener
{
  public:
    virtual ~ISettingListener() = default;
    virtual void OnSettingChanged(const std::string& in_key, const std::string& in_oldValue,
                                  const std::string& in_newValue) = 0;
};
} // namespace Velmo::Support
