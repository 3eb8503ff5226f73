#include "Support/PlatformAbstraction/VeconvStreamConverter.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/LocalizableDiagnosticBuilder.h"
#include "Support/PlatformAbstraction/ICU/ICUUtils.h"
#include "Tools/Abort.h"
#include "Tools/Memory.h"
#include "Tools/Trace.h"

#include <algorithm>
#include <cstring>

namespace Velmo::Support
{
VeconvStreamConverter::VeconvStreamConverter(EncodingType in_sourceEnc, EncodingType in_targetEnc,
                                             bool in_nulTerminate, Velmo::veconv_fn in_kernel)
    : AbstractWideStreamConverter(in_sourceEnc, in_targetEnc, in_nulTerminate), m_veconvConv(in_kernel)
{
    VELMO_ASSERT(m_veconvConv);
    buf_map(&m_unconvertedBuff, m_unconvertedStorage, sizeof(m_unconvertedStorage));
    buf_map(&m_convertedBuff, m_convertedStorage, sizeof(m_convertedStorage));
}

VeconvStreamConverter::~VeconvStreamConverter() = default;

bool VeconvStreamConverter::HasPendingSourceData()
{
    return 0 != buf_len(&m_unconvertedBuff);
}

void VeconvStreamConverter::Reset()
{
    AbstractWideStreamConverter::Reset();
    m_unconvertedBuff.get = m_unconvertedBuff.put = 0;
    m_convertedBuff.get = m_convertedBuff.put = 0;
}

void VeconvStreamConverter::ThrowBadInput(const unsigned char* in_bytes, std::size_t in_count) const
{
    static const char HEX[] = "0123456789ABCDEF";
    char text[5] = {};
    const std::size_t shown = std::min<std::size_t>(in_count, 2);
    for (std::size_t i = 0; i < shown; ++i)
    {
        text[2 * i] = HEX[in_bytes[i] >> 4];
        text[2 * i + 1] = HEX[in_bytes[i] & 0x0F];
    }
    VELMO_THROW(
        ErrorException(DIAG_GENERAL_ERROR, LocalizableDiagnosticBuilder(SUPPORT_ERROR, "ICUBadInputErr")
                                               .AddParameter(ICUUtils::GetEncoding(m_sourceEnc))
                                               .AddParameter(text)
                                               .Build()));
}

std::int64_t VeconvStreamConverter::ConvertWhole(Velmo::veconv_fn in_kernel, const void* in_source,
                                                 std::size_t in_length, void* out_target,
                                                 std::size_t in_room) noexcept
{
    // Mapped as buf_map_read and buf_map map them, without their calls: this runs once a cell.
    buf source{static_cast<unsigned char*>(const_cast<void*>(in_source)), in_length, _BUF_MAPPED, 0,
               in_length};
    buf target{static_cast<unsigned char*>(out_target), in_room, _BUF_MAPPED, 0, 0};
    // Whatever stops the kernel before the end of the text (a full target, input it refuses) is left to the
    // stream converter, which has the rules for it.
    if ((VECONV_OK != in_kernel(&source, &target, KernelFlags(true))) || (0 != buf_len(&source)))
        return -1;
    return static_cast<std::int64_t>(buf_len(&target));
}

bool VeconvStreamConverter::KernelStep(Velmo::buf* io_target)
{
    const int flags = KernelFlags(m_finalSource);
    const std::int64_t sourceRemaining = (m_sourceBuffer + m_sourceLength) - m_sourcePtr;
    VELMO_ASSERT(0 <= sourceRemaining);
    buf source;
    buf_map_read(&source, m_sourcePtr, static_cast<size_t>(sourceRemaining));

    if (0 != buf_len(&m_unconvertedBuff))
    {
        // Complete the carried character with the first bytes of the new source.
        const size_t carried = buf_len(&m_unconvertedBuff);
        const size_t appended = std::min(buf_left(&m_unconvertedBuff), buf_len(&source));
        if (0 != appended)
            std::memcpy(m_unconvertedBuff.data + m_unconvertedBuff.put, buf_data(&source), appended);
        buf_gain(&m_unconvertedBuff, appended);

        // The carry buffer ends the text only when it took all of the source: otherwise a character cut
        // at its end goes on in the source and must not be substituted as truncated.
        const int carryFlags = (appended == buf_len(&source)) ? flags : (flags & ~VECONV_FINAL);
        const int result = m_veconvConv(&m_unconvertedBuff, io_target, carryFlags);
        if (VECONV_BAD_INPUT == result)
            ThrowBadInput(buf_data(&m_unconvertedBuff), buf_len(&m_unconvertedBuff));
        const size_t consumed = carried + appended - buf_len(&m_unconvertedBuff);
        if ((0 != consumed) || (VECONV_INCOMPLETE != result))
        {
            const size_t fromSource = (consumed > carried) ? (consumed - carried) : 0;
            buf_lose(&source, fromSource);
            if (VECONV_OUTPUT_FULL == result)
            {
                m_sourcePtr = buf_data(&source);
                m_finishedSource = (0 == buf_len(&source));
                // The appended bytes not consumed are still in the source.
                m_unconvertedBuff.put -= appended - fromSource;
                buf_compact(&m_unconvertedBuff);
                return true;
            }
            m_unconvertedBuff.get = m_unconvertedBuff.put = 0;
        }
        else
        {
            // Still incomplete: every appended byte now waits in the carry buffer.
            buf_lose(&source, appended);
            VELMO_ASSERT(!buf_len(&source));
            // Even the end of the text did not complete it (an odd last byte of UTF-16): dropped.
            if (0 != (carryFlags & VECONV_FINAL))
                m_unconvertedBuff.get = m_unconvertedBuff.put = 0;
        }
    }

    if (0 == buf_len(&source))
    {
        m_sourcePtr = m_sourceBuffer + m_sourceLength;
        m_finishedSource = true;
        return false;
    }

    const int result = m_veconvConv(&source, io_target, flags);
    if (VECONV_BAD_INPUT == result)
        ThrowBadInput(buf_data(&source), buf_len(&source));
    // The UTF-16BE kernel answers 0 and leaves an odd last byte unread: that byte is a cut character too,
    // not a full target. At the end of the text a cut character can never complete (only an odd last
    // byte of UTF-16 stays cut under VECONV_FINAL) and is dropped, as the one-shot UTF-16 paths drop it.
    if ((VECONV_INCOMPLETE == result) || ((VECONV_OK == result) && (0 != buf_len(&source))))
    {
        const size_t srcLeft = buf_len(&source);
        if (!m_finalSource)
        {
            VELMO_ASSERT(srcLeft < buf_left(&m_unconvertedBuff));
            std::memcpy(m_unconvertedBuff.data + m_unconvertedBuff.put, buf_data(&source), srcLeft);
            buf_gain(&m_unconvertedBuff, srcLeft);
        }
        buf_lose(&source, srcLeft);
    }
    m_sourcePtr = buf_data(&source);
    if (0 != buf_len(&source))
        return true;
    m_finishedSource = true;
    return false;
}

bool VeconvStreamConverter::FillToLimit(unsigned char* in_limit)
{
    buf target;
    buf_map(&target, m_targetPtr, static_cast<size_t>(in_limit - m_targetPtr));
    const bool full = KernelStep(&target);
    m_targetPtr += buf_len(&target);
    m_bytesWritten += static_cast<std::int32_t>(buf_len(&target));
    if (full || (0 == buf_left(&target)))
        m_finishedTarget = true;
    return full;
}

void VeconvStreamConverter::DoConvert()
{
    unsigned char* const targetEnd = m_targetBuffer + m_targetLength;
    VELMO_ASSERT(targetEnd >= m_targetPtr);

    // Bytes of a character that the previous target could not take come first.
    if (0 != buf_len(&m_convertedBuff))
    {
        const size_t count =
            std::min(buf_len(&m_convertedBuff), static_cast<size_t>(targetEnd - m_targetPtr));
        velmo_memcpy(m_targetPtr, static_cast<size_t>(targetEnd - m_targetPtr), buf_data(&m_convertedBuff),
                     count);
        buf_lose(&m_convertedBuff, count);
        m_targetPtr += count;
        m_bytesWritten += static_cast<std::int32_t>(count);
        m_pendingOutput = (0 != buf_len(&m_convertedBuff));
        if (m_targetPtr == targetEnd)
        {
            m_finishedTarget = true;
            return;
        }
    }

    if (!FillToLimit(targetEnd))
    {
        m_pendingOutput = false;
        return;
    }
    if (m_targetPtr == targetEnd)
    {
        m_pendingOutput = true;
        return;
    }

    // The next character does not fit whole: convert it aside and deliver the bytes that fit.
    const size_t targetRemaining = static_cast<size_t>(targetEnd - m_targetPtr);
    VELMO_ASSERT(targetRemaining < m_maxBytesInTargetCodePoint);
    m_convertedBuff.get = m_convertedBuff.put = 0;
    KernelStep(&m_convertedBuff);
    VELMO_ASSERT(buf_len(&m_convertedBuff) > targetRemaining);
    std::memcpy(m_targetPtr, buf_data(&m_convertedBuff), targetRemaining);
    buf_lose(&m_convertedBuff, targetRemaining);
    m_targetPtr += targetRemaining;
    m_bytesWritten += static_cast<std::int32_t>(targetRemaining);
    m_finishedTarget = true;
    m_pendingOutput = true;
}

void VeconvStreamConverter::DoConvertWithNul()
{
    if (GetTargetRoom() < m_targetCodeUnitSize)
    {
        m_finishedTarget = true;
        m_pendingOutput = true;
        return;
    }
    // The kernels write whole characters only, so the target never ends inside one.
    if (!FillToLimit(m_targetBuffer + m_targetLength - m_targetCodeUnitSize))
        m_pendingOutput = false;
    WriteTerminator();
}
} // namespace Velmo::Support
