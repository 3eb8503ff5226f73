#include "ODBC/ODBCDiagnostics/DiagManager.h"

#include "DSI/Client/DSIRowCountResult.h"
#include "DSI/DSITestSupport.h"
#include "ODBC/ODBCDiagnostics/DataWarningOrError.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/QueryManager/ParameterSets.h"
#include "ODBC/ODBCTestSupport.h"
#include "Support/Exceptions/FakeMessageSource.h"
#include "Support/PlatformAbstraction/Platform.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace Velmo::ODBC::DiagManagerTestFile
{
namespace
{
using namespace Support;
using ODBCTest::ReadDiagnostics;
using ODBCTest::ReadStates;
using ODBCTest::ToUTF8;

class DiagManagerTest : public ::testing::Test
{
  protected:
    DiagManagerTest()
    {
        m_source->AddMessage(ODBC_ERROR, "StrRightTruncWarn", "String data, right truncated.", 10100);
        m_source->AddMessage(ODBC_ERROR, "FuncSeqErr", "Function sequence error.", 10101);
        m_source->AddMessage(ODBC_ERROR, "GenErr1", "General error: %1", 10102);
        m_source->AddMessage(ODBC_ERROR, "InvalidAttrVal", "Invalid attribute value.", 10103);
        m_source->AddMessage(ODBC_ERROR, "CancelTreatedAsCloseWarn", "Cancel treated as close.", 10104);
        m_source->AddMessage(ODBC_ERROR, "NullIndPtrNotSupplied", "Indicator variable required.", 10105);
    }

    void SetUp() override
    {
        // Driver Manager text is UTF-16, as the driver's start-up sets it.
        velmo_wstring::SetDriverManagerEncoding(ENC_UTF16_LE);
        Platform::InitializePlatform(false, 0);
    }
    void TearDown() override
    {
        m_managers.clear();
        Platform::UninitializePlatform();
    }

    DiagManager& Make(std::int32_t in_version = SQL_OV_ODBC3_80)
    {
        m_managers.push_back(
            std::make_unique<DiagManager>(m_source, velmo_wstring(u"server"), velmo_wstring(u"conn")));
        m_managers.back()->SetODBCVersion(in_version);
        return *m_managers.back();
    }

    static void PostError(DiagManager& io_diagnostics, const char* in_state, velmo_row_t in_row = -1)
    {
        io_diagnostics.PostError(PREFORMATTED, SQLState(in_state), 7, velmo_wstring(in_state), in_row, -1);
    }

    static void PostError(DiagManager& io_diagnostics, DiagState in_state, velmo_row_t in_row = -1)
    {
        io_diagnostics.PostError(PREFORMATTED, in_state, 7, velmo_wstring(u"error"), in_row, -1);
    }

    static void PostWarning(DiagManager& io_diagnostics, DiagState in_state, velmo_row_t in_row = -1)
    {
        io_diagnostics.PostWarning(PREFORMATTED, in_state, 7, velmo_wstring(u"warning"), in_row, -1);
    }

    DSI::DSITest::SettingsScope m_settings;
    SharedPtr<VelmoTest::FakeMessageSource> m_source{new VelmoTest::FakeMessageSource()};
    std::vector<std::unique_ptr<DiagManager>> m_managers;
};

TEST_F(DiagManagerTest, WithoutRecordsOnlyTheHeaderAnswers)
{
    DiagManager& diagnostics = Make();
    SQLWCHAR state[6];
    SQLINTEGER count = -1;
    EXPECT_EQ(SQL_NO_DATA, diagnostics.SQLGetDiagRecW(1, state, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(SQL_NO_DATA, diagnostics.SQLGetDiagFieldW(1, SQL_DIAG_SQLSTATE, state, sizeof(state), nullptr));
    EXPECT_EQ(SQL_SUCCESS, diagnostics.SQLGetDiagFieldW(0, SQL_DIAG_NUMBER, &count, 0, nullptr));
    EXPECT_EQ(0, count);
    EXPECT_EQ(SQL_ERROR, diagnostics.SQLGetDiagFieldW(0, SQL_DIAG_SQLSTATE, state, sizeof(state), nullptr));
    EXPECT_EQ(SQL_ERROR, diagnostics.SQLGetDiagRecW(0, state, nullptr, nullptr, 0, nullptr));
    EXPECT_EQ(SQL_NO_DATA, diagnostics.SQLGetDiagFieldW(1, SQL_DIAG_RETURNCODE, &count, 0, nullptr));
}

TEST_F(DiagManagerTest, RecordsComeOutByRowThenErrorsTransactionsFirstWarningsLast)
{
    struct Case
    {
        std::string m_name;
        std::function<void(DiagManager&)> m_post;
        std::vector<std::string> m_states;
    };
    const std::vector<Case> cases = {
        {"an error before an earlier warning",
         [](DiagManager& d)
         {
             PostWarning(d, DIAG_STR_RIGHT_TRUNC_WARNING);
             PostError(d, DIAG_GENERAL_ERROR);
         },
         {"HY000", "01004"}},
        {"an ISO-defined error before an ODBC-defined one",
         [](DiagManager& d)
         {
             PostError(d, DIAG_COMM_LINK_FAILURE);
             PostError(d, DIAG_GENERAL_ERROR);
         },
         {"HY000", "08S01"}},
        {"rows in ascending order whatever the states",
         [](DiagManager& d)
         {
             PostError(d, DIAG_GENERAL_ERROR, 3);
             PostWarning(d, DIAG_GENERAL_WARNING, 1);
         },
         {"01000", "HY000"}},
        {"transaction failures before other errors",
         [](DiagManager& d)
         {
             PostError(d, DIAG_GENERAL_ERROR);
             PostError(d, DIAG_INVALID_TRANSACTION_OPCODE);
         },
         {"HY012", "HY000"}},
        {"no data between errors and warnings",
         [](DiagManager& d)
         {
             PostWarning(d, DIAG_GENERAL_WARNING);
             PostError(d, "02000");
             PostError(d, DIAG_GENERAL_ERROR);
         },
         {"HY000", "02000", "01000"}},
        {"ODBC-defined warnings after ISO-defined ones",
         [](DiagManager& d)
         {
             PostWarning(d, DIAG_OPT_VAL_CHANGED);
             PostWarning(d, DIAG_STR_RIGHT_TRUNC_WARNING);
         },
         {"01004", "01S02"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        DiagManager& diagnostics = Make();
        c.m_post(diagnostics);
        EXPECT_EQ(c.m_states, ReadStates(diagnostics));
    }
}

TEST_F(DiagManagerTest, TheSameRecordsReadInODBC2AndODBC3Form)
{
    auto post = [](DiagManager& d)
    {
        PostWarning(d, DIAG_FETCH_BEFORE_FIRST_RESULT_SET, 2);
        PostError(d, DIAG_TABLE_OR_VIEW_NOT_FOUND, 2);
        d.PostError(DIAG_FUNC_SQNCE_ERR, ODBC_ERROR, velmo_wstring(OdbcErrFuncSeqErr), -1, -1);
        PostError(d, DIAG_TIMEOUT_EXPIRED, -1);
        PostWarning(d, DIAG_STR_RIGHT_TRUNC_WARNING, -1);
    };
    DiagManager& odbc3 = Make(SQL_OV_ODBC3);
    DiagManager& odbc2 = Make(SQL_OV_ODBC2);
    post(odbc3);
    post(odbc2);
    EXPECT_EQ((std::vector<std::string>{"HY010", "HYT00", "01004", "42S02", "01S06"}), ReadStates(odbc3));
    EXPECT_EQ((std::vector<std::string>{"S1010", "S1T00", "01004", "S0002", "01000"}), ReadStates(odbc2));
    // A state asked for in ODBC 3 form is found in either.
    for (DiagManager* diagnostics : {&odbc3, &odbc2})
    {
        EXPECT_TRUE(diagnostics->HasSQLState(SQLState("HY010")));
        EXPECT_FALSE(diagnostics->HasSQLState(SQLState("HY000")));
    }
    const std::vector<ODBCTest::DiagRecordText> records = ReadDiagnostics(odbc2);
    EXPECT_EQ(10101, records[0].m_nativeError);
    EXPECT_EQ("[en-US] Function sequence error.", records[0].m_message);
}

TEST_F(DiagManagerTest, AMessageLongerThanTheBufferIsCutAndItsLengthReported)
{
    DiagManager& diagnostics = Make();
    diagnostics.PostError(PREFORMATTED, DIAG_GENERAL_ERROR, 3, velmo_wstring(u"0123456789ABCDEF"), -1, -1);
    std::array<SQLWCHAR, 10> message;
    message.fill(0xAAAA);
    SQLSMALLINT length = 0;
    EXPECT_EQ(SQL_SUCCESS_WITH_INFO,
              diagnostics.SQLGetDiagRecW(1, nullptr, nullptr, message.data(), 10, &length));
    EXPECT_EQ(16, length);
    EXPECT_EQ("012345678", ToUTF8(message.data()));
    // Reading adds no record.
    SQLINTEGER count = 0;
    EXPECT_EQ(SQL_SUCCESS, diagnostics.SQLGetDiagFieldW(0, SQL_DIAG_NUMBER, &count, 0, nullptr));
    EXPECT_EQ(1, count);
}

TEST_F(DiagManagerTest, AFailedReadLeavesTheRecordsAlone)
{
    DiagManager& diagnostics = Make();
    PostError(diagnostics, DIAG_GENERAL_ERROR);
    SQLWCHAR text[32];
    SQLRETURN returnCode = 0;
    EXPECT_EQ(SQL_ERROR, diagnostics.SQLGetDiagFieldW(1, SQL_DIAG_RETURNCODE, &returnCode, 0, nullptr));
    EXPECT_EQ(SQL_ERROR, diagnostics.SQLGetDiagFieldW(1, SQL_DIAG_MESSAGE_TEXT, text, -1, nullptr));
    EXPECT_EQ(SQL_ERROR, diagnostics.SQLGetDiagFieldW(1, SQL_DIAG_MESSAGE_TEXT, text, SQL_NTS, nullptr));
    EXPECT_EQ(SQL_ERROR, diagnostics.SQLGetDiagRecW(1, nullptr, nullptr, text, -1, nullptr));
    EXPECT_EQ(std::vector<std::string>{"HY000"}, ReadStates(diagnostics));
}

TEST_F(DiagManagerTest, NumericFieldsHaveTheirODBCWidths)
{
    DiagManager& diagnostics = Make();
    DSI::DSISimpleRowCountResult result(0);
    result.SetRowCount(std::uint64_t{2147483653}, true);
    diagnostics.OnNewResult(&result);
    diagnostics.PostError(PREFORMATTED, DIAG_GENERAL_ERROR, 42, velmo_wstring(u"e"), velmo_row_t{1} << 40, 5);

    struct Case
    {
        SQLSMALLINT m_record;
        SQLSMALLINT m_field;
        std::size_t m_width;
        std::int64_t m_value;
    };
    const std::vector<Case> cases = {
        {0, SQL_DIAG_ROW_COUNT, sizeof(SQLLEN), 2147483653},
        {0, SQL_DIAG_CURSOR_ROW_COUNT, sizeof(SQLLEN), -1},
        {0, SQL_DIAG_NUMBER, sizeof(SQLINTEGER), 1},
        {0, SQL_DIAG_DYNAMIC_FUNCTION_CODE, sizeof(SQLINTEGER), 0},
        {1, SQL_DIAG_ROW_NUMBER, sizeof(SQLLEN), std::int64_t{1} << 40},
        {1, SQL_DIAG_COLUMN_NUMBER, sizeof(SQLINTEGER), 5},
        {1, SQL_DIAG_NATIVE, sizeof(SQLINTEGER), 42},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_field);
        std::array<unsigned char, 16> buffer;
        buffer.fill(0xAA);
        ASSERT_EQ(SQL_SUCCESS,
                  diagnostics.SQLGetDiagFieldW(c.m_record, c.m_field, buffer.data(), 0, nullptr));
        for (std::size_t i = c.m_width; i < buffer.size(); ++i)
            EXPECT_EQ(0xAA, buffer[i]) << "byte " << i;
        std::int64_t value = 0;
        if (8 == c.m_width)
            std::memcpy(&value, buffer.data(), 8);
        else
            value = *reinterpret_cast<const SQLINTEGER*>(buffer.data());
        EXPECT_EQ(c.m_value, value);
    }

    // A count beyond SQLLEN is unknown.
    result.SetRowCount(std::numeric_limits<std::uint64_t>::max(), true);
    diagnostics.OnNewResult(&result);
    SQLLEN rowCount = 0;
    EXPECT_EQ(SQL_SUCCESS, diagnostics.SQLGetDiagFieldW(0, SQL_DIAG_ROW_COUNT, &rowCount, 0, nullptr));
    EXPECT_EQ(-1, rowCount);
    diagnostics.ClearHeaderFields();
    EXPECT_EQ(SQL_SUCCESS, diagnostics.SQLGetDiagFieldW(0, SQL_DIAG_ROW_COUNT, &rowCount, 0, nullptr));
    EXPECT_EQ(0, rowCount);
}

TEST_F(DiagManagerTest, StringFieldsNameTheOriginsAndTheHandle)
{
    DiagManager& diagnostics = Make();
    PostError(diagnostics, "IM009");
    PostError(diagnostics, DIAG_INVALID_CURSOR_POS);
    auto field = [&](SQLSMALLINT in_record, SQLSMALLINT in_field)
    {
        SQLWCHAR text[32] = {};
        SQLSMALLINT length = 0;
        EXPECT_EQ(SQL_SUCCESS,
                  diagnostics.SQLGetDiagFieldW(in_record, in_field, text, sizeof(text), &length));
        EXPECT_EQ(static_cast<SQLSMALLINT>(2 * ToUTF8(text).size()), length);
        return ToUTF8(text);
    };
    // A custom state ranks as the general error it is posted with, before the ODBC-defined HY109.
    EXPECT_EQ("IM009", field(1, SQL_DIAG_SQLSTATE));
    EXPECT_EQ("ODBC 3.0", field(1, SQL_DIAG_CLASS_ORIGIN));
    EXPECT_EQ("ISO 9075", field(1, SQL_DIAG_SUBCLASS_ORIGIN));
    EXPECT_EQ("HY109", field(2, SQL_DIAG_SQLSTATE));
    EXPECT_EQ("ISO 9075", field(2, SQL_DIAG_CLASS_ORIGIN));
    EXPECT_EQ("ODBC 3.0", field(2, SQL_DIAG_SUBCLASS_ORIGIN));
    EXPECT_EQ("server", field(2, SQL_DIAG_SERVER_NAME));
    EXPECT_EQ("conn", field(2, SQL_DIAG_CONNECTION_NAME));
    EXPECT_EQ("", field(0, SQL_DIAG_DYNAMIC_FUNCTION));
}

TEST_F(DiagManagerTest, TruncationWarningsShareOneLoadedTextPerLocale)
{
    DiagManager& diagnostics = Make();
    const TruncatedCell cells[] = {{2, 1}, {3, 4}};
    diagnostics.PostTruncationWarnings(cells, 2);
    diagnostics.PostWarning(DIAG_STR_RIGHT_TRUNC_WARNING, ODBC_ERROR, velmo_wstring(OdbcErrStrRightTruncWarn),
                            -1, -1);
    EXPECT_EQ(1, m_source->m_loads);
    EXPECT_TRUE(diagnostics.HasWarning());
    for (const ODBCTest::DiagRecordText& record : ReadDiagnostics(diagnostics))
    {
        EXPECT_EQ("01004", record.m_sqlState);
        EXPECT_EQ(10100, record.m_nativeError);
        EXPECT_EQ("[en-US] String data, right truncated.", record.m_message);
    }
    SQLLEN row = 0;
    SQLINTEGER column = 0;
    EXPECT_EQ(SQL_SUCCESS, diagnostics.SQLGetDiagFieldW(3, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr));
    EXPECT_EQ(SQL_SUCCESS, diagnostics.SQLGetDiagFieldW(3, SQL_DIAG_COLUMN_NUMBER, &column, 0, nullptr));
    EXPECT_EQ(3, row);
    EXPECT_EQ(4, column);

    // Another locale loads the text again; a missing text is reported once in a record of its own.
    diagnostics.SetLocale("de-DE");
    diagnostics.Clear();
    diagnostics.PostTruncationWarnings(cells, 1);
    EXPECT_EQ(2, m_source->m_loads);
    EXPECT_EQ("[de-DE] String data, right truncated.", ReadDiagnostics(diagnostics)[0].m_message);

    VelmoTest::FakeMessageSource* empty = new VelmoTest::FakeMessageSource();
    DiagManager withoutText{SharedPtr<IMessageSource>(empty), velmo_wstring(), velmo_wstring()};
    withoutText.PostTruncationWarnings(cells, 1);
    EXPECT_EQ((std::vector<std::string>{"01000", "01004"}), ReadStates(withoutText));
}

TEST_F(DiagManagerTest, AMapperTurnsDataSourceSetNumbersIntoApplicationRows)
{
    DiagManager& diagnostics = Make();
    const SQLUSMALLINT operations[] = {SQL_PARAM_IGNORE, SQL_PARAM_PROCEED, SQL_PARAM_IGNORE,
                                       SQL_PARAM_PROCEED};
    ParameterSets sets(4, operations, true);
    diagnostics.RegisterParameterSetMapper(&sets);
    PostError(diagnostics, DIAG_GENERAL_ERROR, 2);  // the second set: row 4
    PostError(diagnostics, DIAG_GENERAL_ERROR, 9);  // no such set: unknown
    PostError(diagnostics, DIAG_GENERAL_ERROR, -1); // none: unchanged
    const TruncatedCell cell{1, 1};
    diagnostics.PostTruncationWarnings(&cell, 1); // already an application row
    diagnostics.UnregisterParameterSetMapper(&sets);
    PostError(diagnostics, DIAG_GENERAL_ERROR, 2);

    std::vector<SQLLEN> rows;
    for (SQLSMALLINT n = 1; n <= 5; ++n)
    {
        SQLLEN row = 0;
        ASSERT_EQ(SQL_SUCCESS, diagnostics.SQLGetDiagFieldW(n, SQL_DIAG_ROW_NUMBER, &row, 0, nullptr));
        rows.push_back(row);
    }
    EXPECT_EQ((std::vector<SQLLEN>{SQL_ROW_NUMBER_UNKNOWN, -1, 1, 2, 4}), rows);
}

TEST_F(DiagManagerTest, ConversionProblemsArePostedAsErrorsOrWarnings)
{
    DiagManager& diagnostics = Make();
    diagnostics.PostDataWarningOrError(DataWarningOrError(true, DIAG_INDICATOR_VAR_REQUIRED,
                                                          velmo_wstring(OdbcErrNullIndPtrNotSupplied), 3, 2));
    diagnostics.PostDataWarningOrError(DataWarningOrError(false, DIAG_STR_RIGHT_TRUNC_WARNING,
                                                          velmo_wstring(OdbcErrStrRightTruncWarn), 1, 1));
    // A warning whose text was built already keeps the native error it came with.
    DataWarningOrError built(false, DIAG_GENERAL_WARNING, velmo_wstring(OdbcErrFuncSeqErr), 1, 2);
    built.GetMessageText(m_source.Get(), "en-US");
    diagnostics.PostDataWarningOrError(built);
    EXPECT_TRUE(diagnostics.HasError());
    EXPECT_TRUE(diagnostics.HasWarning());
    const std::vector<ODBCTest::DiagRecordText> records = ReadDiagnostics(diagnostics);
    ASSERT_EQ(3u, records.size());
    EXPECT_EQ("01004", records[0].m_sqlState);
    EXPECT_EQ("01000", records[1].m_sqlState);
    EXPECT_EQ(10101, records[1].m_nativeError);
    EXPECT_EQ("22002", records[2].m_sqlState);
    EXPECT_EQ(10105, records[2].m_nativeError);

    diagnostics.Clear();
    EXPECT_FALSE(diagnostics.HasError());
    EXPECT_FALSE(diagnostics.HasWarning());
    EXPECT_TRUE(ReadStates(diagnostics).empty());
}

TEST_F(DiagManagerTest, OnlyTheODBCVersionsAreAccepted)
{
    DiagManager& diagnostics = Make(SQL_OV_ODBC3);
    EXPECT_THROW(diagnostics.SetODBCVersion(4), ErrorException);
    EXPECT_EQ(SQL_OV_ODBC3, diagnostics.GetODBCVersion());
    struct Case
    {
        std::int32_t m_version;
        bool m_atLeast2, m_atLeast3, m_atLeast380;
    };
    for (const Case& c : {Case{SQL_OV_ODBC2, true, false, false}, Case{SQL_OV_ODBC3, true, true, false},
                          Case{SQL_OV_ODBC3_80, true, true, true}})
    {
        diagnostics.SetODBCVersion(c.m_version);
        EXPECT_EQ(c.m_atLeast2, diagnostics.IsAtLeastODBCVersion(SQL_OV_ODBC2));
        EXPECT_EQ(c.m_atLeast3, diagnostics.IsAtLeastODBCVersion(SQL_OV_ODBC3));
        EXPECT_EQ(c.m_atLeast380, diagnostics.IsAtLeastODBCVersion(SQL_OV_ODBC3_80));
        EXPECT_FALSE(diagnostics.IsAtLeastODBCVersion(4));
    }
    diagnostics.SetODBCVersion(SQL_OV_ODBC2);
    diagnostics.OnCancelTreatedAsCloseCursor();
    EXPECT_EQ(std::vector<std::string>{"01S05"}, ReadStates(diagnostics));
}

TEST_F(DiagManagerTest, ManyRecordsAreReportedUpToTheLimit)
{
    DiagManager& diagnostics = Make();
    for (int i = 0; i < 32767; ++i)
        PostWarning(diagnostics, DIAG_GENERAL_WARNING, i);
    SQLINTEGER count = 0;
    EXPECT_EQ(SQL_SUCCESS, diagnostics.SQLGetDiagFieldW(0, SQL_DIAG_NUMBER, &count, 0, nullptr));
    EXPECT_EQ(32766, count);
    EXPECT_EQ(SQL_NO_DATA, diagnostics.SQLGetDiagRecW(32767, nullptr, nullptr, nullptr, 0, nullptr));
}

// A thread's own record (a refused call's) is read by that thread alone, in place of the handle's records,
// which keep their flags; in ODBC 2 form for an ODBC 2 application. Another post replaces it; its next call
// on the handle drops it.
TEST_F(DiagManagerTest, AThreadsOwnRecordIsReadByThatThreadAloneUntilItIsForgotten)
{
    for (const std::int32_t version : {SQL_OV_ODBC3_80, SQL_OV_ODBC2})
    {
        SCOPED_TRACE(version);
        DiagManager& diagnostics = Make(version);
        PostWarning(diagnostics, DIAG_GENERAL_WARNING);
        const std::vector<std::string> handleRecords = ReadStates(diagnostics);
        const std::string refusal = (SQL_OV_ODBC2 == version) ? "S1010" : "HY010";

        const ErrorException error(DIAG_FUNC_SQNCE_ERR, ODBC_ERROR, velmo_wstring(OdbcErrFuncSeqErr));
        diagnostics.PostThreadError(error);
        diagnostics.PostThreadError(error);
        const std::vector<ODBCTest::DiagRecordText> own = ReadDiagnostics(diagnostics);
        ASSERT_EQ(1u, own.size());
        EXPECT_EQ(refusal, own[0].m_sqlState);
        EXPECT_EQ(10101, own[0].m_nativeError);
        EXPECT_EQ("[en-US] Function sequence error.", own[0].m_message);
        SQLINTEGER count = -1;
        EXPECT_EQ(SQL_SUCCESS, diagnostics.SQLGetDiagFieldW(0, SQL_DIAG_NUMBER, &count, 0, nullptr));
        EXPECT_EQ(1, count);
        EXPECT_TRUE(diagnostics.HasWarning());
        EXPECT_FALSE(diagnostics.HasError());

        std::vector<std::string> otherThread;
        std::thread([&] { otherThread = ReadStates(diagnostics); }).join();
        EXPECT_EQ(handleRecords, otherThread);

        diagnostics.ForgetThreadRecords();
        EXPECT_EQ(handleRecords, ReadStates(diagnostics));
    }
}

TEST_F(DiagManagerTest, MisusedMappersAndCancelWarningsAreFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    DiagManager& diagnostics = Make(SQL_OV_ODBC3);
    ParameterSets sets(1, nullptr, false);
    EXPECT_DEATH(diagnostics.UnregisterParameterSetMapper(&sets),
                 "Unregistering mapper which wasn't registered!");
    diagnostics.RegisterParameterSetMapper(&sets);
    EXPECT_DEATH(diagnostics.RegisterParameterSetMapper(&sets), "a mapper is already registered");
    diagnostics.UnregisterParameterSetMapper(&sets);
    EXPECT_DEATH(diagnostics.OnCancelTreatedAsCloseCursor(), "IsODBCVersion\\(SQL_OV_ODBC2\\)");
}
} // namespace
} // namespace Velmo::ODBC::DiagManagerTestFile
