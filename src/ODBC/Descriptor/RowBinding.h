#pragma once
// Where one row of an application's bound arrays lies. Column-wise binding (bind type 0) keeps one array per
// column: values a value's size apart, length and indicator cells one SQLLEN apart. Row-wise binding (bind
// type = the size of the application's row structure) keeps all of a row's cells in one structure. The
// application's bind offset is added to every address.
//
// Application cells (lengths, indicators, statuses, counts, the bind offset) carry no alignment promise: a
// row structure may put them at any byte offset. They are read and written through LoadCell and StoreCell,
// never dereferenced.

#include "ODBC/ODBCHeaders.h"
#include "Support/TypedDataWrapper/ConversionFunctors/ConversionHelpers.h"

#include <cstdint>
#include <type_traits>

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

// The value of an application cell, which must not be null.
template <typename T> T LoadCell(const T* in_cell)
{
    return Support::LoadValue<T>(in_cell);
}

// Writes the value into an application cell in the cell's own width; nothing for a null cell.
template <typename T> void StoreCell(T* out_cell, std::type_identity_t<T> in_value)
{
    Support::StoreValue<T>(out_cell, in_value);
}
} // namespace Velmo::ODBC
