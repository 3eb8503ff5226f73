#pragma once
// The order of a connection's transaction: the statement calls that may begin the transaction or send a
// request in it hold the gate shared while they work, and run side by side; what ends or switches the
// transaction holds it exclusive, so that it waits for the work under way and no new work starts until it
// is done. An exclusive holder that waits keeps new shared holders out (ends are not starved), so no thread
// may take the gate twice: each call takes it in one place, shared or exclusive, and never while it holds a
// lock that comes after the gate (the lock order is in Statement.h). The end of the connection does not wait
// at the gate for a call: it marks the connection ending first (HandleLife.h), which fails while any call on
// the connection, its statements or descriptors is counted, waiting at the gate or working behind it.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Velmo::ODBC
{
class TransactionGate
{
  public:
    TransactionGate() = default;
    TransactionGate(const TransactionGate&) = delete;
    TransactionGate& operator=(const TransactionGate&) = delete;

    void LockShared();
    void UnlockShared();
    void Lock();
    void Unlock();

  private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::uint32_t m_sharedHolders = 0;
    std::uint32_t m_exclusiveWaiters = 0;
    bool m_isExclusivelyHeld = false;
};

// The gate held shared for the scope.
class SharedTransactionGateLock
{
  public:
    explicit SharedTransactionGateLock(TransactionGate& io_gate) : m_gate(io_gate) { m_gate.LockShared(); }
    ~SharedTransactionGateLock() { m_gate.UnlockShared(); }
    SharedTransactionGateLock(const SharedTransactionGateLock&) = delete;
    SharedTransactionGateLock& operator=(const SharedTransactionGateLock&) = delete;

  private:
    TransactionGate& m_gate;
};

// The gate held exclusive for the scope.
class ExclusiveTransactionGateLock
{
  public:
    explicit ExclusiveTransactionGateLock(TransactionGate& io_gate) : m_gate(io_gate) { m_gate.Lock(); }
    ~ExclusiveTransactionGateLock() { m_gate.Unlock(); }
    ExclusiveTransactionGateLock(const ExclusiveTransactionGateLock&) = delete;
    ExclusiveTransactionGateLock& operator=(const ExclusiveTransactionGateLock&) = delete;

  private:
    TransactionGate& m_gate;
};
} // namespace Velmo::ODBC
