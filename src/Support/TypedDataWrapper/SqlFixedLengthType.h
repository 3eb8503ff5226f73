#pragma once
// The holder of a fixed-size SQL value: the value lives inside the holder and its length is the value type's
// size, fixed for the holder's life.

#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"

#include <cstdint>
#include <new>

namespace Velmo::Support
{
// Adjusts a freshly built value to what a new holder starts with: the value type's default, except that dates
// and timestamps start at 1900-01-01 (00:00:00, fraction 0).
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

    // Byte-wise copies and hashes read GetBuffer whole, so every byte of the value must be defined: numbers
    // are value-initialised, and the value types have no padding (their spare bytes are members kept zero).
    // Zeroing the storage before building the value in it would not do: the optimiser drops stores that
    // precede a constructor.
    explicit SqlFixedLengthType(SqlTypeMetadata* in_metadata)
        : SqlData(in_metadata, static_cast<std::uint32_t>(sizeof(T)))
    {
        m_value = ::new (static_cast<void*>(m_storage)) T();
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
