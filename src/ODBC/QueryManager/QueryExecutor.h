#pragma once
// Runs one prepared SQL statement through the DSI query executor that the statement's data engine hands out
// at prepare time: executing (SQLExecute, SQLExecDirect), the data-at-execution dialogue (SQLParamData,
// SQLPutData), the current result and SQLMoreResults, and cancel.
//
// Each execution is classic (every input value, data-at-execution ones included, is collected before the
// DSI Execute) or streaming (the DSI Execute starts first and then asks for the values of character and
// binary parameters), as the DSI executor chooses. Data-at-execution values are asked for in two phases:
// first the parameters that are not streamed (converted on arrival and buffered), then the streamed ones.
// A classic executor that does not take pushed data gets its streamed values buffered in the first phase
// too. In both, parameters come by ascending number and, within one, rows by ascending application row.

#include "ODBC/ODBCHeaders.h"
#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/CriticalSection.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>

namespace Velmo::DSI
{
class IDataEngine;
class IQueryExecutor;
class IResult;
} // namespace Velmo::DSI

namespace Velmo::ODBC
{
class ExecutionResults;
class IExecutorStatement;
class Statement;

class QueryExecutor
{
  public:
    enum Mode
    {
        MODE_PREPARE = 0,
        // Prepare with the IPD described by the data source.
        MODE_PREPARE_AUTO_IPD = 1,
        MODE_DIRECT = 2
    };

    // Prepares the text with the data engine; "InvalidExecResults" when it gives no executor.
    QueryExecutor(int in_mode, DSI::IDataEngine* in_dataEngine, const Support::velmo_wstring& in_sql,
                  Statement* in_statement);
    QueryExecutor(int in_mode, DSI::IDataEngine* in_dataEngine, const Support::velmo_wstring& in_sql,
                  Support::AutoPtr<IExecutorStatement> in_statement);
    ~QueryExecutor();

    QueryExecutor(const QueryExecutor&) = delete;
    QueryExecutor& operator=(const QueryExecutor&) = delete;

    // Drops the last results and execution and sets up the next execution (07002 for parameters bound with
    // a gap, 07006 for a C type that does not convert to the SQL type).
    void ResetExecution();

    // SQL_SUCCESS, SQL_SUCCESS_WITH_INFO, SQL_NO_DATA (results kept), SQL_NEED_DATA or SQL_ERROR.
    SQLRETURN Execute();
    // SQLParamData: the address of the buffer of the value needed next (the parameter's SQL_DESC_DATA_PTR
    // moved by the bind offset and the value's row, as values are read); out_needData false when none is.
    // SQL_ATTR_PARAMS_PROCESSED_PTR shows the value's row.
    SQLPOINTER GetNextNeedDataPtr(bool& out_needData);
    // SQLPutData: one piece of the value asked for last.
    void PutData(SQLPOINTER in_data, SQLLEN in_length);
    // After the last data-at-execution value; returns as Execute.
    SQLRETURN CompleteExecution();

    // The current result, or null; whether another result became current.
    DSI::IResult* GetCurrentResult();
    bool MoveToNextResult();

    // SQLCancel: in_isExecuting tells whether a call of the statement runs at that moment. It may come from
    // another thread while the statement's call replaces the execution: it sees the previous execution, the
    // next one whole, or none.
    void CancelExecution(bool in_isExecuting);

    DSI::IQueryExecutor* GetDSIQueryExecutor() { return m_dsiExecutor.Get(); }

    class Execution;

  private:
    Execution& GetExecution();
    Support::AutoPtr<Execution> MakeExecution();
    // Makes in_execution the current one under m_executionLock and returns the one it replaces.
    Support::AutoPtr<Execution> ReplaceExecution(Support::AutoPtr<Execution> in_execution);
    // Keeps the results of a successful execution; none may come with another code.
    SQLRETURN KeepResults(SQLRETURN in_result, Support::AutoPtr<ExecutionResults> in_results);

    Support::AutoPtr<IExecutorStatement> m_statement;
    Support::AutoPtr<DSI::IQueryExecutor> m_dsiExecutor;
    // The execution is replaced (and the pointer read by a cancel) under m_executionLock, which is taken
    // last: an execution is built and deleted outside it.
    Support::CriticalSection m_executionLock;
    Support::AutoPtr<Execution> m_execution;
    Support::AutoPtr<ExecutionResults> m_results;
    bool m_isAutoPopulate;
};
} // namespace Velmo::ODBC
