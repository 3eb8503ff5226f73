#pragma once
// The numbering of the parameter sets of one execution. An application that binds parameter arrays may mark
// rows as ignored in its operation array; the data source is handed only the other rows, numbered from 1
// without gaps. The object records those rows as runs (chunks) and maps between the application's rows and
// the data source's parameter-set numbers in both directions.
//
// One execution owns the object and uses it from one thread at a time: the lookups from data-source numbers
// remember the chunk they found last.

#include "ODBC/ODBCHeaders.h"
#include "Support/Exceptions/ErrorException.h"

#include <cstdint>
#include <vector>

namespace Velmo::ODBC
{
class ParameterSets
{
  public:
    // A run of consecutive rows that are not ignored.
    struct Chunk
    {
        std::uint32_t StartOffset;     // 0-based application row of the run's first set
        std::uint32_t Count;           // rows in the run, at least 1
        std::uint32_t DSIIStartOffset; // 0-based data-source index of the run's first set
    };

    // Walks the non-ignored sets in ascending row order. The ParameterSets it was made from must outlive it
    // and stay unchanged while it is used.
    class Iterator
    {
      public:
        // With in_positionOnFirst the first set is taken at once (there must be one: fatal otherwise), so
        // that the next step hands out the second.
        Iterator(const ParameterSets& in_sets, bool in_positionOnFirst);

        // The 0-based application row of the next non-ignored set; false when none is left.
        bool GetNextParameterSet(std::uint32_t& out_row);

        // The current chunk's first row (s) and the number of its sets already handed out (p): the last set
        // handed out is the 1-based row s + p. Only while a chunk is current.
        std::uint32_t GetChunkStart() const;
        std::uint32_t GetPositionInChunk() const;

        // The 0-based row of the last set handed out; only after one was.
        std::uint32_t GetCurrentRow() const;

      private:
        const std::vector<Chunk>* m_chunks;
        std::size_t m_currentChunk = 0;
        std::uint32_t m_offset = 0;
    };

    // The sets of one execution: in_arraySize application rows (the APD's SQL_DESC_ARRAY_SIZE) with their
    // operation entries (null: none is ignored). Without parameters there is exactly one set.
    ParameterSets(std::uint32_t in_arraySize, const SQLUSMALLINT* in_operationArray, bool in_hasParameters);

    // Copies answer as the source does and never touch its chunks.
    ParameterSets(const ParameterSets& in_other);
    ParameterSets& operator=(const ParameterSets& in_other);

    // The application's sets: the array size, or 1 without parameters.
    std::uint32_t GetTotalNumParameterSets() const { return m_totalNumParameterSets; }

    // The sets handed to the data source.
    std::uint32_t GetTotalNumNonIgnoredParameterSets() const { return m_numNonIgnoredParameterSets; }

    // The 1-based data-source number of a 0-based application row; an ignored or out-of-range row is fatal.
    std::uint32_t MapApplicationParameterSetToDSIIParameterSet(std::uint32_t in_row) const;

    // The mapping of diagnostics: the 1-based application row of a data-source number; numbers of 0 and
    // below unchanged; -2 (SQL_ROW_NUMBER_UNKNOWN) for a number that cannot be mapped.
    Support::velmo_row_t MapDSIIParameterSetToApplicationParameterSet(Support::velmo_row_t in_number);

    // The 1-based application row of a 1-based data-source number, which must exist (fatal otherwise).
    std::uint32_t MapDSIIParameterSetToApplicationParameterSetStrict(std::uint32_t in_number);

    // The 0-based application row of a 0-based data-source index below the non-ignored count (unchecked).
    std::uint32_t MapDSIIIndexToApplicationIndex(std::uint32_t in_index);

    const std::vector<Chunk>& GetChunks() const { return m_chunks; }

  private:
    void CreateChunks(std::uint32_t in_arraySize, const SQLUSMALLINT* in_operationArray,
                      bool in_hasParameters);

    std::vector<Chunk> m_chunks;
    std::uint32_t m_totalNumParameterSets = 0;
    std::uint32_t m_numNonIgnoredParameterSets = 0;
    std::size_t m_cachedChunk = 0;
};
} // namespace Velmo::ODBC
