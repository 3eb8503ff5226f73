#pragma once
// The query executor of one SQL text: decides whether the text is prepared on the server, which texts go for
// prepare, describe, execute and deallocate, how parameter values travel (as SQL literals after " USING ", or
// in place of the markers when the text is not prepared on the server), and whether the outcome is a result
// set or a row count. Each parameter set runs as one EXECUTE.
//
// Only a text with parameter markers is prepared on the server. Its parameters come from DESCRIBE INPUT and,
// before it runs, its columns from DESCRIBE OUTPUT. A prepare is skipped (ForceNoPrepare, a text too long for
// the request header, a server without PREPARE): the columns of a SELECT then come from the text run with
// LIMIT 0, and every execution runs the text with the values written in.

#include "API/PRCancelFlag.h"
#include "API/PRDeadline.h"
#include "API/PRPage.h"
#include "Core/PRTransaction.h"
#include "DSI/Client/DSIResults.h"
#include "DSI/Client/IQueryExecutor.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Velmo::Support
{
class ILogger;
}

namespace Velmo::Ravori
{
class PRConnection;
class PRJsonDocument;
class PRResultSet;
class PRStatement;
class ZeduzoDOV;
struct PRConnectionSettings;

// Deallocates a statement prepared on the server when it goes out of scope, and removes it from the
// connection's registry; failures are logged, never thrown.
class PRPreparedStmtAutoDeallocate
{
  public:
    // The DEALLOCATE waits within the call's cancel and deadline; after a cancel it is not sent, and the
    // connection forgets the statement.
    PRPreparedStmtAutoDeallocate(std::string in_name, ZeduzoDOV& io_client, Support::ILogger* in_log,
                                 PRConnection& io_connection, const PRConnectionSettings& in_settings,
                                 const PRCancelFlag* in_cancel = nullptr, const PRDeadline& in_deadline = {});
    ~PRPreparedStmtAutoDeallocate();
    PRPreparedStmtAutoDeallocate(const PRPreparedStmtAutoDeallocate&) = delete;
    PRPreparedStmtAutoDeallocate& operator=(const PRPreparedStmtAutoDeallocate&) = delete;

  private:
    std::string m_name;
    ZeduzoDOV& m_client;
    Support::ILogger* m_log;
    PRConnection& m_connection;
    const PRConnectionSettings& m_settings;
    const PRCancelFlag* m_cancel;
    PRDeadline m_deadline;

    void ForgetStatement() noexcept;
};

class PRQueryExecutor : public DSI::IQueryExecutor
{
  public:
    // in_isDirect: the text runs once, at once (no describe at prepare).
    PRQueryExecutor(PRStatement* in_statement, const std::string& in_text, bool in_isDirect);
    ~PRQueryExecutor() override;

    void CancelExecute() override;
    void ClearCancel() override;
    void PopulateParameters(DSI::IParameterManager* in_parameterManager) override;
    void PushParamData(const DSI::DSIParameterCoordinate& in_coordinate,
                       DSI::IParameterSource& in_pushedData) override;
    void FinalizePushedParamData() override;
    // Values become literals of the statement text: data-at-execution values come whole, like the others.
    bool TakesPushedParamData() override { return false; }
    void Execute(Support::IWarningListener* in_warningListener, DSI::IParameterSetIter* in_inputs,
                 DSI::IParameterSetIter* in_outputs, DSI::IParameterSetStatusSet* in_statuses) override;
    DSI::IResults* GetResults() override;
    std::uint16_t GetNumParams() override { return m_numParams; }

    // Whether a text (leading blanks skipped) is a statement without output, answered by a row count.
    static bool IsRowCountText(const std::string& in_text);
    // Whether a text is a query, which answers with rows, by its first word (leading blanks, comments and
    // opening parentheses skipped).
    static bool IsQueryText(const std::string& in_text);
    // Whether what a text does may be work that a commit makes durable: anything but a query (an EXPLAIN
    // ANALYZE runs its statement), a PREPARE or DEALLOCATE PREPARE, and the start and ends of transactions;
    // known by the first words after leading blanks, comments and opening parentheses.
    static bool MayChangeData(const std::string& in_text);
    // Whether the text begins with the words, ignoring case, followed by its end or a character that can't
    // continue a word; any run of blanks in the text matches the blank between two words.
    static bool BeginsWithWords(std::string_view in_text, std::string_view in_words);

    // The offsets of the text's parameter markers: each "?" outside string literals, quoted identifiers and
    // comments.
    static std::vector<std::size_t> FindParameterMarkers(const std::string& in_text);
    // The text with the markers at the offsets replaced by the literals, in order; a marker without a literal
    // stays. A blank separates a literal from a neighbour it could join with ("-" and "-5" would begin a
    // comment).
    static std::string ReplaceParameterMarkers(const std::string& in_text,
                                               const std::vector<std::size_t>& in_markers,
                                               const std::vector<std::string>& in_literals);

  private:
    // Describes the prepared statement's parameters and columns, or the columns of a SELECT that is not
    // prepared on the server, or the fixed columns of a SHOW, DESCRIBE or EXPLAIN text.
    void Describe(bool in_isDirect);
    // The prepared statement's parameter types, from DESCRIBE INPUT.
    void DescribeInput();
    // The result set of a describe that a cancel reaches too (none: nullptr); a cancel already made reaches
    // it at once.
    void SetDescribing(PRResultSet* in_describing);
    // Only inside a handler: whether the error in flight is a request's answer lost (PRErrors::IsAnswerLost).
    static bool IsAnswerLostInFlight() noexcept;
    // DEALLOCATE of the server's statement, under the call's cancel and query timeout; failures are logged,
    // and one that ended before the answer leaves the statement forgotten.
    void Deallocate() noexcept;
    // The connection forgets the prepared statement without a DEALLOCATE; failures are logged.
    void ForgetPrepared() noexcept;
    // After a cancel ended a text without output: its query ends on the server, once, also when its id came
    // only with an answer left unread.
    void EndCanceledQuery(const PRPage& in_answer);
    // Runs a text without output to its last page; its row count (-1 unknown). When it throws,
    // out_mayHaveRun (if given) tells whether the text may have reached the server while its answer was not
    // read (its outcome unknown).
    std::int64_t RunRowCount(const std::string& in_text, Support::IWarningListener* in_listener,
                             bool* out_mayHaveRun = nullptr);
    // The request of RunRowCount: posts the text (sent as is) and reads its answer; out_outcome and
    // out_transactionId tell what became of the request and the transaction it carried.
    std::int64_t RunRowCountRequest(ZeduzoDOV& io_client, const PRPageOptions& in_options,
                                    const std::string& in_text, Support::IWarningListener* in_listener,
                                    PRRequestOutcome& out_outcome, std::string& out_transactionId);
    // Runs the texts of the parameter sets (nextText gives each in turn) into the results.
    void RunSets(std::uint32_t in_setCount, const std::function<std::string()>& in_nextText,
                 Support::IWarningListener* in_warningListener, DSI::IParameterSetStatusSet* in_statuses);

    PRStatement* m_statement;
    std::string m_text;
    std::string m_statementName;
    DSI::DSIResults m_results;
    PRResultSet* m_resultSet = nullptr;
    // Guards the running query's id, the id a cancel ended and the describe under way.
    std::mutex m_cancelLock;
    std::string m_queryId;
    std::string m_canceledQueryId;
    PRResultSet* m_describing = nullptr;
    PRCancelFlag m_isCanceled;
    // Where the waits of the application's current call (prepare, execute) end.
    PRDeadline m_callDeadline;
    bool m_isRowCount = false;
    // The offsets of the parameter markers in m_text.
    std::vector<std::size_t> m_markers;
    // The text has markers but is not prepared on the server: the values are written into it.
    bool m_isPrepareSkipped = false;
    std::uint16_t m_numParams = 0;
    // The type name of each parameter, as the one DESCRIBE INPUT of the prepare gave them.
    std::vector<std::string> m_parameterTypes;
};
} // namespace Velmo::Ravori
