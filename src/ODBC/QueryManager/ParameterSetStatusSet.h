#pragma once
// The status of every application parameter set of one execution, kept in the application's
// SQL_ATTR_PARAM_STATUS_PTR array (or an array of its own when there is none), and the counts of successful
// and unused sets. The data source reports each set's outcome through it by set number (from 1, ignored
// rows left out); an error is never turned back into success.

#include "DSI/Client/IParameterSource.h"
#include "ODBC/ODBCHeaders.h"

#include <cstdint>
#include <vector>

namespace Velmo::DSI
{
class IQueryExecutor;
}

namespace Velmo::ODBC
{
class IExecutorStatement;
class ImplParamDescriptor;
class ParameterSets;

class ParameterSetStatusSet : public DSI::IParameterSetStatusSet
{
  public:
    // Every row of the array in use becomes SQL_PARAM_UNUSED. The sets are not owned.
    ParameterSetStatusSet(IExecutorStatement& in_statement, DSI::IQueryExecutor* in_executor,
                          ParameterSets& in_sets);
    ~ParameterSetStatusSet() override;

    // CallbackException "InvalidExecStatusCode" for an array value or status outside the known ones.
    DSI::DSIParameterSetStatus GetStatus(std::uint32_t in_parameterSetNumber) override;
    void SetStatus(std::uint32_t in_parameterSetNumber, DSI::DSIParameterSetStatus in_status) override;
    std::uint32_t GetNumParameterSets() override;
    bool IsEmpty() override;

    bool HasErrors() const;
    bool HasSuccessfulSets() const { return 0 != m_numSuccessfulSets; }
    // Whether a set that is not ignored was left unused after a set that failed: the failure ended the
    // execution before it.
    bool HasSetsLeftAfterError() const;

    // The value of SQL_ATTR_PARAMS_PROCESSED_PTR: the rows up to the last one that was used, or all rows
    // when the last non-ignored one was used without an error.
    SQLULEN GetParamsProcessed();

    // Follows the IPD's current status pointer (the application may change it between results); without
    // one, the array of its own.
    void UpdateStatusArray(ImplParamDescriptor* in_ipd);

    ParameterSets& GetParameterSets() { return m_paramSets; }

  private:
    SQLUSMALLINT* GetInternalArray();

    std::vector<SQLUSMALLINT> m_internalArray;
    SQLUSMALLINT* m_statusArray = nullptr;
    ParameterSets& m_paramSets;
    std::uint32_t m_highestSetSet = 0;
    std::uint32_t m_numSuccessfulSets = 0;
    std::uint32_t m_numUnusedSets;
};
} // namespace Velmo::ODBC
