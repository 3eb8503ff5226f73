#pragma once
// The description of an application buffer of one ODBC C type, as an ARD or APD record binds it.

#include "Support/TypedDataWrapper/TypeMetadata.h"

#include <cstdint>

namespace Velmo::Support
{
class SqlCTypeMetadata : public TypeMetadata
{
  public:
    // The C type is filled by the factory's defaults.
    explicit SqlCTypeMetadata(std::int16_t in_cType) noexcept : m_cType(in_cType) {}

    // SQL_C_NUMERIC only: a negative precision throws BadPrecisionException.
    void CheckValidity() const override;

    std::int16_t GetCType() const noexcept { return m_cType; }
    void SetCType(std::int16_t in_cType) noexcept { m_cType = in_cType; }

    // Byte size of a fixed-length C type; 0 for character, wide character, binary and SQL_C_DEFAULT.
    std::int32_t GetFixedSize() const noexcept { return m_fixedSize; }
    void SetFixedSize(std::int32_t in_size) noexcept { m_fixedSize = in_size; }

    // SQL_DESC_LENGTH, or the leading-field precision of an interval C type.
    std::int32_t GetLengthOrIntervalPrecision() const noexcept { return m_lengthOrIntervalPrecision; }
    void SetLengthOrIntervalPrecision(std::int32_t in_length) noexcept
    {
        m_lengthOrIntervalPrecision = in_length;
    }

    std::int16_t GetPrecision() const noexcept { return m_precision; }
    void SetPrecision(std::int16_t in_precision) noexcept { m_precision = in_precision; }

    std::int16_t GetScale() const noexcept { return m_scale; }
    void SetScale(std::int16_t in_scale) noexcept { m_scale = in_scale; }

    // When true the SQL-to-C converters take the target capacity from the fixed size, else from the
    // octet length.
    bool IsFixedLength() const noexcept { return m_isFixedLength; }
    void SetFixedLength(bool in_value) noexcept { m_isFixedLength = in_value; }

    // Cleared by the descriptor when the application sets the length (or interval precision) / precision.
    bool IsLengthDefault() const noexcept { return m_isLengthDefault; }
    void SetLengthDefault(bool in_value) noexcept { m_isLengthDefault = in_value; }
    bool IsPrecisionDefault() const noexcept { return m_isPrecisionDefault; }
    void SetPrecisionDefault(bool in_value) noexcept { m_isPrecisionDefault = in_value; }

  private:
    std::int16_t m_cType;
    std::int32_t m_fixedSize = 0;
    std::int32_t m_lengthOrIntervalPrecision = 0;
    std::int16_t m_precision = 0;
    std::int16_t m_scale = 0;
    bool m_isFixedLength = false;
    bool m_isLengthDefault = true;
    bool m_isPrecisionDefault = true;
};
} // namespace Velmo::Support
