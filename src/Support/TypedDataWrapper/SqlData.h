#pragma once
// A holder of one value of one SQL type together with its type metadata: a column value, a parameter value,
// the source or target of a conversion. Writers fill a variable-length holder with SetLength and a copy into
// GetBuffer; readers take GetLength bytes from GetBuffer unless IsNull.

#include <cstdint>

namespace Velmo::Support
{
class SqlTypeMetadata;

class SqlData
{
  public:
    virtual ~SqlData();

    SqlData(const SqlData&) = delete;
    SqlData& operator=(const SqlData&) = delete;

    // Address of the value's bytes (null for an attached holder before its first AttachBuffer).
    virtual void* GetBuffer() = 0;
    const void* GetBuffer() const { return const_cast<SqlData*>(this)->GetBuffer(); }

    // Sets the byte length of a variable-length value, growing an owned buffer as needed; fixed-length
    // holders ignore it and attached ones refuse it.
    virtual void SetLength(std::uint32_t in_length);

    // Only attached holders accept an outside buffer; the others throw InvalidOperationException.
    virtual void AttachBuffer(void* in_buffer, std::uint32_t in_length);

    // How many bytes GetBuffer can hold (the length unless the holder owns a larger buffer).
    virtual std::uint32_t GetCapacity() const { return m_length; }

    // Not owned; the creator of the holder keeps it alive.
    SqlTypeMetadata* GetMetadata() const noexcept { return m_metadata; }

    std::uint32_t GetLength() const noexcept { return m_length; }

    bool IsNull() const noexcept { return m_isNull; }
    void SetNull(bool in_isNull) noexcept { m_isNull = in_isNull; }

    // Set by a data source that had to drop fraction digits the value type cannot keep (a time or timestamp
    // with more than nine) when it filled the holder: whatever it is converted to, the value is cut.
    bool IsFractionCut() const noexcept { return m_isFractionCut; }
    void SetFractionCut(bool in_isCut) noexcept { m_isFractionCut = in_isCut; }

    // The byte count the last C-to-SQL conversion into this holder produced (0 after construction).
    std::uint32_t GetConvertedLength() const noexcept { return m_convertedLength; }
    // A negative count is stored as its magnitude; one beyond 32 bits raises the numeric cast failure.
    void SetConvertedLength(std::int64_t in_byteCount);

  protected:
    SqlData(SqlTypeMetadata* in_metadata, std::uint32_t in_length) noexcept;

    SqlTypeMetadata* m_metadata;
    std::uint32_t m_length;
    std::uint32_t m_convertedLength = 0;
    bool m_isNull = false;
    bool m_isFractionCut = false;
};
} // namespace Velmo::Support
