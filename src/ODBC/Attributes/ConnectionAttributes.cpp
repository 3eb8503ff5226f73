#include "ODBC/Attributes/ConnectionAttributes.h"

#include "ODBC/Connection/Connection.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/ODBCDiagnostics/OperationFrame.h"
#include "Support/NumberConverter.h"
#include "Tools/Trace.h"

namespace Velmo::ODBC
{
using namespace Support;

ConnectionAttributes::ConnectionAttributes(Connection* in_connection,
                                           EnvironmentAttributes* in_environmentAttributes)
    : Attributes(&in_connection->GetDiagManager()), m_connection(in_connection),
      m_environmentAttributes(in_environmentAttributes)
{
}

ConnectionAttributes::~ConnectionAttributes() = default;

void ConnectionAttributes::SetAttribute(SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    ThrowFuncNotSupported();
}

void ConnectionAttributes::GetAttribute(SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*)
{
    ThrowFuncNotSupported();
}

const AttributeData* ConnectionAttributes::GetAttribute(SQLINTEGER)
{
    ThrowFuncNotSupported();
}

const AttributeData* ConnectionAttributes::GetAttributeData(SQLINTEGER)
{
    ThrowFuncNotSupported();
}

const AttributeData* ConnectionAttributes::GetODBCAttribute(SQLINTEGER)
{
    ThrowFuncNotSupported();
}

AttributeType ConnectionAttributes::GetCustomAttributeType(SQLINTEGER in_attribute)
{
    VELMO_THROW(ErrorException(DIAG_INVALID_ATTR_OPT_IDENT, ODBC_ERROR, OdbcErrInvalidAttrIdent,
                               {NumberConverter::ConvertInt32ToWString(in_attribute)}));
}

bool ConnectionAttributes::IsCustomAttribute(SQLINTEGER)
{
    return false;
}

bool ConnectionAttributes::HasAttributeValue(SQLINTEGER in_attribute)
{
    return HasValue(in_attribute);
}

void ConnectionAttributes::AttributeChanged(SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    ThrowFuncNotSupported();
}
} // namespace Velmo::ODBC
