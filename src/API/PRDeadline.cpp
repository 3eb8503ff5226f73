#include "API/PRDeadline.h"

#include "Core/PRErrors.h"

#include <algorithm>

namespace Velmo::Ravori
{
PRDeadline PRDeadline::After(std::uint64_t in_seconds, Support::DiagState in_state)
{
    PRDeadline deadline;
    deadline.m_state = in_state;
    if (0 != in_seconds)
    {
        // An SQLULEN of seconds may exceed what the clock can add; such a wait has no end either.
        constexpr std::uint64_t MAX_SECONDS = 100ull * 365 * 24 * 3600;
        if (in_seconds <= MAX_SECONDS)
            deadline.m_end = Clock::now() + std::chrono::seconds(in_seconds);
    }
    return deadline;
}

PRDeadline PRDeadline::Sooner(const PRDeadline& in_other) const
{
    if (!in_other.m_end)
        return *this;
    if (!m_end)
        return in_other;
    return (*in_other.m_end < *m_end) ? in_other : *this;
}

bool PRDeadline::HasPassed() const
{
    return m_end && (Clock::now() >= *m_end);
}

long PRDeadline::GetRemainingMilliseconds() const
{
    if (!m_end)
        return 0;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*m_end - Clock::now()).count();
    return static_cast<long>(std::max<decltype(left)>(left, 1));
}

void PRDeadline::Throw() const
{
    throw PRErrors::Timeout(m_state);
}
} // namespace Velmo::Ravori
