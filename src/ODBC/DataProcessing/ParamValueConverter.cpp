#include "ODBC/DataProcessing/ParamValueConverter.h"

#include "DSI/IConnection.h"
#include "ODBC/DataProcessing/CellConverters.h"
#include "ODBC/DataProcessing/ParamSizeCheck.h"
#include "ODBC/Descriptor/ParamSources.h"
#include "ODBC/Descriptor/RowBinding.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/Conversions/ICToSqlConverter.h"
#include "Support/TypedDataWrapper/SqlCData.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Tools/Trace.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
bool IsCharacterOrBinaryCType(std::int16_t in_cType)
{
    return (SQL_C_CHAR == in_cType) || (SQL_C_WCHAR == in_cType) || (SQL_C_BINARY == in_cType);
}

bool IsCharacterOrBinarySqlType(const SqlTypeMetadata& in_sqlType)
{
    return in_sqlType.IsAnyCharacterType() || in_sqlType.IsBinaryType();
}

// Whether a value of a character or binary type is converted without a column size and measured against
// the declared size afterwards: text and bytes (C DEFAULT is one of them for these types), and any value
// when the application declared no size. Other values keep the converters' limit at the declared size; it
// counts their characters (one code unit each).
bool IsMeasuredAfterConversion(std::int16_t in_cType, std::uint32_t in_declaredSize)
{
    return (0 == in_declaredSize) || IsCharacterOrBinaryCType(in_cType) || (SQL_C_DEFAULT == in_cType);
}
} // namespace

ParamValueConverter::ParamValueConverter(DSI::IConnection* in_connection, IWarningListener* in_listener)
    : m_connection(in_connection), m_listener(in_listener)
{
}

ParamValueConverter::~ParamValueConverter() = default;

void ParamValueConverter::ThrowInvalidUseOfNullPointerException(std::uint32_t in_setNumber,
                                                                std::uint16_t in_parameterNumber)
{
    VELMO_THROW(ErrorException(DIAG_INVALID_NULL_PTR, ODBC_ERROR, OdbcErrInvalidNullPointerInputParamConv,
                               static_cast<velmo_row_t>(in_setNumber), in_parameterNumber));
}

void ParamValueConverter::ThrowInvalidBufferLengthException(std::uint32_t in_setNumber,
                                                            std::uint16_t in_parameterNumber)
{
    VELMO_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, OdbcErrInvalidStrOrBuffLen,
                               static_cast<velmo_row_t>(in_setNumber), in_parameterNumber));
}

void ParamValueConverter::ThrowRightTruncationException(std::uint32_t in_setNumber,
                                                        std::uint16_t in_parameterNumber)
{
    VELMO_THROW(ErrorException(DIAG_STR_RIGHT_TRUNC_ERR, SUPPORT_ERROR, u"StrRightTruncErr",
                               static_cast<velmo_row_t>(in_setNumber), in_parameterNumber));
}

SQLLEN ParamValueConverter::GetLengthOfSourceData(const void* in_data, const SQLLEN* in_octetLengthCell,
                                                  std::uint32_t in_setNumber,
                                                  std::uint16_t in_parameterNumber)
{
    const SQLLEN length = (nullptr == in_octetLengthCell) ? SQL_NTS : LoadCell(in_octetLengthCell);
    if (SQL_NTS != length)
    {
        // The converters take 32-bit lengths: a larger one is refused rather than cut.
        if ((0 == length) ||
            ((length > 0) && (nullptr != in_data) && (length <= std::numeric_limits<std::int32_t>::max())))
            return length;
        ThrowInvalidBufferLengthException(in_setNumber, in_parameterNumber);
    }
    if (nullptr == in_data)
        ThrowInvalidBufferLengthException(in_setNumber, in_parameterNumber);
    return SQL_NTS;
}

std::uint32_t ParamValueConverter::MeasureNullTerminated(const void* in_data, std::int16_t in_cType,
                                                         const SqlCTypeMetadata& in_metadata)
{
    switch (in_cType)
    {
    case SQL_C_CHAR:
    case SQL_C_WCHAR:
        return static_cast<std::uint32_t>(
            EncodingInfo::GetNullTerminatedStringLength(in_data, in_metadata.GetEncoding()));
    case SQL_C_BINARY:
        return static_cast<std::uint32_t>(std::strlen(static_cast<const char*>(in_data)));
    default:
        VELMO_THROW(ODBCInternalException(OdbcErrDataConvError));
    }
}

std::uint32_t ParamValueConverter::GetSourceTypeAndLength(
    SqlCData& io_source, std::int16_t& io_cType, const SqlTypeMetadata& in_sqlType, const SqlData& in_target,
    const SQLLEN* in_octetLengthCell, std::uint32_t in_setNumber, std::uint16_t in_parameterNumber)
{
    SqlCTypeMetadata& cMetadata = *io_source.GetMetadata();
    const void* data = io_source.GetBufferAtOffset();
    SQLLEN length = 0;
    if (IsCharacterOrBinaryCType(io_cType))
    {
        length = GetLengthOfSourceData(data, in_octetLengthCell, in_setNumber, in_parameterNumber);
    }
    else if (SQL_C_DEFAULT == io_cType)
    {
        io_cType = GetDefaultCType(in_sqlType);
        if (!IsCharacterOrBinarySqlType(in_sqlType) && (SQL_C_CHAR != io_cType) && (SQL_C_WCHAR != io_cType))
        {
            // The value is read as the SQL type's own C type: its fixed length, and the precision and scale
            // the SQL type declares.
            length = static_cast<SQLLEN>(in_target.GetLength());
            if (in_sqlType.IsExactNumericType() || in_sqlType.IsDateTimeType() || in_sqlType.IsIntervalType())
            {
                cMetadata.SetPrecision(in_sqlType.GetPrecision());
                cMetadata.SetScale(in_sqlType.GetScale());
            }
            if (in_sqlType.IsIntervalType())
                cMetadata.SetLengthOrIntervalPrecision(
                    static_cast<std::int32_t>(in_sqlType.GetLengthOrIntervalPrecision()));
        }
        else
        {
            length = GetLengthOfSourceData(data, in_octetLengthCell, in_setNumber, in_parameterNumber);
        }
    }
    else
    {
        length = cMetadata.IsFixedLength() ? cMetadata.GetFixedSize() : cMetadata.GetOctetLength();
    }
    if (SQL_NTS == length)
        return MeasureNullTerminated(data, io_cType, cMetadata);
    // Wide text is whole code units: an odd byte count would silently lose its last byte.
    if ((SQL_C_WCHAR == io_cType) && (0 != static_cast<std::uint64_t>(length) %
                                               EncodingInfo::GetNumBytesInCodeUnit(cMetadata.GetEncoding())))
        ThrowInvalidBufferLengthException(in_setNumber, in_parameterNumber);
    return static_cast<std::uint32_t>(length);
}

void ParamValueConverter::AllocateTargetBuffer(const SqlCTypeMetadata& in_cMetadata, std::int16_t in_cType,
                                               const SqlTypeMetadata& in_sqlType, std::uint64_t in_columnSize,
                                               SqlData& io_target, std::uint32_t in_length)
{
    if (!IsCharacterOrBinarySqlType(in_sqlType))
        return;
    const bool isTextCType = (SQL_C_CHAR == in_cType) || (SQL_C_WCHAR == in_cType);
    const EncodingType cEncoding = in_cMetadata.GetEncoding();
    // Hexadecimal text: two characters per byte.
    const std::uint64_t hexBytes = in_length / (2u * EncodingInfo::GetNumBytesInCodeUnit(cEncoding));
    const std::uint64_t convertedText =
        isTextCType ? EncodingInfo::GetMaxConvertedByteLength(in_length, cEncoding, in_sqlType.GetEncoding())
                    : 0;
    std::uint64_t size = in_columnSize;
    std::uint64_t capacity = 0;
    if (0 == size)
    {
        if (SQL_C_BINARY == in_cType)
            capacity = in_length;
        else if (isTextCType)
            capacity = in_sqlType.IsBinaryType() ? hexBytes : convertedText;
    }
    else
    {
        if (in_sqlType.IsWideCharacterType())
            size *= EncodingInfo::GetNumBytesInCodeUnit(in_sqlType.GetEncoding());
        if (isTextCType)
            capacity = in_sqlType.IsBinaryType() ? std::min(size, hexBytes) : std::min(size, convertedText);
        else if (SQL_C_BINARY == in_cType)
            capacity = std::min<std::uint64_t>(size, in_length);
        else
            capacity = size;
    }
    io_target.SetLength(static_cast<std::uint32_t>(
        std::min<std::uint64_t>(capacity, std::numeric_limits<std::int32_t>::max())));
}

bool ParamValueConverter::Convert(const SQLLEN* in_octetLengthCell, const SQLLEN* in_indicatorCell,
                                  SqlCData& io_source, std::uint32_t in_setNumber,
                                  std::uint16_t in_parameterNumber, DataParamSource& io_target)
{
    const SQLLEN octetLength = (nullptr == in_octetLengthCell) ? 0 : LoadCell(in_octetLengthCell);
    const bool isDefault = (nullptr != in_octetLengthCell) && (SQL_DEFAULT_PARAM == octetLength);
    const bool isDataAtExec =
        !isDefault && (nullptr != in_octetLengthCell) &&
        ((SQL_DATA_AT_EXEC == octetLength) || (octetLength <= SQL_LEN_DATA_AT_EXEC_OFFSET));
    const bool hasData = nullptr != io_source.GetBuffer();
    const bool isNull = (nullptr != in_indicatorCell) && ((SQL_NULL_DATA == LoadCell(in_indicatorCell)) ||
                                                          !(hasData || isDefault || isDataAtExec));

    SqlData& target = *io_target.GetValue();
    const SqlTypeMetadata& sqlType = *target.GetMetadata();
    // A character or binary value keeps to the size the application declared, never to one the data source
    // only described: the converter works to the declared size or to none (then the value is measured).
    const bool isSized = IsCharacterOrBinarySqlType(sqlType);
    const std::uint32_t declaredSize = isSized ? io_target.GetDeclaredSize() : 0;
    const bool isMeasured =
        isSized && IsMeasuredAfterConversion(io_source.GetMetadata()->GetCType(), declaredSize);
    const std::uint32_t columnSize = isMeasured ? 0 : declaredSize;
    if (!isNull)
    {
        io_source.SetNull(false);
        if (isDefault)
        {
            io_target.SetDefault(true);
            return true;
        }
        if (isDataAtExec)
            return false;
        if (!hasData)
            ThrowInvalidUseOfNullPointerException(in_setNumber, in_parameterNumber);
        std::int16_t cType = io_source.GetMetadata()->GetCType();
        const std::uint32_t length = GetSourceTypeAndLength(
            io_source, cType, sqlType, target, in_octetLengthCell, in_setNumber, in_parameterNumber);
        io_source.SetDataLength(length);
        AllocateTargetBuffer(*io_source.GetMetadata(), cType, sqlType, columnSize, target, length);
    }
    else
    {
        io_source.SetNull(true);
        io_source.SetDataLength(0);
    }

    AutoPtr<ConversionResult> result =
        GetConverter(in_parameterNumber, io_source, target, isSized, columnSize).Convert(io_source, target);
    if (!result.IsNull())
        ConversionUtilities::CheckConversionResult(m_listener, std::move(result),
                                                   static_cast<std::int16_t>(in_parameterNumber),
                                                   static_cast<velmo_row_t>(in_setNumber));
    if (isMeasured && !target.IsNull() && !ParamSizeCheck(io_target).Add(target))
        ThrowRightTruncationException(in_setNumber, in_parameterNumber);
    return true;
}

ICToSqlConverter& ParamValueConverter::GetConverter(std::uint16_t in_parameterNumber, SqlCData& io_source,
                                                    SqlData& io_target, bool in_isSized,
                                                    std::uint32_t in_columnSize)
{
    if (m_converters.size() <= in_parameterNumber)
        m_converters.resize(static_cast<std::size_t>(in_parameterNumber) + 1);
    AutoPtr<ICToSqlConverter>& converter = m_converters[in_parameterNumber];
    if (!converter.IsNull())
        return *converter;
    SqlConverterFactory& factory = *m_connection->GetConverterFactory();
    const std::uint32_t length =
        (0 == in_columnSize) ? std::numeric_limits<std::uint32_t>::max() : in_columnSize;
    if (!in_isSized || (length == io_target.GetMetadata()->GetLengthOrIntervalPrecision()))
    {
        converter = factory.CreateNewCToSqlConverter(io_source, io_target, m_listener);
        return *converter;
    }
    // Built for a stand-in of the target's type with the length to work to (the largest one for none, which
    // every conversion into a character or binary type takes for no limit); a converter keeps nothing of the
    // value it is built for.
    AutoPtr<SqlTypeMetadata> standInType = io_target.GetMetadata()->Clone();
    standInType->SetLengthOrIntervalPrecision(length);
    AutoPtr<SqlData> standIn = m_connection->GetDataFactory()->CreateNewSqlData(standInType.Get());
    converter = factory.CreateNewCToSqlConverter(io_source, *standIn, m_listener);
    return *converter;
}
} // namespace Velmo::ODBC
