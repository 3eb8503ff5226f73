#include "Support/PlatformAbstraction/WideStreamBlitter.h"

#include "Tools/Memory.h"

namespace Velmo::Support
{
WideStreamBlitter::WideStreamBlitter(EncodingType in_sourceEnc, EncodingType in_targetEnc,
                                     bool in_nulTerminate)
    : AbstractWideStreamConverter(in_sourceEnc, in_targetEnc, in_nulTerminate)
{
}

void WideStreamBlitter::CopyStep(std::int64_t in_room)
{
    const std::int64_t unread = (m_sourceBuffer + m_sourceLength) - m_sourcePtr;
    if (unread < 0)
        ThrowInvalidBufferPosition();

    std::int64_t count;
    if (in_room < unread)
    {
        count = in_room;
        m_finishedSource = false;
        m_finishedTarget = true;
        m_pendingOutput = true;
    }
    else
    {
        count = unread;
        m_finishedSource = true;
        m_pendingOutput = false;
        m_finishedTarget = (unread == in_room);
    }
    if (0 < count)
        velmo_memcpy(m_targetPtr, static_cast<size_t>(in_room), m_sourcePtr, static_cast<size_t>(count));
    m_sourcePtr += count;
    m_targetPtr += count;
    m_bytesWritten += static_cast<std::int32_t>(count);
}

void WideStreamBlitter::DoConvert()
{
    const std::int64_t room = GetTargetRoom();
    if (room < 0)
        ThrowInvalidBufferPosition();
    CopyStep(room);
}

void WideStreamBlitter::DoConvertWithNul()
{
    const std::int64_t room = GetTargetRoom();
    if (room < 0)
        ThrowInvalidBufferPosition();
    // A target without room for the terminator takes nothing.
    if (room < m_targetCodeUnitSize)
    {
        m_finishedTarget = true;
        m_pendingOutput = true;
        return;
    }
    CopyStep(room - m_targetCodeUnitSize);
    WriteTerminator();
}
} // namespace Velmo::Support
