#include "ODBC/Attributes/ConnectionAttributes.h"

#include "DSI/DSIConnProperties.h"
#include "DSI/DSIDriverProperties.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "ODBC/Attributes/ConnectionAttributesInfo.h"
#include "ODBC/Attributes/StatementAttributesInfo.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "Support/Logging.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"
#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Tools/Trace.h"

#include <functional>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
constexpr const char LOG_NAMESPACE[] = "Velmo::ODBC";
constexpr const char LOG_CLASS[] = "ConnectionAttributes";

[[noreturn]] void ThrowInvalidAttrIdent(const velmo_wstring& in_parameter)
{
    VELMO_THROW(
        ErrorException(DIAG_INVALID_ATTR_OPT_IDENT, ODBC_ERROR, OdbcErrInvalidAttrIdent, {in_parameter}));
}

[[noreturn]] void ThrowInvalidAttrIdent(SQLINTEGER in_attribute)
{
    ThrowInvalidAttrIdent(NumberConverter::ConvertInt32ToWString(in_attribute));
}

[[noreturn]] void ThrowInvalidAttrVal()
{
    VELMO_THROW(ErrorException(DIAG_INVALID_ATTR_VAL, ODBC_ERROR, OdbcErrInvalidAttrVal));
}

[[noreturn]] void ThrowAsyncNotSupported()
{
    VELMO_THROW(ErrorException(DIAG_OPTL_FEAT_NOT_IMPLD, ODBC_ERROR, OdbcErrSetAsyncEnabNotSupported));
}

// An SQLGetInfo value read as an unsigned 32-bit integer; 0 when the connection has none.
std::uint32_t GetInfoUInt32(Connection& in_connection, SQLUSMALLINT in_infoType)
{
    const DSI::ConnectionValueRef value = in_connection.GetInfo(in_infoType);
    return (nullptr == value) ? 0 : value->GetUInt32Value();
}

// The pattern of an integer value of any width, for the statement attributes' value rules.
std::uint64_t GetValueBits(const AttributeData& in_value)
{
    if (ATTR_POINTER == in_value.GetAttributeType())
        return reinterpret_cast<std::uintptr_t>(in_value.GetPointerValue());
    return in_value.GetUIntNativeValue();
}

// The layer attributes and their values after construction and after SQL_ATTR_RESET_CONNECTION.
struct LayerDefault
{
    SQLINTEGER m_attribute;
    AttributeData* (*m_make)();
};
const LayerDefault LAYER_DEFAULTS[] = {
    {SQL_ATTR_ASYNC_ENABLE, [] { return AttributeData::MakeNewUIntNativeAttrData(SQL_ASYNC_ENABLE_OFF); }},
    {SQL_ATTR_METADATA_ID, [] { return AttributeData::MakeNewUInt32AttrData(SQL_FALSE); }},
    {SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE,
     [] { return AttributeData::MakeNewUInt32AttrData(SQL_ASYNC_DBC_ENABLE_OFF); }}};
} // namespace

ConnectionAttributes::ConnectionAttributes(Connection* in_connection,
                                           EnvironmentAttributes* in_environmentAttributes)
    : Attributes(&in_connection->GetDiagManager()), m_connection(in_connection),
      m_environmentAttributes(in_environmentAttributes)
{
    SetLayerDefaults();
}

ConnectionAttributes::~ConnectionAttributes() = default;

void ConnectionAttributes::SetLayerDefaults()
{
    for (const LayerDefault& entry : LAYER_DEFAULTS)
        StoreValue(entry.m_attribute, AutoPtr<AttributeData>(entry.m_make()));
}

void ConnectionAttributes::ResetToDefaults()
{
    CriticalSectionLock lock(GetLock());
    ClearValues();
    SetLayerDefaults();
}

void ConnectionAttributes::SetAttribute(SQLINTEGER in_attribute, SQLPOINTER in_value,
                                        SQLINTEGER in_stringLength)
{
    ILogger* log = m_connection->GetLog();
    ENTRANCE_LOG(log, LOG_NAMESPACE, LOG_CLASS, "SetAttribute");
    CriticalSectionLock lock(GetLock());
    DSI::IConnection* dsiConnection = m_connection->GetDSIConnection();
    const std::uintptr_t bits = reinterpret_cast<std::uintptr_t>(in_value);

    if ((SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE == in_attribute) && (SQL_ASYNC_DBC_ENABLE_ON == bits) &&
        (SQL_ASYNC_DBC_CAPABLE != GetInfoUInt32(*m_connection, SQL_ASYNC_DBC_FUNCTIONS)))
    {
        ThrowAsyncNotSupported();
    }
    if (m_connection->GetDiagManager().IsAtLeastODBCVersion(SQL_OV_ODBC3) &&
        ((SQL_ATTR_ENABLE_AUTO_IPD == in_attribute) || (SQL_ATTR_APP_ROW_DESC == in_attribute) ||
         (SQL_ATTR_APP_PARAM_DESC == in_attribute)))
    {
        ThrowInvalidAttrIdent(in_attribute);
    }
    if ((SQL_ATTR_ASYNC_ENABLE == in_attribute) && (SQL_ASYNC_ENABLE_ON == bits) &&
        (SQL_AM_NONE == GetInfoUInt32(*m_connection, SQL_ASYNC_MODE)))
    {
        ThrowAsyncNotSupported();
    }
    if ((SQL_ATTR_TRANSLATE_LIB == in_attribute) || (SQL_ATTR_TRANSLATE_OPTION == in_attribute))
    {
        DSI::IDriver* driver = dsiConnection->GetParentEnvironment()->GetParentDriver();
        if (1 != driver->GetProperty(DSI::DSI_DRIVER_TRANSLATION_ATTRIBUTES)->GetUInt32Value())
            ThrowInvalidAttrIdent(in_attribute);
        if ((SQL_ATTR_TRANSLATE_LIB == in_attribute) && (nullptr != in_value) &&
            ((0 == in_stringLength) || ((SQL_NTS == in_stringLength) &&
                                        (0 == EncodingInfo::GetNullTerminatedStringLength(
                                                  in_value, velmo_wstring::GetDriverManagerEncoding())))))
        {
            ThrowInvalidAttrVal();
        }
    }
    if (ConnectionAttributesInfo::IsReadOnlyAttribute(in_attribute) ||
        ((SQL_ATTR_ASYNC_ENABLE != in_attribute) && (SQL_ATTR_METADATA_ID != in_attribute) &&
         StatementAttributesInfo::IsReadOnlyAttribute(in_attribute)))
    {
        VELMO_THROW(ErrorException(DIAG_INVALID_ATTR_OPT_IDENT, ODBC_ERROR, OdbcErrCannotSetReadOnlyAttr,
                                   NumberParameter(in_attribute)));
    }

    const bool isConnectionAttribute = ConnectionAttributesInfo::IsKnownAttribute(in_attribute);
    const bool isStatementAttribute =
        !isConnectionAttribute && StatementAttributesInfo::IsKnownAttribute(in_attribute);
    AttributeType type;
    if (isConnectionAttribute)
        type = ConnectionAttributesInfo::GetAttributeType(in_attribute);
    else if (isStatementAttribute)
        type = StatementAttributesInfo::GetAttributeType(in_attribute);
    else if (dsiConnection->IsCustomProperty(in_attribute))
        type = dsiConnection->GetCustomPropertyType(in_attribute);
    else
    {
        try
        {
            INFO_LOG(log, LOG_NAMESPACE, LOG_CLASS, "SetAttribute", "Invalid attribute: %d", in_attribute);
        }
        catch (...)
        {
        }
        ThrowInvalidAttrIdent(in_attribute);
    }

    AutoPtr<AttributeData> value = MakeNewAttrData(in_value, type, in_stringLength);
    if (isStatementAttribute)
    {
        if (!StatementAttributesInfo::ApplyLayerValueRule(in_attribute, GetValueBits(*value),
                                                          *GetWarningListener()))
            return;
        StoreValue(in_attribute, std::move(value));
    }
    else if (isConnectionAttribute && ConnectionAttributesInfo::IsODBCLayerAttribute(in_attribute))
    {
        SetLayerAttribute(in_attribute, std::move(value));
    }
    else
    {
        std::int32_t key = 0;
        if (DSI::LookupConnectionAttributeKey(in_attribute, key))
        {
            if (!dsiConnection->IsValueSupported(key, *value))
            {
                AutoPtr<AttributeData> replacement = dsiConnection->GetNearestSupportedValue(key, *value);
                if (replacement.IsNull())
                    ThrowInvalidAttrVal();
                value = std::move(replacement);
                GetWarningListener()->PostWarning(DIAG_OPT_VAL_CHANGED, ODBC_ERROR,
                                                  velmo_wstring(OdbcErrOptAttrValChangedWarn), -1, -1);
            }
            dsiConnection->SetProperty(key, std::move(value));
        }
        else
        {
            dsiConnection->SetCustomProperty(in_attribute, std::move(value));
        }
    }
    NotifyListeners(in_attribute, in_value, in_stringLength);
}

void ConnectionAttributes::SetLayerAttribute(SQLINTEGER in_attribute, AutoPtr<AttributeData> in_value)
{
    if (SQL_ATTR_RESET_CONNECTION == in_attribute)
    {
        if (SQL_RESET_CONNECTION_YES != in_value->GetUInt32Value())
            ThrowInvalidAttrVal();
        if (m_connection->HasStatements())
        {
            ThrowODBCInternalException(ODBCInternalException(
                OdbcErrGenErr1,
                {velmo_wstring(
                    u"SQL_ATTR_RESET_CONNECTION set when the connection has active statements.")}));
        }
        m_connection->ResetConnection();
        return;
    }

    const std::uintptr_t requested = in_value->GetUIntNativeValue();
    std::function<void()> undo;
    if (SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE == in_attribute)
    {
        const bool isOn = (SQL_ASYNC_DBC_ENABLE_ON == requested);
        if (m_connection->IsAsyncEnabled() != isOn)
        {
            m_connection->SetExecutionModeAtomic(isOn);
            undo = [this, isOn] { m_connection->SetExecutionModeAtomic(!isOn); };
        }
    }
    else
    {
        if ((SQL_ASYNC_ENABLE_OFF != requested) && (SQL_ASYNC_ENABLE_ON != requested))
            ThrowInvalidAttrVal();
        if (SQL_ATTR_ASYNC_ENABLE == in_attribute)
        {
            const bool isOn = (SQL_ASYNC_ENABLE_ON == requested);
            if (isOn && Driver::s_asyncExecutionDisabled.load(std::memory_order_relaxed))
            {
                try
                {
                    INFO_LOG(m_connection->GetLog(), LOG_NAMESPACE, LOG_CLASS, "SetAttribute",
                             "Cannot enable async execution as it has been disabled driver-wide via the "
                             "'DisableOdbcAsyncExecution' VelmoSettingReader setting.");
                }
                catch (...)
                {
                }
                ThrowAsyncNotSupported();
            }
            const bool wasOn = m_connection->GetAsyncEnable();
            m_connection->SetAsyncEnableForStatements(isOn);
            if (wasOn != isOn)
                undo = [this, wasOn] { m_connection->SetAsyncEnableForStatements(wasOn); };
        }
    }
    try
    {
        StoreValue(in_attribute, std::move(in_value));
    }
    catch (...)
    {
        if (undo)
            undo();
        VELMO_TRACE(1, "Rethrowing current exception");
        throw;
    }
}

void ConnectionAttributes::GetAttribute(SQLINTEGER in_attribute, SQLPOINTER out_value,
                                        SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    // A value the DSI connection keeps comes as the caller's own share of it, which a set beside the read
    // replaces whole: read without the store's lock, so that reads on other threads run beside it. The
    // store's own values are written out under the lock, which their replacement takes.
    std::int32_t key = 0;
    if ((SQL_ATTR_ANSI_APP != in_attribute) && ConnectionAttributesInfo::IsKnownDSIAttribute(in_attribute) &&
        DSI::LookupConnectionAttributeKey(in_attribute, key))
    {
        ExtractAttrData(GetWarningListener(), m_connection->GetDSIConnection()->GetProperty(key).Get(),
                        in_bufferLength, out_value, out_stringLength);
        return;
    }
    CriticalSectionLock lock(GetLock());
    ExtractAttrData(GetWarningListener(), GetAttribute(in_attribute).Get(), in_bufferLength, out_value,
                    out_stringLength);
}

DSI::ConnectionValueRef ConnectionAttributes::GetAttribute(SQLINTEGER in_attribute)
{
    CriticalSectionLock lock(GetLock());
    if (SQL_ATTR_RESET_CONNECTION == in_attribute)
        ThrowInvalidAttrIdent(velmo_wstring(u"SQL_ATTR_RESET_CONNECTION"));
    if (!ConnectionAttributesInfo::IsKnownAttribute(in_attribute) &&
        StatementAttributesInfo::IsKnownAttribute(in_attribute))
    {
        const AttributeData* stored = FindValue(in_attribute);
        if (nullptr != stored)
            return DSI::ConnectionValueRef(stored);
    }
    return GetAttributeData(in_attribute);
}

DSI::ConnectionValueRef ConnectionAttributes::GetAttributeData(SQLINTEGER in_attribute)
{
    CriticalSectionLock lock(GetLock());
    if (SQL_ATTR_ANSI_APP == in_attribute)
        ThrowInvalidAttrIdent(in_attribute);
    if (ConnectionAttributesInfo::IsODBCLayerAttribute(in_attribute))
    {
        const AttributeData* stored = FindValue(in_attribute);
        if (nullptr == stored)
            VELMO_THROW(NoDataException(OdbcErrAttrValNotFound));
        return DSI::ConnectionValueRef(stored);
    }
    DSI::IConnection* dsiConnection = m_connection->GetDSIConnection();
    std::int32_t key = 0;
    if (DSI::LookupConnectionAttributeKey(in_attribute, key))
        return dsiConnection->GetProperty(key);
    if (dsiConnection->IsCustomProperty(in_attribute))
        return DSI::ConnectionValueRef(dsiConnection->GetCustomProperty(in_attribute));
    ThrowInvalidAttrIdent(in_attribute);
}

const AttributeData* ConnectionAttributes::GetODBCAttribute(SQLINTEGER in_attribute)
{
    if (StatementAttributesInfo::IsKnownAttribute(in_attribute))
    {
        if (!StatementAttributesInfo::IsODBCLayerAttribute(in_attribute))
            return nullptr;
    }
    else if (ConnectionAttributesInfo::IsKnownAttribute(in_attribute))
    {
        if (!ConnectionAttributesInfo::IsODBCLayerAttribute(in_attribute))
            return nullptr;
    }
    else
    {
        ThrowInvalidAttrIdent(in_attribute);
    }
    CriticalSectionLock lock(GetLock());
    return FindValue(in_attribute);
}

AttributeType ConnectionAttributes::GetCustomAttributeType(SQLINTEGER in_attribute)
{
    DSI::IConnection* dsiConnection = m_connection->GetDSIConnection();
    {
        CriticalSectionLock lock(GetLock());
        if (!dsiConnection->IsCustomProperty(in_attribute))
            ThrowInvalidAttrIdent(in_attribute);
    }
    return dsiConnection->GetCustomPropertyType(in_attribute);
}

bool ConnectionAttributes::IsCustomAttribute(SQLINTEGER in_attribute)
{
    CriticalSectionLock lock(GetLock());
    return m_connection->GetDSIConnection()->IsCustomProperty(in_attribute);
}

bool ConnectionAttributes::HasAttributeValue(SQLINTEGER in_attribute)
{
    CriticalSectionLock lock(GetLock());
    return HasValue(in_attribute);
}

void ConnectionAttributes::AttributeChanged(SQLINTEGER in_attribute, SQLPOINTER in_value,
                                            SQLINTEGER in_stringLength)
{
    SetAttribute(in_attribute, in_value, in_stringLength);
}
} // namespace Velmo::ODBC
