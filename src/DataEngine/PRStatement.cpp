#include "DataEngine/PRStatement.h"

#include "API/PRJsonValue.h"
#include "Core/PRConnection.h"
#include "Core/PRConnectionSettings.h"
#include "Core/PRConstants.h"
#include "Core/PRErrors.h"
#include "Core/PRUtils.h"
#include "DSI/Client/DSIMetadataSource.h"
#include "DSI/DSIConnProperties.h"
#include "DSI/DSIException.h"
#include "DSI/DSIStmtProperties.h"
#include "DataEngine/Metadata/PRColumnsMetadataSource.h"
#include "DataEngine/Metadata/PRTablesMetadataSource.h"
#include "DataEngine/Metadata/PRTypeInfoMetadataSource.h"
#include "DataEngine/PRQueryExecutor.h"
#include "DataEngine/PRTypeMapping.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"
#include "Support/NarrowStringUtils.h"
#include "Support/TypedDataWrapper/AttributeData.h"

#include <sqlext.h>

#include <cctype>
#include <cmath>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

namespace Velmo::Ravori
{
using Support::AutoPtr;
using Support::ErrorException;
using Support::velmo_wstring;

namespace
{
const char LOG_NAMESPACE[] = "Velmo::Ravori";

// The text before and after the first "="; false without one.
bool SplitAtEquals(const std::string& in_text, std::string& out_name, std::string& out_value)
{
    const std::size_t equals = in_text.find('=');
    if (std::string::npos == equals)
        return false;
    out_name = in_text.substr(0, equals);
    out_value = in_text.substr(equals + 1);
    return true;
}

[[noreturn]] void ThrowRowCountParseError()
{
    throw ErrorException(
        Support::DIAG_GENERAL_ERROR, PR_ERROR, velmo_wstring(u"RowsEffectedParseError"),
        std::vector<velmo_wstring>{velmo_wstring(u"Could not parse the number of rows affected.")});
}

// The affected-row count a page tells, -1 when it tells none. A data row gives it in its first value, read by
// the type of the first column: NULL is 0, an integer type gives the number, a double its whole part (a
// double column holding anything else tells none). A boolean tells none: it is Trino's "result" of a
// statement that affects no rows. A first column of any other type, an unknown one, or one without a type,
// throws "RowsEffectedParseError", as does an integer or double column whose value is no number it can hold.
// Without a data row the page's "updateCount" tells. Never reads past an empty array.
std::int64_t ReadPageRowCount(const PRJsonValue& in_root, bool in_isUnicode)
{
    const PRJsonValue row = in_root.Member("data").At(0);
    if (row.Size() > 0)
    {
        const std::optional<std::string> typeText =
            in_root.Member("columns").At(0).Member("type").GetString();
        if (!typeText)
            ThrowRowCountParseError();
        std::string lowerType = *typeText;
        Support::ToLower(lowerType);
        std::int16_t sqlType = 0;
        try
        {
            sqlType = MapRavoriTypeToSqlType(PRUtils::ToWide(lowerType), in_isUnicode);
        }
        catch (const ErrorException&)
        {
            // A type the driver does not know is no type a count can have.
            ThrowRowCountParseError();
        }
        const rapidjson::Value& value = *row.At(0).GetRaw();
        if (value.IsNull())
            return 0;
        switch (sqlType)
        {
        case SQL_BIT:
            return -1;
        case SQL_TINYINT:
        case SQL_SMALLINT:
        case SQL_INTEGER:
        case SQL_BIGINT:
            if (!value.IsInt64())
                ThrowRowCountParseError();
            return value.GetInt64();
        case SQL_DOUBLE:
        {
            if (!value.IsDouble())
                return -1;
            const double whole = std::trunc(value.GetDouble());
            // Whole numbers from -2^63 up to, not including, 2^63 fit.
            if (!(whole >= -9223372036854775808.0) || !(whole < 9223372036854775808.0))
                ThrowRowCountParseError();
            return static_cast<std::int64_t>(whole);
        }
        default:
            ThrowRowCountParseError();
        }
    }
    const PRJsonValue count = in_root.Member("updateCount");
    if (count.IsPresent() && count.GetRaw()->IsInt64())
        return count.GetRaw()->GetInt64();
    return -1;
}
} // namespace

PRStatement::PRStatement(PRConnection* in_connection, PRConnectionSettings* in_settings)
    : DSI::DSIStatement(in_connection), m_connection(in_connection), m_settings(in_settings),
      m_client(std::make_unique<ZeduzoDOV>(in_connection->GetLog(), in_settings, in_connection,
                                           in_connection->GetShare()))
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, "PRStatement", "PRStatement");
}

PRStatement::~PRStatement() = default;

AutoPtr<DSI::IDataEngine> PRStatement::CreateDataEngine()
{
    return AutoPtr<DSI::IDataEngine>(new PRDataEngine(this));
}

std::int64_t PRStatement::GetNextStatementId()
{
    return m_connection->NextPreparedStatementNumber();
}

void PRStatement::MergeHeaders(const RESTResponseHeaders& in_page, RESTResponseHeaders& io_gathered)
{
    if (!in_page.m_addedPrepare.empty())
        io_gathered.m_addedPrepare = in_page.m_addedPrepare;
    if (!in_page.m_deallocatedPrepare.empty())
        io_gathered.m_deallocatedPrepare = in_page.m_deallocatedPrepare;
    if (!in_page.m_setSession.empty())
        io_gathered.m_setSession = in_page.m_setSession;
    if (!in_page.m_clearSession.empty())
        io_gathered.m_clearSession = in_page.m_clearSession;
    if (!in_page.m_startedTransactionId.empty())
        io_gathered.m_startedTransactionId = in_page.m_startedTransactionId;
    if (!in_page.m_setCatalog.empty())
        io_gathered.m_setCatalog = in_page.m_setCatalog;
    if (!in_page.m_setSchema.empty())
        io_gathered.m_setSchema = in_page.m_setSchema;
    io_gathered.m_clearTransactionId = io_gathered.m_clearTransactionId || in_page.m_clearTransactionId;
    io_gathered.m_setRoles += in_page.m_setRoles;
}

void PRStatement::HandleUpdateType(const std::string& in_updateType, const PRJsonDocument& in_document,
                                   const RESTResponseHeaders& in_headers)
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, "PRStatement", "HandleUpdateType");
    const PRJsonValue root = in_document.GetRoot();
    const bool isInBody = m_settings->m_serverCapabilities.IsPreparedStatementInBody();
    std::string name;
    std::string value;
    if ("PREPARE" == in_updateType)
    {
        if (isInBody)
        {
            const rapidjson::Value* added = root.Member("addedPreparedStatements").GetRaw();
            if ((nullptr != added) && added->IsObject() && (added->MemberCount() > 0) &&
                added->MemberBegin()->value.IsString())
            {
                const auto member = added->MemberBegin();
                m_connection->AddPreparedStatement(
                    PRUtils::ToWide(std::string(member->name.GetString(), member->name.GetStringLength())),
                    PRUtils::ToWide(std::string(member->value.GetString(), member->value.GetStringLength())));
            }
        }
        else if (SplitAtEquals(in_headers.m_addedPrepare, name, value))
        {
            m_connection->AddPreparedStatement(PRUtils::ToWide(name), PRUtils::ToWide(value));
        }
    }
    else if ("DEALLOCATE" == in_updateType)
    {
        if (isInBody)
        {
            const PRJsonValue removed = root.Member("deallocatedPreparedStatements");
            if (removed.Size() > 0)
            {
                if (const std::optional<std::string> first = removed.At(0).GetString())
                    m_connection->RemovePreparedStatement(PRUtils::ToWide(*first));
            }
        }
        else if (!in_headers.m_deallocatedPrepare.empty())
        {
            m_connection->RemovePreparedStatement(PRUtils::ToWide(in_headers.m_deallocatedPrepare));
        }
    }
    else if ("SET SESSION" == in_updateType)
    {
        if (SplitAtEquals(in_headers.m_setSession, name, value))
            m_connection->SetSessionProperty(PRUtils::ToWide(name), PRUtils::ToWide(value));
    }
    else if ("RESET SESSION" == in_updateType)
    {
        if (!in_headers.m_clearSession.empty())
            m_connection->RemoveSessionProperty(PRUtils::ToWide(in_headers.m_clearSession));
    }
    else if ("SET ROLE" == in_updateType)
    {
        // Only the catalogs the answer names change; the roles of the others stay. All or none: the answer
        // is read whole before the session changes.
        std::map<std::string, std::string> changed;
        std::size_t start = 0;
        const std::string& roles = in_headers.m_setRoles;
        while (start < roles.size())
        {
            std::size_t end = roles.find(';', start);
            if (std::string::npos == end)
                end = roles.size();
            const std::string piece = roles.substr(start, end - start);
            start = end + 1;
            if (piece.empty())
                continue;
            if (!SplitAtEquals(piece, name, value) || (std::string::npos != value.find('=')))
            {
                throw ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR,
                                     velmo_wstring(u"PRInvalidRolesError"));
            }
            changed[name] = value;
        }
        if (!changed.empty())
        {
            m_settings->m_session.Update(
                [&](PRSessionState& io_state)
                {
                    for (const auto& [catalog, role] : changed)
                        io_state.m_roles[catalog] = role;
                });
        }
    }
    else if ("USE" == in_updateType)
    {
        // The catalog through the connection's property (a new catalog clears the schema), and the schema,
        // in one change of the session.
        m_connection->ApplyUse(in_headers.m_setCatalog, in_headers.m_setSchema);
    }
    else if ("START TRANSACTION" == in_updateType)
    {
        if (!in_headers.m_startedTransactionId.empty())
        {
            m_settings->m_session.Update([&](PRSessionState& io_state)
                                         { io_state.m_transactionId = in_headers.m_startedTransactionId; });
            m_connection->NotifyBeginTransaction();
        }
    }
    else if (("COMMIT" == in_updateType) || ("ROLLBACK" == in_updateType))
    {
        if (in_headers.m_clearTransactionId)
            m_connection->NotifyEndTransaction("COMMIT" == in_updateType);
    }
}

std::int64_t PRStatement::DrainAnswer(PRPage& io_page, Support::IWarningListener* in_listener,
                                      const PRCancelFlag* in_cancel, const PRDeadline& in_deadline,
                                      const std::function<void(const std::string&)>& in_onQueryId,
                                      RESTResponseHeaders* io_headers,
                                      std::unordered_set<std::string>* io_postedWarnings)
{
    ENTRANCE_LOG(GetLog(), LOG_NAMESPACE, "PRStatement", "DrainAnswer");
    RESTResponseHeaders ownHeaders;
    RESTResponseHeaders& gathered = (nullptr != io_headers) ? *io_headers : ownHeaders;
    std::unordered_set<std::string> ownWarnings;
    PRPageOptions options = m_client->MakePageOptions();
    options.m_cancel = in_cancel;
    options.m_deadline = in_deadline;
    options.m_warnings = in_listener;
    options.m_postedWarnings = (nullptr != io_postedWarnings) ? io_postedWarnings : &ownWarnings;
    std::string updateType;
    std::int64_t rowCount = -1;
    std::optional<ErrorException> countError;
    CheckPage(io_page, options);
    FollowPages(*m_client, io_page, options,
                [&](const PRPage& in_page)
                {
                    MergeHeaders(in_page.m_headers, gathered);
                    const PRJsonValue root = in_page.m_document.GetRoot();
                    if (in_onQueryId)
                    {
                        if (const std::optional<std::string> id = root.Member("id").GetString())
                            in_onQueryId(*id);
                    }
                    if (const std::optional<std::string> type = root.Member("updateType").GetString())
                        updateType = *type;
                    if (countError)
                        return false;
                    try
                    {
                        const std::int64_t pageCount =
                            ReadPageRowCount(root, m_settings->m_useUnicodeSqlCharacterTypes);
                        if (pageCount >= 0)
                            rowCount = pageCount;
                    }
                    catch (const ErrorException& error)
                    {
                        countError.emplace(error);
                    }
                    return false;
                });
    // The statement ran on the server whether or not its count can be read: its answer is followed to the end
    // and its session changes applied before the count's error is raised.
    if (!updateType.empty())
        HandleUpdateType(updateType, io_page.m_document, gathered);
    if (countError)
        throw ErrorException(*countError);
    return rowCount;
}

PRDeadline PRStatement::GetQueryDeadline()
{
    if (m_callDeadline)
        return *m_callDeadline;
    return PRDeadline::After(GetProperty(DSI::DSI_STMT_QUERY_TIMEOUT)->GetUIntNativeValue(),
                             Support::DIAG_TIMEOUT_EXPIRED);
}

void PRStatement::NotifyCallBegin()
{
    if (0 == m_callDepth)
    {
        // The timeout is read again only after a property was stored: a fetch of one row begins a call.
        const std::uint64_t version = GetPropertyVersion();
        if (m_callTimeoutVersion != version)
        {
            m_callTimeout = GetProperty(DSI::DSI_STMT_QUERY_TIMEOUT)->GetUIntNativeValue();
            m_callTimeoutVersion = version;
        }
        m_callDeadline = PRDeadline::After(m_callTimeout, Support::DIAG_TIMEOUT_EXPIRED);
    }
    ++m_callDepth;
}

void PRStatement::NotifyCallEnd()
{
    if ((0 != m_callDepth) && (0 == --m_callDepth))
        m_callDeadline.reset();
}

void PRStatement::NotifyCancel()
{
    std::lock_guard<std::mutex> lock(m_callQueryLock);
    m_isCallCanceled = true;
    m_callCancel.store(true);
    for (DSI::IQueryExecutor* executor : m_callQueries)
        executor->CancelExecute();
}

void PRStatement::NotifyCancelCleared()
{
    std::lock_guard<std::mutex> lock(m_callQueryLock);
    m_isCallCanceled = false;
    m_callCancel.store(false);
}

void PRStatement::AddCallQuery(DSI::IQueryExecutor* in_executor)
{
    std::lock_guard<std::mutex> lock(m_callQueryLock);
    m_callQueries.push_back(in_executor);
    if (m_isCallCanceled)
        in_executor->CancelExecute();
}

void PRStatement::RemoveCallQuery(DSI::IQueryExecutor* in_executor) noexcept
{
    std::lock_guard<std::mutex> lock(m_callQueryLock);
    std::erase(m_callQueries, in_executor);
}

void PRStatement::CancelQuery(const std::string& in_queryId)
{
    if (in_queryId.empty())
        return;
    GetClient().Cancel(in_queryId);
}

PRDataEngine::PRDataEngine(PRStatement* in_statement)
    : DSI::DSIDataEngine(in_statement), m_prStatement(in_statement)
{
}

PRDataEngine::~PRDataEngine() = default;

std::string PRDataEngine::RewriteShowSchemas(const std::string& in_text)
{
    // Exactly three words, the last one a plain name (no quotes, dots or blanks inside).
    std::vector<std::string> words;
    std::size_t index = 0;
    while (index < in_text.size())
    {
        while ((index < in_text.size()) && std::isspace(static_cast<unsigned char>(in_text[index])))
            ++index;
        const std::size_t start = index;
        while ((index < in_text.size()) && !std::isspace(static_cast<unsigned char>(in_text[index])))
            ++index;
        if (index > start)
            words.push_back(in_text.substr(start, index - start));
    }
    if ((4 != words.size()) || !Support::EqualsIgnoreCase(words[0], "SHOW") ||
        !Support::EqualsIgnoreCase(words[1], "SCHEMAS") || !Support::EqualsIgnoreCase(words[2], "FROM"))
        return in_text;
    const std::string& name = words[3];
    if ((std::string::npos != name.find_first_of("\"'`.;")) || name.empty())
        return in_text;
    return "SHOW SCHEMAS FROM \"" + name + "\"";
}

AutoPtr<DSI::IQueryExecutor> PRDataEngine::Prepare(const velmo_wstring& in_sqlQuery)
{
    ENTRANCE_LOG(m_statement->GetLog(), LOG_NAMESPACE, "PRDataEngine", "Prepare");
    const std::string text = RewriteShowSchemas(in_sqlQuery.GetAsUTF8());
    PRConnectionSettings& settings = m_prStatement->GetSettings();
    PRServerCapabilities& capabilities = settings.m_serverCapabilities;
    const bool wasPrepareSupported = capabilities.IsPrepareSupported();
    const bool wasDescribeSupported = capabilities.IsDescribeInputOutputSupported();
    // One deadline bounds the prepare's requests together: the PREPARE and describes, a probe after a
    // failure and the second try.
    PRStatement::CallDeadline deadline(*m_prStatement);
    try
    {
        return AutoPtr<DSI::IQueryExecutor>(new PRQueryExecutor(m_prStatement, text, m_isDirectExecute));
    }
    catch (const ErrorException& error)
    {
        // A prepare ended by a cancel or a timeout tells nothing of the server, and its call's time is up.
        if (PRErrors::IsAnswerLost(error))
            throw;
        ProbeAfterFailure(std::current_exception(), wasPrepareSupported, wasDescribeSupported);
    }
    catch (...)
    {
        ProbeAfterFailure(std::current_exception(), wasPrepareSupported, wasDescribeSupported);
    }
    return AutoPtr<DSI::IQueryExecutor>(new PRQueryExecutor(m_prStatement, text, m_isDirectExecute));
}

void PRDataEngine::ProbeAfterFailure(const std::exception_ptr& in_failure, bool in_wasPrepareSupported,
                                     bool in_wasDescribeSupported)
{
    PRConnectionSettings& settings = m_prStatement->GetSettings();
    PRServerCapabilities& capabilities = settings.m_serverCapabilities;
    // A server that can't prepare or describe fails the first statement that needs it: the probe (once per
    // connection, while prepare support is not known) tells, and the statement is tried once more without.
    // The probe's requests wait within the call's cancel and query timeout.
    capabilities.DetectPrepareSupport(m_prStatement->GetClient(), m_statement->GetLog(),
                                      m_prStatement->GetConnection(), settings,
                                      m_prStatement->GetCallCancel(), m_prStatement->GetQueryDeadline());
    const bool isPrepareLost = in_wasPrepareSupported && !capabilities.IsPrepareSupported();
    const bool isDescribeLost = in_wasDescribeSupported && !capabilities.IsDescribeInputOutputSupported();
    if (!isPrepareLost && !isDescribeLost)
        std::rethrow_exception(in_failure);
}

AutoPtr<DSI::DSIMetadataSource> PRDataEngine::MakeNewMetadataTable(
    DSI::DSIMetadataTableID in_tableId, const DSI::DSIMetadataRestrictions& in_restrictions,
    const velmo_wstring& in_escapeChar, const velmo_wstring& /*in_identifierQuoteChar*/,
    bool in_filterAsIdentifier)
{
    const PRConnectionSettings& settings = m_prStatement->GetSettings();
    const bool allowMultipleCatalogs = settings.m_allowMetadataFromMultipleCatalogs;
    // The sources run their queries now: the catalog function's timeout bounds them together.
    PRStatement::CallDeadline deadline(*m_prStatement);
    switch (in_tableId)
    {
    case DSI::DSI_TABLES_METADATA:
        return AutoPtr<DSI::DSIMetadataSource>(
            new PRTablesMetadataSource(m_prStatement, in_restrictions, in_escapeChar, allowMultipleCatalogs,
                                       in_filterAsIdentifier, settings.m_isMSQuery, IsODBC3()));
    case DSI::DSI_CATALOGONLY_METADATA:
        return AutoPtr<DSI::DSIMetadataSource>(
            new PRCatalogOnlyMetadataSource(m_prStatement, in_restrictions));
    case DSI::DSI_SCHEMAONLY_METADATA:
        return AutoPtr<DSI::DSIMetadataSource>(
            new PRSchemaOnlyMetadataSource(m_prStatement, in_restrictions, allowMultipleCatalogs));
    case DSI::DSI_TABLETYPEONLY_METADATA:
        return AutoPtr<DSI::DSIMetadataSource>(new DSI::DSITableTypeOnlyMetadataSource(in_restrictions));
    case DSI::DSI_COLUMNS_METADATA:
        return AutoPtr<DSI::DSIMetadataSource>(
            new PRColumnsMetadataSource(m_prStatement, in_restrictions, in_escapeChar, allowMultipleCatalogs,
                                        in_filterAsIdentifier, settings.m_isMSQuery, IsODBC3()));
    case DSI::DSI_TYPE_INFO_METADATA:
        return AutoPtr<DSI::DSIMetadataSource>(
            new PRTypeInfoMetadataSource(in_restrictions, m_statement->GetLog(), IsODBC3(), &settings));
    default:
        return AutoPtr<DSI::DSIMetadataSource>(new DSI::DSIEmptyMetadataSource(in_restrictions));
    }
}
} // namespace Velmo::Ravori
