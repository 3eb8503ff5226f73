#pragma once
// Where a variable-width cell converter takes the value it writes: a column of the current row of a result
// set, read piece by piece from a byte offset, or an output parameter's value, handed over whole. Each
// adaptor keeps how many bytes of the value remain after the last piece (SQL_NO_TOTAL while that is unknown).

#include "ODBC/ODBCHeaders.h"
#include "Support/AutoPtr.h"

#include <cstdint>
#include <string_view>

namespace Velmo::Support
{
class SqlData;
class SqlTypeMetadata;
} // namespace Velmo::Support

namespace Velmo::DSI
{
class IResult;
}

namespace Velmo::ODBC
{
class OutputDataAdaptor
{
  public:
    virtual ~OutputDataAdaptor();

    OutputDataAdaptor(const OutputDataAdaptor&) = delete;
    OutputDataAdaptor& operator=(const OutputDataAdaptor&) = delete;

    // The piece of the value that starts at the byte offset, of at most in_maxSize bytes (-1: the rest), in
    // the adaptor's SqlData; it stays there until the next call.
    virtual Support::SqlData* GetData(std::int64_t in_offset, std::int32_t in_maxSize) = 0;

    // Hands the adaptor another value holder.
    virtual void ResetSqlData(Support::SqlData* in_data) = 0;

    // The whole value as the bytes its pieces would carry, when the source can show them as they stand and
    // it is not NULL (a view valid until the cursor moves); nothing retrieved yet. False otherwise.
    virtual bool PeekWholeBytes(std::string_view& out_bytes);
    // The value peeked was taken whole: as after a piece that held all of it.
    void NoteWholeRetrieved() noexcept
    {
        m_remainingLength = 0;
        m_isRetrieved = true;
    }

    // Whether bytes remain after the last piece; an unknown remainder counts as remaining.
    bool DataRemaining() const noexcept { return 0 != m_remainingLength; }

    // The bytes after the last piece, or SQL_NO_TOTAL.
    std::int64_t GetRemainingLength() const noexcept { return m_remainingLength; }

    // Before a new value: nothing retrieved, remainder unknown.
    void ResetForNewValue() noexcept;

    Support::SqlData* GetSqlData() const noexcept { return m_data; }
    Support::SqlTypeMetadata* GetSourceMetadata() const noexcept { return m_sourceMetadata; }
    // The column index (from 0) or the parameter number.
    std::uint16_t GetNumber() const noexcept { return m_number; }

  protected:
    OutputDataAdaptor(Support::SqlData* in_data, std::uint16_t in_number);

    Support::SqlData* m_data;
    Support::SqlTypeMetadata* m_sourceMetadata;
    std::uint16_t m_number;
    std::int64_t m_remainingLength = SQL_NO_TOTAL;
    bool m_isRetrieved = false;
};

class ResultSetAdaptor : public OutputDataAdaptor
{
  public:
    // Owns the holder; in_columnIndex counts from 0.
    ResultSetAdaptor(DSI::IResult* in_result, std::uint16_t in_columnIndex,
                     Support::AutoPtr<Support::SqlData> in_data);
    ~ResultSetAdaptor() override;

    Support::SqlData* GetData(std::int64_t in_offset, std::int32_t in_maxSize) override;
    // A result column's holder is its own: ODBCInternalException "InvalidSrcData".
    void ResetSqlData(Support::SqlData* in_data) override;
    // The result's bytes of the value for the holder's type (IResult::GetCellBytes).
    bool PeekWholeBytes(std::string_view& out_bytes) override;

  private:
    DSI::IResult* m_result;
    Support::AutoPtr<Support::SqlData> m_ownedData;
};

class OutputParamAdaptor : public OutputDataAdaptor
{
  public:
    // The holder is the parameter's, not owned.
    OutputParamAdaptor(Support::SqlData* in_data, std::uint16_t in_parameterNumber);
    ~OutputParamAdaptor() override;

    // The whole value, whatever the offset and size; a second call throws ODBCInternalException
    // "NoMoreDataToGet".
    Support::SqlData* GetData(std::int64_t in_offset, std::int32_t in_maxSize) override;
    void ResetSqlData(Support::SqlData* in_data) override;
};
} // namespace Velmo::ODBC
