#include "DataEngine/PRResultSet.h"

#include "Core/PRConnection.h"
#include "Core/PRConnectionSettings.h"
#include "Core/PRConstants.h"
#include "Core/PRErrors.h"
#include "Core/PRTransaction.h"
#include "Core/PRUtils.h"
#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/SqlToCBulkConverterWrapper.h"
#include "DSI/IConnection.h"
#include "DataEngine/PRQueryExecutor.h"
#include "DataEngine/PRStatement.h"
#include "DataEngine/PRTypeMapping.h"
#include "DataEngine/PRValueReader.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"
#include "Support/NarrowStringUtils.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <array>
#include <span>
#include <string_view>
#include <vector>

namespace Velmo::Ravori
{
using Support::AutoPtr;
using Support::ErrorException;
using Support::velmo_wstring;

namespace
{
const char LOG_NAMESPACE[] = "Velmo::Ravori";
const char LOG_CLASS[] = "PRResultSet";
// The rows a column-wise fetch converts column by column before it turns to the next rows.
constexpr std::size_t SEGMENT_ROWS = 256;

[[noreturn]] void ThrowParseError(const std::string& in_text)
{
    throw PRErrors::JsonParse(in_text);
}

// A column that the answer of a SHOW, DESCRIBE or EXPLAIN text always has: its name and the Trino type the
// answer gives it when its values do not size it (an unbounded varchar, a boolean).
struct FixedColumn
{
    std::string_view m_name;
    std::string_view m_type;
};

constexpr FixedColumn TABLE_COLUMN_COLUMNS[] = {
    {"Column", "varchar"}, {"Type", "varchar"}, {"Extra", "varchar"}, {"Comment", "varchar"}};
constexpr FixedColumn PLAN_COLUMNS[] = {{"Query Plan", "varchar"}};
constexpr FixedColumn CATALOG_COLUMNS[] = {{"Catalog", "varchar"}};
constexpr FixedColumn FUNCTION_COLUMNS[] = {{"Function", "varchar"},       {"Return Type", "varchar"},
                                            {"Argument Types", "varchar"}, {"Function Type", "varchar"},
                                            {"Deterministic", "boolean"},  {"Description", "varchar"}};
constexpr FixedColumn SCHEMA_COLUMNS[] = {{"Schema", "varchar"}};
constexpr FixedColumn SESSION_COLUMNS[] = {{"Name", "varchar"},
                                           {"Value", "varchar"},
                                           {"Default", "varchar"},
                                           {"Type", "varchar"},
                                           {"Description", "varchar"}};
constexpr FixedColumn TABLE_COLUMNS[] = {{"Table", "varchar"}};

struct FixedResult
{
    std::string_view m_words;
    std::span<const FixedColumn> m_columns;
};

// The first entry whose words begin the text gives its columns. DESCRIBE INPUT and DESCRIBE OUTPUT describe a
// prepared statement, not a table: their columns are not these.
constexpr FixedResult FIXED_RESULTS[] = {
    {"DESCRIBE INPUT", {}},
    {"DESCRIBE OUTPUT", {}},
    {"DESCRIBE", TABLE_COLUMN_COLUMNS},
    {"SHOW COLUMNS", TABLE_COLUMN_COLUMNS},
    {"EXPLAIN", PLAN_COLUMNS},
    {"SHOW CATALOGS", CATALOG_COLUMNS},
    {"SHOW FUNCTIONS", FUNCTION_COLUMNS},
    {"SHOW SCHEMAS", SCHEMA_COLUMNS},
    {"SHOW SESSION", SESSION_COLUMNS},
    {"SHOW TABLES", TABLE_COLUMNS},
};

} // namespace

PRResultSet::PRResultSet(PRStatement* in_statement) : m_statement(in_statement) {}

PRResultSet::~PRResultSet()
{
    try
    {
        StopFetch();
    }
    catch (...)
    {
        // Abandoning the rest of a result is best effort.
    }
}

void PRResultSet::ThrowIfCanceled() const
{
    if (m_isCanceled.load())
        throw PRErrors::Canceled();
}

void PRResultSet::ClearColumns()
{
    m_bulkHolders.clear();
    m_columns.Clear();
}

void PRResultSet::Describe(const std::string& in_text)
{
    Execute("SELECT * FROM (" + in_text + ") T LIMIT 0");
    StopFetch();
    m_data = PRJsonValue();
    m_rowsInPage = 0;
}

void PRResultSet::DescribeFixed(const std::string& in_text)
{
    StopFetch();
    ClearColumns();
    m_data = PRJsonValue();
    m_rowsInPage = 0;
    m_rowIndex = 0;
    for (const FixedResult& result : FIXED_RESULTS)
    {
        if (!PRQueryExecutor::BeginsWithWords(in_text, result.m_words))
            continue;
        // Typed as the answer types them, through the same rules, so that the columns agree with those of the
        // execution; only the varchar columns that a server sizes by their values (SHOW CATALOGS, FUNCTIONS
        // and SESSION) come back shorter when the statement runs.
        for (const FixedColumn& column : result.m_columns)
            AddColumn(std::string(column.m_name), std::string(column.m_type), nullptr, nullptr);
        return;
    }
}

void PRResultSet::Execute(const std::string& in_text)
{
    INFO_LOG(m_statement->GetLog(), LOG_NAMESPACE, LOG_CLASS, "Execute", "Query : %s", in_text.c_str());
    StopFetch();
    m_pieces.Forget();
    ClearColumns();
    m_data = PRJsonValue();
    m_rowsInPage = 0;
    m_rowIndex = 0;
    m_updateCount.reset();
    m_headers = RESTResponseHeaders();
    m_postedWarnings.clear();
    m_updateType.clear();
    {
        std::lock_guard<std::mutex> lock(m_queryIdLock);
        m_queryId.clear();
    }
    ThrowIfCanceled();
    m_current.m_status = 0;
    m_current.m_body.clear();
    const PRDeadline deadline = m_statement->GetQueryDeadline();
    PRPageOptions options = m_statement->GetClient().MakePageOptions();
    options.m_cancel = &m_isCanceled;
    options.m_deadline = deadline;
    // The reader takes the server's error of a page, with its warnings, in TakePage.
    options.m_isServerErrorKept = true;
    m_isEnded = false;
    bool isPosted = false;
    try
    {
        Submit(in_text, m_current, options);
        isPosted = true;
        m_transactionId = m_current.m_transactionId;
        ReadPage(m_current, options);
        // Pages without rows yet (queued, running) are followed here, through the same source as the
        // background fetch.
        bool isUpdate = false;
        FollowPages(*this, m_current, options,
                    [&](const PRPage& in_page)
                    {
                        isUpdate = in_page.m_document.GetRoot().HasMember("updateType");
                        return isUpdate || TakePage(false);
                    });
        if (isUpdate)
        {
            // A statement without output: run to its last page here (this page's headers and warnings
            // included), never abandoned.
            m_isEnded = true;
            m_nextUri.clear();
            m_updateCount = m_statement->DrainAnswer(
                m_current, m_statement->GetWarningListener(), &m_isCanceled, deadline,
                [this](const std::string& in_id) { SetQueryId(in_id); }, &m_headers, &m_postedWarnings);
            return;
        }
    }
    catch (const ErrorException& error)
    {
        // A page that can't be had ends the result without abandoning it; a timeout ends the query.
        if (PRErrors::IsTimeout(error))
            EndAfterTimeout();
        else if (m_isCanceled.load())
            EndUnreadQuery();
        m_isEnded = true;
        // The server had the statement and its answer was not read to its end, or its POST may have reached the
        // server unanswered: what it did is not known. (A POST handed over unanswered is noted when handed over,
        // its late answer awaited.)
        const ZeduzoDOV& client = m_statement->GetClient();
        if ((PRRequestOutcome::UNKNOWN == PRTransactionLedger::OutcomeOf(error, isPosted, client.IsPostUnanswered())) &&
            (isPosted || !client.IsPostHandedOver()))
            m_statement->GetConnection().NoteUnansweredStatement(
                isPosted ? m_transactionId : m_current.m_transactionId, in_text);
        throw;
    }
    catch (...)
    {
        m_isEnded = true;
        throw;
    }
    m_isEnded = m_nextUri.empty();
}

void PRResultSet::Submit(const std::string& in_text, PRPage& io_page, const PRPageOptions& in_options)
{
    m_statement->GetClient().PostPage(in_text, io_page, in_options);
}

void PRResultSet::Abandon(const std::string& in_uri)
{
    m_statement->GetClient().ClearPendingQuery(in_uri);
}

void PRResultSet::SetQueryId(const std::string& in_id)
{
    {
        std::lock_guard<std::mutex> lock(m_queryIdLock);
        m_queryId = in_id;
    }
    // Read after the id is stored: either this sees the cancel, or the cancel sees the id.
    if (m_isCanceled.load())
        CancelQueryOnce(in_id);
}

void PRResultSet::CancelQueryOnce(const std::string& in_id)
{
    {
        std::lock_guard<std::mutex> lock(m_queryIdLock);
        if (in_id.empty() || (in_id == m_canceledQueryId))
            return;
        m_canceledQueryId = in_id;
    }
    m_statement->CancelQuery(in_id);
}

void PRResultSet::EndUnreadQuery()
{
    if (!GetQueryId().empty())
        return;
    if (const std::string id = ReadUnreadQueryId(m_current); !id.empty())
        SetQueryId(id);
}

std::string PRResultSet::GetQueryId()
{
    std::lock_guard<std::mutex> lock(m_queryIdLock);
    return m_queryId;
}

void PRResultSet::ApplyUpdateType()
{
    if (m_updateType.empty())
        return;
    const std::string updateType = std::move(m_updateType);
    m_updateType.clear();
    m_statement->HandleUpdateType(updateType, m_current.m_document, m_headers);
}

void PRResultSet::NotePage(const PRPage& in_page)
{
    m_nextUri = in_page.m_nextUri;
    PRStatement::MergeHeaders(in_page.m_headers, m_headers);
    if (in_page.HasError())
    {
        m_nextUri.clear();
        m_isEnded = true;
        m_updateType.clear();
    }
    PRPageOptions options = m_statement->GetClient().MakePageOptions();
    options.m_warnings = m_statement->GetWarningListener();
    options.m_postedWarnings = &m_postedWarnings;
    CheckPage(in_page, options);
    const PRJsonValue root = in_page.m_document.GetRoot();
    if (m_updateType.empty())
        m_updateType = root.Member("updateType").GetString().value_or(std::string());
    if (const std::optional<std::string> id = root.Member("id").GetString())
        SetQueryId(*id);
    if ((0 == m_columns.GetColumnCount()) && root.Member("columns").IsPresent())
        InitializeColumns(root.Member("columns"));
}

bool PRResultSet::TakePage(bool in_isFetched, bool in_isTakenAgain)
{
    // Nothing of the page before stays readable, also when this page fails.
    m_rowIndex = 0;
    m_data = PRJsonValue();
    m_rowsInPage = 0;
    if (in_isTakenAgain)
        m_nextUri = m_current.m_nextUri;
    else
        NotePage(m_current);
    const PRJsonValue data = m_current.m_document.GetRoot().Member("data");
    if (!data.IsPresent())
        return false;
    if (!data.IsArray())
    {
        // An unreadable page ends the reading; the query is abandoned when the result closes.
        m_nextUri.clear();
        ThrowParseError("data is no array");
    }
    if (in_isFetched && (0 == RowsTaken(m_current)))
        return false;
    m_data = data;
    m_rowsInPage = data.Size();
    return m_rowsInPage > 0;
}

void PRResultSet::SetPageAside(std::unique_ptr<FetchBuffer> in_page, bool in_isTakenAgain)
{
    if (m_isRowSetKept)
    {
        m_keptPages.push_back(std::move(in_page));
        if (!in_isTakenAgain)
            m_worker->PushFree(std::make_unique<FetchBuffer>());
    }
    else if (!in_isTakenAgain)
        m_worker->PushFree(std::move(in_page));
}

void PRResultSet::ForgetRowSet() noexcept
{
    m_isRowSetKept = false;
    m_keptPages.clear();
    m_pagesToTakeAgain.clear();
}

void PRResultSet::BeginRowSet(bool in_isRewindable)
{
    m_keptPages.clear();
    m_isRowSetKept = in_isRewindable;
    if (!in_isRewindable)
        return;
    m_markRowIndex = m_rowIndex;
    m_markRowsInPage = m_rowsInPage;
    m_markNextUri = m_nextUri;
    m_markRow = GetCurrentRow();
    m_markHasStartedFetch = HasStartedFetch();
}

void PRResultSet::EndRowSet() noexcept
{
    m_isRowSetKept = false;
    m_keptPages.clear();
}

void PRResultSet::RewindRowSet()
{
    if (!m_isRowSetKept)
        return;
    m_isRowSetKept = false;
    m_pieces.Forget();
    if (!m_keptPages.empty())
    {
        // The page read now and those between it and the row set's first page are taken again, in order.
        auto current = std::make_unique<FetchBuffer>();
        std::swap(*current, m_current);
        m_pagesToTakeAgain.push_front(std::move(current));
        for (std::size_t index = m_keptPages.size() - 1; index > 0; --index)
            m_pagesToTakeAgain.push_front(std::move(m_keptPages[index]));
        std::swap(m_current, *m_keptPages.front());
        m_keptPages.clear();
        m_rowsInPage = m_markRowsInPage;
        m_data = (0 == m_rowsInPage) ? PRJsonValue() : m_current.m_document.GetRoot().Member("data");
        m_nextUri = m_markNextUri;
    }
    m_rowIndex = m_markRowIndex;
    m_row = (0 == m_rowIndex) ? PRJsonValue() : m_data.At(m_rowIndex - 1);
    RestoreRowPosition(m_markRow, m_markHasStartedFetch);
}

std::size_t PRResultSet::RowsTaken(const PRPage& in_page) const
{
    if (m_statement->GetSettings().m_partialResultEmulation && !in_page.m_nextUri.empty())
        return 0;
    return in_page.m_document.GetRoot().Member("data").Size();
}

bool PRResultSet::EndsReading(const PRPage& in_page)
{
    const PRJsonValue data = in_page.m_document.GetRoot().Member("data");
    return in_page.m_nextUri.empty() || in_page.HasError() || (data.IsPresent() && !data.IsArray());
}

bool PRResultSet::IsPassedOver(const PRPage& in_page)
{
    return !EndsReading(in_page) && (0 == RowsTaken(in_page)) &&
           ((0 != m_columns.GetColumnCount()) || !in_page.m_document.GetRoot().HasMember("columns"));
}

void PRResultSet::InitializeColumns(const PRJsonValue& in_columns)
{
    if (!in_columns.IsArray())
        ThrowParseError("columns is no array");
    for (std::size_t index = 0; index < in_columns.Size(); ++index)
    {
        const PRJsonValue element = in_columns.At(index);
        const std::optional<std::string> name = element.Member("name").GetString();
        const std::optional<std::string> rawType = element.Member("type").GetString();
        if (!name || !rawType)
            ThrowParseError("name or type member not found.");
        AddColumn(*name, *rawType, &element, nullptr);
    }
}

void PRResultSet::AddColumn(const std::string& in_name, const std::string& in_type,
                            const PRJsonValue* in_element, const std::array<std::string, 3>* in_source)
{
    const PRConnectionSettings& settings = m_statement->GetSettings();
    Support::SqlTypeMetadataFactory* factory = m_statement->GetParentConnection()->GetTypeMetadataFactory();
    std::string lowerType = in_type;
    Support::ToLower(lowerType);
    velmo_wstring typeName = PRUtils::ToWide(lowerType);
    if (settings.m_removeTypeNameParameters)
        typeName = StripTypeParameters(typeName);
    const std::int16_t sqlType = MapRavoriTypeToSqlType(typeName, settings.m_useUnicodeSqlCharacterTypes);
    AutoPtr<Support::SqlTypeMetadata> metadata = factory->CreateNewSqlTypeMetadata(sqlType);
    metadata->SetTypeName(typeName);
    metadata->SetLocalTypeName(typeName);
    AutoPtr<DSI::DSIColumnMetadata> columnMetadata(new DSI::DSIColumnMetadata());
    columnMetadata->m_name = PRUtils::ToWide(in_name);
    columnMetadata->m_label = columnMetadata->m_name;
    columnMetadata->m_unnamed = in_name.empty();
    columnMetadata->m_nullable = DSI::DSI_NULLABLE;
    if (nullptr != in_source)
    {
        columnMetadata->m_catalogName = PRUtils::ToWide((*in_source)[0]);
        columnMetadata->m_schemaName = PRUtils::ToWide((*in_source)[1]);
        columnMetadata->m_tableName = PRUtils::ToWide((*in_source)[2]);
    }
    const std::uint64_t length = SizeTypeByName(*metadata, typeName, settings);
    // The element of "columns" gives the exact numeric sizes also when the name was stripped of them.
    if ((nullptr != in_element) && metadata->IsExactNumericType())
    {
        const PRJsonValue arguments = in_element->Member("typeSignature").Member("arguments");
        if (arguments.Size() >= 2)
        {
            const std::optional<std::int32_t> precision = arguments.At(0).Member("value").GetInt32();
            const std::optional<std::int32_t> scale = arguments.At(1).Member("value").GetInt32();
            if (precision && scale)
            {
                metadata->SetPrecision(static_cast<std::int16_t>(*precision));
                metadata->SetScale(static_cast<std::int16_t>(*scale));
            }
        }
    }
    if (0 != length)
    {
        metadata->SetLengthOrIntervalPrecision(static_cast<std::uint32_t>(length));
        columnMetadata->m_columnLength = length;
    }
    m_columns.AddColumn(
        AutoPtr<DSI::IColumn>(new DSI::DSISimpleColumn(std::move(metadata), std::move(columnMetadata))));
}

void PRResultSet::DescribePrepared(const std::string& in_name)
{
    StopFetch();
    m_pieces.Forget();
    ClearColumns();
    m_data = PRJsonValue();
    m_rowsInPage = 0;
    m_rowIndex = 0;
    PRResultSet describe(m_statement);
    // A cancel of this result set reaches the describe too.
    SetDescribing(&describe);
    try
    {
        describe.Execute("DESCRIBE OUTPUT " + in_name);
        ReadDescribedColumns(describe);
    }
    catch (...)
    {
        SetDescribing(nullptr);
        throw;
    }
    SetDescribing(nullptr);
}

void PRResultSet::SetDescribing(PRResultSet* in_describing)
{
    {
        std::lock_guard<std::mutex> lock(m_workerLock);
        m_describing = in_describing;
    }
    // Read after the describe is in place: either this sees the cancel, or the cancel reaches it.
    if ((nullptr != in_describing) && m_isCanceled.load())
        in_describing->Cancel();
}

void PRResultSet::ReadDescribedColumns(PRResultSet& io_describe)
{
    // A statement that answers a row count is described by one last row: "rows" of type bigint, or, in the
    // layout of older servers, a row whose eighth column is true.
    const bool isRowsLayout = m_statement->GetSettings().m_serverCapabilities.IsUpdateDescribedAsRows();
    while (io_describe.Move(DSI::DSI_DIR_NEXT, 0))
    {
        const std::string name = io_describe.GetCurrentString(0).value_or(std::string());
        const std::string type = io_describe.GetCurrentString(4).value_or(std::string());
        if (isRowsLayout ? (("rows" == name) && ("bigint" == type)) : io_describe.IsCurrentTrue(7))
            break;
        const std::array<std::string, 3> source = {io_describe.GetCurrentString(1).value_or(std::string()),
                                                   io_describe.GetCurrentString(2).value_or(std::string()),
                                                   io_describe.GetCurrentString(3).value_or(std::string())};
        AddColumn(name, type, nullptr, &source);
    }
}

void PRResultSet::GetPage(const std::string& in_uri, PRPage& io_page, const PRPageOptions& in_options)
{
    m_statement->GetClient().GetPage(in_uri, io_page, in_options);
    io_page.m_transactionId = m_transactionId;
}

void PRResultSet::StartWorker()
{
    if (m_worker)
        return;
    auto worker = std::make_unique<FetchWorker>(*this, m_nextUri);
    worker->Start();
    {
        std::lock_guard<std::mutex> lock(m_workerLock);
        m_worker = std::move(worker);
    }
    // Read after the worker is in place: either this sees the cancel, or the cancel reaches the worker.
    if (m_isCanceled.load())
        m_worker->Cancel();
}

bool PRResultSet::IsMoveReady(std::uint64_t in_rows)
{
    // The rows, and whether a row follows them: a move that ends on the last row of the page read waits for
    // the next page (in the asynchronous fetch), so that the move after it need not.
    std::uint64_t rows = m_rowsInPage - m_rowIndex;
    if (m_isCanceled.load() || (rows > in_rows))
        return true;
    for (const std::unique_ptr<FetchBuffer>& page : m_pagesToTakeAgain)
    {
        rows += RowsTaken(*page);
        if (rows > in_rows)
            return true;
    }
    if (m_nextUri.empty())
        return true;
    // The pages the background fetch has ready, in order, until their rows suffice or one ends the reading.
    return m_worker && m_worker->IsReadyFor(
                           [&](const FetchBuffer& in_page)
                           {
                               if (EndsReading(in_page))
                                   return true;
                               rows += RowsTaken(in_page);
                               return rows > in_rows;
                           });
}

void PRResultSet::AwaitNextMove()
{
    if (m_isCanceled.load() || (m_rowIndex < m_rowsInPage) || !m_pagesToTakeAgain.empty() ||
        m_nextUri.empty())
        return;
    StartWorker();
    // The pages with nothing for the reader before the last are taken here and their buffers given back at
    // once, so that the worker can fetch past them: the page in front then has rows, or ends the reading. A
    // wait past the query timeout is left to the move that follows, which then fails with it.
    const PRDeadline deadline = m_statement->GetQueryDeadline();
    while (m_worker->WaitFilled(deadline, &m_isWaitInterrupted) && !m_isWaitInterrupted.load())
    {
        std::unique_ptr<FetchBuffer> page =
            m_worker->PopFilledIf([this](const FetchBuffer& in_page) { return IsPassedOver(in_page); });
        if (!page)
            return;
        NotePage(*page);
        m_worker->PushFree(std::move(page));
    }
}

bool PRResultSet::MoveToNextRow()
{
    ThrowIfCanceled();
    m_pieces.Forget();
    if (m_rowIndex >= m_rowsInPage)
    {
        // A page the server holds may take no longer than the query timeout from the application's call.
        const PRDeadline deadline = m_nextUri.empty() ? PRDeadline() : m_statement->GetQueryDeadline();
        while (m_rowIndex >= m_rowsInPage)
        {
            if (m_nextUri.empty())
            {
                m_isEnded = true;
                return false;
            }
            std::unique_ptr<FetchBuffer> page;
            const bool isTakenAgain = !m_pagesToTakeAgain.empty();
            if (isTakenAgain)
            {
                page = std::move(m_pagesToTakeAgain.front());
                m_pagesToTakeAgain.pop_front();
            }
            else
            {
                StartWorker();
                if (!m_worker->WaitFilled(deadline, &m_isWaitInterrupted))
                {
                    EndAfterTimeout();
                    deadline.Throw();
                }
                // The page stays with the background fetch for the next move.
                if (m_isWaitInterrupted.load())
                    throw PRErrors::Canceled();
                try
                {
                    page = m_worker->PopFilled();
                }
                catch (const ErrorException& error)
                {
                    if (PRErrors::IsTimeout(error))
                        EndAfterTimeout();
                    throw;
                }
                if (!page)
                {
                    m_nextUri.clear();
                    m_isEnded = true;
                    return false;
                }
            }
            // Every row of the page being replaced has been read: unless a rewindable row set keeps it, its
            // buffer goes back to the worker at once, so that the worker can fetch two pages ahead of the
            // reader.
            std::swap(m_current, *page);
            m_row = PRJsonValue();
            SetPageAside(std::move(page), isTakenAgain);
            TakePage(true, isTakenAgain);
            if (m_nextUri.empty())
            {
                m_isEnded = true;
                ApplyUpdateType();
            }
        }
    }
    m_row = m_data.At(m_rowIndex);
    ++m_rowIndex;
    return true;
}

std::int64_t PRResultSet::RetrieveData(std::uint16_t in_column, Support::SqlData* io_data,
                                       std::int64_t in_offset, std::intptr_t in_maxSize)
{
    if ((0 == in_offset) && (DSI::RETRIEVE_ALL_DATA == in_maxSize))
    {
        // A whole value, the usual case: read as it stands, no piece kept (as PRValuePieces::Read does).
        if (!m_row.IsArray())
            ThrowParseError("data row is no array");
        return RetrieveAnswer(
            ReadRavoriValue(m_row.At(in_column), in_column, io_data, 0, DSI::RETRIEVE_ALL_DATA), *io_data);
    }
    return RetrieveAnswer(
        PRResultSet::RetrieveData(in_column, io_data, NarrowRetrieveOffset(in_offset), in_maxSize), *io_data);
}

bool PRResultSet::RetrieveData(std::uint16_t in_column, Support::SqlData* io_data, std::int32_t in_offset,
                               std::intptr_t in_maxSize)
{
    if (!m_row.IsArray())
        ThrowParseError("data row is no array");
    return m_pieces.Read(m_row.At(in_column), in_column, io_data, in_offset, in_maxSize);
}

bool PRResultSet::SupportsBulkFetch(const std::vector<std::uint16_t>& in_boundColumns)
{
    if (m_statement->GetSettings().m_isRowWiseFetch)
        return false;
    for (const std::uint16_t column : in_boundColumns)
    {
        if (column >= m_columns.GetColumnCount())
            return false;
    }
    DEBUG_LOG(m_statement->GetLog(), LOG_NAMESPACE, LOG_CLASS, "SupportsBulkFetch",
              "Row arrays of %zu bound columns go column-wise", in_boundColumns.size());
    return true;
}

std::uint64_t PRResultSet::DoBulkFetch(std::uint64_t in_rowsWanted,
                                       const std::vector<DSI::SqlToCBulkConverterWrapper*>& in_boundColumns)
{
    if ((0 == in_rowsWanted) || !MoveToNextRow())
        return 0;
    const std::size_t first = m_rowIndex - 1;
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(in_rowsWanted, m_rowsInPage - first));
    // The rows go in segments of a few hundred, every column's in turn: a segment's values stay in the
    // cache, and what a segment holds does not grow with the row array.
    for (std::size_t start = first; start < first + count; start += SEGMENT_ROWS)
    {
        const std::size_t rows = std::min(SEGMENT_ROWS, first + count - start);
        for (DSI::SqlToCBulkConverterWrapper* wrapper : in_boundColumns)
            ConvertColumn(*wrapper, start, rows);
    }
    // The last row delivered is the current one, as after as many moves.
    m_rowIndex = first + count;
    m_row = m_data.At(m_rowIndex - 1);
    return count;
}

void PRResultSet::ConvertColumn(DSI::SqlToCBulkConverterWrapper& io_wrapper, std::size_t in_first,
                                std::size_t in_count)
{
    const std::uint16_t column = io_wrapper.GetColumnIndex();
    if (m_bulkHolders.size() <= column)
        m_bulkHolders.resize(m_columns.GetColumnCount());
    Support::SqlTypeMetadata* metadata = m_columns.GetColumn(column)->GetTypeMetadata();
    AutoPtr<Support::SqlData>& holder = m_bulkHolders[column];
    if (holder.IsNull() || (holder->GetMetadata() != metadata))
        holder = m_statement->GetParentConnection()->GetDataFactory()->CreateNewSqlData(metadata);
    if (!io_wrapper.TakesText())
    {
        ConvertValues(io_wrapper, *holder, in_first, in_count);
        return;
    }
    // As on the row path, a string whose text is already the target's form is copied as it stands; the
    // other values, in runs, are read and converted.
    const rapidjson::Value& rows = *m_data.GetRaw();
    std::size_t pending = in_first;
    for (std::size_t index = in_first; index < in_first + in_count; ++index)
    {
        const rapidjson::Value& row = rows[static_cast<rapidjson::SizeType>(index)];
        if (!row.IsArray() || (column >= row.Size()) || !row[column].IsString())
            continue;
        const rapidjson::Value& value = row[column];
        ConvertValues(io_wrapper, *holder, pending, index - pending);
        pending = io_wrapper.ConvertText(std::string_view(value.GetString(), value.GetStringLength()))
                      ? index + 1
                      : index;
    }
    ConvertValues(io_wrapper, *holder, pending, in_first + in_count - pending);
}

void PRResultSet::ConvertValues(DSI::SqlToCBulkConverterWrapper& io_wrapper, Support::SqlData& io_holder,
                                std::size_t in_first, std::size_t in_count)
{
    if (0 == in_count)
        return;
    // The row of the row set (from 1) of the segment's first row.
    const std::uint32_t firstRow = io_wrapper.GetRowsConverted() + 1;
    const Support::BulkSourceSegment& segment =
        m_segmentReader.Read(m_data, in_first, in_count, io_wrapper.GetColumnIndex(), io_holder,
                             [&io_wrapper](std::uint32_t in_row, const ErrorException& in_error)
                             { io_wrapper.PostSourceError(in_row, in_error); });
    io_wrapper.ConvertSegment(segment);

    // Fraction digits a time or timestamp text had beyond a holder's are lost whatever the target: 01S07,
    // unless the conversion failed or lost fraction digits itself and said so.
    for (const std::uint32_t index : m_segmentReader.GetCutRows())
    {
        const std::uint32_t row = firstRow + index;
        if (io_wrapper.GetErrorRows().count(row) > 0)
            continue;
        bool isTold = false;
        for (const DSI::SqlToCBulkConverterWrapper::HeldWarning& warning : io_wrapper.GetHeldWarnings())
            isTold = isTold || ((row == warning.m_row) &&
                                (Support::CONV_FRACTIONAL_TRUNC == warning.m_result->GetConversionState()));
        if (!isTold)
            io_wrapper.HoldSourceWarning(
                row, Support::ConversionResult::MAKE_FRACTIONAL_TRUNCATION(Support::FRAC_TRUNC_ROUNDED_DOWN)
                         ->Clone());
    }
}

bool PRResultSet::GetCellText(std::uint16_t in_column, std::string_view& out_text)
{
    const rapidjson::Value* value = m_row.IsArray() ? m_row.At(in_column).GetRaw() : nullptr;
    if ((nullptr == value) || !value->IsString())
        return false;
    out_text = std::string_view(value->GetString(), value->GetStringLength());
    return true;
}

bool PRResultSet::GetCellBytes(std::uint16_t in_column, const Support::SqlTypeMetadata& in_metadata,
                               std::string_view& out_bytes)
{
    if (!IsStringKeptAsItStands(in_metadata))
        return false;
    return GetCellText(in_column, out_bytes);
}

bool PRResultSet::RetrieveFixedValue(std::uint16_t in_column, const Support::SqlTypeMetadata& in_metadata,
                                     void* out_bytes, std::uint32_t in_size, bool& out_isNull)
{
    const Support::TDWType type = in_metadata.GetTDWType();
    const std::uint32_t size = GetFixedRavoriSize(type);
    if ((0 == size) || (size != in_size))
        return false;
    // As RetrieveData reads a whole value.
    if (!m_row.IsArray())
        ThrowParseError("data row is no array");
    ReadFixedRavoriValue(m_row.At(in_column), type, out_bytes, out_isNull);
    return true;
}

std::optional<std::string> PRResultSet::GetCurrentString(std::uint16_t in_column) const
{
    return m_row.At(in_column).GetString();
}

bool PRResultSet::IsCurrentTrue(std::uint16_t in_column) const
{
    const rapidjson::Value* value = m_row.At(in_column).GetRaw();
    return (nullptr != value) && value->IsTrue();
}

DSI::IColumns* PRResultSet::GetSelectColumns()
{
    return &m_columns;
}

DSI::DSIResultType PRResultSet::GetResultType()
{
    return m_updateCount ? DSI::ROW_COUNT : DSI::DSISimpleResultSet::GetResultType();
}

bool PRResultSet::HasRowCount()
{
    return m_updateCount.has_value();
}

std::intptr_t PRResultSet::GetRowCount()
{
    return m_updateCount ? static_cast<std::intptr_t>(*m_updateCount) : -1;
}

void PRResultSet::StopFetch()
{
    ForgetRowSet();
    std::string pending;
    std::unique_ptr<FetchWorker> worker;
    {
        std::lock_guard<std::mutex> lock(m_workerLock);
        worker = std::move(m_worker);
    }
    if (worker)
    {
        pending = worker->StopAndDrain();
        worker.reset();
    }
    else if (!m_isEnded)
    {
        pending = m_nextUri;
    }
    const bool isUnfinished = !m_isEnded;
    m_isEnded = true;
    m_nextUri.clear();
    if (isUnfinished && !pending.empty())
        Abandon(pending);
}

void PRResultSet::DoCloseCursor()
{
    StopFetch();
    m_pieces.Forget();
}

void PRResultSet::Cancel()
{
    m_isCanceled.store(true);
    {
        std::lock_guard<std::mutex> lock(m_workerLock);
        if (m_worker)
            m_worker->Cancel();
        if (nullptr != m_describing)
            m_describing->Cancel();
    }
    CancelQueryOnce(GetQueryId());
}

void PRResultSet::EndAfterTimeout()
{
    if (m_worker)
        m_worker->Cancel();
    m_statement->CancelQuery(GetQueryId());
    m_nextUri.clear();
    m_isEnded = true;
}

void PRResultSet::InterruptWait()
{
    m_isWaitInterrupted.store(true);
    std::lock_guard<std::mutex> lock(m_workerLock);
    if (m_worker)
        m_worker->WakeReader();
}

void PRResultSet::ClearWaitInterrupt()
{
    m_isWaitInterrupted.store(false);
}

void PRResultSet::ClearCancel()
{
    m_isCanceled.store(false);
}
} // namespace Velmo::Ravori
