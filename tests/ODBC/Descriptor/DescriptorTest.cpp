#include "ODBC/Descriptor/Descriptor.h"

#include "DescriptorTestSupport.h"
#include "ODBC/Descriptor/DescriptorFieldTypes.h"
#include "TestDSIDriver/TestCustomDescriptorFields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Velmo::ODBC::DescriptorTest::DescriptorTestFile
{
namespace
{

// One descriptor of each kind, as a statement and a connection would have them.
struct Kinds
{
    std::unique_ptr<AppDescriptor> m_ard;
    std::unique_ptr<AppDescriptor> m_apd;
    std::unique_ptr<ExplicitAppDescriptor> m_explicit;
    std::unique_ptr<ImplParamDescriptor> m_ipd;
    std::unique_ptr<ImplRowDescriptor> m_ird;
};

class DescriptorKindsTest : public DescriptorFixture
{
  protected:
    Kinds MakeKinds() { return {MakeARD(), MakeAPD(), MakeExplicit(), MakeIPD(), MakeIRD()}; }
};

TEST_F(DescriptorKindsTest, EveryPointerFieldRoundTripsAboveFourGiB)
{
    Kinds kinds = MakeKinds();
    struct Case
    {
        Descriptor* m_descriptor;
        SQLSMALLINT m_record;
        SQLSMALLINT m_field;
    };
    std::vector<Case> cases;
    for (AppDescriptor* application :
         {kinds.m_ard.get(), kinds.m_apd.get(), static_cast<AppDescriptor*>(kinds.m_explicit.get())})
    {
        for (const SQLSMALLINT field : {SQL_DESC_ARRAY_STATUS_PTR, SQL_DESC_BIND_OFFSET_PTR})
            cases.push_back({application, 0, field});
        for (const SQLSMALLINT field : {SQL_DESC_DATA_PTR, SQL_DESC_INDICATOR_PTR, SQL_DESC_OCTET_LENGTH_PTR})
            cases.push_back({application, 1, field});
    }
    for (Descriptor* implementation :
         {static_cast<Descriptor*>(kinds.m_ipd.get()), static_cast<Descriptor*>(kinds.m_ird.get())})
    {
        for (const SQLSMALLINT field : {SQL_DESC_ARRAY_STATUS_PTR, SQL_DESC_ROWS_PROCESSED_PTR})
            cases.push_back({implementation, 0, field});
    }
    std::uintptr_t n = 0;
    for (const Case& c : cases)
    {
        void* const pointer = HighAddress<void>(++n);
        ASSERT_EQ(SQL_SUCCESS, c.m_descriptor->SQLSetDescFieldW(c.m_record, c.m_field, pointer, 0))
            << c.m_field;
        const IntegerRead read = GetInteger(*c.m_descriptor, c.m_record, c.m_field);
        EXPECT_EQ(SQL_SUCCESS, read.m_result) << c.m_field;
        EXPECT_EQ(reinterpret_cast<std::intptr_t>(pointer), read.m_value) << c.m_field;
        EXPECT_EQ(8, read.m_length) << c.m_field;
        EXPECT_TRUE(read.m_isWidthExact) << c.m_field;

        // The statement attributes that alias header fields go through the header access.
        if (0 == c.m_record)
        {
            void* const next = HighAddress<void>(++n);
            c.m_descriptor->SetHeaderField(c.m_field, next);
            void* out = nullptr;
            SQLINTEGER length = 0;
            c.m_descriptor->GetHeaderField(c.m_field, &out, &length);
            EXPECT_EQ(next, out) << c.m_field;
            EXPECT_EQ(8, length) << c.m_field;
        }
    }

    // The array size is an SQLULEN on both ways.
    for (AppDescriptor* application : {kinds.m_ard.get(), kinds.m_apd.get()})
    {
        const SQLULEN arraySize = (SQLULEN{1} << 40) + 3;
        ASSERT_EQ(SQL_SUCCESS,
                  SetInteger(*application, 0, SQL_DESC_ARRAY_SIZE, static_cast<SQLLEN>(arraySize)));
        const IntegerRead read = GetInteger(*application, 0, SQL_DESC_ARRAY_SIZE);
        EXPECT_EQ(static_cast<std::int64_t>(arraySize), read.m_value);
        EXPECT_EQ(8, read.m_length);
        SQLULEN next = arraySize + 1;
        application->SetHeaderField(SQL_DESC_ARRAY_SIZE, &next);
        EXPECT_EQ(next, application->GetArraySize());
    }
}

TEST_F(DescriptorKindsTest, TheBindTypeTravelsInThirtyTwoBits)
{
    std::unique_ptr<AppDescriptor> ard = MakeARD();
    ASSERT_EQ(SQL_SUCCESS, SetInteger(*ard, 0, SQL_DESC_BIND_TYPE, (SQLLEN{1} << 40) | 24));
    unsigned char buffer[8];
    std::memset(buffer, 0xAA, sizeof(buffer));
    SQLINTEGER length = 0;
    ASSERT_EQ(SQL_SUCCESS, ard->SQLGetDescFieldW(0, SQL_DESC_BIND_TYPE, buffer, 1, &length));
    EXPECT_EQ(4, length);
    SQLINTEGER bindType = 0;
    std::memcpy(&bindType, buffer, sizeof(bindType));
    EXPECT_EQ(24, bindType);
    EXPECT_EQ(0xAA, buffer[4]);

    SQLINTEGER rowSize = 40;
    ard->SetHeaderField(SQL_DESC_BIND_TYPE, &rowSize);
    EXPECT_EQ(40, ard->GetBindType());
    // A negative row size would address the rows backwards.
    EXPECT_EQ(SQL_ERROR, SetInteger(*ard, 0, SQL_DESC_BIND_TYPE, -8));
    EXPECT_EQ("HY024", FirstState(*ard));
    EXPECT_EQ(40, ard->GetBindType());
}

TEST_F(DescriptorKindsTest, NegativeRecordNumbersAreRefusedByEveryOperation)
{
    Kinds kinds = MakeKinds();
    for (Descriptor* descriptor :
         {static_cast<Descriptor*>(kinds.m_ard.get()), static_cast<Descriptor*>(kinds.m_ipd.get()),
          static_cast<Descriptor*>(kinds.m_ird.get())})
    {
        SQLSMALLINT type = 0;
        SQLINTEGER value = 0;
        const std::vector<std::function<SQLRETURN()>> operations = {
            [&] { return descriptor->SQLGetDescFieldW(-1, SQL_DESC_TYPE, &value, 0, nullptr); },
            [&]
            { return descriptor->SQLSetDescFieldW(-1, SQL_DESC_TYPE, reinterpret_cast<SQLPOINTER>(4), 0); },
            [&]
            {
                return descriptor->SQLGetDescRecW(-1, nullptr, 0, nullptr, &type, nullptr, nullptr, nullptr,
                                                  nullptr, nullptr);
            },
            [&]
            { return descriptor->SQLSetDescRec(-1, SQL_INTEGER, 0, 4, 0, 0, nullptr, nullptr, nullptr); }};
        for (const auto& operation : operations)
        {
            EXPECT_EQ(SQL_ERROR, operation());
            EXPECT_EQ(std::vector<std::string>{"07009"}, ODBCTest::ReadStates(descriptor->GetDiagManager()));
        }
    }
}

TEST_F(DescriptorKindsTest, CopiesOntoItselfChangeNothingAndOntoARowDescriptorAreRefused)
{
    Kinds kinds = MakeKinds();
    kinds.m_ard->BindColumn(2, SQL_C_SLONG, HighAddress<void>(), 4, nullptr);
    ASSERT_EQ(SQL_SUCCESS, kinds.m_ard->SQLCopyDesc(kinds.m_ard.get()));
    EXPECT_EQ(2, GetInteger(*kinds.m_ard, 0, SQL_DESC_COUNT).m_value);
    EXPECT_EQ(HighAddress<void>(), kinds.m_ard->GetRecord(2)->GetDataPtr());

    EXPECT_EQ(SQL_ERROR, kinds.m_ird->SQLCopyDesc(kinds.m_ard.get()));
    EXPECT_EQ(std::vector<std::string>{"HY016"}, ODBCTest::ReadStates(kinds.m_ird->GetDiagManager()));
    // The row descriptor's fields are the result's, except its two header pointers.
    EXPECT_EQ(SQL_ERROR, SetInteger(*kinds.m_ird, 0, SQL_DESC_COUNT, 1));
    EXPECT_EQ("HY016", FirstState(*kinds.m_ird));
    EXPECT_EQ(SQL_ERROR, kinds.m_ird->SQLSetDescRec(1, SQL_INTEGER, 0, 4, 0, 0, nullptr, nullptr, nullptr));
    EXPECT_EQ("HY016", FirstState(*kinds.m_ird));
    EXPECT_EQ((Failure{"HY000", "CannotDropRecOfImplRowDesc"}), Fails([&] { kinds.m_ird->DropRecord(1); }));
}

TEST_F(DescriptorKindsTest, CustomFieldsAreServedWhereTheConnectionDeclaresThem)
{
    Kinds kinds = MakeKinds();
    constexpr SQLSMALLINT FIELD = TestDSIDriver::TEST_CUSTOM_FIELD;
    ASSERT_EQ(SQL_SUCCESS, SetInteger(*kinds.m_ipd, 1, SQL_DESC_CONCISE_TYPE, SQL_VARCHAR));
    ASSERT_EQ(SQL_SUCCESS, SetInteger(*kinds.m_ipd, 2, SQL_DESC_CONCISE_TYPE, SQL_INTEGER));
    ASSERT_EQ(SQL_SUCCESS, SetInteger(*kinds.m_ipd, 1, FIELD, -42)) << FirstState(*kinds.m_ipd);
    const IntegerRead read = GetInteger(*kinds.m_ipd, 1, FIELD);
    EXPECT_EQ(SQL_SUCCESS, read.m_result);
    EXPECT_EQ(-42, read.m_value);
    EXPECT_EQ(4, read.m_length);

    // Not declared for the type, not a record, or on an application record of another type: HY091.
    kinds.m_ard->BindColumn(1, SQL_C_SLONG, HighAddress<void>(), 4, nullptr);
    const struct
    {
        Descriptor* m_descriptor;
        SQLSMALLINT m_record;
    } refusals[] = {{kinds.m_ipd.get(), 2}, {kinds.m_ipd.get(), 3}, {kinds.m_ard.get(), 1}};
    for (const auto& refusal : refusals)
    {
        EXPECT_EQ(SQL_ERROR, SetInteger(*refusal.m_descriptor, refusal.m_record, FIELD, 1));
        EXPECT_EQ("HY091", FirstState(*refusal.m_descriptor));
        EXPECT_EQ(SQL_ERROR, GetInteger(*refusal.m_descriptor, refusal.m_record, FIELD).m_result);
        EXPECT_EQ("HY091", FirstState(*refusal.m_descriptor));
    }
}

TEST_F(DescriptorKindsTest, HeaderAndNonStringAccessRefuseWhatTheKindDoesNotHave)
{
    Kinds kinds = MakeKinds();
    SQLULEN value = 0;
    EXPECT_EQ((Failure{"HY000", "DescFieldNotSupported"}),
              Fails([&] { kinds.m_ipd->GetHeaderField(SQL_DESC_ARRAY_SIZE, &value, nullptr); }));
    EXPECT_EQ((Failure{"HY091", "InvalidDescFieldIdent"}),
              Fails([&] { kinds.m_ird->SetHeaderField(SQL_DESC_BIND_OFFSET_PTR, &value); }));
    EXPECT_EQ((Failure{"HY000", "InvalidOutputBuff"}),
              Fails([&] { kinds.m_ard->GetNonStringField(1, SQL_DESC_DATA_PTR, nullptr); }));
    EXPECT_EQ((Failure{"HY000", "CannotGetStrDescFieldInNonStrMethod"}),
              Fails([&] { kinds.m_ipd->GetNonStringField(1, SQL_DESC_NAME, &value); }));
    EXPECT_EQ((Failure{"HY000", "CannotSetDescAllocType"}),
              Fails([&] { kinds.m_ipd->SetHeaderField(SQL_DESC_ALLOC_TYPE, &value); }));
}

TEST(DescriptorFieldTypesTest, EachStandardFieldHasItsValueKind)
{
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
          Case{SQL_DESC_BIND_TYPE, DESC_FIELD_ULEN},
          Case{DescriptorFieldTypes::SQL_DESC_DATA_SOURCE_TYPE, DESC_FIELD_INT16},
          Case{DescriptorFieldTypes::SQL_DESC_ENCODING_TYPE, DESC_FIELD_INT32},
          Case{SQL_DESC_MAXIMUM_SCALE, std::nullopt}, Case{SQL_DESC_MINIMUM_SCALE, std::nullopt},
          Case{20000, std::nullopt}})
    {
        EXPECT_EQ(c.m_type, DescriptorFieldTypes::GetFixedFieldType(c.m_field)) << c.m_field;
    }
    std::vector<SQLSMALLINT> stringFields;
    for (SQLSMALLINT field = 0; field < 2000; ++field)
    {
        if (DescriptorFieldTypes::IsStringField(field))
            stringFields.push_back(field);
    }
    EXPECT_EQ((std::vector<SQLSMALLINT>{14, 15, 16, 17, 18, 22, 23, 27, 28, 29, 1011}), stringFields);
}
} // namespace
} // namespace Velmo::ODBC::DescriptorTest::DescriptorTestFile
