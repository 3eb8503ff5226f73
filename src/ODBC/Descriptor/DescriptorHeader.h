#pragma once
// The header of a descriptor. Every descriptor kind embeds one and offers only the fields it has (its
// IsHeaderField). Widths: SQL_DESC_ALLOC_TYPE and SQL_DESC_COUNT 16-bit, SQL_DESC_ARRAY_SIZE SQLULEN,
// SQL_DESC_BIND_TYPE SQLINTEGER, the three pointer fields full pointers.

#include "ODBC/ODBCHeaders.h"

#include <cstdint>

namespace Velmo::ODBC
{
class DescriptorHeader
{
  public:
    // The field into out_value (when given) in its width, which out_stringLength receives (when given).
    // Any other field: HY000 "InvalidDescFieldIdent".
    void GetField(SQLSMALLINT in_field, SQLPOINTER out_value, SQLINTEGER* out_stringLength) const;

    // in_value is the address of the new value for the integer fields and the new pointer for the pointer
    // fields. A negative count: 07009 "IllegalArgument"; a negative bind type (a row size): HY024
    // "InvalidAttrVal"; SQL_DESC_ALLOC_TYPE: HY000 "CannotSetDescAllocType"; any other field: HY000
    // "InvalidDescFieldIdent".
    void SetField(SQLSMALLINT in_field, SQLPOINTER in_value);

    SQLSMALLINT GetAllocType() const { return m_allocType; }
    void SetAllocType(SQLSMALLINT in_allocType) { m_allocType = in_allocType; }
    SQLUSMALLINT* GetArrayStatusPtr() const { return m_arrayStatusPtr; }
    void SetArrayStatusPtr(SQLUSMALLINT* in_pointer) { m_arrayStatusPtr = in_pointer; }
    std::uint16_t GetCount() const { return m_count; }
    void SetCount(std::uint16_t in_count) { m_count = in_count; }
    SQLULEN GetArraySize() const { return m_arraySize; }
    void SetArraySize(SQLULEN in_arraySize) { m_arraySize = in_arraySize; }
    SQLLEN* GetBindOffsetPtr() const { return m_bindOffsetPtr; }
    SQLINTEGER GetBindType() const { return m_bindType; }
    SQLULEN* GetRowsProcessedPtr() const { return m_rowsProcessedPtr; }

  private:
    SQLSMALLINT m_allocType = SQL_DESC_ALLOC_AUTO;
    SQLUSMALLINT* m_arrayStatusPtr = nullptr;
    std::uint16_t m_count = 0;
    SQLULEN m_arraySize = 0;
    SQLLEN* m_bindOffsetPtr = nullptr;
    SQLINTEGER m_bindType = SQL_BIND_BY_COLUMN;
    SQLULEN* m_rowsProcessedPtr = nullptr;
};
} // namespace Velmo::ODBC
