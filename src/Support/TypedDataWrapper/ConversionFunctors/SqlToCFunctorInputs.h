#pragma once
// What the state of a SQL-to-C functor is made from. A converter builder, single-value or column-wise, fills
// it once from the source and target metadata and hands it to the Make of its cell's functor; the functor
// copies the values it needs, so nothing here is kept after the build.

#include "Support/PlatformAbstraction/EncodingType.h"

#include <cstdint>

namespace Velmo::Support
{
class IConversionSettings;
class SqlCTypeMetadata;
class SqlTypeMetadata;

struct SqlToCFunctorInputs
{
    // The target buffer length: the C type's fixed size for a fixed-length C type, else the octet length
    // the application gave.
    std::int32_t m_targetLength = 0;
    EncodingType m_sourceEncoding = ENC_INVALID;
    EncodingType m_targetEncoding = ENC_INVALID;
    // The C numeric precision, or the fractional-seconds digits of a C timestamp or interval target.
    std::int16_t m_targetPrecision = 0;
    std::int16_t m_targetScale = 0;
    std::uint32_t m_targetLeadingPrecision = 0;
    // The source's interval leading precision, and the fractional-seconds digits of a time, timestamp or
    // interval source.
    std::uint32_t m_sourceLeadingPrecision = 0;
    std::int16_t m_sourcePrecision = 0;
    // Not owned; either may be null.
    IConversionSettings* m_sourceSettings = nullptr;
    IConversionSettings* m_overrideSettings = nullptr;

    // The values of the two metadata as every builder reads them. A target bound as C DEFAULT takes the
    // precisions of the standard metadata of the source's default C type (an interval's leading precision
    // 2, six fractional digits); the fractional-seconds precision of a time, timestamp or interval target is
    // held to 0 to 9, whatever the application's descriptor says.
    static SqlToCFunctorInputs FromMetadata(const SqlTypeMetadata& in_source,
                                            const SqlCTypeMetadata& in_target,
                                            IConversionSettings* in_override);

    // One conversion option: the source metadata's answer, replaced by the override's when there is one;
    // false when neither exists. Only the functors that use an option ask for it; a query may throw.
    bool ReadSetting(bool (IConversionSettings::*in_query)()) const;
};
} // namespace Velmo::Support
