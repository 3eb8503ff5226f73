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
    // With the driver's handler already at hand (null when there is none): a start without a handler then
    // costs a test.
    EventHandlerHelper(SQLUSMALLINT in_functionID, DSI::DriverEventHandler in_driverHandler)
        : m_functionID(in_functionID), m_driverHandler(in_driverHandler), m_isDriverHandlerGiven(true)
    {
    }
    // Sends the end event when a start was announced; never throws.
    ~EventHandlerHelper()
    {
        if (nullptr != m_eventHandler)
            SendEnd();
    }

    EventHandlerHelper(const EventHandlerHelper&) = delete;
    EventHandlerHelper& operator=(const EventHandlerHelper&) = delete;

    // Announce the start with the handle's DSI object (never null). A handler's exception passes on.
    void StartEnvironmentFunction(DSI::DSIEnvironment* in_environment);
    // Also for descriptor functions, with the DSI connection of the descriptor's connection.
    void StartConnectionFunction(DSI::IConnection* in_connection)
    {
        if (m_isDriverHandlerGiven && (nullptr == m_driverHandler))
            return;
        StartConnectionFunctionWithHandler(in_connection);
    }
    void StartStatementFunction(DSI::IStatement* in_statement);

  private:
    void SendEnd() noexcept;
    void StartConnectionFunctionWithHandler(DSI::IConnection* in_connection);
    void Start(std::int32_t in_eventCode, const void* in_object);

    std::int32_t m_functionID;
    // The handler the start sends to (set by the start); the driver's, when the constructor was given it.
    DSI::DriverEventHandler m_eventHandler = nullptr;
    DSI::DriverEventHandler m_driverHandler = nullptr;
    bool m_isDriverHandlerGiven = false;
};
} // namespace Velmo::ODBC
