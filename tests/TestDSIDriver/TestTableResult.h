#pragma once
// A result set of the test DSI driver over a table held in memory: typed columns and rows of values given as
// text. Character values are stored in the column's encoding, binary values as the bytes given, any other
// value as the typed-data holder of its type holds it. RetrieveData serves any offset and piece size; bulk
// fetching can be offered, and then hands each bound column its values in segments. Calls worth checking go
// to the driver's call log as "TestTableResult::<Operation> <details>".

#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/Client/DSISimpleResultSet.h"
#include "Support/PlatformAbstraction/EncodingType.h"

#include <optional>
#include <string>
#include <vector>

namespace Velmo::DSI
{
class IConnection;
}

namespace Velmo::TestDSIDriver
{
struct TestColumn
{
    std::string m_name;
    std::int16_t m_sqlType;
    // Column size of character and binary columns; leading precision of interval columns.
    std::uint32_t m_size = 0;
    // The encoding of a character column's data when not the connection's default for its type.
    Support::EncodingType m_encoding = Support::ENC_INVALID;
    // Precision of NUMERIC/DECIMAL columns, fractional-seconds precision of time, timestamp and interval
    // columns; negative for the type's default.
    std::int16_t m_precision = -1;
    // Scale of NUMERIC/DECIMAL columns; negative for the type's default.
    std::int16_t m_scale = -1;
    // An integer column of the unsigned type.
    bool m_isUnsigned = false;
};

// A value: none for NULL; UTF-8 text for character columns, bytes for binary ones, the text form of any
// other type (TestSqlValues.h), such as "-12.50", "2024-02-29 13:45:30.5", "-3 04:05:06.789" or a GUID.
using TestValue = std::optional<std::string>;
using TestRow = std::vector<TestValue>;

class TestTableResult : public DSI::DSISimpleResultSet
{
  public:
    // The columns' metadata comes from the connection's type metadata factory.
    TestTableResult(DSI::IConnection* in_connection, const std::vector<TestColumn>& in_columns,
                    const std::vector<TestRow>& in_rows);
    ~TestTableResult() override;

    // UTF-8 text in an encoding (UTF-8, UTF-16LE, UTF-32LE, or any the string converters know).
    static std::string EncodeText(const std::string& in_utf8, Support::EncodingType in_encoding);

    // RetrieveData answers the bytes still available from the offset instead of SQL_NO_TOTAL when a piece
    // leaves more of the value.
    void SetReportsRemainingLength(bool in_reports) { m_reportsRemainingLength = in_reports; }
    // BulkFetch is offered for any bound columns; segments hold at most in_segmentRows rows, in the pairs
    // layout or the strided one.
    void SetSupportsBulkFetch(bool in_supports, std::uint32_t in_segmentRows = 2, bool in_isStrided = false)
    {
        m_supportsBulkFetch = in_supports;
        m_segmentRows = in_segmentRows;
        m_isStrided = in_isStrided;
    }

    DSI::IColumns* GetSelectColumns() override;
    bool HasRowCount() override;
    std::int64_t RetrieveData(std::uint16_t in_column, Support::SqlData* io_data, std::int64_t in_offset,
                              std::intptr_t in_maxSize) override;
    using DSISimpleResultSet::RetrieveData;
    bool SupportsBulkFetch(const std::vector<std::uint16_t>& in_boundColumns) override;
    void SetFetchRowsetSize(std::uintptr_t in_rowsetSize) override;
    void SetDataNeeded(std::uint16_t in_column, bool in_isNeeded) override;
    void SetCursorType(DSI::DSICursorType in_cursorType) override;

  protected:
    void DoCloseCursor() override;
    std::uint64_t DoBulkFetch(std::uint64_t in_rowsWanted,
                              const std::vector<DSI::SqlToCBulkConverterWrapper*>& in_boundColumns) override;
    bool MoveToNextRow() override;

  private:
    DSI::DSIResultSetColumns m_columns;
    // Per row and column the stored bytes, none for NULL.
    std::vector<std::vector<std::optional<std::string>>> m_values;
    bool m_reportsRemainingLength = false;
    bool m_supportsBulkFetch = false;
    std::uint32_t m_segmentRows = 2;
    bool m_isStrided = false;
};
} // namespace Velmo::TestDSIDriver
