#pragma once
// An operation run under the identity of some credentials (ICredentials::ExecuteAs).

#include <cstdint>

namespace Velmo::Support
{
class IExecutable
{
  public:
    virtual ~IExecutable() = default;
    virtual std::int32_t Execute() = 0;
};
} // namespace Velmo::Support
