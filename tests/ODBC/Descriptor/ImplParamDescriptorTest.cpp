#include "ODBC/Descriptor/ImplParamDescriptor.h"

#include "DSI/Client/IQueryExecutor.h"
#include "DescriptorTestSupport.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Velmo::ODBC::DescriptorTest::ImplParamDescriptorTestFile
{
namespace
{
// A query executor of this test: its parameter count and what it does when asked to describe or update its
// parameters. The test driver has no executor yet.
class ScriptedExecutor : public DSI::IQueryExecutor
{
  public:
    ScriptedExecutor(std::uint16_t in_numParams, std::function<void(DSI::IParameterManager&)> in_populate,
                     std::function<void(DSI::IParameterUpdater&)> in_update = {})
        : m_numParams(in_numParams), m_populate(std::move(in_populate)), m_update(std::move(in_update))
    {
    }

    void CancelExecute() override {}
    void ClearCancel() override {}
    void PopulateParameters(DSI::IParameterManager* in_manager) override { m_populate(*in_manager); }
    void UpdateParameters(DSI::IParameterUpdater* in_updater) override
    {
        ++m_updateCount;
        if (m_update)
            m_update(*in_updater);
    }
    void PushParamData(const DSI::DSIParameterCoordinate&, DSI::IParameterSource&) override {}
    void FinalizePushedParamData() override {}
    void Execute(IWarningListener*, DSI::IParameterSetIter*, DSI::IParameterSetIter*,
                 DSI::IParameterSetStatusSet*) override
    {
    }
    DSI::IResults* GetResults() override { return nullptr; }
    std::uint16_t GetNumParams() override { return m_numParams; }

    int m_updateCount = 0;

  private:
    std::uint16_t m_numParams;
    std::function<void(DSI::IParameterManager&)> m_populate;
    std::function<void(DSI::IParameterUpdater&)> m_update;
};

class ImplParamDescriptorTest : public DescriptorFixture
{
  protected:
    std::int64_t Get(Descriptor& io_descriptor, SQLSMALLINT in_record, SQLSMALLINT in_field)
    {
        const IntegerRead read = GetInteger(io_descriptor, in_record, in_field);
        EXPECT_EQ(SQL_SUCCESS, read.m_result) << in_field << ": " << FirstState(io_descriptor);
        return read.m_value;
    }
};

TEST_F(ImplParamDescriptorTest, AutomaticPopulationDescribesEveryParameter)
{
    std::unique_ptr<ImplParamDescriptor> ipd = MakeIPD();
    ScriptedExecutor executor(3,
                              [](DSI::IParameterManager& io_manager)
                              {
                                  DSI::IParameterSource* first = io_manager.RegisterParameter(1);
                                  first->SetSQLType(SQL_INTEGER);
                                  first->SetNullable(DSI::DSI_PARAM_NO_NULLS);
                                  DSI::IParameterSource* second = io_manager.RegisterParameter(2);
                                  second->SetSQLType(SQL_VARCHAR);
                                  second->SetLength(20);
                                  second->SetName(velmo_wstring(u"p2"));
                                  DSI::IParameterSource* third = io_manager.RegisterParameter(3);
                                  third->SetSQLType(SQL_TYPE_TIMESTAMP);
                                  third->SetParameterType(DSI::DSI_PARAM_RETURN_VALUE);
                              });
    ipd->PopulateParameters(&executor);
    EXPECT_EQ(3, Get(*ipd, 0, SQL_DESC_COUNT));
    EXPECT_EQ(SQL_INTEGER, Get(*ipd, 1, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(SQL_NO_NULLS, Get(*ipd, 1, SQL_DESC_NULLABLE));
    EXPECT_EQ(SQL_VARCHAR, Get(*ipd, 2, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(20, Get(*ipd, 2, SQL_DESC_LENGTH));
    EXPECT_EQ(SQL_TYPE_TIMESTAMP, Get(*ipd, 3, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(SQL_PARAM_OUTPUT, Get(*ipd, 3, SQL_DESC_PARAMETER_TYPE));

    SQLWCHAR name[8] = {};
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT type = 0;
    SQLSMALLINT nullable = 0;
    ASSERT_EQ(SQL_SUCCESS, ipd->SQLGetDescRecW(2, name, 8, &nameLength, &type, nullptr, nullptr, nullptr,
                                               nullptr, &nullable));
    EXPECT_EQ("p2", ODBCTest::ToUTF8(name));
    EXPECT_EQ(2, nameLength);
    EXPECT_EQ(SQL_VARCHAR, type);
    EXPECT_EQ(SQL_NULLABLE, nullable);
}

TEST_F(ImplParamDescriptorTest, AFailedPopulationLeavesTheDescriptorIdle)
{
    struct Case
    {
        std::vector<std::uint16_t> m_registered;
        std::string m_key;
        std::vector<std::string> m_params;
    };
    for (const Case& c :
         {Case{{1, 3}, "NotAllParamsPopulated", {"2", "3"}}, Case{{0}, "InvalidParamRegistIndex", {"0"}},
          Case{{1, 4}, "InvalidParamRegistIndex", {"4"}}})
    {
        std::unique_ptr<ImplParamDescriptor> ipd = MakeIPD();
        ScriptedExecutor executor(3,
                                  [&](DSI::IParameterManager& io_manager)
                                  {
                                      for (const std::uint16_t number : c.m_registered)
                                          io_manager.RegisterParameter(number)->SetSQLType(SQL_INTEGER);
                                  });
        const TestUtils::Thrown thrown = TestUtils::Capture([&] { ipd->PopulateParameters(&executor); });
        EXPECT_EQ(c.m_key, thrown.key);
        EXPECT_EQ(c.m_params, thrown.params);
        // Idle: the callbacks are refused again.
        EXPECT_EQ((Failure{"HY000", "ParamRegistNotPermit"}), Fails([&] { ipd->RegisterParameter(1); }));
        EXPECT_EQ((Failure{"HY000", "ParamUpdatingNotPermit"}), Fails([&] { ipd->GetParameter(1); }));
    }
}

TEST_F(ImplParamDescriptorTest, TheExecutorSeesChangedDescriptionsOnlyOnceAfterEachChange)
{
    std::unique_ptr<ImplParamDescriptor> ipd = MakeIPD();
    ASSERT_EQ(SQL_SUCCESS, SetInteger(*ipd, 1, SQL_DESC_CONCISE_TYPE, SQL_INTEGER));
    ASSERT_EQ(SQL_SUCCESS, SetInteger(*ipd, 2, SQL_DESC_CONCISE_TYPE, SQL_VARCHAR));
    std::vector<bool> seenModified;
    ScriptedExecutor executor(2, {},
                              [&](DSI::IParameterUpdater& io_updater)
                              {
                                  DSI::IParameterSource* first = io_updater.GetParameter(1);
                                  seenModified.push_back(first->WasModified());
                                  seenModified.push_back(io_updater.GetParameter(2)->WasModified());
                                  EXPECT_EQ(SQL_INTEGER, first->GetSQLType());
                                  EXPECT_EQ(nullptr, io_updater.GetParameter(3));
                                  EXPECT_EQ((Failure{"HY000", "InvalidParamUpdateIndex"}),
                                            Fails([&] { io_updater.GetParameter(0); }));
                              });
    ipd->UpdateParameters(&executor, 2);
    ipd->UpdateParameters(&executor, 2);
    EXPECT_EQ(1, executor.m_updateCount);
    ASSERT_EQ(SQL_SUCCESS, SetInteger(*ipd, 2, SQL_DESC_LENGTH, 30));
    ipd->UpdateParameters(&executor, 2);
    EXPECT_EQ(2, executor.m_updateCount);
    // The second time only parameter 2 had changed, and the executor can tell.
    EXPECT_EQ((std::vector<bool>{true, true, false, true}), seenModified);
}

TEST_F(ImplParamDescriptorTest, ApplicationFieldsFollowTheParameterRules)
{
    std::unique_ptr<ImplParamDescriptor> ipd = MakeIPD();
    struct Case
    {
        SQLSMALLINT m_record;
        SQLSMALLINT m_field;
        SQLLEN m_value;
        const char* m_sqlState; // null: accepted
    };
    for (const Case& c :
         {Case{1, SQL_DESC_PARAMETER_TYPE, SQL_PARAM_INPUT_OUTPUT_STREAM, "HY105"},
          Case{1, SQL_DESC_PARAMETER_TYPE, 3, "HY105"},
          Case{1, SQL_DESC_PARAMETER_TYPE, SQL_PARAM_INPUT_OUTPUT, nullptr},
          Case{1, SQL_DESC_NULLABLE, SQL_NO_NULLS, "HY091"}, Case{1, SQL_DESC_UNSIGNED, SQL_TRUE, "HY091"},
          Case{1, SQL_DESC_UNNAMED, SQL_NAMED, "HY092"}, Case{0, SQL_DESC_UNNAMED, SQL_UNNAMED, "07009"},
          Case{1, SQL_DESC_UNNAMED, SQL_UNNAMED, nullptr}, Case{0, SQL_DESC_ARRAY_SIZE, 4, "HY091"}})
    {
        EXPECT_EQ(c.m_sqlState ? SQL_ERROR : SQL_SUCCESS, SetInteger(*ipd, c.m_record, c.m_field, c.m_value))
            << c.m_field << " " << c.m_value;
        EXPECT_EQ(c.m_sqlState ? std::string(c.m_sqlState) : std::string(), FirstState(*ipd)) << c.m_field;
    }
    EXPECT_EQ(SQL_PARAM_INPUT_OUTPUT, Get(*ipd, 1, SQL_DESC_PARAMETER_TYPE));

    // A name makes the parameter named.
    const SQLWCHAR name[] = {u'a', u'b', 0};
    ASSERT_EQ(SQL_SUCCESS, ipd->SQLSetDescFieldW(1, SQL_DESC_NAME, const_cast<SQLWCHAR*>(name), SQL_NTS));
    EXPECT_EQ(SQL_NAMED, Get(*ipd, 1, SQL_DESC_UNNAMED));

    // SQL_DATETIME is the verbose type of the subcode already set, not the ODBC 2 date code it shares its
    // number with.
    ASSERT_EQ(SQL_SUCCESS, SetInteger(*ipd, 2, SQL_DESC_DATETIME_INTERVAL_CODE, SQL_CODE_TIMESTAMP));
    ASSERT_EQ(SQL_SUCCESS, SetInteger(*ipd, 2, SQL_DESC_TYPE, SQL_DATETIME));
    EXPECT_EQ(SQL_TYPE_TIMESTAMP, Get(*ipd, 2, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(SQL_CODE_TIMESTAMP, Get(*ipd, 2, SQL_DESC_DATETIME_INTERVAL_CODE));

    // Past its records a parameter descriptor reports an error, not "no data".
    EXPECT_EQ(SQL_ERROR, GetInteger(*ipd, 5, SQL_DESC_TYPE).m_result);
    EXPECT_EQ("07009", FirstState(*ipd));
}

TEST_F(ImplParamDescriptorTest, ParametersMustBeBoundWithoutGapsAndConsistently)
{
    std::unique_ptr<ImplParamDescriptor> ipd = MakeIPD();
    ASSERT_EQ(SQL_SUCCESS, SetInteger(*ipd, 2, SQL_DESC_CONCISE_TYPE, SQL_INTEGER));
    EXPECT_EQ((Failure{"07002", "DescRecNotSeq"}), Fails([&] { ipd->CheckRecordsSequential(2); }));
    ASSERT_EQ(SQL_SUCCESS, SetInteger(*ipd, 1, SQL_DESC_CONCISE_TYPE, SQL_INTERVAL_YEAR));
    EXPECT_EQ(Failure{}, Fails([&] { ipd->CheckRecordsSequential(2); }));
    ASSERT_EQ(SQL_SUCCESS, SetInteger(*ipd, 1, SQL_DESC_DATETIME_INTERVAL_CODE, 20));
    EXPECT_EQ((Failure{"HY021", "InvalidIntervalCode"}), Fails([&] { ipd->CheckRecordsSequential(2); }));

    // The SQL types applications bind parameters as, each with its defaults, are consistent as they stand.
    std::unique_ptr<ImplParamDescriptor> bound = MakeIPD();
    SQLSMALLINT record = 0;
    for (const SQLSMALLINT sqlType :
         {SQL_CHAR, SQL_VARCHAR, SQL_WVARCHAR, SQL_BINARY, SQL_BIT, SQL_INTEGER, SQL_BIGINT, SQL_DOUBLE,
          SQL_DECIMAL, SQL_TYPE_DATE, SQL_TYPE_TIMESTAMP, SQL_INTERVAL_DAY_TO_SECOND})
    {
        ++record;
        ASSERT_EQ(SQL_SUCCESS, SetInteger(*bound, record, SQL_DESC_CONCISE_TYPE, sqlType)) << sqlType;
        EXPECT_EQ(SQL_SUCCESS, bound->SQLSetDescFieldW(record, SQL_DESC_DATA_PTR, HighAddress<void>(), 0))
            << sqlType << ": " << FirstState(*bound);
    }
    EXPECT_EQ(Failure{}, Fails([&] { bound->CheckRecordsSequential(record); }));

    // A record dropped at the end lowers the count; ResetRecords drops them all.
    ipd->DropRecord(2);
    EXPECT_EQ(1, Get(*ipd, 0, SQL_DESC_COUNT));
    ipd->ResetRecords();
    EXPECT_EQ(0, Get(*ipd, 0, SQL_DESC_COUNT));
    EXPECT_EQ(nullptr, ipd->GetRecord(1));
}

// A negative scale is a bad scale (HY104), not an inconsistent record (HY021).
TEST_F(ImplParamDescriptorTest, ANegativeScaleIsRefusedAsAnInvalidScale)
{
    std::unique_ptr<ImplParamDescriptor> ipd = MakeIPD();
    ASSERT_EQ(SQL_SUCCESS, SetInteger(*ipd, 1, SQL_DESC_CONCISE_TYPE, SQL_DECIMAL));
    ASSERT_EQ(SQL_SUCCESS, SetInteger(*ipd, 1, SQL_DESC_PRECISION, 10));
    ASSERT_EQ(SQL_SUCCESS, SetInteger(*ipd, 1, SQL_DESC_SCALE, -1)) << FirstState(*ipd);
    EXPECT_EQ("HY104", Fails([&] { ipd->CheckRecordsSequential(1); }).m_sqlState);
}

TEST_F(ImplParamDescriptorTest, CopiesBetweenParameterDescriptorsTakeTypesDirectionsAndNames)
{
    std::unique_ptr<ImplParamDescriptor> source = MakeIPD();
    std::unique_ptr<ImplParamDescriptor> target = MakeIPD();
    SQLULEN processed = 0;
    ASSERT_EQ(SQL_SUCCESS, source->SQLSetDescFieldW(0, SQL_DESC_ROWS_PROCESSED_PTR, &processed, 0));
    ASSERT_EQ(SQL_SUCCESS, SetInteger(*source, 1, SQL_DESC_CONCISE_TYPE, SQL_DECIMAL));
    ASSERT_EQ(SQL_SUCCESS, SetInteger(*source, 1, SQL_DESC_PRECISION, 12));
    ASSERT_EQ(SQL_SUCCESS, SetInteger(*source, 1, SQL_DESC_SCALE, 3));
    ASSERT_EQ(SQL_SUCCESS, SetInteger(*source, 1, SQL_DESC_PARAMETER_TYPE, SQL_PARAM_OUTPUT));
    const SQLWCHAR name[] = {u'r', u'e', u's', u'u', u'l', u't', 0};
    ASSERT_EQ(SQL_SUCCESS, source->SQLSetDescFieldW(1, SQL_DESC_NAME, const_cast<SQLWCHAR*>(name), SQL_NTS));
    ASSERT_EQ(SQL_SUCCESS, SetInteger(*target, 3, SQL_DESC_CONCISE_TYPE, SQL_INTEGER));

    ASSERT_EQ(SQL_SUCCESS, target->SQLCopyDesc(source.get())) << FirstState(*target);
    EXPECT_EQ(1, Get(*target, 0, SQL_DESC_COUNT));
    EXPECT_EQ(&processed, target->GetRowsProcessedPtr());
    EXPECT_EQ(SQL_DECIMAL, Get(*target, 1, SQL_DESC_CONCISE_TYPE));
    EXPECT_EQ(12, Get(*target, 1, SQL_DESC_PRECISION));
    EXPECT_EQ(3, Get(*target, 1, SQL_DESC_SCALE));
    EXPECT_EQ(SQL_PARAM_OUTPUT, Get(*target, 1, SQL_DESC_PARAMETER_TYPE));
    EXPECT_EQ(SQL_NAMED, Get(*target, 1, SQL_DESC_UNNAMED));
    EXPECT_EQ("result", target->GetRecord(1)->GetName().GetAsUTF8());
}

class OdbcTwoParameterDescriptorTest : public DescriptorFixture
{
  protected:
    OdbcTwoParameterDescriptorTest() : DescriptorFixture(SQL_OV_ODBC2) {}
};

TEST_F(OdbcTwoParameterDescriptorTest, AnOdbcTwoApplicationSeesTheOdbcTwoDateCodes)
{
    std::unique_ptr<ImplParamDescriptor> ipd = MakeIPD();
    ASSERT_EQ(SQL_SUCCESS, SetInteger(*ipd, 1, SQL_DESC_CONCISE_TYPE, SQL_TYPE_TIMESTAMP));
    EXPECT_EQ(SQL_TIMESTAMP, GetInteger(*ipd, 1, SQL_DESC_CONCISE_TYPE).m_value);
    // And the ODBC 2 form of the descriptor's SQLSTATEs.
    EXPECT_EQ(SQL_ERROR, GetInteger(*ipd, -1, SQL_DESC_CONCISE_TYPE).m_result);
    EXPECT_EQ("S1002", FirstState(*ipd));
}
} // namespace
} // namespace Velmo::ODBC::DescriptorTest::ImplParamDescriptorTestFile
