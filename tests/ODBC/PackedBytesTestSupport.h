#pragma once
// Bytes of an application laid out as packed structures: typed values put and taken at any byte offset, so
// that tests can place length, indicator and status cells at odd addresses as row-wise binding allows.

#include <cstddef>
#include <cstring>
#include <vector>

namespace Velmo::ODBC::ODBCTest
{
class PackedBytes
{
  public:
    // Every byte 0xEE until written.
    explicit PackedBytes(std::size_t in_size) : m_bytes(in_size + 1, 0xEE) {}

    // An odd address: the storage starts one byte into an allocation that is itself aligned.
    unsigned char* At(std::size_t in_offset) { return m_bytes.data() + 1 + in_offset; }

    template <typename T> T* Pointer(std::size_t in_offset) { return reinterpret_cast<T*>(At(in_offset)); }

    template <typename T> void Put(std::size_t in_offset, T in_value)
    {
        std::memcpy(At(in_offset), &in_value, sizeof(T));
    }

    template <typename T> T Get(std::size_t in_offset)
    {
        T value;
        std::memcpy(&value, At(in_offset), sizeof(T));
        return value;
    }

  private:
    std::vector<unsigned char> m_bytes;
};
} // namespace Velmo::ODBC::ODBCTest
