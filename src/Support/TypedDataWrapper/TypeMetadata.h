#pragma once
// The base of SQL and C type metadata: TDW type, radix, octet length, encoding and the type-class flags.

#include "Support/PlatformAbstraction/EncodingType.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <cstdint>
#include <set>

namespace Velmo::Support
{
class AttributeData;

// The type-class flags as a mask, so that the defaults tables can name them in one column.
enum TypeFlags : std::uint32_t
{
    TYPE_FLAG_NONE = 0,
    TYPE_FLAG_APPROXIMATE_NUMERIC = 1u << 0,
    TYPE_FLAG_BINARY = 1u << 1,
    TYPE_FLAG_CHARACTER = 1u << 2,
    TYPE_FLAG_DATETIME = 1u << 3,
    TYPE_FLAG_EXACT_NUMERIC = 1u << 4,
    TYPE_FLAG_INTEGER = 1u << 5,
    TYPE_FLAG_INTERVAL = 1u << 6,
    TYPE_FLAG_LONG_DATA = 1u << 7,
    TYPE_FLAG_FRACTIONAL_SECONDS = 1u << 8,
    TYPE_FLAG_WIDE_CHARACTER = 1u << 9,
};

constexpr TypeFlags operator|(TypeFlags in_left, TypeFlags in_right) noexcept
{
    return static_cast<TypeFlags>(static_cast<std::uint32_t>(in_left) | static_cast<std::uint32_t>(in_right));
}

class TypeMetadata
{
  public:
    virtual ~TypeMetadata() = default;

    // Throws BadPrecisionException / BadScaleException when the metadata describes an impossible type.
    virtual void CheckValidity() const = 0;

    // Generic field access is not offered by the standard metadata: both throw InvalidOperationException.
    virtual void SetField(std::int32_t in_fieldId, const AttributeData* in_value);
    virtual AttributeData* GetField(std::int32_t in_fieldId) const;

    // A process-wide set that stays empty.
    virtual const std::set<std::int32_t>& GetFieldSet() const;

    TDWType GetTDWType() const noexcept { return m_tdwType; }
    void SetTDWType(TDWType in_type) noexcept { m_tdwType = in_type; }

    std::int32_t GetNumPrecRadix() const noexcept { return m_numPrecRadix; }
    void SetNumPrecRadix(std::int32_t in_radix) noexcept { m_numPrecRadix = in_radix; }

    std::int32_t GetOctetLength() const noexcept { return m_octetLength; }
    void SetOctetLength(std::int32_t in_octetLength) noexcept { m_octetLength = in_octetLength; }

    EncodingType GetEncoding() const noexcept { return m_encoding; }
    void SetEncoding(EncodingType in_encoding) noexcept { m_encoding = in_encoding; }

    bool IsApproximateNumericType() const noexcept { return m_isApproximateNumeric; }
    bool IsBinaryType() const noexcept { return m_isBinary; }
    bool IsCharacterType() const noexcept { return m_isCharacter; }
    bool IsDateTimeType() const noexcept { return m_isDateTime; }
    bool IsExactNumericType() const noexcept { return m_isExactNumeric; }
    bool IsIntegerType() const noexcept { return m_isInteger; }
    bool IsIntervalType() const noexcept { return m_isInterval; }
    bool IsLongDataType() const noexcept { return m_isLongData; }
    bool HasFractionalSeconds() const noexcept { return m_hasFractionalSeconds; }
    bool IsWideCharacterType() const noexcept { return m_isWideCharacter; }
    bool IsAnyCharacterType() const noexcept { return m_isCharacter || m_isWideCharacter; }

    // The flags as a mask; SetTypeFlags replaces all ten.
    TypeFlags GetTypeFlags() const noexcept;
    void SetTypeFlags(TypeFlags in_flags) noexcept;
    void ClearTypeFlags() noexcept { SetTypeFlags(TYPE_FLAG_NONE); }

  protected:
    TypeMetadata() noexcept = default;
    TypeMetadata(const TypeMetadata&) = default;
    TypeMetadata& operator=(const TypeMetadata&) = default;

  private:
    // Left for the subclass to fill.
    TDWType m_tdwType = TDW_SQL_NOTYPE;
    std::int32_t m_numPrecRadix = 0;
    std::int32_t m_octetLength = 0;
    EncodingType m_encoding = ENC_INVALID;
    bool m_isApproximateNumeric = false;
    bool m_isBinary = false;
    bool m_isCharacter = false;
    bool m_isDateTime = false;
    bool m_isExactNumeric = false;
    bool m_isInteger = false;
    bool m_isInterval = false;
    bool m_isLongData = false;
    bool m_hasFractionalSeconds = false;
    bool m_isWideCharacter = false;
};
} // namespace Velmo::Support
