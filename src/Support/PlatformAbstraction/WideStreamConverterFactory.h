#pragma once
// Chooses the stream converter for a pair of encodings: a plain copy, a transcoding kernel, or ICU.

#include "Support/PlatformAbstraction/EncodingType.h"
#include "Tools/veconv.h"

#include <atomic>

namespace Velmo::Support
{
class IWideStreamConverter;

class WideStreamConverterFactory
{
  public:
    explicit WideStreamConverterFactory(bool in_useFastKernels = true) noexcept;
    virtual ~WideStreamConverterFactory();

    // The settings reader flips this whenever "DisableOptimizedEncodingConverter" changes; a converter made
    // before keeps its kind.
    virtual void SetUseFastKernels(bool in_useFastKernels) noexcept;
    bool GetUseFastKernels() const noexcept { return m_useFastKernels.load(std::memory_order_relaxed); }

    // A new converter, owned by the caller.
    virtual IWideStreamConverter* CreateConverter(EncodingType in_source, EncodingType in_target,
                                                  bool in_nulTerminate);

    // The kernel of the converter CreateConverter makes now for the pair when that converter is a
    // VeconvStreamConverter, null otherwise (a copy, ICU, no kernel): with it a whole text that fits is
    // transcoded straight (VeconvStreamConverter::ConvertWhole) into the bytes the converter would write.
    virtual veconv_fn GetWholeTextKernel(EncodingType in_source, EncodingType in_target) const noexcept;

  private:
    std::atomic<bool> m_useFastKernels;
};
} // namespace Velmo::Support
