#include "Support/PlatformAbstraction/AbstractWideStreamConverter.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <cstring>

namespace Velmo::Support
{
IWideStreamConverter::~IWideStreamConverter() = default;

bool IWideStreamConverter::HasPendingSourceData()
{
    return false;
}

AbstractWideStreamConverter::AbstractWideStreamConverter(EncodingType in_sourceEnc, EncodingType in_targetEnc,
                                                         bool in_nulTerminate)
    : m_sourceEnc(in_sourceEnc), m_targetEnc(in_targetEnc), m_nulTerminate(in_nulTerminate),
      m_finishedSource(true), m_finishedTarget(false), m_pendingOutput(false), m_sourceBuffer(nullptr),
      m_sourcePtr(nullptr), m_sourceLength(0), m_targetBuffer(nullptr), m_targetPtr(nullptr),
      m_targetLength(0), m_bytesWritten(0),
      m_targetCodeUnitSize(EncodingInfo::GetNumBytesInCodeUnit(in_targetEnc)),
      m_maxBytesInTargetCodePoint(EncodingInfo::GetMaxBytesInCodePoint(in_targetEnc)), m_finalSource(false)
{
}

AbstractWideStreamConverter::~AbstractWideStreamConverter() = default;

std::int32_t AbstractWideStreamConverter::SetBuffer(const void* in_buffer, std::int32_t in_length,
                                                    EncodingType in_encoding)
{
    if ((VELMO_NTS == in_length) && (nullptr != in_buffer))
        in_length = EncodingInfo::GetNullTerminatedStringLength(in_buffer, in_encoding);
    VELMO_ASSERT(in_buffer || !in_length);
    VELMO_ASSERT(0 <= in_length);
    VELMO_ASSERT((UINTPTR_MAX - reinterpret_cast<std::uintptr_t>(in_buffer)) >=
                 static_cast<std::uintptr_t>(in_length));
    return in_length;
}

void AbstractWideStreamConverter::SetSourceBuffer(const void* in_buffer, std::int32_t in_length)
{
    m_sourceLength = SetBuffer(in_buffer, in_length, m_sourceEnc);
    m_sourceBuffer = static_cast<const unsigned char*>(in_buffer);
    m_sourcePtr = m_sourceBuffer;
    m_finishedSource = false;
}

void AbstractWideStreamConverter::SetTargetBuffer(void* in_buffer, std::int32_t in_length)
{
    m_targetLength = SetBuffer(in_buffer, in_length, m_targetEnc);
    m_targetBuffer = static_cast<unsigned char*>(in_buffer);
    m_targetPtr = m_targetBuffer;
    m_bytesWritten = 0;
    m_finishedTarget = false;
}

bool AbstractWideStreamConverter::ConvertsBetween(EncodingType in_source, EncodingType in_target) const
{
    return (in_source == m_sourceEnc) && (in_target == m_targetEnc);
}

std::int32_t AbstractWideStreamConverter::Convert(bool in_isFinal)
{
    m_finalSource = in_isFinal;
    if (m_finishedTarget)
        return m_bytesWritten;

    if (HasMoreToConvert() || in_isFinal)
    {
        if (m_nulTerminate)
            DoConvertWithNul();
        else
            DoConvert();
    }

    if (m_finishedTarget || in_isFinal)
        return m_bytesWritten;

    VELMO_ASSERT(m_finishedSource);
    return -1;
}

bool AbstractWideStreamConverter::HasMoreToConvert()
{
    return !m_finishedSource || m_pendingOutput || (m_finalSource && HasPendingSourceData());
}

void AbstractWideStreamConverter::Reset()
{
    m_pendingOutput = false;
    m_finishedSource = true;
}

std::int64_t AbstractWideStreamConverter::GetTargetRoom() const noexcept
{
    return (m_targetBuffer + m_targetLength) - m_targetPtr;
}

void AbstractWideStreamConverter::WriteTerminator() noexcept
{
    std::memset(m_targetPtr, 0, m_targetCodeUnitSize);
}

void AbstractWideStreamConverter::ThrowInvalidBufferPosition()
{
    VELMO_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, "InvalidBuffPos"));
}
} // namespace Velmo::Support
