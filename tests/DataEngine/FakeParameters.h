#pragma once
// Parameter sets made by hand for the literal formatter: each parameter is a value holder of a SQL type (or
// NULL), and the iterator walks sets whose values the test wrote beforehand.

#include "DSI/Client/IParameterSource.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace Velmo::Ravori::Testing
{
// One parameter: the holder of its current value, its SQL type and whether it is NULL.
class FakeParameter : public DSI::IParameterSource
{
  public:
    FakeParameter(std::int16_t in_sqlType, Support::AutoPtr<Support::SqlTypeMetadata> in_metadata,
                  Support::AutoPtr<Support::SqlData> in_data)
        : m_sqlType(in_sqlType), m_metadata(std::move(in_metadata)), m_data(std::move(in_data))
    {
    }

    Support::SqlData& Data() { return *m_data; }
    void SetNullValue(bool in_isNull) { m_isNull = in_isNull; }
    // Reports another SQL type code over the same holder.
    FakeParameter& Retype(std::int16_t in_sqlType)
    {
        m_sqlType = in_sqlType;
        return *this;
    }

    bool IsNull() override { return m_isNull; }
    std::int16_t GetSQLType() override { return m_sqlType; }
    Support::SqlData* GetInputSqlData() override { return m_isNull ? nullptr : m_data.Get(); }
    Support::SqlTypeMetadata* GetTypeMetadata() override { return m_metadata.Get(); }

    // The rest of the interface: fixed answers the formatter never asks for.
    std::int32_t GetIntervalPrecision() override { return 0; }
    std::uint64_t GetLength() override { return m_data->GetLength(); }
    Support::velmo_wstring GetName() override { return Support::velmo_wstring(); }
    std::int32_t GetNumPrecRadix() override { return 10; }
    DSI::DSIParameterType GetParameterType() override { return DSI::DSI_PARAM_INPUT; }
    std::int16_t GetPrecision() override { return m_metadata->GetPrecision(); }
    std::int16_t GetScale() override { return m_metadata->GetScale(); }
    Support::EncodingType GetEncoding() override { return m_metadata->GetEncoding(); }
    DSI::DSIParameterNullable IsNullable() override { return DSI::DSI_PARAM_NULLABLE; }
    bool IsUnsigned() override { return false; }
    std::uint16_t GetParameterNumber() override { return 1; }
    bool IsCaseSensitive() override { return false; }
    bool IsUnnamed() override { return true; }
    void SetCaseSensitive(bool) override {}
    void SetIntervalPrecision(std::int32_t) override {}
    void SetLength(std::uint64_t) override {}
    void SetName(const Support::velmo_wstring&) override {}
    void SetParameterType(DSI::DSIParameterType) override {}
    void SetPrecision(std::int16_t) override {}
    void SetScale(std::int16_t) override {}
    void SetEncoding(Support::EncodingType) override {}
    void SetNullable(DSI::DSIParameterNullable) override {}
    void SetSQLType(std::int16_t) override {}
    void SetUnnamed(bool) override {}
    std::uint64_t GetOctetLength() override { return m_data->GetLength(); }
    std::int16_t GetDataSourceType() override { return m_sqlType; }
    bool WasModified() override { return false; }
    void SetUnsigned(bool) override {}
    Support::SqlData* GetSqlDataForOutput() override { return nullptr; }
    bool IsPushedValue() override { return false; }
    bool IsInputDefaultValue() override { return false; }
    const void* GetInputData(std::uint32_t& out_length) override
    {
        out_length = m_data->GetLength();
        return m_data->GetBuffer();
    }
    Support::AttributeData* GetCustomField(std::int16_t) override { return nullptr; }
    void SetCustomField(std::int16_t, Support::AutoPtr<Support::AttributeData>) override {}

  private:
    std::int16_t m_sqlType;
    Support::AutoPtr<Support::SqlTypeMetadata> m_metadata;
    Support::AutoPtr<Support::SqlData> m_data;
    bool m_isNull = false;
};

// The parameters of a statement and the values of each set: a set is a function that writes the values
// into the parameters' holders when the iterator moves onto it.
class FakeParameterSets : public DSI::IParameterSetIter, private DSI::IParameterSet
{
  public:
    FakeParameterSets() { m_metadataFactory.SetSqlDataTypeUtilities(&m_sqlUtilities); }

    // A parameter of the SQL type (holder from the standard factories); unsigned integer holders on request.
    FakeParameter& Add(std::int16_t in_sqlType, bool in_isUnsigned = false)
    {
        Support::AutoPtr<Support::SqlTypeMetadata> metadata =
            m_metadataFactory.CreateNewSqlTypeMetadata(in_sqlType, in_isUnsigned);
        Support::AutoPtr<Support::SqlData> data = m_dataFactory.CreateNewSqlData(metadata.Get());
        m_parameters.push_back(
            std::make_unique<FakeParameter>(in_sqlType, std::move(metadata), std::move(data)));
        return *m_parameters.back();
    }

    // The number of sets the iterator walks (each Next moves one on; values stay as the test wrote them).
    void SetSetCount(std::uint32_t in_count) { m_setCount = in_count; }
    std::uint32_t GetSetsWalked() const { return m_current; }

    bool Next() override
    {
        if (m_current >= m_setCount)
            return false;
        ++m_current;
        return true;
    }
    DSI::IParameterSet* GetParameterSet() override { return this; }
    std::uint32_t GetCurrentParameterSetNumber() override { return m_current; }
    std::uint32_t GetNumParameterSets() override { return m_setCount; }
    bool IsEmpty() override { return m_parameters.empty(); }

  private:
    void GetParameters(std::vector<DSI::IParameterSource*>& out_parameters) override
    {
        out_parameters.clear();
        for (const auto& parameter : m_parameters)
            out_parameters.push_back(parameter.get());
    }
    std::uint16_t GetNumParameters() override { return static_cast<std::uint16_t>(m_parameters.size()); }

    Support::SqlDataTypeUtilities m_sqlUtilities;
    Support::SqlTypeMetadataFactory m_metadataFactory{Support::ENC_UTF8, Support::ENC_UTF16_LE};
    Support::SqlDataFactory m_dataFactory;
    std::vector<std::unique_ptr<FakeParameter>> m_parameters;
    std::uint32_t m_setCount = 1;
    std::uint32_t m_current = 0;
};

// Writes a fixed-size value into a holder.
template <class T> void SetValue(Support::SqlData& io_data, const T& in_value)
{
    *static_cast<T*>(io_data.GetBuffer()) = in_value;
}

// Writes bytes into a variable-length holder.
inline void SetBytes(Support::SqlData& io_data, const void* in_bytes, std::uint32_t in_length)
{
    io_data.SetLength(in_length);
    if (in_length > 0)
        std::memcpy(io_data.GetBuffer(), in_bytes, in_length);
}
} // namespace Velmo::Ravori::Testing
