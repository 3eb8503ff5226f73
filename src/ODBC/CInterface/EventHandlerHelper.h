#pragma once
// Tells the data-source driver's event handler (when it has one) that an ODBC function starts on a handle
// and, when the call's scope ends, that it has ended. Made on the stack of the thread that runs the call: the
// application's thread, or a pooled thread for an asynchronous task. A start is followed by exactly one end
// event carrying the call's SQL_API code; without a start nothing is sent.

#include "DSI/IDriver.h"
#include "ODBC/ODBCHeaders.h"

#include <cstdint>

namespace Velmo::DSI
{
class DSIEnvironment;
class IConnection;
class IStatement;
} // namespace Velmo::DSI

namespace Velmo::ODBC
{
class EventHandlerHelper
{
  public:
    // Event codes of the handler.
    enum : std::int32_t
    {
        EVENT_ENVIRONMENT_FUNCTION = 2,
        EVENT_CONNECTION_FUNCTION = 3,
        EVENT_STATEMENT_FUNCTION = 4,
        EVENT_FUNCTION_END = 5
    };

    explicit EventHandlerHelper(SQLUSMALLINT in_functionID) : m_functionID(in_functionID) {}
    // Sends the end event when a start was announced; never throws.
    ~EventHandlerHelper();

    EventHandlerHelper(const EventHandlerHelper&) = delete;
    EventHandlerHelper& operator=(const EventHandlerHelper&) = delete;

    // Announce the start with the handle's DSI object (never null). A handler's exception passes on.
    void StartEnvironmentFunction(DSI::DSIEnvironment* in_environment);
    // Also for descriptor functions, with the DSI connection of the descriptor's connection.
    void StartConnectionFunction(DSI::IConnection* in_connection);
    void StartStatementFunction(DSI::IStatement* in_statement);

  private:
    void Start(std::int32_t in_eventCode, const void* in_object);

    std::int32_t m_functionID;
    DSI::DriverEventHandler m_eventHandler = nullptr;
};
} // namespace Velmo::ODBC
