#pragma once
// A column-wise SQL-to-C converter: converts a segment of one column's values into the application's bound
// buffers at once. The bulk converter families implement it; a connection's bulk converter factory hands
// converters out (owned by the caller).

#include <cstdint>
#include <string_view>

namespace Velmo::Support
{
class BulkConversionListener;

// Layouts of a segment of source values.
inline constexpr std::uint32_t BULK_SEGMENT_STRIDED = 1;
inline constexpr std::uint32_t BULK_SEGMENT_PAIRS = 2;
// Layouts from here up are a converter's own.
inline constexpr std::uint32_t BULK_SEGMENT_CUSTOM_FIRST = 0x8000;

// The source length of a NULL value.
inline constexpr std::int32_t BULK_SOURCE_NULL_LENGTH = INT32_MIN;

// One source value of the pairs layout.
struct BulkSourceValue
{
    const void* m_data = nullptr;
    std::int32_t m_length = 0;
};

// One segment of one column's source values, one per row, as a result set hands them over; only read.
struct BulkSourceSegment
{
    std::uint32_t m_layout = BULK_SEGMENT_STRIDED;
    std::uint32_t m_rowCount = 0;
    // BULK_SEGMENT_STRIDED: the first value and length (a 32-bit byte count) and the strides to the next.
    const void* m_data = nullptr;
    std::int32_t m_dataStride = 0;
    const void* m_lengths = nullptr;
    std::int32_t m_lengthStride = 0;
    // BULK_SEGMENT_PAIRS: m_rowCount consecutive records.
    const BulkSourceValue* m_values = nullptr;
};

class ISqlToCBulkConverter
{
  public:
    virtual ~ISqlToCBulkConverter() = default;

    // Converts the segment's rows into the target (null: lengths only), in_targetStride bytes apart; each
    // row's length/indicator cell (never null, in_lengthStride bytes apart) receives the converted length,
    // SQL_NULL_DATA or SQL_NO_TOTAL. Results go to the listener, whose row counter advances by one per row.
    // Returns the rows converted.
    virtual std::uint32_t Convert(const BulkSourceSegment& in_segment, void* out_target,
                                  std::int64_t in_targetLength, std::int64_t in_targetStride,
                                  std::int64_t* io_lengths, std::int64_t in_lengthStride,
                                  BulkConversionListener& in_listener) = 0;

    // Whether Convert leaves final ODBC values in the length/indicator cells.
    virtual bool WritesODBCIndicators() const { return false; }

    // Whether ConvertText can take a value's text as the data source holds it.
    virtual bool TakesText() const { return false; }
    // Writes one value whose text from the data source is already its converted form into a target of
    // in_targetLength bytes, as the single-value converter of the pair does: the length written, or -1 when
    // the text is not such a form (nothing written; the value is converted as usual).
    virtual std::int32_t ConvertText(std::string_view /*in_text*/, void* /*out_target*/,
                                     std::int64_t /*in_targetLength*/)
    {
        return -1;
    }
};
} // namespace Velmo::Support
