#pragma once
// The description of one SQL type as a column, a parameter or a conversion target sees it: TDW type, the
// ODBC descriptor values, the encoding of its data and whether its data buffer is owned or attached.

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/TypedDataWrapper/TDWBufferOwnership.h"
#include "Support/TypedDataWrapper/TypeMetadata.h"

#include <cstdint>

namespace Velmo::Support
{
class IConversionSettings;
class SqlTypeMetadataFactory;

class SqlTypeMetadata : public TypeMetadata
{
  public:
    // Bound to the factory that creates it (not owned); type, sizes and names are filled by the factory.
    explicit SqlTypeMetadata(SqlTypeMetadataFactory* in_factory);

    ~SqlTypeMetadata() override;

    // Exact numerics only: negative precision (BadPrecisionException), then negative scale
    // (BadScaleException).
    void CheckValidity() const override;

    // Column size for a value of the given length (the length itself for character and binary types).
    // The 64-bit form fails with the numeric cast error when a non-character length exceeds 32 bits.
    // Pass a typed length: a plain int literal matches both forms.
    virtual std::uint64_t GetColumnSize(std::uint64_t in_length) const;
    virtual std::uint32_t GetColumnSize(std::uint32_t in_length) const;

    virtual std::uint32_t GetDisplaySize(std::uint32_t in_length) const;

    // The byte alignment of a value of this type in a row buffer.
    virtual std::uint32_t GetAlignment() const;

    // Stored without a check.
    virtual void SetScale(std::int16_t in_scale);

    // Checked by type (intervals 0 to 9; exact numerics not negative, and the octet length follows;
    // time and timestamp 0 to 9); throws BadPrecisionException and keeps the old value.
    virtual void SetPrecision(std::int16_t in_precision);

    // Every field copied, strings duplicated, same factory.
    virtual AutoPtr<SqlTypeMetadata> Clone() const;

    // Interval types refuse a leading precision above 9 (BadPrecisionException).
    void SetLengthOrIntervalPrecision(std::uint32_t in_length);

    // Does nothing when the flag already has that value; else the factory's hook, then the standard rule.
    void SetUnsigned(bool in_isUnsigned);

    // The conversion-settings object of the factory (null until the DSI installs one).
    IConversionSettings* GetConversionSettings() const;

    SqlTypeMetadataFactory* GetFactory() const noexcept { return m_factory; }

    std::int16_t GetSqlType() const noexcept { return m_sqlType; }
    void SetSqlType(std::int16_t in_sqlType) noexcept { m_sqlType = in_sqlType; }

    std::int16_t GetPrecision() const noexcept { return m_precision; }
    std::int16_t GetScale() const noexcept { return m_scale; }
    std::uint32_t GetLengthOrIntervalPrecision() const noexcept { return m_lengthOrIntervalPrecision; }

    // The stored sizes; the computed forms above are what callers normally want.
    std::int32_t GetStoredColumnSize() const noexcept { return m_columnSize; }
    void SetColumnSize(std::int32_t in_columnSize) noexcept { m_columnSize = in_columnSize; }
    std::int32_t GetStoredDisplaySize() const noexcept { return m_displaySize; }
    void SetDisplaySize(std::int32_t in_displaySize) noexcept { m_displaySize = in_displaySize; }

    // Reported as the driver-specific descriptor field 16385.
    std::int16_t GetDataSourceType() const noexcept { return m_dataSourceType; }
    void SetDataSourceType(std::int16_t in_type) noexcept { m_dataSourceType = in_type; }

    std::int16_t GetCustomTypeId() const noexcept { return m_customTypeId; }
    void SetCustomTypeId(std::int16_t in_id) noexcept { m_customTypeId = in_id; }

    std::int16_t GetVerboseType() const noexcept { return m_verboseType; }
    void SetVerboseType(std::int16_t in_type) noexcept { m_verboseType = in_type; }

    // Reported as descriptor field 16387; 1 for standard metadata.
    std::int16_t GetTypeCategory() const noexcept { return m_typeCategory; }
    void SetTypeCategory(std::int16_t in_category) noexcept { m_typeCategory = in_category; }

    std::int16_t GetIntervalCode() const noexcept { return m_intervalCode; }
    void SetIntervalCode(std::int16_t in_code) noexcept { m_intervalCode = in_code; }

    const velmo_wstring& GetCreateParams() const noexcept { return m_createParams; }
    void SetCreateParams(const velmo_wstring& in_text) { m_createParams = in_text; }
    const velmo_wstring& GetLiteralPrefix() const noexcept { return m_literalPrefix; }
    void SetLiteralPrefix(const velmo_wstring& in_text) { m_literalPrefix = in_text; }
    const velmo_wstring& GetLiteralSuffix() const noexcept { return m_literalSuffix; }
    void SetLiteralSuffix(const velmo_wstring& in_text) { m_literalSuffix = in_text; }
    const velmo_wstring& GetLocalTypeName() const noexcept { return m_localTypeName; }
    void SetLocalTypeName(const velmo_wstring& in_text) { m_localTypeName = in_text; }
    const velmo_wstring& GetTypeName() const noexcept { return m_typeName; }
    void SetTypeName(const velmo_wstring& in_text) { m_typeName = in_text; }

    TDWBufferOwnership GetBufferOwnership() const noexcept { return m_bufferOwnership; }
    void SetBufferOwnership(TDWBufferOwnership in_ownership) noexcept { m_bufferOwnership = in_ownership; }

    bool IsFixedPrecScale() const noexcept { return m_isFixedPrecScale; }
    void SetFixedPrecScale(bool in_value) noexcept { m_isFixedPrecScale = in_value; }

    bool IsUnsigned() const noexcept { return m_isUnsigned; }

    bool IsUnicode() const noexcept { return m_isUnicode; }
    void SetUnicode(bool in_value) noexcept { m_isUnicode = in_value; }

  protected:
    SqlTypeMetadata(const SqlTypeMetadata&) = default;
    SqlTypeMetadata& operator=(const SqlTypeMetadata&) = default;

  private:
    friend class SqlTypeMetadataFactory;

    // Raw stores for the factory's defaults, without the checks of the public setters.
    void StorePrecision(std::int16_t in_precision) noexcept { m_precision = in_precision; }
    void StoreScale(std::int16_t in_scale) noexcept { m_scale = in_scale; }
    void StoreLengthOrIntervalPrecision(std::uint32_t in_length) noexcept
    {
        m_lengthOrIntervalPrecision = in_length;
    }
    void StoreUnsigned(bool in_isUnsigned) noexcept { m_isUnsigned = in_isUnsigned; }

    // The leading precision and precision of an interval as the size formulas read them.
    std::uint32_t GetIntervalColumnSize() const;
    std::uint32_t GetIntervalDisplaySize() const;

    SqlTypeMetadataFactory* m_factory;
    std::int32_t m_columnSize = 0;
    std::int32_t m_displaySize = 0;
    std::int16_t m_dataSourceType = 0;
    std::int16_t m_sqlType = 0;
    std::int16_t m_customTypeId = 0;
    std::int16_t m_verboseType = 0;
    std::int16_t m_typeCategory = 1;
    std::int16_t m_intervalCode = 0;
    std::uint32_t m_lengthOrIntervalPrecision = 0;
    std::int16_t m_scale = 0;
    std::int16_t m_precision = 0;
    velmo_wstring m_createParams;
    velmo_wstring m_literalPrefix;
    velmo_wstring m_literalSuffix;
    velmo_wstring m_localTypeName;
    velmo_wstring m_typeName;
    TDWBufferOwnership m_bufferOwnership = TDW_BUFFER_OWNED;
    bool m_isFixedPrecScale = false;
    bool m_isUnsigned = false;
    bool m_isUnicode = false;
};
} // namespace Velmo::Support
