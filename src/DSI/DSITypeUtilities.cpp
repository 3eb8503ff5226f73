#include "DSI/DSITypeUtilities.h"

#include "DSI/Client/IResult.h"
#include "DSI/DSIException.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/IWideStreamConverter.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/WideStreamConverterFactory.h"
#include "Support/PlatformAbstraction/WideStringConverter.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Tools/Abort.h"
#include "Tools/Memory.h"
#include "Tools/Trace.h"

#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace Velmo::DSI
{
using namespace Support;

namespace
{
constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
// Room for the bytes skipped at once when a piece starts inside the converted text.
constexpr std::size_t MIN_SKIP_BUFFER = 32768;
// The longest character of any encoding, in bytes.
constexpr std::size_t ENCODINGINFO_MAX_BYTES_IN_CODEPOINT = 4;

std::uint8_t HexToBinary(char in_char)
{
    const int c = std::toupper(static_cast<unsigned char>(in_char));
    if (('0' <= c) && (c <= '9'))
        return static_cast<std::uint8_t>(c - '0');
    if (('A' <= c) && (c <= 'F'))
        return static_cast<std::uint8_t>(c - 'A' + 10);
    VELMO_THROW(DSIException(DIAG_GENERAL_ERROR,
                             velmo_wstring(u"DSIHexToBinaryConversionInvalidCharacterError"),
                             std::vector<velmo_wstring>{velmo_wstring(in_char, 1)}));
}

void AssertOwnedTarget(const SqlData* in_data)
{
    VELMO_ASSERT(in_data);
    VELMO_ASSERT(TDW_BUFFER_OWNED == in_data->GetMetadata()->GetBufferOwnership());
}

// Copies count bytes from the offset into the data, which becomes count bytes long.
void CopyPiece(SqlData* io_data, const std::uint8_t* in_bytes, std::size_t in_offset, std::size_t in_count)
{
    io_data->SetLength(static_cast<std::uint32_t>(in_count));
    if (0 != in_count)
        velmo_memcpy(io_data->GetBuffer(), io_data->GetCapacity(), in_bytes + in_offset, in_count);
}

bool OutputBinaryData(const void* in_bytes, std::uint32_t in_length, SqlData* io_data,
                      std::intptr_t in_offset, std::intptr_t in_maxSize)
{
    AssertOwnedTarget(io_data);
    if (nullptr == in_bytes)
    {
        io_data->SetNull(true);
        return false;
    }
    io_data->SetNull(false);
    VELMO_ASSERT((0 <= in_offset) && (static_cast<std::uint64_t>(in_offset) <= in_length));
    const std::size_t remaining = in_length - static_cast<std::size_t>(in_offset);
    const bool isCut =
        (RETRIEVE_ALL_DATA != in_maxSize) && (remaining > static_cast<std::size_t>(in_maxSize));
    CopyPiece(io_data, static_cast<const std::uint8_t*>(in_bytes), static_cast<std::size_t>(in_offset),
              isCut ? static_cast<std::size_t>(in_maxSize) : remaining);
    return isCut;
}

std::uint64_t GetConvertedLengthUpperBound(std::uint32_t in_length, EncodingType in_source,
                                           EncodingType in_target)
{
    return (static_cast<std::uint64_t>(in_length) / EncodingInfo::GetNumBytesInCodeUnit(in_source)) *
           EncodingInfo::GetNumBytesInCodeUnit(in_target) *
           EncodingInfo::GetMaxCodeUnitsInCodePoint(in_target);
}

// The whole text at once through the wide-string converter.
void ConvertWhole(const void* in_bytes, std::uint32_t in_length, EncodingType in_source,
                  EncodingType in_target, SqlData* io_data)
{
    velmo_wstring text;
    const char16_t* units = static_cast<const char16_t*>(in_bytes);
    std::int32_t count = static_cast<std::int32_t>(in_length / 2);
    if (ENC_UTF16_LE != in_source)
    {
        text = velmo_wstring(in_bytes, static_cast<std::int32_t>(in_length), in_source);
        units = text.GetConstBuffer();
        count = text.GetLength();
    }
    WideStringConverter* converter = Platform::GetPlatform()->GetWStringConverter();
    const std::int32_t bound = converter->GetUpperBoundLengthAsEncoding(units, count, in_target);
    io_data->SetLength(static_cast<std::uint32_t>(bound));
    bool isTruncated = false;
    const std::int32_t written = converter->ConvertFromWString(
        units, count, io_data->GetBuffer(), static_cast<std::int32_t>(io_data->GetCapacity()), in_target,
        isTruncated);
    VELMO_ASSERT(!isTruncated);
    io_data->SetLength(static_cast<std::uint32_t>(written));
}

// Converts exactly the next character into out_bytes (at least 8 bytes): its length in the target encoding,
// at least in_atLeast + 1 bytes.
std::size_t ConvertOneCharacter(IWideStreamConverter& io_converter, std::size_t in_atLeast,
                                std::size_t in_unit, std::uint8_t* out_bytes)
{
    std::int32_t length = 0;
    for (std::size_t size = in_atLeast + 1; (0 == length) && (size <= ENCODINGINFO_MAX_BYTES_IN_CODEPOINT);
         ++size)
    {
        io_converter.SetTargetBuffer(out_bytes, static_cast<std::int32_t>(size + in_unit));
        length = std::max(0, io_converter.Convert(true));
    }
    VELMO_ASSERT((static_cast<std::size_t>(length) > in_atLeast) &&
                 (static_cast<std::size_t>(length) <= ENCODINGINFO_MAX_BYTES_IN_CODEPOINT));
    return static_cast<std::size_t>(length);
}

// A piece of the converted text from a byte offset, through a stream converter over the whole input.
bool ConvertPiece(const void* in_bytes, std::uint32_t in_length, EncodingType in_source,
                  EncodingType in_target, SqlData* io_data, std::size_t in_offset, std::intptr_t in_maxSize)
{
    AutoPtr<IWideStreamConverter> converter(
        Platform::GetPlatform()->GetStreamConverterFactory()->CreateConverter(in_source, in_target, true));
    converter->SetSourceBuffer(in_bytes, static_cast<std::int32_t>(in_length));

    const std::uint64_t upper = GetConvertedLengthUpperBound(in_length, in_source, in_target);
    VELMO_ASSERT(in_offset <= upper);
    std::uint64_t wanted = upper - in_offset;
    if (RETRIEVE_ALL_DATA != in_maxSize)
        wanted = std::min<std::uint64_t>(wanted, static_cast<std::uint64_t>(in_maxSize));
    const std::size_t unit = EncodingInfo::GetNumBytesInCodeUnit(in_target);
    const std::size_t area = static_cast<std::size_t>(wanted) + unit;
    std::vector<std::uint8_t> work(std::max(area, (0 != in_offset) ? MIN_SKIP_BUFFER : area));
    std::uint8_t scratch[8] = {};

    std::size_t toSkip = in_offset;
    std::size_t kept = 0;
    while ((0 != toSkip) && converter->HasMoreToConvert())
    {
        const std::size_t size = std::min(work.size(), toSkip + unit);
        converter->SetTargetBuffer(work.data(), static_cast<std::int32_t>(size));
        const std::int32_t produced = std::max(0, converter->Convert(true));
        VELMO_ASSERT(static_cast<std::size_t>(produced) <= toSkip && "skipped <= toSkip");
        if (0 != produced)
        {
            toSkip -= static_cast<std::size_t>(produced);
            continue;
        }
        // The offset falls inside the next character: keep its bytes after the offset.
        VELMO_ASSERT(toSkip < ENCODINGINFO_MAX_BYTES_IN_CODEPOINT);
        const std::size_t tail = ConvertOneCharacter(*converter, toSkip, unit, scratch) - toSkip;
        // A piece shorter than the rest of that character ends inside it.
        kept = std::min(tail, static_cast<std::size_t>(wanted));
        CopyPiece(io_data, scratch, toSkip, kept);
        if (kept < tail)
            return true;
        std::copy(scratch + toSkip, scratch + toSkip + kept, work.begin());
        toSkip = 0;
    }

    converter->SetTargetBuffer(work.data() + kept, static_cast<std::int32_t>(area - kept));
    const std::size_t total = kept + static_cast<std::size_t>(std::max(0, converter->Convert(true)));
    const std::size_t room = ((static_cast<std::size_t>(wanted) - total) / unit) * unit;
    if ((0 == total) && (0 != room) && converter->HasMoreToConvert())
    {
        // The next character is longer than the piece: deliver its first code units, so that every call
        // moves on.
        const std::size_t length = ConvertOneCharacter(*converter, 0, unit, scratch);
        const std::size_t count = std::min(room, length);
        CopyPiece(io_data, scratch, 0, count);
        return (count < length) || converter->HasMoreToConvert();
    }
    CopyPiece(io_data, work.data(), 0, total);
    return converter->HasMoreToConvert();
}
} // namespace

void DSITypeUtilities::BinaryToHexString(const std::uint8_t* in_bytes, std::uint32_t in_count, char* out_text)
{
    VELMO_ASSERT(in_bytes);
    VELMO_ASSERT(out_text);
    for (std::uint32_t i = 0; i < in_count; ++i)
    {
        out_text[2 * i] = HEX_DIGITS[in_bytes[i] >> 4];
        out_text[2 * i + 1] = HEX_DIGITS[in_bytes[i] & 0x0F];
    }
}

void DSITypeUtilities::HexStringToBinary(const char* in_text, std::uint32_t in_count, std::uint8_t* out_bytes)
{
    VELMO_ASSERT(in_text);
    VELMO_ASSERT(out_bytes);
    if (0 != (in_count % 2))
        ThrowGeneralError(velmo_wstring(u"DSIHexToBinaryConversionOddLengthError"));
    for (std::uint32_t i = 0; i < in_count / 2; ++i)
        out_bytes[i] =
            static_cast<std::uint8_t>(HexToBinary(in_text[2 * i]) * 16 + HexToBinary(in_text[2 * i + 1]));
}

bool DSITypeUtilities::OutputVarBinaryData(const void* in_bytes, std::uint32_t in_length, SqlData* io_data,
                                           std::intptr_t in_offset, std::intptr_t in_maxSize)
{
    return OutputBinaryData(in_bytes, in_length, io_data, in_offset, in_maxSize);
}

bool DSITypeUtilities::OutputVarCharStringData(std::string_view in_string, SqlData* io_data,
                                               std::intptr_t in_offset, std::intptr_t in_maxSize)
{
    return OutputBinaryData(in_string.data(), static_cast<std::uint32_t>(in_string.size()), io_data,
                            in_offset, in_maxSize);
}

bool DSITypeUtilities::OutputWVarCharStringData(const velmo_wstring* in_string, SqlData* io_data,
                                                std::intptr_t in_offset, std::intptr_t in_maxSize)
{
    VELMO_ASSERT(io_data);
    if ((nullptr == in_string) || in_string->IsNull())
    {
        io_data->SetNull(true);
        return false;
    }
    return OutputConvertedStringData(in_string->GetConstBuffer(),
                                     static_cast<std::uint32_t>(in_string->GetLength()) * 2, ENC_UTF16_LE,
                                     io_data, in_offset, in_maxSize);
}

bool DSITypeUtilities::OutputConvertedStringData(const void* in_bytes, std::uint32_t in_length,
                                                 EncodingType in_sourceEncoding, SqlData* io_data,
                                                 std::intptr_t in_offset, std::intptr_t in_maxSize)
{
    VELMO_ASSERT(in_offset >= 0);
    VELMO_ASSERT((RETRIEVE_ALL_DATA == in_maxSize) || (in_maxSize >= 0));
    AssertOwnedTarget(io_data);
    VELMO_ASSERT(io_data->GetMetadata()->IsAnyCharacterType());
    if (nullptr == in_bytes)
    {
        io_data->SetNull(true);
        return false;
    }
    io_data->SetNull(false);

    const EncodingType target = io_data->GetMetadata()->GetEncoding();
    const std::size_t offset = static_cast<std::size_t>(in_offset);
    if (target == in_sourceEncoding)
    {
        VELMO_ASSERT(offset <= in_length);
        const std::size_t remaining = in_length - offset;
        if ((RETRIEVE_ALL_DATA == in_maxSize) || (remaining <= static_cast<std::size_t>(in_maxSize)))
        {
            CopyPiece(io_data, static_cast<const std::uint8_t*>(in_bytes), offset, remaining);
            return false;
        }
        // The piece ends on a code-unit boundary of the whole value.
        const std::size_t unit = EncodingInfo::GetNumBytesInCodeUnit(target);
        const std::size_t maxSize = static_cast<std::size_t>(in_maxSize);
        CopyPiece(io_data, static_cast<const std::uint8_t*>(in_bytes), offset,
                  maxSize - ((offset + maxSize) % unit));
        return true;
    }

    const std::uint64_t upper = GetConvertedLengthUpperBound(in_length, in_sourceEncoding, target);
    if ((0 == offset) &&
        ((RETRIEVE_ALL_DATA == in_maxSize) || (static_cast<std::uint64_t>(in_maxSize) >= upper)))
    {
        ConvertWhole(in_bytes, in_length, in_sourceEncoding, target, io_data);
        return false;
    }
    return ConvertPiece(in_bytes, in_length, in_sourceEncoding, target, io_data, offset, in_maxSize);
}
bool DSITypeUtilities::OutputIntegerData(std::int64_t in_value, Support::SqlData* io_data)
{
    io_data->SetNull(false);
    const auto put = [io_data](auto in_narrowed)
    { std::memcpy(io_data->GetBuffer(), &in_narrowed, sizeof(in_narrowed)); };
    switch (io_data->GetMetadata()->GetSqlType())
    {
    case SQL_BIT:
    case SQL_TINYINT:
        put(static_cast<std::int8_t>(in_value));
        break;
    case SQL_SMALLINT:
        put(static_cast<std::int16_t>(in_value));
        break;
    case SQL_INTEGER:
        put(static_cast<std::int32_t>(in_value));
        break;
    default:
        put(in_value);
        break;
    }
    return false;
}
} // namespace Velmo::DSI
