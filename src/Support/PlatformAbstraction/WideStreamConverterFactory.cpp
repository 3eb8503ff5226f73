#include "Support/PlatformAbstraction/WideStreamConverterFactory.h"

#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/VeconvEncoding.h"
#include "Support/PlatformAbstraction/VeconvStreamConverter.h"
#include "Support/PlatformAbstraction/WideStreamBlitter.h"
#include "Support/PlatformAbstraction/WideStreamConverter.h"

namespace Velmo::Support
{
WideStreamConverterFactory::WideStreamConverterFactory(bool in_useFastKernels) noexcept
    : m_useFastKernels(in_useFastKernels)
{
}

WideStreamConverterFactory::~WideStreamConverterFactory() = default;

void WideStreamConverterFactory::SetUseFastKernels(bool in_useFastKernels) noexcept
{
    m_useFastKernels.store(in_useFastKernels, std::memory_order_relaxed);
}

namespace
{
bool IsCopied(EncodingType in_source, EncodingType in_target)
{
    return (in_source == in_target) ||
           ((ENC_US_ASCII == in_source) && EncodingInfo::IsASCIISuperset(in_target));
}
} // namespace

IWideStreamConverter* WideStreamConverterFactory::CreateConverter(EncodingType in_source,
                                                                  EncodingType in_target,
                                                                  bool in_nulTerminate)
{
    if (IsCopied(in_source, in_target))
        return new WideStreamBlitter(in_source, in_target, in_nulTerminate);

    // The one choice of a kernel, shared with the straight path of whole texts.
    if (const veconv_fn kernel = WideStreamConverterFactory::GetWholeTextKernel(in_source, in_target))
        return new VeconvStreamConverter(in_source, in_target, in_nulTerminate, kernel);
    return new WideStreamConverter(in_source, in_target, in_nulTerminate);
}

veconv_fn WideStreamConverterFactory::GetWholeTextKernel(EncodingType in_source,
                                                         EncodingType in_target) const noexcept
{
    if (IsCopied(in_source, in_target) || !GetUseFastKernels())
        return nullptr;
    return veconv_kernel(ToVeconvEncoding(in_source), ToVeconvEncoding(in_target));
}
} // namespace Velmo::Support
