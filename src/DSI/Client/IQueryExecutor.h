#pragma once
// Runs one prepared statement for the ODBC layer: describes its parameters and result columns, takes the
// parameter values (collected in advance, or pushed piece by piece), executes and hands out the results. The
// driver's data engine creates it (IDataEngine::Prepare).
//
// One execution, classic (GetExecutionType 0): pushed data arrives through PushParamData, then
// FinalizePushedParamData, then Execute; an executor that does not take pushed data (TakesPushedParamData
// false) reads those values whole from the input parameter sets instead. Streaming (1): Execute first, then
// GetNextPushedParamRequested says which value it wants next, PushParamData delivers it,
// FinalizePushedParamData ends. The results follow through GetResultStream (or GetResults). CancelExecute may
// come from another thread during Execute.

#include "DSI/Client/IParameterSource.h"
#include "DSI/Client/IResults.h"
#include "Support/AutoPtr.h"

#include <cstdint>

namespace Velmo::DSI
{
class IColumns;

enum DSIExecutionType : std::int32_t
{
    DSI_EXECUTION_CLASSIC = 0,
    DSI_EXECUTION_STREAMING = 1
};

// How complete the results are when GetResultStream hands them out: all known, or still being produced
// (with or without a warning so far).
enum DSIResultsCompletion : std::int32_t
{
    DSI_RESULTS_COMPLETE = 0,
    DSI_RESULTS_PENDING = 1,
    DSI_RESULTS_PENDING_WITH_INFO = 2
};

class IQueryExecutor
{
  public:
    virtual ~IQueryExecutor() = default;

    // Cancels a running Execute; may be called from another thread and must not throw.
    virtual void CancelExecute() = 0;
    // Forgets a cancellation.
    virtual void ClearCancel() = 0;

    // The columns of the current result when it is a result set; null otherwise.
    virtual IColumns* GetPrepareMetadata();

    // Registers and describes every parameter through the manager.
    virtual void PopulateParameters(IParameterManager* in_parameterManager) = 0;

    // Before an execution whose parameter descriptions the application changed: the executor may read (and
    // adopt) the parameters it wants through the updater. Does nothing here.
    virtual void UpdateParameters(IParameterUpdater* in_parameterUpdater);

    // One piece of a pushed value.
    virtual void PushParamData(const DSIParameterCoordinate& in_coordinate,
                               IParameterSource& in_pushedData) = 0;
    virtual void FinalizePushedParamData() = 0;

    virtual void Execute(Support::IWarningListener* in_warningListener, IParameterSetIter* in_inputs,
                         IParameterSetIter* in_outputs, IParameterSetStatusSet* in_statuses) = 0;

    // A new stream over the results (not owning them), owned by the caller; completion
    // DSI_RESULTS_COMPLETE.
    virtual Support::AutoPtr<IResultStream> GetResultStream(DSIResultsCompletion& out_completion);

    // The results of the last execution, owned by the executor.
    virtual IResults* GetResults() = 0;

    virtual std::uint16_t GetNumParams() = 0;

    virtual DSIExecutionType GetExecutionType();

    // Classic execution: whether data-at-execution values of character and binary parameters reach the
    // executor piece by piece through PushParamData (the default), or are gathered by the ODBC layer and read
    // whole from the input parameter sets like every other value.
    virtual bool TakesPushedParamData();

    // Streaming only: the set and parameter whose value is wanted next; false when none. The default
    // throws InvalidOperationException.
    virtual bool GetNextPushedParamRequested(std::uint32_t& out_parameterSetNumber,
                                             std::uint16_t& out_parameterNumber);

    // The ODBC layer is done with the results (its cursor closed). Does nothing here.
    virtual void ExecuteEndNotice();
};
} // namespace Velmo::DSI
