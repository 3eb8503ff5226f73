#include "DataEngine/PRQueryExecutor.h"

#include "Core/PRConnection.h"
#include "Core/PRConnectionSettings.h"
#include "Core/PRConstants.h"
#include "DSI/Client/DSIRowCountResult.h"
#include "DSI/Client/IParameterSource.h"
#include "DSI/DSIException.h"
#include "DataEngine/PRParameterLiterals.h"
#include "DataEngine/PRResultSet.h"
#include "DataEngine/PRStatement.h"
#include "DataEngine/PRTypeMapping.h"
#include "Support/Logging.h"

#include <cctype>
#include <functional>
#include <mutex>

namespace Velmo::Ravori
{
using Support::AutoPtr;
using Support::velmo_wstring;

namespace
{
const char LOG_NAMESPACE[] = "Velmo::Ravori";
const char LOG_CLASS[] = "PRQueryExecutor";

std::string Trim(const std::string& in_text)
{
    const char* blanks = " \t\n\v\f\r";
    const std::size_t first = in_text.find_first_not_of(blanks);
    if (std::string::npos == first)
        return std::string();
    return in_text.substr(first, in_text.find_last_not_of(blanks) - first + 1);
}

// Whether the text begins with the words, ignoring case, followed by the end or a non-word character.
bool BeginsWithWords(const std::string& in_text, const char* in_words)
{
    const std::size_t length = std::char_traits<char>::length(in_words);
    if (in_text.size() < length)
        return false;
    for (std::size_t index = 0; index < length; ++index)
    {
        if (std::toupper(static_cast<unsigned char>(in_text[index])) !=
            static_cast<unsigned char>(in_words[index]))
            return false;
    }
    return (in_text.size() == length) ||
           !(std::isalnum(static_cast<unsigned char>(in_text[length])) || ('_' == in_text[length]));
}
} // namespace

bool PRQueryExecutor::IsRowCountText(const std::string& in_text)
{
    static const char* const WORDS[] = {"CREATE",
                                        "DROP",
                                        "INSERT",
                                        "UPDATE",
                                        "DELETE",
                                        "ALTER",
                                        "MERGE",
                                        "TRUNCATE",
                                        "COMMENT",
                                        "GRANT",
                                        "REVOKE",
                                        "PREPARE",
                                        "DEALLOCATE",
                                        "USE",
                                        "COMMIT",
                                        "ROLLBACK",
                                        "SET",
                                        "RESET",
                                        "START TRANSACTION",
                                        "CALL"};
    const std::string text = Trim(in_text);
    for (const char* words : WORDS)
    {
        if (BeginsWithWords(text, words))
            return true;
    }
    return false;
}

PRQueryExecutor::PRQueryExecutor(PRStatement* in_statement, const std::string& in_text, bool in_isDirect)
    : m_statement(in_statement), m_text(Trim(in_text))
{
    ENTRANCE_LOG(m_statement->GetLog(), LOG_NAMESPACE, LOG_CLASS, "PRQueryExecutor");
    m_isRowCount = IsRowCountText(m_text);
    PRConnectionSettings& settings = m_statement->GetSettings();
    const bool isExecute = BeginsWithWords(m_text, "EXECUTE");
    // Only a text with parameter markers is prepared on the server: Trino takes the values as literals of an
    // EXECUTE. A skipped prepare runs the text itself at every execution.
    if ((std::string::npos != m_text.find('?')) && !isExecute && !BeginsWithWords(m_text, "PREPARE") &&
        settings.m_serverCapabilities.IsPrepareSupported() && !settings.m_forceNoPrepare)
    {
        const std::string number = std::to_string(m_statement->GetNextStatementId());
        const bool isTooLong = !settings.m_serverCapabilities.IsPreparedStatementInBody() &&
                               (m_text.size() + number.size() > settings.m_maxPreparedQuerySize);
        if (!isTooLong)
        {
            m_statementName = "stmt" + number;
            RunRowCount("PREPARE " + m_statementName + " FROM " + m_text, m_statement->GetWarningListener());
            PopulateParameters(nullptr);
        }
    }
    if (!m_isRowCount)
    {
        AutoPtr<PRResultSet> resultSet(new PRResultSet(m_statement));
        m_resultSet = resultSet.Get();
        // A prepared statement describes its columns now; a direct execution runs at once in Execute.
        if (!in_isDirect && m_statementName.empty() && BeginsWithWords(m_text, "SELECT"))
            m_resultSet->Describe(m_text);
        m_results.AddResult(AutoPtr<DSI::IResult>(resultSet.Detach()));
    }
}

PRQueryExecutor::~PRQueryExecutor()
{
    if (m_statementName.empty())
        return;
    try
    {
        m_isCanceled.store(false);
        RunRowCount("DEALLOCATE PREPARE " + m_statementName, nullptr);
    }
    catch (...)
    {
        ERROR_LOG(m_statement->GetLog(), LOG_NAMESPACE, LOG_CLASS, "~PRQueryExecutor", "%s",
                  "Error occurred while deallocating prepared statement.");
    }
}

void PRQueryExecutor::ThrowIfCanceled() const
{
    if (m_isCanceled.load())
        throw DSI::OperationCanceledException(PR_ERROR, velmo_wstring(u"OperationCanceledError"));
}

std::int64_t PRQueryExecutor::RunRowCount(const std::string& in_text, Support::IWarningListener* in_listener)
{
    INFO_LOG(m_statement->GetLog(), LOG_NAMESPACE, LOG_CLASS, "RunRowCount", "Query : %s", in_text.c_str());
    ThrowIfCanceled();
    {
        std::lock_guard<std::mutex> lock(m_cancelLock);
        m_queryId.clear();
    }
    std::string body;
    const std::int32_t status = m_statement->GetClient().Execute(in_text, body, &m_isCanceled);
    ThrowIfCanceled();
    return m_statement->DrainAnswer(status, body, in_listener, &m_isCanceled,
                                    [this](const std::string& in_id)
                                    {
                                        std::lock_guard<std::mutex> lock(m_cancelLock);
                                        m_queryId = in_id;
                                    });
}

void PRQueryExecutor::PopulateParameters(DSI::IParameterManager* in_parameterManager)
{
    if (m_statementName.empty())
        return;
    PRResultSet describe(m_statement);
    describe.Execute("DESCRIBE INPUT " + m_statementName);
    m_numParams = 0;
    const PRConnectionSettings& settings = m_statement->GetSettings();
    while (describe.Move(DSI::DSI_DIR_NEXT, 0))
    {
        // The second column is the parameter's type name.
        const std::optional<std::string> type = describe.GetCurrentString(1);
        if (!type)
            continue;
        ++m_numParams;
        if (nullptr == in_parameterManager)
            continue;
        const velmo_wstring typeName =
            velmo_wstring::FromUTF8(type->c_str(), static_cast<std::int32_t>(type->size()));
        DSI::IParameterSource* parameter = in_parameterManager->RegisterParameter(m_numParams);
        parameter->SetSQLType(MapRavoriTypeToSqlType(typeName, settings.m_useUnicodeSqlCharacterTypes));
        if ((0 == type->rfind("row", 0)) || (0 == type->rfind("map", 0)) || (0 == type->rfind("json", 0)) ||
            (0 == type->rfind("array", 0)))
            parameter->SetLength(settings.m_maxComplexTypeColumnLength);
        else if (0 == type->rfind("varchar", 0))
            parameter->SetLength(settings.m_maxDefaultVarCharLength);
    }
}

void PRQueryExecutor::PushParamData(const DSI::DSIParameterCoordinate& /*in_coordinate*/,
                                    DSI::IParameterSource& /*in_pushedData*/)
{
    ENTRANCE_LOG(m_statement->GetLog(), LOG_NAMESPACE, LOG_CLASS, "PushParamData");
}

void PRQueryExecutor::FinalizePushedParamData()
{
    ENTRANCE_LOG(m_statement->GetLog(), LOG_NAMESPACE, LOG_CLASS, "FinalizePushedParamData");
}

void PRQueryExecutor::Execute(Support::IWarningListener* in_warningListener,
                              DSI::IParameterSetIter* in_inputs, DSI::IParameterSetIter* /*in_outputs*/,
                              DSI::IParameterSetStatusSet* in_statuses)
{
    ENTRANCE_LOG(m_statement->GetLog(), LOG_NAMESPACE, LOG_CLASS, "Execute");
    m_results.Reset();
    const std::uint32_t setCount = ((nullptr != in_inputs) && !m_statementName.empty() && (m_numParams > 0))
                                       ? in_inputs->GetNumParameterSets()
                                       : 1;
    // One text per parameter set: an EXECUTE with that set's literals, or the text itself.
    auto nextText = [&]()
    {
        if (m_statementName.empty())
            return m_text;
        std::string text = "EXECUTE " + m_statementName;
        if ((nullptr != in_inputs) && (m_numParams > 0))
            text +=
                " USING " + FormatParameterLiterals(*in_inputs, m_statement->GetSettings(), true).GetAsUTF8();
        return text;
    };
    try
    {
        RunSets(setCount, nextText, in_warningListener, in_statuses);
    }
    catch (const DSI::OperationCanceledException&)
    {
        throw;
    }
    catch (const Support::ErrorException&)
    {
        // A cancel ends the transfer in progress, which then fails as a request error: the statement
        // reports the cancel itself.
        if (m_isCanceled.load())
            throw DSI::OperationCanceledException(PR_ERROR, velmo_wstring(u"OperationCanceledError"));
        throw;
    }
    m_results.Reset();
}

void PRQueryExecutor::RunSets(std::uint32_t in_setCount, const std::function<std::string()>& in_nextText,
                              Support::IWarningListener* in_warningListener,
                              DSI::IParameterSetStatusSet* in_statuses)
{
    if (m_isRowCount)
    {
        m_results.Clear();
        for (std::uint32_t set = 0; set < in_setCount; ++set)
        {
            const std::int64_t count = RunRowCount(in_nextText(), in_warningListener);
            AutoPtr<DSI::DSISimpleRowCountResult> result(new DSI::DSISimpleRowCountResult(0));
            if (count >= 0)
                result->SetRowCount(static_cast<std::uint64_t>(count), true);
            else
                result->SetRowCount(0, false);
            m_results.AddResult(AutoPtr<DSI::IResult>(result.Detach()));
            if (nullptr != in_statuses)
                in_statuses->SetStatus(set + 1, DSI::DSI_PARAM_SET_SUCCESS);
        }
    }
    else
    {
        m_resultSet->Execute(in_nextText());
        if (nullptr != in_statuses)
        {
            for (std::uint32_t set = 0; set < in_setCount; ++set)
                in_statuses->SetStatus(set + 1, DSI::DSI_PARAM_SET_SUCCESS);
        }
    }
}

DSI::IResults* PRQueryExecutor::GetResults()
{
    return &m_results;
}

void PRQueryExecutor::CancelExecute()
{
    ENTRANCE_LOG(m_statement->GetLog(), LOG_NAMESPACE, LOG_CLASS, "CancelExecute");
    m_isCanceled.store(true);
    if (nullptr != m_resultSet)
    {
        m_resultSet->Cancel();
        return;
    }
    std::string queryId;
    {
        std::lock_guard<std::mutex> lock(m_cancelLock);
        queryId = m_queryId;
    }
    if (queryId.empty())
        return;
    // The statement's client may be in a transfer on the executing thread: the DELETE goes through one of its
    // own.
    PRConnection& connection = m_statement->GetConnection();
    ZeduzoDOV client(connection.GetLog(), &m_statement->GetSettings(), &connection, connection.GetShare());
    client.Cancel(queryId);
}

void PRQueryExecutor::ClearCancel()
{
    ENTRANCE_LOG(m_statement->GetLog(), LOG_NAMESPACE, LOG_CLASS, "ClearCancel");
    m_isCanceled.store(false);
    if (nullptr != m_resultSet)
        m_resultSet->ClearCancel();
}
} // namespace Velmo::Ravori
