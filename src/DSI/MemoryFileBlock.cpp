#include "DSI/MemoryFileBlock.h"

#include "Tools/Abort.h"

namespace Velmo::DSI
{
MemoryFileBlock::MemoryFileBlock(std::uint32_t in_blockSize)
    : m_buffer(in_blockSize), m_blockSize(in_blockSize)
{
    VELMO_ASSERT(0 < in_blockSize);
}
} // namespace Velmo::DSI
