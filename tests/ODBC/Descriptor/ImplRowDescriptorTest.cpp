#include "ODBC/Descriptor/ImplRowDescriptor.h"

#include "DSI/Client/DSIColumn.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Client/ICollationFactory.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/DSIConnProperties.h"
#include "DescriptorTestSupport.h"
#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <gtest/gtest.h>

#include <string>

namespace Velmo::ODBC::DescriptorTest::ImplRowDescriptorTestFile
{
namespace
{
class ImplRowDescriptorTest : public DescriptorFixture
{
  protected:
    // A column of the result: its SQL type, length, precision and scale, and its name.
    void AddColumn(SQLSMALLINT in_sqlType, std::uint64_t in_length, std::int16_t in_precision = 0,
                   std::int16_t in_scale = 0, const char16_t* in_name = u"C")
    {
        AutoPtr<SqlTypeMetadata> metadata =
            GetDSIConnection()->GetTypeMetadataFactory()->CreateNewSqlTypeMetadata(in_sqlType);
        if (0 != in_precision)
            metadata->SetPrecision(in_precision);
        metadata->SetScale(in_scale);
        AutoPtr<DSI::DSIColumnMetadata> columnMetadata(new DSI::DSIColumnMetadata());
        columnMetadata->m_columnLength = in_length;
        columnMetadata->m_name = velmo_wstring(in_name);
        columnMetadata->m_label = velmo_wstring(in_name);
        columnMetadata->m_unnamed = false;
        columnMetadata->m_nullable = DSI::DSI_NO_NULLS;
        m_columns.AddColumn(
            AutoPtr<DSI::IColumn>(new DSI::DSISimpleColumn(std::move(metadata), std::move(columnMetadata))));
    }

    std::int64_t Get(Descriptor& io_descriptor, SQLSMALLINT in_record, SQLSMALLINT in_field)
    {
        const IntegerRead read = GetInteger(io_descriptor, in_record, in_field);
        EXPECT_EQ(SQL_SUCCESS, read.m_result) << in_field << ": " << FirstState(io_descriptor);
        return read.m_value;
    }

    DSI::DSIResultSetColumns m_columns;
};

TEST_F(ImplRowDescriptorTest, TheDescriptionExistsOnlyOnceAResultDescribedIt)
{
    std::unique_ptr<ImplRowDescriptor> ird = MakeIRD();
    EXPECT_EQ(SQL_ERROR, GetInteger(*ird, 0, SQL_DESC_COUNT).m_result);
    EXPECT_EQ("HY007", FirstState(*ird));
    EXPECT_EQ(SQL_ERROR, GetInteger(*ird, 1, SQL_DESC_TYPE).m_result);
    EXPECT_EQ("HY007", FirstState(*ird));

    // A result without columns: its count is "no data".
    ird->SetColumns(nullptr);
    EXPECT_EQ(SQL_NO_DATA, GetInteger(*ird, 0, SQL_DESC_COUNT).m_result);

    AddColumn(SQL_INTEGER, 4);
    ird->SetColumns(&m_columns);
    EXPECT_EQ(1, Get(*ird, 0, SQL_DESC_COUNT));
    EXPECT_EQ(SQL_NO_DATA, GetInteger(*ird, 2, SQL_DESC_TYPE).m_result);
    EXPECT_EQ(SQL_ERROR, GetInteger(*ird, 0, SQL_DESC_TYPE).m_result);
    EXPECT_EQ("07009", FirstState(*ird));

    ird->ClearColumns();
    EXPECT_FALSE(ird->IsPopulated());
    EXPECT_EQ(SQL_ERROR, GetInteger(*ird, 0, SQL_DESC_COUNT).m_result);
}

TEST_F(ImplRowDescriptorTest, ColumnsAreDescribedFromTheirTypes)
{
    AddColumn(SQL_VARCHAR, 10);
    AddColumn(SQL_WVARCHAR, 10);
    AddColumn(SQL_DECIMAL, 12, 12, 3, u"DEC");
    AddColumn(SQL_TYPE_TIMESTAMP, 23, 3);
    // An unbounded character column: a byte length past 2^31 is reported whole, in SQLLEN.
    AddColumn(SQL_VARCHAR, 2147483647);
    std::unique_ptr<ImplRowDescriptor> ird = MakeIRD();
    ird->SetColumns(&m_columns);
    const EncodingType appEncoding = static_cast<EncodingType>(
        GetDSIConnection()->GetProperty(DSI::DSI_CONN_APP_CHAR_ENCODING)->GetInt16Value());
    const std::int64_t appMaxBytes = EncodingInfo::GetMaxBytesInCodePoint(appEncoding);
    struct Case
    {
        SQLSMALLINT m_record;
        SQLSMALLINT m_field;
        std::int64_t m_value;
        SQLINTEGER m_width;
    };
    for (const Case& c : {
             Case{1, SQL_DESC_OCTET_LENGTH, 10 * appMaxBytes, 8},
             Case{5, SQL_DESC_OCTET_LENGTH, 2147483647 * appMaxBytes, 8},
             Case{5, SQL_DESC_LENGTH, 2147483647, 8},
             Case{2, SQL_DESC_OCTET_LENGTH,
                  10 * EncodingInfo::GetMaxBytesInCodePoint(velmo_wstring::GetDriverManagerEncoding()), 8},
             Case{1, SQL_DESC_CONCISE_TYPE, SQL_VARCHAR, 2},
             Case{1, SQL_DESC_LENGTH, 10, 8},
             Case{3, SQL_DESC_LENGTH, 12, 8},
             Case{3, SQL_DESC_PRECISION, 12, 2},
             Case{3, SQL_DESC_SCALE, 3, 2},
             Case{4, SQL_DESC_SCALE, 3, 2},
             Case{4, SQL_DESC_TYPE, SQL_DATETIME, 2},
             Case{4, SQL_DESC_DATETIME_INTERVAL_CODE, SQL_CODE_TIMESTAMP, 2},
             Case{4, SQL_DESC_NULLABLE, SQL_NO_NULLS, 2},
             Case{1, SQL_DESC_UNNAMED, SQL_NAMED, 2},
             Case{1, SQL_DESC_SEARCHABLE, SQL_PRED_SEARCHABLE, 2},
         })
    {
        const IntegerRead read = GetInteger(*ird, c.m_record, c.m_field);
        EXPECT_EQ(SQL_SUCCESS, read.m_result) << c.m_record << "/" << c.m_field << ": " << FirstState(*ird);
        EXPECT_EQ(c.m_value, read.m_value) << c.m_record << "/" << c.m_field;
        EXPECT_EQ(c.m_width, read.m_length) << c.m_record << "/" << c.m_field;
        EXPECT_TRUE(read.m_isWidthExact) << c.m_record << "/" << c.m_field;
    }

    // Names with their full length and 01004 when cut.
    SQLWCHAR name[2] = {};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT type = 0;
    SQLLEN octetLength = 0;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO, ird->SQLGetDescRecW(3, name, 2, &nameLength, &type, nullptr,
                                                         &octetLength, nullptr, nullptr, nullptr));
    EXPECT_EQ("01004", FirstState(*ird));
    EXPECT_EQ(3, nameLength);
    EXPECT_EQ("D", ODBCTest::ToUTF8(name));
    EXPECT_EQ(SQL_DECIMAL, type);

    // The fields a row descriptor does not serve.
    for (const SQLSMALLINT field : {SQLSMALLINT{SQL_DESC_MINIMUM_SCALE}, SQLSMALLINT{SQL_DESC_ARRAY_SIZE}})
    {
        EXPECT_EQ(SQL_ERROR, GetInteger(*ird, 1, field).m_result) << field;
        EXPECT_EQ("HY091", FirstState(*ird)) << field;
    }
}

TEST_F(ImplRowDescriptorTest, OnlyTheTwoHeaderPointersCanBeSet)
{
    std::unique_ptr<ImplRowDescriptor> ird = MakeIRD();
    SQLUSMALLINT statuses[3] = {};
    EXPECT_EQ(SQL_SUCCESS, ird->SQLSetDescFieldW(0, SQL_DESC_ARRAY_STATUS_PTR, statuses, 0));
    EXPECT_EQ(statuses, ird->GetArrayStatusPtr());
    for (const SQLSMALLINT field : {SQLSMALLINT{SQL_DESC_COUNT}, SQLSMALLINT{SQL_DESC_CONCISE_TYPE}})
    {
        EXPECT_EQ(SQL_ERROR, SetInteger(*ird, 1, field, 1)) << field;
        EXPECT_EQ("HY016", FirstState(*ird)) << field;
    }
}

TEST_F(ImplRowDescriptorTest, ACopyOfTheResultsDescriptionGivesTypesAndLengthsWithoutDataPointers)
{
    AddColumn(SQL_INTEGER, 4);
    AddColumn(SQL_VARCHAR, 10);
    std::unique_ptr<ImplRowDescriptor> ird = MakeIRD();
    ird->SetColumns(&m_columns);
    std::unique_ptr<AppDescriptor> ard = MakeARD();
    ASSERT_EQ(SQL_SUCCESS, ard->SQLCopyDesc(ird.get())) << FirstState(*ard);
    EXPECT_EQ(2, Get(*ard, 0, SQL_DESC_COUNT));
    EXPECT_EQ(SQL_INTEGER, Get(*ard, 1, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(SQL_VARCHAR, Get(*ard, 2, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(Get(*ird, 2, SQL_DESC_OCTET_LENGTH), Get(*ard, 2, SQL_DESC_OCTET_LENGTH));
    EXPECT_EQ(nullptr, ard->GetRecord(2)->GetDataPtr());
    EXPECT_EQ(nullptr, ard->GetRecord(2)->GetIndicatorPtr());

    // An unprepared statement's row descriptor is no source.
    ird->ClearColumns();
    EXPECT_EQ(SQL_ERROR, ard->SQLCopyDesc(ird.get()));
    EXPECT_EQ("HY007", FirstState(*ard));
}
} // namespace
} // namespace Velmo::ODBC::DescriptorTest::ImplRowDescriptorTestFile
