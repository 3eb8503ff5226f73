#pragma once
// The sources of SQLTables: the catalog list ("SHOW CATALOGS"), the schema list ("SHOW SCHEMAS" of each
// catalog) and the table list (information_schema.tables of the chosen catalogs, or system.jdbc.tables).
// Rows beyond what the queries filter are left to the catalog result's own filters.

#include "DataEngine/Metadata/PRQueryMetadataSource.h"

#include <vector>

namespace Velmo::Ravori
{
class PRCatalogOnlyMetadataSource : public PRQueryMetadataSource
{
  public:
    PRCatalogOnlyMetadataSource(PRStatement* in_statement,
                                const DSI::DSIMetadataRestrictions& in_restrictions);

    // TABLE_CAT only; another tag throws "InvalidColumnNum".
    bool GetMetadata(std::int32_t in_columnTag, Support::SqlData* io_data, std::int64_t in_offset,
                     std::intptr_t in_maxSize) override;
};

class PRSchemaOnlyMetadataSource : public PRQueryMetadataSource
{
  public:
    // With several catalogs allowed, the schemas of every listed catalog in catalog order (without those that
    // fail under IgnoreBrokenCatalog); otherwise those of the connection's catalog (the session's when it has
    // none).
    PRSchemaOnlyMetadataSource(PRStatement* in_statement, const DSI::DSIMetadataRestrictions& in_restrictions,
                               bool in_allowMultipleCatalogs);

    // The collected names are kept: nothing to close.
    void CloseCursor() override;
    // TABLE_SCHEM only; another tag throws "InvalidColumnNum".
    bool GetMetadata(std::int32_t in_columnTag, Support::SqlData* io_data, std::int64_t in_offset,
                     std::intptr_t in_maxSize) override;
    // Forward only ("PRResultSetTraverseDirNotSupported" otherwise).
    bool Move(DSI::DSIDirection in_direction, std::intptr_t in_offset) override;

    // "SHOW SCHEMAS FROM" and the catalog as a quoted identifier.
    static Support::velmo_wstring ShowSchemasText(const Support::velmo_wstring& in_catalog);

  private:
    Support::velmo_wstring m_currentSchema;
    std::vector<Support::velmo_wstring> m_schemaNames;
    std::size_t m_position = 0;
};

class PRTablesMetadataSource : public PRQueryMetadataSource
{
  public:
    PRTablesMetadataSource(PRStatement* in_statement, const DSI::DSIMetadataRestrictions& in_restrictions,
                           const Support::velmo_wstring& in_escape, bool in_allowMultipleCatalogs,
                           bool in_filterAsIdentifier, bool in_isMSQuery, bool in_isODBC3Behavior);

    // TABLE_CAT, TABLE_SCHEM, TABLE_NAME, TABLE_TYPE ("SYSTEM TABLE" in information_schema, "VIEW" for a
    // view, "TABLE" otherwise) and REMARKS (NULL).
    bool GetMetadata(std::int32_t in_columnTag, Support::SqlData* io_data, std::int64_t in_offset,
                     std::intptr_t in_maxSize) override;

    // The ODBC table type of a row: its schema and the type the server's catalog gives.
    static Support::velmo_wstring TableType(const Support::velmo_wstring& in_schema,
                                            const Support::velmo_wstring& in_serverType);

    // One query over the table (for example "information_schema"."tables") of every catalog, joined by
    // UNION ALL, each part with the WHERE text when it is not empty; empty without catalogs.
    static Support::velmo_wstring UnionQueryText(const std::vector<Support::velmo_wstring>& in_catalogs,
                                                 const Support::velmo_wstring& in_tableName,
                                                 const Support::velmo_wstring& in_where);

  private:
    bool m_useSystemCatalog;
};
} // namespace Velmo::Ravori
