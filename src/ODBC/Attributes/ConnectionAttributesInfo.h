#pragma once
// The standard connection attributes: each one's value type and class (kept by the ODBC layer, read-only).
// Attributes the layer does not keep live as DSI connection properties; unknown ones are offered to the DSI
// connection as driver-specific properties.

#include "ODBC/ODBCHeaders.h"
#include "Support/TypedDataWrapper/AttributeData.h"

namespace Velmo::ODBC
{
class ConnectionAttributesInfo
{
  public:
    static bool IsKnownAttribute(SQLINTEGER in_attribute);

    // The AttributeData type of a known attribute; another throws HY000 "UnknownAttribute".
    static Support::AttributeType GetAttributeType(SQLINTEGER in_attribute);

    // SQL_ATTR_ASYNC_ENABLE, SQL_ATTR_RESET_CONNECTION, SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE and
    // SQL_ATTR_METADATA_ID.
    static bool IsODBCLayerAttribute(SQLINTEGER in_attribute);

    // SQL_ATTR_CONNECTION_DEAD and SQL_ATTR_AUTO_IPD.
    static bool IsReadOnlyAttribute(SQLINTEGER in_attribute);

    // IsKnownAttribute and GetAttributeType in one search: false for an unknown attribute.
    static bool FindAttributeType(SQLINTEGER in_attribute, Support::AttributeType& out_type);

    // A known attribute that the ODBC layer does not keep (IsKnownAttribute and not IsODBCLayerAttribute),
    // in one search.
    static bool IsKnownDSIAttribute(SQLINTEGER in_attribute);
};
} // namespace Velmo::ODBC
