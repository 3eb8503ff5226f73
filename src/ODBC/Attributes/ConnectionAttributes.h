#pragma once
// The attribute store of a connection: SQLGetConnectAttr and SQLSetConnectAttr, and the statement
// attributes an application sets on the connection in the ODBC 2 manner, which it passes on to the
// connection's statements (they listen to it). Four attributes are kept by the layer; the others live as
// DSI connection properties or are the DSI connection's driver-specific ones.

#include "DSI/DSIPropertyMap.h"
#include "ODBC/Attributes/Attributes.h"

namespace Velmo::ODBC
{
class Connection;
class EnvironmentAttributes;

class ConnectionAttributes : public Attributes
{
  public:
    ConnectionAttributes(Connection* in_connection, EnvironmentAttributes* in_environmentAttributes);
    ~ConnectionAttributes() override;

    void SetAttribute(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength) override;

    // SQLGetConnectAttr.
    void GetAttribute(SQLINTEGER in_attribute, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                      SQLINTEGER* out_stringLength) override;

    // The value. One of the driver's connection stays valid while the connection exists, even when a
    // statement of the connection replaces it (a USE); one the layer keeps itself stays until the attribute
    // is set again (SQLSetConnectAttr, a reset).
    DSI::ConnectionValueRef GetAttribute(SQLINTEGER in_attribute);
    DSI::ConnectionValueRef GetAttributeData(SQLINTEGER in_attribute);

    // The value the layer keeps for an attribute a new statement store takes over, or null.
    const AttributeData* GetODBCAttribute(SQLINTEGER in_attribute);

    // The type of a driver-specific attribute; HY092 "InvalidAttrIdent" for one the DSI connection does not
    // know.
    AttributeType GetCustomAttributeType(SQLINTEGER in_attribute);
    bool IsCustomAttribute(SQLINTEGER in_attribute);

    // Whether the store holds a value for the attribute.
    bool HasAttributeValue(SQLINTEGER in_attribute);

    void AttributeChanged(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength) override;

    // The values of a new connection, for SQL_ATTR_RESET_CONNECTION: no statement attribute set on the
    // connection, and the layer attributes at their defaults.
    void ResetToDefaults();

  private:
    // SQL_ATTR_ASYNC_ENABLE, SQL_ATTR_METADATA_ID and SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE back to 0.
    void SetLayerDefaults();
    // The attributes the layer keeps: checked, applied (a reset, the asynchronous modes), stored.
    void SetLayerAttribute(SQLINTEGER in_attribute, AutoPtr<AttributeData> in_value);

    Connection* m_connection;
    EnvironmentAttributes* m_environmentAttributes;
};
} // namespace Velmo::ODBC
