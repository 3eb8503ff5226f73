#include "ODBC/QueryManager/ParameterSetIterators.h"

#include "ODBC/DataProcessing/ParamValueConverter.h"
#include "ODBC/InputPathTestSupport.h"
#include "ODBC/QueryManager/ParameterSetStatusSet.h"
#include "ODBC/QueryManager/ParameterSetsFromAPD.h"
#include "ODBC/QueryManager/PreConvertedPushedParameterData.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace Velmo::ODBC::ODBCTest::ParameterSetIteratorsTestFile
{
namespace
{
using DSI::DSIParameterSetStatus;

class ParameterSetIteratorsTest : public InputPathTest
{
  protected:
    // The sets of the APD's current array, the status set and the iterators over them.
    void Build(std::uint16_t in_parameters, PreConvertedPushedParameterData* in_preConverted = nullptr)
    {
        // The iterators of an earlier build go before the sets they walk.
        m_output.reset();
        m_input.reset();
        m_statuses.reset();
        m_sets.emplace(ParameterSetsFromAPD(*m_apd, 0 != in_parameters));
        m_statuses.emplace(*this, nullptr, *m_sets);
        m_input.emplace(*this, in_parameters, *m_sets,
                        Support::AutoPtr<ParamValueConverter>(
                            new ParamValueConverter(m_dsiConnection, m_diagnostics.get())),
                        in_preConverted);
        m_output.emplace(*this, *m_statuses, in_parameters);
    }

    // The current input value of the first source, as text; "NULL", "DEFAULT" or "PUSHED".
    std::string InputValue(std::size_t in_source = 0)
    {
        std::vector<DSI::IParameterSource*> sources;
        m_input->GetParameterSet()->GetParameters(sources);
        DSI::IParameterSource* source = sources.at(in_source);
        if (source->IsPushedValue())
            return "PUSHED";
        if (source->IsInputDefaultValue())
            return "DEFAULT";
        if (source->IsNull())
            return "NULL";
        std::uint32_t length = 0;
        const void* data = source->GetInputData(length);
        return std::string(static_cast<const char*>(data), length);
    }

    void TearDown() override
    {
        m_output.reset();
        m_input.reset();
        m_statuses.reset();
        m_sets.reset();
        InputPathTest::TearDown();
    }

    std::optional<ParameterSets> m_sets;
    std::optional<ParameterSetStatusSet> m_statuses;
    std::optional<InputParamSetIter> m_input;
    std::optional<OutputParamSetIter> m_output;
};

TEST_F(ParameterSetIteratorsTest, StatusesFollowTheTransitionTableAndNeverTurnAnErrorBack)
{
    struct Case
    {
        const char* m_what;
        std::vector<DSIParameterSetStatus> m_reports;
        SQLUSMALLINT m_final;
        bool m_hasErrors;
        bool m_hasSuccess;
    };
    using enum DSIParameterSetStatus;
    const Case cases[] = {
        {"nothing reported", {}, SQL_PARAM_UNUSED, false, false},
        {"success", {DSI_PARAM_SET_SUCCESS}, SQL_PARAM_SUCCESS, false, true},
        {"success, then error", {DSI_PARAM_SET_SUCCESS, DSI_PARAM_SET_ERROR}, SQL_PARAM_ERROR, true, false},
        {"error, then success", {DSI_PARAM_SET_ERROR, DSI_PARAM_SET_SUCCESS}, SQL_PARAM_ERROR, true, false},
        {"success, then information",
         {DSI_PARAM_SET_SUCCESS, DSI_PARAM_SET_SUCCESS_WITH_INFO},
         SQL_PARAM_SUCCESS_WITH_INFO,
         false,
         true},
        {"information, then success",
         {DSI_PARAM_SET_SUCCESS_WITH_INFO, DSI_PARAM_SET_SUCCESS},
         SQL_PARAM_SUCCESS_WITH_INFO,
         false,
         true},
        {"success, then unused",
         {DSI_PARAM_SET_SUCCESS, DSI_PARAM_SET_UNUSED},
         SQL_PARAM_UNUSED,
         false,
         false},
        {"diagnostics unavailable",
         {DSI_PARAM_SET_DIAG_UNAVAILABLE},
         SQL_PARAM_DIAG_UNAVAILABLE,
         false,
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_what);
        SQLUSMALLINT statuses[3] = {99, 99, 99};
        SQLUSMALLINT operations[3] = {SQL_PARAM_PROCEED, SQL_PARAM_IGNORE, SQL_PARAM_PROCEED};
        SetParamSetSize(3, operations);
        ASSERT_EQ(SQL_SUCCESS, m_ipd->SQLSetDescFieldW(0, SQL_DESC_ARRAY_STATUS_PTR, statuses, 0));
        ParameterSets sets = ParameterSetsFromAPD(*m_apd, true);
        ParameterSetStatusSet statusSet(*this, nullptr, sets);
        // Every row, the ignored one too, reads unused once the set is built.
        EXPECT_EQ((std::vector<SQLUSMALLINT>{7, 7, 7}), std::vector<SQLUSMALLINT>(statuses, statuses + 3));
        for (const DSIParameterSetStatus report : c.m_reports)
            statusSet.SetStatus(2, report);
        EXPECT_EQ(c.m_final, statuses[2]);
        EXPECT_EQ(SQL_PARAM_UNUSED, statuses[1]);
        EXPECT_EQ(c.m_hasErrors, statusSet.HasErrors());
        EXPECT_EQ(c.m_hasSuccess, statusSet.HasSuccessfulSets());
    }
}

TEST_F(ParameterSetIteratorsTest, ParamsProcessedCountsTrailingIgnoredRowsUnlessTheLastSetFailed)
{
    SQLUSMALLINT operations[10] = {};
    operations[8] = SQL_PARAM_IGNORE;
    operations[9] = SQL_PARAM_IGNORE;
    SetParamSetSize(10, operations);
    for (const bool lastFails : {false, true})
    {
        SCOPED_TRACE(lastFails);
        ParameterSets sets = ParameterSetsFromAPD(*m_apd, true);
        ParameterSetStatusSet statusSet(*this, nullptr, sets);
        for (std::uint32_t set = 1; set <= 8; ++set)
            statusSet.SetStatus(set, (lastFails && (8 == set)) ? DSI::DSI_PARAM_SET_ERROR
                                                               : DSI::DSI_PARAM_SET_SUCCESS);
        EXPECT_EQ(lastFails ? 8u : 10u, statusSet.GetParamsProcessed());
    }
    // Only the first three sets were reached.
    ParameterSets sets = ParameterSetsFromAPD(*m_apd, true);
    ParameterSetStatusSet statusSet(*this, nullptr, sets);
    for (std::uint32_t set = 1; set <= 3; ++set)
        statusSet.SetStatus(set, DSI::DSI_PARAM_SET_SUCCESS);
    EXPECT_EQ(3u, statusSet.GetParamsProcessed());
    EXPECT_EQ("HY000",
              CatchThrown([&] { statusSet.SetStatus(1, static_cast<DSIParameterSetStatus>(5)); }).m_sqlState);
}

TEST_F(ParameterSetIteratorsTest, AnArraySizeBeyondThirtyTwoBitSetNumbersIsRefusedNotCut)
{
    // 2^32 + 2 rows would wrap to 2 sets.
    SetParamSetSize((SQLULEN{1} << 32) + 2);
    EXPECT_EQ((Thrown{"HY000", "NumberCastError", -1, -1}),
              CatchThrown([&] { ParameterSetsFromAPD(*m_apd, true); }));
}

TEST_F(ParameterSetIteratorsTest, TheInputIteratorWalksTheRowsTheOperationArrayKeeps)
{
    char values[4][4] = {"aa", "bb", "cc", "dd"};
    SQLLEN lengths[4] = {SQL_NTS, SQL_NTS, SQL_NULL_DATA, 2};
    SQLUSMALLINT operations[4] = {SQL_PARAM_PROCEED, SQL_PARAM_IGNORE, SQL_PARAM_PROCEED, SQL_PARAM_PROCEED};
    SetParamSetSize(4, operations);
    Bind(1, {SQL_C_CHAR, SQL_VARCHAR, 10, values, 4, lengths, lengths});
    Build(1);
    std::vector<std::pair<std::uint32_t, std::string>> seen;
    while (m_input->Next())
        seen.emplace_back(m_input->GetCurrentParameterSetNumber(), InputValue());
    EXPECT_EQ((std::vector<std::pair<std::uint32_t, std::string>>{{1, "aa"}, {2, "NULL"}, {3, "dd"}}), seen);
    EXPECT_EQ(3u, m_input->GetNumParameterSets());
}

TEST_F(ParameterSetIteratorsTest, AFailedRowNamesItsSetAndLeavesTheBufferedValuesInStep)
{
    // Parameter 1 fails in set 2 (a negative length); parameter 2 is data-at-execution in every row and its
    // values were buffered in advance, one per row.
    char text[3][4] = {"x", "y", "z"};
    SQLLEN lengths1[3] = {1, -6, 1};
    SQLLEN lengths2[3] = {SQL_DATA_AT_EXEC, SQL_DATA_AT_EXEC, SQL_DATA_AT_EXEC};
    SetParamSetSize(3);
    Bind(1, {SQL_C_CHAR, SQL_VARCHAR, 10, text, 4, lengths1, lengths1});
    Bind(2, {SQL_C_CHAR, SQL_INTEGER, 0, nullptr, 0, lengths2, lengths2});
    PreConvertedPushedParameterData preConverted(2);
    preConverted.AddContext(2, false);
    Support::AutoPtr<Support::SqlData> value =
        m_dsiConnection->GetDataFactory()->CreateNewSqlData(m_ipd->GetRecord(2)->GetTypeMetadata());
    for (std::int32_t n : {10, 20, 30})
    {
        std::memcpy(value->GetBuffer(), &n, sizeof(n));
        preConverted.AddConvertedValue(2, value.Get());
    }
    Build(2, &preConverted);
    auto secondValue = [&]
    {
        std::vector<DSI::IParameterSource*> sources;
        m_input->GetParameterSet()->GetParameters(sources);
        std::uint32_t length = 0;
        std::int32_t number = 0;
        std::memcpy(&number, sources[1]->GetInputData(length), sizeof(number));
        return number;
    };
    ASSERT_TRUE(m_input->Next());
    EXPECT_EQ("x", InputValue(0));
    EXPECT_EQ(10, secondValue());
    const Thrown thrown = CatchThrown([&] { m_input->Next(); });
    EXPECT_EQ("HY090", thrown.m_sqlState);
    EXPECT_EQ(2, thrown.m_row);
    EXPECT_EQ(1, thrown.m_column);
    ASSERT_TRUE(m_input->Next());
    EXPECT_EQ(3u, m_input->GetCurrentParameterSetNumber());
    EXPECT_EQ("z", InputValue(0));
    EXPECT_EQ(30, secondValue());
    EXPECT_FALSE(m_input->Next());
}

TEST_F(ParameterSetIteratorsTest, InputValuesWithoutDataButWithALengthAreRefused)
{
    // A length of 0 is a length too: the value is refused, never sent as NULL.
    for (SQLLEN length : {SQLLEN{5}, SQLLEN{0}, SQLLEN{SQL_NTS}})
    {
        SCOPED_TRACE(length);
        Bind(1, {SQL_C_CHAR, SQL_VARCHAR, 10, nullptr, 0, &length, &length});
        Build(1);
        EXPECT_EQ((Thrown{"HY009", "InvalidNullPointerInputParamConv", 1, 1}),
                  CatchThrown([&] { m_input->Next(); }));
    }
}

TEST_F(ParameterSetIteratorsTest, OutputsReachTheApplicationWhenTheDataSourceMovesPastTheirSet)
{
    char buffers[2][8] = {};
    SQLLEN lengths[2] = {0, 0};
    SetParamSetSize(2);
    Bind(1, {SQL_C_CHAR, SQL_VARCHAR, 20, buffers, 8, lengths, lengths, SQL_PARAM_OUTPUT});
    Build(1);
    m_output->SetAPD(m_apd.get());
    const char* written[] = {"one", "hello world"};
    for (const char* text : written)
    {
        ASSERT_TRUE(m_output->Next());
        std::vector<DSI::IParameterSource*> sources;
        m_output->GetParameterSet()->GetParameters(sources);
        Support::SqlData* value = sources[0]->GetSqlDataForOutput();
        value->SetNull(false);
        value->SetLength(static_cast<std::uint32_t>(std::strlen(text)));
        std::memcpy(value->GetBuffer(), text, std::strlen(text));
    }
    EXPECT_FALSE(m_output->Next());
    EXPECT_STREQ("one", buffers[0]);
    EXPECT_EQ(3, lengths[0]);
    EXPECT_EQ("hello w", std::string(buffers[1]));
    EXPECT_EQ(11, lengths[1]);
    const std::vector<DiagRecordText> records = ReadDiagnostics(*m_diagnostics);
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ("01004", records[0].m_sqlState);
    SQLLEN row = 0;
    ASSERT_EQ(SQL_SUCCESS, m_diagnostics->SQLGetDiagFieldW(1, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr));
    EXPECT_EQ(2, row);
}

TEST_F(ParameterSetIteratorsTest, AnOutputWithoutABufferIsSkippedOnlyWhenItsIndicatorSaysNull)
{
    for (const SQLLEN indicator : {SQLLEN{SQL_NULL_DATA}, SQLLEN{0}})
    {
        SCOPED_TRACE(indicator);
        SQLLEN cell = indicator;
        Bind(1, {SQL_C_CHAR, SQL_VARCHAR, 20, nullptr, 0, &cell, &cell, SQL_PARAM_OUTPUT});
        Build(1);
        m_output->SetAPD(m_apd.get());
        ASSERT_TRUE(m_output->Next());
        const Thrown thrown = CatchThrown([&] { m_output->Next(); });
        EXPECT_EQ((SQL_NULL_DATA == indicator) ? std::string() : std::string("HY090"), thrown.m_sqlState);
        EXPECT_EQ((SQL_NULL_DATA == indicator) ? DSI::DSI_PARAM_SET_UNUSED : DSI::DSI_PARAM_SET_ERROR,
                  m_statuses->GetStatus(1));
    }
}

TEST_F(ParameterSetIteratorsTest, PreConvertedValuesComeBackInOrder)
{
    PreConvertedPushedParameterData store(2);
    store.AddContext(1, true);
    EXPECT_TRUE(store.HasContext(1));
    EXPECT_FALSE(store.HasContext(2));
    Support::AutoPtr<Support::SqlTypeMetadata> metadata =
        m_dsiConnection->GetTypeMetadataFactory()->CreateNewSqlTypeMetadata(SQL_VARCHAR);
    Support::AutoPtr<Support::SqlData> piece =
        m_dsiConnection->GetDataFactory()->CreateNewSqlData(metadata.Get());
    auto put = [&](const std::string& in_text)
    {
        piece->SetNull(false);
        piece->SetLength(static_cast<std::uint32_t>(in_text.size()));
        std::memcpy(piece->GetBuffer(), in_text.data(), in_text.size());
    };
    put("ab");
    store.AddConvertedValue(1, piece.Get());
    put("cde");
    store.AppendDataToPreviouslyAddedConvertedValue(1, *piece);
    store.AddConvertedValue(1, nullptr);
    piece->SetNull(true);
    store.AddConvertedValue(1, piece.Get());
    put("");
    store.AddConvertedValue(1, piece.Get());
    put("f");
    store.AddConvertedValue(1, piece.Get());

    Support::AutoPtr<Support::SqlData> target =
        m_dsiConnection->GetDataFactory()->CreateNewSqlData(metadata.Get());
    auto read = [&]() -> std::string
    {
        if (0 == store.GetNextConvertedValue(1, *target))
            return "DEFAULT";
        if (target->IsNull())
            return "NULL";
        return std::string(static_cast<const char*>(target->GetBuffer()), target->GetLength());
    };
    EXPECT_EQ("abcde", read());
    EXPECT_EQ("DEFAULT", read());
    store.SkipNextConvertedValue(1);
    EXPECT_EQ("", read());
    EXPECT_EQ("f", read());
}
} // namespace
} // namespace Velmo::ODBC::ODBCTest::ParameterSetIteratorsTestFile
