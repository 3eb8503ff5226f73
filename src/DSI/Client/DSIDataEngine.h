#pragma once
// Base of a driver's data engine. It answers every catalog function with a FilteredMetadataResult: the call's
// arguments become metadata filters and a restriction map, the driver supplies a metadata source for the
// table id (MakeNewMetadataTable), and the catalog's output columns are built from the fixed tables. A driver
// supplies MakeNewMetadataTable and the one-argument Prepare.

#include "DSI/Client/DSIMetadataFilter.h"
#include "DSI/Client/DSIMetadataSource.h"
#include "DSI/Client/DSIOutputMetadataColumn.h"
#include "DSI/Client/FilteredMetadataResult.h"
#include "DSI/Client/ICollationFactory.h"
#include "DSI/Client/IDataEngine.h"

#include <cstdint>
#include <vector>

namespace Velmo::DSI
{
class IConnection;
class IStatement;

class DSIDataEngine : public IDataEngine
{
  public:
    // What the output column factory asks of the engine for each catalog column.
    class CatalogFunctionHelper
    {
      public:
        explicit CatalogFunctionHelper(IConnection* in_connection);
        virtual ~CatalogFunctionHelper();

        // The column's length: a constant, or the connection's maximum name length (0 read as 1024); 0 for
        // a column without one. A tag no column has throws "InvalidColumnTag". The table id is not used.
        virtual std::uint16_t GetColumnSize(std::int32_t in_columnTag, DSIMetadataTableID in_tableId);

        // The process-wide default collation. Neither argument is used.
        virtual Support::SharedPtr<ICollationFactory> GetCollationFactory(std::int32_t in_columnTag,
                                                                          DSIMetadataTableID in_tableId);

      private:
        IConnection* m_connection;
    };

    // Reads the client interface and the ODBC version of the statement's environment.
    explicit DSIDataEngine(IStatement* in_statement);
    ~DSIDataEngine() override;

    DSIDataEngine(const DSIDataEngine&) = delete;
    DSIDataEngine& operator=(const DSIDataEngine&) = delete;

    // For SQLGetTypeInfo the data type is first mapped to the application's ODBC version (9, 10, 11 to 91,
    // 92, 93 for ODBC 3, and back for ODBC 2). A failure once the filters exist is logged to the statement's
    // log and passed on; nothing built is left behind.
    AutoPtr<IResult> MakeNewMetadataResult(DSIMetadataTableID in_tableId,
                                           const std::vector<Support::Variant>& in_restrictions,
                                           const velmo_wstring& in_escapeChar,
                                           const velmo_wstring& in_identifierQuoteChar,
                                           bool in_filterAsIdentifier) override;

    void SetDirectExecute() override;

    // The driver's source of a table id's rows, owned by the caller; null gives an empty result. Fatal here.
    virtual AutoPtr<DSIMetadataSource> MakeNewMetadataTable(DSIMetadataTableID in_tableId,
                                                            const DSIMetadataRestrictions& in_restrictions,
                                                            const velmo_wstring& in_escapeChar,
                                                            const velmo_wstring& in_identifierQuoteChar,
                                                            bool in_filterAsIdentifier);

    // The same, also given the filters the result will apply; calls the form above.
    virtual AutoPtr<DSIMetadataSource>
    MakeNewMetadataTable(DSIMetadataTableID in_tableId, const DSIMetadataRestrictions& in_restrictions,
                         const DSIMetadataFilters& in_filters, const velmo_wstring& in_escapeChar,
                         const velmo_wstring& in_identifierQuoteChar, bool in_filterAsIdentifier);

    CatalogFunctionHelper& GetCatalogFunctionHelper() noexcept { return m_catalogFunctionHelper; }

    // The result over the source, taking the contents of both lists. Without a source the result is empty
    // and does not filter; with one, it filters when driver property 22 (DSI_DRIVER_FILTER_CATALOG_RESULTS)
    // is 1.
    virtual AutoPtr<FilteredMetadataResult>
    MakeNewFilteredResult(DSIMetadataTableID in_tableId, const DSIMetadataRestrictions& in_restrictions,
                          AutoPtr<DSIMetadataSource> in_source, DSIOutputMetadataColumns& io_outputColumns,
                          DSIMetadataFilters& io_filters);

    // False when the application declared ODBC 2 behaviour.
    bool IsODBC3() const noexcept { return m_isODBC3; }

  protected:
    // Whether the catalog result applies the filters itself (driver property 22 is 1).
    bool IsFilterInResult();

    // Not owned.
    IStatement* m_statement;
    // Set by SetDirectExecute: the next Prepare belongs to a direct execution.
    bool m_isDirectExecute = false;
    // DSI_ENV_CLIENT_INTERFACE.
    std::int32_t m_clientInterface;
    bool m_isODBC3;

  private:
    std::vector<Support::Variant> MapTypeValuesIfNecessary(const std::vector<Support::Variant>& in_values,
                                                           std::int32_t in_kind) const;

    CatalogFunctionHelper m_catalogFunctionHelper;
};
} // namespace Velmo::DSI
