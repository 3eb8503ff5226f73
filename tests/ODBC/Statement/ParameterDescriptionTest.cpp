// What the statement says about its parameters: SQLDescribeParam from the IPD (bound by the application or
// described by the data source), the sign SQLBindParameter gives an integer parameter, and which parameters
// may be sent in pieces.

#include "ODBC/Descriptor/AppDescriptorRecord.h"
#include "ODBC/Descriptor/DescriptorHelper.h"
#include "ODBC/Descriptor/ImplParamDescriptor.h"
#include "ODBC/Descriptor/ImplParamDescriptorRecord.h"
#include "ODBC/Statement/ExecutionFixture.h"
#include "Support/TypedDataWrapper/SqlCData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velmo::ODBC::ParameterDescriptionTestFile
{
namespace
{
using namespace Support;
using namespace ODBCTest;

// One parameter the data source describes as VARCHAR(100).
constexpr char DESCRIBED_TEXT[] = "INSERT DESCRIBED";

class ParameterDescriptionTest : public ExecutionFixture
{
  protected:
    void SetUp() override
    {
        ExecutionFixture::SetUp();
        TestDSIDriver::TestExecutorScript script;
        script.m_numParams = 1;
        script.m_parameters = {{SQL_VARCHAR, 100}};
        script.m_results.push_back(TestDSIDriver::TestExecutorResult::RowCount(1));
        TestDSIDriver::TestDataEngine::SetScript(DESCRIBED_TEXT, script);
    }

    SQLRETURN Bind(SQLSMALLINT in_direction, SQLSMALLINT in_cType, SQLSMALLINT in_sqlType, SQLULEN in_size,
                   SQLSMALLINT in_digits)
    {
        return m_statement->SQLBindParameter(1, in_direction, in_cType, in_sqlType, in_size, in_digits,
                                             m_buffer, sizeof(m_buffer), &m_length);
    }

    struct Description
    {
        SQLSMALLINT m_type = -1;
        SQLULEN m_size = 99;
        SQLSMALLINT m_digits = -1;
        SQLSMALLINT m_nullable = -1;
        bool operator==(const Description&) const = default;
    };

    Description Describe(SQLUSMALLINT in_number = 1)
    {
        Description d;
        EXPECT_EQ(SQL_SUCCESS,
                  m_statement->SQLDescribeParam(in_number, &d.m_type, &d.m_size, &d.m_digits, &d.m_nullable));
        return d;
    }

    char m_buffer[32] = {};
    SQLLEN m_length = 0;
};

TEST_F(ParameterDescriptionTest, ParametersAreDescribedBySizeAndDigitsOfTheirType)
{
    struct Case
    {
        SQLSMALLINT m_type;
        // The fields the application sets, -1 for none.
        SQLLEN m_length;
        SQLSMALLINT m_precision;
        SQLSMALLINT m_scale;
        SQLULEN m_describedSize;
        SQLSMALLINT m_describedDigits;
    };
    // Without automatic IPD the prepare describes nothing, and the application describes the parameter in
    // the IPD. Digits: the scale of an exact numeric, the fraction of a time or an interval with seconds,
    // else 0. Size: the precision of an approximate numeric (the type's own, 53 binary digits for
    // SQL_DOUBLE), else the length.
    const Case cases[] = {
        {SQL_VARCHAR, 20, -1, -1, 20, 0},       {SQL_VARBINARY, 16, -1, -1, 16, 0},
        {SQL_DECIMAL, -1, 10, 3, 10, 3},        {SQL_DOUBLE, -1, -1, -1, 53, 0},
        {SQL_TYPE_TIMESTAMP, -1, 3, -1, 23, 3}, {SQL_INTERVAL_DAY_TO_SECOND, -1, 6, -1, 18, 6},
        {SQL_INTEGER, -1, -1, -1, 10, 0},
    };
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLSetStmtAttrW(SQL_ATTR_ENABLE_AUTO_IPD,
                                                        reinterpret_cast<SQLPOINTER>(SQL_FALSE), 0));
    std::u16string text = u"INSERT ?";
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLPrepareW(Text(text), SQL_NTS));
    ImplParamDescriptor* ipd = m_statement->GetIPD();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_type);
        DescriptorHelper::FieldValue field{};
        field.m_int16 = c.m_type;
        ipd->SetField(1, SQL_DESC_CONCISE_TYPE, &field, 0);
        if (c.m_length >= 0)
        {
            field.m_ulen = static_cast<SQLULEN>(c.m_length);
            ipd->SetField(1, SQL_DESC_LENGTH, &field, 0);
        }
        for (const auto& [identifier, value] : {std::pair{SQLSMALLINT{SQL_DESC_PRECISION}, c.m_precision},
                                                std::pair{SQLSMALLINT{SQL_DESC_SCALE}, c.m_scale}})
        {
            field.m_int16 = value;
            if (value >= 0)
                ipd->SetField(1, identifier, &field, 0);
        }
        const Description d = Describe();
        EXPECT_EQ(c.m_type, d.m_type);
        EXPECT_EQ(c.m_describedSize, d.m_size);
        EXPECT_EQ(c.m_describedDigits, d.m_digits);
        EXPECT_EQ(SQL_NULLABLE, d.m_nullable);
    }
    // A parameter the application bound.
    ASSERT_EQ(SQL_SUCCESS, Bind(SQL_PARAM_INPUT, SQL_C_CHAR, SQL_WVARCHAR, 40, 0));
    EXPECT_EQ((Description{SQL_WVARCHAR, 40, 0, SQL_NULLABLE}), Describe());
    // Past the parameters described, and outside the prepared states.
    SQLSMALLINT type = 0;
    EXPECT_EQ(SQL_ERROR, m_statement->SQLDescribeParam(2, &type, nullptr, nullptr, nullptr));
    EXPECT_EQ((std::vector<std::string>{"07009"}), States());
    m_length = SQL_NTS;
    ASSERT_EQ(SQL_SUCCESS, Bind(SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 10, 0));
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLExecute());
    EXPECT_EQ(SQL_ERROR, m_statement->SQLDescribeParam(1, &type, nullptr, nullptr, nullptr));
    EXPECT_EQ((std::vector<std::string>{"HY010"}), States());
}

TEST_F(ParameterDescriptionTest, TheDataSourceDescribesParametersWithAutomaticIPD)
{
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLSetStmtAttrW(SQL_ATTR_ENABLE_AUTO_IPD,
                                                        reinterpret_cast<SQLPOINTER>(SQL_TRUE), 0));
    std::u16string text(DESCRIBED_TEXT, DESCRIBED_TEXT + sizeof(DESCRIBED_TEXT) - 1);
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLPrepareW(Text(text), SQL_NTS));
    const Description d = Describe();
    EXPECT_EQ(SQL_VARCHAR, d.m_type);
    EXPECT_EQ(100u, d.m_size);
    EXPECT_EQ(0, d.m_digits);
    // Only the outputs asked for are written.
    SQLSMALLINT type = 0;
    EXPECT_EQ(SQL_SUCCESS, m_statement->SQLDescribeParam(1, &type, nullptr, nullptr, nullptr));
    EXPECT_EQ(SQL_VARCHAR, type);
}

TEST_F(ParameterDescriptionTest, TheDataSourcesDescriptionStandsWhateverTheApplicationBinds)
{
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLSetStmtAttrW(SQL_ATTR_ENABLE_AUTO_IPD,
                                                        reinterpret_cast<SQLPOINTER>(SQL_TRUE), 0));
    std::u16string text(DESCRIBED_TEXT, DESCRIBED_TEXT + sizeof(DESCRIBED_TEXT) - 1);
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLPrepareW(Text(text), SQL_NTS));
    const Description described = Describe();
    EXPECT_EQ(SQL_VARCHAR, described.m_type);
    EXPECT_EQ(100u, described.m_size);
    // A bind, then an execution: SQLDescribeParam still tells the prepare's description, the IPD the bind.
    m_length = SQL_NTS;
    ASSERT_EQ(SQL_SUCCESS, Bind(SQL_PARAM_INPUT, SQL_C_CHAR, SQL_WCHAR, 1, 0));
    EXPECT_EQ(described, Describe());
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLExecute());
    ASSERT_EQ(SQL_SUCCESS, m_statement->SQLFreeStmt(SQL_CLOSE));
    EXPECT_EQ(described, Describe());
    ImplParamDescriptorRecord* record = m_statement->GetIPD()->GetRecord(1);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(SQL_WCHAR, record->GetConciseType());
    SQLULEN length = 0;
    m_statement->GetIPD()->GetField(nullptr, 1, SQL_DESC_LENGTH, &length, 0, nullptr, false);
    EXPECT_EQ(1u, length);
}

TEST_F(ParameterDescriptionTest, AnIntegerInputTakesItsSignFromTheCType)
{
    struct Case
    {
        SQLSMALLINT m_direction;
        SQLSMALLINT m_cType;
        SQLSMALLINT m_sqlType;
        SQLSMALLINT m_unsigned;
    };
    // An output parameter, and a C type that does not tell, keep the SQL type's own answer (signed).
    const Case cases[] = {
        {SQL_PARAM_INPUT, SQL_C_ULONG, SQL_INTEGER, SQL_TRUE},
        {SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, SQL_FALSE},
        {SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, SQL_FALSE},
        {SQL_PARAM_OUTPUT, SQL_C_ULONG, SQL_INTEGER, SQL_FALSE},
        {SQL_PARAM_INPUT, SQL_C_CHAR, SQL_INTEGER, SQL_FALSE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.m_direction) + " " + std::to_string(c.m_cType));
        ASSERT_EQ(SQL_SUCCESS, m_statement->SQLFreeStmt(SQL_RESET_PARAMS));
        ASSERT_EQ(SQL_SUCCESS, Bind(c.m_direction, c.m_cType, c.m_sqlType, 0, 0));
        SQLSMALLINT isUnsigned = -1;
        m_statement->GetIPD()->GetField(nullptr, 1, SQL_DESC_UNSIGNED, &isUnsigned, 0, nullptr, false);
        EXPECT_EQ(c.m_unsigned, isUnsigned);
    }
}

TEST_F(ParameterDescriptionTest, OnlyCharacterOrBinaryValuesOfCharacterOrBinaryParametersComeInPieces)
{
    struct Case
    {
        SQLSMALLINT m_cType;
        SQLSMALLINT m_sqlType;
        bool m_isNonCharNonBinary;
    };
    const Case cases[] = {
        {SQL_C_CHAR, SQL_VARCHAR, false},     {SQL_C_WCHAR, SQL_WLONGVARCHAR, false},
        {SQL_C_BINARY, SQL_VARBINARY, false}, {SQL_C_CHAR, SQL_LONGVARBINARY, false},
        {SQL_C_DEFAULT, SQL_VARCHAR, false},  {SQL_C_DEFAULT, SQL_INTEGER, true},
        {SQL_C_CHAR, SQL_INTEGER, true},      {SQL_C_SLONG, SQL_VARCHAR, true},
        {SQL_C_DOUBLE, SQL_DOUBLE, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.m_cType) + " " + std::to_string(c.m_sqlType));
        ASSERT_EQ(SQL_SUCCESS, Bind(SQL_PARAM_INPUT, c.m_cType, c.m_sqlType, 10, 0));
        EXPECT_EQ(c.m_isNonCharNonBinary,
                  Statement::IsNonCharNonBinaryParam(
                      m_statement->GetIPD()->GetRecord(1)->GetTypeMetadata(),
                      m_statement->GetAPD()->GetRecord(1)->GetCData()->GetMetadata()));
    }
}
} // namespace
} // namespace Velmo::ODBC::ParameterDescriptionTestFile
