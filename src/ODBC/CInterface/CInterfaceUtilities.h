#pragma once
// Helpers of the C interface: moving text between application buffers and the wide operations of the handle
// objects (SQLWCHAR text in the Driver Manager's encoding, SQLCHAR text in an ANSI encoding), the
// catalog-name argument of the catalog functions, the routing of SQLGetDiagRec and SQLGetDiagField to a
// handle's diagnostics, and the value kind of each SQLGetInfo information type.
//
// Lengths: a negative input length other than SQL_NTS, and any negative output length where an output buffer
// is given, throw HY090 "InvalidStrOrBuffLen" before anything is read, measured or written.

#include "ODBC/ODBCHeaders.h"
#include "Support/ArrayHolder.h"
#include "Support/PlatformAbstraction/EncodingType.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/Variant.h"

#include <cstdint>
#include <vector>

namespace Velmo::Support
{
class ODBCStringConverter;
}

namespace Velmo::ODBC
{
class DiagManager;
class Driver;
class Statement;

class CInterfaceUtilities
{
  public:
    // Copies Driver Manager text (in_length characters, or SQL_NTS) into out_buffer, without a terminator;
    // returns the characters copied. A null text leaves the buffer empty and returns 0.
    static SQLINTEGER CopySQLWCHARBufferFromDriverManager(const SQLWCHAR* in_text, SQLINTEGER in_length,
                                                          Support::ArrayHolder<unsigned char>& out_buffer);

    // Copies buffered Driver Manager text of in_sourceLength (characters, or bytes with in_isLengthInBytes;
    // the buffer holds a terminator after it) into the application's target, cut to whole code units so
    // that the terminator fits when one is added; out_isTruncated tells whether the whole text fitted. A
    // null target only sets out_isTruncated.
    static void CopySQLWCHARBufferToDriverManager(const Support::ArrayHolder<unsigned char>& in_source,
                                                  SQLINTEGER in_sourceLength, SQLPOINTER out_target,
                                                  SQLINTEGER in_targetLength, bool in_isLengthInBytes,
                                                  bool& out_isTruncated, bool in_addTerminator);

    // Converts application text (the application's ANSI encoding; in_length bytes or SQL_NTS) into the
    // target in the Driver Manager's encoding, terminated and cut on a whole character; returns the length
    // written (characters, or bytes with in_isLengthInBytes). A null text returns 0 and touches nothing; a
    // null target writes nothing and returns the length the text needs.
    static SQLINTEGER ConvertSQLCHARToSQLWCHAR(const SQLCHAR* in_text, SQLINTEGER in_length,
                                               SQLWCHAR* out_target, SQLINTEGER in_targetLength,
                                               bool in_isLengthInBytes, bool* out_isTruncated);

    // Converts Driver Manager text (in_length, or SQL_NTS; characters or bytes) into in_encoding and copies
    // it into the application's target of in_targetLength bytes: at most in_targetLength - 1 bytes and a NUL.
    // out_length (when given) receives the full converted length in bytes; out_isTruncated tells whether it
    // was cut. A null target does nothing at all.
    static void ConvertSQLWCHARToSQLCHAR(const SQLWCHAR* in_text, SQLINTEGER in_length, SQLCHAR* out_target,
                                         SQLINTEGER in_targetLength, SQLINTEGER* out_length,
                                         bool in_isLengthInBytes, Support::EncodingType in_encoding,
                                         bool* out_isTruncated);

    // The length of the wide buffer that receives a wide result before it is converted into an ANSI output
    // buffer of in_ansiBufferLength bytes: room for as many characters as the ANSI buffer can take, counted
    // in characters (or bytes with in_isLengthInBytes). Saturates at 32767, so that an ANSI buffer of any
    // valid size can be served by a wide operation with 16-bit lengths.
    static SQLSMALLINT GetWideOutputBufferLength(SQLSMALLINT in_ansiBufferLength, bool in_isLengthInBytes);

    // Appends the catalog-name argument of a catalog function: the name itself; for a null name, the
    // null-catalog filter when the data source supports catalogs and the statement's SQL_ATTR_METADATA_ID is
    // not SQL_TRUE; else a null string.
    static void AddCatalogArgument(std::int32_t in_catalogFunctionId, Statement* in_statement,
                                   const Support::velmo_wstring& in_catalogName, bool in_filterFlag,
                                   std::vector<Support::Variant>& io_arguments);

    // SQLGetDiagFieldW and SQLGetDiagRecW for any handle: SQL_INVALID_HANDLE for an unknown handle;
    // SQL_ERROR, without a record, for the row or column number asked of a handle that is not a statement.
    static SQLRETURN DoGetDiagFieldW(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_recNumber,
                                     SQLSMALLINT in_diagIdentifier, SQLPOINTER out_diagInfo,
                                     SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength);
    static SQLRETURN DoGetDiagRecW(SQLSMALLINT in_handleType, SQLHANDLE in_handle, SQLSMALLINT in_recNumber,
                                   SQLWCHAR* out_sqlState, SQLINTEGER* out_nativeError,
                                   SQLWCHAR* out_messageText, SQLSMALLINT in_bufferLength,
                                   SQLSMALLINT* out_textLength);

    // The diagnostics of a handle of the given type, or null when the driver does not know the handle.
    static DiagManager* GetDiagManager(Driver* in_driver, SQLSMALLINT in_handleType, SQLHANDLE in_handle);

    // The value kind of an SQLGetInfo information type, which is also the width in which SQLGetInfo writes
    // it: ATTR_UINT16, ATTR_WSTRING, ATTR_UINT_NATIVE (handles), ATTR_INT32, ATTR_INT16 or ATTR_UINT32. An
    // unknown type throws HY096 "InvalidGetInfoField", as the wide SQLGetInfo answers it.
    static Support::AttributeType GetInfoSqlType(SQLUSMALLINT in_infoType);

    // The platform's converter of Driver Manager text.
    static Support::ODBCStringConverter* GetODBCStringConverter();

    // HY090 "InvalidStrOrBuffLen" for a negative output length (SQL_NTS included).
    static void CheckOutputLength(SQLINTEGER in_length);

    // HY090 for a negative input length other than SQL_NTS.
    static void CheckInputLength(SQLINTEGER in_length);

    // A length written to a 16-bit output: 32767 for anything larger.
    static SQLSMALLINT SaturateToSmallInt(SQLINTEGER in_length);
};
} // namespace Velmo::ODBC
