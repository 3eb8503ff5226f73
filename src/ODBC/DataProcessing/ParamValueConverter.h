#pragma once
// Turns one input parameter value, as the application left it in its bound buffers (data pointer,
// octet-length cell, indicator cell, C type), into the SQL value of the parameter's source: it decides
// NULL, default and data-at-execution values, measures the data, sizes the target and runs the connection's
// C-to-SQL converter. One converter per parameter number is made on first use and kept for the execution.
//
// A value of a character or binary type keeps to the size the application declared (ParamSizeCheck):
// characters for a character type, bytes for a binary one. A size the data source only described (the
// stand-in length of an unbounded type, say) limits nothing: the data source checks its values. The
// converters count a character column's size in bytes, at the most a character may take; so text and bytes
// go through a converter built without a column size and are measured here, other values through one built
// for the declared size.
//
// Errors carry the parameter-set number as row and the parameter number as column.

#include "ODBC/ODBCHeaders.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <vector>

namespace Velmo::DSI
{
class IConnection;
}

namespace Velmo::Support
{
class ICToSqlConverter;
class IWarningListener;
class SqlCData;
class SqlCTypeMetadata;
class SqlData;
class SqlTypeMetadata;
} // namespace Velmo::Support

namespace Velmo::ODBC
{
class DataParamSource;

class ParamValueConverter
{
  public:
    // The listener receives the conversion warnings (the statement's diagnostics).
    ParamValueConverter(DSI::IConnection* in_connection, Support::IWarningListener* in_listener);
    ~ParamValueConverter();

    ParamValueConverter(const ParamValueConverter&) = delete;
    ParamValueConverter& operator=(const ParamValueConverter&) = delete;

    // Converts the value of the C data (positioned on its row) into the source's value; the cells are those
    // of the row (either may be null). True when a value or the default was produced, false when the value
    // is data-at-execution. HY090 for SQL_C_WCHAR data whose byte length is not whole code units.
    bool Convert(const SQLLEN* in_octetLengthCell, const SQLLEN* in_indicatorCell,
                 Support::SqlCData& io_source, std::uint32_t in_setNumber, std::uint16_t in_parameterNumber,
                 DataParamSource& io_target);

    // The byte length of the data, or SQL_NTS when it is to be measured. HY090 for a negative length other
    // than SQL_NTS, for a length without data, and for a length above 2147483647 (the converters' limit).
    static SQLLEN GetLengthOfSourceData(const void* in_data, const SQLLEN* in_octetLengthCell,
                                        std::uint32_t in_setNumber, std::uint16_t in_parameterNumber);

    // The length of NUL-terminated data of a C type: text up to a terminator of one code unit of its
    // encoding, binary data up to its first zero byte; "DataConvError" for any other C type.
    static std::uint32_t MeasureNullTerminated(const void* in_data, std::int16_t in_cType,
                                               const Support::SqlCTypeMetadata& in_metadata);

    // HY009 "InvalidNullPointerInputParamConv".
    [[noreturn]] static void ThrowInvalidUseOfNullPointerException(std::uint32_t in_setNumber,
                                                                   std::uint16_t in_parameterNumber);
    // HY090 "InvalidStrOrBuffLen".
    [[noreturn]] static void ThrowInvalidBufferLengthException(std::uint32_t in_setNumber,
                                                               std::uint16_t in_parameterNumber);
    // 22001 "StrRightTruncErr": a value longer than the parameter's declared size.
    [[noreturn]] static void ThrowRightTruncationException(std::uint32_t in_setNumber,
                                                           std::uint16_t in_parameterNumber);

  private:
    // The C type the value is read as (SQL_C_DEFAULT resolved) and its byte length.
    std::uint32_t GetSourceTypeAndLength(Support::SqlCData& io_source, std::int16_t& io_cType,
                                         const Support::SqlTypeMetadata& in_sqlType,
                                         const Support::SqlData& in_target, const SQLLEN* in_octetLengthCell,
                                         std::uint32_t in_setNumber, std::uint16_t in_parameterNumber);
    // Gives a character or binary target the capacity the value needs, for a column size of in_columnSize
    // (0: none).
    static void AllocateTargetBuffer(const Support::SqlCTypeMetadata& in_cMetadata, std::int16_t in_cType,
                                     const Support::SqlTypeMetadata& in_sqlType, std::uint64_t in_columnSize,
                                     Support::SqlData& io_target, std::uint32_t in_length);
    // The converter of the parameter, made on first use: for a character or binary type (in_isSized), one
    // that works to in_columnSize (0: no limit) whatever the target's own length.
    Support::ICToSqlConverter& GetConverter(std::uint16_t in_parameterNumber, Support::SqlCData& io_source,
                                            Support::SqlData& io_target, bool in_isSized,
                                            std::uint32_t in_columnSize);

    DSI::IConnection* m_connection;
    Support::IWarningListener* m_listener;
    std::vector<Support::AutoPtr<Support::ICToSqlConverter>> m_converters;
};
} // namespace Velmo::ODBC
