#pragma once
// The implementation parameter descriptor (IPD) of a statement: the parameters' SQL types and names. The
// data-source driver registers and updates parameters through it while a statement is prepared or executed.

#include "DSI/Client/IParameterSource.h"
#include "ODBC/Descriptor/Descriptor.h"
#include "Support/AutoPtr.h"

#include <cstdint>

namespace Velmo::DSI
{
class IQueryExecutor;
}

namespace Velmo::ODBC
{
class ExecuteParamSource;
class ImplParamDescriptorRecord;
class Statement;

class ImplParamDescriptor : public Descriptor, public DSI::IParameterManager, public DSI::IParameterUpdater
{
  public:
    // in_statement may be null.
    ImplParamDescriptor(Support::SharedPtr<Support::IMessageSource> in_messageSource,
                        Support::ILogger* in_log, Support::CriticalSection* in_lock,
                        Connection* in_parentConnection, Statement* in_statement);
    ~ImplParamDescriptor() override;

    void ResetRecords();
    // 07002 "DescRecNotSeq" unless records 1 to in_count exist.
    void CheckRecordsSequential(std::uint16_t in_count);

    // The parameter source of one parameter for one execution.
    Support::AutoPtr<ExecuteParamSource> MakeNewExecuteParamSource(std::uint16_t in_parameterNumber,
                                                                   bool in_isInput);

    // Has the executor describe its parameters (automatic IPD), or update the first in_count of them.
    void PopulateParameters(DSI::IQueryExecutor* in_executor);
    void UpdateParameters(DSI::IQueryExecutor* in_executor, std::uint16_t in_count);

    // DSI callbacks, valid only during PopulateParameters and UpdateParameters.
    DSI::IParameterSource* RegisterParameter(std::uint16_t in_parameterNumber) override;
    DSI::IParameterSource* GetParameter(std::uint16_t in_parameterNumber) override;

    // The record, or null.
    ImplParamDescriptorRecord* GetRecord(std::uint16_t in_recNumber);
    SQLULEN* GetRowsProcessedPtr();
    SQLUSMALLINT* GetArrayStatusPtr();

  private:
    Statement* m_statement;
};
} // namespace Velmo::ODBC
