#include "Support/TypedDataWrapper/ConversionFunctors/CToSqlFunctorInputs.h"

#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/TypedDataWrapper/IConversionSettings.h"
#include "Support/TypedDataWrapper/SqlCTypeDefaults.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

namespace Velmo::Support
{
namespace
{
// A parameter bound as C DEFAULT converts as the target's default C type, with that type's standard
// precision, scale and interval leading precision and, for narrow text, the application's character encoding.
void ResolveDefaultSource(CToSqlFunctorInputs& io_inputs)
{
    io_inputs.m_sourceType = TypeConversionInfo::GetCDefaultType(io_inputs.m_targetType);
    for (const SqlCTypeDefaults::Row& row : SqlCTypeDefaults::ROWS)
    {
        if (row.tdwType == io_inputs.m_sourceType)
        {
            io_inputs.m_sourcePrecision = row.precision;
            io_inputs.m_sourceScale = row.scale;
            io_inputs.m_sourceLeadingPrecision = static_cast<std::uint32_t>(row.length);
            break;
        }
    }
    if (TDW_C_CHAR == io_inputs.m_sourceType)
        io_inputs.m_sourceEncoding = velmo_wstring::GetAppCharEncoding();
}
} // namespace

CToSqlFunctorInputs CToSqlFunctorInputs::FromMetadata(const SqlCTypeMetadata& in_source,
                                                      const SqlTypeMetadata& in_target,
                                                      IConversionSettings* in_override)
{
    CToSqlFunctorInputs inputs;
    inputs.m_sourceType = in_source.GetTDWType();
    inputs.m_targetType = in_target.GetTDWType();
    inputs.m_sourceEncoding = in_source.GetEncoding();
    inputs.m_sourcePrecision = in_source.GetPrecision();
    inputs.m_sourceScale = in_source.GetScale();
    inputs.m_sourceLeadingPrecision = static_cast<std::uint32_t>(in_source.GetLengthOrIntervalPrecision());
    inputs.m_targetEncoding = in_target.GetEncoding();
    inputs.m_targetLength = in_target.GetLengthOrIntervalPrecision();
    inputs.m_targetPrecision = in_target.GetPrecision();
    inputs.m_targetScale = in_target.GetScale();
    inputs.m_targetSettings = in_target.GetConversionSettings();
    inputs.m_overrideSettings = in_override;
    if (TDW_C_DEFAULT == inputs.m_sourceType)
        ResolveDefaultSource(inputs);
    return inputs;
}

bool CToSqlFunctorInputs::ReadSetting(bool (IConversionSettings::*in_query)()) const
{
    IConversionSettings* const settings =
        (nullptr != m_overrideSettings) ? m_overrideSettings : m_targetSettings;
    return (nullptr != settings) && (settings->*in_query)();
}
} // namespace Velmo::Support
