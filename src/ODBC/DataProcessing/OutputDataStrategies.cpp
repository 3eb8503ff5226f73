#include "ODBC/DataProcessing/OutputDataStrategies.h"

#include "DSI/DSIDriverSingleton.h"
#include "ODBC/DataProcessing/OutputDataAdaptors.h"
#include "ODBC/Descriptor/RowBinding.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/IWideStreamConverter.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/VeconvStreamConverter.h"
#include "Support/PlatformAbstraction/WideStreamConverterFactory.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/ISqlToCConverter.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Velmo::ODBC
{
using Support::AutoPtr;
using Support::EncodingInfo;
using Support::SqlData;

namespace
{
// The largest piece asked of the source and the most bytes read only to count a length (driver properties).
std::int32_t GetRetrieveChunkSize()
{
    return std::max<std::int32_t>(1, DSI::DSIDriverSingleton::GetMaximumRetrieveDataChunkSize());
}

std::int32_t GetRetrieveForLengthLimit()
{
    return DSI::DSIDriverSingleton::GetMaximumRetrieveDataForLength();
}

std::int32_t ClampToInt32(std::int64_t in_value)
{
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(in_value, 0, std::numeric_limits<std::int32_t>::max()));
}

// Code unit of SQL_C_WCHAR data: the driver manager's wide encoding.
std::uint8_t GetWideCodeUnitSize()
{
    return EncodingInfo::GetNumBytesInCodeUnit(Support::velmo_wstring::GetDriverManagerEncoding());
}

// The bytes of the text in_data[0, in_length) before the first character that begins there and ends past
// in_room bytes from in_data; in_length when there is none. UTF-8 and UTF-16 have characters of several code
// units; text that does not end inside a character is left as it is.
std::int64_t WholeCharactersWithin(const char* in_data, std::int64_t in_length, std::int64_t in_room,
                                   Support::EncodingType in_encoding)
{
    const auto byteAt = [&](std::int64_t in_i) { return static_cast<std::uint8_t>(in_data[in_i]); };
    if (Support::ENC_UTF8 == in_encoding)
    {
        // A character of up to four bytes that ends past the room begins within its last three bytes.
        for (std::int64_t i = std::max<std::int64_t>(0, std::min(in_length, in_room) - 3); i < in_length; ++i)
        {
            const std::uint8_t lead = byteAt(i);
            const std::int64_t size = (lead < 0x80)   ? 1
                                      : (lead < 0xC0) ? 0
                                      : (lead < 0xE0) ? 2
                                      : (lead < 0xF0) ? 3
                                                      : 4;
            if ((size > 0) && (i + size > in_room))
                return i;
        }
        return in_length;
    }
    const bool isLittleEndian = (Support::ENC_UTF16_LE == in_encoding);
    if ((isLittleEndian || (Support::ENC_UTF16_BE == in_encoding)) && (in_length >= 2))
    {
        // A high surrogate whose low one would end past the room.
        const std::int64_t i = (in_length - 2) / 2 * 2;
        const std::uint16_t unit = isLittleEndian
                                       ? static_cast<std::uint16_t>(byteAt(i) | (byteAt(i + 1) << 8))
                                       : static_cast<std::uint16_t>((byteAt(i) << 8) | byteAt(i + 1));
        if ((unit >= 0xD800) && (unit <= 0xDBFF) && (i + 4 > in_room))
            return i;
    }
    return in_length;
}
} // namespace

SQLLEN AddLengths(SQLLEN in_left, SQLLEN in_right) noexcept
{
    if ((in_left < 0) || (in_right < 0) || (in_left > std::numeric_limits<SQLLEN>::max() - in_right))
        return SQL_NO_TOTAL;
    return in_left + in_right;
}

// ---- OutputDataStrategy

OutputDataStrategy::OutputDataStrategy(VariableWidthCellConverter* in_converter,
                                       OutputDataAdaptor* in_adaptor, std::int16_t in_cType,
                                       bool in_isFullLength)
    : m_converter(in_converter), m_adaptor(in_adaptor), m_cType(in_cType), m_isFullLength(in_isFullLength)
{
    VELMO_ASSERT(m_adaptor);
}

OutputDataStrategy::~OutputDataStrategy() = default;

void OutputDataStrategy::Reset() {}

void OutputDataStrategy::ResetForNewValue()
{
    m_position = 0;
    m_delivered = 0;
    m_lastWritten = 0;
    m_hasMore = true;
    if (m_needsReset)
        Reset();
}

CellConversionResult OutputDataStrategy::ConvertWithinMaxLength(SQLLEN* io_length, SQLLEN* io_indicator)
{
    if (0 == m_maxLength)
        return Convert(io_length, io_indicator);
    const std::int64_t unit = (SQL_C_WCHAR == m_cType) ? GetWideCodeUnitSize() : 1;
    const std::int64_t terminator = (SQL_C_BINARY == m_cType) ? 0 : unit;
    const std::int64_t maxLength = static_cast<std::int64_t>(
        std::min<std::uint64_t>(m_maxLength, std::numeric_limits<std::int32_t>::max()));
    const std::int64_t allowed = std::max<std::int64_t>(0, maxLength - m_delivered) / unit * unit;
    const std::int64_t octetLength = GetTargetLength();
    // A buffer that takes what is allowed of the value: the limit, not the buffer, ends the value.
    const bool isLimited = octetLength >= allowed + terminator;
    auto* metadata = m_target->GetMetadata();
    const std::int32_t savedLength = metadata->GetOctetLength();
    if (isLimited)
        metadata->SetOctetLength(static_cast<std::int32_t>(allowed + terminator));
    m_lastWritten = 0;
    CellConversionResult result = CELL_CONVERTED;
    try
    {
        result = Convert(io_length, io_indicator);
    }
    catch (...)
    {
        metadata->SetOctetLength(savedLength);
        throw;
    }
    metadata->SetOctetLength(savedLength);
    if (CELL_TRUNCATED != result)
        return result;
    const std::int64_t whole =
        WholeCharactersWithin(GetTargetBuffer(), m_lastWritten, allowed, m_textEncoding);
    if (whole < m_lastWritten)
    {
        // The limit falls inside the character that begins here: the value ends before it.
        std::memset(GetTargetBuffer() + whole, 0, static_cast<std::size_t>(terminator));
        m_lastWritten = whole;
        m_delivered += whole;
        m_hasMore = false;
        StoreCell(io_length, static_cast<SQLLEN>(whole));
        return CELL_CONVERTED;
    }
    m_delivered += m_lastWritten;
    if (isLimited)
    {
        m_hasMore = false;
        StoreCell(io_length, static_cast<SQLLEN>(m_lastWritten));
        return CELL_CONVERTED;
    }
    // Cut by the buffer: the length is at most what the limit lets through.
    if (nullptr != io_length)
    {
        const SQLLEN length = LoadCell(io_length);
        if ((SQL_NO_TOTAL == length) || (length > allowed))
            StoreCell(io_length, static_cast<SQLLEN>(allowed));
    }
    return result;
}

CellConversionResult OutputDataStrategy::OnNullValue(SQLLEN* io_indicator)
{
    m_target->SetNull(true);
    if (nullptr == io_indicator)
        return CELL_NULL_WITHOUT_INDICATOR;
    StoreCell(io_indicator, SQL_NULL_DATA);
    m_hasMore = false;
    return CELL_CONVERTED;
}

template <class Write>
bool OutputDataStrategy::WriteWholeValue(std::int64_t in_terminator, const Write& in_write, SQLLEN* io_length,
                                         SQLLEN* io_indicator)
{
    // Whole code units before the terminator.
    const std::int64_t room = GetTargetLength() / in_terminator * in_terminator - in_terminator;
    std::string_view bytes;
    if ((0 != m_position) || (room < 0) || !m_adaptor->PeekWholeBytes(bytes))
        return false;
    char* const buffer = GetTargetBuffer();
    const std::int64_t written = in_write(bytes, buffer, room);
    if (written < 0)
        return false;
    std::memset(buffer + written, 0, static_cast<std::size_t>(in_terminator));
    m_adaptor->NoteWholeRetrieved();
    m_position = static_cast<std::int64_t>(bytes.size());
    m_hasMore = false;
    NoteWritten(written);
    StoreCell(io_indicator, 0);
    StoreCell(io_length, static_cast<SQLLEN>(written));
    return true;
}

bool OutputDataStrategy::TakesNothingOfAValue() const
{
    if ((SQL_C_CHAR != m_cType) && (SQL_C_WCHAR != m_cType))
        return false;
    // Room for less than a code unit and the terminator.
    return GetTargetLength() < 2 * ((SQL_C_WCHAR == m_cType) ? GetWideCodeUnitSize() : 1);
}

char* OutputDataStrategy::GetTargetBuffer() const
{
    VELMO_ASSERT(m_target);
    return static_cast<char*>(m_target->GetBufferAtOffset());
}

std::int64_t OutputDataStrategy::GetTargetLength() const
{
    VELMO_ASSERT(m_target);
    return std::max<std::int64_t>(0, m_target->GetMetadata()->GetOctetLength());
}

void OutputDataStrategy::ThrowInvalidSourceData()
{
    ThrowODBCInternalException(ODBCInternalException(velmo_wstring(OdbcErrInvalidSrcData)));
}

SQLLEN OutputDataStrategy::CountRemainingLength()
{
    if (m_adaptor->GetRemainingLength() >= 0)
        return m_adaptor->GetRemainingLength();
    if (!m_isFullLength)
        return SQL_NO_TOTAL;

    const std::int32_t chunkSize = GetRetrieveChunkSize();
    std::int64_t allowed = GetRetrieveForLengthLimit();
    SQLLEN counted = 0;
    while (allowed > 0)
    {
        const std::int32_t asked = static_cast<std::int32_t>(std::min<std::int64_t>(chunkSize, allowed));
        const SqlData* piece = m_adaptor->GetData(m_position, asked);
        VELMO_ASSERT(!piece->IsNull());
        const std::int64_t length = piece->GetLength();
        VELMO_ASSERT(length <= asked);
        if ((0 == length) && m_adaptor->DataRemaining())
            ThrowInvalidSourceData();
        m_position += length;
        allowed -= length;
        counted = AddLengths(counted, static_cast<SQLLEN>(length));
        if (m_adaptor->GetRemainingLength() >= 0)
            return AddLengths(counted, m_adaptor->GetRemainingLength());
    }
    return SQL_NO_TOTAL;
}

// ---- OutputDataCopyStrategy

template <int N>
OutputDataCopyStrategy<N>::OutputDataCopyStrategy(VariableWidthCellConverter* in_converter,
                                                  OutputDataAdaptor* in_adaptor, std::int16_t in_cType,
                                                  bool in_isFullLength)
    : OutputDataStrategy(in_converter, in_adaptor, in_cType, in_isFullLength)
{
    // Copied text is in the source's encoding.
    if ((SQL_C_CHAR == in_cType) || (SQL_C_WCHAR == in_cType))
        m_textEncoding = in_adaptor->GetSourceMetadata()->GetEncoding();
}

template <int N> OutputDataCopyStrategy<N>::~OutputDataCopyStrategy() = default;

template <int N> void OutputDataCopyStrategy<N>::Reset()
{
    m_leftover = 0;
    m_isMoreInSource = true;
}

template <int N>
CellConversionResult OutputDataCopyStrategy<N>::Convert(SQLLEN* io_length, SQLLEN* io_indicator)
{
    std::int64_t room = (GetTargetLength() / N) * N;
    char* const target = GetTargetBuffer();
    std::int64_t copied = 0;

    if (room <= N)
    {
        // No room for a code unit and its terminator: the first piece is only fetched, to learn whether the
        // value is NULL and to keep it for the next call.
        if (0 == m_position)
        {
            const SqlData* piece = m_adaptor->GetData(0, N);
            m_isMoreInSource = m_adaptor->DataRemaining();
            if (piece->IsNull())
                return OnNullPiece(io_indicator);
            if (0 != piece->GetLength())
            {
                m_leftover = piece->GetLength();
                m_position = piece->GetLength();
            }
        }
        m_hasMore = (m_leftover > 0) || m_isMoreInSource;
        if (N == room)
            std::memset(target, 0, N);
        SetLengthAndIndicatorPointers(io_length, io_indicator, 0);
        // An empty value fits a buffer that holds just the terminator: nothing was cut.
        return (m_hasMore || (N != room)) ? CELL_TRUNCATED : CELL_CONVERTED;
    }

    room -= N;
    // A new value whose bytes the result shows as they stand and that fits: copied at once, as the pieces
    // would deliver it.
    const auto copyWhole = [](std::string_view in_bytes, char* out_buffer,
                              std::int64_t in_room) -> std::int64_t
    {
        const auto size = static_cast<std::int64_t>(in_bytes.size());
        if (size > in_room)
            return -1;
        if (0 != size)
            std::memcpy(out_buffer, in_bytes.data(), in_bytes.size());
        return size;
    };
    if ((0 == m_leftover) && m_isMoreInSource && WriteWholeValue(N, copyWhole, io_length, io_indicator))
    {
        m_isMoreInSource = false;
        return CELL_CONVERTED;
    }
    if (m_leftover > 0)
    {
        const SqlData* last = m_adaptor->GetSqlData();
        const std::int64_t count = std::min(room, m_leftover);
        const char* source = static_cast<const char*>(last->GetBuffer()) + last->GetLength() - m_leftover;
        std::memcpy(target, source, static_cast<std::size_t>(count));
        copied = count;
        room -= count;
        m_leftover -= count;
        m_hasMore = m_isMoreInSource || (m_leftover > 0);
    }
    while ((room > 0) && m_isMoreInSource)
    {
        const SqlData* piece = m_adaptor->GetData(m_position, (room < 17) ? 16 : ClampToInt32(room));
        if (piece->IsNull())
        {
            if (0 == m_position)
                return OnNullPiece(io_indicator);
            VELMO_TRACE(1, "%s", "DSII returned NULL data _after_ initial retrieval.");
            ThrowInvalidSourceData();
        }
        std::int64_t count = piece->GetLength();
        m_position += count;
        m_isMoreInSource = m_adaptor->DataRemaining();
        if ((0 == count) && m_isMoreInSource)
        {
            VELMO_TRACE(1, "DSII returned no data, and claimed there was more. MaxSize=%lld",
                        static_cast<long long>(room));
            ThrowInvalidSourceData();
        }
        if (count > room)
        {
            m_leftover = count - room;
            count = room;
        }
        m_hasMore = m_isMoreInSource || (m_leftover > 0);
        std::memcpy(target + copied, piece->GetBuffer(), static_cast<std::size_t>(count));
        copied += count;
        room -= count;
    }
    std::memset(target + copied, 0, N);
    NoteWritten(copied);
    SetLengthAndIndicatorPointers(io_length, io_indicator, copied);
    return m_hasMore ? CELL_TRUNCATED : CELL_CONVERTED;
}

template <int N> CellConversionResult OutputDataCopyStrategy<N>::OnNullPiece(SQLLEN* io_indicator)
{
    const CellConversionResult result = OnNullValue(io_indicator);
    if (CELL_NULL_WITHOUT_INDICATOR != result)
        m_isMoreInSource = false;
    return result;
}

template <int N>
void OutputDataCopyStrategy<N>::SetLengthAndIndicatorPointers(SQLLEN* io_length, SQLLEN* io_indicator,
                                                              std::int64_t in_copied)
{
    StoreCell(io_indicator, 0);
    if (nullptr == io_length)
        return;
    SQLLEN length = static_cast<SQLLEN>(in_copied);
    if (m_hasMore)
    {
        length = AddLengths(length, static_cast<SQLLEN>(m_leftover));
        if (m_isMoreInSource)
            length = AddLengths(length, CountRemainingLength());
    }
    StoreCell(io_length, length);
}

template class OutputDataCopyStrategy<1>;
template class OutputDataCopyStrategy<2>;
template class OutputDataCopyStrategy<4>;

AutoPtr<OutputDataStrategy> CreateNewOutputDataCopyStrategy(VariableWidthCellConverter* in_converter,
                                                            OutputDataAdaptor* in_adaptor,
                                                            std::int16_t in_cType, bool in_isFullLength)
{
    const std::uint8_t codeUnitSize = (SQL_C_WCHAR == in_cType) ? GetWideCodeUnitSize() : 1;
    switch (codeUnitSize)
    {
    case 1:
        return AutoPtr<OutputDataStrategy>(
            new OutputDataCopyStrategy<1>(in_converter, in_adaptor, in_cType, in_isFullLength));
    case 2:
        return AutoPtr<OutputDataStrategy>(
            new OutputDataCopyStrategy<2>(in_converter, in_adaptor, in_cType, in_isFullLength));
    case 4:
        return AutoPtr<OutputDataStrategy>(
            new OutputDataCopyStrategy<4>(in_converter, in_adaptor, in_cType, in_isFullLength));
    default:
        ThrowODBCInternalException(
            ODBCInternalException(velmo_wstring(OdbcErrUnsupportedCodeUnitSize),
                                  {Support::NumberConverter::ConvertUInt32ToWString(codeUnitSize)}));
    }
}

// ---- OutputDataWStreamStrategy

OutputDataWStreamStrategy::OutputDataWStreamStrategy(VariableWidthCellConverter* in_converter,
                                                     OutputDataAdaptor* in_adaptor, std::int16_t in_cType,
                                                     bool in_isFullLength,
                                                     Support::EncodingType in_sourceEncoding,
                                                     Support::EncodingType in_targetEncoding)
    : OutputDataStrategy(in_converter, in_adaptor, in_cType, in_isFullLength),
      m_chunkSize(GetRetrieveChunkSize()), m_sourceEncoding(in_sourceEncoding),
      m_targetEncoding(in_targetEncoding)
{
    Support::Platform* platform = Support::Platform::GetPlatform();
    VELMO_ASSERT(platform && platform->GetStreamConverterFactory());
    const bool isTerminated = (SQL_C_CHAR == in_cType) || (SQL_C_WCHAR == in_cType);
    if (isTerminated)
        m_textEncoding = in_targetEncoding;
    m_transcoder.Reset(platform->GetStreamConverterFactory()->CreateConverter(
        in_sourceEncoding, in_targetEncoding, isTerminated));
    // The straight path writes a terminator: text targets only.
    if (isTerminated)
        m_wholeKernel =
            platform->GetStreamConverterFactory()->GetWholeTextKernel(in_sourceEncoding, in_targetEncoding);
    m_targetUnit = EncodingInfo::GetNumBytesInCodeUnit(in_targetEncoding);
}

OutputDataWStreamStrategy::~OutputDataWStreamStrategy() = default;

void OutputDataWStreamStrategy::Reset()
{
    m_transcoder->Reset();
    m_pending.clear();
}

std::int32_t OutputDataWStreamStrategy::Fill(bool& io_isFinal, bool& out_isFull, bool& out_isNull)
{
    out_isFull = false;
    out_isNull = false;
    for (;;)
    {
        if (!io_isFinal && !m_transcoder->HasMoreToConvert())
        {
            // The transcoder wants input.
            if (!m_adaptor->DataRemaining())
            {
                io_isFinal = true;
                continue;
            }
            const SqlData* piece = m_adaptor->GetData(m_position, m_chunkSize);
            if (piece->IsNull())
            {
                if (0 == m_position)
                {
                    out_isNull = true;
                    return 0;
                }
                ThrowInvalidSourceData();
            }
            if ((0 == piece->GetLength()) && m_adaptor->DataRemaining())
                ThrowInvalidSourceData();
            m_position += piece->GetLength();
            m_transcoder->SetSourceBuffer(piece->GetBuffer(), static_cast<std::int32_t>(piece->GetLength()));
            continue;
        }
        const std::int32_t written = m_transcoder->Convert(io_isFinal);
        if (written < 0)
            continue;
        if (m_adaptor->DataRemaining() || m_transcoder->HasMoreToConvert())
        {
            out_isFull = true;
            return written;
        }
        if (!io_isFinal)
        {
            io_isFinal = true;
            continue;
        }
        return written;
    }
}

std::int64_t OutputDataWStreamStrategy::DeliverPending(char* out_buffer, std::int64_t in_length)
{
    const std::int64_t unit = (SQL_C_WCHAR == m_cType) ? GetWideCodeUnitSize() : 1;
    const std::int64_t terminator = (SQL_C_BINARY == m_cType) ? 0 : unit;
    const std::int64_t room = std::max<std::int64_t>(0, in_length - terminator) / unit * unit;
    const std::int64_t count = std::min<std::int64_t>(room, static_cast<std::int64_t>(m_pending.size()));
    if (0 != count)
        std::memcpy(out_buffer, m_pending.data(), static_cast<std::size_t>(count));
    m_pending.erase(m_pending.begin(), m_pending.begin() + count);
    if (in_length - count >= terminator)
        std::memset(out_buffer + count, 0, static_cast<std::size_t>(terminator));
    return count;
}

CellConversionResult OutputDataWStreamStrategy::Convert(SQLLEN* io_length, SQLLEN* io_indicator)
{
    // A new value that fits whole: transcoded straight from the source by the transcoder's kernel.
    if ((nullptr != m_wholeKernel) && m_pending.empty())
    {
        const auto transcodeWhole = [this](std::string_view in_bytes, char* out_buffer, std::int64_t in_room)
        {
            return Support::VeconvStreamConverter::ConvertWhole(m_wholeKernel, in_bytes.data(),
                                                                in_bytes.size(), out_buffer,
                                                                static_cast<std::size_t>(in_room));
        };
        if (WriteWholeValue(m_targetUnit, transcodeWhole, io_length, io_indicator))
            return CELL_CONVERTED;
    }
    StoreCell(io_indicator, 0);
    char* const buffer = GetTargetBuffer();
    const std::int64_t length = GetTargetLength();
    // The rest of a character split by the last call comes first.
    std::int64_t delivered = 0;
    if (!m_pending.empty())
    {
        delivered = DeliverPending(buffer, length);
        NoteWritten(delivered);
        if (!m_pending.empty())
        {
            StoreCell(io_length, SQL_NO_TOTAL);
            return CELL_TRUNCATED;
        }
    }
    m_transcoder->SetTargetBuffer(buffer + delivered, ClampToInt32(length - delivered));
    bool isFinal = false;
    bool isFull = false;
    bool isNull = false;
    std::int32_t written = Fill(isFinal, isFull, isNull);
    if (isNull)
        return OnNullValue(io_indicator);
    NoteWritten(delivered + std::max<std::int32_t>(written, 0));
    if (!isFull)
    {
        m_hasMore = false;
        StoreCell(io_length, AddLengths(static_cast<SQLLEN>(delivered), written));
        return CELL_CONVERTED;
    }
    if ((0 == written) && (0 == delivered) && !m_isFullLength && (length > 0))
    {
        // The buffer cannot take the next whole character: SQLGetData hands it out in parts, as the copy
        // strategy does, so that a read in parts always moves on.
        char scratch[16];
        m_transcoder->SetTargetBuffer(scratch, static_cast<std::int32_t>(sizeof(scratch)));
        written = Fill(isFinal, isFull, isNull);
        m_pending.assign(scratch, scratch + std::max<std::int32_t>(written, 0));
        NoteWritten(DeliverPending(buffer, length));
        StoreCell(io_length, SQL_NO_TOTAL);
        return CELL_TRUNCATED;
    }
    const std::int64_t used = delivered + std::max<std::int32_t>(written, 0);
    const std::int64_t unit = GetWideCodeUnitSize();
    if ((SQL_C_WCHAR == m_cType) && !m_isFullLength && (length - used >= 2 * unit))
    {
        // A code unit still fits before the terminator, but the next character, a surrogate pair, does not:
        // its high surrogate ends this piece and the low one starts the next, so that the piece fills the
        // buffer less the terminator, as ODBC has it and clients such as pyodbc take it.
        char scratch[16];
        m_transcoder->SetTargetBuffer(scratch, static_cast<std::int32_t>(sizeof(scratch)));
        written = Fill(isFinal, isFull, isNull);
        if (isNull)
            ThrowInvalidSourceData();
        m_pending.assign(scratch, scratch + std::max<std::int32_t>(written, 0));
        const std::int64_t total = used + DeliverPending(buffer + used, length - used);
        NoteWritten(total);
        if (m_pending.empty() && !isFull)
        {
            m_hasMore = false;
            StoreCell(io_length, static_cast<SQLLEN>(total));
            return CELL_CONVERTED;
        }
        StoreCell(io_length, SQL_NO_TOTAL);
        return CELL_TRUNCATED;
    }
    // The buffer is full.
    StoreCell(io_length, AddLengths(static_cast<SQLLEN>(delivered), CalculateLengthToEnd(written)));
    return CELL_TRUNCATED;
}

SQLLEN OutputDataWStreamStrategy::CalculateLengthToEnd(std::int32_t in_written)
{
    if (!m_isFullLength)
        return SQL_NO_TOTAL;
    const std::int32_t limit = GetRetrieveForLengthLimit();
    if (limit < 1)
        return in_written;

    char scratch[8096];
    SQLLEN total = in_written;
    std::int64_t read = 0;
    m_transcoder->SetTargetBuffer(scratch, static_cast<std::int32_t>(sizeof(scratch)));
    for (;;)
    {
        if (m_transcoder->HasMoreToConvert())
        {
            const std::int32_t written = m_transcoder->Convert(false);
            if (written >= 0)
            {
                total = AddLengths(total, written);
                m_transcoder->SetTargetBuffer(scratch, static_cast<std::int32_t>(sizeof(scratch)));
                continue;
            }
        }
        if (!m_adaptor->DataRemaining())
            break;
        // The limit is reached before the end of the value: its length is not known.
        if (read >= limit)
            return SQL_NO_TOTAL;
        const std::int32_t asked =
            static_cast<std::int32_t>(std::min<std::int64_t>(m_chunkSize, limit - read));
        const SqlData* piece = m_adaptor->GetData(m_position + read, asked);
        if (piece->IsNull() || ((0 == piece->GetLength()) && m_adaptor->DataRemaining()))
            ThrowInvalidSourceData();
        read += piece->GetLength();
        m_transcoder->SetSourceBuffer(piece->GetBuffer(), static_cast<std::int32_t>(piece->GetLength()));
    }
    do
    {
        total = AddLengths(total, m_transcoder->Convert(true));
        m_transcoder->SetTargetBuffer(scratch, static_cast<std::int32_t>(sizeof(scratch)));
    } while (m_transcoder->HasMoreToConvert());
    return total;
}

// ---- OutputDataAnsiBinaryStrategy

OutputDataAnsiBinaryStrategy::OutputDataAnsiBinaryStrategy(
    VariableWidthCellConverter* in_converter, OutputDataAdaptor* in_adaptor, std::int16_t in_cType,
    bool in_isFullLength, Support::SqlConverterFactory* in_converterFactory,
    Support::SqlCTypeMetadataFactory* in_cTypeMetadataFactory, DiagManager* in_diagManager)
    : OutputDataStrategy(in_converter, in_adaptor, in_cType, in_isFullLength),
      m_converterFactory(in_converterFactory),
      m_pieceTarget(new Support::SqlCData(in_cTypeMetadataFactory, in_cType)),
      m_isExpanding(((SQL_C_CHAR == in_cType) || (SQL_C_WCHAR == in_cType)) &&
                    in_adaptor->GetSourceMetadata()->IsBinaryType()),
      m_diagManager(in_diagManager)
{
    VELMO_ASSERT(m_converterFactory);
    VELMO_ASSERT(m_diagManager);
}

OutputDataAnsiBinaryStrategy::~OutputDataAnsiBinaryStrategy() = default;

void OutputDataAnsiBinaryStrategy::Reset()
{
    m_pendingSize = 0;
}

std::int64_t OutputDataAnsiBinaryStrategy::ConvertPiece(SqlData& in_piece, char* out_window,
                                                        std::int64_t in_length)
{
    Support::SqlCData& target = *m_target;
    const Support::SqlCTypeMetadata* targetMetadata = target.GetMetadata();
    const std::int64_t elementSize =
        targetMetadata->IsFixedLength() ? targetMetadata->GetFixedSize() : targetMetadata->GetOctetLength();
    if (m_valueConverter.IsNull() || (elementSize != m_converterElementSize))
    {
        m_valueConverter = m_converterFactory->CreateNewSqlToCConverter(in_piece, target, m_diagManager);
        m_converterElementSize = elementSize;
    }
    m_pieceTarget->SetBuffer(out_window);
    m_pieceTarget->SetOffset(0);
    m_pieceTarget->GetMetadata()->SetOctetLength(static_cast<std::int32_t>(in_length));
    // A piece is asked for what fits the window; one cut anyway (a window without room for a terminator)
    // leaves data in the source, which Convert reports as the cell's truncation: the converter's result
    // adds nothing.
    static_cast<void>(m_valueConverter->Convert(in_piece, *m_pieceTarget));
    return std::max<std::int64_t>(0, m_pieceTarget->GetOutputLength());
}

std::int64_t OutputDataAnsiBinaryStrategy::DeliverPendingDigit(char* out_buffer, std::int64_t in_length,
                                                               std::int64_t in_codeUnit)
{
    if (0 == m_pendingSize)
        return 0;
    if (in_length < 2 * in_codeUnit)
    {
        // Room for the terminator at most: the digit waits for a larger buffer.
        if (in_length >= in_codeUnit)
            std::memset(out_buffer, 0, static_cast<std::size_t>(in_codeUnit));
        return 0;
    }
    const std::int64_t size = m_pendingSize;
    std::memcpy(out_buffer, m_pendingDigit, static_cast<std::size_t>(size));
    std::memset(out_buffer + size, 0, static_cast<std::size_t>(in_codeUnit));
    m_pendingSize = 0;
    return size;
}

std::int64_t OutputDataAnsiBinaryStrategy::SplitNextByte(char* out_buffer, std::int64_t in_codeUnit)
{
    SqlData* piece = m_adaptor->GetData(m_position, 1);
    if (piece->IsNull() || (1 != piece->GetLength()))
        ThrowInvalidSourceData();
    // Both digits and a terminator, in code units of up to four bytes.
    char pair[3 * sizeof(m_pendingDigit)];
    ConvertPiece(*piece, pair, 3 * in_codeUnit);
    ++m_position;
    std::memcpy(out_buffer, pair, static_cast<std::size_t>(in_codeUnit));
    std::memset(out_buffer + in_codeUnit, 0, static_cast<std::size_t>(in_codeUnit));
    std::memcpy(m_pendingDigit, pair + in_codeUnit, static_cast<std::size_t>(in_codeUnit));
    m_pendingSize = in_codeUnit;
    return in_codeUnit;
}

CellConversionResult OutputDataAnsiBinaryStrategy::Convert(SQLLEN* io_length, SQLLEN* io_indicator)
{
    const std::int64_t octetLength = GetTargetLength();
    const std::int64_t codeUnit = (SQL_C_WCHAR == m_cType) ? GetWideCodeUnitSize() : 1;
    const std::int64_t expansion = m_isExpanding ? 2 * codeUnit : 1;

    Support::SqlCData& target = *m_target;
    if (m_pieceTarget->GetMetadata()->GetCType() != target.GetMetadata()->GetCType())
        m_pieceTarget->SetCType(target.GetMetadata()->GetCType());
    m_pieceTarget->SetOutputLength(0);

    char* const buffer = GetTargetBuffer();
    std::int64_t written = DeliverPendingDigit(buffer, octetLength, codeUnit);
    // Source bytes that fit after it, a terminator kept for text.
    const std::int64_t room = octetLength - written;
    std::int64_t wanted = room;
    if (SQL_C_CHAR == m_cType)
        wanted = ((room > 0) ? room - 1 : room) / 2;
    else if (SQL_C_WCHAR == m_cType)
        wanted = ((room > codeUnit) ? room - codeUnit : 0) / (2 * codeUnit);

    std::int64_t taken = 0;
    do
    {
        const std::int32_t asked =
            static_cast<std::int32_t>(std::min<std::int64_t>(wanted - taken, GetRetrieveChunkSize()));
        SqlData* piece = m_adaptor->GetData(m_position, asked);
        if (piece->IsNull())
        {
            if (0 == m_position)
                return OnNullValue(io_indicator);
            ThrowInvalidSourceData();
        }
        const std::int64_t converted = ConvertPiece(*piece, buffer + written, octetLength - written);
        written += converted;
        m_position += converted / expansion;
        taken += converted / expansion;
        m_hasMore = m_adaptor->DataRemaining();
    } while (m_hasMore && (taken < wanted));
    // SQLGetData hands out a byte's digits over two calls when only one fits with the terminator, so that a
    // read in parts fills each buffer and always moves on (a bound column shows whole bytes only).
    if (m_isExpanding && !m_isFullLength && m_adaptor->DataRemaining() &&
        (octetLength - written >= 2 * codeUnit))
        written += SplitNextByte(buffer + written, codeUnit);
    m_hasMore = m_adaptor->DataRemaining() || (0 != m_pendingSize);

    target.SetOutputLength(written);
    NoteWritten(written);
    StoreCell(io_indicator, 0);
    if (!m_hasMore)
    {
        StoreCell(io_length, static_cast<SQLLEN>(written));
        // Text ends with its terminator: a buffer without room for it cuts even an empty value.
        const bool isTerminated = (SQL_C_CHAR == m_cType) || (SQL_C_WCHAR == m_cType);
        return (isTerminated && (octetLength - written < codeUnit)) ? CELL_TRUNCATED : CELL_CONVERTED;
    }
    if (nullptr != io_length)
    {
        const SQLLEN remaining = m_adaptor->DataRemaining() ? CountRemainingLength() : 0;
        StoreCell(io_length, (remaining < 0)
                                 ? SQL_NO_TOTAL
                                 : AddLengths(static_cast<SQLLEN>(written + m_pendingSize),
                                              (remaining > std::numeric_limits<SQLLEN>::max() / expansion)
                                                  ? SQL_NO_TOTAL
                                                  : remaining * expansion));
    }
    return CELL_TRUNCATED;
}
} // namespace Velmo::ODBC
