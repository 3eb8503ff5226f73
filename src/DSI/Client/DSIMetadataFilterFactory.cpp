#include "DSI/Client/DSIMetadataFilterFactory.h"

#include "DSI/Client/DSICatalogSettings.h"
#include "DSI/Client/DSIOutputColumnTags.h"
#include "DSI/Client/IsNullOrEmptyMetadataFilter.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/DSIException.h"
#include "DSI/IConnection.h"
#include "Tools/Abort.h"

#include <iterator>
#include <span>

namespace Velmo::DSI
{
using Support::Variant;

namespace
{
// What one argument of a catalog function becomes.
enum StepKind : std::uint8_t
{
    // A catalog or schema name: an empty one selects NULL or empty values; otherwise an ordinary argument, a
    // pattern, or a pattern only for ODBC 3 applications of the ODBC client interface.
    NAME_ORDINARY,
    NAME_PATTERN,
    NAME_CATALOG_PATTERN,
    ORDINARY,
    PATTERN,
    LIST,
    SMALL,
    // The value is taken and makes no filter.
    SKIP,
    // The SQLGetTypeInfo data type: none for all types (0), else a small-integer filter.
    TYPE_INFO,
    // Every remaining value as one integer set.
    INTEGER_SET
};

struct Step
{
    StepKind m_kind;
    std::int32_t m_tag;
};

constexpr Step TABLES[] = {{NAME_CATALOG_PATTERN, DSI_TAG_TABLE_CAT},
                           {NAME_PATTERN, DSI_TAG_TABLE_SCHEM},
                           {PATTERN, DSI_TAG_TABLE_NAME},
                           {LIST, DSI_TAG_TABLE_TYPE}};
constexpr Step TABLE_PRIVILEGES[] = {
    {NAME_ORDINARY, DSI_TAG_TABLE_CAT}, {NAME_PATTERN, DSI_TAG_TABLE_SCHEM}, {PATTERN, DSI_TAG_TABLE_NAME}};
constexpr Step COLUMNS[] = {{NAME_ORDINARY, DSI_TAG_TABLE_CAT},
                            {NAME_PATTERN, DSI_TAG_TABLE_SCHEM},
                            {PATTERN, DSI_TAG_TABLE_NAME},
                            {PATTERN, DSI_TAG_COLUMN_NAME}};
constexpr Step COLUMN_PRIVILEGES[] = {{NAME_ORDINARY, DSI_TAG_TABLE_CAT},
                                      {NAME_ORDINARY, DSI_TAG_TABLE_SCHEM},
                                      {ORDINARY, DSI_TAG_TABLE_NAME},
                                      {PATTERN, DSI_TAG_COLUMN_NAME}};
constexpr Step FOREIGN_KEYS[] = {
    {NAME_ORDINARY, DSI_TAG_PKTABLE_CAT},   {NAME_ORDINARY, DSI_TAG_PKTABLE_SCHEM},
    {ORDINARY, DSI_TAG_PKTABLE_NAME},       {NAME_ORDINARY, DSI_TAG_FKTABLE_CAT},
    {NAME_ORDINARY, DSI_TAG_FKTABLE_SCHEM}, {ORDINARY, DSI_TAG_FKTABLE_NAME}};
constexpr Step PRIMARY_KEYS[] = {{NAME_ORDINARY, DSI_TAG_PKTABLE_CAT},
                                 {NAME_ORDINARY, DSI_TAG_PKTABLE_SCHEM},
                                 {ORDINARY, DSI_TAG_PKTABLE_NAME}};
constexpr Step SPECIAL_COLUMNS[] = {{SKIP, 0},
                                    {NAME_ORDINARY, DSI_TAG_TABLE_CAT},
                                    {NAME_ORDINARY, DSI_TAG_TABLE_SCHEM},
                                    {ORDINARY, DSI_TAG_TABLE_NAME},
                                    {SMALL, DSI_TAG_SCOPE},
                                    {SKIP, 0}};
constexpr Step STATISTICS[] = {{NAME_ORDINARY, DSI_TAG_TABLE_CAT},
                               {NAME_ORDINARY, DSI_TAG_TABLE_SCHEM},
                               {ORDINARY, DSI_TAG_TABLE_NAME},
                               {SKIP, 0},
                               {SKIP, 0}};
constexpr Step PROCEDURES[] = {{NAME_ORDINARY, DSI_TAG_TABLE_CAT},
                               {NAME_PATTERN, DSI_TAG_TABLE_SCHEM},
                               {PATTERN, DSI_TAG_PROCEDURE_NAME}};
constexpr Step PROCEDURE_COLUMNS[] = {{NAME_ORDINARY, DSI_TAG_TABLE_CAT},
                                      {NAME_PATTERN, DSI_TAG_TABLE_SCHEM},
                                      {PATTERN, DSI_TAG_PROCEDURE_NAME},
                                      {PATTERN, DSI_TAG_COLUMN_NAME}};
constexpr Step TYPE_INFO_STEPS[] = {{TYPE_INFO, DSI_TAG_DATA_TYPE}};
constexpr Step CATALOG_SCHEMA[] = {{NAME_ORDINARY, DSI_TAG_TABLE_CAT}, {NAME_PATTERN, DSI_TAG_TABLE_SCHEM}};
constexpr Step ATTRIBUTES[] = {{NAME_CATALOG_PATTERN, DSI_TAG_TYPE_CAT},
                               {NAME_PATTERN, DSI_TAG_TYPE_SCHEM},
                               {PATTERN, DSI_TAG_TYPE_NAME},
                               {PATTERN, DSI_TAG_ATTR_NAME}};
constexpr Step SUPERTABLES[] = {{NAME_CATALOG_PATTERN, DSI_TAG_TABLE_CAT},
                                {NAME_PATTERN, DSI_TAG_TABLE_SCHEM},
                                {PATTERN, DSI_TAG_TABLE_NAME}};
constexpr Step SUPERTYPES[] = {{NAME_CATALOG_PATTERN, DSI_TAG_TYPE_CAT},
                               {NAME_PATTERN, DSI_TAG_TYPE_SCHEM},
                               {PATTERN, DSI_TAG_TYPE_NAME}};
constexpr Step UDTS[] = {{NAME_CATALOG_PATTERN, DSI_TAG_TYPE_CAT},
                         {NAME_PATTERN, DSI_TAG_TYPE_SCHEM},
                         {PATTERN, DSI_TAG_TYPE_NAME},
                         {INTEGER_SET, DSI_TAG_UDT_DATA_TYPE}};

// The steps of each table id, 0 to 21.
constexpr std::span<const Step> STEPS[] = {TABLES,
                                           {},
                                           {},
                                           {},
                                           TABLE_PRIVILEGES,
                                           COLUMNS,
                                           COLUMN_PRIVILEGES,
                                           FOREIGN_KEYS,
                                           PRIMARY_KEYS,
                                           SPECIAL_COLUMNS,
                                           STATISTICS,
                                           PROCEDURES,
                                           PROCEDURE_COLUMNS,
                                           TYPE_INFO_STEPS,
                                           CATALOG_SCHEMA,
                                           PROCEDURES,
                                           PROCEDURE_COLUMNS,
                                           COLUMNS,
                                           ATTRIBUTES,
                                           SUPERTABLES,
                                           SUPERTYPES,
                                           UDTS};
static_assert(std::size(STEPS) == DSI_UDTS_METADATA + 1);

// Makes the filters of one catalog call.
class FilterCreator
{
  public:
    FilterCreator(const std::vector<Variant>& in_values, DSIMetadataTableID in_tableId,
                  const velmo_wstring& in_escapeChar, const velmo_wstring& in_identifierQuote,
                  bool in_filterAsIdentifier, IConnection* in_connection, DSIMetadataFilters& out_filters)
        : m_tableId(in_tableId), m_escapeChar(in_escapeChar), m_identifierQuote(in_identifierQuote),
          m_connection(in_connection), m_clientInterface(ReadClientInterface(in_connection)),
          m_odbcVersion(ReadODBCVersion(in_connection)), m_factory(in_connection->GetMetadataFilterFactory()),
          m_filterAsIdentifier(in_filterAsIdentifier), m_current(in_values.begin()), m_end(in_values.end()),
          m_filters(out_filters)
    {
    }

    void CreateFilters()
    {
        if ((m_tableId < 0) || (m_tableId > DSI_UDTS_METADATA))
            ThrowInvalidMetadataTableID(m_tableId);
        for (const Step& step : STEPS[m_tableId])
            Apply(step);
    }

  private:
    const Variant& PeekNextFilterValue() const
    {
        if (m_current == m_end)
            ThrowGeneralError(velmo_wstring(u"CatFnTooFewFilters"));
        return *m_current;
    }

    const velmo_wstring& TakeText()
    {
        const Variant& value = PeekNextFilterValue();
        ++m_current;
        return value.GetWStringValue();
    }

    void Add(AutoPtr<DSIMetadataFilter> in_filter) { m_filters.push_back(std::move(in_filter)); }

    bool IsCatalogPattern() const { return (DSI_CLIENT_ODBC == m_clientInterface) && (2 != m_odbcVersion); }

    void AddString(StepKind in_kind, std::int32_t in_tag, const velmo_wstring& in_value)
    {
        // With SQL_ATTR_METADATA_ID on, ordinary arguments and patterns are identifiers.
        if (m_filterAsIdentifier && (LIST != in_kind))
            Add(m_factory->CreateIDFilter(in_value, m_escapeChar, m_identifierQuote, m_tableId, in_tag,
                                          true));
        else if (ORDINARY == in_kind)
            Add(m_factory->CreateOAFilter(in_value, m_escapeChar, m_identifierQuote, m_tableId, in_tag,
                                          true));
        else if (PATTERN == in_kind)
            Add(m_factory->CreatePVFilter(in_value, m_escapeChar, m_identifierQuote, m_tableId, in_tag,
                                          true));
        else
            Add(m_factory->CreateVLFilter(in_value, m_escapeChar, m_identifierQuote, m_tableId, in_tag,
                                          true));
    }

    void Apply(const Step& in_step)
    {
        switch (in_step.m_kind)
        {
        case NAME_ORDINARY:
        case NAME_PATTERN:
        case NAME_CATALOG_PATTERN:
        {
            const velmo_wstring& value = TakeText();
            if (!value.IsNull() && value.IsEmpty())
            {
                Add(m_factory->CreateIsNullOrEmptyFilter(m_connection, m_tableId, in_step.m_tag, true));
                return;
            }
            const bool isPattern = (NAME_PATTERN == in_step.m_kind) ||
                                   ((NAME_CATALOG_PATTERN == in_step.m_kind) && IsCatalogPattern());
            AddString(isPattern ? PATTERN : ORDINARY, in_step.m_tag, value);
            return;
        }
        case ORDINARY:
        case PATTERN:
        case LIST:
            AddString(in_step.m_kind, in_step.m_tag, TakeText());
            return;
        case SMALL:
            Add(m_factory->CreateSmallIntFilter(m_tableId, in_step.m_tag, TakeInt16()));
            return;
        case SKIP:
            TakeText();
            return;
        case TYPE_INFO:
        {
            const std::int16_t type = TakeInt16();
            if (0 != type)
                Add(m_factory->CreateSmallIntFilter(m_tableId, in_step.m_tag, type));
            return;
        }
        case INTEGER_SET:
        {
            std::vector<std::int32_t> values;
            for (; m_current != m_end; ++m_current)
                values.push_back(m_current->GetInt32Value());
            Add(m_factory->CreateIntegerSetFilter(m_tableId, in_step.m_tag, values));
            return;
        }
        }
    }

    std::int16_t TakeInt16()
    {
        const std::int16_t value = PeekNextFilterValue().GetInt16Value();
        ++m_current;
        return value;
    }

    DSIMetadataTableID m_tableId;
    const velmo_wstring& m_escapeChar;
    const velmo_wstring& m_identifierQuote;
    IConnection* m_connection;
    std::int32_t m_clientInterface;
    std::int32_t m_odbcVersion;
    DSIMetadataFilterFactory* m_factory;
    bool m_filterAsIdentifier;
    std::vector<Variant>::const_iterator m_current;
    std::vector<Variant>::const_iterator m_end;
    DSIMetadataFilters& m_filters;
};
} // namespace

DSIMetadataFilterFactory::~DSIMetadataFilterFactory() = default;

AutoPtr<DSIMetadataFilter> DSIMetadataFilterFactory::CreateIsNullOrEmptyFilter(
    IConnection* in_connection, DSIMetadataTableID /*in_tableId*/, std::int32_t in_columnTag, bool in_isWide)
{
    return AutoPtr<DSIMetadataFilter>(
        new IsNullOrEmptyMetadataFilter(in_connection, in_columnTag, in_isWide));
}

void DSIMetadataFilterFactory::PopulateDSIMetadataFilterList(
    const std::vector<Variant>& in_restrictions, DSIMetadataTableID in_tableId,
    const velmo_wstring& in_escapeChar, const velmo_wstring& in_identifierQuote, bool in_filterAsIdentifier,
    bool /*in_isODBC3*/, DSIMetadataFilters& io_filters, IConnection* in_parentConnection)
{
    VELMO_ASSERT(in_parentConnection);
    DSIMetadataFilters filters;
    FilterCreator(in_restrictions, in_tableId, in_escapeChar, in_identifierQuote, in_filterAsIdentifier,
                  in_parentConnection, filters)
        .CreateFilters();
    for (auto& filter : filters)
        io_filters.push_back(std::move(filter));
}
} // namespace Velmo::DSI
