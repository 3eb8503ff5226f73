#include "DataEngine/PRResultSet.h"

#include "Core/PRConnection.h"
#include "Core/PRConnectionSettings.h"
#include "Core/PRConstants.h"
#include "Core/PRUtils.h"
#include "DSI/Client/DSIColumn.h"
#include "DSI/DSIException.h"
#include "DataEngine/PRStatement.h"
#include "DataEngine/PRTypeMapping.h"
#include "DataEngine/PRValueReader.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/Logging.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <algorithm>
#include <array>
#include <cctype>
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

velmo_wstring W(const std::string& in_text)
{
    return velmo_wstring::FromUTF8(in_text.c_str(), static_cast<std::int32_t>(in_text.size()));
}

[[noreturn]] void ThrowParseError(const std::string& in_text)
{
    throw ErrorException(Support::DIAG_GENERAL_ERROR, PR_ERROR, velmo_wstring(u"PRJSONParseError"),
                         std::vector<velmo_wstring>{W(in_text)});
}

std::string Lower(std::string in_text)
{
    for (char& c : in_text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return in_text;
}

bool StartsWith(const std::string& in_text, const char* in_prefix)
{
    return 0 == in_text.compare(0, std::char_traits<char>::length(in_prefix), in_prefix);
}

// The first number of the text from the position, up to the first non-digit; nullopt without a digit.
std::optional<std::int16_t> NumberAt(const std::string& in_text, std::size_t in_position)
{
    std::int32_t value = 0;
    std::size_t index = in_position;
    while ((index < in_text.size()) && std::isdigit(static_cast<unsigned char>(in_text[index])) &&
           (value <= INT16_MAX))
        value = value * 10 + (in_text[index++] - '0');
    if ((index == in_position) || (value > INT16_MAX))
        return std::nullopt;
    return static_cast<std::int16_t>(value);
}

// Sets the size of a column of the type: precision and scale on the metadata; the length, which the caller
// sets, is returned (0 for none). The element of "columns" gives the exact numeric sizes when there is one,
// else the type text's "(p,s)" does.
std::uint64_t SizeColumn(Support::SqlTypeMetadata& io_metadata, const velmo_wstring& in_typeName,
                         const PRConnectionSettings& in_settings, const PRJsonValue* in_element)
{
    const std::string type = in_typeName.GetAsUTF8();
    std::uint64_t length = 0;
    if (io_metadata.IsAnyCharacterType())
    {
        std::int32_t parsed = 0;
        const bool isFixed = (Support::TDW_SQL_CHAR == io_metadata.GetTDWType()) ||
                             (Support::TDW_SQL_WCHAR == io_metadata.GetTDWType());
        if (StartsWith(type, "row") || StartsWith(type, "map") || StartsWith(type, "json") ||
            StartsWith(type, "array"))
            length = in_settings.m_maxComplexTypeColumnLength;
        else if (StartsWith(type, "varchar"))
            length = ParseNonNegativeTypeLength(in_typeName, parsed)
                         ? std::min<std::uint64_t>(static_cast<std::uint32_t>(parsed),
                                                   in_settings.m_maxDefaultVarCharLength)
                         : in_settings.m_maxDefaultVarCharLength;
        else if ((std::string::npos == type.find("with time zone")) &&
                 ParseNonNegativeTypeLength(in_typeName, parsed) && (parsed > 0))
            length = static_cast<std::uint32_t>(parsed);
        else
            length = isFixed ? 255 : 2048;
        if (io_metadata.IsCharacterType())
            io_metadata.SetEncoding(Support::ENC_UTF8);
    }
    else if (io_metadata.IsBinaryType())
    {
        length = 2048;
    }
    else if (io_metadata.IsExactNumericType())
    {
        if (nullptr != in_element)
        {
            const PRJsonValue arguments = in_element->Member("typeSignature").Member("arguments");
            if (arguments.Size() >= 2)
            {
                const std::optional<std::int32_t> precision = arguments.At(0).Member("value").GetInt32();
                const std::optional<std::int32_t> scale = arguments.At(1).Member("value").GetInt32();
                if (precision && scale)
                {
                    io_metadata.SetPrecision(static_cast<std::int16_t>(*precision));
                    io_metadata.SetScale(static_cast<std::int16_t>(*scale));
                }
            }
        }
        else if (const std::size_t open = type.find('('); std::string::npos != open)
        {
            const std::size_t comma = type.find(',', open);
            const std::optional<std::int16_t> precision = NumberAt(type, open + 1);
            const std::optional<std::int16_t> scale =
                (std::string::npos == comma) ? std::nullopt : NumberAt(type, comma + 1);
            if (precision && scale)
            {
                io_metadata.SetPrecision(*precision);
                io_metadata.SetScale(*scale);
            }
        }
    }
    else if (io_metadata.IsDateTimeType())
    {
        io_metadata.SetPrecision(GetDateTimePrecision(in_typeName));
    }
    else if (Support::TDW_SQL_INTERVAL_DAY_TO_SECOND == io_metadata.GetTDWType())
    {
        io_metadata.SetPrecision(3);
    }
    return length;
}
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
        throw DSI::OperationCanceledException(PR_ERROR, velmo_wstring(u"OperationCanceledError"));
}

void PRResultSet::Describe(const std::string& in_text)
{
    Execute("SELECT * FROM (" + in_text + ") T LIMIT 0");
    StopFetch();
    m_data = PRJsonValue();
    m_rowsInPage = 0;
}

void PRResultSet::Execute(const std::string& in_text)
{
    INFO_LOG(m_statement->GetLog(), LOG_NAMESPACE, LOG_CLASS, "Execute", "Query : %s", in_text.c_str());
    StopFetch();
    m_pieces.Forget();
    m_columns.Clear();
    m_data = PRJsonValue();
    m_rowsInPage = 0;
    m_rowIndex = 0;
    m_updateCount.reset();
    m_headers = RESTResponseHeaders();
    m_postedWarnings.clear();
    m_updateType.clear();
    ThrowIfCanceled();
    RESTResponseHeaders headers;
    std::int32_t status = Submit(in_text, m_body, headers);
    m_isEnded = false;
    while (true)
    {
        ThrowIfCanceled();
        if (200 != status)
        {
            m_isEnded = true;
            throw ErrorException(
                Support::DIAG_GENERAL_ERROR, PR_ERROR, velmo_wstring(u"PRHttpErr"),
                std::vector<velmo_wstring>{W(std::to_string(status)), W(m_body.substr(0, 512))});
        }
        if (PRUtils::ParseServerResponse(m_body, m_document, m_statement->GetSettings(),
                                         m_statement->GetLog(), nullptr))
        {
            m_isEnded = true;
            ThrowParseError(std::to_string(m_document.GetParseErrorCode()));
        }
        if (m_document.GetRoot().Member("updateType").IsPresent())
        {
            // A statement without output: run to its last page here (this page's headers and warnings
            // included), never abandoned.
            m_isEnded = true;
            m_nextUri.clear();
            m_updateCount = m_statement->DrainAnswer(
                status, m_body, m_statement->GetWarningListener(), &m_isCanceled,
                [this](const std::string& in_id) { SetQueryId(in_id); }, &m_headers, &m_postedWarnings);
            return;
        }
        TakeHeadersAndWarnings(headers);
        if (TakePage() || m_nextUri.empty())
            break;
        // Pages without rows yet (queued, running) are followed here, through the same source as the
        // background fetch; a page that can't be had ends the result without abandoning it.
        try
        {
            FetchPage(m_nextUri, m_body, headers, m_isCanceled);
        }
        catch (...)
        {
            m_isEnded = true;
            throw;
        }
    }
    m_isEnded = m_nextUri.empty();
}

std::int32_t PRResultSet::Submit(const std::string& in_text, std::string& out_body,
                                 RESTResponseHeaders& out_headers)
{
    ZeduzoDOV& client = m_statement->GetClient();
    const std::int32_t status = client.Execute(in_text, out_body, &m_isCanceled);
    out_headers = client.GetResponseHeaders();
    return status;
}

void PRResultSet::Abandon(const std::string& in_uri)
{
    m_statement->GetClient().ClearPendingQuery(in_uri);
}

void PRResultSet::SetQueryId(const std::string& in_id)
{
    std::lock_guard<std::mutex> lock(m_queryIdLock);
    m_queryId = in_id;
}

void PRResultSet::TakeHeadersAndWarnings(const RESTResponseHeaders& in_headers)
{
    PRStatement::MergeHeaders(in_headers, m_headers);
    PRUtils::PostServerWarnings(m_document, m_statement->GetSettings(), m_statement->GetLog(),
                                m_statement->GetWarningListener(), &m_postedWarnings);
    if (m_updateType.empty())
    {
        if (const std::optional<std::string> updateType =
                m_document.GetRoot().Member("updateType").GetString())
            m_updateType = *updateType;
    }
}

void PRResultSet::ApplyUpdateType()
{
    if (m_updateType.empty())
        return;
    const std::string updateType = std::move(m_updateType);
    m_updateType.clear();
    m_statement->HandleUpdateType(updateType, m_document, m_headers);
}

bool PRResultSet::TakePage()
{
    // Nothing of the page before stays readable, also when this page fails.
    m_rowIndex = 0;
    m_data = PRJsonValue();
    m_rowsInPage = 0;
    const PRJsonValue root = m_document.GetRoot();
    m_nextUri = root.Member("nextUri").GetString().value_or(std::string());
    if (root.Member("error").IsPresent())
    {
        m_nextUri.clear();
        m_isEnded = true;
        m_updateType.clear();
        PRUtils::ThrowServerError(m_document, m_statement->GetLog(),
                                  m_statement->GetSettings().m_truncateErrorMessage);
    }
    if (const std::optional<std::string> id = root.Member("id").GetString())
        SetQueryId(*id);
    if ((0 == m_columns.GetColumnCount()) && root.Member("columns").IsPresent())
        InitializeColumns(root.Member("columns"));
    const PRJsonValue data = root.Member("data");
    if (!data.IsPresent())
        return false;
    if (!data.IsArray())
    {
        // An unreadable page ends the reading; the query is abandoned when the result closes.
        m_nextUri.clear();
        ThrowParseError("data is no array");
    }
    m_data = data;
    m_rowsInPage = data.Size();
    return m_rowsInPage > 0;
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
    velmo_wstring typeName = W(Lower(in_type));
    if (settings.m_removeTypeNameParameters)
        typeName = StripTypeParameters(typeName);
    const std::int16_t sqlType = MapRavoriTypeToSqlType(typeName, settings.m_useUnicodeSqlCharacterTypes);
    AutoPtr<Support::SqlTypeMetadata> metadata = factory->CreateNewSqlTypeMetadata(sqlType);
    metadata->SetTypeName(typeName);
    metadata->SetLocalTypeName(typeName);
    AutoPtr<DSI::DSIColumnMetadata> columnMetadata(new DSI::DSIColumnMetadata());
    columnMetadata->m_name = W(in_name);
    columnMetadata->m_label = columnMetadata->m_name;
    columnMetadata->m_unnamed = in_name.empty();
    columnMetadata->m_nullable = DSI::DSI_NULLABLE;
    if (nullptr != in_source)
    {
        columnMetadata->m_catalogName = W((*in_source)[0]);
        columnMetadata->m_schemaName = W((*in_source)[1]);
        columnMetadata->m_tableName = W((*in_source)[2]);
    }
    const std::uint64_t length = SizeColumn(*metadata, typeName, settings, in_element);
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
    m_columns.Clear();
    m_data = PRJsonValue();
    m_rowsInPage = 0;
    m_rowIndex = 0;
    PRResultSet describe(m_statement);
    describe.Execute("DESCRIBE OUTPUT " + in_name);
    // A statement that answers a row count is described by one last row: "rows" of type bigint, or, in the
    // layout of older servers, a row whose eighth column is true.
    const bool isRowsLayout = m_statement->GetSettings().m_serverCapabilities.IsUpdateDescribedAsRows();
    while (describe.Move(DSI::DSI_DIR_NEXT, 0))
    {
        const std::string name = describe.GetCurrentString(0).value_or(std::string());
        const std::string type = describe.GetCurrentString(4).value_or(std::string());
        if (isRowsLayout ? (("rows" == name) && ("bigint" == type)) : describe.IsCurrentTrue(7))
            break;
        const std::array<std::string, 3> source = {describe.GetCurrentString(1).value_or(std::string()),
                                                   describe.GetCurrentString(2).value_or(std::string()),
                                                   describe.GetCurrentString(3).value_or(std::string())};
        AddColumn(name, type, nullptr, &source);
    }
}

void PRResultSet::FetchPage(const std::string& in_uri, std::string& out_body,
                            RESTResponseHeaders& out_headers, const std::atomic<bool>& in_abort)
{
    ZeduzoDOV& client = m_statement->GetClient();
    const std::int32_t status = client.GetNext(in_uri, out_body, &in_abort);
    out_headers = client.GetResponseHeaders();
    if ((200 != status) && !in_abort.load())
    {
        throw ErrorException(
            Support::DIAG_GENERAL_ERROR, PR_ERROR, velmo_wstring(u"PRHttpErr"),
            std::vector<velmo_wstring>{W(std::to_string(status)), W(out_body.substr(0, 512))});
    }
}

bool PRResultSet::MoveToNextRow()
{
    ThrowIfCanceled();
    m_pieces.Forget();
    while (m_rowIndex >= m_rowsInPage)
    {
        if (m_nextUri.empty())
        {
            m_isEnded = true;
            return false;
        }
        if (!m_worker)
        {
            m_worker = std::make_unique<FetchWorker>(*this, m_nextUri);
            m_worker->Start();
        }
        std::unique_ptr<FetchBuffer> page = m_worker->PopFilled();
        if (!page)
        {
            m_nextUri.clear();
            m_isEnded = true;
            return false;
        }
        // The rows read so far live in the document being replaced; the old buffer goes back to the worker.
        std::swap(m_document, page->m_document);
        std::swap(m_body, page->m_body);
        if (m_page)
            m_worker->PushFree(std::move(m_page));
        m_page = std::move(page);
        TakeHeadersAndWarnings(m_page->m_headers);
        TakePage();
        m_nextUri = m_page->m_nextUri;
        if (m_nextUri.empty())
        {
            m_isEnded = true;
            ApplyUpdateType();
        }
    }
    m_row = m_data.At(m_rowIndex);
    ++m_rowIndex;
    return true;
}

bool PRResultSet::RetrieveData(std::uint16_t in_column, Support::SqlData* io_data, std::int32_t in_offset,
                               std::intptr_t in_maxSize)
{
    if (!m_row.IsArray())
        ThrowParseError("data row is no array");
    return m_pieces.Read(m_row.At(in_column), in_column, io_data, in_offset, in_maxSize);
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
    std::string pending;
    if (m_worker)
    {
        pending = m_worker->StopAndDrain();
        m_worker.reset();
        m_page.reset();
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
    if (m_worker)
        m_worker->Cancel();
    std::string queryId;
    {
        std::lock_guard<std::mutex> lock(m_queryIdLock);
        queryId = m_queryId;
    }
    if (queryId.empty())
        return;
    // The statement's own client may be in a transfer on the executing thread: the DELETE goes through one of
    // its own.
    PRConnection& connection = m_statement->GetConnection();
    ZeduzoDOV client(connection.GetLog(), &m_statement->GetSettings(), &connection, connection.GetShare());
    client.Cancel(queryId);
}

void PRResultSet::ClearCancel()
{
    m_isCanceled.store(false);
}
} // namespace Velmo::Ravori
