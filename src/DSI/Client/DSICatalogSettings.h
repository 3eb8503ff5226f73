#pragma once
// The environment and driver settings that shape a catalog result, read through a connection: the client
// interface (DSI_ENV_CLIENT_INTERFACE), the ODBC version the application declared (DSI_ENV_ODBC_VERSION) and
// driver properties.

#include <cstdint>

namespace Velmo::DSI
{
class IConnection;

std::int32_t ReadClientInterface(IConnection* in_connection);
std::int32_t ReadODBCVersion(IConnection* in_connection);
std::int64_t ReadDriverProperty(IConnection* in_connection, std::int32_t in_key);
} // namespace Velmo::DSI
