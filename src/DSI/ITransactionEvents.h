#pragma once
// Told by a driver's connection when the data source reports that a transaction began or ended on its own
// (for instance a "START TRANSACTION" sent as ordinary SQL). The ODBC layer's transaction manager implements
// it and registers itself with IConnection::SetTransactionEventsListener.

namespace Velmo::DSI
{
class ITransactionEvents
{
  public:
    virtual ~ITransactionEvents() = default;

    virtual void NotifyBegin() = 0;

    // The transaction was committed (rolled back); the flag is handed on to the statements.
    virtual void NotifyCommit(bool in_flag) = 0;
    virtual void NotifyRollback(bool in_flag) = 0;
};
} // namespace Velmo::DSI
