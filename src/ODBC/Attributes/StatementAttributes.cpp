#include "ODBC/Attributes/StatementAttributes.h"

#include "ODBC/Statement/Statement.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/ODBCDiagnostics/OperationFrame.h"
#include "Support/NumberConverter.h"
#include "Tools/Trace.h"

namespace Velmo::ODBC
{
using namespace Support;

StatementAttributes::StatementAttributes(Statement* in_statement, Connection* in_connection)
    : Attributes(&in_statement->GetDiagManager()), m_statement(in_statement), m_connection(in_connection)
{
}

StatementAttributes::~StatementAttributes() = default;

void StatementAttributes::SetAttribute(SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    ThrowFuncNotSupported();
}

void StatementAttributes::GetAttribute(SQLINTEGER, SQLPOINTER, SQLINTEGER, SQLINTEGER*)
{
    ThrowFuncNotSupported();
}

const AttributeData* StatementAttributes::GetAttribute(SQLINTEGER)
{
    ThrowFuncNotSupported();
}

const AttributeData* StatementAttributes::GetAttributeData(SQLINTEGER)
{
    ThrowFuncNotSupported();
}

bool StatementAttributes::IsCustomAttribute(SQLINTEGER)
{
    return false;
}

AttributeType StatementAttributes::GetCustomAttributeType(SQLINTEGER in_attribute)
{
    VELMO_THROW(ErrorException(DIAG_INVALID_ATTR_OPT_IDENT, ODBC_ERROR, OdbcErrInvalidAttrIdent,
                               {NumberConverter::ConvertInt32ToWString(in_attribute)}));
}

void StatementAttributes::RevertToSavedSettings()
{
    ThrowFuncNotSupported();
}

void StatementAttributes::GetDescHeaderAttr(SQLINTEGER, SQLPOINTER, SQLINTEGER*)
{
    ThrowFuncNotSupported();
}

void StatementAttributes::SetDescHeaderAttr(SQLINTEGER, SQLPOINTER)
{
    ThrowFuncNotSupported();
}

void StatementAttributes::GetDescHandleAttr(SQLINTEGER, SQLPOINTER)
{
    ThrowFuncNotSupported();
}

void StatementAttributes::SetDescHandleAttr(SQLINTEGER, SQLHANDLE)
{
    ThrowFuncNotSupported();
}

void StatementAttributes::AttributeChanged(SQLINTEGER, SQLPOINTER, SQLINTEGER)
{
    ThrowFuncNotSupported();
}
} // namespace Velmo::ODBC
