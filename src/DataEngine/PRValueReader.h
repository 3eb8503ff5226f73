#pragma once
// One JSON value of a result row into the SqlData of its column: the per-type rules of the result set's
// RetrieveData. Every read checks the JSON type first; a missing value (a row shorter than its columns), a
// value of the wrong type, or a number or boolean outside its column's type is "PRJSONParseError", never a
// read past the row, a wrong-type getter or a value cut to fit; a date, time or timestamp whose fields are
// out of range is an invalid value of its type (22007).

#include "API/PRJsonValue.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/ISqlToCBulkConverter.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWType.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Velmo::Support
{
class ErrorException;
class SqlData;
} // namespace Velmo::Support

namespace Velmo::Ravori
{
// Writes the value (JSON null: a NULL) into io_data, whose metadata's TDW type selects the rule; character
// and binary values from in_offset, at most in_maxSize bytes (-1 for all). True when more data remains. A
// type without a rule is a bad column (in_column, 0-based).
bool ReadRavoriValue(const PRJsonValue& in_value, std::uint16_t in_column, Support::SqlData* io_data,
                     std::intptr_t in_offset, std::intptr_t in_maxSize);

// Whether a holder of in_metadata keeps a JSON string as the bytes it is in the page: the narrow character
// types, and the wide ones kept in UTF-8.
inline bool IsStringKeptAsItStands(const Support::SqlTypeMetadata& in_metadata)
{
    switch (in_metadata.GetTDWType())
    {
    case Support::TDW_SQL_CHAR:
    case Support::TDW_SQL_VARCHAR:
        return true;
    case Support::TDW_SQL_WCHAR:
    case Support::TDW_SQL_WVARCHAR:
        return Support::ENC_UTF8 == in_metadata.GetEncoding();
    default:
        return false;
    }
}

// The size of a value of a fixed-length type whose holder keeps nothing but that value (the integers, REAL,
// FLOAT, DOUBLE, BIT and DATE) as ReadRavoriValue stores it; 0 for the other types.
constexpr std::uint32_t GetFixedRavoriSize(Support::TDWType in_type) noexcept
{
    switch (in_type)
    {
    case Support::TDW_SQL_BIT:
    case Support::TDW_SQL_STINYINT:
        return 1;
    case Support::TDW_SQL_SSMALLINT:
        return 2;
    case Support::TDW_SQL_SINTEGER:
    case Support::TDW_SQL_REAL:
        return 4;
    case Support::TDW_SQL_SBIGINT:
    case Support::TDW_SQL_FLOAT:
    case Support::TDW_SQL_DOUBLE:
        return 8;
    case Support::TDW_SQL_TYPE_DATE:
        return sizeof(Support::TDWDate);
    default:
        return 0;
    }
}

// ReadRavoriValue's whole read of a value of such a type, into out_bytes (GetFixedRavoriSize bytes, aligned
// for the type) instead of a holder: the same bytes, checks and failures. JSON null gives out_isNull and
// writes nothing.
void ReadFixedRavoriValue(const PRJsonValue& in_value, Support::TDWType in_type, void* out_bytes,
                          bool& out_isNull);

// A character or binary value that the application reads in pieces. Every piece but the whole value is cut
// from the value made whole once in its holder's form (text in the holder's encoding, binary decoded) and
// kept until the row changes, so that reading a value in pieces costs about one conversion of it whatever the
// size of the pieces. Text that is a JSON string read into a holder that keeps UTF-8 needs nothing kept: its
// pieces come from the string itself.
class PRValuePieces
{
  public:
    // ReadRavoriValue's result for the value, its piece taken from the kept whole value where that is needed.
    bool Read(const PRJsonValue& in_value, std::uint16_t in_column, Support::SqlData* io_data,
              std::intptr_t in_offset, std::intptr_t in_maxSize);
    // The current row changed (or the result did): nothing kept serves it.
    void Forget() noexcept;

  private:
    std::uint16_t m_column = 0;
    const Support::SqlTypeMetadata* m_metadata = nullptr;
    Support::AutoPtr<Support::SqlData> m_whole;
};

// One column of consecutive rows of a page as a segment of source values for a column-wise converter: each
// value read by ReadRavoriValue's rules into the form of its column's holder, a JSON string of a column whose
// holder keeps UTF-8 taken from the page as it stands. JSON null is NULL. A value that can't be read goes to
// the error handler (its row from 0) and stands in the segment as NULL.
class PRColumnSegmentReader
{
  public:
    using ErrorHandler = std::function<void(std::uint32_t, const Support::ErrorException&)>;

    // The segment of rows in_first ... in_first + in_count - 1 of in_rows (the page's "data"); io_holder is a
    // value holder of the column's metadata. Valid until the next Read.
    const Support::BulkSourceSegment& Read(const PRJsonValue& in_rows, std::size_t in_first,
                                           std::size_t in_count, std::uint16_t in_column,
                                           Support::SqlData& io_holder, const ErrorHandler& in_onError);
    // The rows (from 0) of the last Read whose time or timestamp text had fraction digits beyond a holder's
    // that were not all zero.
    const std::vector<std::uint32_t>& GetCutRows() const noexcept { return m_cutRows; }

  private:
    // Copies the bytes into the arena at a 16-byte boundary; their offset.
    std::size_t Keep(const void* in_data, std::size_t in_length)
    {
        constexpr std::size_t ALIGNMENT = sizeof(std::max_align_t);
        const std::size_t offset = (m_arenaUsed + ALIGNMENT - 1) / ALIGNMENT * ALIGNMENT;
        const std::size_t end = offset + in_length;
        if (end > m_arena.size() * ALIGNMENT)
            Grow(end);
        if (0 != in_length)
            std::memcpy(reinterpret_cast<char*>(m_arena.data()) + offset, in_data, in_length);
        m_arenaUsed = end;
        return offset;
    }
    // The arena made to hold in_bytes, what it holds kept.
    void Grow(std::size_t in_bytes);
    // Calls in_readCell(index, value) for the value of the column in each row of the segment that is not
    // JSON null; a row that is no array or too short, or a value in_readCell throws on, goes to the error
    // handler and stands as NULL.
    template <class ReadCell>
    void ReadCells(const rapidjson::Value& in_rows, std::size_t in_first, std::size_t in_count,
                   std::uint16_t in_column, const ErrorHandler& in_onError, const ReadCell& in_readCell);
    // The value of the segment's row in_index in the arena, in the holder's form of its type.
    template <class T> void KeepValue(std::size_t in_index, T in_value)
    {
        m_offsets[in_index] = Keep(&in_value, sizeof(T));
        m_values[in_index].m_length = static_cast<std::int32_t>(sizeof(T));
    }

    std::vector<Support::BulkSourceValue> m_values;
    // Per value: its offset in the arena, or NOT_KEPT for a value that points into the page (or is NULL).
    std::vector<std::size_t> m_offsets;
    std::vector<std::uint32_t> m_cutRows;
    std::vector<std::max_align_t> m_arena;
    std::size_t m_arenaUsed = 0;
    Support::BulkSourceSegment m_segment;
};

// The fraction of a time or timestamp text cut to nine digits, the most a value holder keeps (the server
// sends up to twelve); out_isCut tells whether a non-zero digit was dropped.
std::string CutFractionToNanoseconds(std::string_view in_text, bool& out_isCut);
} // namespace Velmo::Ravori
