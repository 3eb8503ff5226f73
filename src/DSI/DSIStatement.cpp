#include "DSI/DSIStatement.h"

#include "DSI/DSIException.h"
#include "DSI/DSIMessageSource.h"
#include "DSI/DSIStmtProperties.h"
#include "DSI/IConnection.h"
#include "Support/NumberConverter.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

namespace Velmo::DSI
{
using Support::NumberConverter;

// The limits of one property as stored: a maximum of 0 means none.
struct DSIStatement::Limits
{
    bool m_hasMax = false;
    bool m_hasMin = false;
    const AttributeData* m_max = nullptr;
    const AttributeData* m_min = nullptr;

    bool IsFixed() const
    {
        return m_hasMax && m_hasMin && (m_max->GetUIntNativeValue() == m_min->GetUIntNativeValue());
    }
    bool IsAboveMax(std::uintptr_t in_value) const
    {
        return m_hasMax && (in_value > m_max->GetUIntNativeValue());
    }
    bool IsBelowMin(std::uintptr_t in_value) const
    {
        return m_hasMin && (in_value < m_min->GetUIntNativeValue());
    }
};

DSIStatement::DSIStatement(IConnection* in_connection, bool in_fillDefaults) : m_connection(in_connection)
{
    VELMO_ASSERT(in_connection);
    if (in_fillDefaults)
        DSI::CopyProperties(DSIStmtProperties::GetDefaultProperties(), m_properties);
}

DSIStatement::~DSIStatement() = default;

SharedPtr<DSIMessageSource> DSIStatement::GetMessageSource()
{
    return m_connection->GetMessageSource();
}

Support::IWarningListener* DSIStatement::GetWarningListener()
{
    return m_warningListener;
}

void DSIStatement::SetWarningListener(Support::IWarningListener* in_listener)
{
    m_warningListener = in_listener;
}

void DSIStatement::CopyProperties(DSIPropertyMap& out_properties)
{
    DSI::CopyProperties(m_properties, out_properties);
}

bool DSIStatement::IsCustomProperty(std::int32_t /*in_attribute*/)
{
    return false;
}

AttributeData* DSIStatement::GetCustomProperty(std::int32_t in_key)
{
    VELMO_THROW(DSIException(Support::DIAG_INVALID_ATTR_OPT_IDENT, velmo_wstring(u"CustomPropNotFound"),
                             {NumberConverter::ConvertInt32ToWString(in_key)}));
}

Support::AttributeType DSIStatement::GetCustomPropertyType(std::int32_t in_key)
{
    return GetCustomProperty(in_key)->GetAttributeType();
}

void DSIStatement::SetCustomProperty(std::int32_t in_key, AutoPtr<AttributeData> in_value)
{
    in_value.Reset();
    ThrowGeneralError(velmo_wstring(u"CustomPropNotFound"), {NumberConverter::ConvertInt32ToWString(in_key)});
}

Support::ILogger* DSIStatement::GetLog()
{
    return m_connection->GetLog();
}

bool DSIStatement::ReadLimits(std::int32_t in_key, Limits& out_limits)
{
    std::pair<std::int32_t, std::int32_t> keys;
    if (!DSIStmtProperties::GetLimitProperties(in_key, keys))
        return false;
    out_limits.m_max = FindProperty(m_properties, keys.first);
    out_limits.m_min = FindProperty(m_properties, keys.second);
    out_limits.m_hasMax = (nullptr != out_limits.m_max) && (0 != out_limits.m_max->GetUIntNativeValue());
    out_limits.m_hasMin = (nullptr != out_limits.m_min);
    return true;
}

bool DSIStatement::IsValueSupported(std::int32_t in_key, const AttributeData& in_value)
{
    const std::uintptr_t value = in_value.GetUIntNativeValue();
    if ((DSI_STMT_RETRIEVE_DATA == in_key) || (DSI_STMT_NOSCAN == in_key))
        return (0 == value) || (1 == value);

    Limits limits;
    if (!ReadLimits(in_key, limits))
        ThrowGeneralError(velmo_wstring(u"DSIStmtPropLimitNotFound"),
                          {NumberConverter::ConvertInt32ToWString(in_key)});
    if (limits.IsFixed())
        return value == limits.m_max->GetUIntNativeValue();
    return !limits.IsAboveMax(value) && !limits.IsBelowMin(value);
}

AutoPtr<AttributeData> DSIStatement::GetNearestSupportedValue(std::int32_t in_key,
                                                              const AttributeData& in_value)
{
    Limits limits;
    if (!ReadLimits(in_key, limits) || limits.IsFixed())
        return AutoPtr<AttributeData>();
    const std::uintptr_t value = in_value.GetUIntNativeValue();
    if (limits.IsAboveMax(value))
        return AutoPtr<AttributeData>(limits.m_max->Clone());
    if (limits.IsBelowMin(value))
        return AutoPtr<AttributeData>(limits.m_min->Clone());
    return AutoPtr<AttributeData>();
}

IConnection* DSIStatement::GetParentConnection()
{
    return m_connection;
}

AttributeData* DSIStatement::GetProperty(std::int32_t in_key)
{
    return GetStoredProperty(m_properties, in_key, u"DSIStmtPropNotFound");
}

void DSIStatement::SetProperty(std::int32_t in_key, AutoPtr<AttributeData> in_value)
{
    StoreProperty(m_properties, in_key, std::move(in_value));
    ++m_propertyVersion;
}

void DSIStatement::SetCursorName(const velmo_wstring& /*in_cursorName*/) {}

void DSIStatement::NotifyCancel() {}

void DSIStatement::NotifyCancelCleared() {}

void DSIStatement::NotifyCallBegin() {}

void DSIStatement::NotifyCallEnd() {}
} // namespace Velmo::DSI
