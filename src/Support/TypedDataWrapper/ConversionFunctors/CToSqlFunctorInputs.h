#pragma once
// What the state of a C-to-SQL functor is made from. A converter builder fills it once from the source C
// metadata and the target SQL metadata and hands it to the Make of its cell's functor; the functor copies the
// values it needs, so nothing here is kept after the build.

#include "Support/PlatformAbstraction/EncodingType.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <cstdint>

namespace Velmo::Support
{
class IConversionSettings;
class SqlCTypeMetadata;
class SqlTypeMetadata;

struct CToSqlFunctorInputs
{
    // The cell: a functor family that serves several cells reads which one it is built for.
    TDWType m_sourceType = TDW_C_DEFAULT;
    TDWType m_targetType = TDW_SQL_NOTYPE;
    // The application buffer: its encoding (character types), and the precision and scale of its type (the
    // scale of a C NUMERIC, or the scale an application gave a small integer type; the fraction digits of a
    // timestamp or an interval).
    EncodingType m_sourceEncoding = ENC_INVALID;
    std::int16_t m_sourcePrecision = 0;
    std::int16_t m_sourceScale = 0;
    // An application interval's leading precision.
    std::uint32_t m_sourceLeadingPrecision = 0;
    // The target column: its encoding, its length (characters for character types, bytes for binary types)
    // or interval leading precision, and its precision (the fractional-seconds digits of time, timestamp and
    // interval types) and scale.
    EncodingType m_targetEncoding = ENC_INVALID;
    std::uint32_t m_targetLength = 0;
    std::int16_t m_targetPrecision = 0;
    std::int16_t m_targetScale = 0;
    // Not owned; either may be null.
    IConversionSettings* m_targetSettings = nullptr;
    IConversionSettings* m_overrideSettings = nullptr;

    // The values of the two metadata as every builder reads them. A source bound as C DEFAULT is taken as
    // the target's default C type.
    static CToSqlFunctorInputs FromMetadata(const SqlCTypeMetadata& in_source,
                                            const SqlTypeMetadata& in_target,
                                            IConversionSettings* in_override);

    // One conversion option: the override's answer when there is an override, else the target metadata's;
    // false when neither exists. Only the functors that use an option ask for it; a query may throw.
    bool ReadSetting(bool (IConversionSettings::*in_query)()) const;
};
} // namespace Velmo::Support
