#pragma once
// Where converters and conversion functors report a result that is not a plain success. The listener does not
// own the result it is given: one that wants to keep it keeps a Clone.

namespace Velmo::Support
{
class ConversionResult;

class IConversionListener
{
  public:
    virtual ~IConversionListener() = default;

    virtual void PostResult(const ConversionResult& in_result) = 0;
};
} // namespace Velmo::Support
