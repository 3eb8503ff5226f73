#include "DataEngine/Metadata/PRTablesMetadataSource.h"

#include "Core/PRConnectionSettings.h"
#include "Core/PRConstants.h"
#include "Core/PRUtils.h"
#include "DSI/Client/DSIOutputColumnTags.h"
#include "DSI/DSIException.h"
#include "DSI/DSITypeUtilities.h"
#include "DataEngine/PRStatement.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"

namespace Velmo::Ravori
{
using Support::velmo_wstring;

namespace
{
constexpr char LOG_NAMESPACE[] = "Velmo::Ravori";

const velmo_wstring INFORMATION_SCHEMA_TABLES(u"\"information_schema\".\"tables\"");
} // namespace

PRCatalogOnlyMetadataSource::PRCatalogOnlyMetadataSource(PRStatement* in_statement,
                                                         const DSI::DSIMetadataRestrictions& in_restrictions)
    : PRQueryMetadataSource(in_statement, in_restrictions)
{
    ENTRANCE_LOG(m_statement->GetLog(), LOG_NAMESPACE, "PRCatalogOnlyMetadataSource",
                 "PRCatalogOnlyMetadataSource");
    ExecuteQuery(velmo_wstring(u"SHOW CATALOGS"));
}

bool PRCatalogOnlyMetadataSource::GetMetadata(std::int32_t in_columnTag, Support::SqlData* io_data,
                                              std::int64_t in_offset, std::intptr_t in_maxSize)
{
    if (DSI::DSI_TAG_TABLE_CAT != in_columnTag)
        DSI::ThrowBadColumnException(in_columnTag);
    return RetrieveColumn(0, io_data, in_offset, in_maxSize);
}

PRSchemaOnlyMetadataSource::PRSchemaOnlyMetadataSource(PRStatement* in_statement,
                                                       const DSI::DSIMetadataRestrictions& in_restrictions,
                                                       bool in_allowMultipleCatalogs)
    : PRQueryMetadataSource(in_statement, in_restrictions)
{
    ENTRANCE_LOG(m_statement->GetLog(), LOG_NAMESPACE, "PRSchemaOnlyMetadataSource",
                 "PRSchemaOnlyMetadataSource");
    if (in_allowMultipleCatalogs)
    {
        std::vector<velmo_wstring> catalogs;
        CollectFirstColumn(velmo_wstring(u"SHOW CATALOGS"), catalogs);
        for (const velmo_wstring& catalog : catalogs)
        {
            try
            {
                CollectFirstColumn(ShowSchemasText(catalog), m_schemaNames);
            }
            catch (...)
            {
                // As for the table lists, a catalog that fails to answer is left out when asked to.
                if (!m_settings->m_ignoreBrokenCatalog || IsCallEndInFlight())
                    throw;
                EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_statement->GetLog(), LOG_NAMESPACE,
                                                 "PRSchemaOnlyMetadataSource", "PRSchemaOnlyMetadataSource");
            }
        }
    }
    else if (const std::string catalog = m_settings->m_session.Get()->m_catalog; !catalog.empty())
    {
        CollectFirstColumn(ShowSchemasText(PRUtils::ToWide(catalog)), m_schemaNames);
    }
    else
    {
        CollectFirstColumn(velmo_wstring(u"SHOW SCHEMAS"), m_schemaNames);
    }
}

velmo_wstring PRSchemaOnlyMetadataSource::ShowSchemasText(const velmo_wstring& in_catalog)
{
    return velmo_wstring(u"SHOW SCHEMAS FROM ") + QuoteIdentifier(in_catalog);
}

void PRSchemaOnlyMetadataSource::CloseCursor()
{
    ENTRANCE_LOG(m_statement->GetLog(), LOG_NAMESPACE, "PRSchemaOnlyMetadataSource", "CloseCursor");
}

bool PRSchemaOnlyMetadataSource::GetMetadata(std::int32_t in_columnTag, Support::SqlData* io_data,
                                             std::int64_t in_offset, std::intptr_t in_maxSize)
{
    if (DSI::DSI_TAG_TABLE_SCHEM != in_columnTag)
        DSI::ThrowBadColumnException(in_columnTag);
    return DSI::DSITypeUtilities::OutputWVarCharStringData(&m_currentSchema, io_data,
                                                           static_cast<std::intptr_t>(in_offset), in_maxSize);
}

bool PRSchemaOnlyMetadataSource::Move(DSI::DSIDirection in_direction, std::intptr_t /*in_offset*/)
{
    if (DSI::DSI_DIR_NEXT != in_direction)
    {
        throw Support::ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR,
                                      velmo_wstring(u"PRResultSetTraverseDirNotSupported"));
    }
    if (m_position >= m_schemaNames.size())
        return false;
    m_currentSchema = m_schemaNames[m_position++];
    return true;
}

PRTablesMetadataSource::PRTablesMetadataSource(PRStatement* in_statement,
                                               const DSI::DSIMetadataRestrictions& in_restrictions,
                                               const velmo_wstring& in_escape, bool in_allowMultipleCatalogs,
                                               bool in_filterAsIdentifier, bool in_isMSQuery,
                                               bool in_isODBC3Behavior)
    : PRQueryMetadataSource(in_statement, in_restrictions),
      m_useSystemCatalog(in_statement->GetSettings().m_useSystemCatalogForMetadata)
{
    ENTRANCE_LOG(m_statement->GetLog(), LOG_NAMESPACE, "PRTablesMetadataSource", "PRTablesMetadataSource");
    const PRMetadataFilterOptions options =
        MakeFilterOptions(*m_settings, in_escape, in_allowMultipleCatalogs, in_filterAsIdentifier,
                          in_isMSQuery, in_isODBC3Behavior);

    if (m_useSystemCatalog)
    {
        velmo_wstring where;
        if (!BuildMetadataFilter(where, velmo_wstring(u"SystemCatalog"), m_restrictions, options))
            return;
        velmo_wstring text(u"select TABLE_CAT, TABLE_SCHEM, TABLE_NAME, TABLE_TYPE FROM system.jdbc.tables");
        if (!where.IsEmpty())
            text += velmo_wstring(u" WHERE ") + where;
        ExecuteQuery(text);
        return;
    }

    // The catalogs to read.
    const auto restriction = m_restrictions.find(static_cast<std::uint16_t>(DSI::DSI_TAG_TABLE_CAT));
    const bool hasRestriction = (m_restrictions.end() != restriction);
    const bool isPattern =
        hasRestriction && IsCatalogPattern(restriction->second, in_escape, in_isODBC3Behavior);
    std::vector<velmo_wstring> catalogs;
    bool isNamedCatalog = false;
    if (in_allowMultipleCatalogs && !in_filterAsIdentifier && (isPattern || !hasRestriction))
    {
        CollectFirstColumn(velmo_wstring(u"SHOW CATALOGS"), catalogs);
    }
    else if (!hasRestriction)
    {
        throw Support::ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR,
                                      velmo_wstring(u"PRCatalogNotSpecified"));
    }
    else if (in_filterAsIdentifier || !isPattern)
    {
        if (restriction->second.IsEmpty())
            return;
        catalogs.push_back(restriction->second);
        isNamedCatalog = true;
    }
    else
    {
        if (options.m_catalog.IsEmpty())
        {
            throw Support::ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR,
                                          velmo_wstring(u"PRCatalogNotSpecified"));
        }
        catalogs.push_back(options.m_catalog);
    }
    // A server that lists no catalogs has no tables.
    if (catalogs.empty())
        return;

    try
    {
        if (m_settings->m_ignoreBrokenCatalog)
        {
            velmo_wstring suffix = INFORMATION_SCHEMA_TABLES;
            const auto schema = m_restrictions.find(static_cast<std::uint16_t>(DSI::DSI_TAG_TABLE_SCHEM));
            if (m_restrictions.end() != schema)
            {
                if (schema->second.IsEmpty())
                    return;
                suffix += velmo_wstring(u" WHERE TABLE_SCHEMA LIKE ") + QuoteLiteral(schema->second);
            }
            ExecuteCatalogQueries(catalogs, suffix);
            return;
        }

        velmo_wstring where;
        if (!BuildMetadataFilter(where, velmo_wstring(u"Information_Schema"), m_restrictions, options))
            return;
        if (in_allowMultipleCatalogs && isPattern)
        {
            if (!where.IsEmpty())
                where += velmo_wstring(u" AND ");
            AddFilterCondition(where, velmo_wstring(u"table_catalog"), restriction->second, in_escape,
                               in_filterAsIdentifier, in_isMSQuery, options.m_useEqualInMetadataFilters);
        }
        ExecuteQuery(UnionQueryText(catalogs, INFORMATION_SCHEMA_TABLES, where));
    }
    catch (...)
    {
        // A catalog named by the request that the server does not have holds no tables.
        if (!isNamedCatalog || IsCallEndInFlight() || IsListedCatalog(catalogs.front()))
            throw;
    }
}

velmo_wstring PRTablesMetadataSource::UnionQueryText(const std::vector<velmo_wstring>& in_catalogs,
                                                     const velmo_wstring& in_tableName,
                                                     const velmo_wstring& in_where)
{
    velmo_wstring text;
    for (const velmo_wstring& catalog : in_catalogs)
    {
        text += velmo_wstring(text.IsEmpty() ? u"select * from " : u" UNION ALL select * from ");
        text += QuoteIdentifier(catalog) + velmo_wstring(u".") + in_tableName;
        if (!in_where.IsEmpty())
            text += velmo_wstring(u" WHERE ") + in_where;
    }
    return text;
}

velmo_wstring PRTablesMetadataSource::TableType(const velmo_wstring& in_schema,
                                                const velmo_wstring& in_serverType)
{
    if (velmo_wstring(u"information_schema") == in_schema)
        return velmo_wstring(u"SYSTEM TABLE");
    if (velmo_wstring(u"VIEW") == in_serverType)
        return velmo_wstring(u"VIEW");
    return velmo_wstring(u"TABLE");
}

bool PRTablesMetadataSource::GetMetadata(std::int32_t in_columnTag, Support::SqlData* io_data,
                                         std::int64_t in_offset, std::intptr_t in_maxSize)
{
    switch (in_columnTag)
    {
    case DSI::DSI_TAG_TABLE_CAT:
    case DSI::DSI_TAG_TABLE_SCHEM:
    case DSI::DSI_TAG_TABLE_NAME:
        return RetrieveColumn(static_cast<std::uint16_t>(in_columnTag), io_data, in_offset, in_maxSize);
    case DSI::DSI_TAG_TABLE_TYPE:
    {
        const velmo_wstring type = TableType(GetStringValue(1), GetStringValue(3));
        return DSI::DSITypeUtilities::OutputWVarCharStringData(
            &type, io_data, static_cast<std::intptr_t>(in_offset), in_maxSize);
    }
    case 4: // REMARKS
        return PutNull(io_data);
    default:
        DSI::ThrowBadColumnException(in_columnTag);
    }
}
} // namespace Velmo::Ravori
