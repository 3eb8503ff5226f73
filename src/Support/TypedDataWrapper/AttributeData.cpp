// AttributeData: creation, typed reads, copies and comparison.

#include "Support/TypedDataWrapper/AttributeData.h"

#include "Support/Exceptions/InvalidOperationException.h"
#include "Support/LibraryStatic.h"
#include "Tools/Abort.h"

#include <memory>
#include <utility>

namespace Velmo::Support
{
AttributeData::AttributeData(uint64_t in_value) : m_type(ATTR_UINT_NATIVE), m_value{}
{
    m_value.m_uintNative = static_cast<uintptr_t>(in_value);
}

AttributeData::~AttributeData()
{
    if (ATTR_WSTRING == m_type)
    {
        delete m_value.m_wstring;
    }
}

void AttributeData::CheckValidType() const
{
    if ((m_type < ATTR_POINTER) || (1 == m_type) || (m_type > ATTR_UINT_NATIVE))
    {
        VELMO_FATAL("Invalid attribute type %d", static_cast<int>(m_type));
    }
}

void* AttributeData::GetPointerValue() const
{
    CheckValidType();
    if (ATTR_POINTER != m_type)
    {
        VELMO_THROW_INVALID_OPR("GetPointerValue");
    }
    return m_value.m_pointer;
}

const velmo_wstring& AttributeData::GetWStringValue() const
{
    CheckValidType();
    if (ATTR_WSTRING != m_type)
    {
        VELMO_THROW_INVALID_OPR("GetWStringValue");
    }
    // A value made from a null string pointer reads as a null string instead of dereferencing it. Kept until
    // the unload: a pool task may still use it while the process ends.
    static constinit LibraryStatic<velmo_wstring> s_nullString;
    return (nullptr != m_value.m_wstring) ? *m_value.m_wstring : s_nullString.Get();
}

int16_t AttributeData::GetInt16Value() const
{
    CheckValidType();
    if (ATTR_INT16 != m_type)
    {
        VELMO_THROW_INVALID_OPR("GetInt16Value");
    }
    return m_value.m_int16;
}

uint16_t AttributeData::GetUInt16Value() const
{
    CheckValidType();
    if (ATTR_UINT16 != m_type)
    {
        VELMO_THROW_INVALID_OPR("GetUInt16Value");
    }
    return m_value.m_uint16;
}

int32_t AttributeData::GetInt32Value() const
{
    CheckValidType();
    switch (m_type)
    {
    case ATTR_INT32:
        return m_value.m_int32;
    case ATTR_INT16:
        return m_value.m_int16;
    case ATTR_UINT16:
        return m_value.m_uint16;
    default:
        VELMO_THROW_INVALID_OPR("GetInt32Value");
    }
}

uint32_t AttributeData::GetUInt32Value() const
{
    CheckValidType();
    switch (m_type)
    {
    case ATTR_UINT32:
        return m_value.m_uint32;
    case ATTR_UINT16:
        return m_value.m_uint16;
    default:
        VELMO_THROW_INVALID_OPR("GetUInt32Value");
    }
}

intptr_t AttributeData::GetIntNativeValue() const
{
    CheckValidType();
    switch (m_type)
    {
    case ATTR_INT_NATIVE:
        return m_value.m_intNative;
    case ATTR_INT32:
        return m_value.m_int32;
    default:
        VELMO_THROW_INVALID_OPR("GetIntNativeValue");
    }
}

uintptr_t AttributeData::GetUIntNativeValue() const
{
    CheckValidType();
    switch (m_type)
    {
    case ATTR_UINT_NATIVE:
        return m_value.m_uintNative;
    case ATTR_UINT32:
        return m_value.m_uint32;
    default:
        VELMO_THROW_INVALID_OPR("GetUIntNativeValue");
    }
}

AttributeData* AttributeData::Clone() const
{
    CheckValidType();
    switch (m_type)
    {
    case ATTR_WSTRING:
        if (nullptr == m_value.m_wstring)
        {
            return MakeNewWStringAttrData(static_cast<velmo_wstring*>(nullptr));
        }
        return MakeNewWStringAttrData(*m_value.m_wstring);
    case ATTR_INT16:
        return MakeNewInt16AttrData(m_value.m_int16);
    case ATTR_UINT16:
        return MakeNewUInt16AttrData(m_value.m_uint16);
    default:
        return new AttributeData(m_type, m_value);
    }
}

bool AttributeData::operator==(const AttributeData& in_other) const
{
    CheckValidType();
    in_other.CheckValidType();
    if (m_type != in_other.m_type)
    {
        return false;
    }
    switch (m_type)
    {
    case ATTR_WSTRING:
    {
        const velmo_wstring* left = m_value.m_wstring;
        const velmo_wstring* right = in_other.m_value.m_wstring;
        if ((nullptr == left) || (nullptr == right))
        {
            return left == right;
        }
        return *left == *right;
    }
    case ATTR_INT16:
        return m_value.m_int16 == in_other.m_value.m_int16;
    case ATTR_UINT16:
        return m_value.m_uint16 == in_other.m_value.m_uint16;
    case ATTR_INT32:
        return m_value.m_int32 == in_other.m_value.m_int32;
    case ATTR_UINT32:
        return m_value.m_uint32 == in_other.m_value.m_uint32;
    case ATTR_POINTER:
        return m_value.m_pointer == in_other.m_value.m_pointer;
    case ATTR_INT_NATIVE:
        return m_value.m_intNative == in_other.m_value.m_intNative;
    default:
        return m_value.m_uintNative == in_other.m_value.m_uintNative;
    }
}

AttributeData* AttributeData::MakeNewPointerAttrData(void* in_value)
{
    Value value{};
    value.m_pointer = in_value;
    return new AttributeData(ATTR_POINTER, value);
}

AttributeData* AttributeData::MakeNewWStringAttrData(velmo_wstring&& in_value)
{
    return MakeNewWStringAttrData(new velmo_wstring(std::move(in_value)));
}

AttributeData* AttributeData::MakeNewWStringAttrData(const velmo_wstring& in_value)
{
    return MakeNewWStringAttrData(new velmo_wstring(in_value));
}

AttributeData* AttributeData::MakeNewWStringAttrData(velmo_wstring* in_value)
{
    // The string is owned from here on, also when the value itself cannot be allocated.
    std::unique_ptr<velmo_wstring> owned(in_value);
    Value value{};
    value.m_wstring = owned.get();
    AttributeData* result = new AttributeData(ATTR_WSTRING, value);
    owned.release();
    return result;
}

AttributeData* AttributeData::MakeNewInt32AttrData(int32_t in_value)
{
    Value value{};
    value.m_int32 = in_value;
    return new AttributeData(ATTR_INT32, value);
}

AttributeData* AttributeData::MakeNewUInt32AttrData(uint32_t in_value)
{
    Value value{};
    value.m_uint32 = in_value;
    return new AttributeData(ATTR_UINT32, value);
}

AttributeData* AttributeData::MakeNewInt16AttrData(int16_t in_value)
{
    Value value{};
    value.m_int16 = in_value;
    return new AttributeData(ATTR_INT16, value);
}

AttributeData* AttributeData::MakeNewUInt16AttrData(uint16_t in_value)
{
    Value value{};
    value.m_uint16 = in_value;
    return new AttributeData(ATTR_UINT16, value);
}

AttributeData* AttributeData::MakeNewIntNativeAttrData(intptr_t in_value)
{
    Value value{};
    value.m_intNative = in_value;
    return new AttributeData(ATTR_INT_NATIVE, value);
}

AttributeData* AttributeData::MakeNewUIntNativeAttrData(uintptr_t in_value)
{
    Value value{};
    value.m_uintNative = in_value;
    return new AttributeData(ATTR_UINT_NATIVE, value);
}
} // namespace Velmo::Support
