#include "DSI/DSIPropertyUtilities.h"

#include "DSI/DSIConnProperties.h"
#include "DSI/IConnection.h"
#include "Tools/Abort.h"

namespace Velmo::DSI
{
namespace
{
void SetText(IConnection* in_connection, std::int32_t in_key, const char16_t* in_text)
{
    in_connection->SetProperty(
        in_key, AutoPtr<AttributeData>(AttributeData::MakeNewWStringAttrData(velmo_wstring(in_text))));
}

void SetU32(IConnection* in_connection, std::int32_t in_key, std::uint32_t in_value)
{
    in_connection->SetProperty(in_key,
                               AutoPtr<AttributeData>(AttributeData::MakeNewUInt32AttrData(in_value)));
}

void SetU16(IConnection* in_connection, std::int32_t in_key, std::uint16_t in_value)
{
    in_connection->SetProperty(in_key,
                               AutoPtr<AttributeData>(AttributeData::MakeNewUInt16AttrData(in_value)));
}
} // namespace

bool DSIPropertyUtilities::HasCatalogSupport(IConnection* in_connection)
{
    VELMO_ASSERT(in_connection);
    if (in_connection->GetProperty(DSI_CONN_CATALOG_NAME)->GetWStringValue() == velmo_wstring(u"N"))
        return false;
    if (in_connection->GetProperty(DSI_CONN_CATALOG_TERM)->GetWStringValue().IsEmpty())
        return false;
    return 0 != in_connection->GetProperty(DSI_CONN_CATALOG_USAGE)->GetUInt32Value();
}

bool DSIPropertyUtilities::HasSchemaSupport(IConnection* in_connection)
{
    VELMO_ASSERT(in_connection);
    if (in_connection->GetProperty(DSI_CONN_SCHEMA_TERM)->GetWStringValue().IsEmpty())
        return false;
    return 0 != in_connection->GetProperty(DSI_CONN_SCHEMA_USAGE)->GetUInt32Value();
}

void DSIPropertyUtilities::SetCatalogSupport(IConnection* in_connection, bool in_isSupported)
{
    VELMO_ASSERT(nullptr != in_connection);
    SetText(in_connection, DSI_CONN_CATALOG_NAME, in_isSupported ? u"Y" : u"N");
    SetText(in_connection, DSI_CONN_CATALOG_TERM, in_isSupported ? u"catalog" : u"");
    SetU32(in_connection, DSI_CONN_CATALOG_USAGE, in_isSupported ? 31 : 0);
}

void DSIPropertyUtilities::SetReadOnly(IConnection* in_connection, bool in_isReadOnly)
{
    VELMO_ASSERT(nullptr != in_connection);
    SetU32(in_connection, DSI_CONN_ACCESS_MODE, 0);
    SetText(in_connection, DSI_CONN_DATA_SOURCE_READ_ONLY, in_isReadOnly ? u"Y" : u"N");
}

void DSIPropertyUtilities::SetSchemaSupport(IConnection* in_connection, bool in_isSupported)
{
    VELMO_ASSERT(nullptr != in_connection);
    SetText(in_connection, DSI_CONN_SCHEMA_TERM, in_isSupported ? u"schema" : u"");
    SetU32(in_connection, DSI_CONN_SCHEMA_USAGE, in_isSupported ? 31 : 0);
    SetU16(in_connection, DSI_CONN_MAX_SCHEMA_NAME_LEN, in_isSupported ? 256 : 0);
}

void DSIPropertyUtilities::SetStoredProcedureSupport(IConnection* in_connection, bool in_isSupported)
{
    VELMO_ASSERT(nullptr != in_connection);
    SetText(in_connection, DSI_CONN_PROCEDURE_TERM, in_isSupported ? u"procedure" : u"");
    SetText(in_connection, DSI_CONN_PROCEDURES, in_isSupported ? u"Y" : u"N");
}

void DSIPropertyUtilities::SetTransactionSupport(IConnection* in_connection, std::int32_t in_level)
{
    VELMO_ASSERT(nullptr != in_connection);
    if ((in_level < DSI_TC_NONE) || (in_level > DSI_TC_DDL_IGNORE))
    {
        VELMO_FATAL("Assertion Failed: %s",
                    "(DSI_TC_NONE == in_level) || (DSI_TC_DML == in_level) || (DSI_TC_ALL == "
                    "in_level) || (DSI_TC_DDL_COMMIT == in_level) || (DSI_TC_DDL_IGNORE == "
                    "in_level)");
    }
    SetU16(in_connection, DSI_CONN_TXN_CAPABLE, static_cast<std::uint16_t>(in_level));
}
} // namespace Velmo::DSI
