#include "ODBC/QueryManager/ParameterSetStatusSet.h"

#include "DSI/DSICallbackExceptions.h"
#include "DSI/ODBCSemantics.h"
#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/Descriptor/RowBinding.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/QueryManager/IExecutorStatement.h"
#include "ODBC/QueryManager/ParameterSets.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <algorithm>
#include <array>

namespace Velmo::ODBC
{
namespace
{
// The ODBC array value of each DSI status.
constexpr std::array<SQLUSMALLINT, 5> ARRAY_VALUES = {SQL_PARAM_SUCCESS, SQL_PARAM_SUCCESS_WITH_INFO,
                                                      SQL_PARAM_UNUSED, SQL_PARAM_DIAG_UNAVAILABLE,
                                                      SQL_PARAM_ERROR};

// One cell of the transition table: the new array value (KEEP: unchanged) and the changes of the two
// counters.
struct Transition
{
    std::int32_t m_newValue;
    std::int8_t m_successful;
    std::int8_t m_unused;
};
constexpr std::int32_t KEEP = -1;
constexpr Transition NO_CHANGE = {KEEP, 0, 0};

// Rows: the requested DSI status; columns: the current value SQL_PARAM_SUCCESS, SQL_PARAM_DIAG_UNAVAILABLE,
// SQL_PARAM_ERROR, SQL_PARAM_SUCCESS_WITH_INFO, SQL_PARAM_UNUSED.
constexpr Transition TRANSITIONS[5][5] = {
    {NO_CHANGE, {SQL_PARAM_SUCCESS, 0, 0}, NO_CHANGE, NO_CHANGE, {SQL_PARAM_SUCCESS, 1, -1}},
    {{SQL_PARAM_SUCCESS_WITH_INFO, 0, 0},
     {SQL_PARAM_SUCCESS_WITH_INFO, 0, 0},
     NO_CHANGE,
     NO_CHANGE,
     {SQL_PARAM_SUCCESS_WITH_INFO, 1, -1}},
    {{SQL_PARAM_UNUSED, -1, 1}, {SQL_PARAM_UNUSED, -1, 1}, NO_CHANGE, {SQL_PARAM_UNUSED, -1, 1}, NO_CHANGE},
    {{SQL_PARAM_DIAG_UNAVAILABLE, 0, 0},
     {SQL_PARAM_DIAG_UNAVAILABLE, 0, 0},
     NO_CHANGE,
     {SQL_PARAM_DIAG_UNAVAILABLE, 0, 0},
     {SQL_PARAM_DIAG_UNAVAILABLE, 1, -1}},
    {{SQL_PARAM_ERROR, -1, 0},
     {SQL_PARAM_ERROR, -1, 0},
     {SQL_PARAM_ERROR, 0, 0},
     {SQL_PARAM_ERROR, -1, 0},
     {SQL_PARAM_ERROR, 0, -1}}};

// The column of an array value; -1 for a value that is none of the five.
int GetColumn(SQLUSMALLINT in_value)
{
    switch (in_value)
    {
    case SQL_PARAM_SUCCESS:
        return 0;
    case SQL_PARAM_DIAG_UNAVAILABLE:
        return 1;
    case SQL_PARAM_ERROR:
        return 2;
    case SQL_PARAM_SUCCESS_WITH_INFO:
        return 3;
    case SQL_PARAM_UNUSED:
        return 4;
    default:
        return -1;
    }
}

[[noreturn]] void ThrowInvalidStatus()
{
    VELMO_THROW(DSI::CallbackException(Support::ODBC_ERROR, OdbcErrInvalidExecStatusCode));
}

void ApplyDelta(std::uint32_t& io_counter, std::int8_t in_delta, const char* in_name)
{
    if (in_delta < 0)
    {
        if (0 == io_counter)
            VELMO_FATAL("Assertion Failed: %s", in_name);
        --io_counter;
    }
    else if (in_delta > 0)
    {
        ++io_counter;
    }
}
} // namespace

ParameterSetStatusSet::ParameterSetStatusSet(IExecutorStatement& in_statement,
                                             DSI::IQueryExecutor* in_executor, ParameterSets& in_sets)
    : m_paramSets(in_sets), m_numUnusedSets(in_sets.GetTotalNumNonIgnoredParameterSets())
{
    m_statusArray = in_statement.GetIPD()->GetArrayStatusPtr();
    const std::uint32_t rows = m_paramSets.GetTotalNumParameterSets();
    if ((nullptr == m_statusArray) ||
        Driver::GetDriverUnlocked()->GetSemantics()->UseInternalParamStatusArray(
            in_executor, m_statusArray, in_statement.GetAPD()->GetArrayStatusPtr(), rows))
    {
        m_internalArray.assign(rows, 0);
        m_statusArray = m_internalArray.data();
    }
    VELMO_ASSERT((nullptr != m_statusArray) || (0 == rows));
    for (std::uint32_t row = 0; row < rows; ++row)
        StoreCell(m_statusArray + row, SQL_PARAM_UNUSED);
}

ParameterSetStatusSet::~ParameterSetStatusSet() = default;

SQLUSMALLINT* ParameterSetStatusSet::GetInternalArray()
{
    if (m_internalArray.empty())
        m_internalArray.assign(m_paramSets.GetTotalNumParameterSets(), SQL_PARAM_UNUSED);
    return m_internalArray.data();
}

void ParameterSetStatusSet::UpdateStatusArray(ImplParamDescriptor* in_ipd)
{
    m_statusArray = in_ipd->GetArrayStatusPtr();
    if (nullptr == m_statusArray)
        m_statusArray = GetInternalArray();
}

DSI::DSIParameterSetStatus ParameterSetStatusSet::GetStatus(std::uint32_t in_parameterSetNumber)
{
    if (0 == in_parameterSetNumber)
        VELMO_FATAL("Assertion Failed: %s", "in_statusIndex is 1-based, and must be non-zero");
    const std::uint32_t row =
        m_paramSets.MapDSIIParameterSetToApplicationParameterSetStrict(in_parameterSetNumber) - 1;
    const auto found = std::find(ARRAY_VALUES.begin(), ARRAY_VALUES.end(), LoadCell(m_statusArray + row));
    if (ARRAY_VALUES.end() == found)
        ThrowInvalidStatus();
    return static_cast<DSI::DSIParameterSetStatus>(found - ARRAY_VALUES.begin());
}

void ParameterSetStatusSet::SetStatus(std::uint32_t in_parameterSetNumber,
                                      DSI::DSIParameterSetStatus in_status)
{
    if (0 == in_parameterSetNumber)
        VELMO_FATAL("Assertion Failed: %s", "in_statusIndex is 1-based, and must be non-zero");
    if ((in_status < DSI::DSI_PARAM_SET_SUCCESS) || (in_status > DSI::DSI_PARAM_SET_ERROR))
        ThrowInvalidStatus();
    const std::uint32_t row =
        m_paramSets.MapDSIIParameterSetToApplicationParameterSetStrict(in_parameterSetNumber) - 1;
    const SQLUSMALLINT entry = LoadCell(m_statusArray + row);
    const int column = GetColumn(entry);
    if (column < 0)
        VELMO_FATAL("Assertion Failed: %s", "Should never happen.");
    const Transition& transition = TRANSITIONS[in_status][column];
    if (KEEP == transition.m_newValue)
        return;
    ApplyDelta(m_numSuccessfulSets, transition.m_successful, "m_numSuccessfulSets");
    ApplyDelta(m_numUnusedSets, transition.m_unused, "m_numUnusedSets");
    VELMO_ASSERT(m_numUnusedSets + m_numSuccessfulSets <= m_paramSets.GetTotalNumNonIgnoredParameterSets());

    const bool wasUnused = SQL_PARAM_UNUSED == entry;
    const auto newEntry = static_cast<SQLUSMALLINT>(transition.m_newValue);
    StoreCell(m_statusArray + row, newEntry);
    if (wasUnused && (SQL_PARAM_UNUSED != newEntry))
    {
        m_highestSetSet = std::max(m_highestSetSet, row);
    }
    else if (!wasUnused && (SQL_PARAM_UNUSED == newEntry))
    {
        VELMO_ASSERT(row <= m_highestSetSet);
        if ((row == m_highestSetSet) && (0 != row))
        {
            while ((0 != m_highestSetSet) && (SQL_PARAM_UNUSED == LoadCell(m_statusArray + m_highestSetSet)))
                --m_highestSetSet;
        }
    }
}

std::uint32_t ParameterSetStatusSet::GetNumParameterSets()
{
    return m_paramSets.GetTotalNumNonIgnoredParameterSets();
}

bool ParameterSetStatusSet::IsEmpty()
{
    return 0 == m_paramSets.GetTotalNumNonIgnoredParameterSets();
}

bool ParameterSetStatusSet::HasErrors() const
{
    return m_numUnusedSets + m_numSuccessfulSets < m_paramSets.GetTotalNumNonIgnoredParameterSets();
}

bool ParameterSetStatusSet::HasSetsLeftAfterError() const
{
    bool isAfterError = false;
    for (const ParameterSets::Chunk& chunk : m_paramSets.GetChunks())
    {
        for (std::uint32_t row = chunk.StartOffset; row < chunk.StartOffset + chunk.Count; ++row)
        {
            const SQLUSMALLINT value = LoadCell(m_statusArray + row);
            if (isAfterError && (SQL_PARAM_UNUSED == value))
                return true;
            isAfterError = isAfterError || (SQL_PARAM_ERROR == value);
        }
    }
    return false;
}

SQLULEN ParameterSetStatusSet::GetParamsProcessed()
{
    const SQLULEN rows = m_paramSets.GetTotalNumParameterSets();
    if (0 == m_paramSets.GetTotalNumNonIgnoredParameterSets())
        return rows;
    const ParameterSets::Chunk& lastChunk = m_paramSets.GetChunks().back();
    const SQLULEN last = SQLULEN{lastChunk.StartOffset} + lastChunk.Count;
    if (last != SQLULEN{m_highestSetSet} + 1)
        return SQLULEN{m_highestSetSet} + 1;
    return (SQL_PARAM_ERROR == LoadCell(m_statusArray + (last - 1))) ? last : rows;
}
} // namespace Velmo::ODBC
