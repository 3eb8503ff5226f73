#pragma once
// The outcome of IStatement::ExecuteBatch: one entry per statement run, in order, each a row count (known or
// not) or the errors and warnings that statement raised. Walked with MoveNext.

#include "Support/Exceptions/ErrorException.h"

#include <cstdint>
#include <vector>

namespace Velmo::DSI
{
// What MoveNext now stands on.
enum DSIBatchPosition : std::int32_t
{
    DSI_BATCH_ROW_COUNT = 0,
    DSI_BATCH_ERRORS = 1,
    DSI_BATCH_END = 2
};

class IBatchResult
{
  public:
    virtual ~IBatchResult() = default;

    // Moves to the next entry (the first at the first call).
    virtual DSIBatchPosition MoveNext() = 0;

    // On a row-count entry: true with the count when it is known, false when not. Fatal on an errors entry
    // and off an entry.
    virtual bool GetCurrentRowCount(std::uint64_t& out_rowCount) = 0;

    // The current entry's errors and warnings, in the order raised; empty for a row-count entry. Fatal off
    // an entry.
    virtual const std::vector<Support::ErrorException>& GetCurrentErrors() = 0;
};
} // namespace Velmo::DSI
