#pragma once
// Keeps related connection properties consistent: catalog, schema and stored-procedure support, read-only
// state and transaction capability each span several SQLGetInfo answers. A null connection is fatal.

#include <cstdint>

namespace Velmo::DSI
{
class IConnection;

// SQL_TXN_CAPABLE values, carried unchanged to the SQLGetInfo answer.
enum DSITransactionCapability : std::int32_t
{
    DSI_TC_NONE = 0,
    DSI_TC_DML = 1,
    DSI_TC_ALL = 2,
    DSI_TC_DDL_COMMIT = 3,
    DSI_TC_DDL_IGNORE = 4
};

class DSIPropertyUtilities
{
  public:
    // DSI_CONN_CATALOG_NAME is not "N" (exactly), the catalog term is not empty and the catalog usage is not
    // 0.
    static bool HasCatalogSupport(IConnection* in_connection);
    // The schema term is not empty and the schema usage is not 0.
    static bool HasSchemaSupport(IConnection* in_connection);

    static void SetCatalogSupport(IConnection* in_connection, bool in_isSupported);
    // The access mode stays read-write (0); DSI_CONN_DATA_SOURCE_READ_ONLY becomes "Y" or "N".
    static void SetReadOnly(IConnection* in_connection, bool in_isReadOnly);
    static void SetSchemaSupport(IConnection* in_connection, bool in_isSupported);
    static void SetStoredProcedureSupport(IConnection* in_connection, bool in_isSupported);
    // DSI_CONN_TXN_CAPABLE; a level outside the five values is fatal.
    static void SetTransactionSupport(IConnection* in_connection, std::int32_t in_level);
};
} // namespace Velmo::DSI
