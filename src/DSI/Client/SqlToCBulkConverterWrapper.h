#pragma once
// The column-wise delivery of one bound column of a row set: a result set that accepts bulk fetching hands
// each bound column's wrapper one segment of source values after another; the wrapper has its bulk converter
// write them into the application's data, length and indicator cells from the row it reached, and records
// per row (numbered from 1 within the row set) the rows with errors and warnings. Errors are posted at once;
// warnings are held for the cursor, which posts them after the row set row by row, column by column, as the
// row path meets them.

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/BulkConversionListener.h"
#include "Support/TypedDataWrapper/ISqlToCBulkConverter.h"

#include <cstdint>
#include <set>
#include <string_view>
#include <vector>

namespace Velmo::Support
{
class ErrorException;
class IWarningListener;
class SqlCTypeMetadata;
class SqlTypeMetadata;
class TypeConversionInfo;
} // namespace Velmo::Support

namespace Velmo::DSI
{
class DSISqlToCBulkConverterFactory;

class SqlToCBulkConverterWrapper
{
  public:
    // The converter for the pair comes from the factory; without one, InvalidTypeConversionException
    // (VE_ERR_DATA_CONV_ALG_NOT_SUPPORTED) naming both types. The data address is the first row's; the
    // length and indicator arrays may be null (or the same array), and share one stride. Lengths are SQLLEN
    // cells (64-bit). Nothing but the converter is owned.
    SqlToCBulkConverterWrapper(std::uint16_t in_columnIndex, Support::SqlTypeMetadata* in_source,
                               Support::SqlCTypeMetadata* in_target, void* in_data,
                               std::int64_t in_targetLength, std::int64_t in_dataStride,
                               std::int64_t* in_lengths, std::int64_t* in_indicators,
                               std::int64_t in_lengthStride, Support::IWarningListener* in_warningListener,
                               Support::TypeConversionInfo* in_typeConversionInfo,
                               DSISqlToCBulkConverterFactory* in_factory);
    virtual ~SqlToCBulkConverterWrapper();

    SqlToCBulkConverterWrapper(const SqlToCBulkConverterWrapper&) = delete;
    SqlToCBulkConverterWrapper& operator=(const SqlToCBulkConverterWrapper&) = delete;

    // The bound column, from 0.
    virtual std::uint16_t GetColumnIndex() const;

    // Converts the next segment of the row set; the rows converted.
    virtual std::uint32_t ConvertSegment(const Support::BulkSourceSegment& in_segment);

    // Points the wrapper at the buffers of a new row set, from its first row; forgets the recorded rows.
    void Rebind(void* in_data, std::int64_t in_targetLength, std::int64_t in_dataStride,
                std::int64_t* in_lengths, std::int64_t* in_indicators, std::int64_t in_lengthStride);

    // Whether ConvertText may serve this column: its converter takes text, there is a target, and the cursor
    // allows it (as the row path takes a value's text for the same columns).
    bool TakesText() const noexcept { return m_isTextAllowed && (nullptr != m_data) && m_isTextTaken; }
    void AllowText(bool in_isAllowed) noexcept { m_isTextAllowed = in_isAllowed; }
    // The next row from the data source's text of its value, when that is the converted form already: its
    // cells written (indicator 0, the length) and the row counted; false (nothing written) otherwise.
    bool ConvertText(std::string_view in_text);

    // Rows converted in the current row set.
    std::uint32_t GetRowsConverted() const noexcept { return m_rowsConverted; }

    // A warning of a value of the current row set, not yet posted.
    struct HeldWarning
    {
        std::uint32_t m_row;
        Support::AutoPtr<Support::ConversionResult> m_result;
    };

    // The rows (from 1) of the current row set with errors and with warnings (truncations included).
    const std::set<std::uint32_t>& GetErrorRows() const noexcept { return m_listener.GetErrorRows(); }
    const std::set<std::uint32_t>& GetWarningRows() const noexcept { return m_listener.GetWarningRows(); }
    // The warnings of the current row set in the order of their rows.
    const std::vector<HeldWarning>& GetHeldWarnings() const noexcept { return m_listener.GetHeldWarnings(); }

    // Posts a held warning to the statement's diagnostics with its row and column.
    void PostHeldWarning(const HeldWarning& in_warning) const;

    // A value of the next segment that the result could not read (in_segmentRow from 0): its error is posted
    // with its row and column and the row is an error row, whose cells the segment leaves as they were (the
    // result hands the row over as NULL). Called before ConvertSegment.
    void PostSourceError(std::uint32_t in_segmentRow, const Support::ErrorException& in_error);

    // A warning of the source value of a row (from 1) already converted, held after the warnings its
    // conversion gave.
    void HoldSourceWarning(std::uint32_t in_row, Support::AutoPtr<Support::ConversionResult> in_result);

  private:
    // Posts errors through the statement's diagnostics at once and holds warnings for the cursor.
    class Listener : public Support::BulkConversionListener
    {
      public:
        using BulkConversionListener::BulkConversionListener;
        void PostResult(const Support::ConversionResult& in_result) override;
        void Reset() override;
        const std::vector<HeldWarning>& GetHeldWarnings() const noexcept { return m_heldWarnings; }
        void RecordErrorRow(std::uint32_t in_row) { m_errorRows.insert(in_row); }
        void HoldWarning(std::uint32_t in_row, Support::AutoPtr<Support::ConversionResult> in_result);

      private:
        std::vector<HeldWarning> m_heldWarnings;
    };

    Support::AutoPtr<Support::ISqlToCBulkConverter> m_converter;
    std::uint16_t m_columnIndex;
    char* m_data;
    std::int64_t m_targetLength;
    std::int64_t m_dataStride;
    std::int64_t* m_lengths;
    std::int64_t* m_indicators;
    std::int64_t m_lengthStride;
    std::uint32_t m_rowNumber = 1;
    std::uint32_t m_rowsConverted = 0;
    bool m_isTextTaken = false;
    bool m_isTextAllowed = false;
    Listener m_listener;
    // The converter's length cells of a segment, copied into the application's cells row by row.
    std::vector<std::int64_t> m_scratchLengths;
};
} // namespace Velmo::DSI
