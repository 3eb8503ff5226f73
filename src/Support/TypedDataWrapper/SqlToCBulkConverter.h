#pragma once
// The column-wise SQL-to-C converter: one class template over the functor of a cell (SqlToCFunctor.h,
// CharacterConversion.h). Every bulk converter is an instance of it; the cell-independent work (the layout
// check, the row-counter check, walking a segment's sources, the custom-layout indicator rule) lives in the
// non-template SqlToCBulkSegmentWalk, so an instance adds little more than the loop around its functor's
// direct call.
//
// Length/indicator cells are SQLLEN cells that may sit at any byte address of a packed row: they are only
// copied (LoadValue/StoreValue), never dereferenced.

#include "Support/TypedDataWrapper/ConversionFunctors/ConversionHelpers.h"
#include "Support/TypedDataWrapper/Conversions/BulkConversionListener.h"
#include "Support/TypedDataWrapper/ISqlToCBulkConverter.h"

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Velmo::Support
{
// SQL_NULL_DATA and SQL_NO_TOTAL in a length/indicator cell.
inline constexpr std::int64_t BULK_NULL_DATA = -1;
inline constexpr std::int64_t BULK_NO_TOTAL = -4;

// One pass over the rows of a standard-layout segment.
class SqlToCBulkSegmentWalk
{
  public:
    // Checks the layout (InvalidArgumentException for 0 and 3 to 0x7FFF; a custom layout is let through,
    // IsCustom) and, for a standard layout, that the listener's counter does not wrap within the segment
    // (InvalidArgumentException: rows would be reported as converted that were not). Reads the counter's
    // address once.
    SqlToCBulkSegmentWalk(const BulkSourceSegment& in_segment, BulkConversionListener& in_listener);

    bool IsCustom() const noexcept { return m_isCustom; }

    // The current row's source and its 32-bit length (BULK_SOURCE_NULL_LENGTH: NULL).
    const void* GetSource() const noexcept { return m_source; }
    std::int32_t GetSourceLength() const noexcept { return m_sourceLength; }

    // Loads the current row; false when the segment is done.
    bool Load() noexcept
    {
        if (m_index >= m_rowCount)
            return false;
        if (nullptr != m_pairs)
        {
            m_source = m_pairs[m_index].m_data;
            m_sourceLength = m_pairs[m_index].m_length;
        }
        else
        {
            m_source = m_data;
            m_sourceLength = LoadValue<std::int32_t>(m_lengths);
        }
        return true;
    }

    // Moves to the next row and advances the listener's counter.
    void Next() noexcept
    {
        ++m_index;
        if (nullptr == m_pairs)
        {
            m_data += m_dataStride;
            m_lengths += m_lengthStride;
        }
        ++*m_counter;
    }

    // What every standard layout returns.
    std::uint32_t GetRowCount() const noexcept { return m_rowCount; }

    // The length/indicator rule after a custom conversion of in_rows rows: the NULL length becomes
    // SQL_NULL_DATA, other negative lengths down to -2147483642 become SQL_NO_TOTAL.
    static std::uint32_t FinishCustom(std::uint32_t in_rows, std::int64_t* io_lengths,
                                      std::int64_t in_lengthStride) noexcept;

    // Every converter's ConvertCustom: InvalidOperationException.
    [[noreturn]] static void RefuseCustom();

    // The length a functor receives: the target length held to 0 ... INT32_MAX (never wrapped).
    static std::int32_t ClampTargetLength(std::int64_t in_targetLength) noexcept
    {
        return (in_targetLength < 0)           ? 0
               : (in_targetLength > INT32_MAX) ? INT32_MAX
                                               : static_cast<std::int32_t>(in_targetLength);
    }

  private:
    const char* m_data = nullptr;
    const char* m_lengths = nullptr;
    const BulkSourceValue* m_pairs = nullptr;
    std::int64_t m_dataStride = 0;
    std::int64_t m_lengthStride = 0;
    std::uint32_t* m_counter = nullptr;
    std::uint32_t m_rowCount = 0;
    std::uint32_t m_index = 0;
    const void* m_source = nullptr;
    std::int32_t m_sourceLength = 0;
    bool m_isCustom = false;
};

// Functor: the cell's functor, held by value with its fields set by the builder. Variant is 0 in every
// instance.
template <class Functor, int Variant> class SqlToCBulkConverter final : public ISqlToCBulkConverter
{
    static_assert(0 == Variant, "every bulk converter is the variant 0");

  public:
    explicit SqlToCBulkConverter(Functor&& in_functor) : m_functor(std::move(in_functor)) {}

    std::uint32_t Convert(const BulkSourceSegment& in_segment, void* out_target, std::int64_t in_targetLength,
                          std::int64_t in_targetStride, std::int64_t* io_lengths,
                          std::int64_t in_lengthStride, BulkConversionListener& in_listener) override
    {
        SqlToCBulkSegmentWalk walk(in_segment, in_listener);
        if (walk.IsCustom())
        {
            const std::uint32_t rows = ConvertCustom(in_segment, out_target, in_targetLength, in_targetStride,
                                                     io_lengths, in_lengthStride, in_listener);
            return SqlToCBulkSegmentWalk::FinishCustom(rows, io_lengths, in_lengthStride);
        }

        const std::int32_t targetLength = SqlToCBulkSegmentWalk::ClampTargetLength(in_targetLength);
        // A functor that bounds its writes by a length of its own takes the length of this call, as the
        // single-value converters do: the cursor passes the element size of the current row set.
        if constexpr (requires { m_functor.m_targetLength; })
            m_functor.m_targetLength = targetLength;

        char* target = static_cast<char*>(out_target);
        char* cell = reinterpret_cast<char*>(io_lengths);
        while (walk.Load())
        {
            StoreValue<std::int64_t>(cell, in_targetLength);
            if (BULK_SOURCE_NULL_LENGTH == walk.GetSourceLength())
                StoreValue<std::int64_t>(cell, BULK_NULL_DATA);
            else
            {
                std::int32_t length = targetLength;
                m_functor(walk.GetSource(), walk.GetSourceLength(), target, &length, in_listener);
                StoreValue<std::int64_t>(cell, (length < 0) ? BULK_NO_TOTAL : length);
            }
            if (nullptr != target)
                target += in_targetStride;
            cell += in_lengthStride;
            walk.Next();
        }
        return walk.GetRowCount();
    }

    bool WritesODBCIndicators() const override { return true; }

    bool TakesText() const override { return IS_TEXT_TAKEN; }

    std::int32_t ConvertText(std::string_view in_text, void* out_target,
                             std::int64_t in_targetLength) override
    {
        if constexpr (IS_TEXT_TAKEN)
            return (nullptr == out_target)
                       ? -1
                       : m_functor.FromText(in_text, static_cast<char*>(out_target), in_targetLength);
        else
            return -1;
    }

    // Custom layouts: no converter of this system knows one.
    virtual std::uint32_t ConvertCustom(const BulkSourceSegment&, void*, std::int64_t, std::int64_t,
                                        std::int64_t*, std::int64_t, BulkConversionListener&)
    {
        SqlToCBulkSegmentWalk::RefuseCustom();
    }

    const Functor& GetFunctor() const noexcept { return m_functor; }

  private:
    // Functors that can write a value from the data source's text as it stands.
    static constexpr bool IS_TEXT_TAKEN =
        requires(const Functor& in_f, std::string_view in_t, char* out_c, std::int64_t in_n)
    {
        in_f.FromText(in_t, out_c, in_n);
    };

    Functor m_functor;
};
} // namespace Velmo::Support
