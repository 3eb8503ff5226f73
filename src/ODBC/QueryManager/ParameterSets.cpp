#include "ODBC/QueryManager/ParameterSets.h"

#include "ODBC/Descriptor/RowBinding.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <algorithm>
#include <cinttypes>

namespace Velmo::ODBC
{
ParameterSets::ParameterSets(std::uint32_t in_arraySize, const SQLUSMALLINT* in_operationArray,
                             bool in_hasParameters)
{
    CreateChunks(in_arraySize, in_operationArray, in_hasParameters);
    m_totalNumParameterSets = in_hasParameters ? in_arraySize : 1;
    m_numNonIgnoredParameterSets =
        m_chunks.empty() ? 0 : (m_chunks.back().DSIIStartOffset + m_chunks.back().Count);
}

ParameterSets::ParameterSets(const ParameterSets& in_other)
    : m_chunks(in_other.m_chunks), m_totalNumParameterSets(in_other.m_totalNumParameterSets),
      m_numNonIgnoredParameterSets(in_other.m_numNonIgnoredParameterSets)
{
}

ParameterSets& ParameterSets::operator=(const ParameterSets& in_other)
{
    if (this != &in_other)
    {
        m_chunks = in_other.m_chunks;
        m_totalNumParameterSets = in_other.m_totalNumParameterSets;
        m_numNonIgnoredParameterSets = in_other.m_numNonIgnoredParameterSets;
        m_cachedChunk = 0;
    }
    return *this;
}

void ParameterSets::CreateChunks(std::uint32_t in_arraySize, const SQLUSMALLINT* in_operationArray,
                                 bool in_hasParameters)
{
    m_chunks.clear();
    if (!in_hasParameters)
    {
        m_chunks.push_back({0, 1, 0});
        return;
    }
    if (0 == in_arraySize)
        return;
    if (nullptr == in_operationArray)
    {
        m_chunks.push_back({0, in_arraySize, 0});
        return;
    }

    std::uint32_t dsiCounter = 0;
    bool isRunOpen = false;
    std::uint32_t runStart = 0;
    auto closeRun = [&](std::uint32_t in_end)
    {
        VELMO_ASSERT(in_end > runStart);
        m_chunks.push_back({runStart, in_end - runStart, dsiCounter});
        dsiCounter += in_end - runStart;
        isRunOpen = false;
    };
    for (std::uint32_t i = 0; i < in_arraySize; ++i)
    {
        if (SQL_PARAM_IGNORE == LoadCell(in_operationArray + i))
        {
            if (isRunOpen)
                closeRun(i);
        }
        else if (!isRunOpen)
        {
            runStart = i;
            isRunOpen = true;
        }
    }
    if (isRunOpen)
        closeRun(in_arraySize);
}

std::uint32_t
ParameterSets::MapApplicationParameterSetToDSIIParameterSet(std::uint32_t in_physicalIndex) const
{
    VELMO_ASSERT(in_physicalIndex < GetTotalNumParameterSets());
    // The last chunk starting at or before the row.
    auto after = std::upper_bound(m_chunks.begin(), m_chunks.end(), in_physicalIndex,
                                  [](std::uint32_t in_value, const Chunk& in_chunk)
                                  { return in_value < in_chunk.StartOffset; });
    if (m_chunks.begin() != after)
    {
        const Chunk& chunk = *(after - 1);
        if (in_physicalIndex < chunk.StartOffset + chunk.Count)
            return chunk.DSIIStartOffset + (in_physicalIndex - chunk.StartOffset) + 1;
    }
    VELMO_FATAL("Ignored parameter set index %u passed in.", in_physicalIndex);
}

Support::velmo_row_t
ParameterSets::MapDSIIParameterSetToApplicationParameterSet(Support::velmo_row_t in_number)
{
    if (in_number <= 0)
        return in_number;
    if (static_cast<std::uint64_t>(in_number) > m_numNonIgnoredParameterSets)
    {
        VELMO_TRACE(1, "Invalid DSII paramset %" PRIdPTR ", only %u non-ignored paramsets in total.",
                    in_number, m_numNonIgnoredParameterSets);
        return SQL_ROW_NUMBER_UNKNOWN;
    }
    // The row always fits: rows are 32-bit, row numbers pointer-wide.
    return static_cast<Support::velmo_row_t>(
               MapDSIIIndexToApplicationIndex(static_cast<std::uint32_t>(in_number - 1))) +
           1;
}

std::uint32_t ParameterSets::MapDSIIParameterSetToApplicationParameterSetStrict(std::uint32_t in_number)
{
    if ((0 == in_number) || (in_number > m_numNonIgnoredParameterSets))
        VELMO_FATAL("Invalid row %u passed in (must be in [1, %u])", in_number, m_numNonIgnoredParameterSets);
    return MapDSIIIndexToApplicationIndex(in_number - 1) + 1;
}

std::uint32_t ParameterSets::MapDSIIIndexToApplicationIndex(std::uint32_t in_index)
{
    const Chunk* chunk = (m_cachedChunk < m_chunks.size()) ? &m_chunks[m_cachedChunk] : nullptr;
    if ((nullptr == chunk) || (in_index < chunk->DSIIStartOffset) ||
        (in_index >= chunk->DSIIStartOffset + chunk->Count))
    {
        auto after = std::upper_bound(m_chunks.begin(), m_chunks.end(), in_index,
                                      [](std::uint32_t in_value, const Chunk& in_chunk)
                                      { return in_value < in_chunk.DSIIStartOffset; });
        VELMO_ASSERT(m_chunks.begin() != after);
        m_cachedChunk = static_cast<std::size_t>((after - 1) - m_chunks.begin());
        chunk = &m_chunks[m_cachedChunk];
    }
    return chunk->StartOffset + (in_index - chunk->DSIIStartOffset);
}

ParameterSets::Iterator::Iterator(const ParameterSets& in_sets, bool in_positionOnFirst)
    : m_chunks(&in_sets.m_chunks)
{
    if (in_positionOnFirst)
    {
        std::uint32_t unused = 0;
        const bool hasFirst = GetNextParameterSet(unused);
        if (!hasFirst)
            VELMO_FATAL("Assertion Failed: %s", "GetNextParameterSet(unused)");
    }
}

bool ParameterSets::Iterator::GetNextParameterSet(std::uint32_t& out_row)
{
    while (m_currentChunk < m_chunks->size())
    {
        const Chunk& chunk = (*m_chunks)[m_currentChunk];
        if (m_offset < chunk.Count)
        {
            out_row = chunk.StartOffset + m_offset;
            ++m_offset;
            return true;
        }
        ++m_currentChunk;
        m_offset = 0;
    }
    return false;
}

std::uint32_t ParameterSets::Iterator::GetChunkStart() const
{
    VELMO_ASSERT(m_currentChunk < m_chunks->size());
    return (*m_chunks)[m_currentChunk].StartOffset;
}

std::uint32_t ParameterSets::Iterator::GetPositionInChunk() const
{
    VELMO_ASSERT(m_currentChunk < m_chunks->size());
    return m_offset;
}

std::uint32_t ParameterSets::Iterator::GetCurrentRow() const
{
    VELMO_ASSERT((m_currentChunk < m_chunks->size()) && (0 != m_offset));
    return (*m_chunks)[m_currentChunk].StartOffset + m_offset - 1;
}
} // namespace Velmo::ODBC
