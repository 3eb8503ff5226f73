#include "Support/TypedDataWrapper/TDWGuid.h"

#include "Support/Exceptions/NumberCast.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/TypedDataWrapper/TDWHashImage.h"
#include "Tools/Trace.h"

#include <cstring>

namespace Velmo::Support
{
namespace
{
// Dash positions of the canonical form.
constexpr size_t DASHES[] = {8, 13, 18, 23};

velmo_wstring ParameterText(const char* in_text, size_t in_length)
{
    if (!in_text)
        return velmo_wstring();
    return velmo_wstring(in_text, VELMO_NUMERIC_CAST(int32_t, in_length));
}
} // namespace

TDWGuid::TDWGuid(const char* in_text, bool in_throwOnError)
{
    Set(in_text, in_text ? std::strlen(in_text) : 0, in_throwOnError);
}

void TDWGuid::Set(const char* in_text, size_t in_length, bool in_throwOnError)
{
    // The flag is cleared first, so a rejected text never leaves a half-written value marked as set.
    const auto reject = [&](const char* in_param, size_t in_paramLength)
    {
        m_isSet = 0;
        if (in_throwOnError)
        {
            VELMO_THROW(SupportException(VE_ERR_INVALID_GUID_VALUE,
                                         {LocalizableString(ParameterText(in_param, in_paramLength))}));
        }
    };

    if (!in_text)
        return reject(nullptr, 0);

    size_t begin = 0;
    size_t end = in_length;
    while (begin < end && in_text[begin] == ' ')
        ++begin;
    while (end > begin && in_text[end - 1] == ' ')
        --end;
    if (begin == end)
        return reject(in_text, in_length);

    const char* trimmed = in_text + begin;
    const size_t trimmedLength = end - begin;
    const char* guid = trimmed;
    size_t guidLength = trimmedLength;
    if (trimmed[0] == '{')
    {
        if (trimmedLength < 2 || trimmed[trimmedLength - 1] != '}')
            return reject(trimmed, trimmedLength);
        ++guid;
        guidLength -= 2;
    }

    if (guidLength != TDW_GUID_TEXT_LENGTH)
        return reject(trimmed, trimmedLength);
    for (size_t dash : DASHES)
    {
        if (guid[dash] != '-')
            return reject(trimmed, trimmedLength);
    }

    // Bytes are written as they are read (the members' own storage): a bad pair leaves the earlier ones.
    if (!FromBinaryHex(guid, 8, reinterpret_cast<unsigned char*>(&m_data1), true))
        return reject(trimmed, trimmedLength);
    if (!FromBinaryHex(guid + 9, 4, reinterpret_cast<unsigned char*>(&m_data2), true))
        return reject(trimmed, trimmedLength);
    if (!FromBinaryHex(guid + 14, 4, reinterpret_cast<unsigned char*>(&m_data3), true))
        return reject(trimmed, trimmedLength);
    if (!FromBinaryHex(guid + 19, 4, m_data4, false))
        return reject(trimmed, trimmedLength);
    if (!FromBinaryHex(guid + 24, 12, m_data4 + 2, false))
        return reject(trimmed, trimmedLength);
    m_isSet = 1;
}

void TDWGuid::ToCharArray(char* out_buffer, bool in_addNul) const
{
    unsigned char bytes[8];
    std::memcpy(bytes, &m_data1, 4);
    ToBinaryHex(bytes, 4, out_buffer, true);
    out_buffer[8] = '-';
    std::memcpy(bytes, &m_data2, 2);
    ToBinaryHex(bytes, 2, out_buffer + 9, true);
    out_buffer[13] = '-';
    std::memcpy(bytes, &m_data3, 2);
    ToBinaryHex(bytes, 2, out_buffer + 14, true);
    out_buffer[18] = '-';
    ToBinaryHex(m_data4, 2, out_buffer + 19, false);
    out_buffer[23] = '-';
    ToBinaryHex(m_data4 + 2, 6, out_buffer + 24, false);
    if (in_addNul)
        out_buffer[TDW_GUID_TEXT_LENGTH] = '\0';
}

bool TDWGuid::operator==(const TDWGuid& in_other) const noexcept
{
    return m_data1 == in_other.m_data1 && m_data2 == in_other.m_data2 && m_data3 == in_other.m_data3 &&
           m_isSet == in_other.m_isSet && std::memcmp(m_data4, in_other.m_data4, sizeof m_data4) == 0;
}

uint64_t Hash(const TDWGuid& in_value, uint32_t in_seed)
{
    const unsigned char* d4 = in_value.m_data4;
    return HashImage(in_seed, in_value.m_data1, in_value.m_data2, in_value.m_data3, d4[0], d4[1], d4[2],
                     d4[3], d4[4], d4[5], d4[6], d4[7]);
}
} // namespace Velmo::Support
