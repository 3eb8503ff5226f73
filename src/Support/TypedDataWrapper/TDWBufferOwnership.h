#pragma once
// Whether a variable-length SQL value keeps its bytes in a buffer of its own or in one attached from outside.

#include <cstdint>

namespace Velmo::Support
{
enum TDWBufferOwnership : std::int32_t
{
    TDW_BUFFER_OWNED = 0,
    TDW_BUFFER_ATTACHED = 1
};
} // namespace Velmo::Support
