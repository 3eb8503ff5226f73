#pragma once
// The life of a connection against the calls on its statements and descriptors. Every such call is counted
// for as long as it runs in the driver: it enters when its handle is looked up, under the lock of the
// driver's handle map (so that the object it found cannot have been destroyed yet), and leaves when the
// call returns. What ends the connection or destroys its children (SQLDisconnect, SQLFreeHandle of the
// connection) first marks it ending, which succeeds only while no call is counted: otherwise it refuses at
// once (HY010, as for a statement still executing) and changes nothing. A call that comes while the
// connection is ending is refused in turn (HY010 on its own handle, posted while the handle map still holds
// it), so that nothing the end destroys is in use. The mark is cleared when the end returns.
//
// Refusing rather than waiting for the calls under way: unixODBC, without its own serialisation, frees its
// statement handles as soon as the driver's SQLDisconnect succeeds, while the thread of such a call may still
// be on its way out of the Driver Manager.
//
// One atomic word: the count of the calls under way and the ending mark. A call's entry and exit are one
// atomic operation each.

#include <atomic>
#include <cstdint>

namespace Velmo::ODBC
{
class ConnectionLife
{
  public:
    ConnectionLife() = default;
    ConnectionLife(const ConnectionLife&) = delete;
    ConnectionLife& operator=(const ConnectionLife&) = delete;

    // A call on a child enters; false (and nothing counted) while the connection is ending.
    bool EnterCall() noexcept
    {
        if (0 == (m_word.fetch_add(1, std::memory_order_acquire) & ENDING))
            return true;
        m_word.fetch_sub(1, std::memory_order_relaxed);
        return false;
    }

    // A call that entered returns.
    void LeaveCall() noexcept { m_word.fetch_sub(1, std::memory_order_release); }

    // Marks the connection ending when no call on a child is under way (nor another end); false otherwise.
    bool TryBeginEnd() noexcept
    {
        std::uint32_t idle = 0;
        return m_word.compare_exchange_strong(idle, ENDING, std::memory_order_acq_rel);
    }

    // The end returned (succeeded or failed): calls on the children are taken again.
    void FinishEnd() noexcept { m_word.fetch_and(~ENDING, std::memory_order_release); }

  private:
    static constexpr std::uint32_t ENDING = 0x80000000u;
    std::atomic<std::uint32_t> m_word{0};
};

// The ending mark for a scope: tried by the constructor, cleared by the destructor unless the connection was
// destroyed meanwhile (Release).
class ConnectionEnd
{
  public:
    explicit ConnectionEnd(ConnectionLife& io_life) noexcept
        : m_life(&io_life), m_isMarked(io_life.TryBeginEnd())
    {
    }
    ~ConnectionEnd()
    {
        if (m_isMarked && (nullptr != m_life))
            m_life->FinishEnd();
    }
    ConnectionEnd(const ConnectionEnd&) = delete;
    ConnectionEnd& operator=(const ConnectionEnd&) = delete;

    // Whether no call on a child was under way: the end may go on.
    bool IsMarked() const noexcept { return m_isMarked; }
    // The connection is gone with its mark.
    void Release() noexcept { m_life = nullptr; }

  private:
    ConnectionLife* m_life;
    const bool m_isMarked;
};
} // namespace Velmo::ODBC
