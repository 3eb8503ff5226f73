#include "DSI/DSIPropertyMap.h"

#include "DSI/DSIException.h"
#include "Support/NumberConverter.h"
#include "Tools/Abort.h"

namespace Velmo::DSI
{
AttributeData* GetStoredProperty(const DSIPropertyMap& in_properties, std::int32_t in_key,
                                 const char16_t* in_messageKey, const velmo_wstring& in_keyName)
{
    if (AttributeData* value = FindProperty(in_properties, in_key))
        return value;
    ThrowGeneralError(
        velmo_wstring(in_messageKey),
        {in_keyName.IsNull() ? Support::NumberConverter::ConvertInt32ToWString(in_key) : in_keyName});
}

void StoreProperty(DSIPropertyMap& io_properties, std::int32_t in_key, AutoPtr<AttributeData> in_value)
{
    VELMO_ASSERT(!in_value.IsNull());
    io_properties[in_key] = std::move(in_value);
}

std::int64_t ReadIntegerValue(const AttributeData& in_value)
{
    switch (in_value.GetAttributeType())
    {
    case Support::ATTR_UINT32:
        return in_value.GetUInt32Value();
    case Support::ATTR_INT_NATIVE:
        return in_value.GetIntNativeValue();
    case Support::ATTR_UINT_NATIVE:
        return static_cast<std::int64_t>(in_value.GetUIntNativeValue());
    default:
        return in_value.GetInt32Value();
    }
}

void CopyProperties(const DSIPropertyMap& in_source, DSIPropertyMap& out_target)
{
    DSIPropertyMap copy;
    for (const auto& [key, value] : in_source)
        copy.emplace(key, AutoPtr<AttributeData>(value->Clone()));
    out_target.swap(copy);
}
} // namespace Velmo::DSI
