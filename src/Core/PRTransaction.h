#pragma once
// The transaction's bookkeeping of one connection. Every request that can begin, change or end a transaction
// passes here, whatever sent it (SQLEndTran, autocommit switched on, SQL_ATTR_RESET_CONNECTION, the COMMIT,
// ROLLBACK or START TRANSACTION text of a statement, a statement's POST or its later pages), and its outcome
// is decided once (OutcomeOf): answered, not sent, or unknown, the request having perhaps reached the server
// while its answer was not read. What the driver then tells and the transaction's state follow that outcome
// the same way for every path:
// - a statement whose outcome is unknown may have changed the transaction: a commit then rolls back and
//   fails (25S03) rather than make durable work the application was told failed;
// - an end whose outcome is unknown ends the transaction on the driver's side and answers 08007; the late
//   answer, when it comes, tells what the server did, which the next end with nothing done since reports.
//
// The START TRANSACTION of a transaction the ODBC layer began is sent before the first request made in it,
// by that request's own call, under its cancel flag and deadline (SendDueBegin).
//
// Lock: one of its own, innermost but for the session's lock, which it takes for a copy or an update.

#include "API/PRCancelFlag.h"
#include "API/PRDeadline.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace Velmo::Support
{
class ErrorException;
}

namespace Velmo::Ravori
{
struct PRConnectionSettings;

// What became of a request.
enum class PRRequestOutcome
{
    // The server's answer was read.
    ANSWERED,
    // The request certainly never reached the server.
    NOT_SENT,
    // It may have reached the server and its answer was not read.
    UNKNOWN
};

// What a late answer, read as far as it went, shows of its request.
enum class PRLateAnswer
{
    // The request ran to its end without an error.
    DONE,
    // The server refused it or failed it.
    FAILED,
    // No answer, or none that tells.
    NONE
};

class PRTransactionLedger
{
  public:
    // The transaction texts, known by their first words.
    enum class TextKind
    {
        OTHER,
        BEGIN,
        COMMIT,
        ROLLBACK
    };

    // What the next end of the transaction answers after an end that answered 08007, with nothing done since.
    enum class Retry
    {
        // No such end: the end goes on as usual.
        NONE,
        // Its late answer is not in: 08007 again.
        STILL_UNKNOWN,
        // The server did what the end asks.
        SUCCESS,
        // The transaction was not committed and nothing of it is left.
        NOT_COMMITTED,
        // The transaction was committed (a rollback asked).
        COMMITTED
    };

    // What an end of the transaction does.
    struct EndPlan
    {
        // The transaction was begun on the driver's side only: no request, nothing to end on the server.
        bool m_isNothingSent = false;
        // A commit of work a statement may have done unbeknown to the application: rolled back instead.
        bool m_isUnsure = false;
    };

    explicit PRTransactionLedger(PRConnectionSettings& io_settings);

    // The one decision of a request's outcome from the error that ended its call: in_isPosted when the POST
    // was answered (its later pages were being read), in_isPostUnanswered when the POST itself may have
    // reached the server unanswered (ZeduzoDOV::IsPostUnanswered).
    static PRRequestOutcome OutcomeOf(const Support::ErrorException& in_error, bool in_isPosted,
                                      bool in_isPostUnanswered);

    // The offset of a text's first word: leading blanks, comments ("--" to the end of the line, "/* */")
    // and opening parentheses skipped.
    static std::size_t FirstWordAt(std::string_view in_text);
    // What a text is, by its first words (FirstWordAt).
    static TextKind KindOfText(std::string_view in_text);

    // ---- The transaction's life.
    // Nothing held: after a connect, a reset or a disconnect.
    void Clear();
    // The ODBC layer began a transaction: in_beginText is due before its first request. Ends the hold of a
    // lost transaction and forgets an earlier end's outcome (something is done since).
    void MarkBegun(std::string in_beginText);
    // Sends the due START TRANSACTION through in_send (once, for the first request of the transaction),
    // unless in_text itself begins one (which ends the due begin once the server answers that it began one).
    // A caller that finds another's begin under way waits for it under its own cancel flag and deadline; a
    // begin that fails stays due, for the next request.
    void SendDueBegin(std::string_view in_text, const PRCancelFlag* in_cancel, const PRDeadline& in_deadline,
                      const std::function<void(const std::string&)>& in_send);
    // Whether a begin the server reported is one the driver did not ask for (autocommit mode).
    bool IsImplicitBegin();
    // The server reported the end of the transaction (in_forgottenId: that it does not know the one of that
    // id). Answers whether it is the connection's transaction that ends, and sets what the caller tells: the
    // ODBC layer (out_isToldToListener) and the autocommit property (out_isAutoCommitRestored).
    bool ReportEnd(const std::string* in_forgottenId, bool& out_isToldToListener,
                   bool& out_isAutoCommitRestored);

    // ---- Ends (SQLEndTran, autocommit on, the reset, the COMMIT and ROLLBACK texts).
    // After an end that answered 08007 with nothing done since: what this end answers (taken once known).
    Retry TakeRetry(bool in_isCommit);
    // The start of an end; in_isCall for SQLEndTran and its kin, whose call tells the ODBC layer itself.
    EndPlan BeginEnd(bool in_isCommit, bool in_isCall);
    // The end of an end's call: whether the server reported the transaction's end meanwhile.
    bool FinishEnd();
    // An end whose outcome is unknown (08007): in_transactionId, what it asked.
    void NoteUnknownEnd(const std::string& in_transactionId, bool in_isCommit);

    // ---- Statements.
    // A statement of transaction in_transactionId whose outcome is unknown: it may have changed the
    // transaction (in_isAwaited: its late answer will tell). Answers whether it counts (a query, a
    // transaction text or a statement of another transaction does not).
    bool NoteStatement(const std::string& in_transactionId, const std::string& in_text, bool in_isAwaited);
    // An end's POST handed over unanswered: its late answer is awaited (NoteLateAnswer).
    void NoteAwaitedEnd(const std::string& in_transactionId, bool in_isCommit);
    // The late answer of an awaited statement or end of transaction in_transactionId.
    void NoteLateAnswer(const std::string& in_transactionId, PRLateAnswer in_answer);

  private:
    struct UnsureWork
    {
        std::string m_transactionId;
        // Statements whose late answer is still awaited.
        std::size_t m_awaited = 0;
        // A statement that may have changed the transaction.
        bool m_isChanged = false;
    };
    // The last end whose POST was handed over unanswered, and whether it answered 08007.
    struct LateEnd
    {
        std::string m_transactionId;
        bool m_isCommit = true;
        bool m_isAwaited = false;
        PRLateAnswer m_answer = PRLateAnswer::NONE;
        bool m_isReported = false;
    };

    PRConnectionSettings& m_settings;
    std::mutex m_lock;
    std::condition_variable m_beginChanged;
    bool m_inExplicitTransaction = false;
    bool m_endingTransaction = false;
    // An end reported while m_endingTransaction: the ending call tells the ODBC layer.
    bool m_isEndReported = false;
    // The START TRANSACTION due before the transaction's first request (empty: none), and whether a call is
    // sending it.
    std::string m_dueBegin;
    bool m_isBeginSending = false;
    UnsureWork m_unsureWork;
    std::optional<LateEnd> m_lateEnd;
};
} // namespace Velmo::Ravori
