#pragma once
// The column-wise side of the SQL-to-C harness: each Case runs through the single-value converter of its
// cell (SqlToCRunner) and through the column-wise converter the registered cells build, as a 3-row segment
// (NULL, value, value) in both layouts, into column-wise arrays and into packed rows at odd addresses, with
// 16 guard bytes between elements and between length cells. The NULL row must get SQL_NULL_DATA with its
// element untouched and no result; each value row must get the single-value bytes, length and result with
// its own row number. Run answers the single-value outcome, its damage joined with any the column-wise
// conversions did, so the behaviour tables, oracles and guard sweep of the single-value tests apply as
// they stand.

#include "Support/TypedDataWrapper/Converters/SqlToC/SqlToCRunner.h"

#include "Support/TypedDataWrapper/ConversionFunctors/ConversionHelpers.h"
#include "Support/TypedDataWrapper/Conversions/BulkConversionListener.h"
#include "Support/TypedDataWrapper/ISqlToCBulkConverter.h"

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ConverterTest
{
class SqlToCBulkRunner
{
  public:
    explicit SqlToCBulkRunner(SqlToCEnvironment& io_environment)
        : m_environment(io_environment), m_single(io_environment)
    {
        m_builders.fill(nullptr);
        const SqlToCBulkTableFiller filler = GetDefaultConverterTableFillers().m_sqlToCBulk;
        EXPECT_NE(nullptr, filler);
        if (nullptr != filler)
            filler(TDW_SQL_CHAR, TDW_SQL_CUSTOM, m_builders.data());
    }

    SqlToCBulkBuilderFunc BuilderOf(TDWType in_source, TDWType in_target) const
    {
        if ((in_source < TDW_SQL_CHAR) || (in_target < TDW_C_CHAR) || (in_target > TDW_C_CUSTOM))
            return nullptr;
        return m_builders[static_cast<std::size_t>(in_source - TDW_SQL_CHAR) *
                              static_cast<std::size_t>(TDW_TYPE_COUNT) +
                          static_cast<std::size_t>(in_target)];
    }

    // The column-wise cells of a source.
    std::vector<TDWType> OfferedTargets(TDWType in_source) const
    {
        std::vector<TDWType> targets;
        for (std::int32_t code = TDW_C_CHAR; code <= TDW_C_CUSTOM; ++code)
        {
            if (nullptr != BuilderOf(in_source, static_cast<TDWType>(code)))
                targets.push_back(static_cast<TDWType>(code));
        }
        return targets;
    }

    std::int64_t SizeOf(TDWType in_target) { return m_single.SizeOf(in_target); }

    Outcome Run(const Case& in_case, bool in_render = true)
    {
        Outcome outcome = m_single.Run(in_case, in_render);
        for (const std::uint32_t layout :
             {Velmo::Support::BULK_SEGMENT_STRIDED, Velmo::Support::BULK_SEGMENT_PAIRS})
        {
            for (const bool isRowWise : {false, true})
            {
                const std::string damage = CompareBulk(in_case, outcome, layout, isRowWise);
                if (outcome.m_damage.empty() && !damage.empty())
                    outcome.m_damage = damage;
            }
        }
        ++m_cases;
        return outcome;
    }

    std::size_t GetCaseCount() const noexcept { return m_cases; }

  private:
    static constexpr std::size_t GUARD = 16;
    static constexpr std::size_t ROWS = 3;
    static constexpr unsigned char FILL = 0xFF;

    // Records each result with its row number (1 to ROWS; the checks read no other row).
    class Listener : public BulkConversionListener
    {
      public:
        explicit Listener(std::uint32_t* io_counter) : BulkConversionListener(0, io_counter, nullptr) {}
        void PostResult(const ConversionResult& in_result) override
        {
            const std::uint32_t row = *GetCurrentRow();
            if ((row < 1) || (row > ROWS))
                return;
            m_results[row] = DescribeResult(in_result);
            ++m_counts[row];
        }
        // The last result of each row, as a single-value conversion keeps only its last; by row number.
        std::array<std::string, ROWS + 1> m_results;
        std::array<int, ROWS + 1> m_counts{};
    };

    // Converts the case's 3-row segment; "" when everything matches the single-value outcome, else where the
    // guard bytes were damaged (mismatches are reported as test failures here).
    std::string CompareBulk(const Case& in_case, const Outcome& in_single, std::uint32_t in_layout,
                            bool in_isRowWise)
    {
        // Rendered only for a failure message: every sweep conversion passes through here four times.
        const auto where = [&]
        {
            return NameOf(in_case.m_source) + " '" + (in_case.m_value ? in_case.m_value : "NULL") + "' -> " +
                   NameOf(in_case.m_target) + " length " + std::to_string(in_case.m_bufferLength) +
                   (in_layout == Velmo::Support::BULK_SEGMENT_PAIRS ? " pairs" : " strided") +
                   (in_isRowWise ? " row-wise" : " column-wise");
        };
        AutoPtr<SqlTypeMetadata> sourceMeta;
        AutoPtr<SqlCTypeMetadata> targetMeta;
        m_single.MakeMetadata(in_case, sourceMeta, targetMeta);
        m_environment.ApplySettings(in_case.m_setup);

        const bool hasBuffer = NO_BUFFER != in_case.m_bufferLength;
        const std::int32_t bufferLength = hasBuffer ? in_case.m_bufferLength : 0;
        const std::int64_t targetLength =
            targetMeta->IsFixedLength() ? targetMeta->GetFixedSize() : bufferLength;
        const std::size_t blockSize = static_cast<std::size_t>(std::max<std::int64_t>(
            bufferLength, targetMeta->IsFixedLength() ? targetMeta->GetFixedSize() : 0));

        // Column-wise: elements and cells in arrays of their own; row-wise: element, cell, one row after
        // another, from an odd address.
        const std::size_t elementStride = blockSize + GUARD;
        const std::size_t cellStride = sizeof(std::int64_t) + GUARD;
        const std::size_t rowStride = 1 + elementStride + cellStride;
        std::vector<unsigned char> data(2 * GUARD + ROWS * (in_isRowWise ? rowStride : elementStride), FILL);
        std::vector<unsigned char> cells(2 * GUARD + ROWS * cellStride, FILL);
        unsigned char* firstElement = data.data() + GUARD + (in_isRowWise ? 1 : 0);
        unsigned char* firstCell = in_isRowWise ? firstElement + elementStride : cells.data() + GUARD;
        const std::size_t dataStride = in_isRowWise ? rowStride : elementStride;
        const std::size_t lengthStride = in_isRowWise ? rowStride : cellStride;

        // The sources: NULL, then the value twice, each at an aligned address as a value holder keeps it.
        const bool isNullCase = (SQL_NULL == in_case.m_value);
        AutoPtr<SqlData> value;
        std::int32_t length = 0;
        if (!isNullCase)
        {
            value = m_environment.MakeSqlData(sourceMeta.Get(), in_case.m_value);
            length = static_cast<std::int32_t>(value->GetLength());
        }
        const std::size_t sourceStride = (static_cast<std::size_t>(length) + 16) / 16 * 16;
        std::vector<std::max_align_t> sourceBytes((ROWS * sourceStride) / sizeof(std::max_align_t) + 1);
        unsigned char* sources = reinterpret_cast<unsigned char*>(sourceBytes.data());
        std::array<std::int32_t, ROWS> lengths = {Velmo::Support::BULK_SOURCE_NULL_LENGTH, length, length};
        if (isNullCase)
            lengths.fill(Velmo::Support::BULK_SOURCE_NULL_LENGTH);
        std::array<BulkSourceValue, ROWS> pairs{};
        for (std::size_t row = 0; row < ROWS; ++row)
        {
            if (!isNullCase && (length > 0))
                std::memcpy(sources + row * sourceStride, value->GetBuffer(),
                            static_cast<std::size_t>(length));
            pairs[row] = {sources + row * sourceStride, lengths[row]};
        }
        BulkSourceSegment segment;
        segment.m_layout = in_layout;
        segment.m_rowCount = ROWS;
        segment.m_data = sources;
        segment.m_dataStride = static_cast<std::int32_t>(sourceStride);
        segment.m_lengths = lengths.data();
        segment.m_lengthStride = sizeof(std::int32_t);
        segment.m_values = pairs.data();

        std::uint32_t counter = 1;
        Listener listener(&counter);
        bool threw = false;
        try
        {
            // A C DEFAULT target is looked up as its source's default C type and built as bound.
            const TDWType lookup = (TDW_C_DEFAULT == in_case.m_target)
                                       ? TypeConversionInfo::GetCDefaultType(in_case.m_source)
                                       : in_case.m_target;
            const SqlToCBulkBuilderFunc builder = BuilderOf(in_case.m_source, lookup);
            if (nullptr == builder)
            {
                ADD_FAILURE() << where() << ": no column-wise cell";
                return "";
            }
            targetMeta->SetOctetLength(in_case.m_setup.m_buildLength.value_or(bufferLength));
            AutoPtr<ISqlToCBulkConverter> converter;
            // Column-wise builders give C WCHAR text of non-character sources the driver manager's encoding,
            // which the target metadata of a driver carries; a case naming another target encoding has the
            // driver manager use it while the converter is built (and only then).
            const bool isWideTarget =
                (TDW_C_WCHAR == targetMeta->GetTDWType()) && in_case.m_setup.m_targetEncoding;
            if (isWideTarget)
                velmo_wstring::SetDriverManagerEncoding(*in_case.m_setup.m_targetEncoding);
            try
            {
                builder(converter, m_environment.GetConverterFactory().GetContext(), sourceMeta.Get(),
                        targetMeta.Get());
            }
            catch (...)
            {
                velmo_wstring::SetDriverManagerEncoding(ENC_UTF16_LE);
                throw;
            }
            velmo_wstring::SetDriverManagerEncoding(ENC_UTF16_LE);
            targetMeta->SetOctetLength(bufferLength);
            EXPECT_EQ(ROWS, converter->Convert(segment, hasBuffer ? firstElement : nullptr, targetLength,
                                               static_cast<std::int64_t>(dataStride),
                                               reinterpret_cast<std::int64_t*>(firstCell),
                                               static_cast<std::int64_t>(lengthStride), listener))
                << where();
        }
        catch (const std::exception&)
        {
            threw = true;
        }

        EXPECT_EQ("throw" == in_single.m_state, threw)
            << where() << "\n  single-value state " << in_single.m_state;
        if (threw)
            return "";
        EXPECT_EQ(ROWS + 1, counter) << where();

        for (std::size_t row = 0; row < ROWS; ++row)
        {
            const unsigned char* element = firstElement + row * dataStride;
            const std::int64_t cell = Velmo::Support::LoadValue<std::int64_t>(firstCell + row * lengthStride);
            const std::uint32_t number = static_cast<std::uint32_t>(row + 1);
            if (Velmo::Support::BULK_SOURCE_NULL_LENGTH == lengths[row])
            {
                EXPECT_EQ(-1, cell) << where() << " row " << number;
                bool isUntouched = true;
                for (std::size_t i = 0; isUntouched && (i < blockSize); ++i)
                    isUntouched = (FILL == element[i]);
                if (!isUntouched)
                {
                    EXPECT_EQ(std::string(2 * blockSize, 'F'), ValueTextDetail::Hex(element, blockSize))
                        << where() << " row " << number;
                }
                EXPECT_EQ(0, listener.m_counts[number]) << where() << " row " << number;
                continue;
            }
            EXPECT_EQ((in_single.m_length < 0) ? -4 : in_single.m_length, cell)
                << where() << " row " << number;
            if (!ValueTextDetail::IsHexOf(in_single.m_hex, element, blockSize))
            {
                EXPECT_EQ(in_single.m_hex, ValueTextDetail::Hex(element, blockSize))
                    << where() << " row " << number;
            }
            EXPECT_EQ(in_single.m_state, listener.m_results[number]) << where() << " row " << number;
        }

        // Nothing outside the elements (when there is a target) and the cells changed. Plain arrays and
        // indexes: the tests are compiled without optimisation, and every changed byte is looked up here.
        const unsigned char* allowedStart[2 * ROWS];
        std::size_t allowedSize[2 * ROWS];
        std::size_t allowedCount = 0;
        for (std::size_t row = 0; row < ROWS; ++row)
        {
            if (hasBuffer)
            {
                allowedStart[allowedCount] = firstElement + row * dataStride;
                allowedSize[allowedCount++] = blockSize;
            }
            allowedStart[allowedCount] = firstCell + row * lengthStride;
            allowedSize[allowedCount++] = sizeof(std::int64_t);
        }
        for (const std::vector<unsigned char>* bytes : {&data, &cells})
        {
            const unsigned char* const first = bytes->data();
            const std::size_t size = bytes->size();
            for (std::size_t i = 0; i < size; ++i)
            {
                const unsigned char* at = first + i;
                if (FILL == *at)
                    continue;
                bool inside = false;
                for (std::size_t range = 0; !inside && (range < allowedCount); ++range)
                    inside = (at >= allowedStart[range]) && (at < allowedStart[range] + allowedSize[range]);
                if (!inside)
                    return where() + ": " + ((bytes == &data) ? "data" : "length") + " byte " +
                           std::to_string(i) + " changed";
            }
        }
        return "";
    }

    SqlToCEnvironment& m_environment;
    SqlToCRunner m_single;
    std::array<SqlToCBulkBuilderFunc, static_cast<std::size_t>(TDW_SQL_CUSTOM - TDW_SQL_CHAR + 1) *
                                          static_cast<std::size_t>(TDW_TYPE_COUNT)>
        m_builders{};
    std::size_t m_cases = 0;
};
} // namespace ConverterTest
