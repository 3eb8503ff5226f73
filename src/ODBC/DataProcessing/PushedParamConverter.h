#pragma once
// Converts the pieces of a data-at-execution value, as SQLPutData delivers them, into the SQL type of the
// parameter and hands each converted piece to a sink: the data source's PushParamData (streamed parameters)
// or the execution's pre-converted store. It enforces the rules for pieces: only character and binary
// targets take several pieces, NULL and default values come alone, and the converted total may not exceed
// the size the application declared for the parameter (characters for a character type, bytes for the
// others). Large pieces go out in chunks of the driver's PUSH_PARAM_DATA_CHUNK_SIZE.
//
// The kinds of conversion, chosen per parameter:
// - pass-through: binary data into a binary or character type, or text already in the target's encoding
//   (US-ASCII text into an ASCII-compatible encoding included);
// - to binary: hexadecimal text into a binary type;
// - transcoding: text into a character type of another encoding; a character cut between two pieces is
//   carried over to the next piece;
// - single piece: any value into a type that is neither character nor binary, or a value that is not text
//   into a character or binary type.
//
// Errors carry the value's set number as row and its parameter number as column.

#include "DSI/Client/IParameterSource.h"
#include "ODBC/DataProcessing/ParamSizeCheck.h"
#include "ODBC/ODBCHeaders.h"
#include "Support/AutoPtr.h"
#include "Support/Exceptions/DiagState.h"
#include "Support/PlatformAbstraction/EncodingType.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Velmo::Support
{
class IWideStreamConverter;
class SqlCData;
class SqlData;
} // namespace Velmo::Support

namespace Velmo::ODBC
{
class IExecutorStatement;
class ParamValueConverter;
class PushParamSource;

// Where converted pieces go.
class IPushedDataSink
{
  public:
    virtual ~IPushedDataSink() = default;
    // One piece of the current value in the push source's value (NULL for a NULL value); with in_isDefault
    // the value is the parameter's default and carries no data. in_isFirst: the value's first piece.
    virtual void Accept(PushParamSource& io_source, bool in_isDefault, bool in_isFirst) = 0;
};

class PushedParamConverter
{
  public:
    // The converter of the execution's values, which the execution context takes over later.
    PushedParamConverter(IExecutorStatement& in_statement,
                         Support::AutoPtr<ParamValueConverter> in_converter);
    ~PushedParamConverter();

    PushedParamConverter(const PushedParamConverter&) = delete;
    PushedParamConverter& operator=(const PushedParamConverter&) = delete;

    // Sizes the per-parameter tables for in_count parameters.
    void SetNumParams(std::uint16_t in_count);

    // The value asked for next: its coordinate (the data source's set number), its 1-based application row,
    // and whether its pieces are read and dropped. 07006 when the C type does not convert to the SQL type.
    void OnNewPushedParam(const DSI::DSIParameterCoordinate& in_coordinate, std::uint32_t in_applicationRow,
                          bool in_discard);

    // One SQLPutData piece of the current value.
    void PutData(SQLPOINTER in_data, SQLLEN in_length, IPushedDataSink& io_sink);

    bool HasCurrentValue() const { return KIND_NONE != m_kind; }
    // The current value received a piece (NULL and default count).
    bool HasReceivedData() const;
    const DSI::DSIParameterCoordinate& GetCurrentCoordinate() const { return m_coordinate; }
    // The 1-based application row of the current value.
    std::uint32_t GetCurrentApplicationRow() const { return m_applicationRow; }
    // The push source of a parameter (made on first need).
    PushParamSource& GetPushSource(std::uint16_t in_number);

    // Ends the current value: HY090 when it is wide text whose byte length is not whole code units,
    // "FlushFailed" when a character of it was left incomplete.
    void CloseCurrentValue();
    // Ends the current value as CloseCurrentValue does, and with it the values of the execution.
    void CloseLastValue();

    // The execution's value converter; it stays in use here after the execution context took it over.
    ParamValueConverter* GetParamValueConverter() { return m_paramConverterInUse; }
    Support::AutoPtr<ParamValueConverter> TakeParamValueConverter();

  private:
    enum Kind
    {
        KIND_NONE,
        KIND_PASS_THROUGH,
        KIND_TO_BINARY,
        KIND_TRANSCODING,
        KIND_SINGLE,
        KIND_SINGLE_TO_CHARACTER
    };
    enum Phase
    {
        PHASE_INITIAL,
        PHASE_HAS_DATA,
        PHASE_CLOSED
    };

    bool IsStreamingKind() const { return m_kind <= KIND_TRANSCODING; }
    void ChooseKind(std::uint16_t in_number);
    void ResetValue();

    // The streaming kinds: one piece of data.
    void AddConvertedBytes(const unsigned char* in_data, SQLLEN in_length, IPushedDataSink& io_sink);
    void PassThrough(const unsigned char* in_data, std::uint64_t in_length, IPushedDataSink& io_sink);
    void ToBinary(const unsigned char* in_data, std::uint64_t in_length, IPushedDataSink& io_sink);
    void Transcode(const unsigned char* in_data, std::uint64_t in_length, IPushedDataSink& io_sink);
    // The single-piece kinds: the whole value.
    void ConvertSinglePiece(SQLPOINTER in_data, SQLLEN in_length, IPushedDataSink& io_sink);

    // Hands the target to the sink (unless discarding).
    void Emit(IPushedDataSink& io_sink, bool in_isDefault);
    // Counts converted data against the parameter's size: 22001 past it.
    void AddToTotal(const Support::SqlData& in_converted);
    // The number of bytes at the end of the text that start a character the next piece completes.
    std::size_t GetIncompleteTail(const unsigned char* in_data, std::size_t in_length) const;
    Support::IWideStreamConverter& GetTranscoder();

    [[noreturn]] void ThrowError(Support::DiagState in_state, const Support::velmo_wstring& in_key,
                                 std::int32_t in_component) const;

    IExecutorStatement& m_statement;
    Support::AutoPtr<ParamValueConverter> m_paramConverter;
    ParamValueConverter* m_paramConverterInUse;
    std::int32_t m_chunkSize;
    std::vector<Support::AutoPtr<PushParamSource>> m_pushSources;
    std::vector<Support::AutoPtr<Support::SqlCData>> m_cDataHolders;
    std::map<std::pair<Support::EncodingType, Support::EncodingType>,
             std::unique_ptr<Support::IWideStreamConverter>>
        m_transcoders;

    // The current value.
    DSI::DSIParameterCoordinate m_coordinate;
    std::uint32_t m_applicationRow = 0;
    bool m_isDiscarding = false;
    Kind m_kind = KIND_NONE;
    Phase m_phase = PHASE_INITIAL;
    std::int16_t m_cType = 0;
    Support::EncodingType m_cEncoding = Support::ENC_UTF8;
    Support::EncodingType m_sqlEncoding = Support::ENC_UTF8;
    // The size the application declared, and what the current value has used of it.
    ParamSizeCheck m_sizeCheck;
    // Bytes of the application's data in the current value.
    std::uint64_t m_sourceBytes = 0;
    bool m_hasSentPiece = false;
    std::vector<unsigned char> m_carry;
};
} // namespace Velmo::ODBC
