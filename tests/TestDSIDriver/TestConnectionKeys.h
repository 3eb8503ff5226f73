#pragma once
// The connection keys the test connection acts on when it connects, one table row per key.

#include "DSI/DSIConnection.h"
#include "DSI/DSIConnectionSetting.h"

namespace Velmo::TestDSIDriver
{
class TestConnection;

// Applies every key of the table that the settings hold, in table order.
void ApplyConnectionKeys(TestConnection& io_connection, const DSI::DSIConnSettingRequestMap& in_settings);

// ConnectionProperty.<key>=<value>: sets the DSI connection property <key> in the property's own type.
void ApplyConnectionProperties(DSI::DSIConnection& io_connection,
                               const DSI::DSIConnSettingRequestMap& in_settings);
} // namespace Velmo::TestDSIDriver
