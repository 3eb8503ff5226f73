#pragma once
// The tagged value in which attributes and properties are stored: a pointer, an owned wide string, or an
// integer of 16, 32 or pointer width. Created on the heap by the MakeNew... factories (the caller owns the
// result), copied with Clone, read back with getters that refuse a value of another type.

#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>

namespace Velmo::Support
{
enum AttributeType : int32_t
{
    ATTR_POINTER = 0, // untyped pointer, not owned
    ATTR_WSTRING = 2, // heap velmo_wstring owned by the value
    ATTR_INT32 = 3,
    ATTR_UINT32 = 4,
    ATTR_INT16 = 5,
    ATTR_UINT16 = 6,
    ATTR_INT_NATIVE = 7,  // signed, pointer width
    ATTR_UINT_NATIVE = 8, // unsigned, pointer width
};

class AttributeData
{
  public:
    // Tag ATTR_UINT_NATIVE with the value narrowed to the pointer width (a no-op on 64-bit platforms).
    explicit AttributeData(uint64_t in_value);

    AttributeData(const AttributeData&) = delete;
    AttributeData& operator=(const AttributeData&) = delete;

    ~AttributeData();

    AttributeType GetAttributeType() const { return m_type; }

    void* GetPointerValue() const;
    const velmo_wstring& GetWStringValue() const;
    int16_t GetInt16Value() const;
    uint16_t GetUInt16Value() const;
    int32_t GetInt32Value() const;        // also reads ATTR_INT16 (sign-extended) and ATTR_UINT16
    uint32_t GetUInt32Value() const;      // also reads ATTR_UINT16
    intptr_t GetIntNativeValue() const;   // also reads ATTR_INT32
    uintptr_t GetUIntNativeValue() const; // also reads ATTR_UINT32

    // A new heap value of the same type; an owned string is copied deeply.
    AttributeData* Clone() const;

    bool operator==(const AttributeData& in_other) const;
    bool operator!=(const AttributeData& in_other) const { return !(*this == in_other); }

    static AttributeData* MakeNewPointerAttrData(void* in_value);
    static AttributeData* MakeNewWStringAttrData(velmo_wstring&& in_value);      // moves the characters
    static AttributeData* MakeNewWStringAttrData(const velmo_wstring& in_value); // copies
    static AttributeData* MakeNewWStringAttrData(velmo_wstring* in_value);       // takes ownership
    static AttributeData* MakeNewInt32AttrData(int32_t in_value);
    static AttributeData* MakeNewUInt32AttrData(uint32_t in_value);
    static AttributeData* MakeNewInt16AttrData(int16_t in_value);
    static AttributeData* MakeNewUInt16AttrData(uint16_t in_value);
    static AttributeData* MakeNewIntNativeAttrData(intptr_t in_value);
    static AttributeData* MakeNewUIntNativeAttrData(uintptr_t in_value);

  private:
    // One word of pointer width; 16-bit values are read from their own member only.
    union Value
    {
        void* m_pointer;
        velmo_wstring* m_wstring;
        int32_t m_int32;
        uint32_t m_uint32;
        int16_t m_int16;
        uint16_t m_uint16;
        intptr_t m_intNative;
        uintptr_t m_uintNative;
    };

    AttributeData(AttributeType in_type, Value in_value) : m_type(in_type), m_value(in_value) {}

    // Tag 1 or a tag above 8 is a fatal error.
    void CheckValidType() const;

    AttributeType m_type;
    Value m_value;
};
} // namespace Velmo::Support
