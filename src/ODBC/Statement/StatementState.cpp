#include "ODBC/Statement/StatementState.h"

#include "DSI/Client/IResult.h"
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "ODBC/Attributes/StatementAttributes.h"
#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "ODBC/CInterface/VelmoWStringHelper.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/ODBCDiagnostics/OperationFrame.h"
#include "ODBC/QueryManager/QueryManager.h"
#include "ODBC/Statement/Statement.h"
#include "Support/Logging.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"
#include "Support/PlatformAbstraction/ODBCStringConverter.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <limits>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
constexpr const char LOG_NAMESPACE[] = "Velmo::ODBC";
constexpr const char LOG_CLASS[] = "StatementState";

// SQL_DESC_COUNT 0: every record of the descriptor goes.
void EmptyDescriptor(Descriptor* io_descriptor)
{
    CriticalSectionLock lock(io_descriptor->GetLock());
    SQLSMALLINT count = 0;
    io_descriptor->SetHeaderField(SQL_DESC_COUNT, &count);
}

// An information value of the connection as an unsigned 16-bit number; 0 when the connection has none.
std::uint16_t GetUInt16Info(Connection* in_connection, SQLUSMALLINT in_infoType)
{
    const AttributeData* value = in_connection->GetInfo(in_infoType);
    return (nullptr == value) ? 0 : value->GetUInt16Value();
}
} // namespace

StatementState::StatementState(Statement& io_statement, bool in_hasCursor)
    : m_statement(io_statement), m_hasCursor(in_hasCursor)
{
}

StatementState::~StatementState() = default;

bool StatementState::IsNeedDataState()
{
    return false;
}

void StatementState::ThrowFunctionSequenceError()
{
    VELMO_THROW(ErrorException(DIAG_FUNC_SQNCE_ERR, ODBC_ERROR, OdbcErrFuncSeqErr));
}

void StatementState::ThrowInvalidCursorState()
{
    VELMO_THROW(ErrorException(DIAG_INVALID_CURSOR_STATE, ODBC_ERROR, OdbcErrInvalidCursorState));
}

void StatementState::SQLBindCol(SQLUSMALLINT in_columnNumber, SQLSMALLINT in_targetType,
                                SQLPOINTER in_targetValue, SQLLEN in_bufferLength, SQLLEN* in_strLenOrInd)
{
    if (0 == in_columnNumber)
        VELMO_THROW(ErrorException(DIAG_OPTL_FEAT_NOT_IMPLD, ODBC_ERROR, OdbcErrBookmarkColumnNotSupported));
    Connection* connection = m_statement.GetParentConnection();
    if ((nullptr != in_targetValue) &&
        !connection->GetDSIConnection()->GetTypeConversionInfo()->IsSupportedCType(in_targetType))
    {
        VELMO_THROW(ErrorException(DIAG_OPTL_FEAT_NOT_IMPLD, ODBC_ERROR, OdbcErrSqlCTypeNotSupported));
    }
    AppDescriptor* ard = m_statement.GetARD();
    VELMO_ASSERT(ard);
    try
    {
        const std::uint16_t maxColumns = GetUInt16Info(connection, SQL_MAX_COLUMNS_IN_SELECT);
        if ((0 != maxColumns) && (maxColumns < in_columnNumber))
            VELMO_THROW(ErrorException(DIAG_INVALID_DSCPTR_INDEX, ODBC_ERROR, OdbcErrInvalidDescIndex));
        if (nullptr != in_targetValue)
            ard->BindColumn(in_columnNumber, in_targetType, in_targetValue, in_bufferLength, in_strLenOrInd);
        else
            ard->DropRecord(static_cast<SQLSMALLINT>(in_columnNumber));
    }
    catch (...)
    {
        // No half-made binding stays behind.
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_statement.GetLog(), LOG_NAMESPACE, LOG_CLASS, "SQLBindCol");
        ard->DropRecord(static_cast<SQLSMALLINT>(in_columnNumber));
        VELMO_RETHROW();
    }
}

void StatementState::SQLBindParameter(SQLUSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLSMALLINT, SQLULEN,
                                      SQLSMALLINT, SQLPOINTER, SQLLEN, SQLLEN*)
{
    // Parameter binding arrives with the input path.
    ThrowFuncNotSupported();
}

AutoPtr<StatementState> StatementState::SQLCancel()
{
    if (m_statement.IsCancelable())
    {
        m_statement.GetDSIStatement()->NotifyCancel();
        if (QueryManager* queryManager = m_statement.GetQueryManager())
            queryManager->CancelExecution(true);
    }
    return AutoPtr<StatementState>();
}

AutoPtr<StatementState> StatementState::SQLCloseCursor()
{
    ThrowInvalidCursorState();
}

void StatementState::SQLDescribeColW(SQLUSMALLINT, SQLWCHAR*, SQLSMALLINT, SQLSMALLINT*, SQLSMALLINT*,
                                     SQLULEN*, SQLSMALLINT*, SQLSMALLINT*)
{
    // Column description arrives with the states that have result columns.
    ThrowFuncNotSupported();
}

void StatementState::SQLDescribeParam(SQLUSMALLINT, SQLSMALLINT*, SQLULEN*, SQLSMALLINT*, SQLSMALLINT*)
{
    ThrowFunctionSequenceError();
}

StateTransition StatementState::SQLExtendedFetch(SQLUSMALLINT, SQLLEN, SQLULEN*, SQLUSMALLINT*)
{
    ThrowFunctionSequenceError();
}

AutoPtr<StatementState> StatementState::SQLFreeStmt(SQLUSMALLINT in_option)
{
    switch (in_option)
    {
    case SQL_CLOSE:
        break;
    case SQL_UNBIND:
        EmptyDescriptor(m_statement.GetARD());
        break;
    case SQL_RESET_PARAMS:
        EmptyDescriptor(m_statement.GetAPD());
        break;
    case SQL_DROP:
        VELMO_FATAL("Assertion Failed: %s", "SQL_DROP never reaches a statement state.");
    default:
        VELMO_THROW(ErrorException(SQLState("HY092"), ODBC_ERROR, OdbcErrInvalidFreeStmtOptionIdent));
    }
    return AutoPtr<StatementState>();
}

void StatementState::SQLGetCursorNameW(SQLWCHAR* out_cursorName, SQLSMALLINT in_bufferLength,
                                       SQLSMALLINT* out_nameLength)
{
    VelmoWStringHelper::DoExtract(m_statement.GetCursorName(), true, out_cursorName, in_bufferLength,
                                  out_nameLength, &m_statement.GetDiagManager(), nullptr);
}

void StatementState::SQLGetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER out_value,
                                     SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    m_statement.GetAttributes()->GetAttribute(in_attribute, out_value, in_bufferLength, out_stringLength);
}

void StatementState::SQLNumParams(SQLSMALLINT* out_parameterCount)
{
    if (nullptr == out_parameterCount)
        return;
    QueryManager* queryManager = m_statement.GetQueryManager();
    if (nullptr == queryManager)
        VELMO_THROW(ODBCInternalException(OdbcErrInvalidQueryMgr));
    *out_parameterCount = static_cast<SQLSMALLINT>(queryManager->GetNumParams());
}

void StatementState::SQLNumResultCols(SQLSMALLINT* out_columnCount)
{
    if (nullptr == out_columnCount)
        return;
    ImplRowDescriptor* ird = m_statement.GetIRD();
    CriticalSectionLock lock(ird->GetLock());
    ird->GetHeaderField(SQL_DESC_COUNT, out_columnCount, nullptr);
}

StateTransition StatementState::SQLParamData(SQLPOINTER*)
{
    ThrowFunctionSequenceError();
}

velmo_wstring StatementState::ConvertStatementText(const SQLWCHAR* in_statementText, SQLINTEGER in_textLength)
{
    if (nullptr == in_statementText)
        VELMO_THROW(ErrorException(DIAG_INVALID_NULL_PTR, ODBC_ERROR, OdbcErrInvalidArgumentValue));
    CInterfaceUtilities::CheckInputLength(in_textLength);
    velmo_wstring text;
    CInterfaceUtilities::GetODBCStringConverter()->ConvertSQLWCHARCharsToWString(
        in_statementText, in_textLength, false, text, false);
    return text;
}

AutoPtr<QueryManager> StatementState::InternalPrepare(const velmo_wstring&, bool)
{
    // The query executor that runs SQL text arrives with the input path.
    ThrowFuncNotSupported();
}

StateTransition StatementState::SQLPrepareW(SQLWCHAR* in_statementText, SQLINTEGER in_textLength)
{
    // The text is checked before the old query goes, so a bad argument leaves a prepared statement intact.
    const velmo_wstring text = ConvertStatementText(in_statementText, in_textLength);
    if (!m_statement.GetParentConnection()->BeginTransaction(&m_statement))
        return {AutoPtr<StatementState>(), SQL_ERROR};
    m_statement.SetQueryManager(AutoPtr<QueryManager>());
    m_statement.SetQueryManager(InternalPrepare(text, false));
    m_statement.SetIsPrepared(true);
    return {AutoPtr<StatementState>(), SQL_SUCCESS};
}

StateTransition StatementState::SQLPutData(SQLPOINTER, SQLLEN)
{
    ThrowFunctionSequenceError();
}

void StatementState::SQLRowCount(SQLLEN* out_rowCount)
{
    if (nullptr == out_rowCount)
        return;
    QueryManager* queryManager = m_statement.GetQueryManager();
    if (nullptr == queryManager)
        VELMO_THROW(ODBCInternalException(OdbcErrInvalidQueryMgr));
    DSI::IResult* result = queryManager->GetCurrentResult();
    if (nullptr == result)
        VELMO_THROW(ODBCInternalException(OdbcErrInvalidExecResults));
    std::uint64_t count = 0;
    if (!result->GetRowCount(count))
    {
        *out_rowCount = -1;
        return;
    }
    // SQLLEN is 64 bits wide: only a count beyond its range is unknown to the application.
    if (count > static_cast<std::uint64_t>(std::numeric_limits<SQLLEN>::max()))
    {
        const velmo_wstring countText = NumberConverter::ConvertUInt64ToWString(count);
        m_statement.GetDiagManager().PostWarning(SQLState("01000"), ODBC_ERROR, OdbcErrSQLRowcountTruncation,
                                                 std::vector<velmo_wstring>{countText}, -1, -1);
        *out_rowCount = -1;
        return;
    }
    *out_rowCount = static_cast<SQLLEN>(count);
}

void StatementState::SQLSetCursorNameW(SQLWCHAR* in_cursorName, SQLSMALLINT in_nameLength)
{
    velmo_wstring name;
    CInterfaceUtilities::GetODBCStringConverter()->ConvertSQLWCHARCharsToWString(in_cursorName, in_nameLength,
                                                                                 false, name, false);
    m_statement.GetParentConnection()->SetCursorNameForStatement(name, &m_statement);
}

void StatementState::SQLSetStmtAttrW(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength)
{
    m_statement.GetAttributes()->SetAttribute(in_attribute, in_value, in_stringLength);
}
} // namespace Velmo::ODBC
