#pragma once

#include "Support/PlatformAbstraction/Settings/ISettingListener.h"

namespace Velmo::Support
{
// Follows "DisableOptimizedEncodingConverter": the platform's stream-converter factory may hand out the fast
// transcoding kernels exactly when the setting reads false.
class VelmoOptimizedEncoderListener : public ISettingListener
{
  public:
    void OnSettingChanged(const std::string& in_key, const std::string& in_oldValue,
                          const std::string& in_newValue) override;
};
} // namespace Velmo::Support
