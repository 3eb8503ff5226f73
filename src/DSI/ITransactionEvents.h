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

    // The data source no longer knows the transaction (it expired, the server restarted): it ended, rolled
    // back, without the application asking. The statements keep the results the data source gave them; the
    // application learns of the end from the request that failed, from each statement it runs in
    // manual-commit mode until it ends the transaction, and from that end (IConnection::EndLostTransaction).
    virtual void NotifyLost() { NotifyRollback(false); }
};
} // namespace Velmo::DSI
