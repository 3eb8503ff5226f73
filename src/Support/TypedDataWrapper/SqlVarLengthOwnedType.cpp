#include "Support/TypedDataWrapper/SqlVarLengthOwnedType.h"

#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Tools/Abort.h"

#include <algorithm>
#include <cstring>

namespace Velmo::Support
{
SqlVarLengthOwnedType::SqlVarLengthOwnedType(SqlTypeMetadata* in_metadata)
    : SqlData(in_metadata, 0), m_capacity(0)
{
    VELMO_ASSERT(in_metadata);
    VELMO_ASSERT(TDW_BUFFER_OWNED == in_metadata->GetBufferOwnership());
    m_capacity = std::min(in_metadata->GetLengthOrIntervalPrecision(), MAX_INITIAL_CAPACITY);
    // Zeroed: the length already covers the whole buffer, so unwritten bytes must not carry old heap
    // contents.
    m_buffer.reset(new std::uint8_t[m_capacity]());
    m_length = m_capacity;
}

SqlVarLengthOwnedType::~SqlVarLengthOwnedType() = default;

std::uint32_t SqlVarLengthOwnedType::ComputeGrownCapacity(std::uint32_t in_capacity,
                                                          std::uint32_t in_request) noexcept
{
    const std::uint32_t target = std::min(in_request, MAX_GROWTH_TARGET);
    std::uint32_t capacity = in_capacity;
    while (capacity < target)
    {
        // x1.5, truncated; a capacity of 1 would stay 1 under that rule, so every step grows by at least one.
        const auto grown = static_cast<std::uint32_t>(static_cast<double>(capacity) * 1.5);
        capacity = std::max(grown, capacity + 1);
    }
    return std::max(in_request, capacity);
}

void SqlVarLengthOwnedType::SetLength(std::uint32_t in_length)
{
    if (m_capacity < in_length)
    {
        if ((0 != m_capacity) && (in_length < EXACT_GROWTH_THRESHOLD))
            Reallocate(ComputeGrownCapacity(m_capacity, in_length), true);
        else
            Reallocate(in_length, false);
    }
    m_length = in_length;
}

void SqlVarLengthOwnedType::Reallocate(std::uint32_t in_capacity, bool in_keepBytes)
{
    if ((in_capacity == m_capacity) && m_buffer)
        return;

    // Allocate first: a failure leaves the old array, capacity and length in place.
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[in_capacity]);
    if (in_keepBytes && m_buffer)
        std::memcpy(buffer.get(), m_buffer.get(), std::min(m_capacity, in_capacity));
    m_buffer = std::move(buffer);
    m_capacity = in_capacity;
}
} // namespace Velmo::Support
