#include "Support/PlatformAbstraction/Settings/VelmoOptimizedEncoderListener.h"

#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/WideStreamConverterFactory.h"
#include "Support/Variant.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <climits>

namespace Velmo::Support
{
void VelmoOptimizedEncoderListener::OnSettingChanged(const std::string& in_key,
                                                     const std::string& in_oldValue,
                                                     const std::string& in_newValue)
{
    VELMO_ASSERT(in_oldValue != in_newValue);
    VELMO_ASSERT(in_newValue.size() <= static_cast<std::size_t>(INT32_MAX));
    const bool isDisabled =
        Variant(velmo_wstring::FromUTF8(in_newValue.data(), static_cast<std::int32_t>(in_newValue.size())))
            .GetBoolValue();

    Platform* const platform = Platform::GetPlatform();
    WideStreamConverterFactory* const factory =
        (nullptr != platform) ? platform->GetStreamConverterFactory() : nullptr;
    if (nullptr == factory)
    {
        VELMO_TRACE(1, "Platform not started: \"%s\" = \"%s\" not applied", in_key.c_str(),
                    in_newValue.c_str());
        return;
    }
    factory->SetUseFastKernels(!isDisabled);
}
} // namespace Velmo::Support
