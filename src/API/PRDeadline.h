#pragma once
// The end of a wait for the server, and what its passing reports: HYT00 for the query and login timeouts,
// HYT01 for the connection timeout. A default deadline never passes.

#include "Support/Exceptions/DiagState.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace Velmo::Ravori
{
class PRDeadline
{
  public:
    using Clock = std::chrono::steady_clock;

    PRDeadline() = default;

    // in_seconds from now; 0 seconds give a deadline that never passes.
    static PRDeadline After(std::uint64_t in_seconds, Support::DiagState in_state);

    // The one that passes first.
    PRDeadline Sooner(const PRDeadline& in_other) const;

    bool IsSet() const noexcept { return m_end.has_value(); }
    bool HasPassed() const;
    // The time left in whole milliseconds, at least 1; a deadline that is not set has no end, 0.
    long GetRemainingMilliseconds() const;
    std::optional<Clock::time_point> GetEnd() const noexcept { return m_end; }

    // The timeout of the deadline's state.
    [[noreturn]] void Throw() const;

  private:
    std::optional<Clock::time_point> m_end;
    Support::DiagState m_state = Support::DIAG_TIMEOUT_EXPIRED;
};
} // namespace Velmo::Ravori
