#include "Support/PlatformAbstraction/WideStreamConverter.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/LocalizableDiagnosticBuilder.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/ICU/ICUErrors.h"
#include "Support/PlatformAbstraction/ICU/ICUUtils.h"
#include "Tools/Abort.h"
#include "Tools/Memory.h"
#include "Tools/Trace.h"

#include <cstring>

namespace Velmo::Support
{
namespace
{
// Upper-case hexadecimal of the first byte of a buffer, or of its first two when it is longer than one.
std::string LeadingBytesAsHex(const unsigned char* in_bytes, std::int32_t in_length)
{
    static const char HEX[] = "0123456789ABCDEF";
    std::string text;
    const std::int32_t shown = (in_length > 1) ? 2 : in_length;
    for (std::int32_t i = 0; i < shown; ++i)
    {
        text += HEX[in_bytes[i] >> 4];
        text += HEX[in_bytes[i] & 0x0F];
    }
    return text;
}
} // namespace

WideStreamConverter::WideStreamConverter(EncodingType in_sourceEnc, EncodingType in_targetEnc,
                                         bool in_nulTerminate)
    : AbstractWideStreamConverter(in_sourceEnc, in_targetEnc, in_nulTerminate), m_sourceConverter(nullptr),
      m_targetConverter(nullptr), m_pivotRead(m_pivot), m_pivotEnd(m_pivot), m_targetPartialCount(0),
      m_sourceFlushed(false)
{
    VELMO_ASSERT(sizeof(m_targetPartialBuffer) >= m_maxBytesInTargetCodePoint);
    m_sourceConverter = OpenICUConverter(in_sourceEnc);
    try
    {
        m_targetConverter = OpenICUConverter(in_targetEnc);
    }
    catch (...)
    {
        ucnv_close(m_sourceConverter);
        throw;
    }
}

WideStreamConverter::~WideStreamConverter()
{
    ucnv_close(m_targetConverter);
    ucnv_close(m_sourceConverter);
}

bool WideStreamConverter::HasPendingSourceData()
{
    UErrorCode status = U_ZERO_ERROR;
    return 0 < ucnv_toUCountPending(m_sourceConverter, &status);
}

void WideStreamConverter::Reset()
{
    AbstractWideStreamConverter::Reset();
    m_targetPartialCount = 0;
    // Both sides may hold state from an unfinished value (a cut character, a lone lead surrogate).
    ucnv_resetToUnicode(m_sourceConverter);
    ucnv_resetFromUnicode(m_targetConverter);
    m_sourceFlushed = false;
    m_pivotRead = m_pivotEnd = m_pivot;
}

void WideStreamConverter::CheckError(UErrorCode in_status) const
{
    if ((U_ZERO_ERROR == in_status) || (U_BUFFER_OVERFLOW_ERROR == in_status))
        return;
    if ((U_INVALID_CHAR_FOUND == in_status) || (U_TRUNCATED_CHAR_FOUND == in_status) ||
        (U_ILLEGAL_CHAR_FOUND == in_status))
    {
        VELMO_THROW(ErrorException(DIAG_GENERAL_ERROR,
                                   LocalizableDiagnosticBuilder(SUPPORT_ERROR, "ICUEncodingError")
                                       .AddParameter(NumberConverter::ConvertInt64ToWString(in_status))
                                       .AddParameter(u_errorName(in_status))
                                       .AddParameter(ICUUtils::GetEncoding(m_sourceEnc))
                                       .AddParameter(ICUUtils::GetEncoding(m_targetEnc))
                                       .AddParameter(LeadingBytesAsHex(m_sourceBuffer, m_sourceLength))
                                       .Build()));
    }
    ThrowICUConvError(in_status);
}

void WideStreamConverter::RefillPivot()
{
    const char* source = reinterpret_cast<const char*>(m_sourcePtr);
    const char* const sourceEnd = reinterpret_cast<const char*>(m_sourceBuffer + m_sourceLength);
    UChar* pivot = m_pivot;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_toUnicode(m_sourceConverter, &pivot, m_pivot + PIVOT_UNITS, &source, sourceEnd, nullptr,
                   m_finalSource, &status);
    m_sourceFlushed = m_finalSource;
    m_sourcePtr = reinterpret_cast<const unsigned char*>(source);
    m_pivotRead = m_pivot;
    m_pivotEnd = pivot;
    m_pendingOutput = true;
    if (U_ZERO_ERROR == status)
        m_finishedSource = true;
    else if (U_BUFFER_OVERFLOW_ERROR != status)
        CheckError(status);
}

bool WideStreamConverter::IsSourceDone() const noexcept
{
    return (m_pivotRead == m_pivotEnd) && m_finishedSource && (m_sourceFlushed || !m_finalSource);
}

bool WideStreamConverter::EncodeToLimit(unsigned char* in_limit)
{
    for (;;)
    {
        char* target = reinterpret_cast<char*>(m_targetPtr);
        const UChar* pivot = m_pivotRead;
        UErrorCode status = U_ZERO_ERROR;
        // Flushing is right only when the pivot holds the very end of the text.
        const bool flush = m_finalSource && m_finishedSource && m_sourceFlushed;
        ucnv_fromUnicode(m_targetConverter, &target, reinterpret_cast<char*>(in_limit), &pivot, m_pivotEnd,
                         nullptr, flush, &status);
        m_bytesWritten += static_cast<std::int32_t>(reinterpret_cast<unsigned char*>(target) - m_targetPtr);
        m_targetPtr = reinterpret_cast<unsigned char*>(target);
        m_pivotRead = const_cast<UChar*>(pivot);
        if (U_ZERO_ERROR != status)
        {
            CheckError(status);
            return true;
        }
        if (IsSourceDone())
            return false;
        if (m_pivotRead == m_pivotEnd)
            RefillPivot();
    }
}

void WideStreamConverter::DoConvert()
{
    unsigned char* const targetEnd = m_targetBuffer + m_targetLength;
    if (EncodeToLimit(targetEnd))
    {
        m_finishedTarget = true;
        m_pendingOutput = true;
        return;
    }
    m_pendingOutput = false;
    if (m_targetPtr == targetEnd)
        m_finishedTarget = true;
}

void WideStreamConverter::HoldPartialCharacter(unsigned char* in_start)
{
    const std::int64_t count = m_targetPtr - in_start;
    if (count > m_maxBytesInTargetCodePoint)
        VELMO_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, "InvalidNumCodePtInBuffer"));
    if (0 < count)
    {
        std::memcpy(m_targetPartialBuffer, in_start, static_cast<size_t>(count));
        std::memset(in_start, 0, static_cast<size_t>(count));
    }
    m_targetPartialCount = static_cast<std::uint8_t>(count);
    m_bytesWritten -= static_cast<std::int32_t>(count);
    m_targetPtr = in_start;
    m_finishedTarget = true;
    m_pendingOutput = true;
}

void WideStreamConverter::DoConvertWithNul()
{
    if (GetTargetRoom() < m_targetCodeUnitSize)
    {
        m_finishedTarget = true;
        m_pendingOutput = true;
        return;
    }
    unsigned char* const limit = m_targetBuffer + m_targetLength - m_targetCodeUnitSize;

    // Bytes of a character that the previous target could not take whole come first, with the rest ICU holds.
    if (0 != m_targetPartialCount)
    {
        if ((limit - m_targetPtr) < m_targetPartialCount)
        {
            m_finishedTarget = true;
            m_pendingOutput = true;
            // Nothing fits, but the caller still gets a terminated (empty) target.
            WriteTerminator();
            return;
        }
        unsigned char* const stepStart = m_targetPtr;
        std::memcpy(m_targetPtr, m_targetPartialBuffer, m_targetPartialCount);
        m_targetPtr += m_targetPartialCount;
        m_bytesWritten += m_targetPartialCount;
        m_targetPartialCount = 0;

        char* target = reinterpret_cast<char*>(m_targetPtr);
        const UChar* pivot = m_pivotRead;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_fromUnicode(m_targetConverter, &target, reinterpret_cast<char*>(limit), &pivot, pivot, nullptr,
                         false, &status);
        m_bytesWritten += static_cast<std::int32_t>(reinterpret_cast<unsigned char*>(target) - m_targetPtr);
        m_targetPtr = reinterpret_cast<unsigned char*>(target);
        if (U_BUFFER_OVERFLOW_ERROR == status)
        {
            HoldPartialCharacter(stepStart);
            WriteTerminator();
            return;
        }
        CheckError(status);
    }

    // The bulk, leaving room for one maximal character before the terminator.
    if ((limit - m_targetPtr) > m_maxBytesInTargetCodePoint)
    {
        if (!EncodeToLimit(limit - m_maxBytesInTargetCodePoint))
        {
            m_finishedTarget = false;
            m_pendingOutput = false;
            WriteTerminator();
            return;
        }
    }

    // The tail, one UTF-16 code unit per call, so that a character that does not fit whole is held back.
    bool first = true;
    for (;;)
    {
        if (!first && (m_pivotRead == m_pivotEnd))
        {
            if (IsSourceDone())
            {
                m_pendingOutput = false;
                if (m_targetPtr == limit)
                    m_finishedTarget = true;
                break;
            }
            RefillPivot();
            continue;
        }
        unsigned char* const callStart = m_targetPtr;
        char* target = reinterpret_cast<char*>(m_targetPtr);
        const UChar* pivot = m_pivotRead;
        const UChar* const pivotLimit = first ? pivot : (pivot + 1);
        first = false;
        const bool flush = m_finalSource && m_finishedSource && m_sourceFlushed && (pivotLimit == m_pivotEnd);
        UErrorCode status = U_ZERO_ERROR;
        ucnv_fromUnicode(m_targetConverter, &target, reinterpret_cast<char*>(limit), &pivot, pivotLimit,
                         nullptr, flush, &status);
        m_bytesWritten += static_cast<std::int32_t>(reinterpret_cast<unsigned char*>(target) - m_targetPtr);
        m_targetPtr = reinterpret_cast<unsigned char*>(target);
        m_pivotRead = const_cast<UChar*>(pivot);
        if (U_BUFFER_OVERFLOW_ERROR == status)
        {
            HoldPartialCharacter(callStart);
            break;
        }
        CheckError(status);
    }
    WriteTerminator();
}
} // namespace Velmo::Support
