#pragma once
// Base of the catalog sources that answer SQLTables and SQLColumns with ordinary Trino queries ("SHOW
// CATALOGS", information_schema, system.jdbc) run through the statement's own data engine without a server
// prepare. It runs one query or one query per catalog, walks their rows, and writes the WHERE text of the
// queries from the request's restrictions. Every value put into the text is a quoted literal with its quotes
// doubled, every name a quoted identifier with its double quotes doubled, so no name or pattern can change
// the query.

#include "DSI/Client/DSIMetadataSource.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <cstdint>
#include <vector>

namespace Velmo::Support
{
class SqlData;
}

namespace Velmo::DSI
{
class IQueryExecutor;
class IResult;
} // namespace Velmo::DSI

namespace Velmo::Ravori
{
class PRStatement;
struct PRConnectionSettings;

// What the filter text is built from, besides the restrictions.
struct PRMetadataFilterOptions
{
    Support::velmo_wstring m_catalog; // the connection's catalog
    Support::velmo_wstring m_schema;  // the connection's schema
    Support::velmo_wstring m_escape;  // the request's search-pattern escape
    bool m_allowMetadataFromMultipleCatalogs = true;
    bool m_filterAsIdentifier = false;
    bool m_isMSQuery = false;
    bool m_useDSNSchemaForMetadata = false;
    bool m_useEqualInMetadataFilters = false;
    bool m_isODBC3Behavior = true;
};

class PRQueryMetadataSource : public DSI::DSIMetadataSource
{
  public:
    // The options of a request on the statement's connection settings.
    static PRMetadataFilterOptions MakeFilterOptions(const PRConnectionSettings& in_settings,
                                                     const Support::velmo_wstring& in_escape,
                                                     bool in_allowMultipleCatalogs,
                                                     bool in_filterAsIdentifier, bool in_isMSQuery,
                                                     bool in_isODBC3Behavior);

    PRQueryMetadataSource(PRStatement* in_statement, const DSI::DSIMetadataRestrictions& in_restrictions);
    ~PRQueryMetadataSource() override;

    // Closes the current result and every queued one.
    void CloseCursor() override;
    // The next row of the current result, then of each queued result in turn.
    bool Move(DSI::DSIDirection in_direction, std::intptr_t in_offset) override;

    // The text as an SQL string literal: in single quotes, each single quote doubled.
    static Support::velmo_wstring QuoteLiteral(const Support::velmo_wstring& in_value);
    // The name as a quoted identifier: in double quotes, each double quote doubled.
    static Support::velmo_wstring QuoteIdentifier(const Support::velmo_wstring& in_name);

    // Whether a catalog restriction is a search pattern: with ODBC 3 behaviour one holding "%" or "_", or
    // one holding neither but the escape.
    static bool IsCatalogPattern(const Support::velmo_wstring& in_value,
                                 const Support::velmo_wstring& in_escape, bool in_isODBC3Behavior);

    // Appends the conditions of the restrictions (catalog, schema, table, column) to io_where, joined by
    // " AND ", without the word WHERE. in_catalogKind is "Information_Schema" or "SystemCatalog"; only the
    // latter filters the catalog. False when an empty catalog or schema restriction selects no rows: then no
    // query should run. Throws "PRCatalogNotSpecified" when a catalog is needed and none is known.
    static bool BuildMetadataFilter(Support::velmo_wstring& io_where,
                                    const Support::velmo_wstring& in_catalogKind,
                                    const DSI::DSIMetadataRestrictions& in_restrictions,
                                    const PRMetadataFilterOptions& in_options);

    // Appends one condition on the column: an equality with the value (lower-cased as an identifier, or with
    // its escapes removed), or, for a value with an unescaped wildcard, a LIKE (with ESCAPE when the value
    // holds the escape) unless equalities are asked for.
    static void AddFilterCondition(Support::velmo_wstring& io_where, const Support::velmo_wstring& in_column,
                                   const Support::velmo_wstring& in_value,
                                   const Support::velmo_wstring& in_escape, bool in_filterAsIdentifier,
                                   bool in_isMSQuery, bool in_useEqual);

  protected:
    // Inside a catch block: whether the exception being handled is a timeout or a cancel, which end the call
    // (nothing is asked after it, and no catalog is left out for it).
    static bool IsCallEndInFlight() noexcept;

    // Runs the text and makes its result the current one (the previous query's executor goes).
    DSI::IResult* ExecuteQuery(const Support::velmo_wstring& in_query);

    // Runs "select * from "<catalog>".<suffix>" for each catalog and queues the result of each that ran; a
    // catalog whose query fails is left out.
    void ExecuteCatalogQueries(const std::vector<Support::velmo_wstring>& in_catalogs,
                               const Support::velmo_wstring& in_suffix);

    // Runs the text and appends column 0 of every row.
    void CollectFirstColumn(const Support::velmo_wstring& in_query,
                            std::vector<Support::velmo_wstring>& io_values);

    // The column of the current row as text; a null string for NULL.
    Support::velmo_wstring GetStringValue(std::uint16_t in_column);

    // The column of the current row into the caller's data.
    bool RetrieveColumn(std::uint16_t in_column, Support::SqlData* io_data, std::int64_t in_offset,
                        std::intptr_t in_maxSize);

    // Whether the server lists a catalog of this name (without case).
    bool IsListedCatalog(const Support::velmo_wstring& in_catalog);

    // Writes an integer in the width of the data's SQL type; false (no more data).
    static bool PutInteger(std::int64_t in_value, Support::SqlData* io_data);
    static bool PutNull(Support::SqlData* io_data);

    PRStatement* m_statement;
    PRConnectionSettings* m_settings;

  private:
    // An executor of the text, registered with the statement (a cancel of the call reaches it) once kept.
    Support::AutoPtr<DSI::IQueryExecutor> Prepare(const Support::velmo_wstring& in_query);
    // The executors go, unregistered first.
    void Clear();

    Support::AutoPtr<DSI::IQueryExecutor> m_executor;
    std::vector<Support::AutoPtr<DSI::IQueryExecutor>> m_catalogExecutors;
    // Owned by their executors.
    DSI::IResult* m_currentResult = nullptr;
    std::vector<DSI::IResult*> m_queuedResults;
    std::size_t m_nextQueued = 0;
};
} // namespace Velmo::Ravori
