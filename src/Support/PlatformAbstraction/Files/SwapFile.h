#pragma once
// Process-wide limit of the bytes that swap files (BinaryFile with OPENMODE_SWAP) may hold.

#include <cstdint>

namespace Velmo::Support
{
class SwapFile
{
  public:
    // 0 means no limit. A non-zero limit below the bytes in use throws InvalidArgumentException.
    static void SetSwapFileLimit(std::uint64_t in_limit);

    static std::uint64_t GetSwapFileLimit();
    static std::uint64_t GetSwapFileBytesInUse();
};
} // namespace Velmo::Support
