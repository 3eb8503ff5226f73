#pragma once
// The output columns of every catalog result. One tag table (DSIOutputColumnTags) gives each column its type,
// nullability, length and ODBC 3 name; the column lists of each metadata table id (an ODBC list and, where it
// differs, an OLE DB list) and the naming rules (ODBC 2, OLE DB, JDBC and per-result names) are tables here.

#include "DSI/Client/DSIDataEngine.h"
#include "DSI/Client/DSIMetadataTableID.h"
#include "DSI/Client/DSIOutputMetadataColumn.h"

#include <cstddef>
#include <cstdint>

namespace Velmo::Support
{
class SqlTypeMetadataFactory;
}

namespace Velmo::DSI
{
class DSIMetadataSource;
class IStatement;

// One column of a result's column list.
struct OutputColumnEntry
{
    std::int32_t m_tag;
    DSIOutputColumnKind m_kind;
};

class DSIOutputMetadataColumnFactory
{
  public:
    // Appends the columns of the table id to io_columns, in result order, then lets the source replace
    // metadata (ApplyCustomColumnMetadata). in_isOLEDB selects the OLE DB list and names, in_isODBC3 clear
    // the ODBC 2 names. An unknown table id throws "InvalidMetadataTableID" and appends nothing; a failure
    // later leaves the columns made so far in io_columns.
    static void PopulateDSIOutputMetadataColumnList(IStatement* in_statement, DSIMetadataTableID in_tableId,
                                                    bool in_isOLEDB, bool in_isODBC3,
                                                    DSIOutputMetadataColumns& io_columns,
                                                    DSIDataEngine::CatalogFunctionHelper& in_helper,
                                                    DSIMetadataSource* in_source);

    // One column of a table id. A tag no column has throws "InvalidColumnTag".
    static AutoPtr<DSIOutputMetadataColumn>
    CreateDSIMetadataColumn(IStatement* in_statement, DSIMetadataTableID in_tableId,
                            std::int32_t in_columnTag, DSIOutputColumnKind in_kind,
                            DSIDataEngine::CatalogFunctionHelper& in_helper, bool in_isOLEDB,
                            bool in_isClientInterface1, bool in_isODBC3);

    // A wide character column (SQL_WVARCHAR when in_isVarying, else SQL_WCHAR) of the length.
    static AutoPtr<DSIOutputMetadataColumn>
    CreateCharacterMetadataColumn(Support::SqlTypeMetadataFactory* in_factory, std::int32_t in_columnTag,
                                  DSIOutputColumnKind in_kind, std::uint16_t in_length,
                                  const velmo_wstring& in_name,
                                  Support::SharedPtr<ICollationFactory> in_collationFactory,
                                  DSINullable in_nullable, bool in_isVarying);

    // The column list of a table id; null and 0 for an id outside 0 to 21.
    static const OutputColumnEntry* GetOutputColumnTagList(DSIMetadataTableID in_tableId, bool in_isOLEDB,
                                                           std::size_t& out_length);

    // Replaces the metadata of the columns for which the source's GetReplacementMetadata gives some.
    static void ApplyCustomColumnMetadata(DSIMetadataSource* in_source, DSIOutputMetadataColumns& io_columns);
};
} // namespace Velmo::DSI
