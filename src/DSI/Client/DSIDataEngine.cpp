#include "DSI/Client/DSIDataEngine.h"

#include "DSI/Client/DSIBinaryCollationFactory.h"
#include "DSI/Client/DSICatalogSettings.h"
#include "DSI/Client/DSIMetadataFilterFactory.h"
#include "DSI/Client/DSIMetadataRestrictionGenerator.h"
#include "DSI/Client/DSIOutputColumnTags.h"
#include "DSI/Client/DSIOutputMetadataColumnFactory.h"
#include "DSI/Client/OLEDB/SchemaResultAdapter.h"
#include "DSI/DSIDriverProperties.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/DSIException.h"
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "Support/Logging.h"
#include "Tools/Abort.h"

namespace Velmo::DSI
{
using Support::Variant;

namespace
{
// The length of a name column whose connection property says 0.
constexpr std::uint16_t DEFAULT_NAME_LENGTH = 1024;

// The date and time type codes of ODBC 2 and their ODBC 3 counterparts.
constexpr std::pair<std::int16_t, std::int16_t> DATE_TIME_CODES[] = {{9, 91}, {10, 92}, {11, 93}};

IConnection* ParentConnection(IStatement* in_statement)
{
    VELMO_ASSERT(in_statement);
    return in_statement->GetParentConnection();
}
} // namespace

DSIDataEngine::CatalogFunctionHelper::CatalogFunctionHelper(IConnection* in_connection)
    : m_connection(in_connection)
{
}

DSIDataEngine::CatalogFunctionHelper::~CatalogFunctionHelper() = default;

std::uint16_t DSIDataEngine::CatalogFunctionHelper::GetColumnSize(std::int32_t in_columnTag,
                                                                  DSIMetadataTableID /*in_tableId*/)
{
    const DSIOutputColumnTagInfo& info = GetOutputColumnTag(in_columnTag);
    if (0 == info.m_lengthProperty)
        return info.m_length;
    const std::uint16_t length = m_connection->GetProperty(info.m_lengthProperty)->GetUInt16Value();
    return (0 == length) ? DEFAULT_NAME_LENGTH : length;
}

Support::SharedPtr<ICollationFactory>
DSIDataEngine::CatalogFunctionHelper::GetCollationFactory(std::int32_t /*in_columnTag*/,
                                                          DSIMetadataTableID /*in_tableId*/)
{
    return DSIBinaryCollationFactory::GetDefault();
}

DSIDataEngine::DSIDataEngine(IStatement* in_statement)
    : m_statement(in_statement), m_clientInterface(ReadClientInterface(ParentConnection(in_statement))),
      m_isODBC3(2 != ReadODBCVersion(ParentConnection(in_statement))),
      m_catalogFunctionHelper(ParentConnection(in_statement))
{
}

DSIDataEngine::~DSIDataEngine() = default;

void DSIDataEngine::SetDirectExecute()
{
    m_isDirectExecute = true;
}

bool DSIDataEngine::IsFilterInResult()
{
    return 1 == ReadDriverProperty(m_statement->GetParentConnection(), DSI_DRIVER_FILTER_CATALOG_RESULTS);
}

std::vector<Variant> DSIDataEngine::MapTypeValuesIfNecessary(const std::vector<Variant>& in_values,
                                                             std::int32_t in_kind) const
{
    if (DSI_CLIENT_OLEDB == in_kind)
        return {Variant(static_cast<short>(0))};
    std::vector<Variant> mapped;
    mapped.reserve(in_values.size());
    for (const Variant& value : in_values)
    {
        VELMO_ASSERT(Variant::TYPE_INT16 == value.GetValueType());
        std::int16_t type = value.GetInt16Value();
        for (const auto& [odbc2, odbc3] : DATE_TIME_CODES)
        {
            if (m_isODBC3 && (odbc2 == type))
                type = odbc3;
            else if (!m_isODBC3 && (odbc3 == type))
                type = odbc2;
        }
        mapped.emplace_back(static_cast<short>(type));
    }
    return mapped;
}

AutoPtr<IResult> DSIDataEngine::MakeNewMetadataResult(DSIMetadataTableID in_tableId,
                                                      const std::vector<Variant>& in_restrictions,
                                                      const velmo_wstring& in_escapeChar,
                                                      const velmo_wstring& in_identifierQuoteChar,
                                                      bool in_filterAsIdentifier)
{
    const std::int32_t kind = in_filterAsIdentifier ? m_clientInterface : DSI_CLIENT_ODBC;
    const std::vector<Variant> values = (DSI_TYPE_INFO_METADATA == in_tableId)
                                            ? MapTypeValuesIfNecessary(in_restrictions, kind)
                                            : in_restrictions;

    DSIMetadataFilters filters;
    DSIMetadataFilterFactory::PopulateDSIMetadataFilterList(
        values, in_tableId, in_escapeChar, in_identifierQuoteChar, in_filterAsIdentifier, m_isODBC3, filters,
        m_statement->GetParentConnection());
    DSIOutputMetadataColumns columns;
    try
    {
        DSIMetadataRestrictions restrictions;
        DSIMetadataRestrictionGenerator generator(restrictions, IsFilterInResult());
        generator.GenerateRestrictions(in_tableId, values, filters);

        AutoPtr<DSIMetadataSource> source = MakeNewMetadataTable(
            in_tableId, restrictions, filters, in_escapeChar, in_identifierQuoteChar, in_filterAsIdentifier);
        DSIOutputMetadataColumnFactory::PopulateDSIOutputMetadataColumnList(
            m_statement, in_tableId, DSI_CLIENT_OLEDB == m_clientInterface, IsODBC3(), columns,
            m_catalogFunctionHelper, source.Get());
        // An OLE DB client gets the result in the shape of its schema rowset, restricted by the call's own
        // values.
        return CreateSchemaResultAdapter(kind, in_tableId, in_restrictions,
                                         MakeNewFilteredResult(in_tableId, restrictions, std::move(source), columns,
                                                               filters));
    }
    catch (...)
    {
        // The filters and columns built so far go with their lists.
        EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_statement->GetLog(), "Velmo::DSI", "DSIDataEngine",
                                         "MakeNewMetadataResult");
        throw;
    }
}

AutoPtr<DSIMetadataSource> DSIDataEngine::MakeNewMetadataTable(
    DSIMetadataTableID /*in_tableId*/, const DSIMetadataRestrictions& /*in_restrictions*/,
    const velmo_wstring& /*in_escapeChar*/, const velmo_wstring& /*in_identifierQuoteChar*/,
    bool /*in_filterAsIdentifier*/)
{
    VELMO_FATAL("Not implemented!");
}

AutoPtr<DSIMetadataSource> DSIDataEngine::MakeNewMetadataTable(DSIMetadataTableID in_tableId,
                                                               const DSIMetadataRestrictions& in_restrictions,
                                                               const DSIMetadataFilters& /*in_filters*/,
                                                               const velmo_wstring& in_escapeChar,
                                                               const velmo_wstring& in_identifierQuoteChar,
                                                               bool in_filterAsIdentifier)
{
    return MakeNewMetadataTable(in_tableId, in_restrictions, in_escapeChar, in_identifierQuoteChar,
                                in_filterAsIdentifier);
}

AutoPtr<FilteredMetadataResult> DSIDataEngine::MakeNewFilteredResult(
    DSIMetadataTableID /*in_tableId*/, const DSIMetadataRestrictions& in_restrictions,
    AutoPtr<DSIMetadataSource> in_source, DSIOutputMetadataColumns& io_outputColumns,
    DSIMetadataFilters& io_filters)
{
    bool filterInResult = false;
    if (in_source.IsNull())
        in_source = AutoPtr<DSIMetadataSource>(new DSIEmptyMetadataSource(in_restrictions));
    else
        filterInResult = IsFilterInResult();
    return AutoPtr<FilteredMetadataResult>(new FilteredMetadataResult(
        std::move(in_source), io_outputColumns, io_filters, m_statement->GetLog(), filterInResult));
}
} // namespace Velmo::DSI
