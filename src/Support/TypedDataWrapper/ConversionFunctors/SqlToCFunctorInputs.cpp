#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctorInputs.h"

#include "Support/TypedDataWrapper/ConversionFunctors/ConversionHelpers.h"
#include "Support/TypedDataWrapper/IConversionSettings.h"
#include "Support/TypedDataWrapper/SqlCTypeDefaults.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

namespace Velmo::Support
{
namespace
{
// The standard C metadata of a C type, for a target bound as C DEFAULT: its own metadata carries no
// precisions, and the conversion runs as for the source's default C type.
const SqlCTypeDefaults::Row* StandardDefaultsOf(TDWType in_cType) noexcept
{
    for (const SqlCTypeDefaults::Row& row : SqlCTypeDefaults::ROWS)
    {
        if (row.tdwType == in_cType)
            return &row;
    }
    return nullptr;
}

// Fractional-second digits reach powers of ten in the kernels; the C types that carry them take 0 to 9.
bool HasFractionalSecondsPrecision(TDWType in_cType) noexcept
{
    return (TDW_C_TYPE_TIME == in_cType) || (TDW_C_TYPE_TIMESTAMP == in_cType) ||
           ((in_cType >= TDW_C_INTERVAL_DAY) && (in_cType <= TDW_C_INTERVAL_YEAR_TO_MONTH));
}
} // namespace

SqlToCFunctorInputs SqlToCFunctorInputs::FromMetadata(const SqlTypeMetadata& in_source,
                                                      const SqlCTypeMetadata& in_target,
                                                      IConversionSettings* in_override)
{
    SqlToCFunctorInputs inputs;
    inputs.m_targetLength = in_target.IsFixedLength() ? in_target.GetFixedSize() : in_target.GetOctetLength();
    inputs.m_sourceEncoding = in_source.GetEncoding();
    inputs.m_targetEncoding = in_target.GetEncoding();
    inputs.m_targetPrecision = in_target.GetPrecision();
    inputs.m_targetScale = in_target.GetScale();
    inputs.m_targetLeadingPrecision = static_cast<std::uint32_t>(in_target.GetLengthOrIntervalPrecision());
    inputs.m_sourceLeadingPrecision = in_source.GetLengthOrIntervalPrecision();
    inputs.m_sourcePrecision = in_source.GetPrecision();
    inputs.m_sourceSettings = in_source.GetConversionSettings();
    inputs.m_overrideSettings = in_override;

    TDWType targetType = in_target.GetTDWType();
    if (TDW_C_DEFAULT == targetType)
    {
        targetType = TypeConversionInfo::GetCDefaultType(in_source.GetTDWType());
        if (const SqlCTypeDefaults::Row* defaults = StandardDefaultsOf(targetType))
        {
            inputs.m_targetPrecision = defaults->precision;
            inputs.m_targetScale = defaults->scale;
            inputs.m_targetLeadingPrecision = static_cast<std::uint32_t>(defaults->length);
        }
    }
    if (HasFractionalSecondsPrecision(targetType))
        inputs.m_targetPrecision = ClampSecondsPrecision(inputs.m_targetPrecision);
    return inputs;
}

bool SqlToCFunctorInputs::ReadSetting(bool (IConversionSettings::*in_query)()) const
{
    bool value = false;
    if (nullptr != m_sourceSettings)
        value = (m_sourceSettings->*in_query)();
    if (nullptr != m_overrideSettings)
        value = (m_overrideSettings->*in_query)();
    return value;
}
} // namespace Velmo::Support
