#pragma once
// The standard statement attributes: each one's value type and where it lives (the ODBC layer's store, a DSI
// statement property, a descriptor header field, or the statement's choice of descriptor), which are
// read-only, which values the layer accepts and which values the DSI statement may replace.

#include "ODBC/ODBCHeaders.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/AttributeData.h"

#include <cstdint>

namespace Velmo::Support
{
class IWarningListener;
}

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

// What the layer's value rule makes of a value.
enum LayerValueVerdict : std::int32_t
{
    LAYER_VALUE_ACCEPTED = 0,
    // ODBC defines it, the cursor cannot take it, and a similar value stands in (01S02).
    LAYER_VALUE_SUBSTITUTED = 1,
    // ODBC defines it and the cursor cannot take it (HYC00).
    LAYER_VALUE_NOT_CAPABLE = 2,
    // ODBC does not define it (HY024).
    LAYER_VALUE_INVALID = 3
};

class StatementAttributesInfo
{
  public:
    static bool IsKnownAttribute(SQLINTEGER in_attribute);

    // ATTR_UINT_NATIVE, or ATTR_POINTER for the pointer and descriptor-handle attributes; an unknown
    // attribute throws HY000 "UnknownAttribute".
    static Support::AttributeType GetAttributeType(SQLINTEGER in_attribute);

    // Kept in the ODBC layer's store: -2, -1, 4, 6, 7, 8, 9, 10, 12, 14, 15, 10014.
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

    // The layer's value rule: 2, 4, 11, 15 and 10014 take 0 or 1; the cursor attributes take what the
    // forward-only, read-only cursor is (-2: unspecified or insensitive; -1, 6, 8, 12: 0; 7: read-only; 10:
    // unique), answer the other values ODBC defines with a substitute (6, 7, 8, 10) or as not capable (-2,
    // -1, 12), and refuse the rest as invalid (6 and 8 substitute any value); every other attribute takes
    // any value.
    static LayerValueVerdict CheckLayerValue(SQLINTEGER in_attribute, std::uint64_t in_value);
    // Whether the rule accepts the value as it is.
    static bool IsValidLayerValue(SQLINTEGER in_attribute, std::uint64_t in_value);
    // Applies the rule to a value being set: true when it is to be stored; false when the attribute keeps its
    // value, with 01S02 "OptAttrValChangedWarn" posted; HYC00 or HY024 "InvalidAttrVal" thrown.
    static bool ApplyLayerValueRule(SQLINTEGER in_attribute, std::uint64_t in_value,
                                    Support::IWarningListener& io_warnings);

    // A new unsigned native default of a layer or DSI attribute; another throws HY000
    // "ObtainDefaultStmtAttrValueFailed".
    static Support::AutoPtr<Support::AttributeData> GetNewODBCSpecDefaultValue(SQLINTEGER in_attribute);

    // The descriptor and header field of a header attribute; another throws HY000 "InvalidAttrIdent".
    static DescHeaderTarget GetDescHeaderTarget(SQLINTEGER in_attribute);
};
} // namespace Velmo::ODBC
