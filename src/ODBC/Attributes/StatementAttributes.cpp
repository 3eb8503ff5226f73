#include "ODBC/Attributes/StatementAttributes.h"

#include "DSI/DSIConnProperties.h"
#include "DSI/DSIStmtProperties.h"
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "DSI/ODBCSemantics.h"
#include "ODBC/Attributes/ConnectionAttributes.h"
#include "ODBC/Attributes/StatementAttributesInfo.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/Statement/Statement.h"
#include "Support/Logging.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"
#include "Support/TypedDataWrapper/Conversions/IWarningListener.h"
#include "Tools/Trace.h"

#include <cstring>
#include <utility>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
constexpr const char LOG_NAMESPACE[] = "Velmo::ODBC";
constexpr const char LOG_CLASS[] = "StatementAttributes";

// The layer's attributes the connection may hold, in the order a new statement takes them.
constexpr SQLINTEGER CONNECTION_LAYER_ATTRIBUTES[] = {
    SQL_ATTR_CURSOR_SENSITIVITY, SQL_ATTR_CURSOR_SCROLLABLE, SQL_ATTR_ASYNC_ENABLE,
    SQL_ATTR_CURSOR_TYPE,        SQL_ATTR_CONCURRENCY,       SQL_ROWSET_SIZE,
    SQL_ATTR_KEYSET_SIZE,        SQL_ATTR_SIMULATE_CURSOR,   SQL_ATTR_USE_BOOKMARKS,
    SQL_ATTR_ROW_NUMBER,         SQL_ATTR_METADATA_ID};

// The DSI-held attributes the connection may hold, in the order a new statement offers them.
constexpr SQLINTEGER CONNECTION_DSI_ATTRIBUTES[] = {
    SQL_ATTR_QUERY_TIMEOUT, SQL_ATTR_MAX_ROWS, SQL_ATTR_MAX_LENGTH, SQL_ATTR_RETRIEVE_DATA, SQL_ATTR_NOSCAN};

velmo_wstring AttributeNumber(SQLINTEGER in_attribute)
{
    return NumberConverter::ConvertInt32ToWString(in_attribute);
}

[[noreturn]] void ThrowInvalidAttributeValue()
{
    VELMO_THROW(ErrorException(DIAG_INVALID_ATTR_VAL, ODBC_ERROR, OdbcErrInvalidAttrVal));
}

[[noreturn]] void ThrowNotInItsSet(SQLINTEGER in_attribute)
{
    VELMO_THROW(ODBCInternalException(OdbcErrInvalidAttrIdent, {AttributeNumber(in_attribute)}));
}

AutoPtr<AttributeData> NewUIntNative(std::uintptr_t in_value)
{
    return AutoPtr<AttributeData>(AttributeData::MakeNewUIntNativeAttrData(in_value));
}
} // namespace

StatementAttributes::StatementAttributes(Statement* in_statement, Connection* in_connection)
    : Attributes(&in_statement->GetDiagManager()), m_statement(in_statement), m_connection(in_connection),
      m_connectionAttributes(in_connection->GetAttributes())
{
    InitializeValues();
    m_connectionAttributes->RegisterListener(this);
    try
    {
        const std::uint32_t timeout = in_connection->GetDefaultQueryTimeout();
        if (0 != timeout)
            SetAttribute(SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(std::uintptr_t{timeout}), 0);
    }
    catch (...)
    {
        m_connectionAttributes->UnregisterListener(this);
        VELMO_RETHROW();
    }
}

StatementAttributes::~StatementAttributes()
{
    m_connectionAttributes->UnregisterListener(this);
}

void StatementAttributes::InitializeValues()
{
    DSI::IConnection* dsiConnection = m_connection->GetDSIConnection();
    std::uintptr_t autoIpd = 0;
    if (const DSI::ConnectionValueRef connectionAutoIpd = dsiConnection->GetProperty(DSI::DSI_CONN_AUTO_IPD))
    {
        autoIpd = ((1 == connectionAutoIpd->GetUInt32Value()) &&
                   Driver::GetDriverUnlocked()->GetSemantics()->IsAutoIPDAllowed(dsiConnection))
                      ? 1
                      : 0;
    }
    StoreValue(SQL_ATTR_ENABLE_AUTO_IPD, NewUIntNative(autoIpd));

    for (const SQLINTEGER attribute : CONNECTION_LAYER_ATTRIBUTES)
    {
        AutoPtr<AttributeData> value;
        if (m_connectionAttributes->HasAttributeValue(attribute))
        {
            const AttributeData* connectionValue = m_connectionAttributes->GetODBCAttribute(attribute);
            if ((nullptr != connectionValue) &&
                StatementAttributesInfo::IsValidLayerValue(attribute, connectionValue->GetUIntNativeValue()))
            {
                value = NewUIntNative(connectionValue->GetUIntNativeValue());
            }
        }
        if (value.IsNull())
            value = StatementAttributesInfo::GetNewODBCSpecDefaultValue(attribute);
        StoreValue(attribute, std::move(value));
    }

    DSI::IStatement* dsiStatement = m_statement->GetDSIStatement();
    for (const SQLINTEGER attribute : CONNECTION_DSI_ATTRIBUTES)
    {
        std::int32_t key = 0;
        if (!DSI::DSIStmtProperties::GetPropertyForAttribute(attribute, key) ||
            !m_connectionAttributes->HasAttributeValue(attribute))
        {
            continue;
        }
        AutoPtr<AttributeData> copy(m_connectionAttributes->GetAttribute(attribute)->Clone());
        if (dsiStatement->IsValueSupported(key, *copy))
            dsiStatement->SetProperty(key, std::move(copy));
    }
}

void StatementAttributes::SetAttribute(SQLINTEGER in_attribute, SQLPOINTER in_value,
                                       SQLINTEGER in_stringLength)
{
    ENTRANCE_LOG_SWALLOW_EXCEPTIONS(m_statement->GetLog(), LOG_NAMESPACE, LOG_CLASS, "SetAttribute");
    CriticalSectionLock lock(GetLock());
    const std::uintptr_t number = reinterpret_cast<std::uintptr_t>(in_value);
    if ((SQL_ATTR_ASYNC_ENABLE == in_attribute) && (SQL_ASYNC_ENABLE_ON == number))
    {
        const DSI::ConnectionValueRef asyncMode = m_connection->GetInfo(SQL_ASYNC_MODE);
        if ((nullptr == asyncMode) || (0 == asyncMode->GetUInt32Value()))
            VELMO_THROW(
                ErrorException(DIAG_OPTL_FEAT_NOT_IMPLD, ODBC_ERROR, OdbcErrSetAsyncEnabNotSupported));
    }
    if (StatementAttributesInfo::IsReadOnlyAttribute(in_attribute))
    {
        if (SQL_ATTR_ROW_NUMBER == in_attribute)
            VELMO_THROW(ErrorException(DIAG_INVALID_ATTR_OPT_IDENT, ODBC_ERROR, OdbcErrCannotSetReadOnlyAttr,
                                       NumberParameter(in_attribute)));
        VELMO_THROW(
            ErrorException(DIAG_INVALID_USE_OF_AUTO_DSCPTR, ODBC_ERROR, OdbcErrCannotSetImpDescHandle));
    }
    if (StatementAttributesInfo::IsDescHeaderAttribute(in_attribute))
    {
        SetDescHeaderAttr(in_attribute, in_value);
        return;
    }
    if (StatementAttributesInfo::IsDescHandleAttribute(in_attribute))
    {
        SetDescHandleAttr(in_attribute, in_value);
        return;
    }
    if (SQL_ATTR_ENABLE_AUTO_IPD == in_attribute)
    {
        const DSI::ConnectionValueRef autoIpd =
            m_connection->GetDSIConnection()->GetProperty(DSI::DSI_CONN_AUTO_IPD);
        if (nullptr == autoIpd)
            VELMO_THROW(ODBCInternalException(OdbcErrObtainCheckingConnAttrFailed));
        if ((0 == autoIpd->GetUInt32Value()) && (SQL_TRUE == number))
            VELMO_THROW(ErrorException(DIAG_OPTL_FEAT_NOT_IMPLD, ODBC_ERROR, OdbcErrAutoPopIpdNotSupported));
    }

    DSI::IStatement* dsiStatement = m_statement->GetDSIStatement();
    AttributeType type = ATTR_UINT_NATIVE;
    if (StatementAttributesInfo::IsKnownAttribute(in_attribute))
    {
        type = StatementAttributesInfo::GetAttributeType(in_attribute);
    }
    else if (dsiStatement->IsCustomProperty(in_attribute))
    {
        type = dsiStatement->GetCustomPropertyType(in_attribute);
    }
    else
    {
        INFO_LOG(m_statement->GetLog(), LOG_NAMESPACE, LOG_CLASS, "SetAttribute", "Invalid attribute: %d",
                 in_attribute);
        VELMO_THROW(ErrorException(DIAG_INVALID_ATTR_OPT_IDENT, ODBC_ERROR, OdbcErrInvalidAttrIdent,
                                   {AttributeNumber(in_attribute)}));
    }
    AutoPtr<AttributeData> value = MakeNewAttrData(in_value, type, in_stringLength);

    std::int32_t key = 0;
    if (StatementAttributesInfo::IsODBCLayerAttribute(in_attribute))
    {
        if (!StoreLayerValue(in_attribute, std::move(value)))
            return;
    }
    else if (DSI::DSIStmtProperties::GetPropertyForAttribute(in_attribute, key))
    {
        SetDSIValue(in_attribute, key, std::move(value));
    }
    else
    {
        dsiStatement->SetCustomProperty(in_attribute, std::move(value));
    }
    NotifyListeners(in_attribute, in_value, in_stringLength);
}

bool StatementAttributes::StoreLayerValue(SQLINTEGER in_attribute, AutoPtr<AttributeData> in_value)
{
    if (!StatementAttributesInfo::ApplyLayerValueRule(in_attribute, in_value->GetUIntNativeValue(),
                                                      *GetWarningListener()))
        return false;
    if (SQL_ATTR_ASYNC_ENABLE != in_attribute)
    {
        StoreValue(in_attribute, std::move(in_value));
        return true;
    }
    const bool isOn = (SQL_ASYNC_ENABLE_ON == in_value->GetUIntNativeValue());
    const bool wasOn = m_statement->IsAsyncEnabled();
    if (isOn != wasOn)
        m_statement->SetExecutionModeAtomic(isOn);
    try
    {
        StoreValue(in_attribute, std::move(in_value));
    }
    catch (...)
    {
        if (isOn != wasOn)
            m_statement->SetExecutionModeAtomic(wasOn);
        VELMO_RETHROW();
    }
    return true;
}

void StatementAttributes::SetDSIValue(SQLINTEGER in_attribute, std::int32_t in_key,
                                      AutoPtr<AttributeData> in_value)
{
    DSI::IStatement* dsiStatement = m_statement->GetDSIStatement();
    if (!dsiStatement->IsValueSupported(in_key, *in_value))
    {
        if (!StatementAttributesInfo::IsValueReplaceable(in_attribute))
            ThrowInvalidAttributeValue();
        AutoPtr<AttributeData> replacement = dsiStatement->GetNearestSupportedValue(in_key, *in_value);
        if (replacement.IsNull())
            ThrowInvalidAttributeValue();
        in_value = std::move(replacement);
        // The value from before the change comes back when the cursor closes.
        if (const AttributeData* current = dsiStatement->GetProperty(in_key))
            m_savedValues[in_attribute] = AutoPtr<AttributeData>(current->Clone());
        GetWarningListener()->PostWarning(DIAG_OPT_VAL_CHANGED, ODBC_ERROR, OdbcErrOptAttrValChangedWarn, -1,
                                          -1);
    }
    dsiStatement->SetProperty(in_key, std::move(in_value));
}

void StatementAttributes::GetAttribute(SQLINTEGER in_attribute, SQLPOINTER out_value,
                                       SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength)
{
    CriticalSectionLock lock(GetLock());
    if (StatementAttributesInfo::IsDescHeaderAttribute(in_attribute))
        GetDescHeaderAttr(in_attribute, out_value, out_stringLength);
    else if (StatementAttributesInfo::IsDescHandleAttribute(in_attribute))
        GetDescHandleAttr(in_attribute, out_value);
    else
        ExtractAttrData(GetWarningListener(), GetAttributeData(in_attribute), in_bufferLength, out_value,
                        out_stringLength);
}

const AttributeData* StatementAttributes::GetAttribute(SQLINTEGER in_attribute)
{
    CriticalSectionLock lock(GetLock());
    return GetAttributeData(in_attribute);
}

const AttributeData* StatementAttributes::GetAttributeData(SQLINTEGER in_attribute)
{
    CriticalSectionLock lock(GetLock());
    if (StatementAttributesInfo::IsODBCLayerAttribute(in_attribute))
    {
        const AttributeData* value = FindValue(in_attribute);
        if (nullptr == value)
            VELMO_THROW(NoDataException(OdbcErrAttrValNotFound));
        return value;
    }
    DSI::IStatement* dsiStatement = m_statement->GetDSIStatement();
    std::int32_t key = 0;
    if (DSI::DSIStmtProperties::GetPropertyForAttribute(in_attribute, key))
        return dsiStatement->GetProperty(key);
    if (dsiStatement->IsCustomProperty(in_attribute))
        return dsiStatement->GetCustomProperty(in_attribute);
    VELMO_THROW(ErrorException(DIAG_INVALID_ATTR_OPT_IDENT, ODBC_ERROR, OdbcErrInvalidAttrIdent,
                               {AttributeNumber(in_attribute)}));
}

bool StatementAttributes::IsCustomAttribute(SQLINTEGER in_attribute)
{
    CriticalSectionLock lock(GetLock());
    return m_statement->GetDSIStatement()->IsCustomProperty(in_attribute);
}

AttributeType StatementAttributes::GetCustomAttributeType(SQLINTEGER in_attribute)
{
    if (!IsCustomAttribute(in_attribute))
    {
        VELMO_THROW(ErrorException(DIAG_INVALID_ATTR_OPT_IDENT, ODBC_ERROR, OdbcErrInvalidAttrIdent,
                                   {AttributeNumber(in_attribute)}));
    }
    return m_statement->GetDSIStatement()->GetCustomPropertyType(in_attribute);
}

void StatementAttributes::RevertToSavedSettings()
{
    CriticalSectionLock lock(GetLock());
    std::map<SQLINTEGER, AutoPtr<AttributeData>> saved;
    saved.swap(m_savedValues);
    for (auto& [attribute, value] : saved)
    {
        std::int32_t key = 0;
        if (StatementAttributesInfo::IsODBCLayerAttribute(attribute) && HasValue(attribute))
            StoreValue(attribute, std::move(value));
        else if (DSI::DSIStmtProperties::GetPropertyForAttribute(attribute, key))
            m_statement->GetDSIStatement()->SetProperty(key, std::move(value));
        else
            VELMO_THROW(ODBCInternalException(OdbcErrRevertAttrValueToOrigFailed));
    }
}

namespace
{
Descriptor* HeaderDescriptor(Statement* in_statement, DescKind in_kind)
{
    switch (in_kind)
    {
    case DESC_ARD:
        return in_statement->GetARD();
    case DESC_APD:
        return in_statement->GetAPD();
    case DESC_IPD:
        return in_statement->GetIPD();
    case DESC_IRD:
        return in_statement->GetIRD();
    }
    VELMO_FATAL("Assertion Failed: %s", "Unknown descriptor kind.");
}
} // namespace

void StatementAttributes::GetDescHeaderAttr(SQLINTEGER in_attribute, SQLPOINTER out_value,
                                            SQLINTEGER* out_stringLength)
{
    if (!StatementAttributesInfo::IsDescHeaderAttribute(in_attribute))
        ThrowNotInItsSet(in_attribute);
    const DescHeaderTarget target = StatementAttributesInfo::GetDescHeaderTarget(in_attribute);
    Descriptor* descriptor = HeaderDescriptor(m_statement, target.m_descriptor);
    CriticalSectionLock lock(descriptor->GetLock());
    if (SQL_DESC_BIND_TYPE != target.m_field)
    {
        descriptor->GetHeaderField(target.m_field, out_value, out_stringLength);
        return;
    }
    // The descriptor keeps the bind type in 32 bits; as a statement attribute it is an SQLULEN.
    SQLINTEGER bindType = 0;
    descriptor->GetHeaderField(target.m_field, &bindType, nullptr);
    if (nullptr != out_value)
    {
        const SQLULEN wide = static_cast<SQLULEN>(static_cast<std::uint32_t>(bindType));
        std::memcpy(out_value, &wide, sizeof(wide));
    }
    if (nullptr != out_stringLength)
        *out_stringLength = static_cast<SQLINTEGER>(sizeof(SQLULEN));
}

void StatementAttributes::SetDescHeaderAttr(SQLINTEGER in_attribute, SQLPOINTER in_value)
{
    if (!StatementAttributesInfo::IsDescHeaderAttribute(in_attribute))
        ThrowNotInItsSet(in_attribute);
    const DescHeaderTarget target = StatementAttributesInfo::GetDescHeaderTarget(in_attribute);
    Descriptor* descriptor = HeaderDescriptor(m_statement, target.m_descriptor);
    CriticalSectionLock lock(descriptor->GetLock());
    const std::uintptr_t number = reinterpret_cast<std::uintptr_t>(in_value);
    if (ATTR_POINTER == StatementAttributesInfo::GetAttributeType(in_attribute))
    {
        descriptor->SetHeaderField(target.m_field, in_value);
    }
    else if (SQL_DESC_BIND_TYPE == target.m_field)
    {
        // A row size, which the descriptor keeps in 32 bits: a larger one (or a negative one the application
        // passed as an SQLULEN) is no size of a row.
        if (!std::in_range<SQLINTEGER>(number))
            VELMO_THROW(ErrorException(DIAG_INVALID_ATTR_VAL, ODBC_ERROR, OdbcErrInvalidAttrVal));
        SQLINTEGER bindType = static_cast<SQLINTEGER>(number);
        descriptor->SetHeaderField(target.m_field, &bindType);
    }
    else
    {
        SQLULEN size = number;
        descriptor->SetHeaderField(target.m_field, &size);
    }
}

void StatementAttributes::GetDescHandleAttr(SQLINTEGER in_attribute, SQLPOINTER out_value)
{
    Descriptor* descriptor = nullptr;
    switch (in_attribute)
    {
    case SQL_ATTR_APP_ROW_DESC:
        descriptor = m_statement->GetARD();
        break;
    case SQL_ATTR_APP_PARAM_DESC:
        descriptor = m_statement->GetAPD();
        break;
    case SQL_ATTR_IMP_ROW_DESC:
        descriptor = m_statement->GetIRD();
        break;
    case SQL_ATTR_IMP_PARAM_DESC:
        descriptor = m_statement->GetIPD();
        break;
    default:
        ThrowNotInItsSet(in_attribute);
    }
    // The whole handle: the Driver Manager reads all four at every statement allocation.
    if (nullptr != out_value)
    {
        const SQLHANDLE handle = descriptor->GetHandle();
        std::memcpy(out_value, &handle, sizeof(handle));
    }
}

void StatementAttributes::SetDescHandleAttr(SQLINTEGER in_attribute, SQLHANDLE in_handle)
{
    if ((SQL_ATTR_APP_ROW_DESC != in_attribute) && (SQL_ATTR_APP_PARAM_DESC != in_attribute))
        ThrowNotInItsSet(in_attribute);
    const bool isRowDescriptor = (SQL_ATTR_APP_ROW_DESC == in_attribute);
    AppDescriptor* descriptor = nullptr;
    if (nullptr == in_handle)
    {
        descriptor = isRowDescriptor ? m_statement->GetImplicitARD() : m_statement->GetImplicitAPD();
    }
    else
    {
        descriptor = Driver::GetDriverUnlocked()->GetAppDescriptor(in_handle);
        // A handle that names no application descriptor is refused like one of another connection.
        if ((nullptr == descriptor) ||
            (descriptor->IsExplicit() && (descriptor->GetParentConnection() != m_connection)))
        {
            VELMO_THROW(
                ErrorException(DIAG_INVALID_ATTR_VAL, ODBC_ERROR, OdbcErrExplAppDescHandleNotFromSameConn));
        }
        if (!descriptor->IsExplicit() && !(isRowDescriptor ? m_statement->IsImplicitARD(descriptor)
                                                           : m_statement->IsImplicitAPD(descriptor)))
        {
            VELMO_THROW(ErrorException(DIAG_INVALID_USE_OF_AUTO_DSCPTR, ODBC_ERROR,
                                       OdbcErrImplicitAppDescHandleNotOrig));
        }
    }
    if (isRowDescriptor)
        m_statement->SetARD(descriptor);
    else
        m_statement->SetAPD(descriptor);
}

void StatementAttributes::AttributeChanged(SQLINTEGER in_attribute, SQLPOINTER in_value,
                                           SQLINTEGER in_stringLength)
{
    // The connection hands the asynchronous mode to its statements itself.
    if (SQL_ATTR_ASYNC_ENABLE == in_attribute)
        return;
    if (StatementAttributesInfo::IsODBCLayerAttribute(in_attribute) ||
        StatementAttributesInfo::IsDSIAttribute(in_attribute))
    {
        SetAttribute(in_attribute, in_value, in_stringLength);
    }
}
} // namespace Velmo::ODBC
