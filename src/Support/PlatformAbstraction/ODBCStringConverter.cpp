#include "Support/PlatformAbstraction/ODBCStringConverter.h"

#include "Support/Exceptions/ErrorException.h"
#include "Support/Exceptions/NumberCast.h"
#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/ICU/ICUErrors.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/WideStringConverter.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"
#include "Tools/veconv.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <cstring>

namespace Velmo::Support
{
namespace
{
[[noreturn]] void ThrowInvalidLength()
{
    VELMO_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, "InvalidStrOrBuffLen"));
}

[[noreturn]] void ThrowByteAlignError()
{
    VELMO_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, "StrByteAlignErr"));
}

IWStringConverter* GetPlatformConverter()
{
    Platform* platform = Platform::GetPlatform();
    VELMO_ASSERT(platform);
    return platform->GetWStringConverter();
}
} // namespace

IODBCStringConverter::~IODBCStringConverter() = default;

void IODBCStringConverter::ConvertSQLCHARCharsToWString(const char* in_buffer, std::int32_t in_length,
                                                        bool in_isLengthInBytes, velmo_wstring& out_string)
{
    ConvertSQLCHARCharsToWString(in_buffer, velmo_wstring::GetAppCharEncoding(), in_length,
                                 in_isLengthInBytes, out_string);
}

ODBCStringConverter::ODBCStringConverter()
    : m_encoding(velmo_wstring::GetDriverManagerEncoding()),
      m_codeUnitSize(EncodingInfo::GetNumBytesInCodeUnit(m_encoding)),
      m_maxCodeUnitsInCodePoint(EncodingInfo::GetMaxCodeUnitsInCodePoint(m_encoding)),
      m_maxBytesInCodePoint(static_cast<std::uint8_t>(m_codeUnitSize * m_maxCodeUnitsInCodePoint)),
      m_isEncoded((ENC_UTF16_LE == m_encoding) || (ENC_UTF8 == m_encoding) || (ENC_UTF32_LE == m_encoding)),
      m_template(m_isEncoded ? nullptr : OpenICUConverter(m_encoding))
{
}

ODBCStringConverter::~ODBCStringConverter()
{
    if (nullptr != m_template)
        ucnv_close(m_template);
}

UConverter* ODBCStringConverter::CloneConverter() const
{
    VELMO_ASSERT(m_template);
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_clone(m_template, &status);
    if ((nullptr == converter) || U_FAILURE(status))
    {
        if (nullptr != converter)
            ucnv_close(converter);
        ThrowICUConvError(U_FAILURE(status) ? status : U_MEMORY_ALLOCATION_ERROR);
    }
    return converter;
}

namespace
{
constexpr char32_t REPLACEMENT = 0xFFFD;

bool IsLead(char16_t in_unit) noexcept
{
    return 0xD800 == (in_unit & 0xFC00);
}

bool IsTrail(char16_t in_unit) noexcept
{
    return 0xDC00 == (in_unit & 0xFC00);
}

// The transcoder's number of a driver-manager encoding (UTF-16LE, UTF-8 or UTF-32LE).
int UnicodeForm(EncodingType in_encoding) noexcept
{
    switch (in_encoding)
    {
    case ENC_UTF16_LE:
        return VECONV_UTF16LE;
    case ENC_UTF8:
        return VECONV_UTF8;
    default:
        return VECONV_UTF32LE;
    }
}

// Bytes of one code point in a driver-manager encoding.
std::int64_t EncodedSize(EncodingType in_encoding, char32_t in_codePoint) noexcept
{
    return static_cast<std::int64_t>(veconv_code_point_size(UnicodeForm(in_encoding), in_codePoint));
}

// Writes one code point in a driver-manager encoding; returns the position after it.
unsigned char* Encode(EncodingType in_encoding, char32_t in_codePoint, unsigned char* out_target) noexcept
{
    return veconv_encode_code_point(UnicodeForm(in_encoding), in_codePoint, out_target);
}

// What one step of the encoder takes from the text: a character, a lone surrogate replaced by U+FFFD, or
// (see EncodeWhole) a lone lead surrogate's replacement together with the character after it.
struct Step
{
    char32_t m_first;
    char32_t m_second = 0;
    std::int32_t m_units = 1;
    bool m_hasSecond = false;
    // The step fits only with room to spare after it.
    bool m_needsSpare = false;
};

// The step at in_index. in_isStepwise: the code-unit steps of the tail (see EncodeWhole), in which ICU holds
// a lone surrogate until the next code unit (for UTF-8 a trail surrogate too, for the other encodings only a
// lead surrogate): its replacement then goes with the character after it, all or nothing, or, before another
// surrogate that ICU holds in turn, needs room to spare.
Step NextStep(const char16_t* in_units, std::int32_t in_length, std::int32_t in_index, bool in_isStepwise,
              bool in_holdsTrail) noexcept
{
    const char16_t unit = in_units[in_index];
    const bool hasNext = in_index + 1 < in_length;
    if (IsLead(unit) && hasNext && IsTrail(in_units[in_index + 1]))
        return {0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (in_units[in_index + 1] - 0xDC00u),
                0, 2};
    if (0xD800 != (unit & 0xF800))
        return {unit};
    if (!in_isStepwise || !hasNext || !(IsLead(unit) || in_holdsTrail))
        return {REPLACEMENT};
    const char16_t next = in_units[in_index + 1];
    if (0xD800 == (next & 0xF800))
        return {REPLACEMENT, 0, 1, false, true};
    return {REPLACEMENT, next, 2, true};
}

// Writes the text into [out_start, out_start + in_limit) in a driver-manager encoding, as many whole
// characters as fit; lone surrogates become U+FFFD. This is how the ICU conversion it replaced cut text, step
// for step: characters that start before in_stepwiseFrom (the bytes that conversion filled in one call) are
// whole on their own; from there on it fed one code unit at a time and took back a step that overflowed, so
// that the replacement of a lone surrogate that ICU held went with the character after it (NextStep). Returns
// the bytes written.
std::int64_t EncodeWhole(EncodingType in_encoding, const char16_t* in_units, std::int32_t in_length,
                         unsigned char* out_start, std::int64_t in_limit, std::int64_t in_stepwiseFrom,
                         bool& out_isTruncated) noexcept
{
    // The common text: UTF-16 without surrogates into UTF-16LE that holds it whole.
    if ((ENC_UTF16_LE == in_encoding) && (2 * static_cast<std::int64_t>(in_length) <= in_limit))
    {
        std::int32_t index = 0;
        while ((index < in_length) && (0xD800 != (in_units[index] & 0xF800)))
            ++index;
        if (index == in_length)
        {
            std::memcpy(out_start, in_units, 2 * static_cast<std::size_t>(in_length));
            out_isTruncated = false;
            return 2 * static_cast<std::int64_t>(in_length);
        }
    }

    std::int64_t position = 0;
    for (std::int32_t index = 0; index < in_length;)
    {
        const Step step =
            NextStep(in_units, in_length, index, position >= in_stepwiseFrom, ENC_UTF8 == in_encoding);
        const std::int64_t size = EncodedSize(in_encoding, step.m_first) +
                                  (step.m_hasSecond ? EncodedSize(in_encoding, step.m_second) : 0);
        if ((position + size > in_limit) || (step.m_needsSpare && (position + size == in_limit)))
        {
            out_isTruncated = true;
            return position;
        }
        unsigned char* target = Encode(in_encoding, step.m_first, out_start + position);
        if (step.m_hasSecond)
            Encode(in_encoding, step.m_second, target);
        position += size;
        index += step.m_units;
    }
    out_isTruncated = false;
    return position;
}

// Bytes of the whole text in a driver-manager encoding.
std::int64_t EncodedLength(EncodingType in_encoding, const char16_t* in_units,
                           std::int32_t in_length) noexcept
{
    if (ENC_UTF16_LE == in_encoding)
        return 2 * static_cast<std::int64_t>(in_length);
    std::int64_t bytes = 0;
    for (std::int32_t index = 0; index < in_length;)
    {
        const Step step = NextStep(in_units, in_length, index, false, false);
        bytes += EncodedSize(in_encoding, step.m_first);
        index += step.m_units;
    }
    return bytes;
}
} // namespace

std::int32_t ODBCStringConverter::ConvertWStringToSQLWCHARString(const velmo_wstring& in_string,
                                                                 void* out_buffer,
                                                                 std::int32_t in_bufferLength,
                                                                 bool in_isLengthInBytes,
                                                                 bool& out_isTruncated)
{
    if (0 == in_bufferLength)
    {
        out_isTruncated = true;
        return 0;
    }

    const std::int64_t unit = m_codeUnitSize;
    std::int64_t capacity;
    if (VELMO_NTS == in_bufferLength)
        capacity = GetSQLWCHARStringLength(out_buffer);
    else if (in_bufferLength < 0)
        VELMO_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, "ICUBadInputLength"));
    else
        capacity = in_isLengthInBytes ? in_bufferLength : (in_bufferLength * unit);

    // No conversion needs more than one maximal character per code unit, plus the terminator.
    const std::int64_t cp = m_maxBytesInCodePoint;
    capacity = std::min<std::int64_t>(capacity, cp * (static_cast<std::int64_t>(in_string.GetLength()) + 1));
    if (capacity < unit)
    {
        out_isTruncated = true;
        return 0;
    }

    char* const start = static_cast<char*>(out_buffer);
    if (in_string.IsNull())
    {
        std::memset(start, 0, static_cast<std::size_t>(unit));
        out_isTruncated = false;
        return 0;
    }

    const std::int64_t limit = capacity - unit;
    bool truncated = false;
    std::int64_t bytesWritten;
    if (m_isEncoded)
    {
        bytesWritten = EncodeWhole(m_encoding, in_string.GetConstBuffer(), in_string.GetLength(),
                                   reinterpret_cast<unsigned char*>(start), limit,
                                   (capacity > cp + unit) ? (capacity - cp - unit) : 0, truncated);
    }
    else
    {
        bytesWritten = ConvertWithICU(in_string, start, capacity, truncated);
    }

    // A cut text leaves zeros up to the terminator's place.
    if (truncated && (bytesWritten < limit))
        std::memset(start + bytesWritten, 0, static_cast<std::size_t>(limit - bytesWritten));
    std::memset(start + bytesWritten, 0, static_cast<std::size_t>(unit));
    out_isTruncated = truncated;
    return VELMO_NUMERIC_CAST(std::int32_t, in_isLengthInBytes ? bytesWritten : (bytesWritten / unit));
}

std::int64_t ODBCStringConverter::ConvertWithICU(const velmo_wstring& in_string, char* out_start,
                                                 std::int64_t in_capacity, bool& out_isTruncated) const
{
    UConverter* const converter = CloneConverter();
    struct Closer
    {
        UConverter* m_converter;
        ~Closer() { ucnv_close(m_converter); }
    } closer{converter};

    const std::int64_t unit = m_codeUnitSize;
    const std::int64_t cp = m_maxBytesInCodePoint;
    const UChar* source = in_string.GetConstBuffer();
    const UChar* const sourceEnd = source + in_string.GetLength();
    char* const start = out_start;
    char* target = start;
    char* const limit = start + (in_capacity - unit);
    bool truncated = false;
    bool done = false;
    UErrorCode status = U_ZERO_ERROR;

    if (in_capacity > cp + unit)
    {
        // The bulk in one call, leaving room for one more character and the terminator.
        ucnv_fromUnicode(converter, &target, start + (in_capacity - cp - unit), &source, sourceEnd, nullptr,
                         false, &status);
        if (U_ZERO_ERROR == status)
        {
            done = true;
        }
        else if (U_BUFFER_OVERFLOW_ERROR == status)
        {
            // What ICU held back from the bulk call always fits in the room kept for it.
            status = U_ZERO_ERROR;
            ucnv_fromUnicode(converter, &target, limit, &source, source, nullptr, false, &status);
            if (U_ZERO_ERROR != status)
                ThrowICUConvError(status);
        }
        else
        {
            ThrowICUConvError(status);
        }
    }

    if (!done)
    {
        // The tail one code unit at a time, so that a character that does not fit whole is taken back.
        for (;;)
        {
            if (source == sourceEnd)
                break;
            if (target >= limit)
            {
                truncated = true;
                break;
            }
            char* const before = target;
            status = U_ZERO_ERROR;
            ucnv_fromUnicode(converter, &target, limit, &source, source + 1, nullptr, false, &status);
            if (U_BUFFER_OVERFLOW_ERROR == status)
            {
                target = before;
                truncated = true;
                break;
            }
            if (U_ZERO_ERROR != status)
                ThrowICUConvError(status);
        }
    }

    if (!truncated)
    {
        // Flushing lets ICU substitute a lone lead surrogate at the end instead of dropping it.
        char* const before = target;
        status = U_ZERO_ERROR;
        ucnv_fromUnicode(converter, &target, limit, &source, source, nullptr, true, &status);
        if (U_BUFFER_OVERFLOW_ERROR == status)
        {
            target = before;
            truncated = true;
        }
        else if (U_ZERO_ERROR != status)
        {
            ThrowICUConvError(status);
        }
    }
    out_isTruncated = truncated;
    return target - start;
}

std::int32_t ODBCStringConverter::GetLengthAsSQLWCHARString(const velmo_wstring& in_string,
                                                            bool in_isLengthInBytes)
{
    if (in_string.IsNull())
        return 0;

    std::int64_t byteCount;
    if (m_isEncoded)
    {
        byteCount = EncodedLength(m_encoding, in_string.GetConstBuffer(), in_string.GetLength());
    }
    else
    {
        UConverter* const converter = CloneConverter();
        UErrorCode status = U_ZERO_ERROR;
        byteCount = in_string.GetICUString()->extract(nullptr, 0, converter, status);
        ucnv_close(converter);
        if ((U_ZERO_ERROR != status) && (U_BUFFER_OVERFLOW_ERROR != status) &&
            (U_STRING_NOT_TERMINATED_WARNING != status))
            ThrowICUConvError(status);
    }
    if (0 != (byteCount % m_codeUnitSize))
        ThrowByteAlignError();
    return VELMO_NUMERIC_CAST(std::int32_t, in_isLengthInBytes ? byteCount : (byteCount / m_codeUnitSize));
}

void ODBCStringConverter::ConvertSQLWCHARCharsToWString(const void* in_buffer, std::int32_t in_length,
                                                        bool in_isLengthInBytes, velmo_wstring& out_string,
                                                        bool in_useWholeLength)
{
    if (nullptr == in_buffer)
    {
        out_string.Clear();
        return;
    }
    if (0 == in_length)
    {
        out_string = velmo_wstring::GetEmptyString();
        return;
    }

    std::int32_t byteLength;
    if (VELMO_NTS == in_length)
    {
        byteLength = GetSQLWCHARStringLength(in_buffer);
    }
    else if (in_length < 0)
    {
        ThrowInvalidLength();
    }
    else
    {
        byteLength =
            in_isLengthInBytes
                ? in_length
                : VELMO_NUMERIC_CAST(std::int32_t, static_cast<std::int64_t>(in_length) * m_codeUnitSize);
        if (0 != (byteLength % m_codeUnitSize))
            ThrowByteAlignError();
        if (!in_useWholeLength)
        {
            const unsigned char* bytes = static_cast<const unsigned char*>(in_buffer);
            for (std::int32_t offset = 0; offset < byteLength; offset += m_codeUnitSize)
            {
                bool allZero = true;
                for (std::uint8_t b = 0; allZero && (b < m_codeUnitSize); ++b)
                    allZero = (0 == bytes[offset + b]);
                if (allZero)
                {
                    byteLength = offset;
                    break;
                }
            }
        }
    }
    GetPlatformConverter()->ConvertToWString(in_buffer, byteLength, m_encoding, out_string);
}

void ODBCStringConverter::ConvertSQLCHARCharsToWString(const char* in_buffer, EncodingType in_encoding,
                                                       std::int32_t in_length, bool in_isLengthInBytes,
                                                       velmo_wstring& out_string)
{
    if (nullptr == in_buffer)
    {
        out_string.Clear();
        return;
    }
    if (VELMO_NTS == in_length)
        in_length = VELMO_NUMERIC_CAST(std::int32_t, std::strlen(in_buffer));
    else if (in_length < 0)
        ThrowInvalidLength();
    if (0 == in_length)
    {
        out_string = velmo_wstring::GetEmptyString();
        return;
    }
    GetPlatformConverter()->ConvertToWString(in_buffer, in_length, in_encoding, out_string);
}

std::int64_t ODBCStringConverter::GetSQLCHARToSQLWCHARMaxBufferLength(const char* in_buffer,
                                                                      std::int32_t in_length,
                                                                      bool in_isLengthInBytes,
                                                                      bool in_countNulTerminator)
{
    if (nullptr == in_buffer)
        VELMO_THROW(ErrorException(DIAG_GENERAL_ERROR, SUPPORT_ERROR, "InvalidNullParam"));

    std::int64_t characters;
    if (VELMO_NTS == in_length)
        characters = static_cast<std::int64_t>(std::strlen(in_buffer));
    else if (in_length < 0)
        ThrowInvalidLength();
    else
        characters = in_length;
    if (in_countNulTerminator)
        ++characters;
    // Every narrow byte becomes at most one code point.
    return characters * (in_isLengthInBytes ? m_maxBytesInCodePoint : m_maxCodeUnitsInCodePoint);
}

std::int32_t ODBCStringConverter::GetSQLWCHARStringLength(const void* in_buffer)
{
    return GetPlatformConverter()->GetNullTerminatedStringLength(in_buffer, m_encoding);
}
} // namespace Velmo::Support
