#pragma once
// The parameter sets a data source reads and writes during one execution, and their iterators:
// - InputParameterSet / InputParamSetIter: for each non-ignored row, the input values of the application's
//   buffers converted into the parameters' sources (data-at-execution values read back from the
//   pre-converted store, or left to arrive as pushed data);
// - OutputParameterSet / OutputParamSetIter: the values the data source wrote for each row, written back into
//   the application's buffers when the data source moves past the row (and for the last row when it ends).
// Sets are numbered for the data source from 1, ignored rows left out.

#include "DSI/Client/IParameterSource.h"
#include "ODBC/Descriptor/ParamSources.h"
#include "ODBC/QueryManager/ParameterSets.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <vector>

namespace Velmo::Support
{
class ISqlToCConverter;
}

namespace Velmo::ODBC
{
class AppDescriptor;
class AppDescriptorRecord;
class IExecutorStatement;
class ImplParamDescriptor;
class ParameterSetStatusSet;
class ParamValueConverter;
class PreConvertedPushedParameterData;
class VariableWidthCellConverter;

// Whether the record's value in its current row is data-at-execution: SQL_DATA_AT_EXEC or an
// SQL_LEN_DATA_AT_EXEC length, without SQL_NULL_DATA in the indicator.
bool IsDataAtExecInRow(const AppDescriptorRecord& in_record);

class ParameterSet : public DSI::IParameterSet
{
  public:
    ~ParameterSet() override;

    void GetParameters(std::vector<DSI::IParameterSource*>& out_parameters) override;
    std::uint16_t GetNumParameters() override { return m_numParameters; }

    std::vector<Support::AutoPtr<ExecuteParamSource>>& GetSources() { return m_sources; }
    std::uint32_t GetCurrentSetNumber() const { return m_currentSetNumber; }
    void AdvanceSetNumber() { ++m_currentSetNumber; }

  protected:
    // A source for every parameter 1 to n of the given directions; "DescRecNotFound" for a missing record.
    ParameterSet(ImplParamDescriptor* in_ipd, std::uint16_t in_numParameters, bool in_isInput);

  private:
    std::vector<Support::AutoPtr<ExecuteParamSource>> m_sources;
    std::uint16_t m_numParameters;
    std::uint32_t m_currentSetNumber = 0;
};

// The input and input/output parameters.
class InputParameterSet : public ParameterSet
{
  public:
    InputParameterSet(ImplParamDescriptor* in_ipd, std::uint16_t in_numParameters);
};

// The output and input/output parameters, over snapshots of their descriptions.
class OutputParameterSet : public ParameterSet
{
  public:
    OutputParameterSet(ImplParamDescriptor* in_ipd, std::uint16_t in_numParameters);
};

class InputParamSetIter : public DSI::IParameterSetIter
{
  public:
    // The converter is the execution's (taken over); the store is not owned and may be null.
    InputParamSetIter(IExecutorStatement& in_statement, std::uint16_t in_numParameters,
                      ParameterSets& in_sets, Support::AutoPtr<ParamValueConverter> in_converter,
                      PreConvertedPushedParameterData* in_preConverted);
    ~InputParamSetIter() override;

    // Converts the next non-ignored row's values; false past the last.
    bool Next() override;
    DSI::IParameterSet* GetParameterSet() override { return &m_set; }
    std::uint32_t GetCurrentParameterSetNumber() override { return m_set.GetCurrentSetNumber(); }
    std::uint32_t GetNumParameterSets() override;
    bool IsEmpty() override { return 0 == m_set.GetNumParameters(); }

  private:
    // Converts every input value of the 1-based application row.
    void PullInput(std::uint32_t in_row);
    void ConvertOne(ExecuteParamSource& io_source, AppDescriptorRecord& in_record, std::uint16_t in_number);
    // After a failed conversion: the pre-converted values of the failed and later sources of the row are
    // passed over, so that the next rows read their own.
    void SkipPreConvertedValues(std::size_t in_firstSource, std::uint32_t in_row);

    IExecutorStatement& m_statement;
    AppDescriptor* m_apd;
    InputParameterSet m_set;
    ParameterSets& m_sets;
    ParameterSets::Iterator m_iterator;
    PreConvertedPushedParameterData* m_preConverted;
    Support::AutoPtr<ParamValueConverter> m_converter;
};

class OutputParamSetIter : public DSI::IParameterSetIter
{
  public:
    OutputParamSetIter(IExecutorStatement& in_statement, ParameterSetStatusSet& in_statuses,
                       std::uint16_t in_numParameters);
    ~OutputParamSetIter() override;

    // The APD outputs are written into while the data source may write them; null otherwise. The
    // converters made so far are dropped.
    void SetAPD(AppDescriptor* in_apd);

    // Writes the outputs of the current set, then moves to the next non-ignored row; false past the last.
    bool Next() override;
    DSI::IParameterSet* GetParameterSet() override { return &m_set; }
    std::uint32_t GetCurrentParameterSetNumber() override { return m_set.GetCurrentSetNumber(); }
    std::uint32_t GetNumParameterSets() override;
    bool IsEmpty() override { return 0 == m_set.GetNumParameters(); }

  private:
    struct Output
    {
        ExecuteParamSource* m_source;
        AppDescriptorRecord* m_record;
    };
    struct Converter
    {
        Support::AutoPtr<VariableWidthCellConverter> m_variable;
        Support::AutoPtr<Support::ISqlToCConverter> m_single;
        std::int16_t m_singleCType = 0;
        bool m_isMade = false;
    };

    void WriteOutputs();
    void WriteOutput(const Output& in_output, Support::velmo_row_t in_row);

    IExecutorStatement& m_statement;
    ParameterSetStatusSet& m_statuses;
    OutputParameterSet m_set;
    ParameterSets::Iterator m_iterator;
    AppDescriptor* m_apd = nullptr;
    std::vector<Converter> m_converters;
    std::vector<Output> m_outputs;
    bool m_isPending = false;
};
} // namespace Velmo::ODBC
