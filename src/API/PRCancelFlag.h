#pragma once
// The flag that cancels a transfer: set by another thread (a cancel, a close, a freed handle), read by the
// transfer. A transfer waits on its connection without a time limit (RESTAction::RunTransfer), so setting the
// flag also wakes every transfer that waits on it, through libcurl's wake-up of the transfer's multi handle.
//
// Lifetime of a waiting multi handle: the transfer registers its multi handle before its first wait and
// removes it before it returns, both under the flag's lock, and a set wakes the registered handles under that
// same lock. So no handle is woken once its transfer has returned, and the transport may free it afterwards.
// The lock guards nothing else and nothing else is taken under it (curl_multi_wakeup only writes to the
// handle's wake-up socket), so a set may come from a thread that holds any other lock.

#include <curl/curl.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace Velmo::Ravori
{
class PRCancelFlag
{
  public:
    PRCancelFlag() = default;
    PRCancelFlag(const PRCancelFlag&) = delete;
    PRCancelFlag& operator=(const PRCancelFlag&) = delete;

    bool load() const noexcept { return m_isSet.load(); }
    // Setting the flag wakes the transfers that wait on it; clearing it wakes nobody.
    void store(bool in_isSet) noexcept;

    // The transfer's side: while a multi handle is registered, a set wakes its wait (curl_multi_poll).
    void AddWaiter(CURLM* in_multi) const;
    void RemoveWaiter(CURLM* in_multi) const noexcept;

  private:
    std::atomic<bool> m_isSet{false};
    mutable std::mutex m_lock;
    mutable std::vector<CURLM*> m_waiters;
};

// A multi handle registered with a flag (may be null) for the scope of a transfer.
class PRCancelWaiter
{
  public:
    PRCancelWaiter(const PRCancelFlag* in_flag, CURLM* in_multi) : m_flag(in_flag), m_multi(in_multi)
    {
        if (m_flag)
            m_flag->AddWaiter(m_multi);
    }
    ~PRCancelWaiter()
    {
        if (m_flag)
            m_flag->RemoveWaiter(m_multi);
    }
    PRCancelWaiter(const PRCancelWaiter&) = delete;
    PRCancelWaiter& operator=(const PRCancelWaiter&) = delete;

  private:
    const PRCancelFlag* m_flag;
    CURLM* m_multi;
};
} // namespace Velmo::Ravori
