#include "DataEngine/Metadata/PRQueryMetadataSource.h"

#include "Core/PRConnectionSettings.h"
#include "Core/PRConstants.h"
#include "Core/PRErrors.h"
#include "Core/PRUtils.h"
#include "DSI/Client/DSIOutputColumnTags.h"
#include "DSI/Client/IDataEngine.h"
#include "DSI/Client/IQueryExecutor.h"
#include "DSI/Client/IResult.h"
#include "DSI/Client/IResults.h"
#include "DSI/DSIException.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/IConnection.h"
#include "DataEngine/PRStatement.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

#include <cstring>
#include <string>
#include <string_view>

namespace Velmo::Ravori
{
using Support::AutoPtr;
using Support::velmo_wstring;

namespace
{
constexpr char LOG_NAMESPACE[] = "Velmo::Ravori";
constexpr char LOG_CLASS[] = "PRQueryMetadataSource";

std::u16string_view View(const velmo_wstring& in_text)
{
    if (in_text.IsNull() || in_text.IsEmpty())
        return {};
    return {in_text.GetConstBuffer(), static_cast<std::size_t>(in_text.GetLength())};
}

velmo_wstring Text(std::u16string_view in_text)
{
    return velmo_wstring(std::u16string(in_text));
}

bool Holds(std::u16string_view in_text, std::u16string_view in_part)
{
    return !in_part.empty() && (std::u16string_view::npos != in_text.find(in_part));
}

DSI::DSIMetadataRestrictions::const_iterator Find(const DSI::DSIMetadataRestrictions& in_restrictions,
                                                  std::int32_t in_tag)
{
    return in_restrictions.find(static_cast<std::uint16_t>(in_tag));
}

void AppendAnd(velmo_wstring& io_where)
{
    if (!io_where.IsEmpty())
        io_where += velmo_wstring(u" AND ");
}

[[noreturn]] void ThrowCatalogNotSpecified()
{
    throw Support::ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR,
                                  velmo_wstring(u"PRCatalogNotSpecified"));
}

velmo_wstring ToText(const Support::SqlData& in_data)
{
    if (in_data.IsNull())
        return velmo_wstring();
    return velmo_wstring(in_data);
}
} // namespace

PRMetadataFilterOptions PRQueryMetadataSource::MakeFilterOptions(const PRConnectionSettings& in_settings,
                                                                 const velmo_wstring& in_escape,
                                                                 bool in_allowMultipleCatalogs,
                                                                 bool in_filterAsIdentifier,
                                                                 bool in_isMSQuery, bool in_isODBC3Behavior)
{
    PRMetadataFilterOptions options;
    // Catalog and schema from one snapshot of the session: a USE beside the call changes both or neither.
    const std::shared_ptr<const PRSessionState> session = in_settings.m_session.Get();
    options.m_catalog = PRUtils::ToWide(session->m_catalog);
    options.m_schema = PRUtils::ToWide(session->m_schema);
    options.m_escape = in_escape;
    options.m_allowMetadataFromMultipleCatalogs = in_allowMultipleCatalogs;
    options.m_filterAsIdentifier = in_filterAsIdentifier;
    options.m_isMSQuery = in_isMSQuery;
    options.m_useDSNSchemaForMetadata = in_settings.m_useDSNSchemaForMetadata;
    options.m_useEqualInMetadataFilters = in_settings.m_useEqualInFiltersOfMetadata;
    options.m_isODBC3Behavior = in_isODBC3Behavior;
    return options;
}

PRQueryMetadataSource::PRQueryMetadataSource(PRStatement* in_statement,
                                             const DSI::DSIMetadataRestrictions& in_restrictions)
    : DSI::DSIMetadataSource(in_restrictions), m_statement(in_statement),
      m_settings(&in_statement->GetSettings())
{
}

PRQueryMetadataSource::~PRQueryMetadataSource()
{
    Clear();
}

velmo_wstring PRQueryMetadataSource::QuoteLiteral(const velmo_wstring& in_value)
{
    std::u16string text = u"'";
    for (const char16_t c : View(in_value))
    {
        text.push_back(c);
        if (u'\'' == c)
            text.push_back(c);
    }
    text.push_back(u'\'');
    return velmo_wstring(text);
}

velmo_wstring PRQueryMetadataSource::QuoteIdentifier(const velmo_wstring& in_name)
{
    std::u16string text = u"\"";
    for (const char16_t c : View(in_name))
    {
        text.push_back(c);
        if (u'"' == c)
            text.push_back(c);
    }
    text.push_back(u'"');
    return velmo_wstring(text);
}

bool PRQueryMetadataSource::IsCatalogPattern(const velmo_wstring& in_value, const velmo_wstring& in_escape,
                                             bool in_isODBC3Behavior)
{
    const std::u16string_view value = View(in_value);
    const bool hasWildcard = Holds(value, u"%") || Holds(value, u"_");
    if (hasWildcard)
        return in_isODBC3Behavior;
    return Holds(value, View(in_escape));
}

void PRQueryMetadataSource::AddFilterCondition(velmo_wstring& io_where, const velmo_wstring& in_column,
                                               const velmo_wstring& in_value, const velmo_wstring& in_escape,
                                               bool in_filterAsIdentifier, bool in_isMSQuery,
                                               bool in_useEqual)
{
    if (in_filterAsIdentifier)
    {
        velmo_wstring lower(in_value);
        lower.ToLower(Support::CASE_LOCALE_US);
        io_where += in_column + velmo_wstring(u"=") + QuoteLiteral(lower);
        return;
    }
    const std::u16string_view value = View(in_value);
    const std::u16string_view escape = View(in_escape);
    std::u16string unescaped;
    for (std::size_t i = 0; i < value.size();)
    {
        const char16_t c = value[i];
        if ((u'%' == c) || (u'_' == c))
        {
            // An unescaped wildcard: the value goes to the server as the pattern it is.
            if (in_isMSQuery || in_useEqual)
            {
                io_where += in_column + velmo_wstring(u"=") + QuoteLiteral(in_value);
                return;
            }
            io_where += in_column + velmo_wstring(u" LIKE ") + QuoteLiteral(in_value);
            if (Holds(value, escape))
                io_where += velmo_wstring(u" ESCAPE ") + QuoteLiteral(in_escape);
            return;
        }
        if (!escape.empty() && (0 == value.compare(i, escape.size(), escape)) &&
            ((i + escape.size()) < value.size()))
        {
            const char16_t next = value[i + escape.size()];
            const bool escapesNext = (u'%' == next) || (u'_' == next) ||
                                     (0 == value.compare(i + escape.size(), escape.size(), escape));
            if (escapesNext)
            {
                // The escaped character stands for itself.
                const std::size_t nextLength = ((u'%' == next) || (u'_' == next)) ? 1 : escape.size();
                unescaped.append(value.substr(i + escape.size(), nextLength));
                i += escape.size() + nextLength;
                continue;
            }
        }
        unescaped.push_back(c);
        ++i;
    }
    io_where += in_column + velmo_wstring(u"=") + QuoteLiteral(Text(unescaped));
}

bool PRQueryMetadataSource::BuildMetadataFilter(velmo_wstring& io_where, const velmo_wstring& in_catalogKind,
                                                const DSI::DSIMetadataRestrictions& in_restrictions,
                                                const PRMetadataFilterOptions& in_options)
{
    const bool isSystemCatalog = (velmo_wstring(u"SystemCatalog") == in_catalogKind);
    const velmo_wstring catalogColumn(isSystemCatalog ? u"TABLE_CAT" : u"TABLE_CATALOG");
    const velmo_wstring schemaColumn(isSystemCatalog ? u"TABLE_SCHEM" : u"TABLE_SCHEMA");
    auto add = [&](const velmo_wstring& in_column, const velmo_wstring& in_value)
    {
        AppendAnd(io_where);
        AddFilterCondition(io_where, in_column, in_value, in_options.m_escape,
                           in_options.m_filterAsIdentifier, in_options.m_isMSQuery,
                           in_options.m_useEqualInMetadataFilters);
    };

    if (isSystemCatalog)
    {
        const auto catalog = Find(in_restrictions, DSI::DSI_TAG_TABLE_CAT);
        velmo_wstring value;
        bool isChosen = false;
        if (in_restrictions.end() != catalog)
        {
            const bool isPattern =
                IsCatalogPattern(catalog->second, in_options.m_escape, in_options.m_isODBC3Behavior);
            if (in_options.m_filterAsIdentifier || !isPattern)
            {
                if (catalog->second.IsEmpty())
                    return false;
                value = catalog->second;
                isChosen = true;
            }
        }
        if (!isChosen)
        {
            if (!in_options.m_catalog.IsEmpty())
                value = in_options.m_catalog;
            else if (!in_options.m_allowMetadataFromMultipleCatalogs)
                ThrowCatalogNotSpecified();
        }
        if (!value.IsEmpty())
            add(catalogColumn, value);
    }

    const auto schema = Find(in_restrictions, DSI::DSI_TAG_TABLE_SCHEM);
    velmo_wstring schemaValue;
    if (in_restrictions.end() != schema)
    {
        if (schema->second.IsEmpty())
            return false;
        schemaValue = schema->second;
    }
    else if (in_options.m_useDSNSchemaForMetadata && !in_options.m_schema.IsEmpty())
    {
        schemaValue = in_options.m_schema;
    }
    if (!schemaValue.IsEmpty())
        add(schemaColumn, schemaValue);

    const auto table = Find(in_restrictions, DSI::DSI_TAG_TABLE_NAME);
    if (in_restrictions.end() != table)
        add(velmo_wstring(u"TABLE_NAME"), table->second);
    const auto column = Find(in_restrictions, DSI::DSI_TAG_COLUMN_NAME);
    if (in_restrictions.end() != column)
        add(velmo_wstring(u"COLUMN_NAME"), column->second);
    return true;
}

bool PRQueryMetadataSource::IsCallEndInFlight() noexcept
{
    try
    {
        throw;
    }
    catch (const DSI::OperationCanceledException&)
    {
        return true;
    }
    catch (const Support::ErrorException& error)
    {
        return PRErrors::IsTimeout(error);
    }
    catch (...)
    {
        return false;
    }
}

AutoPtr<DSI::IQueryExecutor> PRQueryMetadataSource::Prepare(const velmo_wstring& in_query)
{
    AutoPtr<DSI::IDataEngine> engine = m_statement->CreateDataEngine();
    engine->SetDirectExecute();
    return engine->Prepare(in_query);
}

void PRQueryMetadataSource::Clear()
{
    m_statement->RemoveCallQuery(m_executor.Get());
    for (const AutoPtr<DSI::IQueryExecutor>& executor : m_catalogExecutors)
        m_statement->RemoveCallQuery(executor.Get());
    m_currentResult = nullptr;
    m_queuedResults.clear();
    m_nextQueued = 0;
    m_executor.Reset();
    m_catalogExecutors.clear();
}

DSI::IResult* PRQueryMetadataSource::ExecuteQuery(const velmo_wstring& in_query)
{
    ENTRANCE_LOG(m_statement->GetLog(), LOG_NAMESPACE, LOG_CLASS, "ExecuteQuery");
    Clear();
    m_executor = Prepare(in_query);
    m_statement->AddCallQuery(m_executor.Get());
    m_executor->Execute(m_statement->GetWarningListener(), nullptr, nullptr, nullptr);
    m_currentResult = m_executor->GetResults()->GetCurrentResult();
    return m_currentResult;
}

void PRQueryMetadataSource::ExecuteCatalogQueries(const std::vector<velmo_wstring>& in_catalogs,
                                                  const velmo_wstring& in_suffix)
{
    ENTRANCE_LOG(m_statement->GetLog(), LOG_NAMESPACE, LOG_CLASS, "ExecuteCatalogQueries");
    Clear();
    for (const velmo_wstring& catalog : in_catalogs)
    {
        velmo_wstring text = velmo_wstring(u"select * from ") + QuoteIdentifier(catalog);
        if (!in_suffix.IsEmpty())
            text += velmo_wstring(u".") + in_suffix;
        m_catalogExecutors.push_back(Prepare(text));
        DSI::IQueryExecutor& executor = *m_catalogExecutors.back();
        m_statement->AddCallQuery(&executor);
        try
        {
            executor.Execute(m_statement->GetWarningListener(), nullptr, nullptr, nullptr);
            m_queuedResults.push_back(executor.GetResults()->GetCurrentResult());
        }
        catch (...)
        {
            // A catalog that fails to answer contributes no rows.
            if (IsCallEndInFlight())
                throw;
            EXCEPTION_LOG_SWALLOW_EXCEPTIONS(m_statement->GetLog(), LOG_NAMESPACE, LOG_CLASS,
                                             "ExecuteCatalogQueries");
        }
    }
}

void PRQueryMetadataSource::CollectFirstColumn(const velmo_wstring& in_query,
                                               std::vector<velmo_wstring>& io_values)
{
    ExecuteQuery(in_query);
    while ((nullptr != m_currentResult) && m_currentResult->Move(DSI::DSI_DIR_NEXT, 0))
        io_values.push_back(GetStringValue(0));
}

bool PRQueryMetadataSource::IsListedCatalog(const velmo_wstring& in_catalog)
{
    std::vector<velmo_wstring> catalogs;
    CollectFirstColumn(velmo_wstring(u"SHOW CATALOGS"), catalogs);
    for (const velmo_wstring& catalog : catalogs)
    {
        if (0 == catalog.DoCaseInsensitiveCompare(in_catalog, Support::CASE_LOCALE_US))
            return true;
    }
    return false;
}

velmo_wstring PRQueryMetadataSource::GetStringValue(std::uint16_t in_column)
{
    if (nullptr == m_currentResult)
        return velmo_wstring();
    DSI::IConnection* connection = m_statement->GetParentConnection();
    AutoPtr<Support::SqlTypeMetadata> metadata =
        connection->GetTypeMetadataFactory()->CreateNewSqlTypeMetadata(SQL_WVARCHAR);
    AutoPtr<Support::SqlData> data = connection->GetDataFactory()->CreateNewSqlData(metadata.Get());
    m_currentResult->RetrieveData(in_column, data.Get(), 0, DSI::RETRIEVE_ALL_DATA);
    return ToText(*data);
}

bool PRQueryMetadataSource::RetrieveColumn(std::uint16_t in_column, Support::SqlData* io_data,
                                           std::int64_t in_offset, std::intptr_t in_maxSize)
{
    if (nullptr == m_currentResult)
        return PutNull(io_data);
    return m_currentResult->RetrieveData(in_column, io_data, static_cast<std::int32_t>(in_offset),
                                         in_maxSize);
}

bool PRQueryMetadataSource::Move(DSI::DSIDirection in_direction, std::intptr_t in_offset)
{
    if (nullptr == m_currentResult)
    {
        if (m_nextQueued >= m_queuedResults.size())
            return false;
        m_currentResult = m_queuedResults[m_nextQueued++];
    }
    for (;;)
    {
        if (m_currentResult->Move(in_direction, in_offset))
            return true;
        if (m_nextQueued >= m_queuedResults.size())
            return false;
        m_currentResult = m_queuedResults[m_nextQueued++];
    }
}

void PRQueryMetadataSource::CloseCursor()
{
    if (nullptr != m_currentResult)
        m_currentResult->CloseCursor();
    for (std::size_t i = m_nextQueued; i < m_queuedResults.size(); ++i)
        m_queuedResults[i]->CloseCursor();
}

bool PRQueryMetadataSource::PutInteger(std::int64_t in_value, Support::SqlData* io_data)
{
    return DSI::DSITypeUtilities::OutputIntegerData(in_value, io_data);
}

bool PRQueryMetadataSource::PutNull(Support::SqlData* io_data)
{
    io_data->SetNull(true);
    return false;
}
} // namespace Velmo::Ravori
