#pragma once
// How a DSI query executor sees the parameters of a statement. The ODBC layer implements these interfaces
// over its parameter descriptors: a parameter source per parameter (its metadata, and its value while a
// statement executes), the registration and update interfaces through which an executor describes or reads
// parameters, and the parameter sets, their iterators and status set of one execution.

#include "Support/AutoPtr.h"
#include "Support/PlatformAbstraction/EncodingType.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/TypedDataWrapper/AttributeData.h"

#include <cstdint>
#include <vector>

namespace Velmo::Support
{
class SqlData;
class SqlTypeMetadata;
} // namespace Velmo::Support

namespace Velmo::DSI
{
using Support::velmo_wstring;

enum DSIParameterType : std::int32_t
{
    DSI_PARAM_INPUT = 1,
    DSI_PARAM_INPUT_OUTPUT = 2,
    DSI_PARAM_OUTPUT = 4,
    // Recorded as an output parameter.
    DSI_PARAM_RETURN_VALUE = 5
};

// The nullability of a parameter; the values of SQL_DESC_NULLABLE.
enum DSIParameterNullable : std::int32_t
{
    DSI_PARAM_NO_NULLS = 0,
    DSI_PARAM_NULLABLE = 1,
    DSI_PARAM_NULLABLE_UNKNOWN = 2
};

// Refusals are exceptions of the DSI callback family, each with a message key of the ODBC component.
class IParameterSource
{
  public:
    virtual ~IParameterSource() = default;

    virtual std::int32_t GetIntervalPrecision() = 0;
    virtual std::uint64_t GetLength() = 0;
    virtual velmo_wstring GetName() = 0;
    virtual std::int32_t GetNumPrecRadix() = 0;
    virtual DSIParameterType GetParameterType() = 0;
    virtual std::int16_t GetPrecision() = 0;
    virtual std::int16_t GetScale() = 0;
    virtual Support::EncodingType GetEncoding() = 0;
    virtual std::int16_t GetSQLType() = 0;
    virtual DSIParameterNullable IsNullable() = 0;
    virtual bool IsUnsigned() = 0;
    virtual std::uint16_t GetParameterNumber() = 0;
    virtual bool IsCaseSensitive() = 0;
    virtual bool IsUnnamed() = 0;
    virtual Support::SqlTypeMetadata* GetTypeMetadata() = 0;

    // Metadata setters, allowed only while an executor describes its parameters.
    virtual void SetCaseSensitive(bool in_isCaseSensitive) = 0;
    virtual void SetIntervalPrecision(std::int32_t in_precision) = 0;
    virtual void SetLength(std::uint64_t in_length) = 0;
    virtual void SetName(const velmo_wstring& in_name) = 0;
    virtual void SetParameterType(DSIParameterType in_type) = 0;
    virtual void SetPrecision(std::int16_t in_precision) = 0;
    virtual void SetScale(std::int16_t in_scale) = 0;
    virtual void SetEncoding(Support::EncodingType in_encoding) = 0;
    virtual void SetNullable(DSIParameterNullable in_nullable) = 0;
    virtual void SetSQLType(std::int16_t in_sqlType) = 0;
    virtual void SetUnnamed(bool in_isUnnamed) = 0;

    virtual std::uint64_t GetOctetLength() = 0;
    virtual std::int16_t GetDataSourceType() = 0;
    // Whether the application changed the parameter's description since the executor last saw it.
    virtual bool WasModified() = 0;
    virtual void SetUnsigned(bool in_isUnsigned) = 0;

    // The value an executor fills for an output parameter.
    virtual Support::SqlData* GetSqlDataForOutput() = 0;
    // Whether an input value arrives later, piece by piece (IQueryExecutor::PushParamData).
    virtual bool IsPushedValue() = 0;
    virtual bool IsNull() = 0;
    // Whether the application asked for the parameter's default value.
    virtual bool IsInputDefaultValue() = 0;
    // The input value's bytes and length; null for a NULL value.
    virtual const void* GetInputData(std::uint32_t& out_length) = 0;
    virtual Support::SqlData* GetInputSqlData() = 0;

    // Driver-defined descriptor fields of the parameter.
    virtual Support::AttributeData* GetCustomField(std::int16_t in_fieldIdentifier) = 0;
    virtual void SetCustomField(std::int16_t in_fieldIdentifier,
                                Support::AutoPtr<Support::AttributeData> in_value) = 0;
};

// Given to IQueryExecutor::PopulateParameters: the executor registers each parameter (1-based) and describes
// it through the source it gets back.
class IParameterManager
{
  public:
    virtual ~IParameterManager() = default;
    virtual IParameterSource* RegisterParameter(std::uint16_t in_parameterNumber) = 0;
};

// Given to IQueryExecutor::UpdateParameters before an execution whose parameter descriptions the application
// changed: the source of a parameter (1-based), or null for a number above the count.
class IParameterUpdater
{
  public:
    virtual ~IParameterUpdater() = default;
    virtual IParameterSource* GetParameter(std::uint16_t in_parameterNumber) = 0;
};

// One parameter set: the parameters of one row of the application's parameter arrays.
class IParameterSet
{
  public:
    virtual ~IParameterSet() = default;
    // Replaces the list's contents with the set's sources, in parameter order (not owned).
    virtual void GetParameters(std::vector<IParameterSource*>& out_parameters) = 0;
    virtual std::uint16_t GetNumParameters() = 0;
};

// Walks the parameter sets of one execution; sets are numbered from 1 without the ignored rows.
class IParameterSetIter
{
  public:
    virtual ~IParameterSetIter() = default;
    // Moves to the next set; false past the last.
    virtual bool Next() = 0;
    virtual IParameterSet* GetParameterSet() = 0;
    virtual std::uint32_t GetCurrentParameterSetNumber() = 0;
    virtual std::uint32_t GetNumParameterSets() = 0;
    // True when a set holds no parameter.
    virtual bool IsEmpty() = 0;
};

enum DSIParameterSetStatus : std::int32_t
{
    DSI_PARAM_SET_SUCCESS = 0,
    DSI_PARAM_SET_SUCCESS_WITH_INFO = 1,
    DSI_PARAM_SET_UNUSED = 2,
    DSI_PARAM_SET_DIAG_UNAVAILABLE = 3,
    DSI_PARAM_SET_ERROR = 4
};

// The outcome of each parameter set, reported by the executor (set numbers from 1).
class IParameterSetStatusSet
{
  public:
    virtual ~IParameterSetStatusSet() = default;
    virtual DSIParameterSetStatus GetStatus(std::uint32_t in_parameterSetNumber) = 0;
    virtual void SetStatus(std::uint32_t in_parameterSetNumber, DSIParameterSetStatus in_status) = 0;
    virtual std::uint32_t GetNumParameterSets() = 0;
    // True when there is no parameter set to execute.
    virtual bool IsEmpty() = 0;
};

// Which value a piece of pushed data belongs to.
struct DSIParameterCoordinate
{
    std::uint32_t m_parameterSetNumber = 0;
    std::uint16_t m_parameterNumber = 0;
};
} // namespace Velmo::DSI
