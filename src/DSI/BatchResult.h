#pragma once
// The batch result that IStatement::ExecuteBatch fills: entries are added in order, Finish ends the adding
// and positions before the first entry, and only then can the entries be walked.

#include "DSI/IBatchResult.h"

#include <cstddef>
#include <utility>

namespace Velmo::DSI
{
// The kind of one entry, which is also the outcome of running one statement.
enum DSIBatchEntryKind : std::int32_t
{
    KNOWN_ROWCOUNT = 0,
    UNKNOWN_ROWCOUNT = 1,
    ERRORS = 2
};

// "KNOWN_ROWCOUNT", "UNKNOWN_ROWCOUNT" or "ERRORS"; any other value is fatal.
const char* ResultToString(std::int32_t in_kind);

class BatchResult : public IBatchResult
{
  public:
    // Room for the given number of entries.
    explicit BatchResult(std::size_t in_expectedEntries);
    ~BatchResult() override;

    // Both only while adding.
    void AddRowCount(std::uint64_t in_rowCount, bool in_isKnown);
    // Takes the errors over, leaving the list empty.
    void AddErrors(std::vector<Support::ErrorException>& io_errors);
    // Ends the adding; positions before the first entry.
    void Finish();

    // Fatal while adding.
    DSIBatchPosition MoveNext() override;
    bool GetCurrentRowCount(std::uint64_t& out_rowCount) override;
    const std::vector<Support::ErrorException>& GetCurrentErrors() override;

  private:
    enum AddState : std::int32_t
    {
        ADDING = 0,
        FINISHED = 1,
        RETURNING = 2
    };
    static constexpr std::size_t BEFORE_FIRST = static_cast<std::size_t>(-1);

    void CheckCurrentEntry() const;

    // (kind, row count) per statement run.
    std::vector<std::pair<std::int32_t, std::uint64_t>> m_results;
    // One list per errors entry, in the same order.
    std::vector<std::vector<Support::ErrorException>> m_errors;
    std::size_t m_resultItr = BEFORE_FIRST;
    std::size_t m_errorItr = BEFORE_FIRST;
    AddState m_addState = ADDING;
};
} // namespace Velmo::DSI
