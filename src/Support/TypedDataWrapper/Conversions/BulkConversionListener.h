#pragma once
// The conversion listener of one column of a column-wise SQL-to-C fetch: every result is checked without
// throwing, posted to the statement's diagnostics with its row and column, and its row recorded as a warning
// row or an error row.

#include "Support/TypedDataWrapper/Conversions/IConversionListener.h"

#include <cstdint>
#include <set>

namespace Velmo::Support
{
class IWarningListener;

class BulkConversionListener : public IConversionListener
{
  public:
    // in_columnIndex is 0-based; the counter and the diagnostics target are not owned.
    BulkConversionListener(std::uint16_t in_columnIndex, std::uint32_t* in_currentRow,
                           IWarningListener* in_diagManager);

    ~BulkConversionListener() override;

    void PostResult(const ConversionResult& in_result) override;

    // The caller's current-row counter: set to the first row of a segment and incremented after each row.
    virtual std::uint32_t* GetCurrentRow();

    // Copies the value into the counter.
    virtual void SetCurrentRow(const std::uint32_t* in_row);

    // Empties both row sets; the counter is not touched.
    virtual void Reset();

    // Records the current row as a warning row without posting anything.
    void RecordWarningRow();

    std::uint16_t GetColumnNumber() const noexcept { return m_columnNumber; }
    IWarningListener* GetDiagManager() const noexcept { return m_diagManager; }
    const std::set<std::uint32_t>& GetWarningRows() const noexcept { return m_warningRows; }
    const std::set<std::uint32_t>& GetErrorRows() const noexcept { return m_errorRows; }

  protected:
    std::uint16_t m_columnNumber;
    std::uint32_t* m_currentRow;
    IWarningListener* m_diagManager;
    std::set<std::uint32_t> m_warningRows;
    std::set<std::uint32_t> m_errorRows;
};
} // namespace Velmo::Support
