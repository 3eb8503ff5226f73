#pragma once
// The implementation parameter descriptor (IPD) of a statement: the parameters' SQL types and names. The
// data-source driver registers and updates parameters through it while a statement is prepared or executed:
// PopulateParameters lets it describe every parameter (automatic IPD), UpdateParameters lets it see the
// descriptions the application changed since it last saw them. Its callbacks are valid only inside those
// two calls.

#include "DSI/Client/IParameterSource.h"
#include "ODBC/Descriptor/Descriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptorRecord.h"
#include "ODBC/Descriptor/ParamSources.h"
#include "ODBC/Descriptor/RecordSlots.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Velmo::DSI
{
class IQueryExecutor;
}

namespace Velmo::ODBC
{
class Statement;

class ImplParamDescriptor : public Descriptor, public DSI::IParameterManager, public DSI::IParameterUpdater
{
  public:
    // in_statement may be null.
    ImplParamDescriptor(Support::SharedPtr<Support::IMessageSource> in_messageSource,
                        Support::ILogger* in_log, Support::CriticalSection* in_lock,
                        Connection* in_parentConnection, Statement* in_statement);
    ~ImplParamDescriptor() override;

    // Drops every record and makes the descriptor automatically allocated again (before a population); the
    // sizes the application declared are kept for the records the population makes.
    void ResetRecords();
    // 07002 "DescRecNotSeq" unless records 1 to in_count exist; then each record's consistency check.
    void CheckRecordsSequential(std::uint16_t in_count);

    // The parameter source of one parameter for one execution, over the record (which must exist).
    Support::AutoPtr<ExecuteParamSource> MakeNewExecuteParamSource(std::uint16_t in_parameterNumber,
                                                                   bool in_isInput);

    // Has the executor describe its parameters (automatic IPD), or update the first in_count of them when
    // the application changed any of those since the executor last saw them. A failure leaves the records
    // as far as they were filled and the descriptor idle.
    void PopulateParameters(DSI::IQueryExecutor* in_executor);
    void UpdateParameters(DSI::IQueryExecutor* in_executor, std::uint16_t in_count);

    // DSI callbacks, valid only during PopulateParameters and UpdateParameters; every failure is a
    // CallbackException.
    DSI::IParameterSource* RegisterParameter(std::uint16_t in_parameterNumber) override;
    DSI::IParameterSource* GetParameter(std::uint16_t in_parameterNumber) override;

    // The record, or null.
    ImplParamDescriptorRecord* GetRecord(std::uint16_t in_recNumber);
    SQLULEN* GetRowsProcessedPtr();
    SQLUSMALLINT* GetArrayStatusPtr();

    // Descriptor
    void GetField(Support::IWarningListener* in_diagnostics, SQLSMALLINT in_recNumber,
                  SQLSMALLINT in_fieldIdentifier, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                  SQLINTEGER* out_stringLength, bool in_isLengthInChars) override;
    void SetField(SQLSMALLINT in_recNumber, SQLSMALLINT in_fieldIdentifier, SQLPOINTER in_value,
                  SQLINTEGER in_bufferLength) override;
    bool HasRecord(SQLSMALLINT in_recNumber) override;
    // Destroys the record; dropping the last one lowers SQL_DESC_COUNT to the highest record left.
    void DropRecord(SQLSMALLINT in_recNumber) override;
    void SetDescField(SQLSMALLINT in_recNumber, SQLSMALLINT in_fieldIdentifier, SQLPOINTER in_value,
                      SQLINTEGER in_bufferLength) override;
    void CopyDesc(Descriptor* in_source) override;
    void GetRecord(Support::IWarningListener* in_diagnostics, SQLSMALLINT in_recNumber, SQLWCHAR* out_name,
                   SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength, SQLSMALLINT* out_type,
                   SQLSMALLINT* out_subType, SQLLEN* out_length, SQLSMALLINT* out_precision,
                   SQLSMALLINT* out_scale, SQLSMALLINT* out_nullable) override;
    void SetRecord(SQLSMALLINT in_recNumber, SQLSMALLINT in_type, SQLSMALLINT in_subType, SQLLEN in_length,
                   SQLSMALLINT in_precision, SQLSMALLINT in_scale, SQLPOINTER in_data,
                   SQLLEN* in_stringLength, SQLLEN* in_indicator) override;
    void RejectReadOnlyField(SQLSMALLINT in_fieldIdentifier) override;
    bool IsHeaderField(SQLSMALLINT in_fieldIdentifier) override;

  private:
    enum class PopulationState
    {
        IDLE,
        REGISTERING,
        UPDATING
    };

    ImplParamDescriptorRecord* GetOrCreateRecord(std::uint16_t in_recNumber);
    // 07009 "InvalidDescIndex" past the records; the default record for a slot without one.
    ImplParamDescriptorRecord* GetRecordOrDefault(std::uint16_t in_recNumber);
    ImplParamDescriptorRecord* FindCustomFieldRecord(std::uint16_t in_recNumber,
                                                     SQLSMALLINT in_fieldIdentifier);
    // Gives the records vector in_count + 1 slots.
    void ResizeRecords(std::uint16_t in_count);
    // The source of a parameter for the running population or update, made on first request.
    DSI::IParameterSource* GetOrMakeSource(std::uint16_t in_parameterNumber);
    // Runs a population or an update: the state and the sources for its duration, back to idle after it
    // whatever happens.
    template <typename TBody>
    void RunPopulation(PopulationState in_state, std::uint16_t in_count, TBody&& in_body);

    RecordSlots<ImplParamDescriptorRecord> m_records;
    ImplParamDescriptorRecord m_defaultRecord;
    std::vector<Support::AutoPtr<AutoPopulateParamSource>> m_sources;
    // By parameter number: the sizes the application had declared when ResetRecords dropped the records.
    std::vector<std::optional<ImplParamDescriptorRecord::SizeDeclaration>> m_keptDeclarations;
    Statement* m_statement;
    PopulationState m_state = PopulationState::IDLE;
    std::uint16_t m_parameterCount = 0;
};
} // namespace Velmo::ODBC
