#include "ODBC/CInterface/CInterfaceUtilities.h"

#include "DSI/DSIPropertyUtilities.h"
#include "ODBC/Attributes/StatementAttributes.h"
#include "ODBC/CatalogFunctions/CatalogFunctionUtilities.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/Descriptor.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/ODBCDiagnostics/DiagManager.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/Statement/Statement.h"
#include "Support/Exceptions/NumberCast.h"
#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/ODBCStringConverter.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <type_traits>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
std::uint8_t GetDriverManagerCodeUnitSize()
{
    return EncodingInfo::GetNumBytesInCodeUnit(velmo_wstring::GetDriverManagerEncoding());
}

// Information types 0 to 173 by kind; every type not listed is unsigned 32-bit.
constexpr SQLUSMALLINT UINT16_INFO_TYPES[] = {0,  1,  22, 23, 24, 28, 30, 31, 32,  33,  34,  35,  46,  74,
                                              75, 84, 85, 88, 93, 97, 98, 99, 100, 101, 106, 107, 114, 116};
constexpr SQLUSMALLINT WSTRING_INFO_TYPES[] = {2,  6,  7,  10, 11, 13, 14, 16,  17,  18,  19, 20,
                                               21, 25, 27, 29, 36, 37, 38, 39,  40,  41,  42, 45,
                                               47, 73, 77, 87, 89, 90, 94, 103, 111, 113, 171};
constexpr SQLUSMALLINT HANDLE_INFO_TYPES[] = {3, 4, 5, 76, 135};
constexpr SQLUSMALLINT INT32_INFO_TYPES[] = {8, 43, 78, 79, 80, 83, 86};
constexpr SQLUSMALLINT INT16_INFO_TYPES[] = {9, 12, 15};
constexpr SQLUSMALLINT LAST_LOW_INFO_TYPE = 173;

constexpr std::array<AttributeType, LAST_LOW_INFO_TYPE + 1> MakeLowInfoKinds()
{
    std::array<AttributeType, LAST_LOW_INFO_TYPE + 1> kinds{};
    kinds.fill(ATTR_UINT32);
    for (SQLUSMALLINT type : UINT16_INFO_TYPES)
        kinds[type] = ATTR_UINT16;
    for (SQLUSMALLINT type : WSTRING_INFO_TYPES)
        kinds[type] = ATTR_WSTRING;
    for (SQLUSMALLINT type : HANDLE_INFO_TYPES)
        kinds[type] = ATTR_UINT_NATIVE;
    for (SQLUSMALLINT type : INT32_INFO_TYPES)
        kinds[type] = ATTR_INT32;
    for (SQLUSMALLINT type : INT16_INFO_TYPES)
        kinds[type] = ATTR_INT16;
    return kinds;
}
constexpr std::array<AttributeType, LAST_LOW_INFO_TYPE + 1> LOW_INFO_KINDS = MakeLowInfoKinds();

// The information types of the X/Open and ODBC 3.8 ranges.
struct HighInfoKind
{
    SQLUSMALLINT m_infoType;
    AttributeType m_kind;
};
constexpr HighInfoKind HIGH_INFO_KINDS[] = {
    {SQL_XOPEN_CLI_YEAR, ATTR_WSTRING},     {SQL_CURSOR_SENSITIVITY, ATTR_UINT32},
    {SQL_DESCRIBE_PARAMETER, ATTR_WSTRING}, {SQL_CATALOG_NAME, ATTR_WSTRING},
    {SQL_COLLATION_SEQ, ATTR_WSTRING},      {SQL_MAX_IDENTIFIER_LEN, ATTR_UINT16},
    {SQL_ASYNC_MODE, ATTR_UINT32},          {SQL_MAX_ASYNC_CONCURRENT_STATEMENTS, ATTR_UINT32},
    {SQL_ASYNC_DBC_FUNCTIONS, ATTR_UINT32}, {SQL_DRIVER_AWARE_POOLING_SUPPORTED, ATTR_UINT32},
    {SQL_ASYNC_NOTIFICATION, ATTR_UINT32}};
} // namespace

ODBCStringConverter* CInterfaceUtilities::GetODBCStringConverter()
{
    Platform* platform = Platform::GetPlatform();
    VELMO_ASSERT(platform);
    return platform->GetODBCStringConverter();
}

void CInterfaceUtilities::CheckOutputLength(SQLINTEGER in_length)
{
    if (in_length < 0)
        VELMO_THROW(
            ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, OdbcErrInvalidStrOrBuffLen));
}

void CInterfaceUtilities::CheckInputLength(SQLINTEGER in_length)
{
    if ((in_length < 0) && (SQL_NTS != in_length))
        VELMO_THROW(
            ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR, OdbcErrInvalidStrOrBuffLen));
}

SQLSMALLINT CInterfaceUtilities::SaturateToSmallInt(SQLINTEGER in_length)
{
    return static_cast<SQLSMALLINT>(std::clamp<SQLINTEGER>(in_length, INT16_MIN, INT16_MAX));
}

SQLINTEGER CInterfaceUtilities::CopySQLWCHARBufferFromDriverManager(const SQLWCHAR* in_text,
                                                                    SQLINTEGER in_length,
                                                                    ArrayHolder<unsigned char>& out_buffer)
{
    CheckInputLength(in_length);
    const std::uint8_t unit = GetDriverManagerCodeUnitSize();
    if (nullptr == in_text)
    {
        out_buffer.Clear();
        return 0;
    }
    std::uint32_t byteCount;
    if (SQL_NTS == in_length)
    {
        byteCount = static_cast<std::uint32_t>(
            EncodingInfo::GetNullTerminatedStringLength(in_text, velmo_wstring::GetDriverManagerEncoding()));
        VELMO_ASSERT(0 == (byteCount % unit));
    }
    else
    {
        byteCount = VELMO_NUMERIC_CAST(std::uint32_t, static_cast<std::uint64_t>(in_length) * unit);
    }
    out_buffer.Resize(byteCount);
    if (0 != byteCount)
        std::memcpy(out_buffer.Get(), in_text, byteCount);
    return static_cast<SQLINTEGER>(byteCount / unit);
}

void CInterfaceUtilities::CopySQLWCHARBufferToDriverManager(const ArrayHolder<unsigned char>& in_source,
                                                            SQLINTEGER in_sourceLength, SQLPOINTER out_target,
                                                            SQLINTEGER in_targetLength,
                                                            bool in_isLengthInBytes, bool& out_isTruncated,
                                                            bool in_addTerminator)
{
    VELMO_ASSERT(in_sourceLength >= 0);
    const std::int64_t unit = GetDriverManagerCodeUnitSize();
    const std::int64_t terminator = in_addTerminator ? unit : 0;
    const std::int64_t needed = (in_isLengthInBytes ? in_sourceLength : in_sourceLength * unit) + terminator;
    std::int64_t room = 0;
    if (nullptr != out_target)
    {
        CheckOutputLength(in_targetLength);
        room = in_isLengthInBytes ? in_targetLength : in_targetLength * unit;
        // A byte count that ends inside a code unit is cut back to the last whole one.
        room -= room % unit;
    }

    std::int64_t copied = needed;
    if (room < needed)
    {
        out_isTruncated = true;
        if ((nullptr == out_target) || (room < terminator) || (0 == room))
            return;
        copied = room - terminator;
    }
    else
    {
        out_isTruncated = false;
        copied = needed - terminator;
    }
    VELMO_ASSERT(copied <= static_cast<std::int64_t>(in_source.GetCount()));
    unsigned char* target = static_cast<unsigned char*>(out_target);
    if (0 != copied)
        std::memcpy(target, in_source.Get(), static_cast<std::size_t>(copied));
    if (0 != terminator)
        std::memset(target + copied, 0, static_cast<std::size_t>(terminator));
}

SQLINTEGER CInterfaceUtilities::ConvertSQLCHARToSQLWCHAR(const SQLCHAR* in_text, SQLINTEGER in_length,
                                                         SQLWCHAR* out_target, SQLINTEGER in_targetLength,
                                                         bool in_isLengthInBytes, bool* out_isTruncated)
{
    if (nullptr == in_text)
        return 0;
    CheckInputLength(in_length);
    const velmo_wstring text(reinterpret_cast<const char*>(in_text), in_length);
    ODBCStringConverter* converter = GetODBCStringConverter();
    if (nullptr == out_target)
    {
        if (nullptr != out_isTruncated)
            *out_isTruncated = false;
        return converter->GetLengthAsSQLWCHARString(text, in_isLengthInBytes);
    }
    CheckOutputLength(in_targetLength);
    bool isTruncated = false;
    const SQLINTEGER written = converter->ConvertWStringToSQLWCHARString(text, out_target, in_targetLength,
                                                                         in_isLengthInBytes, isTruncated);
    if (nullptr != out_isTruncated)
        *out_isTruncated = isTruncated;
    return written;
}

namespace
{
// The bytes of the longest run of whole characters at the start of in_narrow (in_text in in_encoding) that
// fits in in_room bytes; in_narrow is longer than that.
std::size_t WholeCharacterPrefix(const velmo_wstring& in_text, const std::string& in_narrow,
                                 std::size_t in_room, EncodingType in_encoding)
{
    if (1 == EncodingInfo::GetMaxBytesInCodePoint(in_encoding))
        return in_room;
    if (ENC_UTF8 == in_encoding)
    {
        // A character cut at the end leaves its continuation bytes (10xxxxxx) after the room.
        std::size_t count = in_room;
        while ((count > 0) && (0x80 == (static_cast<unsigned char>(in_narrow[count]) & 0xC0)))
            --count;
        return count;
    }
    std::size_t count = 0;
    const char16_t* units = in_text.GetConstBuffer();
    const std::int32_t length = in_text.GetLength();
    for (std::int32_t index = 0; index < length;)
    {
        const std::int32_t width = ((index + 1 < length) && (0xD800 == (units[index] & 0xFC00)) &&
                                    (0xDC00 == (units[index + 1] & 0xFC00)))
                                       ? 2
                                       : 1;
        const std::size_t bytes = in_text.Substr(index, width).GetAsAnsiString(in_encoding).size();
        if (count + bytes > in_room)
            break;
        count += bytes;
        index += width;
    }
    return count;
}
} // namespace

namespace
{
// The path of ConvertSQLWCHARToSQLCHAR for UTF-16LE text that is all ASCII (most answers: names, keywords,
// "Y" and "N") into an encoding where ASCII stays one byte each: the code units' low bytes, with the same
// lengths, cut and terminator as the general path, without building the wide and the narrow string. False,
// with nothing written, for any other text.
bool CopyAsciiToSQLCHAR(const SQLWCHAR* in_text, SQLINTEGER in_length, SQLCHAR* out_target,
                        SQLINTEGER in_targetLength, SQLINTEGER* out_length, bool in_isLengthInBytes,
                        EncodingType in_encoding, bool* out_isTruncated)
{
    if ((nullptr == in_text) || (ENC_UTF16_LE != velmo_wstring::GetDriverManagerEncoding()) ||
        !EncodingInfo::IsASCIISuperset(in_encoding))
        return false;
    std::int64_t units;
    if (SQL_NTS == in_length)
        units = INT32_MAX;
    else if ((in_isLengthInBytes && (0 != (in_length % 2))) ||
             (!in_isLengthInBytes && (in_length > INT32_MAX / 2)))
        return false;
    else
        units = in_isLengthInBytes ? (in_length / 2) : in_length;
    // The text ends at its first NUL.
    std::int64_t length = 0;
    for (; (length < units) && (0 != in_text[length]); ++length)
    {
        if (in_text[length] >= 0x80)
            return false;
    }

    const SQLINTEGER narrowLength = static_cast<SQLINTEGER>(length);
    if (nullptr != out_length)
        *out_length = narrowLength;
    const std::int64_t needed = length + 1;
    if (nullptr != out_isTruncated)
        *out_isTruncated = (needed > in_targetLength);
    if (0 == in_targetLength)
        return true;
    const std::int64_t count = (needed <= in_targetLength) ? length : (in_targetLength - 1);
    for (std::int64_t i = 0; i < count; ++i)
        out_target[i] = static_cast<SQLCHAR>(in_text[i]);
    out_target[count] = 0;
    return true;
}
} // namespace

void CInterfaceUtilities::ConvertSQLWCHARToSQLCHAR(const SQLWCHAR* in_text, SQLINTEGER in_length,
                                                   SQLCHAR* out_target, SQLINTEGER in_targetLength,
                                                   SQLINTEGER* out_length, bool in_isLengthInBytes,
                                                   EncodingType in_encoding, bool* out_isTruncated)
{
    if (nullptr == out_target)
        return;
    CheckOutputLength(in_targetLength);
    CheckInputLength(in_length);

    if (CopyAsciiToSQLCHAR(in_text, in_length, out_target, in_targetLength, out_length, in_isLengthInBytes,
                           in_encoding, out_isTruncated))
        return;

    velmo_wstring text;
    GetODBCStringConverter()->ConvertSQLWCHARCharsToWString(in_text, in_length, in_isLengthInBytes, text,
                                                            false);
    const std::string narrow = text.GetAsAnsiString(in_encoding);
    const SQLINTEGER length = VELMO_NUMERIC_CAST(SQLINTEGER, narrow.size());
    if (nullptr != out_length)
        *out_length = length;

    // Room for the text and its terminator, or as many whole characters as fit with the terminator.
    const std::int64_t needed = static_cast<std::int64_t>(length) + 1;
    if (nullptr != out_isTruncated)
        *out_isTruncated = (needed > in_targetLength);
    if (0 == in_targetLength)
        return;
    const std::size_t count =
        (needed <= in_targetLength)
            ? narrow.size()
            : WholeCharacterPrefix(text, narrow, static_cast<std::size_t>(in_targetLength - 1), in_encoding);
    std::memcpy(out_target, narrow.data(), count);
    out_target[count] = 0;
}

SQLSMALLINT CInterfaceUtilities::GetWideOutputBufferLength(SQLSMALLINT in_ansiBufferLength,
                                                           bool in_isLengthInBytes)
{
    CheckOutputLength(in_ansiBufferLength);
    const EncodingType encoding = velmo_wstring::GetDriverManagerEncoding();
    // One ANSI byte is at most one character.
    const std::int64_t perCharacter = in_isLengthInBytes ? EncodingInfo::GetMaxBytesInCodePoint(encoding)
                                                         : EncodingInfo::GetMaxCodeUnitsInCodePoint(encoding);
    return static_cast<SQLSMALLINT>(std::min<std::int64_t>(in_ansiBufferLength * perCharacter, INT16_MAX));
}

void CInterfaceUtilities::AddCatalogArgument(std::int32_t in_catalogFunctionId, Statement* in_statement,
                                             const velmo_wstring& in_catalogName, bool in_filterFlag,
                                             std::vector<Variant>& io_arguments)
{
    VELMO_ASSERT(in_statement);
    if (!in_catalogName.IsNull())
    {
        io_arguments.emplace_back(in_catalogName);
        return;
    }
    DSI::IConnection* dsiConnection = in_statement->GetParentConnection()->GetDSIConnection();
    const AttributeData* metadataId = in_statement->GetAttributes()->GetAttribute(SQL_ATTR_METADATA_ID);
    if (DSI::DSIPropertyUtilities::HasCatalogSupport(dsiConnection) &&
        ((nullptr == metadataId) || (SQL_TRUE != metadataId->GetUIntNativeValue())))
    {
        io_arguments.emplace_back(CatalogFunctionUtilities::GetFilterForNullCatalog(
            in_catalogFunctionId, in_statement, in_filterFlag));
        return;
    }
    io_arguments.emplace_back(velmo_wstring());
}

namespace
{
// A read of a handle's diagnostics, type-erased for the handle maps' lookup.
struct DiagnosticsRead
{
    SQLRETURN (*m_read)(DiagManager& io_diagnostics, void* io_reader);
    void* m_reader;
    SQLRETURN m_result;
};

template <class T> void ReadFoundDiagnostics(T& io_object, void* io_read)
{
    auto* read = static_cast<DiagnosticsRead*>(io_read);
    read->m_result = read->m_read(io_object.GetDiagManager(), read->m_reader);
}

// Runs in_read(DiagManager&) on the diagnostics of the handle; SQL_INVALID_HANDLE for an unknown handle.
// They are read under the handle's map lock, so that no end on another thread (SQLDisconnect, a free of the
// handle or of what owns it) can destroy them meanwhile: an object leaves its map before it is destroyed.
// Reading them is never refused, not even during an end, so a call's refusal stays readable while the end
// runs.
template <class TRead>
SQLRETURN ReadDiagnostics(SQLSMALLINT in_handleType, SQLHANDLE in_handle, TRead&& in_read)
{
    Driver* driver = Driver::GetDriverUnlocked();
    DiagnosticsRead read{
        [](DiagManager& io_diagnostics, void* io_reader) -> SQLRETURN
        { return (*static_cast<std::remove_reference_t<TRead>*>(io_reader))(io_diagnostics); },
        &in_read, SQL_INVALID_HANDLE};
    switch (in_handleType)
    {
    case SQL_HANDLE_ENV:
        driver->GetEnvironment(in_handle, &ReadFoundDiagnostics<Environment>, &read);
        return read.m_result;
    case SQL_HANDLE_DBC:
        driver->GetConnection(in_handle, &ReadFoundDiagnostics<Connection>, &read);
        return read.m_result;
    case SQL_HANDLE_STMT:
        driver->GetStatement(in_handle, &ReadFoundDiagnostics<Statement>, &read);
        return read.m_result;
    case SQL_HANDLE_DESC:
        driver->GetDescriptor(in_handle, &ReadFoundDiagnostics<Descriptor>,
                              &ReadFoundDiagnostics<AppDescriptor>, &read);
        return read.m_result;
    default:
        return SQL_INVALID_HANDLE;
    }
}
} // namespace

DiagManager* CInterfaceUtilities::GetDiagManager(Driver* in_driver, SQLSMALLINT in_handleType,
                                                 SQLHANDLE in_handle)
{
    VELMO_ASSERT(in_driver);
    switch (in_handleType)
    {
    case SQL_HANDLE_ENV:
        if (Environment* environment = in_driver->GetEnvironment(in_handle))
            return &environment->GetDiagManager();
        break;
    case SQL_HANDLE_DBC:
        if (Connection* connection = in_driver->GetConnection(in_handle))
            return &connection->GetDiagManager();
        break;
    case SQL_HANDLE_STMT:
        if (Statement* statement = in_driver->GetStatement(in_handle))
            return &statement->GetDiagManager();
        break;
    case SQL_HANDLE_DESC:
        if (Descriptor* descriptor = in_driver->GetDescriptor(in_handle))
            return &descriptor->GetDiagManager();
        break;
    default:
        break;
    }
    return nullptr;
}

SQLRETURN CInterfaceUtilities::DoGetDiagFieldW(SQLSMALLINT in_handleType, SQLHANDLE in_handle,
                                               SQLSMALLINT in_recNumber, SQLSMALLINT in_diagIdentifier,
                                               SQLPOINTER out_diagInfo, SQLSMALLINT in_bufferLength,
                                               SQLSMALLINT* out_stringLength)
{
    if ((SQL_HANDLE_STMT != in_handleType) &&
        ((SQL_DIAG_ROW_NUMBER == in_diagIdentifier) || (SQL_DIAG_COLUMN_NUMBER == in_diagIdentifier)))
    {
        VELMO_TRACE(1, "HandleType: %d, DiagIdentifier: %d", in_handleType, in_diagIdentifier);
        return SQL_ERROR;
    }
    return ReadDiagnostics(in_handleType, in_handle,
                           [&](DiagManager& io_diagnostics)
                           {
                               return io_diagnostics.SQLGetDiagFieldW(in_recNumber, in_diagIdentifier,
                                                                      out_diagInfo, in_bufferLength,
                                                                      out_stringLength);
                           });
}

SQLRETURN CInterfaceUtilities::DoGetDiagRecW(SQLSMALLINT in_handleType, SQLHANDLE in_handle,
                                             SQLSMALLINT in_recNumber, SQLWCHAR* out_sqlState,
                                             SQLINTEGER* out_nativeError, SQLWCHAR* out_messageText,
                                             SQLSMALLINT in_bufferLength, SQLSMALLINT* out_textLength)
{
    return ReadDiagnostics(in_handleType, in_handle,
                           [&](DiagManager& io_diagnostics)
                           {
                               return io_diagnostics.SQLGetDiagRecW(in_recNumber, out_sqlState,
                                                                    out_nativeError, out_messageText,
                                                                    in_bufferLength, out_textLength);
                           });
}

AttributeType CInterfaceUtilities::GetInfoSqlType(SQLUSMALLINT in_infoType)
{
    if (in_infoType <= LAST_LOW_INFO_TYPE)
        return LOW_INFO_KINDS[in_infoType];
    for (const HighInfoKind& entry : HIGH_INFO_KINDS)
    {
        if (entry.m_infoType == in_infoType)
            return entry.m_kind;
    }
    VELMO_THROW(ErrorException(DIAG_INVALID_INFO_TYPE, ODBC_ERROR, OdbcErrInvalidGetInfoField,
                               NumberParameter(in_infoType)));
}
} // namespace Velmo::ODBC
