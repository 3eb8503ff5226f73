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
      m_converter(OpenICUConverter(m_encoding)), m_needsReset(false)
{
}

ODBCStringConverter::~ODBCStringConverter()
{
    ucnv_close(m_converter);
}

void ODBCStringConverter::FlushConverter()
{
    VELMO_ASSERT(m_converter);
    if (m_needsReset)
    {
        ucnv_reset(m_converter);
        m_needsReset = false;
    }
}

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

    CriticalSectionLock lock(m_lock);
    FlushConverter();

    const UChar* source = in_string.GetConstBuffer();
    const UChar* const sourceEnd = source + in_string.GetLength();
    char* target = start;
    char* const limit = start + (capacity - unit);
    bool truncated = false;
    bool done = false;
    UErrorCode status = U_ZERO_ERROR;

    auto fail = [this](UErrorCode in_status)
    {
        m_needsReset = true;
        ThrowICUConvError(in_status);
    };

    if (capacity > cp + unit)
    {
        // The bulk in one call, leaving room for one more character and the terminator.
        ucnv_fromUnicode(m_converter, &target, start + (capacity - cp - unit), &source, sourceEnd, nullptr,
                         false, &status);
        if (U_ZERO_ERROR == status)
        {
            done = true;
        }
        else if (U_BUFFER_OVERFLOW_ERROR == status)
        {
            // What ICU held back from the bulk call always fits in the room kept for it.
            status = U_ZERO_ERROR;
            ucnv_fromUnicode(m_converter, &target, limit, &source, source, nullptr, false, &status);
            if (U_ZERO_ERROR != status)
                fail(status);
        }
        else
        {
            fail(status);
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
            ucnv_fromUnicode(m_converter, &target, limit, &source, source + 1, nullptr, false, &status);
            if (U_BUFFER_OVERFLOW_ERROR == status)
            {
                std::memset(before, 0, static_cast<std::size_t>(limit - before));
                target = before;
                truncated = true;
                break;
            }
            if (U_ZERO_ERROR != status)
                fail(status);
        }
    }

    if (!truncated)
    {
        // Flushing lets ICU substitute a lone lead surrogate at the end instead of dropping it.
        char* const before = target;
        status = U_ZERO_ERROR;
        ucnv_fromUnicode(m_converter, &target, limit, &source, source, nullptr, true, &status);
        if (U_BUFFER_OVERFLOW_ERROR == status)
        {
            std::memset(before, 0, static_cast<std::size_t>(limit - before));
            target = before;
            truncated = true;
        }
        else if (U_ZERO_ERROR != status)
        {
            fail(status);
        }
    }

    const std::int64_t bytesWritten = target - start;
    std::memset(target, 0, static_cast<std::size_t>(unit));
    if (truncated)
        m_needsReset = true;
    out_isTruncated = truncated;
    return VELMO_NUMERIC_CAST(std::int32_t, in_isLengthInBytes ? bytesWritten : (bytesWritten / unit));
}

std::int32_t ODBCStringConverter::GetLengthAsSQLWCHARString(const velmo_wstring& in_string,
                                                            bool in_isLengthInBytes)
{
    if (in_string.IsNull())
        return 0;

    CriticalSectionLock lock(m_lock);
    FlushConverter();
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t byteCount = in_string.GetICUString()->extract(nullptr, 0, m_converter, status);
    if ((U_ZERO_ERROR != status) && (U_BUFFER_OVERFLOW_ERROR != status) &&
        (U_STRING_NOT_TERMINATED_WARNING != status))
    {
        m_needsReset = true;
        ThrowICUConvError(status);
    }
    if (U_ZERO_ERROR != status)
        m_needsReset = true;
    if (0 != (byteCount % m_codeUnitSize))
        ThrowByteAlignError();
    return in_isLengthInBytes ? byteCount : (byteCount / m_codeUnitSize);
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
