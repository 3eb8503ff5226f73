#include "DSI/Client/DSICatalogSettings.h"

#include "DSI/DSIEnvironment.h"
#include "DSI/DSIPropertyMap.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "Tools/Abort.h"

namespace Velmo::DSI
{
namespace
{
std::int32_t ReadEnvironmentProperty(IConnection* in_connection, std::int32_t in_key)
{
    VELMO_ASSERT(in_connection);
    return static_cast<std::int32_t>(
        ReadIntegerValue(*in_connection->GetParentEnvironment()->GetProperty(in_key)));
}
} // namespace

std::int32_t ReadClientInterface(IConnection* in_connection)
{
    return ReadEnvironmentProperty(in_connection, DSI_ENV_CLIENT_INTERFACE);
}

std::int32_t ReadODBCVersion(IConnection* in_connection)
{
    return ReadEnvironmentProperty(in_connection, DSI_ENV_ODBC_VERSION);
}

std::int64_t ReadDriverProperty(IConnection* in_connection, std::int32_t in_key)
{
    VELMO_ASSERT(in_connection);
    return ReadIntegerValue(*in_connection->GetParentEnvironment()->GetParentDriver()->GetProperty(in_key));
}
} // namespace Velmo::DSI
