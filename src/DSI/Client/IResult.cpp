#include "DSI/Client/IResult.h"

#include "DSI/Client/IDataEngine.h"
#include "DSI/Client/IQueryExecutor.h"
#include "DSI/Client/DSIResults.h"
#include "Support/Exceptions/InvalidOperationException.h"
#include "Support/Exceptions/NumberCast.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

namespace Velmo::DSI
{
using Support::AutoPtr;

// ---- IResult

std::int64_t IResult::RetrieveData(std::uint16_t in_column, Support::SqlData* io_data, std::int64_t in_offset,
                                   std::intptr_t in_maxSize)
{
    return RetrieveAnswer(RetrieveData(in_column, io_data, NarrowRetrieveOffset(in_offset), in_maxSize),
                          *io_data);
}

std::int32_t IResult::NarrowRetrieveOffset(std::int64_t in_offset)
{
    Support::CheckNumberCast<std::int64_t, std::int32_t>(
        0 <= in_offset, __PRETTY_FUNCTION__, __LINE__, in_offset, __FILE__,
        "due to being outside the minimum bound of the new type.");
    return VELMO_NUMERIC_CAST(std::int32_t, in_offset);
}

std::int64_t IResult::RetrieveAnswer(bool in_isMore, const Support::SqlData& in_data)
{
    if (in_isMore)
        return DSI_NO_TOTAL;
    return in_data.IsNull() ? 0 : static_cast<std::int64_t>(in_data.GetLength());
}

bool IResult::RetrieveData(std::uint16_t /*in_column*/, Support::SqlData* /*io_data*/,
                           std::int32_t /*in_offset*/, std::intptr_t /*in_maxSize*/)
{
    VELMO_FATAL("Not implemented!");
}

bool IResult::GetRowCount(std::uint64_t& out_rowCount)
{
    if (!HasRowCount())
        return false;
    const std::intptr_t count = GetRowCount();
    if (-1 == count)
        return false;
    out_rowCount = static_cast<std::uint64_t>(count);
    return true;
}

std::intptr_t IResult::GetRowCount()
{
    VELMO_THROW_INVALID_OPR("Velmo::DSI::IResult::GetRowCount");
}

bool IResult::SupportsBulkFetch(const std::vector<std::uint16_t>& /*in_boundColumns*/)
{
    return false;
}

void IResult::SetFetchRowsetSize(std::uintptr_t /*in_rowsetSize*/) {}

bool IResult::GetCellText(std::uint16_t /*in_column*/, std::string_view& /*out_text*/)
{
    return false;
}

bool IResult::GetCellBytes(std::uint16_t /*in_column*/, const Support::SqlTypeMetadata& /*in_metadata*/,
                           std::string_view& /*out_bytes*/)
{
    return false;
}

bool IResult::RetrieveFixedValue(std::uint16_t /*in_column*/, const Support::SqlTypeMetadata& /*in_metadata*/,
                                 void* /*out_bytes*/, std::uint32_t /*in_size*/, bool& /*out_isNull*/)
{
    return false;
}

bool IResult::IsMoveReady(std::uint64_t /*in_rows*/)
{
    return false;
}

void IResult::AwaitNextMove() {}

void IResult::BeginRowSet(bool /*in_isRewindable*/) {}

void IResult::EndRowSet() noexcept {}

void IResult::RewindRowSet() {}

void IResult::InterruptWait() {}

void IResult::ClearWaitInterrupt() {}

const DSIStatementType& IResult::GetStatementType()
{
    return DSI_STATEMENT_TYPE_UNKNOWN;
}

// ---- IResults

bool IResults::GetCurrentResultTag(std::int32_t& /*out_tag*/)
{
    return false;
}

// ---- IQueryExecutor

IColumns* IQueryExecutor::GetPrepareMetadata()
{
    IResults* results = GetResults();
    if (nullptr == results)
    {
        VELMO_TRACE(1, "%s", "GetResults() returned NULL!");
        return nullptr;
    }
    IResult* result = results->GetCurrentResult();
    if (nullptr == result)
    {
        VELMO_TRACE(1, "%s", "GetResults()->GetCurrentResult() returned NULL!");
        return nullptr;
    }
    return (RESULT_SET == result->GetResultType()) ? result->GetSelectColumns() : nullptr;
}

void IQueryExecutor::UpdateParameters(IParameterUpdater* /*in_parameterUpdater*/) {}

AutoPtr<IResultStream> IQueryExecutor::GetResultStream(DSIResultsCompletion& out_completion)
{
    out_completion = DSI_RESULTS_COMPLETE;
    return AutoPtr<IResultStream>(new DSIResultStream(GetResults()));
}

DSIExecutionType IQueryExecutor::GetExecutionType()
{
    return DSI_EXECUTION_CLASSIC;
}

bool IQueryExecutor::TakesPushedParamData()
{
    return true;
}

bool IQueryExecutor::GetNextPushedParamRequested(std::uint32_t& /*out_parameterSetNumber*/,
                                                 std::uint16_t& /*out_parameterNumber*/)
{
    VELMO_THROW_INVALID_OPR("GetNextPushedParamRequested");
}

void IQueryExecutor::ExecuteEndNotice() {}

// ---- IDataEngine

AutoPtr<IQueryExecutor> IDataEngine::Prepare(const Support::velmo_wstring& in_sqlQuery,
                                             bool /*in_isPopulateParameters*/)
{
    return Prepare(in_sqlQuery);
}

AutoPtr<IQueryExecutor> IDataEngine::Prepare(const Support::velmo_wstring& /*in_sqlQuery*/)
{
    VELMO_FATAL("Not implemented!");
}
} // namespace Velmo::DSI
