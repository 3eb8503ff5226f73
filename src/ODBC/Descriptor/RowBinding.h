#pragma once
// Where one row of an application's bound arrays lies. Column-wise binding (bind type 0) keeps one array per
// column: values a value's size apart, length and indicator cells one SQLLEN apart. Row-wise binding (bind
// type = the size of the application's row structure) keeps all of a row's cells in one structure. The
// application's bind offset is added to every address.

#include "ODBC/ODBCHeaders.h"

#include <cstdint>

namespace Velmo::ODBC
{
struct RowOffsets
{
    SQLLEN m_dataOffset;
    SQLLEN m_dataStride;
    SQLLEN m_lengthIndicatorOffset;
    SQLLEN m_lengthIndicatorStride;
};

// The offsets of 1-based row in_row; in_columnDataStride is the size of one value of a column-wise array.
constexpr RowOffsets GetRowOffsets(SQLINTEGER in_bindType, SQLLEN in_bindOffset, SQLULEN in_row,
                                   SQLLEN in_columnDataStride)
{
    const SQLLEN index = static_cast<SQLLEN>(in_row) - 1;
    if (SQL_BIND_BY_COLUMN == in_bindType)
    {
        constexpr SQLLEN lengthIndicatorStride = sizeof(SQLLEN);
        return {in_bindOffset + in_columnDataStride * index, in_columnDataStride,
                in_bindOffset + lengthIndicatorStride * index, lengthIndicatorStride};
    }
    return {in_bindOffset + in_bindType * index, in_bindType, in_bindOffset + in_bindType * index,
            in_bindType};
}

// The bound address moved by a byte offset; a null address stays null.
template <typename T> T* OffsetBoundPointer(T* in_base, SQLLEN in_byteOffset)
{
    if (!in_base)
        return nullptr;
    return reinterpret_cast<T*>(reinterpret_cast<std::uintptr_t>(in_base) +
                                static_cast<std::uintptr_t>(in_byteOffset));
}
} // namespace Velmo::ODBC
