#include "ODBC/DataProcessing/CellConverters.h"

#include "DSI/DSIConnProperties.h"
#include "ODBC/DataProcessing/OutputDataAdaptors.h"
#include "ODBC/OutputPathTestSupport.h"
#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "TestUtils/Utf8EdgeTexts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace Velmo::ODBC::CellConvertersTestFile
{
namespace
{
using namespace Support;
using namespace ODBCTest;

// Text with characters of one, two, three and four UTF-8 bytes (the last a surrogate pair in UTF-16).
const std::string MIXED_TEXT = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";

std::string Repeat(const std::string& in_text, int in_count)
{
    std::string text;
    for (int i = 0; i < in_count; ++i)
        text += in_text;
    return text;
}

std::string Hex(const std::string& in_bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char byte : in_bytes)
    {
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 15]);
    }
    return text;
}

// Bytes of a terminated text of code units of in_unit bytes, up to the terminator (at most in_limit bytes).
std::string TextPiece(const char* in_buffer, std::size_t in_limit, std::size_t in_unit)
{
    std::size_t length = 0;
    while (length + in_unit <= in_limit)
    {
        bool isZero = true;
        for (std::size_t i = 0; i < in_unit; ++i)
            isZero = isZero && (0 == in_buffer[length + i]);
        if (isZero)
            break;
        length += in_unit;
    }
    return std::string(in_buffer, length);
}

std::size_t WideUnit()
{
    return EncodingInfo::GetNumBytesInCodeUnit(velmo_wstring::GetDriverManagerEncoding());
}

// One call's outcome.
struct Piece
{
    std::string m_bytes;
    SQLLEN m_length;
    CellConversionResult m_result;
};

class CellConvertersTest : public OutputPathTest
{
  protected:
    // A one-row result with a column of the type holding the value, positioned on the row.
    TestTableResult* OneValue(std::int16_t in_sqlType, const TestValue& in_value,
                              EncodingType in_encoding = ENC_INVALID)
    {
        TestTableResult* result = MakeResult({{"C", in_sqlType, 100000, in_encoding}}, {{in_value}});
        EXPECT_TRUE(result->Move(DSI::DSI_DIR_NEXT, 0));
        return result;
    }

    AutoPtr<VariableWidthCellConverter> Converter(TestTableResult* in_result, bool in_isFullLength = false)
    {
        return VariableWidthCellConverter::ForResultColumn(m_dsiConnection, m_diagnostics.get(), 1, in_result,
                                                           in_isFullLength);
    }

    // The next call into a buffer of the size; the piece is what the call wrote.
    Piece Call(VariableWidthCellConverter& io_converter, SqlCData* io_target, std::int16_t in_cType,
               std::size_t in_size)
    {
        GuardedBuffer buffer(in_size);
        Retarget(io_target, buffer);
        io_converter.SetTarget(io_target);
        SQLLEN length = -99;
        const CellConversionResult result = io_converter.GetStrategy()->Convert(&length, &length);
        EXPECT_TRUE(buffer.GuardsIntact()) << "buffer of " << in_size << " bytes";
        std::string bytes;
        if (SQL_C_CHAR == in_cType)
            bytes = TextPiece(buffer.Data(), in_size, 1);
        else if (SQL_C_WCHAR == in_cType)
            bytes = TextPiece(buffer.Data(), in_size, WideUnit());
        else
            bytes = buffer.Bytes(static_cast<std::size_t>(io_target->GetOutputLength()));
        return {bytes, length, result};
    }

    // Every call of one value into buffers of the size, until the value is complete.
    std::vector<Piece> ReadInPieces(TestTableResult* in_result, std::int16_t in_cType, std::size_t in_size)
    {
        AutoPtr<VariableWidthCellConverter> converter = Converter(in_result);
        GuardedBuffer initial(in_size);
        SqlCData* target = MakeTarget(in_cType, initial);
        converter->SetTarget(target);
        converter->ResetForNewValue();
        std::vector<Piece> pieces;
        for (int call = 0; call < 100000; ++call)
        {
            pieces.push_back(Call(*converter, target, in_cType, in_size));
            if (CELL_TRUNCATED != pieces.back().m_result)
                break;
            if (pieces.back().m_bytes.empty())
            {
                ADD_FAILURE() << "no progress with a buffer of " << in_size << " bytes";
                break;
            }
        }
        return pieces;
    }
};

// A value read in pieces through buffers of every size joins into the whole value, each piece within its
// buffer; every reported length is the length from that piece on, or SQL_NO_TOTAL where the source did not
// say (with a source that reports its remaining length, never).
TEST_F(CellConvertersTest, ValuesReadInPiecesOfEverySizeJoinIntoTheWhole)
{
    const std::string text = Repeat(MIXED_TEXT, 3);
    const std::string bytes = std::string("\x00\x01\xFE\xFF", 4) + "binary";
    const EncodingType dm = velmo_wstring::GetDriverManagerEncoding();
    struct Case
    {
        const char* m_name;
        std::int16_t m_sqlType;
        std::string m_value;
        std::int16_t m_cType;
        std::string m_expected;
        std::size_t m_smallest;
    };
    const std::vector<Case> cases = {
        {"narrow text copied", SQL_VARCHAR, text, SQL_C_CHAR, text, 2},
        {"wide text copied", SQL_WVARCHAR, text, SQL_C_WCHAR, Encode(text, dm), 2 * WideUnit()},
        {"narrow text into wide", SQL_VARCHAR, text, SQL_C_WCHAR, Encode(text, dm), 3 * WideUnit()},
        {"wide text into narrow", SQL_WVARCHAR, text, SQL_C_CHAR, text, 5},
        {"bytes as hexadecimal text", SQL_VARBINARY, bytes, SQL_C_CHAR, Hex(bytes), 2},
        {"bytes as wide hexadecimal text", SQL_VARBINARY, bytes, SQL_C_WCHAR, Encode(Hex(bytes), dm),
         2 * WideUnit()},
        {"bytes as bytes", SQL_VARBINARY, bytes, SQL_C_BINARY, bytes, 1},
        {"text as bytes", SQL_VARCHAR, text, SQL_C_BINARY, text, 1},
    };
    for (const Case& c : cases)
    {
        for (const bool reportsRemaining : {false, true})
        {
            for (std::size_t size = c.m_smallest; size <= c.m_expected.size() + 8; ++size)
            {
                SCOPED_TRACE(std::string(c.m_name) + ", buffer " + std::to_string(size) +
                             (reportsRemaining ? ", remaining length reported" : ""));
                TestTableResult* result = OneValue(c.m_sqlType, c.m_value);
                result->SetReportsRemainingLength(reportsRemaining);
                std::string joined;
                for (const Piece& piece : ReadInPieces(result, c.m_cType, size))
                {
                    const SQLLEN rest = static_cast<SQLLEN>(c.m_expected.size() - joined.size());
                    if ((SQL_NO_TOTAL != piece.m_length) || (CELL_CONVERTED == piece.m_result))
                    {
                        EXPECT_EQ(rest, piece.m_length);
                    }
                    joined += piece.m_bytes;
                }
                EXPECT_EQ(c.m_expected, joined);
            }
        }
    }
    EXPECT_TRUE(States().empty());
}

// The cases the cell converters' description names, call by call.
TEST_F(CellConvertersTest, FirstPiecesAndTheirLengths)
{
    const std::string ten = "abcdefghij";
    const std::string hundred = Repeat(ten, 10);
    struct Case
    {
        const char* m_name;
        std::int16_t m_sqlType;
        TestValue m_value;
        std::int16_t m_cType;
        std::size_t m_size;
        bool m_isFullLength;
        std::string m_bytes;
        SQLLEN m_length;
        CellConversionResult m_result;
    };
    const std::vector<Case> cases = {
        {"ten characters into four bytes", SQL_VARCHAR, ten, SQL_C_CHAR, 4, false, std::string("abc\0", 4),
         10, CELL_TRUNCATED},
        {"a hundred characters: the rest is not counted", SQL_VARCHAR, hundred, SQL_C_CHAR, 4, false,
         std::string("abc\0", 4), SQL_NO_TOTAL, CELL_TRUNCATED},
        {"a hundred characters, bound: counted", SQL_VARCHAR, hundred, SQL_C_CHAR, 4, true,
         std::string("abc\0", 4), 100, CELL_TRUNCATED},
        {"one byte holds the terminator only, bound", SQL_VARCHAR, ten, SQL_C_CHAR, 1, true,
         std::string(1, '\0'), 10, CELL_TRUNCATED},
        {"but an empty value fits it whole", SQL_VARCHAR, std::string(), SQL_C_CHAR, 1, false,
         std::string(1, '\0'), 0, CELL_CONVERTED},
        {"an empty value", SQL_VARCHAR, std::string(), SQL_C_CHAR, 4, false, std::string("\0\xFF\xFF\xFF", 4),
         0, CELL_CONVERTED},
        {"nine bytes take four source bytes as hexadecimal text", SQL_VARBINARY,
         std::string("\x01\x23\x45\x67\x89"), SQL_C_CHAR, 9, false, std::string("01234567\0", 9),
         SQL_NO_TOTAL, CELL_TRUNCATED},
        {"a NULL value", SQL_VARCHAR, std::nullopt, SQL_C_CHAR, 4, false, std::string("\xFF\xFF\xFF\xFF", 4),
         SQL_NULL_DATA, CELL_CONVERTED},
        {"a NULL value into wide text", SQL_VARCHAR, std::nullopt, SQL_C_WCHAR, 4, false,
         std::string("\xFF\xFF\xFF\xFF", 4), SQL_NULL_DATA, CELL_CONVERTED},
        {"a NULL value as bytes", SQL_VARBINARY, std::nullopt, SQL_C_BINARY, 4, false,
         std::string("\xFF\xFF\xFF\xFF", 4), SQL_NULL_DATA, CELL_CONVERTED},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        AutoPtr<VariableWidthCellConverter> converter =
            Converter(OneValue(c.m_sqlType, c.m_value), c.m_isFullLength);
        GuardedBuffer buffer(c.m_size);
        converter->SetTarget(MakeTarget(c.m_cType, buffer));
        converter->ResetForNewValue();
        SQLLEN length = -99;
        EXPECT_EQ(c.m_result, converter->GetStrategy()->Convert(&length, &length));
        EXPECT_EQ(c.m_length, length);
        EXPECT_EQ(c.m_bytes, buffer.Bytes(c.m_size));
        EXPECT_TRUE(buffer.GuardsIntact());
    }
    // Room for the terminator only: the value is cut there, with or without its whole length.
    for (const bool isFullLength : {false, true})
    {
        AutoPtr<VariableWidthCellConverter> converter = Converter(OneValue(SQL_VARCHAR, ten), isFullLength);
        GuardedBuffer buffer(1);
        converter->SetTarget(MakeTarget(SQL_C_CHAR, buffer));
        converter->ResetForNewValue();
        EXPECT_TRUE(converter->GetStrategy()->TakesNothingOfAValue());
        SQLLEN length = -99;
        EXPECT_EQ(CELL_TRUNCATED, converter->GetStrategy()->Convert(&length, &length));
        EXPECT_EQ(isFullLength ? SQLLEN{10} : SQL_NO_TOTAL, length);
        EXPECT_EQ(std::string(1, '\0'), buffer.Bytes(1));
        EXPECT_TRUE(buffer.GuardsIntact());
    }
}

// An empty value is whole in a buffer that takes its terminator (none for bytes): nothing is cut, whichever
// strategy writes it. A buffer too short for the terminator cuts it.
TEST_F(CellConvertersTest, AnEmptyValueFitsTheRoomOfItsTerminator)
{
    const std::size_t unit = WideUnit();
    const EncodingType wide = velmo_wstring::GetDriverManagerEncoding();
    struct Case
    {
        const char* m_name;
        std::int16_t m_sqlType;
        EncodingType m_encoding;
        std::int16_t m_cType;
        std::size_t m_size;
        CellConversionResult m_result;
    };
    const std::vector<Case> cases = {
        {"narrow text copied", SQL_VARCHAR, ENC_INVALID, SQL_C_CHAR, 1, CELL_CONVERTED},
        {"narrow text copied, no room", SQL_VARCHAR, ENC_INVALID, SQL_C_CHAR, 0, CELL_TRUNCATED},
        {"wide text copied", SQL_WVARCHAR, wide, SQL_C_WCHAR, unit, CELL_CONVERTED},
        {"wide text copied, no room", SQL_WVARCHAR, wide, SQL_C_WCHAR, unit - 1, CELL_TRUNCATED},
        {"narrow text transcoded", SQL_VARCHAR, ENC_INVALID, SQL_C_WCHAR, unit, CELL_CONVERTED},
        {"wide text transcoded", SQL_WVARCHAR, wide, SQL_C_CHAR, 1, CELL_CONVERTED},
        {"bytes", SQL_VARBINARY, ENC_INVALID, SQL_C_BINARY, 0, CELL_CONVERTED},
        {"bytes as hexadecimal text", SQL_VARBINARY, ENC_INVALID, SQL_C_CHAR, 1, CELL_CONVERTED},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        AutoPtr<VariableWidthCellConverter> converter =
            Converter(OneValue(c.m_sqlType, std::string(), c.m_encoding), false);
        GuardedBuffer buffer(c.m_size);
        converter->SetTarget(MakeTarget(c.m_cType, buffer));
        converter->ResetForNewValue();
        SQLLEN length = -99;
        EXPECT_EQ(c.m_result, converter->GetStrategy()->Convert(&length, &length));
        EXPECT_EQ(0, length);
        if (CELL_CONVERTED == c.m_result)
        {
            EXPECT_EQ(std::string(c.m_size, '\0'), buffer.Bytes(c.m_size));
        }
        EXPECT_TRUE(buffer.GuardsIntact());
    }
}

// A result of one text in UTF-8 that shows it whole as the bytes its pieces carry (as the Trino result shows
// text it keeps as it stands), or only in pieces.
class ShownWholeResult : public TestTableResult
{
  public:
    ShownWholeResult(DSI::IConnection* in_connection, const std::string& in_value, bool in_isShown)
        : TestTableResult(in_connection, {{"C", SQL_WVARCHAR, 100000, ENC_UTF8}}, {{in_value}}),
          m_value(in_value), m_isShown(in_isShown)
    {
    }
    bool GetCellBytes(std::uint16_t, const SqlTypeMetadata&, std::string_view& out_bytes) override
    {
        out_bytes = m_value;
        return m_isShown;
    }

  private:
    std::string m_value;
    bool m_isShown;
};

// A text that fits is written whole, transcoded straight by the kernel or copied, any other in pieces: at
// every buffer size from 0 to past the text, bound (whole length) and by SQLGetData in parts, with and
// without SQL_ATTR_MAX_LENGTH, and for ill-formed UTF-8 and surrogate pairs, every call leaves the bytes of
// the whole buffer, the length, the indicator and the outcome as the pieces alone do.
TEST_F(CellConvertersTest, TextShownWholeIsWrittenAsItsPiecesWriteIt)
{
    struct Call
    {
        std::string m_buffer;
        SQLLEN m_length;
        SQLLEN m_indicator;
        CellConversionResult m_result;
        bool operator==(const Call&) const = default;
    };
    const auto read = [this](const std::string& in_value, bool in_isShown, std::int16_t in_cType,
                             std::size_t in_size, bool in_isFullLength, std::uint64_t in_maxLength)
    {
        m_results.push_back(std::make_unique<ShownWholeResult>(m_dsiConnection, in_value, in_isShown));
        TestTableResult* result = m_results.back().get();
        EXPECT_TRUE(result->Move(DSI::DSI_DIR_NEXT, 0));
        AutoPtr<VariableWidthCellConverter> converter = Converter(result, in_isFullLength);
        GuardedBuffer initial(in_size);
        SqlCData* target = MakeTarget(in_cType, initial);
        converter->SetTarget(target);
        converter->ResetForNewValue();
        converter->GetStrategy()->SetMaxLength(in_maxLength);
        std::vector<Call> calls;
        // A bound column takes one call; SQLGetData goes on while the value is cut and the calls move on (the
        // straight path takes only a first call: three show what it leaves for the next).
        for (int call = 0; call < 3; ++call)
        {
            GuardedBuffer buffer(in_size);
            Retarget(target, buffer);
            converter->SetTarget(target);
            Call outcome{std::string(), -99, -99, CELL_CONVERTED};
            outcome.m_result =
                converter->GetStrategy()->ConvertWithinMaxLength(&outcome.m_length, &outcome.m_indicator);
            EXPECT_TRUE(buffer.GuardsIntact());
            outcome.m_buffer = buffer.Bytes(in_size);
            calls.push_back(outcome);
            const bool isEmpty =
                (0 == in_size) || ((SQL_C_WCHAR == in_cType) && (in_size < 2 * WideUnit())) || (1 == in_size);
            if (in_isFullLength || (CELL_TRUNCATED != outcome.m_result) || isEmpty)
                break;
        }
        return calls;
    };
    for (const TestUtils::Utf8EdgeText& text : TestUtils::Utf8EdgeTexts())
    {
        for (const std::int16_t cType : {SQL_C_WCHAR, SQL_C_CHAR})
        {
            // Past the longest text the value can give: a code unit for every byte of UTF-8 at most.
            const std::size_t whole =
                (SQL_C_WCHAR == cType) ? text.m_bytes.size() * WideUnit() : text.m_bytes.size();
            for (const bool isFullLength : {true, false})
            {
                for (const std::uint64_t maxLength : {std::uint64_t{0}, std::uint64_t{7}})
                {
                    for (std::size_t size = 0; size <= whole + 8; ++size)
                    {
                        SCOPED_TRACE(std::string(text.m_name) +
                                     (SQL_C_WCHAR == cType ? ", wide" : ", narrow") +
                                     (isFullLength ? ", bound" : ", in parts") + ", max length " +
                                     std::to_string(maxLength) + ", buffer " + std::to_string(size));
                        const std::vector<Call> pieces =
                            read(text.m_bytes, false, cType, size, isFullLength, maxLength);
                        EXPECT_TRUE(pieces == read(text.m_bytes, true, cType, size, isFullLength, maxLength));
                    }
                    m_results.clear();
                }
            }
        }
    }
    EXPECT_TRUE(States().empty());
}

// A NULL value without an indicator cell is reported to the caller (which posts 22002); with an indicator it
// is SQL_NULL_DATA. Every kind of strategy does the same.
TEST_F(CellConvertersTest, NullValuesWithAndWithoutAnIndicator)
{
    const std::vector<std::pair<std::int16_t, std::int16_t>> pairs = {
        {SQL_VARCHAR, SQL_C_CHAR}, {SQL_VARCHAR, SQL_C_WCHAR}, {SQL_VARBINARY, SQL_C_CHAR}};
    for (const auto& [sqlType, cType] : pairs)
    {
        for (const bool hasIndicator : {true, false})
        {
            SCOPED_TRACE(std::to_string(sqlType) + " as " + std::to_string(cType) +
                         (hasIndicator ? " with an indicator" : " without an indicator"));
            AutoPtr<VariableWidthCellConverter> converter = Converter(OneValue(sqlType, std::nullopt));
            GuardedBuffer buffer(8);
            SqlCData* target = MakeTarget(cType, buffer);
            converter->SetTarget(target);
            converter->ResetForNewValue();
            SQLLEN length = -99;
            SQLLEN indicator = -99;
            const CellConversionResult result =
                converter->GetStrategy()->Convert(&length, hasIndicator ? &indicator : nullptr);
            EXPECT_EQ(hasIndicator ? CELL_CONVERTED : CELL_NULL_WITHOUT_INDICATOR, result);
            EXPECT_EQ(hasIndicator ? SQL_NULL_DATA : -99, indicator);
            EXPECT_TRUE(target->IsNull());
            EXPECT_TRUE(buffer.GuardsIntact());
        }
    }
}

// A wide target in a driver manager's UTF-32 encoding takes whole four-byte units and a four-byte terminator.
TEST_F(CellConvertersTest, UTF32WideTextIsCopiedInWholeUnits)
{
    const EncodingType saved = velmo_wstring::GetDriverManagerEncoding();
    velmo_wstring::SetDriverManagerEncoding(ENC_UTF32_LE);
    {
        const std::string text = "ab" + MIXED_TEXT;
        AutoPtr<VariableWidthCellConverter> converter = Converter(OneValue(SQL_WVARCHAR, text, ENC_UTF32_LE));
        GuardedBuffer buffer(10);
        converter->SetTarget(MakeTarget(SQL_C_WCHAR, buffer));
        EXPECT_EQ(typeid(OutputDataCopyStrategy<4>), typeid(*converter->GetStrategy()));
        converter->ResetForNewValue();
        SQLLEN length = -99;
        EXPECT_EQ(CELL_TRUNCATED, converter->GetStrategy()->Convert(&length, nullptr));
        EXPECT_EQ(std::string("a\0\0\0\0\0\0\0\xFF\xFF", 10), buffer.Bytes(10));
        EXPECT_EQ(SQL_NO_TOTAL, length);
    }
    velmo_wstring::SetDriverManagerEncoding(saved);
}

// The strategy follows the source, the C type and the connection's encodings.
TEST_F(CellConvertersTest, TheStrategyFollowsTheSourceAndTheCType)
{
    enum Kind
    {
        COPY_1,
        COPY_2,
        STREAM,
        BINARY
    };
    struct Case
    {
        std::int16_t m_sqlType;
        EncodingType m_encoding;
        std::int16_t m_cType;
        bool m_isBinaryDefaultEncoding;
        Kind m_kind;
    };
    const std::vector<Case> cases = {
        {SQL_VARCHAR, ENC_INVALID, SQL_C_CHAR, false, COPY_1},
        {SQL_VARCHAR, ENC_US_ASCII, SQL_C_CHAR, false, COPY_1},
        {SQL_VARCHAR, ENC_US_ASCII, SQL_C_WCHAR, false, STREAM},
        {SQL_VARCHAR, ENC_INVALID, SQL_C_WCHAR, false, STREAM},
        {SQL_VARCHAR, ENC_INVALID, SQL_C_DEFAULT, false, COPY_1},
        {SQL_WVARCHAR, ENC_INVALID, SQL_C_WCHAR, false, COPY_2},
        {SQL_WVARCHAR, ENC_INVALID, SQL_C_DEFAULT, false, COPY_2},
        {SQL_WVARCHAR, ENC_INVALID, SQL_C_CHAR, false, STREAM},
        {SQL_VARCHAR, ENC_INVALID, SQL_C_BINARY, false, BINARY},
        {SQL_VARCHAR, ENC_INVALID, SQL_C_BINARY, true, BINARY},
        {SQL_VARCHAR, ENC_UTF16_LE, SQL_C_BINARY, true, STREAM},
        {SQL_WVARCHAR, ENC_INVALID, SQL_C_BINARY, true, BINARY},
        {SQL_WVARCHAR, ENC_UTF8, SQL_C_BINARY, true, STREAM},
        {SQL_VARBINARY, ENC_INVALID, SQL_C_CHAR, false, BINARY},
        {SQL_VARBINARY, ENC_INVALID, SQL_C_DEFAULT, false, BINARY},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.m_sqlType) + " (" + std::to_string(c.m_encoding) + ") as " +
                     std::to_string(c.m_cType) + (c.m_isBinaryDefaultEncoding ? ", data encodings" : ""));
        m_dsiConnection->SetProperty(DSI::DSI_CONN_ENABLE_DEFAULT_ENCODING_FOR_BINARY_CONVERSION,
                                     AutoPtr<AttributeData>(AttributeData::MakeNewUInt32AttrData(
                                         c.m_isBinaryDefaultEncoding ? 1 : 0)));
        AutoPtr<VariableWidthCellConverter> converter =
            Converter(OneValue(c.m_sqlType, std::string("x"), c.m_encoding));
        GuardedBuffer buffer(8);
        converter->SetTarget(MakeTarget(c.m_cType, buffer));
        const OutputDataStrategy& strategy = *converter->GetStrategy();
        switch (c.m_kind)
        {
        case COPY_1:
            EXPECT_EQ(typeid(OutputDataCopyStrategy<1>), typeid(strategy));
            break;
        case COPY_2:
            EXPECT_EQ(typeid(OutputDataCopyStrategy<2>), typeid(strategy));
            break;
        case STREAM:
            EXPECT_EQ(typeid(OutputDataWStreamStrategy), typeid(strategy));
            break;
        case BINARY:
            EXPECT_EQ(typeid(OutputDataAnsiBinaryStrategy), typeid(strategy));
            break;
        }
        EXPECT_NE(SQL_C_DEFAULT, strategy.GetCType());
    }
}

// The driver counts at most 10 bytes for a length and retrieves 4 bytes at a time.
class LengthLimitTest : public OutputPathTest
{
  protected:
    LengthLimitTest() : OutputPathTest({{"DriverProperty.7", "10"}, {"DriverProperty.9", "4"}}) {}
};

// A source that breaks the retrieval rules: NULL after the first piece, or an empty piece while claiming
// more.
class MisbehavingResult : public TestTableResult
{
  public:
    enum Fault
    {
        NULL_LATER,
        EMPTY_WITH_MORE
    };
    MisbehavingResult(DSI::IConnection* in_connection, Fault in_fault)
        : TestTableResult(in_connection, {{"C", SQL_VARCHAR, 100}},
                          {{std::string("abcdefghijklmnopqrstuvwxyz")}}),
          m_fault(in_fault)
    {
    }
    std::int64_t RetrieveData(std::uint16_t in_column, SqlData* io_data, std::int64_t in_offset,
                              std::intptr_t in_maxSize) override
    {
        if (0 == in_offset)
            return TestTableResult::RetrieveData(in_column, io_data, in_offset, in_maxSize);
        if (NULL_LATER == m_fault)
        {
            io_data->SetNull(true);
            return 0;
        }
        io_data->SetLength(0);
        return DSI::DSI_NO_TOTAL;
    }

  private:
    Fault m_fault;
};

// With pieces of four bytes the second piece is asked for early.
TEST_F(LengthLimitTest, ASourceThatBreaksTheRetrievalRulesIsRefused)
{
    for (const MisbehavingResult::Fault fault :
         {MisbehavingResult::NULL_LATER, MisbehavingResult::EMPTY_WITH_MORE})
    {
        for (const std::int16_t cType : {SQL_C_CHAR, SQL_C_WCHAR})
        {
            SCOPED_TRACE(std::to_string(fault) + " as " + std::to_string(cType));
            MisbehavingResult result(m_dsiConnection, fault);
            ASSERT_TRUE(result.Move(DSI::DSI_DIR_NEXT, 0));
            AutoPtr<VariableWidthCellConverter> converter = VariableWidthCellConverter::ForResultColumn(
                m_dsiConnection, m_diagnostics.get(), 1, &result, false);
            GuardedBuffer buffer(8);
            converter->SetTarget(MakeTarget(cType, buffer));
            converter->ResetForNewValue();
            std::string key;
            for (int call = 0; key.empty() && (call < 10); ++call)
            {
                try
                {
                    SQLLEN length = 0;
                    converter->GetStrategy()->Convert(&length, &length);
                }
                catch (const ErrorException& e)
                {
                    key = e.GetMessageKeyOrText().GetAsUTF8();
                }
            }
            EXPECT_EQ("InvalidSrcData", key);
            EXPECT_TRUE(buffer.GuardsIntact());
        }
    }
}

// An output parameter's value is handed over once; a second piece is refused. A result column's holder
// cannot be replaced.
TEST_F(CellConvertersTest, AdaptorsHandTheirValueOverAsTheirSourceAllows)
{
    AutoPtr<SqlTypeMetadata> metadata =
        m_dsiConnection->GetTypeMetadataFactory()->CreateNewSqlTypeMetadata(SQL_VARCHAR);
    AutoPtr<SqlData> value = m_dsiConnection->GetDataFactory()->CreateNewSqlData(metadata.Get());
    const std::string text = "output parameter";
    value->SetLength(static_cast<std::uint32_t>(text.size()));
    std::memcpy(value->GetBuffer(), text.data(), text.size());

    AutoPtr<VariableWidthCellConverter> converter =
        VariableWidthCellConverter::ForOutputParameter(m_dsiConnection, m_diagnostics.get(), 2, value.Get());
    EXPECT_EQ(2, converter->GetNumber());
    GuardedBuffer buffer(7);
    converter->SetTarget(MakeTarget(SQL_C_CHAR, buffer));
    converter->ResetForNewValue();
    SQLLEN length = 0;
    EXPECT_EQ(CELL_TRUNCATED, converter->GetStrategy()->Convert(&length, nullptr));
    EXPECT_EQ(std::string("output\0", 7), buffer.Bytes(7));
    EXPECT_EQ(static_cast<SQLLEN>(text.size()), length);
    EXPECT_TRUE(buffer.GuardsIntact());

    const auto thrownKey = [](const std::function<void()>& in_call)
    {
        try
        {
            in_call();
        }
        catch (const ErrorException& e)
        {
            return e.GetMessageKeyOrText().GetAsUTF8();
        }
        return std::string();
    };
    OutputDataAdaptor& parameter = *converter->GetAdaptor();
    EXPECT_EQ("NoMoreDataToGet", thrownKey([&] { parameter.GetData(0, 10); }));
    parameter.ResetForNewValue();
    EXPECT_EQ(value.Get(), parameter.GetData(5, 1));

    AutoPtr<VariableWidthCellConverter> column = Converter(OneValue(SQL_VARCHAR, std::string("x")));
    EXPECT_EQ("InvalidSrcData", thrownKey([&] { column->GetAdaptor()->ResetSqlData(value.Get()); }));
}

// A bound value whose length the source does not tell is counted only up to the driver's limit for length
// counting; beyond it the length is SQL_NO_TOTAL (never the part counted so far), whether the value is copied
// or transcoded.
TEST_F(LengthLimitTest, LengthsBeyondTheCountingLimitAreUnknown)
{
    struct Case
    {
        std::int16_t m_sqlType;
        std::int16_t m_cType;
        std::string m_value;
        SQLLEN m_length;
    };
    const std::string wide = Encode("abcdefgh", velmo_wstring::GetDriverManagerEncoding());
    const std::vector<Case> cases = {
        {SQL_VARCHAR, SQL_C_CHAR, "abcdefgh", 8},
        {SQL_VARCHAR, SQL_C_CHAR, "abcdefghijklmnopqrstuvwxyz0123456789", SQL_NO_TOTAL},
        {SQL_VARCHAR, SQL_C_WCHAR, "abcdefgh", static_cast<SQLLEN>(wide.size())},
        {SQL_VARCHAR, SQL_C_WCHAR, "abcdefghijklmnopqrstuvwxyz0123456789", SQL_NO_TOTAL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_value + " as " + std::to_string(c.m_cType));
        TestTableResult* result = MakeResult({{"C", c.m_sqlType, 100}}, {{c.m_value}});
        ASSERT_TRUE(result->Move(DSI::DSI_DIR_NEXT, 0));
        AutoPtr<VariableWidthCellConverter> converter = VariableWidthCellConverter::ForResultColumn(
            m_dsiConnection, m_diagnostics.get(), 1, result, true);
        GuardedBuffer buffer(4);
        converter->SetTarget(MakeTarget(c.m_cType, buffer));
        converter->ResetForNewValue();
        SQLLEN length = 0;
        EXPECT_EQ(CELL_TRUNCATED, converter->GetStrategy()->Convert(&length, nullptr));
        EXPECT_EQ(c.m_length, length);
        EXPECT_TRUE(buffer.GuardsIntact());
    }
}

// A fixed-width value is converted whole by the connection's converter, which takes the buffer length of the
// call: a converter targeted with 100 bytes writes at most 8 into the 8-byte buffer of the next row.
TEST_F(CellConvertersTest, FixedWidthValuesTakeTheBufferLengthOfEachCall)
{
    TestTableResult* result = MakeResult({{"N", SQL_INTEGER}}, {{std::string("12345")},
                                                                {std::string("-2147483648")},
                                                                {std::string("1234567")},
                                                                {std::nullopt},
                                                                {std::nullopt}});
    FixedWidthCellConverter converter(m_dsiConnection, result, m_diagnostics.get(), 1);
    GuardedBuffer large(100);
    SqlCData* target = MakeTarget(SQL_C_CHAR, large);
    converter.SetTarget(target);
    EXPECT_EQ(SQL_C_CHAR, converter.GetCType());

    struct Row
    {
        std::size_t m_size;
        bool m_hasIndicator;
        std::string m_bytes;
        // None: the length cell of a NULL value without an indicator is of no meaning.
        std::optional<SQLLEN> m_length;
        CellConversionResult m_result;
        const char* m_state;
    };
    const std::vector<Row> rows = {
        {100, true, std::string("12345\0", 6), 5, CELL_CONVERTED, ""},
        {8, true, std::string(8, '\xFF'), -99, CELL_CONVERTED, "22003"},
        {8, true, std::string("1234567\0", 8), 7, CELL_CONVERTED, ""},
        {8, true, std::string(8, '\xFF'), SQL_NULL_DATA, CELL_CONVERTED, ""},
        {8, false, std::string(8, '\xFF'), std::nullopt, CELL_NULL_WITHOUT_INDICATOR, ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.m_bytes);
        ASSERT_TRUE(result->Move(DSI::DSI_DIR_NEXT, 0));
        GuardedBuffer buffer(row.m_size);
        Retarget(target, buffer);
        SQLLEN length = -99;
        SQLLEN* indicatorCell = row.m_hasIndicator ? &length : nullptr;
        m_diagnostics->Clear();
        try
        {
            EXPECT_EQ(row.m_result, converter.ConvertFixedWidthType(&length, indicatorCell, 3));
            EXPECT_STREQ("", row.m_state);
        }
        catch (const ErrorException& e)
        {
            EXPECT_EQ(std::string(row.m_state), std::string(SQLState(e.GetDiagState()).GetState()));
            EXPECT_EQ(1, e.GetColumnNumber());
            EXPECT_EQ(3, e.GetRowNumber());
        }
        if (row.m_length.has_value())
        {
            EXPECT_EQ(*row.m_length, length);
        }
        EXPECT_EQ(row.m_bytes, buffer.Bytes(row.m_bytes.size()));
        EXPECT_TRUE(buffer.GuardsIntact());
    }
}
} // namespace
} // namespace Velmo::ODBC::CellConvertersTestFile
