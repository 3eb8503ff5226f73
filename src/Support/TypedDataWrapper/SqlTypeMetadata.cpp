#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

#include "Support/Exceptions/LocalizableStringVecBuilder.h"
#include "Support/Exceptions/NumberCast.h"
#include "Support/Exceptions/SupportException.h"
#include "Support/NumberConverter.h"
#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/TypedDataWrapper/IConversionSettings.h"
#include "Support/TypedDataWrapper/SqlTypeDefaults.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <limits>

namespace Velmo::Support
{
namespace
{
// Largest interval leading or fractional precision.
constexpr std::int32_t MAX_INTERVAL_PRECISION =
    static_cast<std::int32_t>(SqlTypeDefaults::MAX_INTERVAL_PRECISION);
constexpr std::int32_t MAX_FRACTION_PRECISION = 9;

// DECIMAL's display size ignores the precision: the widest value the engine can deliver.
constexpr std::uint32_t DECIMAL_DISPLAY_DIGITS = 134;
constexpr std::int32_t DECIMAL_OCTET_LENGTH = 136;

// Precision of a time or timestamp value: 0 digits give no separator.
std::uint32_t TimeSize(std::uint32_t in_base, std::int16_t in_precision)
{
    return in_precision == 0 ? in_base : in_base + 1 + static_cast<std::uint32_t>(in_precision);
}

constexpr std::uint32_t TIME_BASE_SIZE = 8;
constexpr std::uint32_t TIMESTAMP_BASE_SIZE = 19;
// A timestamp's text as the driver writes it: its date may have a sign and a year of five digits
// ("-32767-12-31 23:59:59"), two characters more than the column size counts.
constexpr std::uint32_t TIMESTAMP_BASE_DISPLAY_SIZE = 21;

[[noreturn]] void ThrowPrecisionExceeded(std::int64_t in_value, std::int32_t in_limit)
{
    VELMO_THROW(BadPrecisionException(
        VE_ERR_PREC_EXCEEDED, KEL_LOCALIZABLE_STRING_VEC2(NumberConverter::ConvertInt64ToWString(in_value),
                                                          NumberConverter::ConvertInt32ToWString(in_limit))));
}

[[noreturn]] void ThrowPrecisionLessThanZero()
{
    VELMO_THROW(BadPrecisionException(VE_ERR_PREC_LESS_THAN_ZERO));
}
} // namespace

SqlTypeMetadata::SqlTypeMetadata(SqlTypeMetadataFactory* in_factory) : m_factory(in_factory) {}

SqlTypeMetadata::~SqlTypeMetadata() = default;

void SqlTypeMetadata::CheckValidity() const
{
    if (!IsExactNumericType())
        return;
    if (m_precision < 0)
        ThrowPrecisionLessThanZero();
    if (m_scale < 0)
        VELMO_THROW(BadScaleException(VE_ERR_SCALE_LESS_THAN_ZERO));
}

std::uint64_t SqlTypeMetadata::GetColumnSize(std::uint64_t in_length) const
{
    if (IsBinaryType() || IsAnyCharacterType())
        return in_length;
    CheckNumberCast<std::uint64_t, std::uint32_t>(in_length <= std::numeric_limits<std::uint32_t>::max(),
                                                  __PRETTY_FUNCTION__, __LINE__, in_length, __FILE__,
                                                  "due to being outside the bound of the new type.");
    return GetColumnSize(static_cast<std::uint32_t>(in_length));
}

std::uint32_t SqlTypeMetadata::GetColumnSize(std::uint32_t in_length) const
{
    if (IsBinaryType() || IsAnyCharacterType())
        return in_length;
    if (IsExactNumericType())
        return static_cast<std::uint32_t>(m_precision);
    if (GetTDWType() == TDW_SQL_TYPE_TIMESTAMP)
        return TimeSize(TIMESTAMP_BASE_SIZE, m_precision);
    if (GetTDWType() == TDW_SQL_TYPE_TIME)
        return TimeSize(TIME_BASE_SIZE, m_precision);
    if (IsIntervalType())
        return GetIntervalColumnSize();
    return static_cast<std::uint32_t>(m_columnSize);
}

std::uint32_t SqlTypeMetadata::GetDisplaySize(std::uint32_t in_length) const
{
    if (IsAnyCharacterType())
        return in_length;
    if (IsBinaryType())
    {
        // Two hex digits a byte; a length beyond half the range saturates rather than wraps.
        return in_length > std::numeric_limits<std::uint32_t>::max() / 2
                   ? std::numeric_limits<std::uint32_t>::max()
                   : in_length * 2;
    }
    if (IsExactNumericType())
    {
        const std::uint32_t digits = (m_sqlType == SQL_DECIMAL && m_customTypeId == 0)
                                         ? DECIMAL_DISPLAY_DIGITS
                                         : static_cast<std::uint32_t>(m_precision);
        // All digits after the point: room for a leading zero when the settings keep one.
        IConversionSettings* settings = GetConversionSettings();
        if (static_cast<std::int64_t>(digits) == m_scale && settings &&
            settings->IsKeepNumStringLeadingZero())
            return digits + 3;
        return digits + 2;
    }
    if (GetTDWType() == TDW_SQL_TYPE_TIMESTAMP)
        return TimeSize(TIMESTAMP_BASE_DISPLAY_SIZE, m_precision);
    if (GetTDWType() == TDW_SQL_TYPE_TIME)
        return TimeSize(TIME_BASE_SIZE, m_precision);
    if (IsIntervalType())
        return GetIntervalDisplaySize();
    return static_cast<std::uint32_t>(m_displaySize);
}

std::uint32_t SqlTypeMetadata::GetIntervalColumnSize() const
{
    const SqlTypeDefaults::IntervalSizeRow* sizes = SqlTypeDefaults::FindIntervalSizes(GetTDWType());
    if (!sizes)
        VELMO_FATAL("%d is not an interval SQL type", static_cast<int>(m_sqlType));
    const std::uint32_t leading = m_lengthOrIntervalPrecision;
    if (sizes->hasSeconds && m_precision != 0)
        return leading + sizes->columnAddWithFraction + static_cast<std::uint32_t>(m_precision);
    return leading + sizes->columnAdd;
}

std::uint32_t SqlTypeMetadata::GetIntervalDisplaySize() const
{
    const SqlTypeDefaults::IntervalSizeRow* sizes = SqlTypeDefaults::FindIntervalSizes(GetTDWType());
    if (!sizes)
        VELMO_FATAL("%d is not an interval SQL type", static_cast<int>(m_sqlType));
    const std::uint32_t size = m_lengthOrIntervalPrecision + sizes->displayAdd;
    return sizes->hasSeconds ? size + static_cast<std::uint32_t>(m_precision) : size;
}

std::uint32_t SqlTypeMetadata::GetAlignment() const
{
    const SqlTypeDefaults::Row* row = SqlTypeDefaults::Find(m_sqlType);
    if (!row)
        return SqlTypeDefaults::DEFAULT_ALIGNMENT;
    if (row->alignment != 0)
        return row->alignment;
    VELMO_ASSERT(ENC_INVALID != GetEncoding());
    return EncodingInfo::GetNumBytesInCodeUnit(GetEncoding());
}

void SqlTypeMetadata::SetScale(std::int16_t in_scale)
{
    m_scale = in_scale;
}

void SqlTypeMetadata::SetPrecision(std::int16_t in_precision)
{
    if (IsIntervalType())
    {
        if (in_precision > MAX_INTERVAL_PRECISION)
            ThrowPrecisionExceeded(in_precision, MAX_INTERVAL_PRECISION);
        if (in_precision < 0)
            ThrowPrecisionLessThanZero();
    }
    else if (IsExactNumericType())
    {
        if (in_precision < 0)
            ThrowPrecisionLessThanZero();
        SetOctetLength((m_sqlType == SQL_DECIMAL && m_customTypeId == 0) ? DECIMAL_OCTET_LENGTH
                                                                         : in_precision + 2);
    }
    else if (GetTDWType() == TDW_SQL_TYPE_TIMESTAMP || GetTDWType() == TDW_SQL_TYPE_TIME)
    {
        if (in_precision < 0)
            ThrowPrecisionLessThanZero();
        if (in_precision > MAX_FRACTION_PRECISION)
            ThrowPrecisionExceeded(in_precision, MAX_FRACTION_PRECISION);
    }
    m_precision = in_precision;
}

AutoPtr<SqlTypeMetadata> SqlTypeMetadata::Clone() const
{
    return AutoPtr<SqlTypeMetadata>(new SqlTypeMetadata(*this));
}

void SqlTypeMetadata::SetLengthOrIntervalPrecision(std::uint32_t in_length)
{
    if (IsIntervalType() && in_length > static_cast<std::uint32_t>(MAX_INTERVAL_PRECISION))
        ThrowPrecisionExceeded(in_length, MAX_INTERVAL_PRECISION);
    m_lengthOrIntervalPrecision = in_length;
}

void SqlTypeMetadata::SetUnsigned(bool in_isUnsigned)
{
    if (m_isUnsigned == in_isUnsigned)
        return;
    VELMO_ASSERT(m_factory);
    if (!m_factory->SetCustomSignedness(this, in_isUnsigned))
        m_factory->ApplyStandardSignedness(this, in_isUnsigned);
}

IConversionSettings* SqlTypeMetadata::GetConversionSettings() const
{
    return m_factory ? m_factory->GetConversionSettings() : nullptr;
}
} // namespace Velmo::Support
