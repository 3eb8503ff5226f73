#pragma once
// How a variable-width cell converter writes one character, wide-character or binary value into an
// application buffer, in as many calls as the buffer needs:
// - OutputDataCopyStrategy<N>: the value is already in the buffer's encoding (code units of N bytes) and is
//   copied, a terminator of one code unit after it;
// - OutputDataWStreamStrategy: the value is transcoded on the way (whole characters per call; SQLGetData
//   with a buffer too short for the next character gets it in parts);
// - OutputDataAnsiBinaryStrategy: a single-value converter writes it (bytes as bytes, or bytes as two
//   hexadecimal characters each).
// Convert answers a CellConversionResult; the length and indicator cells receive the ODBC values.

#include "DSI/Client/CellOutcome.h"
#include "ODBC/ODBCHeaders.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/EncodingType.h"
#include "Tools/veconv.h"

#include <cstdint>
#include <vector>

namespace Velmo::Support
{
class ISqlToCConverter;
class IWideStreamConverter;
class SqlCData;
class SqlCTypeMetadataFactory;
class SqlConverterFactory;
class SqlData;
} // namespace Velmo::Support

namespace Velmo::ODBC
{
class DiagManager;
class OutputDataAdaptor;
class VariableWidthCellConverter;

// The outcome of writing one cell, shared with the column-wise path (DSI/Client/CellOutcome.h).
using DSI::CELL_CONVERTED;
using DSI::CELL_CONVERTED_WITH_INFO;
using DSI::CELL_NULL_WITHOUT_INDICATOR;
using DSI::CELL_TRUNCATED;
using DSI::CellConversionResult;

// The sum of two lengths, or SQL_NO_TOTAL when either is SQL_NO_TOTAL (or negative) or the sum overflows.
SQLLEN AddLengths(SQLLEN in_left, SQLLEN in_right) noexcept;

class OutputDataStrategy
{
  public:
    virtual ~OutputDataStrategy();

    OutputDataStrategy(const OutputDataStrategy&) = delete;
    OutputDataStrategy& operator=(const OutputDataStrategy&) = delete;

    // Writes the next part of the value into the target at its current octet length; either cell may be
    // null, and both may be the same cell.
    virtual CellConversionResult Convert(SQLLEN* io_length, SQLLEN* io_indicator) = 0;

    // Convert under the statement's SQL_ATTR_MAX_LENGTH (SetMaxLength): the value counts as ending after that
    // many bytes of the target's data (whole code units and characters), with no truncation for the cut. Text
    // ends before a character that would end past the limit (the length is that of the text delivered); a
    // piece that goes on may still end inside a character (SQLGetData in parts).
    CellConversionResult ConvertWithinMaxLength(SQLLEN* io_length, SQLLEN* io_indicator);
    // The most bytes of a value delivered; 0 for all of it.
    void SetMaxLength(std::uint64_t in_maxLength) noexcept { m_maxLength = in_maxLength; }

    // Clears the strategy's own state of a value.
    virtual void Reset();

    // Before a new value: from the first byte again.
    void ResetForNewValue();

    void SetTarget(Support::SqlCData* in_target) noexcept { m_target = in_target; }
    Support::SqlCData* GetTarget() const noexcept { return m_target; }
    std::int16_t GetCType() const noexcept { return m_cType; }
    // Whether data of this value remains for a later call.
    bool HasMore() const noexcept { return m_hasMore; }
    // Whether the whole length of a cut value is counted (bound columns) instead of SQL_NO_TOTAL.
    bool IsFullLength() const noexcept { return m_isFullLength; }
    // Whether the target is text whose buffer takes nothing of a value besides its terminator: not one code
    // unit of text.
    bool TakesNothingOfAValue() const;
    void SetFullLength(bool in_isFullLength) noexcept { m_isFullLength = in_isFullLength; }

  protected:
    OutputDataStrategy(VariableWidthCellConverter* in_converter, OutputDataAdaptor* in_adaptor,
                       std::int16_t in_cType, bool in_isFullLength);

    // The bytes of data (no terminator) the last Convert wrote into the buffer.
    void NoteWritten(std::int64_t in_written) noexcept { m_lastWritten = in_written; }

    // A NULL value: marks the target, and writes SQL_NULL_DATA to the indicator when there is one (then
    // nothing of the value remains).
    CellConversionResult OnNullValue(SQLLEN* io_indicator);

    // A new value that the source shows whole as the bytes its pieces would carry (PeekWholeBytes), written
    // in one step when it fits the buffer before a terminator of in_terminator bytes: in_write(bytes, buffer,
    // room) answers the bytes of data it wrote, or -1 when the value does not fit (the pieces then take it
    // from its start). True when the value was written: terminated, taken whole from the source, its
    // indicator 0 and its length stored.
    template <class Write>
    bool WriteWholeValue(std::int64_t in_terminator, const Write& in_write, SQLLEN* io_length,
                         SQLLEN* io_indicator);

    // The application's buffer at its offset and its octet length (never negative).
    char* GetTargetBuffer() const;
    std::int64_t GetTargetLength() const;

    // The bytes after the position: the adaptor's remainder when it knows it; otherwise, with full length,
    // read and counted from the position on in chunks (consumed) up to the driver's limit for length
    // counting, SQL_NO_TOTAL when the limit is reached first; without full length SQL_NO_TOTAL.
    SQLLEN CountRemainingLength();

    // A NULL piece after the first one, or an empty piece while the source claims more: "InvalidSrcData".
    [[noreturn]] static void ThrowInvalidSourceData();

    VariableWidthCellConverter* m_converter;
    OutputDataAdaptor* m_adaptor;
    // The encoding of the text the strategy writes into SQL_C_CHAR and SQL_C_WCHAR, for the cut at the
    // maximum length; ENC_INVALID for bytes and hexadecimal digits.
    Support::EncodingType m_textEncoding = Support::ENC_INVALID;
    Support::SqlCData* m_target = nullptr;
    std::int16_t m_cType;
    // Bytes of the value taken from the source so far.
    std::int64_t m_position = 0;
    bool m_hasMore = true;
    bool m_needsReset = true;
    bool m_isFullLength;

  private:
    std::uint64_t m_maxLength = 0;
    // Bytes of the value delivered so far, and by the last Convert.
    std::int64_t m_delivered = 0;
    std::int64_t m_lastWritten = 0;
};

// Values already in the target's encoding, whose code units are N bytes (1, 2 or 4).
template <int N> class OutputDataCopyStrategy : public OutputDataStrategy
{
  public:
    OutputDataCopyStrategy(VariableWidthCellConverter* in_converter, OutputDataAdaptor* in_adaptor,
                           std::int16_t in_cType, bool in_isFullLength);
    ~OutputDataCopyStrategy() override;

    CellConversionResult Convert(SQLLEN* io_length, SQLLEN* io_indicator) override;
    void Reset() override;

  private:
    // The first piece is NULL: OnNullValue, and nothing remains in the source unless there is no indicator.
    CellConversionResult OnNullPiece(SQLLEN* io_indicator);
    // Indicator 0, and the length: the bytes copied, plus what remains when more does.
    void SetLengthAndIndicatorPointers(SQLLEN* io_length, SQLLEN* io_indicator, std::int64_t in_copied);

    // Bytes of the adaptor's last piece that did not fit the previous buffer.
    std::int64_t m_leftover = 0;
    bool m_isMoreInSource = true;
};

extern template class OutputDataCopyStrategy<1>;
extern template class OutputDataCopyStrategy<2>;
extern template class OutputDataCopyStrategy<4>;

// The copy strategy for the C type's code unit (1 for SQL_C_CHAR; for SQL_C_WCHAR that of the driver
// manager's wide encoding); another size throws ODBCInternalException "UnsupportedCodeUnitSize".
Support::AutoPtr<OutputDataStrategy> CreateNewOutputDataCopyStrategy(VariableWidthCellConverter* in_converter,
                                                                     OutputDataAdaptor* in_adaptor,
                                                                     std::int16_t in_cType,
                                                                     bool in_isFullLength);

// Text transcoded from the source's encoding into the target's, in chunks of the driver's retrieval size.
class OutputDataWStreamStrategy : public OutputDataStrategy
{
  public:
    // The transcoder terminates the text for SQL_C_CHAR and SQL_C_WCHAR, not for SQL_C_BINARY.
    OutputDataWStreamStrategy(VariableWidthCellConverter* in_converter, OutputDataAdaptor* in_adaptor,
                              std::int16_t in_cType, bool in_isFullLength,
                              Support::EncodingType in_sourceEncoding,
                              Support::EncodingType in_targetEncoding);
    ~OutputDataWStreamStrategy() override;

    CellConversionResult Convert(SQLLEN* io_length, SQLLEN* io_indicator) override;
    // Drops what the transcoder holds of the previous value.
    void Reset() override;

  private:
    // Transcodes into the transcoder's target, feeding it from the source: the bytes written (no terminator
    // counted). out_isFull: the target is full and more remains; out_isNull: the value is NULL.
    std::int32_t Fill(bool& io_isFinal, bool& out_isFull, bool& out_isNull);
    // Copies what fits of the pending bytes (whole code units) and a terminator into the buffer (only the
    // terminator when not one fits). The number of bytes copied.
    std::int64_t DeliverPending(char* out_buffer, std::int64_t in_length);

    // The length to report when the buffer is full after in_written bytes: with full length the rest is
    // transcoded into scratch space and counted (SQL_NO_TOTAL when the driver's limit for length counting is
    // reached first); without it SQL_NO_TOTAL.
    SQLLEN CalculateLengthToEnd(std::int32_t in_written);

    std::int32_t m_chunkSize;
    // The transcoder's kernel, for a value that fits whole (WideStreamConverterFactory::GetWholeTextKernel).
    Velmo::veconv_fn m_wholeKernel = nullptr;
    // The target's code unit, the size of the terminator.
    std::int64_t m_targetUnit = 1;
    Support::EncodingType m_sourceEncoding;
    Support::EncodingType m_targetEncoding;
    Support::AutoPtr<Support::IWideStreamConverter> m_transcoder;
    // The bytes of a character SQLGetData hands out over several calls, not yet delivered.
    std::vector<char> m_pending;
};

// Values written by a single-value converter, piece by piece: character or binary values into
// SQL_C_BINARY, and binary values into SQL_C_CHAR or SQL_C_WCHAR as hexadecimal text. Read with SQLGetData
// in parts, hexadecimal text fills the buffer to the last character: a byte whose first digit ends one call
// has its second digit begin the next, so that a buffer of one character and the terminator moves on by a
// digit per call.
class OutputDataAnsiBinaryStrategy : public OutputDataStrategy
{
  public:
    OutputDataAnsiBinaryStrategy(VariableWidthCellConverter* in_converter, OutputDataAdaptor* in_adaptor,
                                 std::int16_t in_cType, bool in_isFullLength,
                                 Support::SqlConverterFactory* in_converterFactory,
                                 Support::SqlCTypeMetadataFactory* in_cTypeMetadataFactory,
                                 DiagManager* in_diagManager);
    ~OutputDataAnsiBinaryStrategy() override;

    CellConversionResult Convert(SQLLEN* io_length, SQLLEN* io_indicator) override;
    // Drops the digit the last value left for the next call.
    void Reset() override;

  private:
    // Converts the piece into the window of in_length bytes at out_window: the bytes the value converter
    // reports written (01004 posted when it cut the piece).
    std::int64_t ConvertPiece(Support::SqlData& in_piece, char* out_window, std::int64_t in_length);
    // Delivers the pending digit, when there is one and the buffer holds it and a terminator: its bytes.
    std::int64_t DeliverPendingDigit(char* out_buffer, std::int64_t in_length, std::int64_t in_codeUnit);
    // Writes the first digit of the next byte and its terminator into the buffer and keeps the second
    // digit for the next call: the bytes written, without the terminator.
    std::int64_t SplitNextByte(char* out_buffer, std::int64_t in_codeUnit);

    Support::SqlConverterFactory* m_converterFactory;
    Support::AutoPtr<Support::ISqlToCConverter> m_valueConverter;
    // The target's element size the value converter was made for; -1 before the first.
    std::int64_t m_converterElementSize = -1;
    // The window of the application's buffer each piece is converted into.
    Support::AutoPtr<Support::SqlCData> m_pieceTarget;
    // Each source byte becomes two hexadecimal characters.
    bool m_isExpanding;
    // The second digit of a byte whose first digit the last call delivered, in the target's code unit.
    char m_pendingDigit[4] = {};
    std::int64_t m_pendingSize = 0;
    DiagManager* m_diagManager;
};
} // namespace Velmo::ODBC
