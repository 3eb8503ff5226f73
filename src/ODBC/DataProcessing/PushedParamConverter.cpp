#include "ODBC/DataProcessing/PushedParamConverter.h"

#include "DSI/DSIDriverSingleton.h"
#include "DSI/IConnection.h"
#include "ODBC/DataProcessing/CellConverters.h"
#include "ODBC/DataProcessing/ParamValueConverter.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/Descriptor/ParamSources.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/QueryManager/IExecutorStatement.h"
#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/IWideStreamConverter.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/WideStreamConverterFactory.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Tools/Abort.h"
#include "Tools/Memory.h"
#include "Tools/Trace.h"

#include <algorithm>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
bool IsUtf16(EncodingType in_encoding)
{
    return (ENC_UTF16_LE == in_encoding) || (ENC_UTF16_BE == in_encoding);
}
} // namespace

PushedParamConverter::PushedParamConverter(IExecutorStatement& in_statement,
                                           AutoPtr<ParamValueConverter> in_converter)
    : m_statement(in_statement), m_paramConverter(std::move(in_converter)),
      m_paramConverterInUse(m_paramConverter.Get()),
      m_chunkSize(DSI::DSIDriverSingleton::GetMaximumPushParamDataChunkSize())
{
    VELMO_ASSERT(m_chunkSize > 0);
}

PushedParamConverter::~PushedParamConverter() = default;

void PushedParamConverter::SetNumParams(std::uint16_t in_count)
{
    m_pushSources.resize(static_cast<std::size_t>(in_count) + 1);
    m_cDataHolders.resize(static_cast<std::size_t>(in_count) + 1);
}

AutoPtr<ParamValueConverter> PushedParamConverter::TakeParamValueConverter()
{
    return std::move(m_paramConverter);
}

PushParamSource& PushedParamConverter::GetPushSource(std::uint16_t in_number)
{
    VELMO_ASSERT(in_number < m_pushSources.size());
    AutoPtr<PushParamSource>& source = m_pushSources[in_number];
    if (source.IsNull())
    {
        ImplParamDescriptorRecord* record = m_statement.GetIPD()->GetRecord(in_number);
        if (nullptr == record)
            VELMO_THROW(ODBCInternalException(OdbcErrDescRecNotFound, NumberParameter(in_number)));
        source = AutoPtr<PushParamSource>(new PushParamSource(record));
    }
    return *source;
}

bool PushedParamConverter::HasReceivedData() const
{
    return HasCurrentValue() && (PHASE_INITIAL != m_phase);
}

void PushedParamConverter::ThrowError(DiagState in_state, const velmo_wstring& in_key,
                                      std::int32_t in_component) const
{
    VELMO_THROW(ErrorException(in_state, in_component, in_key,
                               static_cast<velmo_row_t>(m_coordinate.m_parameterSetNumber),
                               m_coordinate.m_parameterNumber));
}

void PushedParamConverter::ResetValue()
{
    m_phase = PHASE_INITIAL;
    m_sizeCheck.Restart();
    m_sourceBytes = 0;
    m_hasSentPiece = false;
    m_carry.clear();
}

void PushedParamConverter::CloseCurrentValue()
{
    if (!HasCurrentValue())
        return;
    // Pieces may split a code unit, but the value is whole code units: an odd total would silently lose
    // its last byte.
    const bool isWholeUnits =
        (SQL_C_WCHAR != m_cType) || (0 == m_sourceBytes % EncodingInfo::GetNumBytesInCodeUnit(m_cEncoding));
    const bool isComplete = m_carry.empty();
    const DSI::DSIParameterCoordinate coordinate = m_coordinate;
    ResetValue();
    if (!isWholeUnits)
        ParamValueConverter::ThrowInvalidBufferLengthException(coordinate.m_parameterSetNumber,
                                                               coordinate.m_parameterNumber);
    if (!isComplete)
        VELMO_THROW(ODBCInternalException(OdbcErrFlushFailed));
}

void PushedParamConverter::CloseLastValue()
{
    try
    {
        CloseCurrentValue();
    }
    catch (...)
    {
        m_kind = KIND_NONE;
        throw;
    }
    m_kind = KIND_NONE;
}

void PushedParamConverter::OnNewPushedParam(const DSI::DSIParameterCoordinate& in_coordinate,
                                            std::uint32_t in_applicationRow, bool in_discard)
{
    try
    {
        if (HasCurrentValue() && (m_coordinate.m_parameterNumber == in_coordinate.m_parameterNumber))
        {
            // The next row of the same parameter: the same kind, from its start.
            CloseCurrentValue();
            m_coordinate = in_coordinate;
            m_applicationRow = in_applicationRow;
            m_isDiscarding = in_discard;
            return;
        }
        CloseCurrentValue();
        m_kind = KIND_NONE;
        m_coordinate = in_coordinate;
        m_applicationRow = in_applicationRow;
        m_isDiscarding = in_discard;
        const std::uint16_t number = in_coordinate.m_parameterNumber;
        GetPushSource(number);

        AppDescriptor& apd = *m_statement.GetAPD();
        AppDescriptorRecord* record = apd.GetRecord(number);
        VELMO_ASSERT(record);
        record->SetOffset(apd.GetBindType(), apd.GetCurrentBindOffset(), in_applicationRow);
        const SqlTypeMetadata& sqlType = *GetPushSource(number).GetValue()->GetMetadata();
        const std::int16_t cType = record->GetCData()->GetMetadata()->GetCType();
        if (!m_statement.GetDSIConnection()->GetTypeConversionInfo()->CanConvertCToSql(cType,
                                                                                       sqlType.GetSqlType()))
            ThrowError(DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION, OdbcErrDataConvNotSupported, ODBC_ERROR);
        ChooseKind(number);
    }
    catch (...)
    {
        m_kind = KIND_NONE;
        ResetValue();
        throw;
    }
}

void PushedParamConverter::ChooseKind(std::uint16_t in_number)
{
    SqlCData& cData = *m_statement.GetAPD()->GetRecord(in_number)->GetCData();
    const SqlTypeMetadata& sqlType = *GetPushSource(in_number).GetValue()->GetMetadata();
    m_cType = cData.GetMetadata()->GetCType();
    m_cEncoding = cData.GetMetadata()->GetEncoding();
    m_sqlEncoding = sqlType.GetEncoding();
    m_sizeCheck = ParamSizeCheck(GetPushSource(in_number));

    const bool isTextType = sqlType.IsAnyCharacterType();
    const bool isBinaryType = sqlType.IsBinaryType();
    if ((SQL_C_DEFAULT == m_cType) && (isTextType || isBinaryType))
        m_cType = GetDefaultCType(sqlType);
    const bool isText = (SQL_C_CHAR == m_cType) || (SQL_C_WCHAR == m_cType);
    const bool isSameText = (m_cEncoding == m_sqlEncoding) ||
                            ((ENC_US_ASCII == m_cEncoding) && EncodingInfo::IsASCIISuperset(m_sqlEncoding));
    if (((SQL_C_BINARY == m_cType) && (isTextType || isBinaryType)) || (isText && isTextType && isSameText))
        m_kind = KIND_PASS_THROUGH;
    else if (isText && isBinaryType)
        m_kind = KIND_TO_BINARY;
    else if (isText && isTextType)
        m_kind = KIND_TRANSCODING;
    else if (!isTextType && !isBinaryType)
        m_kind = KIND_SINGLE;
    else
        m_kind = KIND_SINGLE_TO_CHARACTER;

    if ((KIND_TO_BINARY == m_kind) || !IsStreamingKind())
    {
        AutoPtr<SqlCData>& holder = m_cDataHolders[in_number];
        if (holder.IsNull())
            holder = AutoPtr<SqlCData>(new SqlCData(cData.GetFactory(), cData.GetMetadata()));
    }
}

void PushedParamConverter::PutData(SQLPOINTER in_data, SQLLEN in_length, IPushedDataSink& io_sink)
{
    VELMO_ASSERT(HasCurrentValue());
    if (!IsStreamingKind())
    {
        if (PHASE_INITIAL != m_phase)
            ThrowError(DIAG_NON_CHAR_NON_BINARY_SENT_IN_PIECES, OdbcErrSendNonCharBinaryConcatData,
                       ODBC_ERROR);
        if (SQL_DEFAULT_PARAM == in_length)
            Emit(io_sink, true);
        else
            ConvertSinglePiece(in_data, in_length, io_sink);
        m_phase = PHASE_CLOSED;
        return;
    }
    switch (m_phase)
    {
    case PHASE_INITIAL:
        if (SQL_DEFAULT_PARAM == in_length)
        {
            Emit(io_sink, true);
            m_phase = PHASE_CLOSED;
            return;
        }
        AddConvertedBytes(static_cast<const unsigned char*>(in_data), in_length, io_sink);
        m_phase = (SQL_NULL_DATA == in_length) ? PHASE_CLOSED : PHASE_HAS_DATA;
        return;
    case PHASE_HAS_DATA:
        if ((SQL_NULL_DATA != in_length) && (SQL_DEFAULT_PARAM != in_length) && (nullptr != in_data))
        {
            AddConvertedBytes(static_cast<const unsigned char*>(in_data), in_length, io_sink);
            return;
        }
        break;
    case PHASE_CLOSED:
        break;
    }
    ThrowError(DIAG_NULL_CONCAT, OdbcErrSendConcatDataForDefaultOrNullParam, ODBC_ERROR);
}

void PushedParamConverter::Emit(IPushedDataSink& io_sink, bool in_isDefault)
{
    if (!m_isDiscarding)
        io_sink.Accept(GetPushSource(m_coordinate.m_parameterNumber), in_isDefault, !m_hasSentPiece);
    m_hasSentPiece = true;
}

void PushedParamConverter::AddToTotal(const SqlData& in_converted)
{
    if (!m_sizeCheck.Add(in_converted))
        ParamValueConverter::ThrowRightTruncationException(m_coordinate.m_parameterSetNumber,
                                                           m_coordinate.m_parameterNumber);
}

void PushedParamConverter::AddConvertedBytes(const unsigned char* in_data, SQLLEN in_length,
                                             IPushedDataSink& io_sink)
{
    SqlData& target = *GetPushSource(m_coordinate.m_parameterNumber).GetValue();
    if ((SQL_NULL_DATA == in_length) || ((nullptr == in_data) && (0 == in_length)))
    {
        target.SetNull(true);
        Emit(io_sink, false);
        return;
    }
    if (nullptr == in_data)
        ParamValueConverter::ThrowInvalidUseOfNullPointerException(m_coordinate.m_parameterSetNumber,
                                                                   m_coordinate.m_parameterNumber);
    std::uint64_t length = 0;
    if (SQL_NTS == in_length)
        length = ParamValueConverter::MeasureNullTerminated(
            in_data, (KIND_PASS_THROUGH == m_kind) && (SQL_C_BINARY == m_cType) ? SQL_C_BINARY : SQL_C_CHAR,
            *m_statement.GetAPD()->GetRecord(m_coordinate.m_parameterNumber)->GetCData()->GetMetadata());
    else if (in_length < 0)
        ParamValueConverter::ThrowInvalidBufferLengthException(m_coordinate.m_parameterSetNumber,
                                                               m_coordinate.m_parameterNumber);
    else
        length = static_cast<std::uint64_t>(in_length);
    m_sourceBytes += length;

    target.SetNull(false);
    switch (m_kind)
    {
    case KIND_PASS_THROUGH:
        PassThrough(in_data, length, io_sink);
        break;
    case KIND_TO_BINARY:
        ToBinary(in_data, length, io_sink);
        break;
    case KIND_TRANSCODING:
        Transcode(in_data, length, io_sink);
        break;
    default:
        VELMO_FATAL("Invalid enum value %ld", static_cast<long>(m_kind));
    }
    // A value whose first piece is empty still reaches the sink once.
    if (!m_hasSentPiece)
    {
        target.SetLength(0);
        Emit(io_sink, false);
    }
}

void PushedParamConverter::PassThrough(const unsigned char* in_data, std::uint64_t in_length,
                                       IPushedDataSink& io_sink)
{
    SqlData& target = *GetPushSource(m_coordinate.m_parameterNumber).GetValue();
    for (std::uint64_t offset = 0; offset < in_length;)
    {
        const std::uint32_t piece = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(static_cast<std::uint64_t>(m_chunkSize), in_length - offset));
        target.SetLength(piece);
        velmo_memcpy(target.GetBuffer(), target.GetCapacity(), in_data + offset, piece);
        Emit(io_sink, false);
        AddToTotal(target);
        offset += piece;
    }
}

void PushedParamConverter::ToBinary(const unsigned char* in_data, std::uint64_t in_length,
                                    IPushedDataSink& io_sink)
{
    const std::uint16_t number = m_coordinate.m_parameterNumber;
    PushParamSource& source = GetPushSource(number);
    SqlCData& holder = *m_cDataHolders[number];
    // Two characters of hexadecimal text make one byte.
    const std::uint64_t perByte = 2u * EncodingInfo::GetNumBytesInCodeUnit(m_cEncoding);
    const std::uint64_t sourceChunk = static_cast<std::uint64_t>(m_chunkSize) * perByte;
    for (std::uint64_t offset = 0; offset < in_length;)
    {
        const SQLLEN piece = static_cast<SQLLEN>(std::min(sourceChunk, in_length - offset));
        holder.SetBuffer(const_cast<unsigned char*>(in_data + offset));
        holder.SetOffset(0);
        m_paramConverterInUse->Convert(&piece, &piece, holder, m_coordinate.m_parameterSetNumber, number,
                                       source);
        Emit(io_sink, false);
        AddToTotal(*source.GetValue());
        offset += static_cast<std::uint64_t>(piece);
    }
}

IWideStreamConverter& PushedParamConverter::GetTranscoder()
{
    std::unique_ptr<IWideStreamConverter>& transcoder = m_transcoders[{m_cEncoding, m_sqlEncoding}];
    if (!transcoder)
        transcoder.reset(Platform::GetPlatform()->GetStreamConverterFactory()->CreateConverter(
            m_cEncoding, m_sqlEncoding, false));
    return *transcoder;
}

std::size_t PushedParamConverter::GetIncompleteTail(const unsigned char* in_data, std::size_t in_length) const
{
    const std::size_t unit = EncodingInfo::GetNumBytesInCodeUnit(m_cEncoding);
    const std::size_t partialUnit = in_length % unit;
    const std::size_t whole = in_length - partialUnit;
    if (IsUtf16(m_cEncoding) && (whole >= 2))
    {
        // A high surrogate waits for its low half.
        const unsigned char* last = in_data + whole - 2;
        const unsigned highByte = (ENC_UTF16_LE == m_cEncoding) ? last[1] : last[0];
        if ((highByte >= 0xD8) && (highByte <= 0xDB))
            return partialUnit + 2;
    }
    else if (ENC_UTF8 == m_cEncoding)
    {
        // The last lead byte within reach, and whether its sequence is complete.
        for (std::size_t back = 1; (back <= 4) && (back <= in_length); ++back)
        {
            const unsigned char byte = in_data[in_length - back];
            if (0x80 == (byte & 0xC0))
                continue;
            const std::size_t needed = (byte >= 0xF0) ? 4 : (byte >= 0xE0) ? 3 : (byte >= 0xC0) ? 2 : 1;
            return (needed > back) ? back : 0;
        }
    }
    return partialUnit;
}

void PushedParamConverter::Transcode(const unsigned char* in_data, std::uint64_t in_length,
                                     IPushedDataSink& io_sink)
{
    SqlData& target = *GetPushSource(m_coordinate.m_parameterNumber).GetValue();
    IWideStreamConverter& transcoder = GetTranscoder();
    // Whole characters only: the carried start of a character first, an incomplete end kept for later.
    for (std::uint64_t offset = 0; offset < in_length;)
    {
        const std::size_t take = static_cast<std::size_t>(
            std::min<std::uint64_t>(static_cast<std::uint64_t>(m_chunkSize), in_length - offset));
        m_carry.insert(m_carry.end(), in_data + offset, in_data + offset + take);
        offset += take;
        const std::size_t tail = GetIncompleteTail(m_carry.data(), m_carry.size());
        const std::size_t complete = m_carry.size() - tail;
        if (0 != complete)
        {
            transcoder.Reset();
            transcoder.SetSourceBuffer(m_carry.data(), static_cast<std::int32_t>(complete));
            const std::uint32_t size = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(EncodingInfo::GetMaxConvertedByteLength(
                                            static_cast<std::uint32_t>(complete), m_cEncoding, m_sqlEncoding),
                                        static_cast<std::uint64_t>(m_chunkSize)));
            do
            {
                target.SetLength(size);
                transcoder.SetTargetBuffer(target.GetBuffer(), static_cast<std::int32_t>(size));
                const std::int32_t written = transcoder.Convert(true);
                target.SetLength(static_cast<std::uint32_t>(std::max(written, 0)));
                AddToTotal(target);
                Emit(io_sink, false);
            } while (transcoder.HasMoreToConvert());
        }
        m_carry.erase(m_carry.begin(), m_carry.begin() + static_cast<std::ptrdiff_t>(complete));
    }
}

void PushedParamConverter::ConvertSinglePiece(SQLPOINTER in_data, SQLLEN in_length, IPushedDataSink& io_sink)
{
    if ((in_length < 0) && (SQL_NTS != in_length) && (SQL_NULL_DATA != in_length))
        ParamValueConverter::ThrowInvalidBufferLengthException(m_coordinate.m_parameterSetNumber,
                                                               m_coordinate.m_parameterNumber);
    const std::uint16_t number = m_coordinate.m_parameterNumber;
    PushParamSource& source = GetPushSource(number);
    SqlCData& holder = *m_cDataHolders[number];
    holder.SetBuffer(in_data);
    holder.SetOffset(0);
    holder.SetDataLength(0);
    // The value is whole: its conversion holds it to the parameter's size.
    m_paramConverterInUse->Convert(&in_length, &in_length, holder, m_coordinate.m_parameterSetNumber, number,
                                   source);
    Emit(io_sink, false);
}
} // namespace Velmo::ODBC
