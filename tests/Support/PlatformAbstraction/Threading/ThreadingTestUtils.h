#pragma once
// Small helpers shared by the threading tests.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Velmo::Support::Test
{
// A one-shot gate: Wait blocks until Open.
class Gate
{
  public:
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_isOpen = true;
        m_condition.notify_all();
    }

    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_condition.wait(lock, [this] { return m_isOpen; });
    }

    // True when opened within the given time.
    bool WaitFor(std::chrono::milliseconds in_timeout)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_condition.wait_for(lock, in_timeout, [this] { return m_isOpen; });
    }

    bool IsOpen()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_isOpen;
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    bool m_isOpen = false;
};

// Opens a gate when the scope ends, so that a failed assertion leaves no task blocked behind it.
class OpenAtScopeEnd
{
  public:
    explicit OpenAtScopeEnd(Gate& io_gate) : m_gate(io_gate) {}
    ~OpenAtScopeEnd() { m_gate.Open(); }

    OpenAtScopeEnd(const OpenAtScopeEnd&) = delete;
    OpenAtScopeEnd& operator=(const OpenAtScopeEnd&) = delete;

  private:
    Gate& m_gate;
};

// Polls in_predicate until it holds or 10 seconds have passed; the result of the last poll.
template <class TPredicate> bool Eventually(TPredicate in_predicate)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!in_predicate())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
} // namespace Velmo::Support::Test
