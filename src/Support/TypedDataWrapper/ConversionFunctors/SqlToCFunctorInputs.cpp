#include "Support/TypedDataWrapper/ConversionFunctors/SqlToCFunctorInputs.h"

#include "Support/TypedDataWrapper/IConversionSettings.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Velmo::Support
{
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
