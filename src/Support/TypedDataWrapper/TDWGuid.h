#pragma once
// GUID value of the SQL GUID columns: the 16 bytes in the SQLGUID layout, plus a flag that records whether
// the value was set from text. Reads and writes the canonical 36-character form.

#include "Support/BinaryHex.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Velmo::Support
{
// Characters of the canonical text form, without braces or NUL.
inline constexpr size_t TDW_GUID_TEXT_LENGTH = 36;

class TDWGuid
{
  public:
    // All 16 bytes and the flag zero.
    TDWGuid() noexcept = default;

    // Zero, then Set with the text's length (a null text is handled by Set).
    TDWGuid(const char* in_text, bool in_throwOnError);

    TDWGuid(const TDWGuid&) noexcept = default;
    TDWGuid& operator=(const TDWGuid&) noexcept = default;

    // Parses "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" in either case, optionally in braces, with blanks (' ')
    // around it. A rejected text throws SupportException VE_ERR_INVALID_GUID_VALUE, or without
    // in_throwOnError clears the flag (groups already read stay written).
    void Set(const char* in_text, size_t in_length, bool in_throwOnError);

    // Writes the 36 upper-case characters, and a NUL after them when asked.
    void ToCharArray(char* out_buffer, bool in_addNul) const;

    bool IsSet() const noexcept { return m_isSet != 0; }

    // Compares the 16 bytes and the flag: a parsed all-zero GUID differs from the default one.
    bool operator==(const TDWGuid& in_other) const noexcept;
    bool operator!=(const TDWGuid& in_other) const noexcept { return !(*this == in_other); }

    uint32_t m_data1 = 0;
    uint16_t m_data2 = 0;
    uint16_t m_data3 = 0;
    unsigned char m_data4[8] = {};
    // 1 after a successful parse, 0 after a rejected one and in the default value.
    unsigned char m_isSet = 0;
    // Zero: the value has no padding, so its 20-byte image is defined whatever storage it was built in.
    unsigned char m_spare[3] = {};
};
static_assert(std::has_unique_object_representations_v<TDWGuid>);
static_assert(offsetof(TDWGuid, m_data2) == 4 && offsetof(TDWGuid, m_data3) == 6 &&
              offsetof(TDWGuid, m_data4) == 8 && offsetof(TDWGuid, m_isSet) == 16);

// Murmur3Hash64 over the 16 GUID bytes (the flag takes no part).
uint64_t Hash(const TDWGuid& in_value, uint32_t in_seed);
} // namespace Velmo::Support
