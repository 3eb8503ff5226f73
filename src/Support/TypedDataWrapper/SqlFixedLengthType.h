#pragma once
// The holder of a fixed-size SQL value: the value lives inside the holder and its length is the value type's
// size, fixed for the holder's life.

#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace Velmo::Support
{
// Adjusts a freshly built value to what a new holder starts with: the value type's default, except that dates
// and timestamps start at 1900-01-01 (00:00:00, fraction 0). Fields are set one by one so that padding bytes
// keep the zeros of the holder's storage.
template <class T> inline void ApplySqlFixedLengthDefault(T&) {}
template <> inline void ApplySqlFixedLengthDefault<TDWDate>(TDWDate& io_value)
{
    io_value.m_year = 1900;
    io_value.m_month = 1;
    io_value.m_day = 1;
}
template <> inline void ApplySqlFixedLengthDefault<TDWTimestamp>(TDWTimestamp& io_value)
{
    io_value.m_year = 1900;
    io_value.m_month = 1;
    io_value.m_day = 1;
    io_value.m_hour = 0;
    io_value.m_minute = 0;
    io_value.m_second = 0;
    io_value.m_fraction = 0;
}

template <class T> class SqlFixedLengthType : public SqlData
{
  public:
    using ValueType = T;

    // The storage is zeroed before the value is built in it, so that padding bytes inside a value (read by
    // byte-wise copies and hashes of GetBuffer) are always zero.
    explicit SqlFixedLengthType(SqlTypeMetadata* in_metadata)
        : SqlData(in_metadata, static_cast<std::uint32_t>(sizeof(T)))
    {
        std::memset(m_storage, 0, sizeof(m_storage));
        m_value = ::new (static_cast<void*>(m_storage)) T;
        ApplySqlFixedLengthDefault(*m_value);
    }

    ~SqlFixedLengthType() override { m_value->~T(); }

    void* GetBuffer() override { return m_value; }

    // The length is the value's size whatever is asked.
    void SetLength(std::uint32_t) override {}

    T& GetValue() noexcept { return *m_value; }
    const T& GetValue() const noexcept { return *m_value; }
    void SetValue(const T& in_value) { *m_value = in_value; }

  private:
    alignas(T) unsigned char m_storage[sizeof(T)];
    T* m_value;
};
} // namespace Velmo::Support
