#pragma once
// The result list a driver's executor fills at each execution: owned results in order with a current
// position.

#include "DSI/Client/IResults.h"
#include "Support/AutoPtr.h"

#include <vector>

namespace Velmo::DSI
{
class DSIResults : public IResults
{
  public:
    struct Record
    {
        // Never null (fatal).
        Record(Support::AutoPtr<IResult> in_result, std::int32_t in_tag);

        Support::AutoPtr<IResult> m_result;
        std::int32_t m_tag;
    };

    DSIResults();
    ~DSIResults() override;

    IResult* GetCurrentResult() override;
    bool GetCurrentResultTag(std::int32_t& out_tag) override;
    std::uint16_t GetResultCount() override;
    bool MoveToNextResult() override;
    void Reset() override;

    // Appends a result with tag 0.
    void AddResult(Support::AutoPtr<IResult> in_result);
    // Deletes every result and goes back to the first position.
    void Clear();

  private:
    std::vector<Record> m_results;
    std::uint32_t m_currentIndex = 0;
};

// The stream that GetResultStream hands out by default: walks an IResults it does not own.
class DSIResultStream : public IResultStream
{
  public:
    // in_results may be null: the stream then has no result.
    explicit DSIResultStream(IResults* in_results);

    bool GetResultCount(std::uint64_t& out_count) override;
    bool GetCurrentResultTag(std::int32_t& out_tag) override;
    IResult* GetNextResult(Support::IWarningListener* in_warningListener, IParameterSetIter* in_outputs,
                           IParameterSetStatusSet* in_statuses) override;

  private:
    IResults* m_results;
    bool m_isStarted = false;
};
} // namespace Velmo::DSI
