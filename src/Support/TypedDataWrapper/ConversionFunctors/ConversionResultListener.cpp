#include "Support/TypedDataWrapper/ConversionFunctors/ConversionResultListener.h"

#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"

#include <utility>

namespace Velmo::Support
{
ConversionResultListener::ConversionResultListener() noexcept = default;

ConversionResultListener::~ConversionResultListener() = default;

void ConversionResultListener::PostResult(const ConversionResult& in_result)
{
    m_result = in_result.Clone();
}

AutoPtr<ConversionResult> ConversionResultListener::TakeResult() noexcept
{
    return std::move(m_result);
}
} // namespace Velmo::Support
