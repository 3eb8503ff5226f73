#pragma once
// A zero-filled byte buffer handed out by the memory manager and charged against its budget until released
// through it.

#include <cstdint>
#include <vector>

namespace Velmo::DSI
{
class MemoryFileBlock
{
  public:
    // A block size of 0 is fatal.
    explicit MemoryFileBlock(std::uint32_t in_blockSize);

    MemoryFileBlock(const MemoryFileBlock&) = delete;
    MemoryFileBlock& operator=(const MemoryFileBlock&) = delete;

    std::uint8_t* GetBuffer() noexcept { return m_buffer.data(); }
    const std::uint8_t* GetBuffer() const noexcept { return m_buffer.data(); }
    std::uint32_t GetBlockSize() const noexcept { return m_blockSize; }

  private:
    std::vector<std::uint8_t> m_buffer;
    std::uint32_t m_blockSize;
};
} // namespace Velmo::DSI
