#pragma once
// Which connection state (C2 to C6) serves the next call, computed from the connection's flags and counts and
// from its transaction flags; the state is never stored. The flags and counts change under the manager's lock;
// the connected and need-data flags are also read without it, by the calls that only read the connection (a
// connect and SQLDisconnect, which change them, hold the connection lock exclusive).

#include "Support/PlatformAbstraction/CriticalSection.h"

#include <atomic>
#include <cstdint>

namespace Velmo::ODBC
{
class ConnectionState;
class ConnectionTransactionManager;

class ConnectionStateManager
{
  public:
    explicit ConnectionStateManager(ConnectionTransactionManager* in_transactionManager);

    ConnectionStateManager(const ConnectionStateManager&) = delete;
    ConnectionStateManager& operator=(const ConnectionStateManager&) = delete;

    // C2 or C3 when not connected (C3 while a browse connect needs more); connected: C6 in a transaction, or
    // with autocommit and a cursor open; else C4 without statements, C5 with. The transaction flags are read
    // before this manager's lock is taken.
    ConnectionState* GetCurrentState();
    // The state that answers SQLGetConnectAttr: as GetCurrentState when not connected; connected, C4, since
    // C4 to C6 answer it alike (ConnectionState's own). Neither the transaction flags nor the lock are taken.
    ConnectionState* GetConnectAttrState();

    bool IsConnected();
    bool IsNeedData();
    bool HasOpenedCursors();
    void SetConnected();
    void SetNeedData();
    // Neither connected nor browsing.
    void SetDisconnected();

    void NotifyStatementAllocated();
    void NotifyStatementFreed(std::uint32_t in_numFreed);
    void NotifyCursorOpened();
    void NotifyCursorClosed(std::uint32_t in_numClosed);

  private:
    Support::CriticalSection m_lock;
    ConnectionTransactionManager* m_transactionManager;
    std::uint32_t m_numChildStatements = 0;
    std::uint32_t m_numOpenedCursors = 0;
    std::atomic<bool> m_isConnected{false};
    std::atomic<bool> m_isNeedData{false};
};
} // namespace Velmo::ODBC
