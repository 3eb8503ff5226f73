#include "Core/PRTransaction.h"

#include "Core/PRConnectionSettings.h"
#include "Core/PRErrors.h"
#include "DataEngine/PRQueryExecutor.h"
#include "Support/Exceptions/ErrorException.h"

#include <chrono>
#include <utility>

namespace Velmo::Ravori
{
namespace
{
bool IsBlank(char in_char)
{
    return (' ' == in_char) || ('\t' == in_char) || ('\n' == in_char) || ('\r' == in_char) ||
           ('\f' == in_char) || ('\v' == in_char);
}

bool IsKnownTransaction(const std::string& in_transactionId)
{
    return !in_transactionId.empty() && ("NONE" != in_transactionId);
}

// A caller waiting for another's begin looks at its cancel flag and deadline this often.
constexpr std::chrono::milliseconds BEGIN_WAIT_STEP{20};
} // namespace

PRTransactionLedger::PRTransactionLedger(PRConnectionSettings& io_settings) : m_settings(io_settings) {}

PRRequestOutcome PRTransactionLedger::OutcomeOf(const Support::ErrorException& in_error, bool in_isPosted,
                                                bool in_isPostUnanswered)
{
    if (!PRErrors::IsAnswerLost(in_error))
        return PRRequestOutcome::ANSWERED;
    return (in_isPosted || in_isPostUnanswered) ? PRRequestOutcome::UNKNOWN : PRRequestOutcome::NOT_SENT;
}

std::size_t PRTransactionLedger::FirstWordAt(std::string_view in_text)
{
    std::size_t at = 0;
    while (at < in_text.size())
    {
        if (IsBlank(in_text[at]) || ('(' == in_text[at]))
        {
            ++at;
        }
        else if (0 == in_text.compare(at, 2, "--"))
        {
            const std::size_t end = in_text.find('\n', at);
            at = (std::string_view::npos == end) ? in_text.size() : end + 1;
        }
        else if (0 == in_text.compare(at, 2, "/*"))
        {
            const std::size_t end = in_text.find("*/", at + 2);
            at = (std::string_view::npos == end) ? in_text.size() : end + 2;
        }
        else
        {
            break;
        }
    }
    return at;
}

PRTransactionLedger::TextKind PRTransactionLedger::KindOfText(std::string_view in_text)
{
    const std::string_view text = in_text.substr(FirstWordAt(in_text));
    if (PRQueryExecutor::BeginsWithWords(text, "START TRANSACTION"))
        return TextKind::BEGIN;
    if (PRQueryExecutor::BeginsWithWords(text, "COMMIT"))
        return TextKind::COMMIT;
    if (PRQueryExecutor::BeginsWithWords(text, "ROLLBACK"))
        return TextKind::ROLLBACK;
    return TextKind::OTHER;
}

void PRTransactionLedger::Clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_inExplicitTransaction = false;
    m_endingTransaction = false;
    m_isEndReported = false;
    m_dueBegin.clear();
    m_unsureWork = UnsureWork();
    m_lateEnd.reset();
    m_beginChanged.notify_all();
}

void PRTransactionLedger::MarkBegun(std::string in_beginText)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_inExplicitTransaction = true;
    m_dueBegin = std::move(in_beginText);
    m_lateEnd.reset();
    // A new transaction ends the hold of a lost one: its statements go in the new one.
    m_settings.m_session.Update([](PRSessionState& io_state)
                                { return std::exchange(io_state.m_isTransactionLost, false); });
}

void PRTransactionLedger::SendDueBegin(std::string_view in_text, const PRCancelFlag* in_cancel,
                                       const PRDeadline& in_deadline,
                                       const std::function<void(const std::string&)>& in_send)
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_dueBegin.empty())
        return;
    // The due begin itself, and the application's own START TRANSACTION, which begins the transaction once
    // the server answers that it did (IsImplicitBegin).
    if (TextKind::BEGIN == KindOfText(in_text))
        return;
    while (m_isBeginSending)
    {
        if ((nullptr != in_cancel) && in_cancel->load())
            throw PRErrors::Canceled();
        if (in_deadline.HasPassed())
            in_deadline.Throw();
        m_beginChanged.wait_for(lock, BEGIN_WAIT_STEP);
    }
    if (m_dueBegin.empty())
        return;
    m_isBeginSending = true;
    const std::string text = m_dueBegin;
    lock.unlock();
    bool isSent = false;
    try
    {
        in_send(text);
        isSent = true;
    }
    catch (...)
    {
        lock.lock();
        m_isBeginSending = false;
        m_beginChanged.notify_all();
        throw;
    }
    lock.lock();
    m_isBeginSending = false;
    if (isSent)
        m_dueBegin.clear();
    m_beginChanged.notify_all();
}

bool PRTransactionLedger::IsImplicitBegin()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_dueBegin.clear();
    return !m_inExplicitTransaction;
}

bool PRTransactionLedger::ReportEnd(const std::string* in_forgottenId, bool& out_isToldToListener,
                                    bool& out_isAutoCommitRestored)
{
    out_isToldToListener = false;
    out_isAutoCommitRestored = false;
    std::lock_guard<std::mutex> lock(m_lock);
    // Checked under the lock, so that an end told meanwhile is not told twice, and a transaction begun
    // meanwhile is not the one that ends.
    bool isOtherTransaction = false;
    m_settings.m_session.Update(
        [&](PRSessionState& io_state)
        {
            if ((nullptr != in_forgottenId) && (!IsKnownTransaction(io_state.m_transactionId) ||
                                                (*in_forgottenId != io_state.m_transactionId)))
            {
                isOtherTransaction = true;
                return false;
            }
            io_state.m_transactionId = "NONE";
            // A statement that began in the lost transaction and posts after this would run outside any: it
            // is refused until the application ends the transaction (EndLostTransaction).
            io_state.m_isTransactionLost =
                (nullptr != in_forgottenId) && m_inExplicitTransaction && !m_endingTransaction;
            return true;
        });
    if (isOtherTransaction)
        return false;
    // During SQLEndTran the ending call tells the ODBC layer, whoever reported the end: its own answer, or
    // another statement's answer that the server no longer knows the transaction (which the end made so).
    if (m_endingTransaction)
        m_isEndReported = true;
    else
    {
        out_isAutoCommitRestored = !m_inExplicitTransaction;
        out_isToldToListener = true;
    }
    m_inExplicitTransaction = false;
    m_dueBegin.clear();
    return true;
}

PRTransactionLedger::Retry PRTransactionLedger::TakeRetry(bool in_isCommit)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_lateEnd || !m_lateEnd->m_isReported || m_inExplicitTransaction ||
        IsKnownTransaction(m_settings.m_session.Get()->m_transactionId))
        return Retry::NONE;
    if (PRLateAnswer::NONE == m_lateEnd->m_answer)
        return Retry::STILL_UNKNOWN;
    const LateEnd end = *std::exchange(m_lateEnd, std::nullopt);
    if (PRLateAnswer::FAILED == end.m_answer)
        return Retry::NOT_COMMITTED;
    // The server did what the earlier end asked.
    if (end.m_isCommit == in_isCommit)
        return Retry::SUCCESS;
    return end.m_isCommit ? Retry::COMMITTED : Retry::NOT_COMMITTED;
}

PRTransactionLedger::EndPlan PRTransactionLedger::BeginEnd(bool in_isCommit, bool in_isCall)
{
    std::lock_guard<std::mutex> lock(m_lock);
    EndPlan plan;
    const std::string transactionId = m_settings.m_session.Get()->m_transactionId;
    m_lateEnd.reset();
    if (in_isCall)
    {
        m_endingTransaction = true;
        m_isEndReported = false;
        // Nothing went to the server in this transaction (its begin is still due, or there is none): it ends
        // here.
        if (!IsKnownTransaction(transactionId))
        {
            m_dueBegin.clear();
            m_inExplicitTransaction = false;
            plan.m_isNothingSent = true;
            return plan;
        }
    }
    plan.m_isUnsure = in_isCommit && IsKnownTransaction(transactionId) &&
                      (m_unsureWork.m_transactionId == transactionId) &&
                      ((0 != m_unsureWork.m_awaited) || m_unsureWork.m_isChanged);
    return plan;
}

bool PRTransactionLedger::FinishEnd()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_endingTransaction = false;
    return std::exchange(m_isEndReported, false);
}

void PRTransactionLedger::NoteUnknownEnd(const std::string& in_transactionId, bool in_isCommit)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The late answer may be in already (the POST handed over): it is kept.
    if (!m_lateEnd || (m_lateEnd->m_transactionId != in_transactionId) ||
        (m_lateEnd->m_isCommit != in_isCommit))
        m_lateEnd = LateEnd{in_transactionId, in_isCommit, false, PRLateAnswer::NONE, false};
    m_lateEnd->m_isReported = true;
}

bool PRTransactionLedger::NoteStatement(const std::string& in_transactionId, const std::string& in_text,
                                        bool in_isAwaited)
{
    if (!IsKnownTransaction(in_transactionId) || !PRQueryExecutor::MayChangeData(in_text))
        return false;
    std::lock_guard<std::mutex> lock(m_lock);
    // A statement of a transaction that has ended since changes nothing a later commit makes durable.
    if (in_transactionId != m_settings.m_session.Get()->m_transactionId)
        return false;
    if (in_transactionId != m_unsureWork.m_transactionId)
        m_unsureWork = UnsureWork{in_transactionId};
    if (in_isAwaited)
        ++m_unsureWork.m_awaited;
    else
        m_unsureWork.m_isChanged = true;
    return true;
}

void PRTransactionLedger::NoteAwaitedEnd(const std::string& in_transactionId, bool in_isCommit)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_lateEnd = LateEnd{in_transactionId, in_isCommit, true, PRLateAnswer::NONE, false};
}

void PRTransactionLedger::NoteLateAnswer(const std::string& in_transactionId, PRLateAnswer in_answer)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_lateEnd && m_lateEnd->m_isAwaited && (in_transactionId == m_lateEnd->m_transactionId))
    {
        m_lateEnd->m_isAwaited = false;
        m_lateEnd->m_answer = in_answer;
        return;
    }
    if ((in_transactionId != m_unsureWork.m_transactionId) || (0 == m_unsureWork.m_awaited))
        return;
    --m_unsureWork.m_awaited;
    if (PRLateAnswer::FAILED != in_answer)
        m_unsureWork.m_isChanged = true;
}
} // namespace Velmo::Ravori
