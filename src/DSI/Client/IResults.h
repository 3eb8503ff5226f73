#pragma once
// The results of one execution, walked in order, and the stream through which the ODBC layer takes them.

#include "DSI/Client/IResult.h"

#include <cstdint>

namespace Velmo::Support
{
class IWarningListener;
}

namespace Velmo::DSI
{
class IParameterSetIter;
class IParameterSetStatusSet;

class IResults
{
  public:
    virtual ~IResults() = default;

    // The current result (owned by the list), or null past the end.
    virtual IResult* GetCurrentResult() = 0;
    // A value attached to the current result; true when it is not 0. None here.
    virtual bool GetCurrentResultTag(std::int32_t& out_tag);
    virtual std::uint16_t GetResultCount() = 0;
    // Moves on; true while it stands on a result.
    virtual bool MoveToNextResult() = 0;
    // Back to the first result.
    virtual void Reset() = 0;
};

class IResultStream
{
  public:
    virtual ~IResultStream() = default;

    // The number of results; false when it cannot be told.
    virtual bool GetResultCount(std::uint64_t& out_count) = 0;
    virtual bool GetCurrentResultTag(std::int32_t& out_tag) = 0;
    // The first result at the first call, then the next one each call; null when there is none (and from
    // then on). The warning listener, output parameters and status set are those of the execution.
    virtual IResult* GetNextResult(Support::IWarningListener* in_warningListener,
                                   IParameterSetIter* in_outputs, IParameterSetStatusSet* in_statuses) = 0;
};
} // namespace Velmo::DSI
