#pragma once
// The holder of a character or binary value in a byte buffer it owns and grows on demand.

#include "Support/TypedDataWrapper/SqlData.h"

#include <cstdint>
#include <memory>

namespace Velmo::Support
{
class SqlVarLengthOwnedType : public SqlData
{
  public:
    // Largest buffer a holder starts with, whatever its metadata's length.
    static constexpr std::uint32_t MAX_INITIAL_CAPACITY = 256;
    // Requests from this size on get exactly the size asked for instead of geometric growth.
    static constexpr std::uint32_t EXACT_GROWTH_THRESHOLD = 65536;
    // The largest capacity the 1.5 growth aims for (above it a product would overflow 32 bits).
    static constexpr std::uint32_t MAX_GROWTH_TARGET = 2863311530u;

    // Capacity and length start at the metadata's length, capped at MAX_INITIAL_CAPACITY. The metadata must
    // say TDW_BUFFER_OWNED (fatal assertion).
    explicit SqlVarLengthOwnedType(SqlTypeMetadata* in_metadata);

    ~SqlVarLengthOwnedType() override;

    void* GetBuffer() override { return m_buffer.get(); }

    // Grows the buffer when it is smaller than in_length: by a factor 1.5 (keeping the bytes) for requests
    // below EXACT_GROWTH_THRESHOLD, else to exactly in_length (dropping them). An allocation failure leaves
    // buffer and length as they were.
    void SetLength(std::uint32_t in_length) override;

    std::uint32_t GetCapacity() const override { return m_capacity; }

    // The capacity SetLength grows to for a request above the capacity (both below the threshold).
    static std::uint32_t ComputeGrownCapacity(std::uint32_t in_capacity, std::uint32_t in_request) noexcept;

  private:
    void Reallocate(std::uint32_t in_capacity, bool in_keepBytes);

    std::uint32_t m_capacity;
    std::unique_ptr<std::uint8_t[]> m_buffer;
};
} // namespace Velmo::Support
