#pragma once
// The task classes of the statement functions that can run asynchronously, catalog functions aside (see
// DoTask.h and CatalogTasks.h), and the value type of a statement attribute as the ANSI entry points need it.
// Variant <0> serves the ANSI entry point and converts its text around the wide operation; variant <1> serves
// the wide one and, as a task, works on copies of its input text and on output cells of its own.

#include "ODBC/CInterface/ConnectionTasks.h"
#include "ODBC/CInterface/TaskDescription.h"
#include "ODBC/CInterface/TaskText.h"
#include "Support/TypedDataWrapper/AttributeData.h"

namespace Velmo::ODBC
{
class DiagManager;
class Statement;

// The value type of a standard or driver-specific statement attribute; HY092 "InvalidAttrIdent" with the
// attribute's number for one that neither knows.
Support::AttributeType GetStatementAttributeType(Statement* in_statement, SQLINTEGER in_attribute);

struct ColAttributeParameters
{
    SQLUSMALLINT m_columnNumber;
    SQLUSMALLINT m_fieldIdentifier;
    SQLPOINTER m_characterAttribute;
    SQLSMALLINT m_bufferLength;
    SQLSMALLINT* m_stringLength;
    SQLLEN* m_numericAttribute;
};

template <class TChar> struct DescribeColParameters
{
    SQLUSMALLINT m_columnNumber;
    TChar* m_columnName;
    SQLSMALLINT m_bufferLength;
    SQLSMALLINT* m_nameLength;
    SQLSMALLINT* m_dataType;
    SQLULEN* m_columnSize;
    SQLSMALLINT* m_decimalDigits;
    SQLSMALLINT* m_nullable;
};

struct DescribeParamParameters
{
    SQLUSMALLINT m_parameterNumber;
    SQLSMALLINT* m_dataType;
    SQLULEN* m_parameterSize;
    SQLSMALLINT* m_decimalDigits;
    SQLSMALLINT* m_nullable;
};

// SQLExecDirect and SQLPrepare.
template <class TChar> struct StatementTextParameters
{
    TChar* m_statementText;
    SQLINTEGER m_textLength;
};

struct FetchScrollParameters
{
    SQLSMALLINT m_fetchOrientation;
    SQLLEN m_fetchOffset;
};

struct GetDataParameters
{
    SQLUSMALLINT m_columnNumber;
    SQLSMALLINT m_targetType;
    SQLPOINTER m_targetValue;
    SQLLEN m_bufferLength;
    SQLLEN* m_strLenOrInd;
};

struct CountParameters
{
    SQLSMALLINT* m_count;
};

struct ParamDataParameters
{
    SQLPOINTER* m_value;
};

struct PutDataParameters
{
    SQLPOINTER m_data;
    SQLLEN m_strLenOrInd;
};

struct SetPosParameters
{
    SQLSETPOSIROW m_rowNumber;
    SQLUSMALLINT m_operation;
    SQLUSMALLINT m_lockType;
};

// Functions that answer from what is at hand (the descriptions the prepare or the execution brought, the next
// of the execution's results) never run as tasks: they answer at once, also with asynchronous execution on.
// unixODBC 2.3.11 keeps a statement whose SQLDescribeCol, SQLColAttribute or SQLDescribeParam answered
// SQL_STILL_EXECUTING in its asynchronous state after the call completes (it restores the state only for the
// functions that change it), and records an SQL_STILL_EXECUTING of SQLMoreResults as an interrupted
// SQLExecute, refusing the poll (HY010): the statement could then be neither fetched from, freed, nor its
// transaction ended. (SQLNumResultCols and SQLNumParams are never asynchronous: AsyncConfig.)
template <int N> struct SQLColAttributeTask;

template <>
struct SQLColAttributeTask<0> : TaskDescription<Statement, ColAttributeParameters, SQL_API_SQLCOLATTRIBUTE,
                                                ASYNC_COL_ATTRIBUTE, TextForm::ANSI>
{
    static constexpr const char* NAME = "SQLColAttributeTask";
    static constexpr bool NEVER_ASYNC = true;
    static void Check(Statement* in_statement, const Parameters& in_parameters);
    static SQLRETURN DoSynchronously(Statement* in_statement, Parameters& io_parameters);
};

// As a task, a character attribute goes into the task's own cells; any other is written straight into the
// application's cells.
template <>
struct SQLColAttributeTask<1> : TaskDescription<Statement, ColAttributeParameters, SQL_API_SQLCOLATTRIBUTE,
                                                ASYNC_COL_ATTRIBUTE, TextForm::WIDE>
{
    static constexpr const char* NAME = "SQLColAttributeTask";
    static constexpr bool NEVER_ASYNC = true;
    struct Owned
    {
        TaskOutputText m_text;
        SQLSMALLINT m_stringLength = 0;
        SQLLEN m_numericAttribute = 0;
        bool m_isCharacterAttribute = false;
    };
    static void Check(Statement* in_statement, const Parameters& in_parameters);
    static SQLRETURN DoSynchronously(Statement* in_statement, Parameters& io_parameters);
    static void Prepare(Statement* in_statement, Parameters& io_parameters, Owned& out_owned);
    static SQLRETURN CopyBack(DiagManager& io_diagnostics, const Parameters& in_task, Owned& in_owned,
                              Parameters& io_application, SQLRETURN in_result);
};

template <int N> struct SQLDescribeColTask;

template <>
struct SQLDescribeColTask<0> : TaskDescription<Statement, DescribeColParameters<SQLCHAR>,
                                               SQL_API_SQLDESCRIBECOL, ASYNC_DESCRIBE_COL, TextForm::ANSI>
{
    static constexpr const char* NAME = "SQLDescribeColTask";
    static constexpr bool NEVER_ASYNC = true;
    static void Check(Statement* in_statement, const Parameters& in_parameters);
    static SQLRETURN DoSynchronously(Statement* in_statement, Parameters& io_parameters);
};

template <>
struct SQLDescribeColTask<1> : TaskDescription<Statement, DescribeColParameters<SQLWCHAR>,
                                               SQL_API_SQLDESCRIBECOL, ASYNC_DESCRIBE_COL, TextForm::WIDE>
{
    static constexpr const char* NAME = "SQLDescribeColTask";
    static constexpr bool NEVER_ASYNC = true;
    struct Owned
    {
        TaskOutputText m_name;
        SQLSMALLINT m_nameLength = 0;
        SQLSMALLINT m_dataType = 0;
        SQLULEN m_columnSize = 0;
        SQLSMALLINT m_decimalDigits = 0;
        SQLSMALLINT m_nullable = 0;
    };
    static void Check(Statement* in_statement, const Parameters& in_parameters);
    static SQLRETURN DoSynchronously(Statement* in_statement, Parameters& io_parameters);
    static void Prepare(Statement* in_statement, Parameters& io_parameters, Owned& out_owned);
    static SQLRETURN CopyBack(DiagManager& io_diagnostics, const Parameters& in_task, Owned& in_owned,
                              Parameters& io_application, SQLRETURN in_result);
};

struct SQLDescribeParamTask : TaskDescription<Statement, DescribeParamParameters, SQL_API_SQLDESCRIBEPARAM,
                                              ASYNC_DESCRIBE_PARAM, TextForm::NONE>
{
    static constexpr const char* NAME = "SQLDescribeParamTask";
    static constexpr bool NEVER_ASYNC = true;
    static SQLRETURN DoSynchronously(Statement* in_statement, Parameters& io_parameters);
};

// Runs through the statement's connection, which takes the connection lock.
template <int N>
struct SQLExecDirectTask : TaskDescription<Statement, StatementTextParameters<TextChar<N>>,
                                           SQL_API_SQLEXECDIRECT, ASYNC_EXEC_DIRECT, TEXT_FORM_OF<N>>
{
    using Parameters = StatementTextParameters<TextChar<N>>;
    static constexpr const char* NAME = "SQLExecDirectTask";
    struct Owned
    {
        TaskInputText m_text;
    };
    static void Check(Statement* in_statement, const Parameters& in_parameters);
    static SQLRETURN DoSynchronously(Statement* in_statement, Parameters& io_parameters);
    static void Prepare(Statement* in_statement, Parameters& io_parameters, Owned& out_owned);
};

// Runs through the statement's connection, which takes the connection lock.
struct SQLExecuteTask
    : TaskDescription<Statement, NoParameters, SQL_API_SQLEXECUTE, ASYNC_EXECUTE, TextForm::NONE>
{
    static constexpr const char* NAME = "SQLExecuteTask";
    static SQLRETURN DoSynchronously(Statement* in_statement, Parameters& io_parameters);
};

// A fetch within the rows at hand answers at once; one that waits for the data source runs as a task, which
// also waits for the rows after it.
struct SQLFetchScrollTask : TaskDescription<Statement, FetchScrollParameters, SQL_API_SQLFETCHSCROLL,
                                            ASYNC_FETCH_SCROLL, TextForm::NONE>
{
    static constexpr const char* NAME = "SQLFetchScrollTask";
    static SQLRETURN DoSynchronously(Statement* in_statement, Parameters& io_parameters);
    static bool IsReadyAtOnce(Statement* in_statement, Parameters& io_parameters);
    template <class TOwned>
    static SQLRETURN RunAsTask(Statement* in_statement, Parameters& io_parameters, TOwned&)
    {
        return RunInTask(in_statement, io_parameters);
    }
    static SQLRETURN RunInTask(Statement* in_statement, Parameters& io_parameters);
};

struct SQLFetchTask : TaskDescription<Statement, NoParameters, SQL_API_SQLFETCH, ASYNC_FETCH, TextForm::NONE>
{
    static constexpr const char* NAME = "SQLFetchTask";
    static SQLRETURN DoSynchronously(Statement* in_statement, Parameters& io_parameters);
    static bool IsReadyAtOnce(Statement* in_statement, Parameters& io_parameters);
    template <class TOwned>
    static SQLRETURN RunAsTask(Statement* in_statement, Parameters& io_parameters, TOwned&)
    {
        return RunInTask(in_statement, io_parameters);
    }
    static SQLRETURN RunInTask(Statement* in_statement, Parameters& io_parameters);
};

// Used only when "SqlGetDataCanBeCancelledOrRunAsynchronously" is on.
struct SQLGetDataTask
    : TaskDescription<Statement, GetDataParameters, SQL_API_SQLGETDATA, ASYNC_GET_DATA, TextForm::NONE>
{
    static constexpr const char* NAME = "SQLGetDataTask";
    static SQLRETURN DoSynchronously(Statement* in_statement, Parameters& io_parameters);
};

// Moves among the results its execution brought, which sends nothing: never a task (see SQLColAttributeTask).
struct SQLMoreResultsTask
    : TaskDescription<Statement, NoParameters, SQL_API_SQLMORERESULTS, ASYNC_MORE_RESULTS, TextForm::NONE>
{
    static constexpr const char* NAME = "SQLMoreResultsTask";
    static constexpr bool NEVER_ASYNC = true;
    static SQLRETURN DoSynchronously(Statement* in_statement, Parameters& io_parameters);
};

struct SQLNumParamsTask
    : TaskDescription<Statement, CountParameters, SQL_API_SQLNUMPARAMS, ASYNC_NUM_PARAMS, TextForm::NONE>
{
    static constexpr const char* NAME = "SQLNumParamsTask";
    static SQLRETURN DoSynchronously(Statement* in_statement, Parameters& io_parameters);
};

struct SQLNumResultColsTask : TaskDescription<Statement, CountParameters, SQL_API_SQLNUMRESULTCOLS,
                                              ASYNC_NUM_RESULT_COLS, TextForm::NONE>
{
    static constexpr const char* NAME = "SQLNumResultColsTask";
    static SQLRETURN DoSynchronously(Statement* in_statement, Parameters& io_parameters);
};

struct SQLParamDataTask
    : TaskDescription<Statement, ParamDataParameters, SQL_API_SQLPARAMDATA, ASYNC_PARAM_DATA, TextForm::NONE>
{
    static constexpr const char* NAME = "SQLParamDataTask";
    static SQLRETURN DoSynchronously(Statement* in_statement, Parameters& io_parameters);
};

template <int N>
struct SQLPrepareTask : TaskDescription<Statement, StatementTextParameters<TextChar<N>>, SQL_API_SQLPREPARE,
                                        ASYNC_PREPARE, TEXT_FORM_OF<N>>
{
    using Parameters = StatementTextParameters<TextChar<N>>;
    static constexpr const char* NAME = "SQLPrepareTask";
    struct Owned
    {
        TaskInputText m_text;
    };
    static void Check(Statement* in_statement, const Parameters& in_parameters);
    static SQLRETURN DoSynchronously(Statement* in_statement, Parameters& io_parameters);
    static void Prepare(Statement* in_statement, Parameters& io_parameters, Owned& out_owned);
};

struct SQLPutDataTask
    : TaskDescription<Statement, PutDataParameters, SQL_API_SQLPUTDATA, ASYNC_PUT_DATA, TextForm::NONE>
{
    static constexpr const char* NAME = "SQLPutDataTask";
    static SQLRETURN DoSynchronously(Statement* in_statement, Parameters& io_parameters);
};

struct SQLSetPosTask
    : TaskDescription<Statement, SetPosParameters, SQL_API_SQLSETPOS, ASYNC_SET_POS, TextForm::NONE>
{
    static constexpr const char* NAME = "SQLSetPosTask";
    static SQLRETURN DoSynchronously(Statement* in_statement, Parameters& io_parameters);
};

extern template struct SQLExecDirectTask<0>;
extern template struct SQLExecDirectTask<1>;
extern template struct SQLPrepareTask<0>;
extern template struct SQLPrepareTask<1>;
} // namespace Velmo::ODBC
