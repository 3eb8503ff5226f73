#include "ODBC/Connection/ConnectionState.h"

#include "DSI/DSIConnProperties.h"
#include "DSI/DSIDriverProperties.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/DSIMessageSource.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "DSI/ODBCSemantics.h"
#include "ODBC/Attributes/Attributes.h"
#include "ODBC/Attributes/ConnectionAttributes.h"
#include "ODBC/Attributes/EnvironmentAttributes.h"
#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "ODBC/CInterface/VelmoWStringHelper.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Connection/ODBCFunctionsHelper.h"
#include "ODBC/ConnectionSettings/ConnectionSettings.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/ODBCDiagnostics/OperationFrame.h"
#include "ODBC/Statement/Statement.h"
#include "Support/Exceptions/NumberCast.h"
#include "Support/Logging.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/ODBCStringConverter.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"
#include "Tools/veconv.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
constexpr const char LOG_NAMESPACE[] = "Velmo::ODBC";

[[noreturn]] void ThrowState(DiagState in_state, const char16_t* in_key)
{
    VELMO_THROW(ErrorException(in_state, ODBC_ERROR, in_key));
}

// The same for a key whose text names the code refused.
[[noreturn]] void ThrowState(DiagState in_state, const char16_t* in_key, std::int64_t in_code)
{
    VELMO_THROW(ErrorException(in_state, ODBC_ERROR, in_key, NumberParameter(in_code)));
}

[[noreturn]] void ThrowNoEstConn()
{
    ThrowState(DIAG_CONN_NOT_OPEN, OdbcErrNoEstConn);
}

[[noreturn]] void ThrowFuncSeqErr()
{
    ThrowState(DIAG_FUNC_SQNCE_ERR, OdbcErrFuncSeqErr);
}

[[noreturn]] void ThrowInternal(const char16_t* in_key)
{
    ThrowODBCInternalException(ODBCInternalException(in_key));
}

// Application text (SQL_NTS or a length in characters) as a wide string; a null text stays null.
velmo_wstring ToWString(const SQLWCHAR* in_text, SQLINTEGER in_length)
{
    velmo_wstring text;
    if (nullptr == in_text)
        return text;
    CInterfaceUtilities::CheckInputLength(in_length);
    CInterfaceUtilities::GetODBCStringConverter()->ConvertSQLWCHARCharsToWString(in_text, in_length, false,
                                                                                 text, false);
    return text;
}

void PostTruncation(Connection& io_connection)
{
    io_connection.GetDiagManager().PostWarning(DIAG_STR_RIGHT_TRUNC_WARNING, ODBC_ERROR,
                                               velmo_wstring(OdbcErrStrRightTruncWarn), -1, -1);
}

// Writes the connect result (the output connection string, or the browse request) and posts 01004 when it
// was cut; answers whether the settings are complete.
bool WriteConnectOutput(Connection& io_connection, const ConnectionSettings& in_settings,
                        SQLWCHAR* out_buffer, SQLSMALLINT in_bufferLength, SQLSMALLINT* out_length,
                        bool& out_isTruncated)
{
    const bool isComplete = in_settings.CopyResultConnectionString(&io_connection, out_isTruncated,
                                                                   out_buffer, in_bufferLength, out_length);
    if (out_isTruncated)
        PostTruncation(io_connection);
    return isComplete;
}

// Whether a connect asks the DSI connection to review and complete the settings first.
bool CallUpdateConnectionSettings(Connection& in_connection)
{
    DSI::IDriver* driver = in_connection.GetDSIConnection()->GetParentEnvironment()->GetParentDriver();
    const AttributeData* property = driver->GetProperty(DSI::DSI_DRIVER_UPDATE_CONNECTION_SETTINGS);
    VELMO_ASSERT(property);
    return 0 != property->GetUInt32Value();
}

// The failure of a connect that lacks settings: 28000 "CredentialMissing" posted when credentials are among
// them, then the 08001 "UnableToEstConn" to report.
ErrorException MakeConnectFailure(Connection& io_connection, const ConnectionSettings& in_settings)
{
    const velmo_wstring credentials = in_settings.GetMissingCredentialSettingsAsString();
    if (!credentials.IsEmpty())
    {
        io_connection.GetDiagManager().PostError(
            ErrorException(DIAG_INVALID_AUTHORIZATION, ODBC_ERROR, OdbcErrCredentialMissing, {credentials}));
    }
    return ErrorException(DIAG_UNABLE_TO_CONNECT, ODBC_ERROR, OdbcErrUnableToEstConn,
                          {in_settings.GetMissingRequiredSettingsAsString()});
}

// An error result when an error was posted on the connection during a connect that returned normally.
SQLRETURN ConnectResult(Connection& in_connection, SQLRETURN in_result)
{
    return in_connection.GetDiagManager().HasError() ? SQL_ERROR : in_result;
}

// Credentials refused or missing: the data source asks again in a browse connect.
bool IsAuthorizationFailure(const ErrorException& in_exception)
{
    return (DIAG_INVALID_AUTHORIZATION == in_exception.GetDiagState()) ||
           (in_exception.HasCustomState() && (SQLState("28000") == in_exception.GetCustomState()));
}

void OnConnect(Connection& io_connection, DSI::DSIConnectCall in_call)
{
    Driver::GetDriverUnlocked()->GetSemantics()->OnConnect(io_connection.GetDSIConnection(), in_call);
}

// An integer information value written in the width of its type: narrowing is checked, and a value of the
// same width is copied as it is whatever its sign.
template <class TUnsigned, class TSigned> TUnsigned NarrowInfoValue(const AttributeData& in_value)
{
    switch (in_value.GetAttributeType())
    {
    case ATTR_INT16:
    case ATTR_INT32:
    case ATTR_INT_NATIVE:
    {
        const std::intptr_t value = (ATTR_INT16 == in_value.GetAttributeType())
                                        ? in_value.GetInt16Value()
                                        : in_value.GetIntNativeValue();
        if (value < 0)
            return static_cast<TUnsigned>(VELMO_NUMERIC_CAST(TSigned, value));
        return VELMO_NUMERIC_CAST(TUnsigned, value);
    }
    case ATTR_UINT16:
        return VELMO_NUMERIC_CAST(TUnsigned, in_value.GetUInt16Value());
    default:
        return VELMO_NUMERIC_CAST(TUnsigned, in_value.GetUIntNativeValue());
    }
}

template <class T> void WriteInfoInteger(T in_value, SQLPOINTER out_value, SQLSMALLINT* out_length)
{
    if (nullptr != out_value)
        std::memcpy(out_value, &in_value, sizeof(T));
    if (nullptr != out_length)
        *out_length = static_cast<SQLSMALLINT>(sizeof(T));
}

// SQLGetInfo writes each information type at its ODBC width: 16-bit and 32-bit integers in 2 and 4 bytes,
// handles in 8, strings as Driver Manager text (lengths in bytes). A type without a known width is written
// as its value is stored.
void WriteInfoValue(Connection& io_connection, SQLUSMALLINT in_infoType, const AttributeData& in_value,
                    SQLPOINTER out_value, SQLSMALLINT in_bufferLength, SQLSMALLINT* out_length)
{
    AttributeType kind = in_value.GetAttributeType();
    try
    {
        kind = CInterfaceUtilities::GetInfoSqlType(in_infoType);
    }
    catch (const ErrorException&)
    {
        SQLINTEGER length = 0;
        Attributes::ExtractAttrData(&io_connection.GetDiagManager(), &in_value, in_bufferLength, out_value,
                                    &length);
        if (nullptr != out_length)
            *out_length = CInterfaceUtilities::SaturateToSmallInt(length);
        return;
    }
    switch (kind)
    {
    case ATTR_WSTRING:
        VelmoWStringHelper::DoExtract(in_value.GetWStringValue(), false, out_value, in_bufferLength,
                                      out_length, &io_connection.GetDiagManager(), nullptr);
        break;
    case ATTR_UINT16:
    case ATTR_INT16:
        WriteInfoInteger(NarrowInfoValue<std::uint16_t, std::int16_t>(in_value), out_value, out_length);
        break;
    case ATTR_UINT_NATIVE:
    {
        const std::uintptr_t value = (ATTR_POINTER == in_value.GetAttributeType())
                                         ? reinterpret_cast<std::uintptr_t>(in_value.GetPointerValue())
                                         : in_value.GetUIntNativeValue();
        WriteInfoInteger(static_cast<std::uint64_t>(value), out_value, out_length);
        break;
    }
    default:
        WriteInfoInteger(NarrowInfoValue<std::uint32_t, std::int32_t>(in_value), out_value, out_length);
        break;
    }
}

void EndTransaction(Connection& io_connection, SQLSMALLINT in_completionType)
{
    if (SQL_COMMIT == in_completionType)
        io_connection.CommitAllTransactions(false);
    else if (SQL_ROLLBACK == in_completionType)
        io_connection.RollbackAllTransactions(false);
    else
        ThrowState(DIAG_INVALID_TRANSACTION_OPCODE, OdbcErrInvalidTransType, in_completionType);
}

// Freeing in a state without statements: a statement cannot be there.
void FreeHandleWithoutStatements(ConnectionState& io_state, Connection& io_connection,
                                 SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    if (SQL_HANDLE_STMT == in_handleType)
        ThrowInternal(OdbcErrFreeStmtWithoutAllocStmt);
    if (SQL_HANDLE_DESC != in_handleType)
        ThrowInternal(OdbcErrFreeNonStmtDescInConn);
    io_state.ConnectionState::SQLFreeHandle(io_connection, in_handleType, in_handle);
}

[[noreturn]] void RefuseChildrenWithoutConnection(SQLSMALLINT in_handleType)
{
    if ((SQL_HANDLE_STMT == in_handleType) || (SQL_HANDLE_DESC == in_handleType))
        ThrowNoEstConn();
    ThrowInternal(OdbcErrAllocNonStmtDescInConn);
}

[[noreturn]] void ThrowAttrCantBeSetNow(SQLINTEGER in_attribute)
{
    ThrowState(DIAG_ATTR_CANT_BE_SET_NOW, OdbcErrAttrCantBeSetNow, in_attribute);
}

[[noreturn]] void ThrowConnAlreadyEst()
{
    ThrowState(DIAG_CONN_NAME_IN_USE, OdbcErrConnAlreadyEst);
}
} // namespace

ConnectionState::~ConnectionState() = default;

SQLRETURN ConnectionState::SQLAllocHandle(Connection& io_connection, SQLSMALLINT in_handleType, SQLHANDLE,
                                          SQLHANDLE* out_handle)
{
    VELMO_ASSERT(out_handle);
    Driver* driver = Driver::GetDriverUnlocked();
    if (SQL_HANDLE_STMT == in_handleType)
    {
        AutoPtr<Statement> statement(new Statement(&io_connection));
        const SQLHANDLE handle = driver->RegisterStatement(statement.Get());
        *out_handle = handle;
        try
        {
            io_connection.AddStatement(statement.Detach());
        }
        catch (...)
        {
            driver->UnregisterStatement(handle);
            VELMO_TRACE(1, "Rethrowing current exception");
            throw;
        }
        return SQL_SUCCESS;
    }
    if (SQL_HANDLE_DESC == in_handleType)
    {
        AutoPtr<ExplicitAppDescriptor> descriptor(new ExplicitAppDescriptor(
            Support::SharedPtr<Support::IMessageSource>(io_connection.GetDSIConnection()->GetMessageSource()),
            io_connection.GetLog(), &io_connection));
        const SQLHANDLE handle = driver->RegisterAppDescriptor(descriptor.Get());
        *out_handle = handle;
        DiagManager& diagnostics = descriptor->GetDiagManager();
        diagnostics.SetLocale(io_connection.GetDiagManager().GetLocale());
        diagnostics.SetODBCVersion(io_connection.GetDiagManager().GetODBCVersion());
        try
        {
            io_connection.AddExplicitAppDescriptor(descriptor.Get());
            descriptor.Detach();
        }
        catch (...)
        {
            driver->UnregisterAppDescriptor(handle);
            VELMO_TRACE(1, "Rethrowing current exception");
            throw;
        }
        return SQL_SUCCESS;
    }
    ThrowInternal(OdbcErrAllocNonStmtDescInConn);
}

SQLRETURN ConnectionState::SQLBrowseConnectW(Connection&, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT,
                                             SQLSMALLINT*)
{
    ThrowFuncNotSupported();
}

SQLRETURN ConnectionState::SQLCancelHandle(Connection& io_connection)
{
    if (io_connection.IsCancelable())
        io_connection.GetDSIConnection()->NotifyCancel();
    return SQL_SUCCESS;
}

SQLRETURN ConnectionState::SQLConnectW(Connection&, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*,
                                       SQLSMALLINT)
{
    ThrowFuncNotSupported();
}

SQLRETURN ConnectionState::SQLDisconnect(Connection& io_connection)
{
    DSI::IConnection* dsiConnection = io_connection.GetDSIConnection();
    dsiConnection->Disconnect();
    dsiConnection->SetProperty(
        DSI::DSI_CONN_CONNECTION_STRING,
        AutoPtr<AttributeData>(AttributeData::MakeNewWStringAttrData(velmo_wstring(u""))));
    return SQL_SUCCESS;
}

SQLRETURN ConnectionState::SQLDriverConnectW(Connection&, SQLHWND, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*,
                                             SQLSMALLINT, SQLSMALLINT*, SQLUSMALLINT)
{
    ThrowFuncNotSupported();
}

SQLRETURN ConnectionState::SQLEndTran(Connection& io_connection, SQLSMALLINT, SQLSMALLINT)
{
    ENTRANCE_LOG(io_connection.GetLog(), LOG_NAMESPACE, "ConnectionState", "SQLEndTran");
    return SQL_SUCCESS;
}

SQLRETURN ConnectionState::SQLExecute(Connection& io_connection, Statement*)
{
    // No statement can exist in this state.
    ENTRANCE_LOG(io_connection.GetLog(), LOG_NAMESPACE, "ConnectionState", "SQLExecute");
    return SQL_INVALID_HANDLE;
}

SQLRETURN ConnectionState::SQLExecDirectW(Connection& io_connection, Statement*, SQLWCHAR*, SQLINTEGER)
{
    ENTRANCE_LOG(io_connection.GetLog(), LOG_NAMESPACE, "ConnectionState", "SQLExecDirectW");
    return SQL_INVALID_HANDLE;
}

void ConnectionState::SQLFreeHandle(Connection& io_connection, SQLSMALLINT in_handleType, SQLHANDLE in_handle)
{
    Driver* driver = Driver::GetDriverUnlocked();
    if (SQL_HANDLE_STMT == in_handleType)
    {
        Statement* statement = driver->GetStatement(in_handle);
        if (nullptr == statement)
            ThrowInternal(OdbcErrInvalidStmt);
        // Its handle leaves the driver's map before it is destroyed.
        io_connection.DeleteStatement(statement);
        return;
    }
    if (SQL_HANDLE_DESC == in_handleType)
    {
        AppDescriptor* descriptor = driver->GetAppDescriptor(in_handle);
        if (nullptr == descriptor)
            ThrowInternal(OdbcErrInvalidAppDesc);
        if (!descriptor->IsExplicit())
            ThrowState(DIAG_INVALID_USE_OF_AUTO_DSCPTR, OdbcErrFreeImplicitAppDesc);
        io_connection.DeleteExplicitAppDescriptor(descriptor);
        return;
    }
    ThrowInternal(OdbcErrFreeNonStmtDescInConn);
}

SQLRETURN ConnectionState::SQLGetFunctions(Connection& io_connection, SQLUSMALLINT in_functionId,
                                           SQLUSMALLINT* out_supported)
{
    if (SQL_API_ODBC3_ALL_FUNCTIONS == in_functionId)
    {
        ODBCFunctionsHelper::GetFunctionsODBC3(out_supported);
    }
    else if (SQL_API_ALL_FUNCTIONS == in_functionId)
    {
        ODBCFunctionsHelper::GetFunctionsODBC2(out_supported);
    }
    else
    {
        const AttributeData* version =
            io_connection.GetParentEnvironment()->GetAttributes()->GetAttribute(SQL_ATTR_ODBC_VERSION);
        ODBCFunctionsHelper::IsFunctionSupported(in_functionId, out_supported, version->GetInt32Value());
    }
    return SQL_SUCCESS;
}

SQLRETURN ConnectionState::SQLGetInfoW(Connection& io_connection, SQLUSMALLINT in_infoType,
                                       SQLPOINTER out_infoValue, SQLSMALLINT in_bufferLength,
                                       SQLSMALLINT* out_stringLength)
{
    if ((SQL_DRIVER_AWARE_POOLING_SUPPORTED == in_infoType) || (SQL_ASYNC_NOTIFICATION == in_infoType))
    {
        WriteInfoInteger(static_cast<SQLUINTEGER>(0), out_infoValue, out_stringLength);
        return SQL_SUCCESS;
    }
    const DSI::ConnectionValueRef value = io_connection.GetInfo(in_infoType);
    if (nullptr == value)
    {
        try
        {
            WARNING_LOG(io_connection.GetLog(), LOG_NAMESPACE, "ConnectionState", "SQLGetInfoW",
                        "Unknown property %u", static_cast<unsigned>(in_infoType));
        }
        catch (...)
        {
            VELMO_TRACE(1, "Exception thrown during %s", "WARNING_LOG");
        }
        io_connection.GetDiagManager().PostError(
            ErrorException(DIAG_INVALID_INFO_TYPE, ODBC_ERROR, OdbcErrGetInfoPropNotFound,
                           {NumberConverter::ConvertUInt32ToWString(in_infoType)}));
        return SQL_ERROR;
    }
    WriteInfoValue(io_connection, in_infoType, *value, out_infoValue, in_bufferLength, out_stringLength);
    return SQL_SUCCESS;
}

bool ConnectionState::SQLGetInfoAscii(Connection& io_connection, const DSI::ConnectionValueRef& in_value,
                                      SQLPOINTER out_infoValue, SQLSMALLINT in_bufferLength,
                                      SQLSMALLINT* out_stringLength)
{
    if (((nullptr != out_infoValue) && (in_bufferLength < 0)) ||
        !EncodingInfo::IsASCIISuperset(io_connection.GetAnsiEncoding()))
        return false;
    // The bytes the connection keeps ready for its text, else the text itself, checked here.
    const std::string* ascii = in_value.GetAscii();
    const char16_t* units = nullptr;
    std::int32_t length = 0;
    if (nullptr != ascii)
    {
        // As long as the text it was made of, a velmo_wstring's length.
        length = static_cast<std::int32_t>(ascii->size());
        if (length > MAX_ASCII_INFO_LENGTH)
            return false;
    }
    else
    {
        if ((nullptr == in_value) || (ATTR_WSTRING != in_value->GetAttributeType()))
            return false;
        const velmo_wstring& text = in_value->GetWStringValue();
        if (text.IsNull())
            return false;
        length = text.GetLength();
        if (length > MAX_ASCII_INFO_LENGTH)
            return false;
        units = text.GetConstBuffer();
        if (!veconv_utf16_is_ascii(units, static_cast<std::size_t>(length)))
            return false;
    }
    if (nullptr != out_infoValue)
    {
        auto* target = static_cast<SQLCHAR*>(out_infoValue);
        if (in_bufferLength > 0)
        {
            const std::int32_t count = std::min<std::int32_t>(length, in_bufferLength - 1);
            if (nullptr != ascii)
                std::memcpy(target, ascii->data(), static_cast<std::size_t>(count));
            else
                veconv_utf16_narrow_ascii(units, static_cast<std::size_t>(count), target);
            target[count] = 0;
        }
        DiagManager& diagnostics = io_connection.GetDiagManager();
        if ((length >= in_bufferLength) && !diagnostics.HasSQLState(SQLState(DIAG_STR_RIGHT_TRUNC_WARNING)))
        {
            diagnostics.PostWarning(DIAG_STR_RIGHT_TRUNC_WARNING, ODBC_ERROR,
                                    velmo_wstring(OdbcErrStrRightTruncWarn), -1, -1);
        }
    }
    if (nullptr != out_stringLength)
        *out_stringLength = static_cast<SQLSMALLINT>(length);
    return true;
}

void ConnectionState::SQLNativeSqlW(Connection& io_connection, SQLWCHAR* in_statementText,
                                    SQLINTEGER in_textLength, SQLWCHAR* out_statementText,
                                    SQLINTEGER in_bufferLength, SQLINTEGER* out_textLength)
{
    ILogger* log = io_connection.GetLog();
    const velmo_wstring text = ToWString(in_statementText, in_textLength);
    DEBUG_LOG(log, LOG_NAMESPACE, "ConnectionState", "SQLNativeSqlW", "Query Before: %s",
              text.GetAsUTF8().c_str());
    velmo_wstring nativeText;
    io_connection.GetDSIConnection()->ToNativeSQL(text, nativeText);
    DEBUG_LOG(log, LOG_NAMESPACE, "ConnectionState", "SQLNativeSqlW", "Query After: %s",
              nativeText.GetAsUTF8().c_str());
    VelmoWStringHelper::DoExtract(nativeText, true, out_statementText, in_bufferLength, out_textLength,
                                  &io_connection.GetDiagManager(), nullptr);
}

void ConnectionState::SQLGetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute,
                                        SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                        SQLINTEGER* out_stringLength)
{
    io_connection.GetAttributes()->GetAttribute(in_attribute, out_value, in_bufferLength, out_stringLength);
}

void ConnectionState::SQLSetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute,
                                        SQLPOINTER in_value, SQLINTEGER in_stringLength)
{
    const std::uintptr_t bits = reinterpret_cast<std::uintptr_t>(in_value);
    if ((SQL_ATTR_AUTOCOMMIT == in_attribute) && (SQL_AUTOCOMMIT_OFF == bits) &&
        !io_connection.SupportsTransactions())
    {
        DSI::IConnection* dsiConnection = io_connection.GetDSIConnection();
        if (io_connection.IsConnected())
        {
            const DSI::ConnectionValueRef readOnly = io_connection.GetInfo(SQL_DATA_SOURCE_READ_ONLY);
            VELMO_ASSERT(readOnly);
            // Autocommit stays on and the call succeeds.
            if ((velmo_wstring(u"Y") == readOnly->GetWStringValue()) ||
                Driver::GetDriverUnlocked()->GetSemantics()->AllowAutoCommitOffWithoutTransactions(
                    dsiConnection))
            {
                return;
            }
        }
        else
        {
            DSI::IDriver* driver = dsiConnection->GetParentEnvironment()->GetParentDriver();
            // Applied after a connect that finds transactions supported.
            if (1 != driver->GetProperty(DSI::DSI_DRIVER_FORGET_REFUSED_AUTOCOMMIT_OFF)->GetUInt32Value())
                io_connection.SetDelayedAutocommitOff(true);
        }
        ThrowState(DIAG_OPTL_FEAT_NOT_IMPLD, OdbcErrTransNotSupported);
    }
    if ((SQL_ATTR_CURRENT_CATALOG == in_attribute) && io_connection.GetStateManager().HasOpenedCursors())
        ThrowState(DIAG_INVALID_CURSOR_STATE, OdbcErrInvalidCursorStateSetCatalog);
    if ((SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE == in_attribute) &&
        !io_connection.GetDiagManager().IsAtLeastODBCVersion(SQL_OV_ODBC3_80))
    {
        VELMO_THROW(ErrorException(DIAG_INVALID_ATTR_OPT_IDENT, ODBC_ERROR, OdbcErrInvalidAttrIdent,
                                   {velmo_wstring(u"SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE")}));
    }
    ConnectionAttributes* attributes = io_connection.GetAttributes();
    VELMO_ASSERT(attributes);
    attributes->SetAttribute(in_attribute, in_value, in_stringLength);
    if (SQL_ATTR_AUTOCOMMIT == in_attribute)
    {
        const DSI::ConnectionValueRef autocommit = attributes->GetAttribute(SQL_ATTR_AUTOCOMMIT);
        VELMO_ASSERT(autocommit);
        io_connection.SetAutoCommit(SQL_AUTOCOMMIT_ON == autocommit->GetUInt32Value());
    }
}

SQLRETURN ConnectionState::ExecuteCatalogFunction(Connection&, Statement*, std::int32_t,
                                                  std::vector<Variant>&)
{
    ThrowFuncSeqErr();
}

SQLRETURN ConnectionStateAllocated::SQLAllocHandle(Connection&, SQLSMALLINT in_handleType, SQLHANDLE,
                                                   SQLHANDLE*)
{
    RefuseChildrenWithoutConnection(in_handleType);
}

SQLRETURN ConnectionStateAllocated::SQLDisconnect(Connection&)
{
    ThrowNoEstConn();
}

SQLRETURN ConnectionStateConnected::SQLBrowseConnectW(Connection&, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*,
                                                      SQLSMALLINT, SQLSMALLINT*)
{
    ThrowConnAlreadyEst();
}

SQLRETURN ConnectionStateConnected::SQLConnectW(Connection&, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*, SQLSMALLINT,
                                                SQLWCHAR*, SQLSMALLINT)
{
    ThrowConnAlreadyEst();
}

SQLRETURN ConnectionStateConnected::SQLDriverConnectW(Connection&, SQLHWND, SQLWCHAR*, SQLSMALLINT, SQLWCHAR*,
                                                      SQLSMALLINT, SQLSMALLINT*, SQLUSMALLINT)
{
    ThrowConnAlreadyEst();
}

SQLRETURN ConnectionStateStatement::SQLExecute(Connection& io_connection, Statement* in_statement)
{
    // In the connection's transaction work (TransactionWork): an end the data source reports meanwhile (a
    // COMMIT sent as SQL) is told to the statements as the next such work begins; after a transaction the
    // data source lost, a statement is refused until the application ends the transaction.
    if (!io_connection.BeginTransaction(in_statement))
        return SQL_ERROR;
    return in_statement->SQLExecute();
}

SQLRETURN ConnectionStateStatement::SQLExecDirectW(Connection& io_connection, Statement* in_statement,
                                                   SQLWCHAR* in_statementText, SQLINTEGER in_textLength)
{
    if (!io_connection.BeginTransaction(in_statement))
        return SQL_ERROR;
    return in_statement->SQLExecDirectW(in_statementText, in_textLength);
}

SQLRETURN ConnectionStateStatement::ExecuteCatalogFunction(Connection& io_connection, Statement* in_statement,
                                                           std::int32_t in_catalogFunctionId,
                                                           std::vector<Variant>& io_arguments)
{
    if (!io_connection.BeginTransaction(in_statement, true))
        return SQL_ERROR;
    return in_statement->ExecuteCatalogFunction(in_catalogFunctionId, io_arguments);
}

SQLRETURN ConnectionState2::SQLConnectW(Connection& io_connection, SQLWCHAR* in_serverName,
                                        SQLSMALLINT in_serverNameLength, SQLWCHAR* in_userName,
                                        SQLSMALLINT in_userNameLength, SQLWCHAR* in_authentication,
                                        SQLSMALLINT in_authenticationLength)
{
    OnConnect(io_connection, DSI::DSI_CONNECT_CALL_CONNECT);
    const velmo_wstring dsn = ToWString(in_serverName, in_serverNameLength);
    if (dsn.IsEmpty())
        VELMO_THROW(ErrorException(SQLState("IM002"), ODBC_ERROR, OdbcErrInvalidDSN, -1, -1));
    const velmo_wstring uid = ToWString(in_userName, in_userNameLength);
    const velmo_wstring pwd = ToWString(in_authentication, in_authenticationLength);
    io_connection.GetDSIConnection()->SetConnectCallInfo(false, 0);

    ConnectionSettings settings(dsn, uid, pwd, &io_connection);
    if (CallUpdateConnectionSettings(io_connection))
    {
        settings.UpdateSettings(&io_connection);
        if (!settings.IsRequiredUnknownSettingsEmpty())
        {
            VELMO_THROW(ErrorException(DIAG_UNABLE_TO_CONNECT, ODBC_ERROR, OdbcErrUnableToEstConn,
                                       {settings.GetMissingRequiredSettingsAsString()}));
        }
    }
    io_connection.CompleteConnection(settings);
    return ConnectResult(io_connection, SQL_SUCCESS);
}

SQLRETURN ConnectionState2::SQLDriverConnectW(Connection& io_connection, SQLHWND in_windowHandle,
                                              SQLWCHAR* in_connectionString, SQLSMALLINT in_stringLength,
                                              SQLWCHAR* out_connectionString, SQLSMALLINT in_bufferLength,
                                              SQLSMALLINT* out_stringLength, SQLUSMALLINT in_driverCompletion)
{
    if (nullptr == in_connectionString)
        ThrowInternal(OdbcErrInvalidConnStr);
    DSI::IConnection* dsiConnection = io_connection.GetDSIConnection();
    const std::intptr_t window = reinterpret_cast<std::intptr_t>(in_windowHandle);
    OnConnect(io_connection, DSI::DSI_CONNECT_CALL_DRIVER_CONNECT);
    dsiConnection->SetConnectCallInfo(SQL_DRIVER_NOPROMPT != in_driverCompletion, window);

    ConnectionSettings settings(ToWString(in_connectionString, in_stringLength), &io_connection);
    bool isPromptWanted = (SQL_DRIVER_PROMPT == in_driverCompletion);
    bool isPromptAsked = false;
    bool canPrompt = false;
    if (isPromptWanted)
    {
        canPrompt = dsiConnection->CanPromptDialog(settings.GetSettingsMap());
        isPromptAsked = true;
    }
    else if (CallUpdateConnectionSettings(io_connection) || (SQL_DRIVER_NOPROMPT != in_driverCompletion))
    {
        settings.UpdateSettings(&io_connection);
        if (!settings.IsRequiredUnknownSettingsEmpty())
        {
            if (SQL_DRIVER_NOPROMPT == in_driverCompletion)
                VELMO_THROW(MakeConnectFailure(io_connection, settings));
            isPromptWanted = true;
        }
    }

    SQLRETURN result = SQL_SUCCESS;
    if (isPromptWanted)
    {
        if (!isPromptAsked)
            canPrompt = dsiConnection->CanPromptDialog(settings.GetSettingsMap());
        if (!canPrompt)
        {
            if (!settings.IsRequiredUnknownSettingsEmpty())
                io_connection.GetDiagManager().PostError(MakeConnectFailure(io_connection, settings));
            ThrowState(DIAG_DIALOG_FAILED, OdbcErrUnableToOpenPromptDialog);
        }
        result = settings.UpdateSettingsWithDialog(&io_connection, window, in_driverCompletion);
        // Cancelled: nothing else happens and the connection stays allocated.
        if (SQL_NO_DATA == result)
            return SQL_NO_DATA;
    }

    bool isTruncated = false;
    WriteConnectOutput(io_connection, settings, out_connectionString, in_bufferLength, out_stringLength,
                       isTruncated);
    io_connection.CompleteConnection(settings);
    return ConnectResult(io_connection, result);
}

SQLRETURN ConnectionState2::SQLBrowseConnectW(Connection& io_connection, SQLWCHAR* in_connectionString,
                                              SQLSMALLINT in_stringLength, SQLWCHAR* out_connectionString,
                                              SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength)
{
    if (nullptr == in_connectionString)
        ThrowInternal(OdbcErrInvalidConnStr);
    OnConnect(io_connection, DSI::DSI_CONNECT_CALL_BROWSE_CONNECT);
    io_connection.GetDSIConnection()->SetConnectCallInfo(false, 0);
    AutoPtr<ConnectionSettings> settings(
        new ConnectionSettings(ToWString(in_connectionString, in_stringLength), &io_connection));
    settings->UpdateSettings(&io_connection);

    bool isTruncated = false;
    if (io_connection.GetDiagManager().HasSQLState(SQLState("01S00")))
    {
        // An unknown attribute in the input: start again from the DSN or DRIVER alone.
        settings->RemoveExceptDSNOrDriver();
        settings->UpdateSettings(&io_connection);
        WriteConnectOutput(io_connection, *settings, out_connectionString, in_bufferLength, out_stringLength,
                           isTruncated);
        io_connection.SetConnectionSettings(std::move(settings));
        return SQL_NEED_DATA;
    }

    const bool isComplete = WriteConnectOutput(io_connection, *settings, out_connectionString,
                                               in_bufferLength, out_stringLength, isTruncated);
    if (isComplete && !isTruncated)
    {
        try
        {
            io_connection.CompleteConnection(*settings);
        }
        catch (const ErrorException& e)
        {
            if (!IsAuthorizationFailure(e))
            {
                VELMO_TRACE(1, "Rethrowing current exception");
                throw;
            }
            // The credentials were refused: ask for them again.
            io_connection.GetDiagManager().PostError(e);
            settings->RemoveUidPwd();
            settings->UpdateSettings(&io_connection);
            WriteConnectOutput(io_connection, *settings, out_connectionString, in_bufferLength,
                               out_stringLength, isTruncated);
            io_connection.SetConnectionSettings(std::move(settings));
            return SQL_NEED_DATA;
        }
        return ConnectResult(io_connection, SQL_SUCCESS);
    }
    // A cut complete string does not connect: the application asks again with a larger buffer.
    io_connection.SetConnectionSettings(std::move(settings));
    return SQL_NEED_DATA;
}

void ConnectionState2::SQLFreeHandle(Connection& io_connection, SQLSMALLINT in_handleType,
                                     SQLHANDLE in_handle)
{
    FreeHandleWithoutStatements(*this, io_connection, in_handleType, in_handle);
}

SQLRETURN ConnectionState2::SQLGetFunctions(Connection&, SQLUSMALLINT, SQLUSMALLINT*)
{
    ThrowFuncSeqErr();
}

void ConnectionState2::SQLNativeSqlW(Connection&, SQLWCHAR*, SQLINTEGER, SQLWCHAR*, SQLINTEGER, SQLINTEGER*)
{
    ThrowNoEstConn();
}

void ConnectionState2::SQLGetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute,
                                         SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                                         SQLINTEGER* out_stringLength)
{
    try
    {
        ConnectionState::SQLGetConnectAttr(io_connection, in_attribute, out_value, in_bufferLength,
                                           out_stringLength);
    }
    catch (const NoDataException&)
    {
        switch (in_attribute)
        {
        case SQL_ATTR_ACCESS_MODE:
        case SQL_ATTR_AUTOCOMMIT:
        case SQL_ATTR_LOGIN_TIMEOUT:
        case SQL_ATTR_TRACE:
        case SQL_ATTR_TRACEFILE:
        case SQL_ATTR_ODBC_CURSORS:
            throw;
        default:
            ThrowNoEstConn();
        }
    }
}

void ConnectionState2::SQLSetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute,
                                         SQLPOINTER in_value, SQLINTEGER in_stringLength)
{
    if ((SQL_ATTR_TRANSLATE_LIB == in_attribute) || (SQL_ATTR_TRANSLATE_OPTION == in_attribute))
        ThrowNoEstConn();
    ConnectionState::SQLSetConnectAttr(io_connection, in_attribute, in_value, in_stringLength);
}

SQLRETURN ConnectionState3::SQLAllocHandle(Connection&, SQLSMALLINT in_handleType, SQLHANDLE, SQLHANDLE*)
{
    RefuseChildrenWithoutConnection(in_handleType);
}

SQLRETURN ConnectionState3::SQLBrowseConnectW(Connection& io_connection, SQLWCHAR* in_connectionString,
                                              SQLSMALLINT in_stringLength, SQLWCHAR* out_connectionString,
                                              SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength)
{
    io_connection.GetDSIConnection()->SetConnectCallInfo(false, 0);
    const velmo_wstring text = ToWString(in_connectionString, in_stringLength);
    ConnectionSettings* settings = io_connection.GetConnectionSettings();
    VELMO_ASSERT(!settings->IsSettingClear());
    // The round's starting point, restored when the data source refuses the credentials.
    AutoPtr<ConnectionSettings> backup = settings->Clone();

    bool isTruncated = false;
    if (!settings->AddAdditionalSettings(&io_connection, text))
    {
        WriteConnectOutput(io_connection, *settings, out_connectionString, in_bufferLength, out_stringLength,
                           isTruncated);
        return SQL_NEED_DATA;
    }
    settings->UpdateSettings(&io_connection);
    if (!WriteConnectOutput(io_connection, *settings, out_connectionString, in_bufferLength, out_stringLength,
                            isTruncated))
    {
        return SQL_NEED_DATA;
    }
    try
    {
        io_connection.CompleteConnection(*settings);
    }
    catch (const ErrorException& e)
    {
        if (!IsAuthorizationFailure(e))
        {
            VELMO_TRACE(1, "Rethrowing current exception");
            throw;
        }
        *settings = *backup;
        io_connection.GetDiagManager().PostError(e);
        WriteConnectOutput(io_connection, *settings, out_connectionString, in_bufferLength, out_stringLength,
                           isTruncated);
        return SQL_NEED_DATA;
    }
    return ConnectResult(io_connection, SQL_SUCCESS);
}

void ConnectionState3::SQLFreeHandle(Connection& io_connection, SQLSMALLINT in_handleType,
                                     SQLHANDLE in_handle)
{
    FreeHandleWithoutStatements(*this, io_connection, in_handleType, in_handle);
}

SQLRETURN ConnectionState3::SQLGetFunctions(Connection&, SQLUSMALLINT, SQLUSMALLINT*)
{
    ThrowFuncSeqErr();
}

void ConnectionState3::SQLNativeSqlW(Connection&, SQLWCHAR*, SQLINTEGER, SQLWCHAR*, SQLINTEGER, SQLINTEGER*)
{
    ThrowNoEstConn();
}

void ConnectionState3::SQLGetConnectAttr(Connection&, SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*)
{
    ThrowFuncSeqErr();
}

void ConnectionState3::SQLSetConnectAttr(Connection&, SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    ThrowFuncSeqErr();
}

SQLRETURN ConnectionState4::SQLAllocHandle(Connection& io_connection, SQLSMALLINT in_handleType,
                                           SQLHANDLE in_inputHandle, SQLHANDLE* out_handle)
{
    const SQLRETURN result =
        ConnectionState::SQLAllocHandle(io_connection, in_handleType, in_inputHandle, out_handle);
    VELMO_ASSERT((SQL_SUCCESS == result) || !(SQL_HANDLE_STMT == in_handleType));
    return result;
}

void ConnectionState4::SQLFreeHandle(Connection& io_connection, SQLSMALLINT in_handleType,
                                     SQLHANDLE in_handle)
{
    FreeHandleWithoutStatements(*this, io_connection, in_handleType, in_handle);
}

SQLRETURN ConnectionState4::SQLEndTran(Connection& io_connection, SQLSMALLINT, SQLSMALLINT in_completionType)
{
    // The statements of a transaction the data source lost may all be freed: its end is still due.
    if (io_connection.HasTransactionToEnd())
        EndTransaction(io_connection, in_completionType);
    return SQL_SUCCESS;
}

void ConnectionState4::SQLSetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute,
                                         SQLPOINTER in_value, SQLINTEGER in_stringLength)
{
    if (SQL_ATTR_PACKET_SIZE == in_attribute)
        ThrowAttrCantBeSetNow(in_attribute);
    // Autocommit switched on commits: a transaction the data source lost ends here, as in C5.
    if ((SQL_ATTR_AUTOCOMMIT == in_attribute) &&
        (SQL_AUTOCOMMIT_ON == reinterpret_cast<std::uintptr_t>(in_value)))
    {
        io_connection.CommitAllTransactions(false);
    }
    ConnectionState::SQLSetConnectAttr(io_connection, in_attribute, in_value, in_stringLength);
}

SQLRETURN ConnectionState5::SQLDisconnect(Connection& io_connection)
{
    io_connection.DeleteAllStatements();
    return ConnectionState::SQLDisconnect(io_connection);
}

SQLRETURN ConnectionState5::SQLEndTran(Connection& io_connection, SQLSMALLINT, SQLSMALLINT in_completionType)
{
    EndTransaction(io_connection, in_completionType);
    return SQL_SUCCESS;
}

void ConnectionState5::SQLSetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute,
                                         SQLPOINTER in_value, SQLINTEGER in_stringLength)
{
    if (SQL_ATTR_PACKET_SIZE == in_attribute)
        ThrowAttrCantBeSetNow(in_attribute);
    // Autocommit switched on commits, as in a transaction: a transaction the data source lost ends here, and
    // the switch fails as its commit does.
    if ((SQL_ATTR_AUTOCOMMIT == in_attribute) &&
        (SQL_AUTOCOMMIT_ON == reinterpret_cast<std::uintptr_t>(in_value)))
    {
        io_connection.CommitAllTransactions(false);
    }
    ConnectionState::SQLSetConnectAttr(io_connection, in_attribute, in_value, in_stringLength);
}

SQLRETURN ConnectionState5::ExecuteCatalogFunction(Connection& io_connection, Statement* in_statement,
                                                   std::int32_t in_catalogFunctionId,
                                                   std::vector<Variant>& io_arguments)
{
    ENTRANCE_LOG(io_connection.GetLog(), LOG_NAMESPACE, "ConnectionState5", "ExecuteCatalogFunction");
    return ConnectionStateStatement::ExecuteCatalogFunction(io_connection, in_statement, in_catalogFunctionId,
                                                            io_arguments);
}

SQLRETURN ConnectionState6::SQLDisconnect(Connection&)
{
    ThrowState(DIAG_INVALID_TRANSACTION_STATE, OdbcErrInvalidTransState);
}

SQLRETURN ConnectionState6::SQLEndTran(Connection& io_connection, SQLSMALLINT in_originHandleType,
                                       SQLSMALLINT in_completionType)
{
    VELMO_ASSERT((SQL_HANDLE_ENV == in_originHandleType) || (SQL_HANDLE_DBC == in_originHandleType));
    EndTransaction(io_connection, in_completionType);
    if (SQL_HANDLE_ENV == in_originHandleType)
    {
        const DSI::ConnectionValueRef behavior = io_connection.GetInfo(
            (SQL_COMMIT == in_completionType) ? SQL_CURSOR_COMMIT_BEHAVIOR : SQL_CURSOR_ROLLBACK_BEHAVIOR);
        // Cursors that survive the end of a transaction go on in a new one.
        if (io_connection.HasStatements() && (nullptr != behavior) &&
            (SQL_CB_PRESERVE == behavior->GetUInt16Value()) && !io_connection.BeginTransaction(nullptr))
        {
            return SQL_ERROR;
        }
    }
    return SQL_SUCCESS;
}

void ConnectionState6::SQLSetConnectAttr(Connection& io_connection, SQLINTEGER in_attribute,
                                         SQLPOINTER in_value, SQLINTEGER in_stringLength)
{
    if ((SQL_ATTR_TXN_ISOLATION == in_attribute) || (SQL_ATTR_PACKET_SIZE == in_attribute))
        ThrowAttrCantBeSetNow(in_attribute);
    if ((SQL_ATTR_AUTOCOMMIT == in_attribute) &&
        (SQL_AUTOCOMMIT_ON == reinterpret_cast<std::uintptr_t>(in_value)))
    {
        io_connection.CommitAllTransactions(false);
    }
    ConnectionState::SQLSetConnectAttr(io_connection, in_attribute, in_value, in_stringLength);
}
} // namespace Velmo::ODBC
