#pragma once
// For an OLE DB client, catalog results are handed out in the shape of the OLE DB schema rowsets: an adapter
// wraps the filtered metadata result and changes only some of its columns (booleans as SQL_BIT instead of
// "YES"/"NO" text, OLE DB type codes instead of SQL type codes, referential rules as words, procedure types
// counted from 1, unsigned ordinals). Everything else is forwarded to the wrapped result. The type list has
// an adapter of its own (ProviderTypesResultAdapter).

#include "DSI/Client/DSIMetadataTableID.h"
#include "DSI/Client/IColumn.h"
#include "DSI/Client/IResult.h"
#include "DSI/Client/OLEDB/ColumnsMetadataAdapter.h"
#include "Support/AutoPtr.h"
#include "Support/Variant.h"

#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace Velmo::Support
{
class SqlData;
}

namespace Velmo::DSI
{
// A column an adapter declares anew: its index in the OLE DB column list, name, SQL type, signedness and
// nullability.
struct SchemaReplacedColumn
{
    std::uint16_t m_index;
    const char16_t* m_name;
    std::int16_t m_sqlType;
    bool m_isUnsigned;
    DSINullable m_nullable;
};

enum class SchemaValueConversion
{
    // Text "YES" (case-sensitive) gives 1, other text 0.
    YES_TO_BIT,
    // The SQL type code as an OLE DB type code, signed unless the unsigned-attribute column says 1.
    OLE_DB_TYPE,
    // 0 "CASCADE", 2 "SET NULL", 3 "NO ACTION", 4 "SET DEFAULT"; other values NULL.
    REFERENTIAL_RULE,
    // The value plus 1.
    PROCEDURE_TYPE
};

// A column whose values an adapter converts; m_unsignedAttributeIndex serves OLE_DB_TYPE only.
struct SchemaConvertedColumn
{
    std::uint16_t m_index;
    SchemaValueConversion m_conversion;
    std::uint16_t m_unsignedAttributeIndex;
};

struct SchemaAdapterLayout
{
    DSIMetadataTableID m_tableId;
    std::span<const SchemaReplacedColumn> m_replaced;
    std::span<const SchemaConvertedColumn> m_converted;
};

// The adapter of the catalog results of tables 4 to 8, 11 and 12, driven by their layout.
class SchemaResultAdapter : public IResult
{
  public:
    // Empty until SetResult.
    explicit SchemaResultAdapter(const SchemaAdapterLayout& in_layout);
    ~SchemaResultAdapter() override;

    SchemaResultAdapter(const SchemaResultAdapter&) = delete;
    SchemaResultAdapter& operator=(const SchemaResultAdapter&) = delete;

    // Not supported: throws InvalidOperationException.
    std::uint64_t BulkFetch(std::uint64_t in_rowsWanted,
                            const std::vector<SqlToCBulkConverterWrapper*>& in_boundColumns) override;
    void CloseCursor() override;
    // Asking for a converted OLE DB type also asks the wrapped result for its unsigned attribute.
    void SetDataNeeded(std::uint16_t in_column, bool in_isNeeded) override;
    bool GetDataNeeded(std::uint16_t in_column) override;
    using IResult::RetrieveData;
    // A converted column delivers its converted value (false: nothing remains, but for the rule text);
    // any other column is the wrapped result's.
    bool RetrieveData(std::uint16_t in_column, Support::SqlData* io_data, std::int32_t in_offset,
                      std::intptr_t in_maxSize) override;
    DSIResultType GetResultType() override;
    bool HasRowCount() override;
    bool GetRowCount(std::uint64_t& out_rowCount) override;
    using IResult::GetRowCount;
    // The adapter's columns, or the wrapped result's where the layout replaces none.
    IColumns* GetSelectColumns() override;
    bool SupportsBulkFetch(const std::vector<std::uint16_t>& in_boundColumns) override;
    void SetCursorType(DSICursorType in_cursorType) override;
    void SetFetchRowsetSize(std::uintptr_t in_rowsetSize) override;
    bool Move(DSIDirection in_direction, std::intptr_t in_offset) override;

    // Takes the catalog result (deleting a previous one) and builds the columns and read buffers.
    virtual void SetResult(Support::AutoPtr<IResult> in_result);

  protected:
    // The wrapped result; fatal before SetResult.
    IResult& GetInnerResult();

    // The adapter's columns: the wrapped columns with the replacements.
    static Support::AutoPtr<ColumnsMetadataAdapter>
    MakeColumns(IColumns* in_columns, std::span<const SchemaReplacedColumn> in_replaced);

    // A holder for whole values of a wrapped column, made by the process-wide data factory.
    Support::AutoPtr<Support::SqlData> MakeReadBuffer(std::uint16_t in_column);

    // Reads a wrapped column's whole value into its read buffer.
    void ReadWholeValue(std::uint16_t in_column, Support::SqlData& io_buffer);

    // The value of an integer holder (bit, tiny, small, integer or big integer, signed or not); other types
    // throw InvalidOperationException. The holder is not NULL.
    static std::int64_t ReadInteger(const Support::SqlData& in_value);

    // Delivers bytes as a holder's non-NULL value (a checked copy: a holder too small is fatal).
    static void WriteValue(Support::SqlData* io_data, const void* in_bytes, std::uint32_t in_length);

    // Delivers the bytes from in_offset, at most in_maxSize of them (RETRIEVE_ALL_DATA: all the rest); an
    // offset past the end delivers nothing. True when bytes remain after the piece.
    static bool WritePiece(Support::SqlData* io_data, const std::uint8_t* in_bytes, std::uint32_t in_length,
                           std::int32_t in_offset, std::intptr_t in_maxSize);

  private:
    const SchemaConvertedColumn* FindConversion(std::uint16_t in_column) const;
    bool Convert(const SchemaConvertedColumn& in_conversion, Support::SqlData* io_data,
                 std::int32_t in_offset, std::intptr_t in_maxSize);

    const SchemaAdapterLayout& m_layout;
    Support::AutoPtr<IResult> m_result;
    Support::AutoPtr<ColumnsMetadataAdapter> m_columns;
    std::map<std::uint16_t, Support::AutoPtr<Support::SqlData>> m_readBuffers;
};

// The result a catalog call hands out: for an OLE DB client (in_clientInterface 3) and tables 4 to 8 and 11
// to 13 a new adapter that owns in_result, else in_result itself. For table 13 the first two restriction
// values, when not empty, are the OLE DB data type and the best-match flag the adapter applies.
Support::AutoPtr<IResult> CreateSchemaResultAdapter(std::int32_t in_clientInterface,
                                                    DSIMetadataTableID in_tableId,
                                                    const std::vector<Support::Variant>& in_restrictions,
                                                    Support::AutoPtr<IResult> in_result);
} // namespace Velmo::DSI
