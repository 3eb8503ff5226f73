#include "ODBC/Connection/ConnectionStateManager.h"

#include "ODBC/Connection/ConnectionState.h"
#include "ODBC/Connection/ConnectionTransactionManager.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"
#include "Support/SingletonWrapperT.h"
#include "Tools/Abort.h"

#include <type_traits>

namespace Velmo::ODBC
{
using namespace Support;

ConnectionStateManager::ConnectionStateManager(ConnectionTransactionManager* in_transactionManager)
    : m_transactionManager(in_transactionManager)
{
    VELMO_ASSERT(in_transactionManager);
}

ConnectionState* ConnectionStateManager::GetCurrentState()
{
    // One view of the transaction flags, taken before this lock: the end of a transaction reaches this
    // lock (cursors closing) while it holds the transaction manager's.
    bool isInTransaction = false;
    bool isAutoCommit = true;
    m_transactionManager->GetTransactionFlags(isInTransaction, isAutoCommit);

    CriticalSectionLock lock(m_lock);
    if (!m_isConnected)
    {
        if (m_isNeedData)
            return SingletonWrapperT<ConnectionState3>::GetInstance();
        return SingletonWrapperT<ConnectionState2>::GetInstance();
    }
    if (isInTransaction || (isAutoCommit && (0 != m_numOpenedCursors)))
        return SingletonWrapperT<ConnectionState6>::GetInstance();
    if (0 == m_numChildStatements)
        return SingletonWrapperT<ConnectionState4>::GetInstance();
    return SingletonWrapperT<ConnectionState5>::GetInstance();
}

// The connected states answer SQLGetConnectAttr with ConnectionState's own (an override would name its
// class).
template <class TState>
constexpr bool ANSWERS_CONNECT_ATTR_AS_BASE =
    std::is_same_v<decltype(&TState::SQLGetConnectAttr), decltype(&ConnectionState::SQLGetConnectAttr)>;
static_assert(ANSWERS_CONNECT_ATTR_AS_BASE<ConnectionState4> &&
              ANSWERS_CONNECT_ATTR_AS_BASE<ConnectionState5> &&
              ANSWERS_CONNECT_ATTR_AS_BASE<ConnectionState6>);

ConnectionState* ConnectionStateManager::GetConnectAttrState()
{
    if (!m_isConnected.load(std::memory_order_acquire))
    {
        if (m_isNeedData.load(std::memory_order_acquire))
            return SingletonWrapperT<ConnectionState3>::GetInstance();
        return SingletonWrapperT<ConnectionState2>::GetInstance();
    }
    return SingletonWrapperT<ConnectionState4>::GetInstance();
}

bool ConnectionStateManager::IsConnected()
{
    return m_isConnected.load(std::memory_order_acquire);
}

bool ConnectionStateManager::IsNeedData()
{
    return m_isNeedData.load(std::memory_order_acquire);
}

bool ConnectionStateManager::HasOpenedCursors()
{
    CriticalSectionLock lock(m_lock);
    return 0 != m_numOpenedCursors;
}

void ConnectionStateManager::SetConnected()
{
    CriticalSectionLock lock(m_lock);
    m_isConnected = true;
}

void ConnectionStateManager::SetNeedData()
{
    CriticalSectionLock lock(m_lock);
    m_isNeedData = true;
}

void ConnectionStateManager::SetDisconnected()
{
    CriticalSectionLock lock(m_lock);
    m_isConnected = false;
    m_isNeedData = false;
}

void ConnectionStateManager::NotifyStatementAllocated()
{
    CriticalSectionLock lock(m_lock);
    ++m_numChildStatements;
}

void ConnectionStateManager::NotifyStatementFreed(std::uint32_t in_numFreed)
{
    CriticalSectionLock lock(m_lock);
    VELMO_ASSERT(m_numChildStatements >= in_numFreed);
    m_numChildStatements -= in_numFreed;
}

void ConnectionStateManager::NotifyCursorOpened()
{
    CriticalSectionLock lock(m_lock);
    VELMO_ASSERT(m_numChildStatements);
    ++m_numOpenedCursors;
}

void ConnectionStateManager::NotifyCursorClosed(std::uint32_t in_numClosed)
{
    CriticalSectionLock lock(m_lock);
    VELMO_ASSERT(m_numChildStatements >= in_numClosed);
    VELMO_ASSERT(m_numOpenedCursors >= in_numClosed);
    m_numOpenedCursors -= in_numClosed;
}
} // namespace Velmo::ODBC
