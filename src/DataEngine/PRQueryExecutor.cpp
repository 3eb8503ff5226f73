#include "DataEngine/PRQueryExecutor.h"

#include "Core/PRConnection.h"
#include "Core/PRConnectionSettings.h"
#include "Core/PRConstants.h"
#include "Core/PRErrors.h"
#include "Core/PRTransaction.h"
#include "Core/PRUtils.h"
#include "DSI/Client/DSIRowCountResult.h"
#include "DSI/Client/IParameterSource.h"
#include "DSI/DSIException.h"
#include "DataEngine/PRParameterLiterals.h"
#include "DataEngine/PRResultSet.h"
#include "DataEngine/PRStatement.h"
#include "DataEngine/PRTypeMapping.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/Conversions/IWarningListener.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/Logging.h"
#include "Support/NarrowStringUtils.h"
#include "Support/Step/StepUtilities.h"

#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <mutex>
#include <vector>

namespace Velmo::Ravori
{
using Support::AutoPtr;
using Support::ErrorException;
using Support::velmo_wstring;

namespace
{
const char LOG_NAMESPACE[] = "Velmo::Ravori";
const char LOG_CLASS[] = "PRQueryExecutor";

std::string Trim(std::string in_text)
{
    Support::TrimLeft(in_text);
    Support::TrimRight(in_text);
    return in_text;
}

} // namespace

bool PRQueryExecutor::BeginsWithWords(std::string_view in_text, std::string_view in_words)
{
    std::size_t at = 0;
    for (const char letter : in_words)
    {
        if (' ' == letter)
        {
            if ((at == in_text.size()) || !std::isspace(static_cast<unsigned char>(in_text[at])))
                return false;
            while ((at < in_text.size()) && std::isspace(static_cast<unsigned char>(in_text[at])))
                ++at;
            continue;
        }
        if ((at == in_text.size()) || (std::toupper(static_cast<unsigned char>(in_text[at])) !=
                                       std::toupper(static_cast<unsigned char>(letter))))
            return false;
        ++at;
    }
    return (in_text.size() == at) ||
           !(std::isalnum(static_cast<unsigned char>(in_text[at])) || ('_' == in_text[at]));
}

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

bool PRQueryExecutor::IsQueryText(const std::string& in_text)
{
    static const char* const WORDS[] = {"SELECT", "WITH", "VALUES", "TABLE", "SHOW", "DESCRIBE", "EXPLAIN"};
    const std::string_view text = std::string_view(in_text).substr(PRTransactionLedger::FirstWordAt(in_text));
    for (const char* words : WORDS)
    {
        if (BeginsWithWords(text, words))
            return true;
    }
    return false;
}

bool PRQueryExecutor::MayChangeData(const std::string& in_text)
{
    static const char* const WORDS[] = {"PREPARE", "DEALLOCATE PREPARE", "START TRANSACTION", "COMMIT",
                                        "ROLLBACK"};
    const std::string text = in_text.substr(PRTransactionLedger::FirstWordAt(in_text));
    if (BeginsWithWords(text, "EXPLAIN ANALYZE"))
        return true;
    if (IsQueryText(text))
        return false;
    for (const char* words : WORDS)
    {
        if (BeginsWithWords(text, words))
            return false;
    }
    return true;
}

std::vector<std::size_t> PRQueryExecutor::FindParameterMarkers(const std::string& in_text)
{
    std::vector<std::size_t> markers;
    std::size_t index = 0;
    // Skips a quoted run that began at index with the quote; a doubled quote stays inside it.
    auto skipQuoted = [&](char in_quote)
    {
        ++index;
        while (index < in_text.size())
        {
            if (in_quote == in_text[index])
            {
                if ((index + 1 < in_text.size()) && (in_quote == in_text[index + 1]))
                {
                    index += 2;
                    continue;
                }
                ++index;
                return;
            }
            ++index;
        }
    };
    while (index < in_text.size())
    {
        const char c = in_text[index];
        if (('\'' == c) || ('"' == c) || ('`' == c))
        {
            skipQuoted(c);
        }
        else if (('-' == c) && (index + 1 < in_text.size()) && ('-' == in_text[index + 1]))
        {
            const std::size_t end = in_text.find('\n', index);
            index = (std::string::npos == end) ? in_text.size() : end + 1;
        }
        else if (('/' == c) && (index + 1 < in_text.size()) && ('*' == in_text[index + 1]))
        {
            const std::size_t end = in_text.find("*/", index + 2);
            index = (std::string::npos == end) ? in_text.size() : end + 2;
        }
        else
        {
            if ('?' == c)
                markers.push_back(index);
            ++index;
        }
    }
    return markers;
}

std::string PRQueryExecutor::ReplaceParameterMarkers(const std::string& in_text,
                                                     const std::vector<std::size_t>& in_markers,
                                                     const std::vector<std::string>& in_literals)
{
    std::string text;
    text.reserve(in_text.size() + 16 * in_literals.size());
    std::size_t copied = 0;
    for (std::size_t number = 0; (number < in_markers.size()) && (number < in_literals.size()); ++number)
    {
        const std::size_t marker = in_markers[number];
        text.append(in_text, copied, marker - copied);
        copied = marker + 1;
        const char before = (0 == marker) ? ' ' : in_text[marker - 1];
        const char after = (copied < in_text.size()) ? in_text[copied] : ' ';
        const bool isBeforeApart = std::isspace(static_cast<unsigned char>(before)) || ('(' == before) ||
                                   (',' == before) || ('=' == before);
        const bool isAfterApart =
            std::isspace(static_cast<unsigned char>(after)) || (')' == after) || (',' == after);
        if (!isBeforeApart)
            text += ' ';
        text += in_literals[number];
        if (!isAfterApart)
            text += ' ';
    }
    text.append(in_text, copied, std::string::npos);
    return text;
}

PRQueryExecutor::PRQueryExecutor(PRStatement* in_statement, const std::string& in_text, bool in_isDirect)
    : m_statement(in_statement), m_text(Trim(in_text))
{
    ENTRANCE_LOG(m_statement->GetLog(), LOG_NAMESPACE, LOG_CLASS, "PRQueryExecutor");
    m_isRowCount = IsRowCountText(m_text);
    PRConnectionSettings& settings = m_statement->GetSettings();
    const PRServerCapabilities& capabilities = settings.m_serverCapabilities;
    // The markers of a PREPARE text belong to the statement it prepares.
    if (!BeginsWithWords(m_text, "PREPARE"))
        m_markers = FindParameterMarkers(m_text);
    if (!m_markers.empty())
    {
        // Only a text with parameter markers is prepared on the server: Trino takes the values as literals of
        // an EXECUTE. A statement with a result is prepared only when the server can describe it.
        if (!BeginsWithWords(m_text, "EXECUTE") && capabilities.IsPrepareSupported() &&
            (m_isRowCount || capabilities.IsDescribeInputOutputSupported()))
        {
            const std::string number = std::to_string(m_statement->GetNextStatementId());
            const bool isTooLong = !capabilities.IsPreparedStatementInBody() &&
                                   (m_text.size() + number.size() > settings.m_maxPreparedQuerySize);
            if (!settings.m_forceNoPrepare && !isTooLong)
                m_statementName = "stmt" + number;
        }
        m_isPrepareSkipped = m_statementName.empty();
        m_numParams = static_cast<std::uint16_t>(std::min<std::size_t>(m_markers.size(), UINT16_MAX));
    }
    if (!m_isRowCount)
    {
        AutoPtr<PRResultSet> resultSet(new PRResultSet(m_statement));
        m_resultSet = resultSet.Get();
        m_results.AddResult(AutoPtr<DSI::IResult>(resultSet.Detach()));
    }
    m_callDeadline = m_statement->GetQueryDeadline();
    bool isPrepared = false;
    try
    {
        {
            // A cancel of the application's call reaches the PREPARE and the describes, each query ended on
            // the server.
            PRStatement::CallQueryScope callQuery(*m_statement, this);
            if (!m_statementName.empty())
                RunRowCount("PREPARE " + m_statementName + " FROM " + m_text,
                            m_statement->GetWarningListener());
            isPrepared = true;
            Describe(in_isDirect);
            // For the tests' step hook: the prepare's queries are over, and a cancel still reaches it.
            Support::StepUtilities::Step("RequestsDone_Prepare");
        }
        // One that came after the last query still ends the prepare: the executor would keep it.
        if (m_isCanceled.load())
            throw PRErrors::Canceled();
    }
    catch (...)
    {
        if (isPrepared)
        {
            // After a cancel or a timeout the server may be too busy to answer soon, and the call's time is
            // up: the connection forgets the statement as a DEALLOCATE's answer would have it do (the server
            // keeps no prepared statements).
            if (m_isCanceled.load() || IsAnswerLostInFlight())
                ForgetPrepared();
            else
                Deallocate();
        }
        throw;
    }
}

void PRQueryExecutor::Describe(bool in_isDirect)
{
    const bool canDescribe = m_statement->GetSettings().m_serverCapabilities.IsDescribeInputOutputSupported();
    if (!m_statementName.empty())
    {
        if (!canDescribe)
            return;
        DescribeInput();
        // A direct execution runs at once: its columns come with its answer.
        if ((nullptr != m_resultSet) && !in_isDirect)
            m_resultSet->DescribePrepared(m_statementName);
        return;
    }
    if ((nullptr == m_resultSet) || in_isDirect)
        return;
    if (!BeginsWithWords(m_text, "SELECT"))
    {
        m_resultSet->DescribeFixed(m_text);
        return;
    }
    if (m_markers.empty())
    {
        m_resultSet->Describe(m_text);
        return;
    }
    // The values are not known yet: NULL stands for each. Types that depend on a value may differ from those
    // of the execution, which brings its own columns; a text that fails so is left without columns.
    try
    {
        m_resultSet->Describe(
            ReplaceParameterMarkers(m_text, m_markers, std::vector<std::string>(m_markers.size(), "NULL")));
    }
    catch (const ErrorException& error)
    {
        if (PRErrors::IsTimeout(error))
            throw;
        m_resultSet->ClearColumns();
        INFO_LOG(m_statement->GetLog(), LOG_NAMESPACE, LOG_CLASS, "Describe",
                 "The columns stay unknown until the statement runs: %s",
                 PRUtils::GetErrorMessageText(error).c_str());
    }
}

PRQueryExecutor::~PRQueryExecutor()
{
    // The result's pages, if any are still pending, go first: the DEALLOCATE uses the same client.
    if (nullptr != m_resultSet)
    {
        try
        {
            m_resultSet->CloseCursor();
        }
        catch (...)
        {
            // Abandoning the rest of a result is best effort.
        }
    }
    Deallocate();
}

bool PRQueryExecutor::IsAnswerLostInFlight() noexcept
{
    try
    {
        throw;
    }
    catch (const ErrorException& error)
    {
        return PRErrors::IsAnswerLost(error);
    }
    catch (...)
    {
        return false;
    }
}

void PRQueryExecutor::Deallocate() noexcept
{
    if (m_statementName.empty())
        return;
    try
    {
        m_isCanceled.store(false);
        // The DEALLOCATE is a wait of the application's call that frees or replaces the statement: that
        // call's cancel and query timeout end it, as they end its other requests.
        m_callDeadline = m_statement->GetQueryDeadline();
        PRStatement::CallQueryScope callQuery(*m_statement, this);
        RunRowCount("DEALLOCATE PREPARE " + m_statementName, nullptr);
    }
    catch (const ErrorException& error)
    {
        ERROR_LOG(m_statement->GetLog(), LOG_NAMESPACE, LOG_CLASS, "Deallocate",
                  "Error occurred while deallocating prepared statement. %s",
                  PRUtils::GetErrorMessageText(error).c_str());
        // Ended before its answer: the connection forgets the statement all the same.
        if (PRErrors::IsAnswerLost(error))
            ForgetPrepared();
    }
    catch (...)
    {
        ERROR_LOG(m_statement->GetLog(), LOG_NAMESPACE, LOG_CLASS, "Deallocate", "%s",
                  "Unknown error occurred while deallocating prepared statement.");
    }
}

void PRQueryExecutor::ForgetPrepared() noexcept
{
    if (m_statementName.empty())
        return;
    try
    {
        m_statement->GetConnection().RemovePreparedStatement(PRUtils::ToWide(m_statementName));
    }
    catch (...)
    {
        ERROR_LOG(m_statement->GetLog(), LOG_NAMESPACE, LOG_CLASS, "ForgetPrepared", "%s",
                  "Unknown error occurred while forgetting a prepared statement.");
    }
}

std::int64_t PRQueryExecutor::RunRowCount(const std::string& in_text, Support::IWarningListener* in_listener,
                                          bool* out_mayHaveRun)
{
    INFO_LOG(m_statement->GetLog(), LOG_NAMESPACE, LOG_CLASS, "RunRowCount", "Query : %s", in_text.c_str());
    {
        std::lock_guard<std::mutex> lock(m_cancelLock);
        m_queryId.clear();
    }
    ZeduzoDOV& client = m_statement->GetClient();
    PRPageOptions options = client.MakePageOptions();
    options.m_cancel = &m_isCanceled;
    options.m_deadline = m_callDeadline;
    options.m_isServerErrorKept = true;
    // A COMMIT or ROLLBACK text ends the transaction as SQLEndTran does (PRConnection::RunTransactionText).
    PRRequestOutcome outcome = PRRequestOutcome::ANSWERED;
    try
    {
        return m_statement->GetConnection().RunTransactionText(
            in_text,
            [&](const std::string& in_sent, PRRequestOutcome& out_outcome, std::string& out_transactionId)
            {
                try
                {
                    return RunRowCountRequest(client, options, in_sent, in_listener, out_outcome,
                                              out_transactionId);
                }
                catch (...)
                {
                    outcome = out_outcome;
                    throw;
                }
            });
    }
    catch (...)
    {
        if (nullptr != out_mayHaveRun)
            *out_mayHaveRun = (PRRequestOutcome::UNKNOWN == outcome);
        throw;
    }
}

std::int64_t PRQueryExecutor::RunRowCountRequest(ZeduzoDOV& io_client, const PRPageOptions& in_options,
                                                 const std::string& in_text,
                                                 Support::IWarningListener* in_listener,
                                                 PRRequestOutcome& out_outcome,
                                                 std::string& out_transactionId)
{
    PRPage page;
    bool isPosted = false;
    try
    {
        io_client.PostPage(in_text, page, in_options);
        isPosted = true;
        out_transactionId = page.m_transactionId;
        ReadPage(page, in_options);
        return m_statement->DrainAnswer(page, in_listener, &m_isCanceled, m_callDeadline,
                                        [this](const std::string& in_id)
                                        {
                                            std::lock_guard<std::mutex> lock(m_cancelLock);
                                            m_queryId = in_id;
                                        });
    }
    catch (const ErrorException& error)
    {
        out_transactionId = page.m_transactionId;
        out_outcome = PRTransactionLedger::OutcomeOf(error, isPosted, io_client.IsPostUnanswered());
        // A query that timed out is cancelled on the server, as SQLCancel would.
        if (PRErrors::IsTimeout(error))
        {
            std::string queryId;
            {
                std::lock_guard<std::mutex> lock(m_cancelLock);
                queryId = m_queryId;
            }
            m_statement->CancelQuery(queryId);
        }
        else if (m_isCanceled.load())
        {
            EndCanceledQuery(page);
        }
        // The server had the statement and its answer was not read to its end, or its POST may have reached the
        // server unanswered: what it did is not known. (A POST handed over unanswered is noted when handed over,
        // its late answer awaited.)
        if ((PRRequestOutcome::UNKNOWN == out_outcome) && (isPosted || !io_client.IsPostHandedOver()))
            m_statement->GetConnection().NoteUnansweredStatement(page.m_transactionId, in_text);
        throw;
    }
}

void PRQueryExecutor::EndCanceledQuery(const PRPage& in_answer)
{
    std::string queryId;
    {
        std::lock_guard<std::mutex> lock(m_cancelLock);
        queryId = m_queryId;
    }
    // The answer of a text posted while the cancel came is left unread: the id of the query it started is
    // read from it here.
    if (queryId.empty())
        queryId = ReadUnreadQueryId(in_answer);
    {
        std::lock_guard<std::mutex> lock(m_cancelLock);
        if (queryId.empty() || (queryId == m_canceledQueryId))
            return;
        m_canceledQueryId = queryId;
    }
    m_statement->CancelQuery(queryId);
}

void PRQueryExecutor::PopulateParameters(DSI::IParameterManager* in_parameterManager)
{
    ENTRANCE_LOG(m_statement->GetLog(), LOG_NAMESPACE, LOG_CLASS, "PopulateParameters");
    const PRConnectionSettings& settings = m_statement->GetSettings();
    // One parameter of the type name, sized by the name as a parameter of the type is: the precision and
    // scale of a decimal, the fraction digits of a timestamp, no size for the text and binary types whose
    // values an application's buffer of the type's length might not hold. A marker of unknown type is an
    // unbounded varchar.
    auto registerParameter = [&](std::uint16_t in_number, const std::string& in_type)
    {
        const velmo_wstring typeName =
            velmo_wstring::FromUTF8(in_type.c_str(), static_cast<std::int32_t>(in_type.size()));
        DSI::IParameterSource* parameter = in_parameterManager->RegisterParameter(in_number);
        parameter->SetSQLType(MapRavoriTypeToSqlType(typeName, settings.m_useUnicodeSqlCharacterTypes));
        Support::SqlTypeMetadata& metadata = *parameter->GetTypeMetadata();
        const std::uint64_t length = SizeTypeByName(metadata, typeName, settings, PRTypeUse::Parameter);
        if (metadata.IsAnyCharacterType() || metadata.IsBinaryType())
            parameter->SetLength(length);
    };
    // Markers the server does not describe: their type is unknown until the values come.
    if (m_statementName.empty() || !settings.m_serverCapabilities.IsDescribeInputOutputSupported())
    {
        for (std::uint16_t number = 1; number <= m_numParams; ++number)
            registerParameter(number, "unknown");
        return;
    }
    for (std::uint16_t number = 1; number <= m_numParams; ++number)
        registerParameter(number, m_parameterTypes[number - 1]);
}

void PRQueryExecutor::DescribeInput()
{
    PRResultSet describe(m_statement);
    SetDescribing(&describe);
    try
    {
        describe.Execute("DESCRIBE INPUT " + m_statementName);
        m_parameterTypes.clear();
        while (describe.Move(DSI::DSI_DIR_NEXT, 0) && (m_parameterTypes.size() < UINT16_MAX))
        {
            // The second column is the parameter's type name.
            if (const std::optional<std::string> type = describe.GetCurrentString(1))
                m_parameterTypes.push_back(*type);
        }
    }
    catch (...)
    {
        SetDescribing(nullptr);
        throw;
    }
    SetDescribing(nullptr);
    m_numParams = static_cast<std::uint16_t>(m_parameterTypes.size());
}

void PRQueryExecutor::SetDescribing(PRResultSet* in_describing)
{
    {
        std::lock_guard<std::mutex> lock(m_cancelLock);
        m_describing = in_describing;
    }
    // Read after the result set is in place: either this sees the cancel, or the cancel reaches it.
    if ((nullptr != in_describing) && m_isCanceled.load())
        in_describing->Cancel();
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
    const PRConnectionSettings& settings = m_statement->GetSettings();
    const bool hasValues =
        (nullptr != in_inputs) && (m_numParams > 0) && (!m_statementName.empty() || m_isPrepareSkipped);
    const std::uint32_t setCount = hasValues ? in_inputs->GetNumParameterSets() : 1;
    // A result holds the rows of one execution: a query is refused an array before anything is sent.
    if (!m_isRowCount && (setCount > 1) && IsQueryText(m_text))
        throw ErrorException(Support::DIAG_OPTL_FEAT_NOT_IMPLD, PR_ERROR,
                             velmo_wstring(u"PRArrayOfQuerySets"),
                             {PRUtils::ToWide(std::to_string(setCount))});
    std::vector<std::string> literals;
    // One text per parameter set: an EXECUTE with that set's literals, the text with the set's values written
    // in, or the text itself.
    auto nextText = [&]()
    {
        if (!m_statementName.empty())
        {
            std::string text = "EXECUTE " + m_statementName;
            if (hasValues)
                text += " USING " + FormatParameterLiterals(*in_inputs, settings, true).GetAsUTF8();
            return text;
        }
        if (!hasValues)
            return m_text;
        FormatNextParameterSet(*in_inputs, settings, literals);
        return ReplaceParameterMarkers(m_text, m_markers, literals);
    };
    m_callDeadline = m_statement->GetQueryDeadline();
    RunSets(setCount, nextText, in_warningListener, in_statuses);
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
            std::int64_t count = -1;
            bool mayHaveRun = false;
            try
            {
                count = RunRowCount(in_nextText(), in_warningListener, &mayHaveRun);
            }
            catch (ErrorException& error)
            {
                // A cancel ends the whole execution; a lone set's error is the statement's. A failed set of
                // an array ends the execution too, which then fails (SQL_ERROR) whatever set it was: its
                // error names it, the sets before it keep their success and the sets after it stay unused.
                // A set that a cancel or a timeout ended after its request may have reached the server is
                // one of them, whichever ended it: the server may have run it, so it is counted as
                // processed, failed, with a record that says so. A set the cancel ended before it was sent
                // stays unused.
                if (m_isCanceled.load() && !mayHaveRun)
                    throw;
                if (nullptr != in_statuses)
                    in_statuses->SetStatus(set + 1, DSI::DSI_PARAM_SET_ERROR);
                if (in_setCount > 1)
                {
                    const auto row = static_cast<Support::velmo_row_t>(set + 1);
                    if (mayHaveRun && (nullptr != in_warningListener))
                        in_warningListener->PostWarning(Support::DIAG_GENERAL_WARNING, PR_ERROR,
                                                        velmo_wstring(u"PRParameterSetMayHaveRun"),
                                                        {PRUtils::ToWide(std::to_string(set + 1))}, row, -1);
                    error.SetRowNumber(row, true);
                }
                throw;
            }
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
        // One answer takes the first set only: the other sets are left unused, and said so.
        m_resultSet->Execute(in_nextText());
        if ((nullptr != in_statuses) && (0 != in_setCount))
            in_statuses->SetStatus(1, DSI::DSI_PARAM_SET_SUCCESS);
        if ((in_setCount > 1) && (nullptr != in_warningListener))
            in_warningListener->PostWarning(
                Support::DIAG_GENERAL_WARNING, PR_ERROR, velmo_wstring(u"PRArrayFirstSetOnly"),
                {PRUtils::ToWide(std::to_string(in_setCount))}, SQL_NO_ROW_NUMBER, -1);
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
    {
        std::lock_guard<std::mutex> lock(m_cancelLock);
        if (nullptr != m_describing)
            m_describing->Cancel();
    }
    if (nullptr != m_resultSet)
    {
        m_resultSet->Cancel();
        return;
    }
    std::string queryId;
    {
        std::lock_guard<std::mutex> lock(m_cancelLock);
        queryId = m_queryId;
        m_canceledQueryId = queryId;
    }
    m_statement->CancelQuery(queryId);
}

void PRQueryExecutor::ClearCancel()
{
    ENTRANCE_LOG(m_statement->GetLog(), LOG_NAMESPACE, LOG_CLASS, "ClearCancel");
    m_isCanceled.store(false);
    if (nullptr != m_resultSet)
        m_resultSet->ClearCancel();
}
PRPreparedStmtAutoDeallocate::PRPreparedStmtAutoDeallocate(
    std::string in_name, ZeduzoDOV& io_client, Support::ILogger* in_log, PRConnection& io_connection,
    const PRConnectionSettings& in_settings, const PRCancelFlag* in_cancel, const PRDeadline& in_deadline)
    : m_name(std::move(in_name)), m_client(io_client), m_log(in_log), m_connection(io_connection),
      m_settings(in_settings), m_cancel(in_cancel), m_deadline(in_deadline)
{
}

PRPreparedStmtAutoDeallocate::~PRPreparedStmtAutoDeallocate()
{
    ENTRANCE_LOG(m_log, LOG_NAMESPACE, "PRPreparedStmtAutoDeallocate", "~PRPreparedStmtAutoDeallocate");
    INFO_LOG(m_log, LOG_NAMESPACE, "PRPreparedStmtAutoDeallocate", "~PRPreparedStmtAutoDeallocate",
             "Deallocating prepared statement: %s", m_name.c_str());
    // A cancelled call sends nothing more: the connection forgets the statement as the DEALLOCATE's answer
    // would have it do (the server keeps no prepared statements).
    if ((nullptr != m_cancel) && m_cancel->load())
    {
        ForgetStatement();
        return;
    }
    try
    {
        PRPageOptions options;
        options.m_settings = &m_settings;
        options.m_logger = m_log;
        options.m_isUnreadKept = true;
        options.m_isServerErrorKept = true;
        options.m_cancel = m_cancel;
        options.m_deadline = m_deadline;
        PRPage page;
        m_client.RunToEnd("DEALLOCATE PREPARE " + m_name, page, options);
        m_connection.RemovePreparedStatement(PRUtils::ToWide(m_name));
        if (!page.m_isJson)
        {
            INFO_LOG(m_log, LOG_NAMESPACE, "PRPreparedStmtAutoDeallocate", "~PRPreparedStmtAutoDeallocate",
                     "Error parsing server response for DEALLOCATE PREPARE request. Error code: %d",
                     static_cast<int>(page.m_document.GetParseErrorCode()));
        }
        else if (page.HasError())
        {
            std::string message;
            std::string code;
            PRUtils::ParseAndLogError(page.m_document, m_log, message, code);
            INFO_LOG(m_log, LOG_NAMESPACE, "PRPreparedStmtAutoDeallocate", "~PRPreparedStmtAutoDeallocate",
                     "Error occurred while deallocating prepared statement.                     \n\tError "
                     "message: %s.                     \n\tError code: %s",
                     message.c_str(), code.c_str());
        }
    }
    catch (const ErrorException& error)
    {
        INFO_LOG(m_log, LOG_NAMESPACE, "PRPreparedStmtAutoDeallocate", "~PRPreparedStmtAutoDeallocate",
                 "Error occurred while deallocating prepared statement. %s",
                 PRUtils::GetErrorMessageText(error).c_str());
        if (PRErrors::IsAnswerLost(error))
            ForgetStatement();
    }
    catch (...)
    {
        INFO_LOG(m_log, LOG_NAMESPACE, "PRPreparedStmtAutoDeallocate", "~PRPreparedStmtAutoDeallocate", "%s",
                 "Unknown error occurred while deallocating prepared statement.");
    }
}

void PRPreparedStmtAutoDeallocate::ForgetStatement() noexcept
{
    try
    {
        m_connection.RemovePreparedStatement(PRUtils::ToWide(m_name));
    }
    catch (...)
    {
        INFO_LOG(m_log, LOG_NAMESPACE, "PRPreparedStmtAutoDeallocate", "ForgetStatement", "%s",
                 "Unknown error occurred while forgetting a prepared statement.");
    }
}
} // namespace Velmo::Ravori
