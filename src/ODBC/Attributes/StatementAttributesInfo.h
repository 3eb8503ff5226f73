#pragma once
// The standard statement attributes: each one's value type and where it lives (the ODBC layer's store, a DSI
// statement property, a descriptor header field, or the statement's choice of descriptor), which are
// read-only, which values the layer accepts and which values the DSI statement may replace.

#include "ODBC/ODBCHeaders.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/AttributeData.h"

#include <cstdint>

namespace Velmo::ODBC
{
// The descriptors of a statement, as the header attributes name them.
enum DescKind : std::int32_t
{
    DESC_ARD = 0,
    DESC_APD = 1,
    DESC_IPD = 2,
    DESC_IRD = 3
};

// The descriptor header field that holds a statement attribute.
struct DescHeaderTarget
{
    DescKind m_descriptor;
    SQLSMALLINT m_field;
};

class StatementAttributesInfo
{
  public:
    static bool IsKnownAttribute(SQLINTEGER in_attribute);

    // ATTR_UINT_NATIVE, or ATTR_POINTER for the pointer and descriptor-handle attributes; an unknown
    // attribute throws HY000 "UnknownAttribute".
    static Support::AttributeType GetAttributeType(SQLINTEGER in_attribute);

    // Kept in the ODBC layer's store: -2, -1, 4, 6, 7, 9, 12, 14, 15, 10014.
    static bool IsODBCLayerAttribute(SQLINTEGER in_attribute);
    // Held by the DSI statement: 0, 1, 2, 3, 11.
    static bool IsDSIAttribute(SQLINTEGER in_attribute);
    // 14, 10012, 10013.
    static bool IsReadOnlyAttribute(SQLINTEGER in_attribute);
    // 5 and 17 to 27.
    static bool IsDescHeaderAttribute(SQLINTEGER in_attribute);
    // 10010 to 10013.
    static bool IsDescHandleAttribute(SQLINTEGER in_attribute);
    // A value the DSI statement does not support may be replaced (01S02): 0, 1, 2, 3, 6, 7, 11, 27.
    static bool IsValueReplaceable(SQLINTEGER in_attribute);
    // The attributes that define a cursor: -2, -1, 6, 7, 10, 12.
    static bool IsCursorDefiningAttribute(SQLINTEGER in_attribute);

    // The layer's value rule: 2, 4, 11, 15 and 10014 take 0 or 1; 6, 12 and -1 only 0; 7 and -2 only 1; every
    // other attribute any value.
    static bool IsValidLayerValue(SQLINTEGER in_attribute, std::uint64_t in_value);

    // A new unsigned native default of a layer or DSI attribute; another throws HY000
    // "ObtainDefaultStmtAttrValueFailed".
    static Support::AutoPtr<Support::AttributeData> GetNewODBCSpecDefaultValue(SQLINTEGER in_attribute);

    // The descriptor and header field of a header attribute; another throws HY000 "InvalidAttrIdent".
    static DescHeaderTarget GetDescHeaderTarget(SQLINTEGER in_attribute);
};
} // namespace Velmo::ODBC
