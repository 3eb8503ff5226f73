#include "DSI/TypeDescriptor.h"

#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <gtest/gtest.h>

#include <sql.h>
#include <sqlext.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Velmo::DSI::TypeDescriptorTestFile
{
namespace
{
using Field = TypeDescriptor::Field;

Field F(std::int32_t in_kind, std::uint32_t in_offset, std::uint32_t in_size)
{
    return Field{static_cast<TypeDescriptor::FieldType>(in_kind), in_offset, in_size};
}

std::string ErrorOf(const std::function<void()>& in_make)
{
    try
    {
        in_make();
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
    return "";
}

TEST(TypeDescriptorTest, FieldsAreCheckedAndKeptInTheirOrder)
{
    const TypeDescriptor unsorted({F(5, 4, 4), F(4, 0, 4)}, 8);
    EXPECT_EQ((std::vector<Field>{F(5, 4, 4), F(4, 0, 4)}), unsorted.GetFields());
    EXPECT_EQ("", ErrorOf([] { TypeDescriptor({F(1, 0, 4), F(1, 4, 4)}, 0); }));

    const std::vector<std::pair<std::function<void()>, std::string>> refused = {
        {[] { TypeDescriptor(std::vector<Field>{}, 0); },
         "Velmo::TypeDescriptor::TypeDescriptor(): in_fields is empty."},
        {[] {
             TypeDescriptor({F(3, 0, 4), F(3, 2, 2)}, 0);
         },
         "Velmo::TypeDescriptor::TypeDescriptor(): Fields overlap."},
        {[] {
             TypeDescriptor({F(11, 0, 4), F(1, 4, 1)}, 0);
         },
         "Velmo::TypeDescriptor::TypeDescriptor(): Only highest-offset field may be of type "
         "FIELD_VAR_BYTES."},
        {[] {
             TypeDescriptor({F(5, 0, 4), F(5, 4, 4)}, 7);
         },
         "Velmo::TypeDescriptor::TypeDescriptor(const std::vector<Field>&, size_t): in_typeSize non-zero and "
         "too small "
         "for given field(s)."},
        {[] { TypeDescriptor(F(5, 0, 4), 3); }, "Velmo::TypeDescriptor::TypeDescriptor(const Field&, "
                                                "size_t): in_typeSize non-zero and too small for given "
                                                "field."},
    };
    for (const auto& [make, message] : refused)
        EXPECT_EQ(message, ErrorOf(make));
}

TEST(TypeDescriptorTest, StandardTypesHaveTheirValueLayout)
{
    Support::SqlDataTypeUtilities utilities;
    Support::SqlTypeMetadataFactory factory(Support::ENC_UTF8, Support::ENC_UTF16_LE);
    factory.SetSqlDataTypeUtilities(&utilities);

    struct Case
    {
        std::int16_t m_sqlType;
        std::uint32_t m_length;
        std::vector<Field> m_fields;
        std::size_t m_typeSize;
    };
    const std::vector<Case> cases = {
        {SQL_WVARCHAR, 10, {F(11, 0, 20)}, 0},
        {SQL_VARCHAR, 10, {F(11, 0, 10)}, 0},
        {SQL_BIT, 0, {F(1, 0, 1)}, 1},
        {SQL_INTEGER, 0, {F(4, 0, 4)}, 4},
        {SQL_DOUBLE, 0, {F(8, 0, 8)}, 8},
        {SQL_TYPE_TIME, 0, {F(3, 0, 2), F(3, 2, 2), F(3, 4, 2), F(5, 8, 4)}, 12},
        {SQL_INTERVAL_MINUTE, 0, {F(5, 0, 4), F(1, 4, 1)}, 8},
        {SQL_INTERVAL_YEAR, 0, {F(5, 0, 4), F(1, 4, 1)}, 8},
        {SQL_INTERVAL_SECOND, 0, {F(5, 0, 4), F(5, 4, 4), F(1, 8, 1)}, 12},
        {SQL_GUID, 0, {F(5, 0, 4), F(3, 4, 2), F(3, 6, 2), F(10, 8, 8), F(1, 16, 1)}, 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_sqlType);
        Support::AutoPtr<Support::SqlTypeMetadata> metadata = factory.CreateNewSqlTypeMetadata(c.m_sqlType);
        if (0 != c.m_length)
            metadata->SetLengthOrIntervalPrecision(c.m_length);
        const TypeDescriptor descriptor = TypeDescriptor::GetDescriptorForStandardType(*metadata);
        EXPECT_EQ(c.m_fields, descriptor.GetFields());
        EXPECT_EQ(c.m_typeSize, descriptor.GetTypeSize());
    }

    Support::AutoPtr<Support::SqlTypeMetadata> numeric = factory.CreateNewSqlTypeMetadata(SQL_NUMERIC);
    const TypeDescriptor exact = TypeDescriptor::GetDescriptorForStandardType(*numeric);
    EXPECT_EQ(18u, exact.GetFields().size());
    EXPECT_EQ(68u, exact.GetTypeSize());

    Support::AutoPtr<Support::SqlTypeMetadata> custom = factory.CreateNewSqlTypeMetadata(SQL_INTEGER);
    custom->SetCustomTypeId(7);
    EXPECT_EQ("Velmo::TypeDescriptor::GetDescriptorForStandardType(): Non-standard type given.",
              ErrorOf([&] { TypeDescriptor::GetDescriptorForStandardType(*custom); }));
}
} // namespace
} // namespace Velmo::DSI::TypeDescriptorTestFile
