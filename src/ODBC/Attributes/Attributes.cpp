#include "ODBC/Attributes/Attributes.h"

#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "ODBC/CInterface/VelmoWStringHelper.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "Support/PlatformAbstraction/CriticalSectionLock.h"
#include "Support/PlatformAbstraction/ODBCStringConverter.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
template <typename T> void WriteValue(SQLPOINTER out_value, SQLINTEGER* out_stringLength, T in_value)
{
    if (nullptr != out_value)
        std::memcpy(out_value, &in_value, sizeof(T));
    if (nullptr != out_stringLength)
        *out_stringLength = static_cast<SQLINTEGER>(sizeof(T));
}
} // namespace

Attributes::Attributes(IWarningListener* in_warningListener) : m_warningListener(in_warningListener) {}

Attributes::~Attributes() = default;

void Attributes::RegisterListener(Attributes* in_listener)
{
    VELMO_ASSERT(in_listener);
    CriticalSectionLock lock(m_lock);
    if (m_listeners.end() == std::find(m_listeners.begin(), m_listeners.end(), in_listener))
        m_listeners.push_back(in_listener);
}

void Attributes::UnregisterListener(Attributes* in_listener)
{
    CriticalSectionLock lock(m_lock);
    auto found = std::find(m_listeners.begin(), m_listeners.end(), in_listener);
    if (m_listeners.end() != found)
        m_listeners.erase(found);
}

void Attributes::NotifyListeners(SQLINTEGER in_attribute, SQLPOINTER in_value, SQLINTEGER in_stringLength)
{
    CriticalSectionLock lock(m_lock);
    for (Attributes* listener : m_listeners)
        listener->AttributeChanged(in_attribute, in_value, in_stringLength);
}

const AttributeData* Attributes::FindValue(SQLINTEGER in_attribute) const
{
    auto found = m_values.find(in_attribute);
    return (m_values.end() == found) ? nullptr : found->second.Get();
}

bool Attributes::HasValue(SQLINTEGER in_attribute) const
{
    return nullptr != FindValue(in_attribute);
}

void Attributes::StoreValue(SQLINTEGER in_attribute, AutoPtr<AttributeData> in_value)
{
    VELMO_ASSERT(!in_value.IsNull());
    m_values[in_attribute] = std::move(in_value);
}

AutoPtr<AttributeData> Attributes::MakeNewAttrData(SQLPOINTER in_value, AttributeType in_type,
                                                   SQLINTEGER in_stringLength)
{
    const std::uintptr_t bits = reinterpret_cast<std::uintptr_t>(in_value);
    switch (in_type)
    {
    case ATTR_POINTER:
        return AutoPtr<AttributeData>(AttributeData::MakeNewPointerAttrData(in_value));
    case ATTR_INT32:
        return AutoPtr<AttributeData>(AttributeData::MakeNewInt32AttrData(static_cast<std::int32_t>(bits)));
    case ATTR_UINT32:
        return AutoPtr<AttributeData>(AttributeData::MakeNewUInt32AttrData(static_cast<std::uint32_t>(bits)));
    case ATTR_INT16:
        return AutoPtr<AttributeData>(AttributeData::MakeNewInt16AttrData(static_cast<std::int16_t>(bits)));
    case ATTR_UINT16:
        return AutoPtr<AttributeData>(AttributeData::MakeNewUInt16AttrData(static_cast<std::uint16_t>(bits)));
    case ATTR_INT_NATIVE:
        return AutoPtr<AttributeData>(
            AttributeData::MakeNewIntNativeAttrData(static_cast<std::intptr_t>(bits)));
    case ATTR_UINT_NATIVE:
        return AutoPtr<AttributeData>(AttributeData::MakeNewUIntNativeAttrData(bits));
    case ATTR_WSTRING:
    {
        velmo_wstring text;
        CInterfaceUtilities::GetODBCStringConverter()->ConvertSQLWCHARCharsToWString(
            in_value, in_stringLength, true, text, false);
        return AutoPtr<AttributeData>(AttributeData::MakeNewWStringAttrData(std::move(text)));
    }
    default:
        VELMO_THROW(ErrorException(DIAG_GENERAL_ERROR, ODBC_ERROR, OdbcErrAttrTypeNotSupported,
                                   NumberParameter(in_type)));
    }
}

void Attributes::ExtractAttrData(IWarningListener* in_diagnostics, const AttributeData* in_value,
                                 SQLINTEGER in_bufferLength, SQLPOINTER out_value,
                                 SQLINTEGER* out_stringLength)
{
    VELMO_ASSERT(in_value);
    switch (in_value->GetAttributeType())
    {
    case ATTR_POINTER:
        WriteValue(out_value, out_stringLength, in_value->GetPointerValue());
        return;
    case ATTR_INT_NATIVE:
        WriteValue<SQLLEN>(out_value, out_stringLength, in_value->GetIntNativeValue());
        return;
    case ATTR_UINT_NATIVE:
        WriteValue<SQLULEN>(out_value, out_stringLength, in_value->GetUIntNativeValue());
        return;
    case ATTR_INT32:
        WriteValue<SQLINTEGER>(out_value, out_stringLength, in_value->GetInt32Value());
        return;
    case ATTR_UINT32:
        WriteValue<SQLUINTEGER>(out_value, out_stringLength, in_value->GetUInt32Value());
        return;
    case ATTR_INT16:
        WriteValue<SQLSMALLINT>(out_value, out_stringLength, in_value->GetInt16Value());
        return;
    case ATTR_UINT16:
        WriteValue<SQLUSMALLINT>(out_value, out_stringLength, in_value->GetUInt16Value());
        return;
    case ATTR_WSTRING:
        VelmoWStringHelper::DoExtract(in_value->GetWStringValue(), false, out_value, in_bufferLength,
                                      out_stringLength, in_diagnostics, nullptr);
        return;
    default:
        ThrowODBCInternalException(ODBCInternalException(OdbcErrAttrDataTypeNotRecog,
                                                         NumberParameter(in_value->GetAttributeType())));
    }
}
} // namespace Velmo::ODBC
