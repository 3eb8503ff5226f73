#pragma once
// The listener of one single-value conversion: keeps an owned copy of the last result posted, so that when a
// functor posts several results only the last one reaches the caller.

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/IConversionListener.h"

namespace Velmo::Support
{
class ConversionResult;

class ConversionResultListener final : public IConversionListener
{
  public:
    ConversionResultListener() noexcept;
    ~ConversionResultListener() override;

    ConversionResultListener(const ConversionResultListener&) = delete;
    ConversionResultListener& operator=(const ConversionResultListener&) = delete;

    // Keeps a clone of the result and deletes the one held before.
    void PostResult(const ConversionResult& in_result) override;

    // The kept result, or null; the caller becomes its owner and the listener is empty again.
    AutoPtr<ConversionResult> TakeResult() noexcept;

    const ConversionResult* GetResult() const noexcept { return m_result.Get(); }

  private:
    AutoPtr<ConversionResult> m_result;
};
} // namespace Velmo::Support
