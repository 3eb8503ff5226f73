#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/TypedDataWrapperFactory.h"

#include <gtest/gtest.h>

namespace TypedDataWrapperFactoryTestFile
{
using namespace Velmo::Support;

TEST(TypedDataWrapperFactoryTest, CreatesEveryFactoryAndUtility)
{
    TypedDataWrapperFactory creator;
    EXPECT_EQ(nullptr, creator.GetContext());
    int connection = 0;
    creator.SetContext(&connection);
    EXPECT_EQ(&connection, creator.GetContext());

    AutoPtr<SqlConverterFactory> converters = creator.CreateSqlConverterFactory();
    ASSERT_FALSE(converters.IsNull());
    // The creator's context is not handed on: the factory starts without one.
    EXPECT_EQ(nullptr, converters->GetContext());
    EXPECT_FALSE(converters->HasSqlToSqlBuilder(TDW_SQL_CHAR, TDW_SQL_VARCHAR));

    EXPECT_FALSE(creator.CreateSqlDataFactory().IsNull());
    EXPECT_FALSE(creator.CreateSqlDataTypeUtilities().IsNull());
    EXPECT_FALSE(creator.CreateSqlCDataTypeUtilities().IsNull());
    EXPECT_FALSE(creator.CreateSqlCTypeMetadataFactory().IsNull());

    AutoPtr<SqlTypeMetadataFactory> explicitFactory =
        creator.CreateSqlTypeMetadataFactory(ENC_LATIN1, ENC_UTF32_LE);
    EXPECT_EQ(ENC_LATIN1, explicitFactory->GetNarrowEncoding());
    EXPECT_EQ(ENC_UTF32_LE, explicitFactory->GetWideEncoding());
}

TEST(TypedDataWrapperFactoryTest, MetadataFactoryTakesTheDefaultDatabaseEncodings)
{
    const EncodingType oldChar = velmo_wstring::GetDefaultDatabaseCharEncoding();
    const EncodingType oldWChar = velmo_wstring::GetDefaultDatabaseWCharEncoding();
    velmo_wstring::SetDefaultDatabaseCharEncoding(ENC_CP1252);
    velmo_wstring::SetDefaultDatabaseWCharEncoding(ENC_UTF16_BE);

    TypedDataWrapperFactory creator;
    AutoPtr<SqlTypeMetadataFactory> factory = creator.CreateSqlTypeMetadataFactory();
    EXPECT_EQ(ENC_CP1252, factory->GetNarrowEncoding());
    EXPECT_EQ(ENC_UTF16_BE, factory->GetWideEncoding());

    velmo_wstring::SetDefaultDatabaseCharEncoding(oldChar);
    velmo_wstring::SetDefaultDatabaseWCharEncoding(oldWChar);
}

TEST(TypedDataWrapperFactoryTest, DerivedCreatorSuppliesItsOwnClasses)
{
    class DriverDataFactory : public SqlDataFactory
    {
    };
    class DriverCreator : public TypedDataWrapperFactory
    {
      public:
        AutoPtr<SqlDataFactory> CreateSqlDataFactory() override
        {
            return AutoPtr<SqlDataFactory>(new DriverDataFactory());
        }
    };
    DriverCreator driverCreator;
    TypedDataWrapperFactory& creator = driverCreator;
    AutoPtr<SqlDataFactory> factory = creator.CreateSqlDataFactory();
    EXPECT_NE(nullptr, dynamic_cast<DriverDataFactory*>(factory.Get()));
}
} // namespace TypedDataWrapperFactoryTestFile
