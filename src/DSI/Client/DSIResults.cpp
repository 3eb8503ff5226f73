#include "DSI/Client/DSIResults.h"

#include "Tools/Abort.h"

namespace Velmo::DSI
{
DSIResults::Record::Record(Support::AutoPtr<IResult> in_result, std::int32_t in_tag)
    : m_result(std::move(in_result)), m_tag(in_tag)
{
    VELMO_ASSERT(!m_result.IsNull());
}

DSIResults::DSIResults() = default;

DSIResults::~DSIResults() = default;

IResult* DSIResults::GetCurrentResult()
{
    return (m_currentIndex < m_results.size()) ? m_results[m_currentIndex].m_result.Get() : nullptr;
}

bool DSIResults::GetCurrentResultTag(std::int32_t& out_tag)
{
    if (m_currentIndex >= m_results.size())
        return false;
    out_tag = m_results[m_currentIndex].m_tag;
    return 0 != out_tag;
}

std::uint16_t DSIResults::GetResultCount()
{
    return static_cast<std::uint16_t>(m_results.size());
}

bool DSIResults::MoveToNextResult()
{
    if (m_currentIndex >= m_results.size())
        return false;
    ++m_currentIndex;
    return m_currentIndex < m_results.size();
}

void DSIResults::Reset()
{
    m_currentIndex = 0;
}

void DSIResults::AddResult(Support::AutoPtr<IResult> in_result)
{
    m_results.emplace_back(std::move(in_result), 0);
}

void DSIResults::Clear()
{
    m_results.clear();
    m_currentIndex = 0;
}

DSIResultStream::DSIResultStream(IResults* in_results) : m_results(in_results) {}

bool DSIResultStream::GetResultCount(std::uint64_t& out_count)
{
    if (nullptr == m_results)
        return false;
    out_count = m_results->GetResultCount();
    return true;
}

bool DSIResultStream::GetCurrentResultTag(std::int32_t& out_tag)
{
    return (nullptr != m_results) && m_results->GetCurrentResultTag(out_tag);
}

IResult* DSIResultStream::GetNextResult(Support::IWarningListener* /*in_warningListener*/,
                                        IParameterSetIter* /*in_outputs*/,
                                        IParameterSetStatusSet* /*in_statuses*/)
{
    if (nullptr == m_results)
        return nullptr;
    if (!m_isStarted)
    {
        m_isStarted = true;
        return m_results->GetCurrentResult();
    }
    return m_results->MoveToNextResult() ? m_results->GetCurrentResult() : nullptr;
}
} // namespace Velmo::DSI
