#pragma once
// How a data source sees one parameter of a statement: its description from an implementation parameter
// descriptor record and, while the statement executes, its value.
// - AutoPopulateParamSource: while the data source describes the parameters (or reads the application's
//   changed descriptions before an execution); the description may be read and written, the value not.
// - ExecuteParamSource: one parameter of one execution; input values are read from it, output values
//   written into it; the description is read-only.
// - PushParamSource: a value sent in pieces with SQLPutData; input only.
// Each refuses what makes no sense in its situation with an exception of the DSI callback family.

#include "DSI/Client/IParameterSource.h"
#include "DSI/DSICallbackExceptions.h"
#include "Support/AutoPtr.h"
#include "Tools/Trace.h"

namespace Velmo::Support
{
class SqlData;
}

namespace Velmo::ODBC
{
class ImplParamDescriptorRecord;

// Runs the body of a callback a data source makes: any other ErrorException it raises reaches the data
// source as a CallbackException with the same diagnostic, row and column.
template <typename TBody> decltype(auto) RunParameterCallback(TBody&& in_body)
{
    try
    {
        return in_body();
    }
    catch (const DSI::CallbackException&)
    {
        throw;
    }
    catch (const Support::ErrorException& e)
    {
        VELMO_THROW(DSI::CallbackException(e.GetDiagnostic(), e.GetRowNumber(), e.GetColumnNumber()));
    }
}

// The description, answered from the record in use: the descriptor's record, or a snapshot of it.
class ImplParamSource : public DSI::IParameterSource
{
  public:
    ~ImplParamSource() override;

    ImplParamSource(const ImplParamSource&) = delete;
    ImplParamSource& operator=(const ImplParamSource&) = delete;

    // The length as a 32-bit number: NumberCastError above 2147483647.
    std::int32_t GetIntervalPrecision() override;
    std::uint64_t GetLength() override;
    Support::velmo_wstring GetName() override;
    std::int32_t GetNumPrecRadix() override;
    DSI::DSIParameterType GetParameterType() override;
    std::int16_t GetPrecision() override;
    std::int16_t GetScale() override;
    Support::EncodingType GetEncoding() override;
    std::int16_t GetSQLType() override;
    DSI::DSIParameterNullable IsNullable() override;
    bool IsUnsigned() override;
    std::uint16_t GetParameterNumber() override;
    bool IsCaseSensitive() override;
    bool IsUnnamed() override;
    Support::SqlTypeMetadata* GetTypeMetadata() override;
    // The length in bytes: twice the length for wide characters, the length for characters and binary data.
    std::uint64_t GetOctetLength() override;
    std::int16_t GetDataSourceType() override;
    // The record's modified flag as it was when the source was made.
    bool WasModified() override;

    // The size values must keep to, in characters or bytes; 0 for none
    // (ImplParamDescriptorRecord::GetDeclaredSize).
    std::uint32_t GetDeclaredSize() const;

  protected:
    // With in_isOwnCopy the source keeps a snapshot of the record and answers from it.
    ImplParamSource(ImplParamDescriptorRecord* in_record, bool in_isOwnCopy);

    // The record the answers come from.
    ImplParamDescriptorRecord& GetRecordInUse() const { return *m_recordInUse; }
    // The implementation parameter descriptor's own record.
    ImplParamDescriptorRecord& GetDescriptorRecord() const { return *m_descriptorRecord; }

  private:
    ImplParamDescriptorRecord* m_descriptorRecord;
    Support::AutoPtr<ImplParamDescriptorRecord> m_ownCopy;
    ImplParamDescriptorRecord* m_recordInUse;
    bool m_wasModified;
};

// The source the data source describes a parameter through: setters write the descriptor's record, and a
// refusal of the record reaches the data source as a CallbackException with the record's diagnostic.
class AutoPopulateParamSource : public ImplParamSource
{
  public:
    // Clears the record's modified flag.
    explicit AutoPopulateParamSource(ImplParamDescriptorRecord* in_record);

    void SetCaseSensitive(bool in_isCaseSensitive) override;
    void SetIntervalPrecision(std::int32_t in_precision) override;
    // The octet length follows: the length for binary types, the length in code units of the type's
    // encoding for character types; other types keep theirs.
    void SetLength(std::uint64_t in_length) override;
    void SetName(const Support::velmo_wstring& in_name) override;
    // DSI_PARAM_RETURN_VALUE is recorded as an output parameter.
    void SetParameterType(DSI::DSIParameterType in_type) override;
    void SetPrecision(std::int16_t in_precision) override;
    void SetScale(std::int16_t in_scale) override;
    void SetEncoding(Support::EncodingType in_encoding) override;
    // Anything but "no nulls" and "nullable" is recorded as unknown.
    void SetNullable(DSI::DSIParameterNullable in_nullable) override;
    void SetSQLType(std::int16_t in_sqlType) override;
    void SetUnnamed(bool in_isUnnamed) override;
    void SetUnsigned(bool in_isUnsigned) override;
    void SetCustomField(std::int16_t in_fieldIdentifier,
                        Support::AutoPtr<Support::AttributeData> in_value) override;

    // No value while parameters are described: "CannotQueryParmSrcDuringPopulate" (or
    // "PushValueStatusUnknown").
    Support::SqlData* GetSqlDataForOutput() override;
    bool IsPushedValue() override;
    bool IsNull() override;
    bool IsInputDefaultValue() override;
    const void* GetInputData(std::uint32_t& out_length) override;
    Support::SqlData* GetInputSqlData() override;
    Support::AttributeData* GetCustomField(std::int16_t in_fieldIdentifier) override;
};

// A source holding a value: the description is read-only.
class DataParamSource : public ImplParamSource
{
  public:
    ~DataParamSource() override;

    // Every description setter: "CannotSetParmSrcAttrDuringPushData".
    void SetCaseSensitive(bool in_isCaseSensitive) override;
    void SetIntervalPrecision(std::int32_t in_precision) override;
    void SetLength(std::uint64_t in_length) override;
    void SetName(const Support::velmo_wstring& in_name) override;
    void SetParameterType(DSI::DSIParameterType in_type) override;
    void SetPrecision(std::int16_t in_precision) override;
    void SetScale(std::int16_t in_scale) override;
    void SetEncoding(Support::EncodingType in_encoding) override;
    void SetNullable(DSI::DSIParameterNullable in_nullable) override;
    void SetSQLType(std::int16_t in_sqlType) override;
    void SetUnnamed(bool in_isUnnamed) override;
    void SetUnsigned(bool in_isUnsigned) override;
    // "CannotSetParmSrcAttrDuringExecution".
    void SetCustomField(std::int16_t in_fieldIdentifier,
                        Support::AutoPtr<Support::AttributeData> in_value) override;

    bool IsNull() override;
    bool IsInputDefaultValue() override;
    Support::AttributeData* GetCustomField(std::int16_t in_fieldIdentifier) override;

    // For the parameter sets that fill the value from the application's buffers.
    Support::SqlData* GetValue() { return m_value.Get(); }
    void SetNull(bool in_isNull);
    void SetDefault(bool in_isDefault) { m_isDefault = in_isDefault; }

  protected:
    // The value is made for the record in use and starts NULL.
    DataParamSource(ImplParamDescriptorRecord* in_record, bool in_isOwnCopy);

    // The value's bytes and length; null for a NULL value.
    const void* GetValueBytes(std::uint32_t& out_length);

  private:
    Support::AutoPtr<Support::SqlData> m_value;
    bool m_isDefault = false;
};

// One parameter of one execution. The input parameter set makes it over the descriptor's record; the output
// parameter set over a snapshot, so that the output description stays as it was when the set was built.
class ExecuteParamSource : public DataParamSource
{
  public:
    ExecuteParamSource(ImplParamDescriptorRecord* in_record, bool in_isInput, bool in_isOwnCopy);

    // Output sources only; marks the value written. An input source: "WriteToDefaultParam" when it asked
    // for its default value, else "WriteToInputParam".
    Support::SqlData* GetSqlDataForOutput() override;
    bool IsPushedValue() override;
    // Input sources whose value is here: "CannotReadFromOutputParam" for an output source,
    // "CannotReadFromPushedParam" for a value sent in pieces.
    const void* GetInputData(std::uint32_t& out_length) override;
    Support::SqlData* GetInputSqlData() override;

    void SetPushed(bool in_isPushed) { m_isPushed = in_isPushed; }
    bool WasWritten() const { return m_wasWritten; }
    bool IsInput() const { return m_isInput; }

  private:
    void CheckReadable();

    bool m_isInput;
    bool m_isPushed = false;
    bool m_wasWritten = false;
};

// A value sent with SQLPutData.
class PushParamSource : public DataParamSource
{
  public:
    // Clears the record's modified flag.
    explicit PushParamSource(ImplParamDescriptorRecord* in_record);

    // "CannotSetParmSrcAttrDuringPushData".
    Support::SqlData* GetSqlDataForOutput() override;
    // "PushValueStatusUnknown".
    bool IsPushedValue() override;
    // "CannotReadFromDefaultParam" when the application asked for the default value.
    const void* GetInputData(std::uint32_t& out_length) override;
    Support::SqlData* GetInputSqlData() override;
};
} // namespace Velmo::ODBC
