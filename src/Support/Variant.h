#pragma once
// Value of a setting: kept as text with a tag saying what kind of value the text came from; the getters
// convert the text back on demand.

#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>
#include <string>

namespace Velmo::Support
{
class Variant
{
  public:
    enum DataType : int32_t
    {
        TYPE_WSTRING = 0,
        TYPE_STRING = 1,
        TYPE_UINT16 = 2,
        TYPE_UINT32 = 3,
        TYPE_UINT64 = 4,
        TYPE_INT16 = 5,
        // 6 and 7 are produced by no constructor.
        TYPE_NULL = 8
    };

    // Null text, TYPE_NULL.
    Variant() noexcept;

    // Wide text: TYPE_WSTRING.
    Variant(const velmo_wstring& in_value);
    Variant(velmo_wstring&& in_value) noexcept;
    Variant(const char16_t* in_value);

    // Narrow text in the application encoding: TYPE_STRING.
    Variant(const std::string& in_value);
    Variant(const char* in_value);

    // Decimal text of the number.
    Variant(unsigned short in_value);
    Variant(unsigned int in_value);
    Variant(uint64_t in_value);
    Variant(short in_value);

    Variant(const Variant& in_other);
    // The text is taken over (the source's text becomes null; its tag stays).
    Variant(Variant&& in_other) noexcept;
    ~Variant();

    Variant& operator=(const Variant& in_other);
    Variant& operator=(Variant&& in_other) noexcept;
    // The text; the tag becomes TYPE_WSTRING.
    Variant& operator=(const velmo_wstring& in_value);

    int32_t GetValueType() const noexcept { return m_type; }

    // The text as UTF-8 whatever the tag (empty for a null text).
    std::string GetStringValue() const;

    // The wide text itself.
    const velmo_wstring& GetWStringValue() const noexcept { return m_value; }

    // The text parsed strictly (optional sign, decimal digits only); the tag is not consulted. Invalid text
    // or a value out of the type's range raises NumberConverter's exceptions.
    int16_t GetInt16Value() const;
    int32_t GetInt32Value() const;
    uint16_t GetUInt16Value() const;
    uint32_t GetUInt32Value() const;
    uint64_t GetUInt64Value() const;

    // Text kinds: false for empty, "false" or "no" (any case) and a lone f, F, 0, n or N; TYPE_NULL: false;
    // numbers: false for empty or a leading 0.
    bool GetBoolValue() const;

    // Compares the texts only (tags ignored): two nulls are equal, null differs from every non-null text.
    bool operator!=(const Variant& in_other) const { return m_value != in_other.m_value; }
    bool operator==(const Variant& in_other) const { return m_value == in_other.m_value; }

  private:
    velmo_wstring m_value;
    int32_t m_type;
};
} // namespace Velmo::Support
