#include "ODBC/Attributes/ConnectionAttributesInfo.h"
#include "ODBC/Attributes/StatementAttributesInfo.h"

#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velmo::ODBC::AttributesInfoTestFile
{
namespace
{
using namespace Support;

TEST(ConnectionAttributesInfoTest, EachStandardAttributeHasItsTypeAndClass)
{
    struct Case
    {
        SQLINTEGER m_attribute;
        AttributeType m_type;
        bool m_isLayer;
        bool m_isReadOnly;
    };
    const std::vector<Case> cases = {
        {SQL_ATTR_ASYNC_ENABLE, ATTR_UINT_NATIVE, true, false},
        {SQL_ATTR_AUTOCOMMIT, ATTR_UINT32, false, false},
        {SQL_ATTR_TRANSLATE_LIB, ATTR_WSTRING, false, false},
        {SQL_ATTR_CURRENT_CATALOG, ATTR_WSTRING, false, false},
        {SQL_ATTR_QUIET_MODE, ATTR_UINT_NATIVE, false, false},
        {SQL_ATTR_ANSI_APP, ATTR_INT32, false, false},
        {SQL_ATTR_RESET_CONNECTION, ATTR_UINT32, true, false},
        {SQL_ATTR_ASYNC_DBC_FUNCTIONS_ENABLE, ATTR_UINT32, true, false},
        {SQL_ATTR_CONNECTION_DEAD, ATTR_UINT32, false, true},
        {SQL_ATTR_AUTO_IPD, ATTR_UINT32, false, true},
        {SQL_ATTR_METADATA_ID, ATTR_UINT32, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_attribute);
        EXPECT_TRUE(ConnectionAttributesInfo::IsKnownAttribute(c.m_attribute));
        EXPECT_EQ(c.m_type, ConnectionAttributesInfo::GetAttributeType(c.m_attribute));
        EXPECT_EQ(c.m_isLayer, ConnectionAttributesInfo::IsODBCLayerAttribute(c.m_attribute));
        EXPECT_EQ(c.m_isReadOnly, ConnectionAttributesInfo::IsReadOnlyAttribute(c.m_attribute));
    }
    // Readable through the DSI map but not in the type map; statement attributes are another table's.
    for (SQLINTEGER unknown : {122, 123, SQL_ATTR_QUERY_TIMEOUT, 16384})
    {
        EXPECT_FALSE(ConnectionAttributesInfo::IsKnownAttribute(unknown));
        EXPECT_EQ("UnknownAttribute",
                  TestUtils::Capture([&] { ConnectionAttributesInfo::GetAttributeType(unknown); }).key);
    }
}

TEST(StatementAttributesInfoTest, EachStandardAttributeLivesInItsPlace)
{
    enum Place
    {
        LAYER,
        DSI,
        HEADER,
        HANDLE
    };
    struct Case
    {
        SQLINTEGER m_attribute;
        AttributeType m_type;
        Place m_place;
        bool m_isReadOnly;
        bool m_isReplaceable;
    };
    const std::vector<Case> cases = {
        {SQL_ATTR_CURSOR_SENSITIVITY, ATTR_UINT_NATIVE, LAYER, false, false},
        {SQL_ATTR_QUERY_TIMEOUT, ATTR_UINT_NATIVE, DSI, false, true},
        {SQL_ATTR_NOSCAN, ATTR_UINT_NATIVE, DSI, false, true},
        {SQL_ATTR_ROW_BIND_TYPE, ATTR_UINT_NATIVE, HEADER, false, false},
        {SQL_ATTR_CURSOR_TYPE, ATTR_UINT_NATIVE, LAYER, false, true},
        {SQL_ROWSET_SIZE, ATTR_UINT_NATIVE, LAYER, false, false},
        {SQL_ATTR_RETRIEVE_DATA, ATTR_UINT_NATIVE, DSI, false, true},
        {SQL_ATTR_ROW_NUMBER, ATTR_UINT_NATIVE, LAYER, true, false},
        {SQL_ATTR_PARAM_BIND_OFFSET_PTR, ATTR_POINTER, HEADER, false, false},
        {SQL_ATTR_ROWS_FETCHED_PTR, ATTR_POINTER, HEADER, false, false},
        {SQL_ATTR_ROW_ARRAY_SIZE, ATTR_UINT_NATIVE, HEADER, false, true},
        {SQL_ATTR_APP_ROW_DESC, ATTR_POINTER, HANDLE, false, false},
        {SQL_ATTR_IMP_PARAM_DESC, ATTR_POINTER, HANDLE, true, false},
        {SQL_ATTR_METADATA_ID, ATTR_UINT_NATIVE, LAYER, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_attribute);
        EXPECT_TRUE(StatementAttributesInfo::IsKnownAttribute(c.m_attribute));
        EXPECT_EQ(c.m_type, StatementAttributesInfo::GetAttributeType(c.m_attribute));
        EXPECT_EQ(LAYER == c.m_place, StatementAttributesInfo::IsODBCLayerAttribute(c.m_attribute));
        EXPECT_EQ(DSI == c.m_place, StatementAttributesInfo::IsDSIAttribute(c.m_attribute));
        EXPECT_EQ(HEADER == c.m_place, StatementAttributesInfo::IsDescHeaderAttribute(c.m_attribute));
        EXPECT_EQ(HANDLE == c.m_place, StatementAttributesInfo::IsDescHandleAttribute(c.m_attribute));
        EXPECT_EQ(c.m_isReadOnly, StatementAttributesInfo::IsReadOnlyAttribute(c.m_attribute));
        EXPECT_EQ(c.m_isReplaceable, StatementAttributesInfo::IsValueReplaceable(c.m_attribute));
    }
    for (SQLINTEGER cursorDefining : {-2, -1, 6, 7, 10, 12})
        EXPECT_TRUE(StatementAttributesInfo::IsCursorDefiningAttribute(cursorDefining)) << cursorDefining;
    EXPECT_FALSE(StatementAttributesInfo::IsCursorDefiningAttribute(SQL_ATTR_QUERY_TIMEOUT));
    // Kept by the layer, so that they can be read: the cursor has one value of each.
    for (SQLINTEGER readable : {SQL_ATTR_KEYSET_SIZE, SQL_ATTR_SIMULATE_CURSOR})
        EXPECT_TRUE(StatementAttributesInfo::IsODBCLayerAttribute(readable)) << readable;
    EXPECT_EQ("UnknownAttribute",
              TestUtils::Capture([] { StatementAttributesInfo::GetAttributeType(16384); }).key);
}

TEST(StatementAttributesInfoTest, LayerValueRulesDefaultsAndHeaderFields)
{
    struct Rule
    {
        SQLINTEGER m_attribute;
        std::uint64_t m_value;
        LayerValueVerdict m_verdict;
    };
    // The cursor is forward-only and read-only: a cursor value ODBC defines and the cursor is not is
    // substituted (01S02) or not capable (HYC00); a value ODBC does not define is invalid (HY024).
    for (const Rule& r : {
             Rule{SQL_ATTR_NOSCAN, 0, LAYER_VALUE_ACCEPTED},
             Rule{SQL_ATTR_NOSCAN, 1, LAYER_VALUE_ACCEPTED},
             Rule{SQL_ATTR_NOSCAN, 2, LAYER_VALUE_INVALID},
             Rule{SQL_ATTR_ASYNC_ENABLE, 1, LAYER_VALUE_ACCEPTED},
             Rule{SQL_ATTR_ASYNC_ENABLE, 2, LAYER_VALUE_INVALID},
             Rule{SQL_ATTR_METADATA_ID, 1, LAYER_VALUE_ACCEPTED},
             Rule{SQL_ATTR_METADATA_ID, 5, LAYER_VALUE_INVALID},
             Rule{SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_FORWARD_ONLY, LAYER_VALUE_ACCEPTED},
             Rule{SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_KEYSET_DRIVEN, LAYER_VALUE_SUBSTITUTED},
             Rule{SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_STATIC, LAYER_VALUE_SUBSTITUTED},
             Rule{SQL_ATTR_CONCURRENCY, SQL_CONCUR_READ_ONLY, LAYER_VALUE_ACCEPTED},
             Rule{SQL_ATTR_CONCURRENCY, SQL_CONCUR_LOCK, LAYER_VALUE_SUBSTITUTED},
             Rule{SQL_ATTR_CONCURRENCY, SQL_CONCUR_ROWVER, LAYER_VALUE_SUBSTITUTED},
             Rule{SQL_ATTR_CONCURRENCY, SQL_CONCUR_VALUES, LAYER_VALUE_SUBSTITUTED},
             Rule{SQL_ATTR_CONCURRENCY, 0, LAYER_VALUE_INVALID},
             Rule{SQL_ATTR_CONCURRENCY, 5, LAYER_VALUE_INVALID},
             Rule{SQL_ATTR_CURSOR_SENSITIVITY, SQL_UNSPECIFIED, LAYER_VALUE_ACCEPTED},
             Rule{SQL_ATTR_CURSOR_SENSITIVITY, SQL_INSENSITIVE, LAYER_VALUE_ACCEPTED},
             Rule{SQL_ATTR_CURSOR_SENSITIVITY, SQL_SENSITIVE, LAYER_VALUE_NOT_CAPABLE},
             Rule{SQL_ATTR_CURSOR_SENSITIVITY, 3, LAYER_VALUE_INVALID},
             Rule{SQL_ATTR_USE_BOOKMARKS, SQL_UB_OFF, LAYER_VALUE_ACCEPTED},
             Rule{SQL_ATTR_USE_BOOKMARKS, SQL_UB_ON, LAYER_VALUE_NOT_CAPABLE},
             Rule{SQL_ATTR_USE_BOOKMARKS, SQL_UB_VARIABLE, LAYER_VALUE_NOT_CAPABLE},
             Rule{SQL_ATTR_USE_BOOKMARKS, 3, LAYER_VALUE_INVALID},
             Rule{SQL_ATTR_CURSOR_SCROLLABLE, SQL_NONSCROLLABLE, LAYER_VALUE_ACCEPTED},
             Rule{SQL_ATTR_CURSOR_SCROLLABLE, SQL_SCROLLABLE, LAYER_VALUE_NOT_CAPABLE},
             Rule{SQL_ATTR_CURSOR_SCROLLABLE, 2, LAYER_VALUE_INVALID},
             Rule{SQL_ATTR_KEYSET_SIZE, 0, LAYER_VALUE_ACCEPTED},
             Rule{SQL_ATTR_KEYSET_SIZE, 100, LAYER_VALUE_SUBSTITUTED},
             Rule{SQL_ATTR_SIMULATE_CURSOR, SQL_SC_UNIQUE, LAYER_VALUE_ACCEPTED},
             Rule{SQL_ATTR_SIMULATE_CURSOR, SQL_SC_NON_UNIQUE, LAYER_VALUE_SUBSTITUTED},
             Rule{SQL_ATTR_SIMULATE_CURSOR, SQL_SC_TRY_UNIQUE, LAYER_VALUE_SUBSTITUTED},
             Rule{SQL_ATTR_SIMULATE_CURSOR, 3, LAYER_VALUE_INVALID},
             Rule{SQL_ROWSET_SIZE, 0, LAYER_VALUE_ACCEPTED},
             Rule{SQL_ROWSET_SIZE, ~0ull, LAYER_VALUE_ACCEPTED},
         })
    {
        EXPECT_EQ(r.m_verdict, StatementAttributesInfo::CheckLayerValue(r.m_attribute, r.m_value))
            << r.m_attribute << "=" << r.m_value;
        EXPECT_EQ(LAYER_VALUE_ACCEPTED == r.m_verdict,
                  StatementAttributesInfo::IsValidLayerValue(r.m_attribute, r.m_value))
            << r.m_attribute << "=" << r.m_value;
    }

    for (SQLINTEGER zero : {-2, -1, 0, 1, 2, 3, 4, 6, 8, 12, 14, 15, 10014})
        EXPECT_EQ(0u, StatementAttributesInfo::GetNewODBCSpecDefaultValue(zero)->GetUIntNativeValue())
            << zero;
    for (SQLINTEGER one : {7, 9, 11})
        EXPECT_EQ(1u, StatementAttributesInfo::GetNewODBCSpecDefaultValue(one)->GetUIntNativeValue()) << one;
    EXPECT_EQ(
        static_cast<std::uint64_t>(SQL_SC_UNIQUE),
        StatementAttributesInfo::GetNewODBCSpecDefaultValue(SQL_ATTR_SIMULATE_CURSOR)->GetUIntNativeValue());
    EXPECT_EQ("ObtainDefaultStmtAttrValueFailed",
              TestUtils::Capture(
                  [] { StatementAttributesInfo::GetNewODBCSpecDefaultValue(SQL_ATTR_ROW_ARRAY_SIZE); })
                  .key);

    struct Header
    {
        SQLINTEGER m_attribute;
        DescKind m_descriptor;
        SQLSMALLINT m_field;
    };
    for (const Header& h : {Header{SQL_ATTR_ROW_BIND_TYPE, DESC_ARD, SQL_DESC_BIND_TYPE},
                            Header{SQL_ATTR_PARAM_OPERATION_PTR, DESC_APD, SQL_DESC_ARRAY_STATUS_PTR},
                            Header{SQL_ATTR_PARAM_STATUS_PTR, DESC_IPD, SQL_DESC_ARRAY_STATUS_PTR},
                            Header{SQL_ATTR_PARAMS_PROCESSED_PTR, DESC_IPD, SQL_DESC_ROWS_PROCESSED_PTR},
                            Header{SQL_ATTR_PARAMSET_SIZE, DESC_APD, SQL_DESC_ARRAY_SIZE},
                            Header{SQL_ATTR_ROW_STATUS_PTR, DESC_IRD, SQL_DESC_ARRAY_STATUS_PTR},
                            Header{SQL_ATTR_ROW_ARRAY_SIZE, DESC_ARD, SQL_DESC_ARRAY_SIZE}})
    {
        const DescHeaderTarget target = StatementAttributesInfo::GetDescHeaderTarget(h.m_attribute);
        EXPECT_EQ(h.m_descriptor, target.m_descriptor) << h.m_attribute;
        EXPECT_EQ(h.m_field, target.m_field) << h.m_attribute;
    }
    const TestUtils::Thrown thrown =
        TestUtils::Capture([] { StatementAttributesInfo::GetDescHeaderTarget(0); });
    EXPECT_EQ("InvalidAttrIdent", thrown.key);
    EXPECT_EQ(std::vector<std::string>{"0"}, thrown.params);
}
} // namespace
} // namespace Velmo::ODBC::AttributesInfoTestFile
