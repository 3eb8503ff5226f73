#include "Support/TypedDataWrapper/TypeMetadata.h"

#include "Support/Exceptions/InvalidOperationException.h"
#include "Support/LibraryStatic.h"

namespace Velmo::Support
{
void TypeMetadata::SetField(std::int32_t, const AttributeData*)
{
    VELMO_THROW_INVALID_OPR("TypeMetadata::SetField");
}

AttributeData* TypeMetadata::GetField(std::int32_t) const
{
    VELMO_THROW_INVALID_OPR("TypeMetadata::GetField");
}

const std::set<std::int32_t>& TypeMetadata::GetFieldSet() const
{
    // Kept until the unload: a pool task may still use it while the process ends.
    static constinit LibraryStatic<std::set<std::int32_t>> s_emptyFieldSet;
    return s_emptyFieldSet.Get();
}

TypeFlags TypeMetadata::GetTypeFlags() const noexcept
{
    std::uint32_t flags = TYPE_FLAG_NONE;
    flags |= m_isApproximateNumeric ? TYPE_FLAG_APPROXIMATE_NUMERIC : 0u;
    flags |= m_isBinary ? TYPE_FLAG_BINARY : 0u;
    flags |= m_isCharacter ? TYPE_FLAG_CHARACTER : 0u;
    flags |= m_isDateTime ? TYPE_FLAG_DATETIME : 0u;
    flags |= m_isExactNumeric ? TYPE_FLAG_EXACT_NUMERIC : 0u;
    flags |= m_isInteger ? TYPE_FLAG_INTEGER : 0u;
    flags |= m_isInterval ? TYPE_FLAG_INTERVAL : 0u;
    flags |= m_isLongData ? TYPE_FLAG_LONG_DATA : 0u;
    flags |= m_hasFractionalSeconds ? TYPE_FLAG_FRACTIONAL_SECONDS : 0u;
    flags |= m_isWideCharacter ? TYPE_FLAG_WIDE_CHARACTER : 0u;
    return static_cast<TypeFlags>(flags);
}

void TypeMetadata::SetTypeFlags(TypeFlags in_flags) noexcept
{
    m_isApproximateNumeric = (in_flags & TYPE_FLAG_APPROXIMATE_NUMERIC) != 0;
    m_isBinary = (in_flags & TYPE_FLAG_BINARY) != 0;
    m_isCharacter = (in_flags & TYPE_FLAG_CHARACTER) != 0;
    m_isDateTime = (in_flags & TYPE_FLAG_DATETIME) != 0;
    m_isExactNumeric = (in_flags & TYPE_FLAG_EXACT_NUMERIC) != 0;
    m_isInteger = (in_flags & TYPE_FLAG_INTEGER) != 0;
    m_isInterval = (in_flags & TYPE_FLAG_INTERVAL) != 0;
    m_isLongData = (in_flags & TYPE_FLAG_LONG_DATA) != 0;
    m_hasFractionalSeconds = (in_flags & TYPE_FLAG_FRACTIONAL_SECONDS) != 0;
    m_isWideCharacter = (in_flags & TYPE_FLAG_WIDE_CHARACTER) != 0;
}
} // namespace Velmo::Support
