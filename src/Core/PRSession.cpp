#include "Core/PRSession.h"

namespace Velmo::Ravori
{
PRSession::PRSession() : m_state(std::make_shared<const PRSessionState>()) {}

PRSession::PRSession(const PRSession& in_other) : m_state(in_other.Get()) {}

PRSession& PRSession::operator=(const PRSession& in_other)
{
    if (this == &in_other)
        return *this;
    std::shared_ptr<const PRSessionState> state = in_other.Get();
    std::lock_guard<std::mutex> lock(m_lock);
    m_state = std::move(state);
    return *this;
}

std::shared_ptr<const PRSessionState> PRSession::Get() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_state;
}
} // namespace Velmo::Ravori
