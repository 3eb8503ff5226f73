#include "ODBC/Attributes/ConnectionAttributesInfo.h"

#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
enum : unsigned
{
    LAYER = 1u << 0,
    READ_ONLY = 1u << 1
};

struct ConnectionAttributeRow
{
    SQLINTEGER m_attribute;
    AttributeType m_type;
    unsigned m_flags;
};

constexpr ConnectionAttributeRow CONNECTION_ATTRIBUTES[] = {
    {SQL_ATTR_ASYNC_ENABLE, ATTR_UINT_NATIVE, LAYER},
    {SQL_ATTR_ACCESS_MODE, ATTR_UINT32, 0},
    {SQL_ATTR_AUTOCOMMIT, ATTR_UINT32, 0},
    {SQL_ATTR_LOGIN_TIMEOUT, ATTR_UINT32, 0},
    {SQL_ATTR_TRANSLATE_LIB, ATTR_WSTRING, 0},
    {SQL_ATTR_TRANSLATE_OPTION, ATTR_UINT32, 0},
    {SQL_ATTR_TXN_ISOLATION, ATTR_UINT32, 0},
    {SQL_ATTR_CURRENT_CATALOG, ATTR_WSTRING, 0},
    {SQL_ATTR_QUIET_MODE, ATTR_UINT_NATIVE, 0},
    {SQL_ATTR_PACKET_SIZE, ATTR_UINT32, 0},
    {SQL_ATTR_CONNECTION_TIMEOUT, ATTR_UINT32, 0},
    {SQL_ATTR_ANSI_APP, ATTR_INT32, 0},
    {SQL_ATTR_RESET_CONNECTION, ATTR_UINT32, LAYER},
    {SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE, ATTR_UINT32, LAYER},
    {SQL_ATTR_CONNECTION_DEAD, ATTR_UINT32, READ_ONLY},
    {SQL_ATTR_AUTO_IPD, ATTR_UINT32, READ_ONLY},
    {SQL_ATTR_METADATA_ID, ATTR_UINT32, LAYER}};

const ConnectionAttributeRow* Find(SQLINTEGER in_attribute)
{
    for (const ConnectionAttributeRow& row : CONNECTION_ATTRIBUTES)
    {
        if (row.m_attribute == in_attribute)
            return &row;
    }
    return nullptr;
}

bool HasFlag(SQLINTEGER in_attribute, unsigned in_flag)
{
    const ConnectionAttributeRow* row = Find(in_attribute);
    return (nullptr != row) && (0 != (row->m_flags & in_flag));
}
} // namespace

bool ConnectionAttributesInfo::IsKnownAttribute(SQLINTEGER in_attribute)
{
    return nullptr != Find(in_attribute);
}

AttributeType ConnectionAttributesInfo::GetAttributeType(SQLINTEGER in_attribute)
{
    const ConnectionAttributeRow* row = Find(in_attribute);
    if (nullptr == row)
        ThrowODBCInternalException(
            ODBCInternalException(OdbcErrUnknownAttribute, NumberParameter(in_attribute)));
    return row->m_type;
}

bool ConnectionAttributesInfo::IsODBCLayerAttribute(SQLINTEGER in_attribute)
{
    return HasFlag(in_attribute, LAYER);
}

bool ConnectionAttributesInfo::IsReadOnlyAttribute(SQLINTEGER in_attribute)
{
    return HasFlag(in_attribute, READ_ONLY);
}

bool ConnectionAttributesInfo::FindAttributeType(SQLINTEGER in_attribute, AttributeType& out_type)
{
    const ConnectionAttributeRow* row = Find(in_attribute);
    if (nullptr == row)
        return false;
    out_type = row->m_type;
    return true;
}

bool ConnectionAttributesInfo::IsKnownDSIAttribute(SQLINTEGER in_attribute)
{
    const ConnectionAttributeRow* row = Find(in_attribute);
    return (nullptr != row) && (0 == (row->m_flags & LAYER));
}
} // namespace Velmo::ODBC
