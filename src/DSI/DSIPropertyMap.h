#pragma once
// The property store shape shared by the DSI driver, environment, connection and statement: an ordered map
// from an int32 key to an owned typed value. A Set takes ownership and deletes a value it replaces; a Get
// hands out the stored value without copying.

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/TypedDataWrapper/AttributeData.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace Velmo::DSI
{
using Support::AttributeData;
using Support::AutoPtr;
using Support::velmo_wstring;

using DSIPropertyMap = std::map<std::int32_t, AutoPtr<AttributeData>>;

// The stored value, or null when the key is absent.
inline AttributeData* FindProperty(const DSIPropertyMap& in_properties, std::int32_t in_key)
{
    const auto found = in_properties.find(in_key);
    return (in_properties.end() == found) ? nullptr : found->second.Get();
}

// The stored value; an absent key throws DSIException with the message key and, as its parameter, the key's
// name when one is given, else the key in decimal.
AttributeData* GetStoredProperty(const DSIPropertyMap& in_properties, std::int32_t in_key,
                                 const char16_t* in_messageKey,
                                 const velmo_wstring& in_keyName = velmo_wstring());

// A connection's property value, not owned. The connection keeps every value it hands out until it is
// destroyed (a replaced value stays, see DSIConnection), so the reference is valid while the connection
// exists; values of the driver and the environment, which outlive their connections, are handed out the same
// way. A caller that needs a value beyond the connection's end copies it (Clone). May be null.
class ConnectionValueRef
{
  public:
    ConnectionValueRef() noexcept = default;
    ConnectionValueRef(std::nullptr_t) noexcept {}
    explicit ConnectionValueRef(const AttributeData* in_value) noexcept : m_value(in_value) {}
    // With the value's text in ASCII bytes, kept ready beside the value (null when none is kept).
    ConnectionValueRef(const AttributeData* in_value, const std::string* in_ascii) noexcept
        : m_value(in_value), m_ascii(in_ascii)
    {
    }

    const AttributeData* operator->() const noexcept { return m_value; }
    const AttributeData& operator*() const noexcept { return *m_value; }
    const AttributeData* Get() const noexcept { return m_value; }
    bool IsNull() const noexcept { return nullptr == m_value; }
    // The value's text as ASCII bytes, one a character, without a NUL: kept by the connection for a text
    // whose characters are all ASCII. Null for any other value, and for values not kept that way.
    const std::string* GetAscii() const noexcept { return m_ascii; }
    explicit operator bool() const noexcept { return nullptr != m_value; }
    friend bool operator==(const ConnectionValueRef& in_ref, std::nullptr_t) noexcept
    {
        return nullptr == in_ref.m_value;
    }

  private:
    const AttributeData* m_value = nullptr;
    const std::string* m_ascii = nullptr;
};

// Stores the value under the key, deleting a value it replaces. A null value is fatal.
void StoreProperty(DSIPropertyMap& io_properties, std::int32_t in_key, AutoPtr<AttributeData> in_value);

// An integer value of any integer type, widened; a value that is not an integer throws
// InvalidOperationException.
std::int64_t ReadIntegerValue(const AttributeData& in_value);

// Empties the target (deleting its values), then fills it with a clone of every value of the source.
void CopyProperties(const DSIPropertyMap& in_source, DSIPropertyMap& out_target);
} // namespace Velmo::DSI
