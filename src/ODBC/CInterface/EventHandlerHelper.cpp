#include "ODBC/CInterface/EventHandlerHelper.h"

#include "ODBC/Driver/Driver.h"
#include "Support/Logging.h"
#include "Tools/Abort.h"

namespace Velmo::ODBC
{
void EventHandlerHelper::SendEnd() noexcept
{
    try
    {
        m_eventHandler(EVENT_FUNCTION_END, m_functionID);
    }
    catch (...)
    {
        Support::ILogger* log = Driver::HasDriver() ? Driver::GetDriverUnlocked()->GetLog() : nullptr;
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(log, "Velmo::ODBC", "EventHandlerHelper", "~EventHandlerHelper");
    }
}

void EventHandlerHelper::StartEnvironmentFunction(DSI::DSIEnvironment* in_environment)
{
    VELMO_ASSERT(in_environment);
    Start(EVENT_ENVIRONMENT_FUNCTION, in_environment);
}

void EventHandlerHelper::StartConnectionFunctionWithHandler(DSI::IConnection* in_connection)
{
    VELMO_ASSERT(in_connection);
    Start(EVENT_CONNECTION_FUNCTION, in_connection);
}

void EventHandlerHelper::StartStatementFunction(DSI::IStatement* in_statement)
{
    VELMO_ASSERT(in_statement);
    Start(EVENT_STATEMENT_FUNCTION, in_statement);
}

void EventHandlerHelper::Start(std::int32_t in_eventCode, const void* in_object)
{
    m_eventHandler =
        m_isDriverHandlerGiven ? m_driverHandler : Driver::GetDriverUnlocked()->GetEventHandler();
    if (nullptr != m_eventHandler)
        m_eventHandler(in_eventCode, reinterpret_cast<std::intptr_t>(in_object));
}
} // namespace Velmo::ODBC
