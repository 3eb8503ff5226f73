#include "API/PRCancelFlag.h"

#include <algorithm>

// curl_multi_poll and curl_multi_wakeup came with libcurl 7.68.
static_assert(LIBCURL_VERSION_NUM >= 0x074400, "libcurl 7.68 or later is needed");

namespace Velmo::Ravori
{
void PRCancelFlag::store(bool in_isSet) noexcept
{
    m_isSet.store(in_isSet);
    if (!in_isSet)
        return;
    // A transfer that registers after this point reads the flag set before its first wait.
    std::lock_guard<std::mutex> lock(m_lock);
    for (CURLM* multi : m_waiters)
        curl_multi_wakeup(multi);
}

void PRCancelFlag::AddWaiter(CURLM* in_multi) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_waiters.push_back(in_multi);
}

void PRCancelFlag::RemoveWaiter(CURLM* in_multi) const noexcept
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto found = std::find(m_waiters.begin(), m_waiters.end(), in_multi);
    if (found != m_waiters.end())
        m_waiters.erase(found);
}
} // namespace Velmo::Ravori
