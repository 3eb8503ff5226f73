#include "ODBC/Descriptor/AppDescriptor.h"
#include "ODBC/Descriptor/DescriptorFieldTypes.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/Descriptor/ImplRowDescriptor.h"

#include "DSI/DSIMessageSource.h"
#include "DSI/IConnection.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/ODBCTestSupport.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Velmo::ODBC
{
namespace
{
using namespace Support;
using ODBCTest::DriverScope;
using ODBCTest::ReadStates;

TEST(DescriptorTest, DescriptorsExistButTheirOperationsAreNotBuiltYet)
{
    DriverScope scope;
    Environment* environment = scope.AllocEnvironment(SQL_OV_ODBC3);
    SQLHANDLE handle = nullptr;
    ASSERT_EQ(SQL_SUCCESS, environment->SQLAllocHandle(SQL_HANDLE_DBC, environment->GetHandle(), &handle));
    Connection* connection = Driver::GetDriverUnlocked()->GetConnection(handle);
    CriticalSection lock;
    SharedPtr<IMessageSource> source(connection->GetDSIConnection()->GetMessageSource());
    std::vector<std::unique_ptr<Descriptor>> descriptors;
    descriptors.push_back(
        std::make_unique<AppDescriptor>(source, connection->GetLog(), true, &lock, connection));
    descriptors.push_back(
        std::make_unique<ImplParamDescriptor>(source, connection->GetLog(), &lock, connection, nullptr));
    descriptors.push_back(
        std::make_unique<ImplRowDescriptor>(source, connection->GetLog(), &lock, connection, nullptr));
    for (std::unique_ptr<Descriptor>& descriptor : descriptors)
    {
        EXPECT_EQ(connection, descriptor->GetParentConnection());
        EXPECT_EQ(&lock, &descriptor->GetLock());
        EXPECT_FALSE(descriptor->IsExplicit());
        EXPECT_EQ("CannotAssocNonExpDescWithDeleteListener",
                  TestUtils::Capture([&] { descriptor->RegisterListener(nullptr); }).key);
        SQLINTEGER value = 0;
        EXPECT_EQ(SQL_ERROR, descriptor->SQLGetDescFieldW(0, SQL_DESC_COUNT, &value, 0, nullptr));
        EXPECT_EQ(SQL_ERROR, descriptor->SQLCopyDesc(descriptors[0].get()));
        EXPECT_EQ(std::vector<std::string>{"HYC00"}, ReadStates(descriptor->GetDiagManager()));
    }
}

TEST(DescriptorFieldTypesTest, EachStandardFieldHasItsValueKind)
{
    using namespace DescriptorFieldTypes;
    struct Case
    {
        SQLSMALLINT m_field;
        std::optional<DescFieldType> m_type;
    };
    for (const Case& c :
         {Case{SQL_DESC_DATA_PTR, DESC_FIELD_POINTER}, Case{SQL_DESC_NAME, DESC_FIELD_STRING},
          Case{SQL_DESC_CONCISE_TYPE, DESC_FIELD_INT16}, Case{SQL_DESC_ALLOC_TYPE, DESC_FIELD_INT16},
          Case{SQL_DESC_NUM_PREC_RADIX, DESC_FIELD_INT32}, Case{SQL_DESC_OCTET_LENGTH, DESC_FIELD_LEN},
          Case{SQL_DESC_LENGTH, DESC_FIELD_ULEN}, Case{SQL_DESC_ARRAY_SIZE, DESC_FIELD_ULEN},
          Case{SQL_DESC_BIND_TYPE, DESC_FIELD_ULEN}, Case{SQL_DESC_DATA_SOURCE_TYPE, DESC_FIELD_INT16},
          Case{16386, DESC_FIELD_INT32}, Case{SQL_DESC_MAXIMUM_SCALE, std::nullopt},
          Case{SQL_DESC_MINIMUM_SCALE, std::nullopt}, Case{20000, std::nullopt}})
    {
        EXPECT_EQ(c.m_type, GetFixedFieldType(c.m_field)) << c.m_field;
    }
    std::vector<SQLSMALLINT> stringFields;
    for (SQLSMALLINT field = 0; field < 2000; ++field)
    {
        if (IsStringField(field))
            stringFields.push_back(field);
    }
    EXPECT_EQ((std::vector<SQLSMALLINT>{14, 15, 16, 17, 18, 22, 23, 27, 28, 29, 1011}), stringFields);
}
} // namespace
} // namespace Velmo::ODBC
