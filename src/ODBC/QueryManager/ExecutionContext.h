#pragma once
// What a data source executes with: the parameter sets of the execution, the status set and the input and
// output parameter-set iterators over them, and the data-at-execution values converted in advance. The
// execution and its results share it, so the results may outlive the execution that built it.

#include "ODBC/DataProcessing/ParamValueConverter.h"
#include "ODBC/QueryManager/ParameterSetIterators.h"
#include "ODBC/QueryManager/ParameterSetStatusSet.h"
#include "ODBC/QueryManager/ParameterSets.h"
#include "ODBC/QueryManager/PreConvertedPushedParameterData.h"
#include "Support/AutoPtr.h"

#include <memory>

namespace Velmo::ODBC
{
struct ExecutionContext
{
    ExecutionContext(IExecutorStatement& in_statement, DSI::IQueryExecutor* in_executor,
                     const ParameterSets& in_sets, std::uint16_t in_numParameters,
                     Support::AutoPtr<ParamValueConverter> in_converter,
                     std::unique_ptr<PreConvertedPushedParameterData> in_preConverted)
        : m_sets(in_sets), m_preConverted(std::move(in_preConverted)),
          m_statuses(in_statement, in_executor, m_sets),
          m_inputs(in_statement, in_numParameters, m_sets, std::move(in_converter), m_preConverted.get()),
          m_outputs(in_statement, m_statuses, in_numParameters)
    {
    }

    ParameterSets m_sets;
    std::unique_ptr<PreConvertedPushedParameterData> m_preConverted;
    ParameterSetStatusSet m_statuses;
    InputParamSetIter m_inputs;
    OutputParamSetIter m_outputs;
};
} // namespace Velmo::ODBC
