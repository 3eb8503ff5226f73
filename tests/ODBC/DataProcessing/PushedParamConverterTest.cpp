#include "ODBC/DataProcessing/PushedParamConverter.h"

#include "DSI/DSIDriver.h"
#include "DSI/DSIDriverProperties.h"
#include "DSI/DSIDriverSingleton.h"
#include "ODBC/DataProcessing/ParamValueConverter.h"
#include "ODBC/Descriptor/ParamSources.h"
#include "ODBC/InputPathTestSupport.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "TestDSIDriver/TestTableResult.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace Velmo::ODBC::ODBCTest::PushedParamConverterTestFile
{
namespace
{
// The pieces a sink received: the bytes, "NULL" or "DEFAULT"; a piece after the value's first starts
// with "+".
class RecordingSink final : public IPushedDataSink
{
  public:
    void Accept(PushParamSource& io_source, bool in_isDefault, bool in_isFirst) override
    {
        std::string piece = in_isFirst ? "" : "+";
        const Support::SqlData& value = *io_source.GetValue();
        if (in_isDefault)
            piece += "DEFAULT";
        else if (value.IsNull())
            piece += "NULL";
        else
            piece.append(static_cast<const char*>(value.GetBuffer()), value.GetLength());
        m_pieces.push_back(piece);
    }

    // The value's bytes: every piece without its "+".
    std::string Joined() const
    {
        std::string joined;
        for (const std::string& piece : m_pieces)
            joined += ('+' == piece.front()) ? piece.substr(1) : piece;
        return joined;
    }

    std::vector<std::string> m_pieces;
};

// One piece of SQLPutData.
struct Piece
{
    std::string m_bytes;
    SQLLEN m_length;
    bool m_hasData = true;
};

Piece Text(const std::string& in_bytes)
{
    return {in_bytes, static_cast<SQLLEN>(in_bytes.size())};
}

class PushedParamConverterTest : public InputPathTest
{
  protected:
    explicit PushedParamConverterTest(const std::map<std::string, std::string>& in_switches = {})
        : InputPathTest(SQL_OV_ODBC3, in_switches)
    {
    }

    // Binds parameter 1 as data-at-execution and starts its value for set 3 (application row 4).
    void Start(SQLSMALLINT in_cType, SQLSMALLINT in_sqlType, SQLULEN in_columnSize, bool in_discard = false)
    {
        Bind(1, {in_cType, in_sqlType, in_columnSize, &m_token, 0, &m_dataAtExec, &m_dataAtExec});
        m_converter.emplace(*this, Support::AutoPtr<ParamValueConverter>(
                                       new ParamValueConverter(m_dsiConnection, m_diagnostics.get())));
        m_converter->SetNumParams(1);
        m_converter->OnNewPushedParam({3, 1}, 4, in_discard);
    }

    // Sends the pieces; what the last one threw.
    Thrown Send(const std::vector<Piece>& in_pieces)
    {
        return CatchThrown(
            [&]
            {
                for (const Piece& piece : in_pieces)
                    m_converter->PutData(piece.m_hasData ? const_cast<char*>(piece.m_bytes.data()) : nullptr,
                                         piece.m_length, m_sink);
            });
    }

    void TearDown() override
    {
        m_converter.reset();
        InputPathTest::TearDown();
    }

    int m_token = 0;
    SQLLEN m_dataAtExec = SQL_DATA_AT_EXEC;
    std::optional<PushedParamConverter> m_converter;
    RecordingSink m_sink;
};

TEST_F(PushedParamConverterTest, CharacterAndBinaryValuesArriveInPieces)
{
    struct Case
    {
        const char* m_what;
        SQLSMALLINT m_cType;
        SQLSMALLINT m_sqlType;
        SQLULEN m_columnSize;
        std::vector<Piece> m_pieces;
        std::vector<std::string> m_received;
    };
    const Case cases[] = {
        {"text", SQL_C_CHAR, SQL_VARCHAR, 10, {Text("abc"), Text("de")}, {"abc", "+de"}},
        {"text exactly the column size",
         SQL_C_CHAR,
         SQL_VARCHAR,
         5,
         {Text("abc"), Text("de")},
         {"abc", "+de"}},
        {"NTS text", SQL_C_CHAR, SQL_VARCHAR, 10, {{"abc", SQL_NTS}}, {"abc"}},
        {"binary", SQL_C_BINARY, SQL_VARBINARY, 0, {Text("\x01\x02"), Text("\x03")}, {"\x01\x02", "+\x03"}},
        {"hexadecimal text", SQL_C_CHAR, SQL_VARBINARY, 0, {Text("0A0b"), Text("FF")}, {"\x0A\x0B", "+\xFF"}},
        {"an empty value", SQL_C_CHAR, SQL_VARCHAR, 10, {Text("")}, {""}},
        {"NULL", SQL_C_CHAR, SQL_VARCHAR, 10, {{"", SQL_NULL_DATA, false}}, {"NULL"}},
        {"the default", SQL_C_CHAR, SQL_VARCHAR, 10, {{"", SQL_DEFAULT_PARAM, false}}, {"DEFAULT"}},
        {"an integer from text", SQL_C_CHAR, SQL_INTEGER, 0, {Text("42")}, {std::string("\x2A\0\0\0", 4)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_what);
        m_sink.m_pieces.clear();
        Start(c.m_cType, c.m_sqlType, c.m_columnSize);
        EXPECT_FALSE(m_converter->HasReceivedData());
        EXPECT_EQ(Thrown{}, Send(c.m_pieces));
        EXPECT_TRUE(m_converter->HasReceivedData());
        EXPECT_EQ(c.m_received, m_sink.m_pieces);
    }
}

TEST_F(PushedParamConverterTest, WideTextSplitInsideACharacterIsTranscodedWhole)
{
    // U+00E9, U+20AC and U+1D11E (a surrogate pair) as UTF-16LE, cut inside a code unit and between the
    // two halves of the pair.
    const std::string utf16 = TestDSIDriver::TestTableResult::EncodeText(
        "\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E", Support::ENC_UTF16_LE);
    ASSERT_EQ(8u, utf16.size());
    Start(SQL_C_WCHAR, SQL_VARCHAR, 20);
    const Support::EncodingType target = m_ipd->GetRecord(1)->GetTypeMetadata()->GetEncoding();
    EXPECT_EQ(Thrown{}, Send({Text(utf16.substr(0, 1)), Text(utf16.substr(1, 4)), Text(utf16.substr(5))}));
    EXPECT_EQ(TestDSIDriver::TestTableResult::EncodeText("\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E", target),
              m_sink.Joined());
    // Wide text measured up to a two-byte terminator.
    m_sink.m_pieces.clear();
    Start(SQL_C_WCHAR, SQL_VARCHAR, 20);
    const std::string terminated = utf16 + std::string(2, '\0');
    EXPECT_EQ(Thrown{}, Send({{terminated, SQL_NTS}}));
    EXPECT_EQ(TestDSIDriver::TestTableResult::EncodeText("\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E", target),
              m_sink.Joined());
}

TEST_F(PushedParamConverterTest, PiecesBreakingTheRulesAreRefusedWithTheValuesCoordinate)
{
    struct Case
    {
        const char* m_what;
        SQLSMALLINT m_cType;
        SQLSMALLINT m_sqlType;
        SQLULEN m_columnSize;
        std::vector<Piece> m_pieces;
        const char* m_sqlState;
    };
    const Case cases[] = {
        {"data after NULL", SQL_C_CHAR, SQL_VARCHAR, 10, {{"", SQL_NULL_DATA, false}, Text("a")}, "HY020"},
        {"the default after data",
         SQL_C_CHAR,
         SQL_VARCHAR,
         10,
         {Text("a"), {"", SQL_DEFAULT_PARAM, false}},
         "HY020"},
        {"NULL after data", SQL_C_CHAR, SQL_VARCHAR, 10, {Text("a"), {"", SQL_NULL_DATA, false}}, "HY020"},
        {"two pieces of an integer", SQL_C_CHAR, SQL_INTEGER, 0, {Text("4"), Text("2")}, "HY019"},
        {"more than the column holds", SQL_C_CHAR, SQL_VARCHAR, 5, {Text("abc"), Text("def")}, "22001"},
        {"no data with a length", SQL_C_CHAR, SQL_VARCHAR, 10, {{"", 3, false}}, "HY009"},
        {"a negative length", SQL_C_CHAR, SQL_VARCHAR, 10, {{"abc", -6}}, "HY090"},
        {"a negative length for an integer", SQL_C_CHAR, SQL_INTEGER, 0, {{"42", -6}}, "HY090"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_what);
        Start(c.m_cType, c.m_sqlType, c.m_columnSize);
        const Thrown thrown = Send(c.m_pieces);
        EXPECT_EQ(c.m_sqlState, thrown.m_sqlState);
        EXPECT_EQ(3, thrown.m_row);
        EXPECT_EQ(1, thrown.m_column);
    }
    // A C type that does not convert to the SQL type.
    Bind(1, {SQL_C_TYPE_DATE, SQL_INTEGER, 0, &m_token, 0, &m_dataAtExec, &m_dataAtExec});
    PushedParamConverter converter(*this, Support::AutoPtr<ParamValueConverter>(
                                              new ParamValueConverter(m_dsiConnection, m_diagnostics.get())));
    converter.SetNumParams(1);
    EXPECT_EQ("07006", CatchThrown([&] { converter.OnNewPushedParam({2, 1}, 2, false); }).m_sqlState);
    EXPECT_FALSE(converter.HasCurrentValue());
}

TEST_F(PushedParamConverterTest, AColumnSizeCountsCharactersOfTextAndBytesOfBinaryData)
{
    // The pieces cut characters apart; a character outside the BMP is one character, two UTF-16 units.
    const std::string clef =
        TestDSIDriver::TestTableResult::EncodeText("\xF0\x9D\x84\x9E", Support::ENC_UTF16_LE);
    const std::string wideA = TestDSIDriver::TestTableResult::EncodeText("a", Support::ENC_UTF16_LE);
    const std::string wideEuro =
        TestDSIDriver::TestTableResult::EncodeText("\xE2\x82\xAC", Support::ENC_UTF16_LE);
    struct Case
    {
        const char* m_what;
        SQLSMALLINT m_cType;
        SQLSMALLINT m_sqlType;
        SQLULEN m_columnSize;
        std::vector<Piece> m_pieces;
        const char* m_sqlState;
    };
    const Case cases[] = {
        {"three characters in seven bytes",
         SQL_C_CHAR,
         SQL_VARCHAR,
         3,
         {Text("\xC3"), Text("\xA9\xE2\x82"),
          Text("\xAC"
               "a")},
         ""},
        {"a fourth character",
         SQL_C_CHAR,
         SQL_VARCHAR,
         3,
         {Text("\xC3\xA9\xE2\x82\xAC"
               "a"),
          Text("b")},
         "22001"},
        {"wide text into a narrow type", SQL_C_WCHAR, SQL_VARCHAR, 2, {Text(clef), Text(wideEuro)}, ""},
        {"wide text, one character more",
         SQL_C_WCHAR,
         SQL_VARCHAR,
         2,
         {Text(clef + wideEuro), Text(wideA)},
         "22001"},
        {"a surrogate pair is one character",
         SQL_C_WCHAR,
         SQL_WVARCHAR,
         2,
         {Text(clef.substr(0, 3)), Text(clef.substr(3) + wideA)},
         ""},
        {"a third character", SQL_C_WCHAR, SQL_WVARCHAR, 2, {Text(clef + wideA), Text(wideA)}, "22001"},
        {"three bytes", SQL_C_BINARY, SQL_VARBINARY, 3, {Text("\xC3\xA9"), Text("\xE2")}, ""},
        {"a fourth byte", SQL_C_BINARY, SQL_VARBINARY, 3, {Text("\xC3\xA9"), Text("\xE2\x82")}, "22001"},
        {"two bytes of hexadecimal text", SQL_C_CHAR, SQL_VARBINARY, 2, {Text("0A"), Text("0B")}, ""},
        {"a third byte of hexadecimal text",
         SQL_C_CHAR,
         SQL_VARBINARY,
         2,
         {Text("0A0B"), Text("0C")},
         "22001"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_what);
        Start(c.m_cType, c.m_sqlType, c.m_columnSize);
        EXPECT_EQ(c.m_sqlState, Send(c.m_pieces).m_sqlState);
    }
}

TEST_F(PushedParamConverterTest, ADiscardedValueIsReadButNotPassedOn)
{
    Start(SQL_C_CHAR, SQL_VARCHAR, 10, true);
    EXPECT_EQ(Thrown{}, Send({Text("abc"), Text("def")}));
    EXPECT_TRUE(m_sink.m_pieces.empty());
    EXPECT_TRUE(m_converter->HasReceivedData());
    // The next row of the same parameter starts again from the first piece.
    m_converter->OnNewPushedParam({4, 1}, 5, false);
    EXPECT_FALSE(m_converter->HasReceivedData());
    EXPECT_EQ(Thrown{}, Send({Text("xy")}));
    EXPECT_EQ((std::vector<std::string>{"xy"}), m_sink.m_pieces);
}

class SmallChunkPushedParamConverterTest : public PushedParamConverterTest
{
  protected:
    SmallChunkPushedParamConverterTest() : PushedParamConverterTest({{"DriverProperty.8", "4"}}) {}
};

TEST_F(SmallChunkPushedParamConverterTest, LargePiecesGoOutInChunksOfTheDriversSize)
{
    Start(SQL_C_BINARY, SQL_VARBINARY, 0);
    EXPECT_EQ(Thrown{}, Send({Text("0123456789AB")}));
    EXPECT_EQ((std::vector<std::string>{"0123", "+4567", "+89AB"}), m_sink.m_pieces);
    m_sink.m_pieces.clear();
    Start(SQL_C_CHAR, SQL_VARBINARY, 0);
    EXPECT_EQ(Thrown{}, Send({Text("000102030405060708")}));
    EXPECT_EQ((std::vector<std::string>{std::string("\0\1\2\3", 4), std::string("+\4\5\6\7", 5), "+\x08"}),
              m_sink.m_pieces);
}

TEST_F(PushedParamConverterTest, AChunkSizeOfZeroCannotBeSet)
{
    auto* driver = dynamic_cast<DSI::DSIDriver*>(DSI::DSIDriverSingleton::GetInstance());
    ASSERT_NE(nullptr, driver);
    EXPECT_EQ("HY000", CatchThrown(
                           [&]
                           {
                               driver->SetProperty(DSI::DSI_DRIVER_MAXIMUM_PUSH_PARAM_DATA_CHUNK_SIZE,
                                                   Support::AutoPtr<Support::AttributeData>(
                                                       Support::AttributeData::MakeNewInt32AttrData(0)));
                           })
                           .m_sqlState);
}
} // namespace
} // namespace Velmo::ODBC::ODBCTest::PushedParamConverterTestFile
