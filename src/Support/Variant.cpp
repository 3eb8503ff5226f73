#include "Support/Variant.h"

#include "Support/Exceptions/NumberCast.h"
#include "Support/LibraryStatic.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/EncodingType.h"

#include <utility>

namespace Velmo::Support
{
Variant::Variant() noexcept : m_type(TYPE_NULL) {}

Variant::Variant(const velmo_wstring& in_value) : m_value(in_value), m_type(TYPE_WSTRING) {}

Variant::Variant(velmo_wstring&& in_value) noexcept : m_value(std::move(in_value)), m_type(TYPE_WSTRING) {}

Variant::Variant(const char16_t* in_value) : m_value(in_value), m_type(TYPE_WSTRING) {}

Variant::Variant(const std::string& in_value) : m_value(in_value), m_type(TYPE_STRING) {}

Variant::Variant(const char* in_value) : m_value(in_value), m_type(TYPE_STRING) {}

Variant::Variant(unsigned short in_value)
    : m_value(NumberConverter::ConvertUInt16ToWString(in_value)), m_type(TYPE_UINT16)
{
}

Variant::Variant(unsigned int in_value)
    : m_value(NumberConverter::ConvertUInt32ToWString(in_value)), m_type(TYPE_UINT32)
{
}

Variant::Variant(uint64_t in_value)
    : m_value(NumberConverter::ConvertUInt64ToWString(in_value)), m_type(TYPE_UINT64)
{
}

Variant::Variant(short in_value)
    : m_value(NumberConverter::ConvertInt16ToWString(in_value)), m_type(TYPE_INT16)
{
}

Variant::Variant(const Variant& in_other) = default;

Variant::Variant(Variant&& in_other) noexcept : m_value(std::move(in_other.m_value)), m_type(in_other.m_type)
{
}

Variant::~Variant() = default;

Variant& Variant::operator=(const Variant& in_other) = default;

Variant& Variant::operator=(Variant&& in_other) noexcept
{
    if (this != &in_other)
    {
        m_value = std::move(in_other.m_value);
        m_type = in_other.m_type;
    }
    return *this;
}

Variant& Variant::operator=(const velmo_wstring& in_value)
{
    m_value = in_value;
    m_type = TYPE_WSTRING;
    return *this;
}

std::string Variant::GetStringValue() const
{
    return m_value.GetAsAnsiString(ENC_UTF8);
}

int16_t Variant::GetInt16Value() const
{
    const std::string text = GetStringValue();
    return NumberConverter::ConvertStringToInt16(text.c_str(), VELMO_NUMERIC_CAST(int32_t, text.size()),
                                                 true);
}

int32_t Variant::GetInt32Value() const
{
    const std::string text = GetStringValue();
    return NumberConverter::ConvertStringToInt32(text.c_str(), VELMO_NUMERIC_CAST(int32_t, text.size()),
                                                 true);
}

uint16_t Variant::GetUInt16Value() const
{
    const std::string text = GetStringValue();
    return NumberConverter::ConvertStringToUInt16(text.c_str(), VELMO_NUMERIC_CAST(int32_t, text.size()),
                                                  true);
}

uint32_t Variant::GetUInt32Value() const
{
    const std::string text = GetStringValue();
    return NumberConverter::ConvertStringToUInt32(text.c_str(), VELMO_NUMERIC_CAST(int32_t, text.size()),
                                                  true);
}

uint64_t Variant::GetUInt64Value() const
{
    const std::string text = GetStringValue();
    return NumberConverter::ConvertStringToUInt64(text.c_str(), VELMO_NUMERIC_CAST(int32_t, text.size()),
                                                  true);
}

bool Variant::GetBoolValue() const
{
    switch (m_type)
    {
    case TYPE_NULL:
        return false;
    case TYPE_WSTRING:
    case TYPE_STRING:
    {
        if (m_value.IsNull() || m_value.IsEmpty())
            return false;
        if (m_value.GetLength() == 1)
        {
            switch (m_value.GetConstBuffer()[0])
            {
            case u'f':
            case u'F':
            case u'0':
            case u'n':
            case u'N':
                return false;
            default:
                return true;
            }
        }
        // Kept until the unload: a pool task may still use them while the process ends.
        static constinit LibraryStatic<velmo_wstring> s_falseText([] { return new velmo_wstring(u"false"); });
        static constinit LibraryStatic<velmo_wstring> s_noText([] { return new velmo_wstring(u"no"); });
        return !m_value.CaseInsensitiveEquals(s_falseText.Get()) &&
               !m_value.CaseInsensitiveEquals(s_noText.Get());
    }
    default:
        if (m_value.IsNull() || m_value.IsEmpty())
            return false;
        return m_value.GetConstBuffer()[0] != u'0';
    }
}
} // namespace Velmo::Support
