#pragma once
// The query executor of one SQL text: decides whether the text is prepared on the server, which texts go for
// prepare, execute and deallocate, how parameter values travel (as SQL literals after " USING "), and whether
// the outcome is a result set or a row count. Each parameter set runs as one EXECUTE.

#include "DSI/Client/DSIResults.h"
#include "DSI/Client/IQueryExecutor.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace Velmo::Ravori
{
class PRResultSet;
class PRStatement;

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
    void Execute(Support::IWarningListener* in_warningListener, DSI::IParameterSetIter* in_inputs,
                 DSI::IParameterSetIter* in_outputs, DSI::IParameterSetStatusSet* in_statuses) override;
    DSI::IResults* GetResults() override;
    std::uint16_t GetNumParams() override { return m_numParams; }

    // Whether a text (leading blanks skipped) is a statement without output, answered by a row count.
    static bool IsRowCountText(const std::string& in_text);

  private:
    // Runs a text without output to its last page; its row count (-1 unknown).
    std::int64_t RunRowCount(const std::string& in_text, Support::IWarningListener* in_listener);
    // Runs the texts of the parameter sets (nextText gives each in turn) into the results.
    void RunSets(std::uint32_t in_setCount, const std::function<std::string()>& in_nextText,
                 Support::IWarningListener* in_warningListener, DSI::IParameterSetStatusSet* in_statuses);
    void ThrowIfCanceled() const;

    PRStatement* m_statement;
    std::string m_text;
    std::string m_statementName;
    DSI::DSIResults m_results;
    PRResultSet* m_resultSet = nullptr;
    std::mutex m_cancelLock;
    std::string m_queryId;
    std::atomic<bool> m_isCanceled{false};
    bool m_isRowCount = false;
    std::uint16_t m_numParams = 0;
};
} // namespace Velmo::Ravori
