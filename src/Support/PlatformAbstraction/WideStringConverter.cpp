#include "Support/PlatformAbstraction/WideStringConverter.h"

#include "Support/Exceptions/NumberCast.h"
#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/ICU/ICUErrors.h"
#include "Support/PlatformAbstraction/VeconvEncoding.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Tools/Abort.h"
#include "Tools/Buf.h"
#include "Tools/Memory.h"
#include "Tools/veconv.h"

#include <unicode/unistr.h>

#include <cstring>
#include <new>

namespace Velmo::Support
{
namespace
{
// Byte offset of the significant byte inside a code unit.
std::size_t AsciiByteOffset(EncodingType in_encoding, std::uint8_t in_unit) noexcept
{
    return ((ENC_UTF16_BE == in_encoding) || (ENC_UTF32_BE == in_encoding)) ? (in_unit - 1u) : 0u;
}

std::int32_t TwiceLength(std::int32_t in_length)
{
    return VELMO_NUMERIC_CAST(std::int32_t, static_cast<std::int64_t>(in_length) * 2);
}
} // namespace

WideStringConverter::ConverterPool::~ConverterPool()
{
    for (UConverter* converter : m_converters)
        ucnv_close(converter);
}

WideStringConverter::AutoPoolConverter::AutoPoolConverter(WideStringConverter& in_owner,
                                                          EncodingType in_encoding)
    : m_pool(nullptr), m_lock(nullptr), m_converter(nullptr)
{
    VELMO_ASSERT((0 <= in_encoding) && (in_encoding <= ENC_MAX));
    m_pool = &in_owner.m_pools[in_encoding];
    m_lock = &m_pool->m_lock;
    {
        CriticalSectionLock lock(*m_lock);
        if (!m_pool->m_converters.empty())
        {
            m_converter = m_pool->m_converters.back();
            m_pool->m_converters.pop_back();
            return;
        }
    }
    m_converter = OpenICUConverter(in_encoding);
}

WideStringConverter::AutoPoolConverter::~AutoPoolConverter()
{
    CriticalSectionLock lock(*m_lock);
    try
    {
        m_pool->m_converters.push_back(m_converter);
    }
    catch (const std::bad_alloc&)
    {
        ucnv_close(m_converter);
    }
}

void WideStringConverter::ConvertToWString(const void* in_buffer, std::int32_t in_lengthInBytes,
                                           EncodingType in_encoding, velmo_wstring& out_string)
{
    if (nullptr == in_buffer)
    {
        out_string.Clear();
        return;
    }
    if (VELMO_NTS == in_lengthInBytes)
        in_lengthInBytes = GetNullTerminatedStringLength(in_buffer, in_encoding);
    VELMO_ASSERT(in_lengthInBytes >= 0);

    if (0 == in_lengthInBytes)
    {
        // Keeps the output's own ICU string when it has one.
        out_string.GetWritableBuffer(0);
        out_string.ReleaseWritableBuffer(0);
        return;
    }

    if (ENC_UTF16_LE == in_encoding)
    {
        char16_t* target = out_string.GetWritableBuffer(in_lengthInBytes);
        std::memcpy(target, in_buffer, static_cast<std::size_t>(in_lengthInBytes & ~1));
        out_string.ReleaseWritableBuffer(in_lengthInBytes & ~1);
        return;
    }

    const veconv_fn kernel = veconv_kernel(ToVeconvEncoding(in_encoding), VECONV_UTF16LE);
    const std::int32_t maxLength = kernel ? veconv_max_output(ToVeconvEncoding(in_encoding), VECONV_UTF16LE,
                                                              static_cast<size_t>(in_lengthInBytes))
                                          : -1;
    if (-1 != maxLength)
    {
        buf source;
        buf dest;
        buf_map_read(&source, in_buffer, static_cast<size_t>(in_lengthInBytes));
        buf_map(&dest, out_string.GetWritableBuffer(maxLength), static_cast<size_t>(maxLength));
        if (VECONV_OK == kernel(&source, &dest, VECONV_FINAL))
        {
            VELMO_ASSERT(buf_len(&dest) <= static_cast<size_t>(maxLength));
            out_string.ReleaseWritableBuffer(static_cast<std::int32_t>(buf_len(&dest)));
            return;
        }
        out_string.ReleaseWritableBuffer(0);
    }

    AutoPoolConverter converter(*this, in_encoding);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString converted(static_cast<const char*>(in_buffer), in_lengthInBytes, converter.Get(),
                                 status);
    if (U_ZERO_ERROR != status)
    {
        ucnv_reset(converter.Get());
        ThrowICUConvError(status);
    }
    // Shares ICU's reference-counted buffer rather than copying the text.
    out_string.Assign(converted);
}

std::int32_t WideStringConverter::GetUpperBoundLengthAsEncoding(const char16_t* in_buffer,
                                                                std::int32_t in_length,
                                                                EncodingType in_encoding)
{
    if (nullptr == in_buffer)
        return 0;
    if (ENC_UTF16_LE == in_encoding)
        return TwiceLength(in_length);
    const std::int32_t bound = veconv_max_output(VECONV_UTF16LE, ToVeconvEncoding(in_encoding),
                                                 static_cast<size_t>(TwiceLength(in_length)));
    if (-1 != bound)
        return bound;
    return GetLengthAsEncoding(in_buffer, in_length, in_encoding);
}

std::int32_t WideStringConverter::GetLengthAsEncoding(const char16_t* in_buffer, std::int32_t in_length,
                                                      EncodingType in_encoding)
{
    if (nullptr == in_buffer)
        return 0;
    if (ENC_UTF16_LE == in_encoding)
        return TwiceLength(in_length);

    AutoPoolConverter converter(*this, in_encoding);
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t length = ucnv_fromUChars(converter.Get(), nullptr, 0, in_buffer, in_length, &status);
    if (U_ZERO_ERROR != status)
    {
        ucnv_reset(converter.Get());
        if ((U_BUFFER_OVERFLOW_ERROR != status) && U_FAILURE(status))
            ThrowICUConvError(status);
    }
    return length;
}

std::int32_t WideStringConverter::ConvertFromWString(const char16_t* in_buffer, std::int32_t in_length,
                                                     void* out_buffer, std::int32_t in_bufferLength,
                                                     EncodingType in_encoding, bool& out_truncated)
{
    VELMO_ASSERT(in_bufferLength >= 0);
    VELMO_ASSERT(out_buffer);
    out_truncated = false;
    if (nullptr == in_buffer)
        return 0;

    const std::int32_t inputBytes = TwiceLength(in_length);
    if (ENC_UTF16_LE == in_encoding)
    {
        const std::int32_t copied = ((in_bufferLength < inputBytes) ? in_bufferLength : inputBytes) & ~1;
        velmo_memcpy(out_buffer, static_cast<size_t>(in_bufferLength), in_buffer,
                     static_cast<size_t>(copied));
        out_truncated = copied < inputBytes;
        return copied;
    }

    const int target = ToVeconvEncoding(in_encoding);
    if (const veconv_fn kernel = veconv_kernel(VECONV_UTF16LE, target))
    {
        const std::int32_t maxSize =
            veconv_max_output(VECONV_UTF16LE, target, static_cast<size_t>(inputBytes));
        if ((-1 != maxSize) && (maxSize <= in_bufferLength))
        {
            buf source;
            buf dest;
            buf_map_read(&source, in_buffer, static_cast<size_t>(inputBytes));
            buf_map(&dest, out_buffer, static_cast<size_t>(in_bufferLength));
            if (VECONV_OK == kernel(&source, &dest, VECONV_FINAL))
            {
                VELMO_ASSERT(buf_len(&dest) <= static_cast<size_t>(maxSize));
                return static_cast<std::int32_t>(buf_len(&dest));
            }
        }
    }

    AutoPoolConverter converter(*this, in_encoding);
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t length = ucnv_fromUChars(converter.Get(), static_cast<char*>(out_buffer),
                                                in_bufferLength, in_buffer, in_length, &status);
    switch (status)
    {
    case U_ZERO_ERROR:
        break;
    case U_STRING_NOT_TERMINATED_WARNING:
        // Filled exactly: no room for ICU's terminator, which nobody asked for.
        ucnv_reset(converter.Get());
        break;
    case U_BUFFER_OVERFLOW_ERROR:
        ucnv_reset(converter.Get());
        out_truncated = true;
        break;
    default:
        ucnv_reset(converter.Get());
        ThrowICUConvError(status);
    }
    return length;
}

std::int32_t WideStringConverter::GetNullTerminatedStringLength(const void* in_buffer,
                                                                EncodingType in_encoding)
{
    return EncodingInfo::GetNullTerminatedStringLength(in_buffer, in_encoding);
}

bool WideStringConverter::ConvertFromASCIIString(const char* in_buffer, std::int32_t in_length,
                                                 void* out_buffer, std::int32_t in_bufferLength,
                                                 EncodingType in_encoding, bool in_nulTerminate)
{
    if (in_length < 0)
        return true;
    const std::uint8_t codeUnitSize = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    VELMO_ASSERT(0 < codeUnitSize);
    const std::size_t offset = AsciiByteOffset(in_encoding, codeUnitSize);

    const std::int64_t needed = static_cast<std::int64_t>(codeUnitSize) *
                                (static_cast<std::int64_t>(in_length) + (in_nulTerminate ? 1 : 0));
    unsigned char* output = static_cast<unsigned char*>(out_buffer);
    if (needed > in_bufferLength)
    {
        if (0 < in_bufferLength)
            std::memset(output, 0, static_cast<std::size_t>(in_bufferLength));
        return false;
    }
    if (0 < needed)
        std::memset(output, 0, static_cast<std::size_t>(needed));
    for (std::int32_t i = 0; i < in_length; ++i)
        output[static_cast<std::size_t>(codeUnitSize) * static_cast<std::size_t>(i) + offset] =
            static_cast<unsigned char>(in_buffer[i]);
    return true;
}

bool WideStringConverter::ConvertToASCIIString(const void* in_buffer, std::int32_t in_lengthInBytes,
                                               EncodingType in_encoding, char* out_buffer,
                                               std::int32_t in_bufferLength)
{
    if (in_lengthInBytes < 0)
        return true;
    const std::uint8_t codeUnitSize = EncodingInfo::GetNumBytesInCodeUnit(in_encoding);
    VELMO_ASSERT(0 < codeUnitSize);
    const std::size_t offset = AsciiByteOffset(in_encoding, codeUnitSize);

    const std::int32_t count = in_lengthInBytes / codeUnitSize;
    if (count >= in_bufferLength)
        return false;

    const unsigned char* input = static_cast<const unsigned char*>(in_buffer);
    bool allAscii = true;
    for (std::int32_t i = 0; i < count; ++i)
    {
        const unsigned char* unit = input + static_cast<std::size_t>(i) * codeUnitSize;
        out_buffer[i] = static_cast<char>(unit[offset]);
        for (std::size_t b = 0; b < codeUnitSize; ++b)
        {
            if ((b != offset) && (0 != unit[b]))
                allAscii = false;
        }
    }
    out_buffer[count] = '\0';
    return allAscii;
}
} // namespace Velmo::Support
