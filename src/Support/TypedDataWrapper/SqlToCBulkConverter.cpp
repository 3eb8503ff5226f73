#include "Support/TypedDataWrapper/SqlToCBulkConverter.h"

#include "Support/Exceptions/InvalidArgumentException.h"
#include "Support/Exceptions/InvalidOperationException.h"

namespace Velmo::Support
{
SqlToCBulkSegmentWalk::SqlToCBulkSegmentWalk(const BulkSourceSegment& in_segment,
                                             BulkConversionListener& in_listener)
{
    const std::uint32_t layout = in_segment.m_layout;
    if (layout >= BULK_SEGMENT_CUSTOM_FIRST)
    {
        m_isCustom = true;
        return;
    }
    if ((BULK_SEGMENT_STRIDED != layout) && (BULK_SEGMENT_PAIRS != layout))
        VELMO_THROW_INVALID_ARG();

    m_counter = in_listener.GetCurrentRow();
    m_rowCount = in_segment.m_rowCount;
    // Rows are numbered by a 32-bit counter: a segment that would run it past its end cannot be numbered,
    // and is refused before anything is written.
    if (m_rowCount > UINT32_MAX - *m_counter)
        VELMO_THROW_INVALID_ARG();

    if (BULK_SEGMENT_PAIRS == layout)
        m_pairs = in_segment.m_values;
    else
    {
        m_data = static_cast<const char*>(in_segment.m_data);
        m_lengths = static_cast<const char*>(in_segment.m_lengths);
        m_dataStride = in_segment.m_dataStride;
        m_lengthStride = in_segment.m_lengthStride;
    }
}

std::uint32_t SqlToCBulkSegmentWalk::FinishCustom(std::uint32_t in_rows, std::int64_t* io_lengths,
                                                  std::int64_t in_lengthStride) noexcept
{
    char* cell = reinterpret_cast<char*>(io_lengths);
    for (std::uint32_t row = 0; row < in_rows; ++row, cell += in_lengthStride)
    {
        const std::int64_t value = LoadValue<std::int64_t>(cell);
        if (BULK_SOURCE_NULL_LENGTH == value)
            StoreValue<std::int64_t>(cell, BULK_NULL_DATA);
        else if ((value >= -2147483642) && (value <= -1))
            StoreValue<std::int64_t>(cell, BULK_NO_TOTAL);
    }
    return in_rows;
}

void SqlToCBulkSegmentWalk::RefuseCustom()
{
    VELMO_THROW_INVALID_OPR("SqlToCBulkConverter::ConvertCustom");
}
} // namespace Velmo::Support
