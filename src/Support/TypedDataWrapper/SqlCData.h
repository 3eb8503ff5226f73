#pragma once
// One application buffer of one C type for one conversion: its metadata, address, offset, lengths and
// null state.

#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"

#include <cstdint>

namespace Velmo::Support
{
class SqlCTypeMetadataFactory;

class SqlCData
{
  public:
    // Over existing metadata, not owned.
    SqlCData(SqlCTypeMetadataFactory* in_factory, SqlCTypeMetadata* in_metadata) noexcept;

    // Creates and owns metadata for the C type.
    SqlCData(SqlCTypeMetadataFactory* in_factory, std::int16_t in_cType);

    ~SqlCData();

    SqlCData(const SqlCData&) = delete;
    SqlCData& operator=(const SqlCData&) = delete;

    // Re-types the holder for another conversion: clears buffer, offset and output length, sets not null
    // and buffer valid; same C type resets the metadata, another C type gets new owned metadata.
    void SetCType(std::int16_t in_cType);

    SqlCTypeMetadata* GetMetadata() const noexcept { return m_metadata; }
    SqlCTypeMetadataFactory* GetFactory() const noexcept { return m_factory; }
    bool OwnsMetadata() const noexcept { return m_ownsMetadata; }

    void* GetBuffer() const noexcept { return m_buffer; }
    void SetBuffer(void* in_buffer) noexcept { m_buffer = in_buffer; }

    // buffer + offset.
    void* GetBufferAtOffset() const noexcept
    {
        return (nullptr == m_buffer) ? nullptr : static_cast<unsigned char*>(m_buffer) + m_offset;
    }

    std::int64_t GetOffset() const noexcept { return m_offset; }
    void SetOffset(std::int64_t in_offset) noexcept { m_offset = in_offset; }

    // The length of the data the application gives (read by the C-to-SQL converters).
    std::uint32_t GetDataLength() const noexcept { return m_dataLength; }
    void SetDataLength(std::uint32_t in_length) noexcept { m_dataLength = in_length; }
    // The byte length an application gave for a value (SQLLEN wide, the null-terminated form resolved):
    // a negative length or one above 2147483647 is refused with "InvalidStrOrBuffLen" (HY090) before it is
    // narrowed, since the converters take lengths as signed 32-bit counts.
    void SetApplicationDataLength(std::int64_t in_length);

    // The length a SQL-to-C converter wrote.
    std::int64_t GetOutputLength() const noexcept { return m_outputLength; }
    void SetOutputLength(std::int64_t in_length) noexcept { m_outputLength = in_length; }

    bool IsNull() const noexcept { return m_isNull; }
    void SetNull(bool in_isNull) noexcept { m_isNull = in_isNull; }

    bool IsBufferValid() const noexcept { return m_isBufferValid; }
    void SetBufferValid(bool in_isValid) noexcept { m_isBufferValid = in_isValid; }

  private:
    SqlCTypeMetadataFactory* m_factory;
    SqlCTypeMetadata* m_metadata;
    void* m_buffer = nullptr;
    std::uint32_t m_dataLength = 0;
    std::int64_t m_offset = 0;
    std::int64_t m_outputLength = 0;
    bool m_isNull = false;
    bool m_isBufferValid = true;
    bool m_ownsMetadata;
};
} // namespace Velmo::Support
