#include "DSI/BatchResult.h"

#include "Tools/Abort.h"

namespace Velmo::DSI
{
const char* ResultToString(std::int32_t in_kind)
{
    switch (in_kind)
    {
    case KNOWN_ROWCOUNT:
        return "KNOWN_ROWCOUNT";
    case UNKNOWN_ROWCOUNT:
        return "UNKNOWN_ROWCOUNT";
    case ERRORS:
        return "ERRORS";
    default:
        VELMO_FATAL("Invalid enum value %ld", static_cast<long>(in_kind));
    }
}

BatchResult::BatchResult(std::size_t in_expectedEntries)
{
    m_results.reserve(in_expectedEntries);
}

BatchResult::~BatchResult() = default;

void BatchResult::AddRowCount(std::uint64_t in_rowCount, bool in_isKnown)
{
    VELMO_ASSERT(ADDING == m_addState);
    m_results.emplace_back(in_isKnown ? KNOWN_ROWCOUNT : UNKNOWN_ROWCOUNT, in_rowCount);
}

void BatchResult::AddErrors(std::vector<Support::ErrorException>& io_errors)
{
    VELMO_ASSERT(ADDING == m_addState);
    m_results.emplace_back(ERRORS, 0);
    m_errors.emplace_back();
    m_errors.back().swap(io_errors);
}

void BatchResult::Finish()
{
    VELMO_ASSERT(ADDING == m_addState);
    m_addState = FINISHED;
    m_resultItr = BEFORE_FIRST;
    m_errorItr = BEFORE_FIRST;
}

DSIBatchPosition BatchResult::MoveNext()
{
    VELMO_ASSERT(ADDING != m_addState);
    const std::size_t next = (BEFORE_FIRST == m_resultItr) ? 0 : m_resultItr + 1;
    if (next >= m_results.size())
    {
        m_resultItr = m_results.size();
        m_addState = FINISHED;
        return DSI_BATCH_END;
    }
    m_resultItr = next;
    m_addState = RETURNING;
    if (ERRORS != m_results[m_resultItr].first)
        return DSI_BATCH_ROW_COUNT;
    m_errorItr = (BEFORE_FIRST == m_errorItr) ? 0 : m_errorItr + 1;
    return DSI_BATCH_ERRORS;
}

void BatchResult::CheckCurrentEntry() const
{
    VELMO_ASSERT(RETURNING == m_addState);
    VELMO_ASSERT(m_results.size() > m_resultItr);
}

bool BatchResult::GetCurrentRowCount(std::uint64_t& out_rowCount)
{
    CheckCurrentEntry();
    if (KNOWN_ROWCOUNT == m_results[m_resultItr].first)
    {
        out_rowCount = m_results[m_resultItr].second;
        return true;
    }
    VELMO_ASSERT(UNKNOWN_ROWCOUNT == m_results[m_resultItr].first);
    return false;
}

const std::vector<Support::ErrorException>& BatchResult::GetCurrentErrors()
{
    static const std::vector<Support::ErrorException> s_none;
    CheckCurrentEntry();
    return (ERRORS == m_results[m_resultItr].first) ? m_errors[m_errorItr] : s_none;
}
} // namespace Velmo::DSI
