#pragma once
// The in-memory layout of one value of a SQL type as typed fields (kind, byte offset, byte size) and the size
// of the whole value, for code that stores, compares or hashes raw values of any type the same way.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Velmo::Support
{
class SqlTypeMetadata;
}

namespace Velmo::DSI
{
class TypeDescriptor
{
  public:
    enum FieldType : std::int32_t
    {
        FIELD_INT8 = 0,
        FIELD_UINT8 = 1,
        FIELD_INT16 = 2,
        FIELD_UINT16 = 3,
        FIELD_INT32 = 4,
        FIELD_UINT32 = 5,
        FIELD_INT64 = 6,
        FIELD_UINT64 = 7,
        FIELD_DOUBLE = 8,
        FIELD_FLOAT = 9,
        FIELD_BYTES = 10,
        // Only the field with the highest offset may be of variable length.
        FIELD_VAR_BYTES = 11
    };

    struct Field
    {
        FieldType m_type;
        std::uint32_t m_offset;
        std::uint32_t m_size;

        bool operator==(const Field& in_other) const = default;
    };

    // Fields in the caller's order; overlapping fields, a variable field that is not last, or fields beyond a
    // non-zero type size throw std::runtime_error.
    TypeDescriptor(std::vector<Field> in_fields, std::size_t in_typeSize, const void* in_extra = nullptr,
                   std::uintptr_t in_extraValue = 0);
    TypeDescriptor(const Field& in_field, std::size_t in_typeSize, const void* in_extra = nullptr,
                   std::uintptr_t in_extraValue = 0);

    const std::vector<Field>& GetFields() const noexcept { return m_fields; }
    // 0 means no fixed size.
    std::size_t GetTypeSize() const noexcept { return m_typeSize; }

    // The descriptor of a standard SQL type; character and binary types get one variable field as long as the
    // column in bytes. A custom or non-SQL type throws std::runtime_error.
    static TypeDescriptor GetDescriptorForStandardType(const Support::SqlTypeMetadata& in_metadata);

  private:
    std::vector<Field> m_fields;
    std::size_t m_typeSize;
    const void* m_extra;
    std::uintptr_t m_extraValue;
};
} // namespace Velmo::DSI
