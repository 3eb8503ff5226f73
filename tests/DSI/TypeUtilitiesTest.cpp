#include "DSI/DSITypeUtilities.h"

#include "DSI/Client/ClientTestSupport.h"
#include "DSI/Client/IResult.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velmo::DSI::TypeUtilitiesTestFile
{
namespace
{
using Support::SqlData;

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const SqlData& in_data)
{
    const auto* begin = static_cast<const std::uint8_t*>(in_data.GetBuffer());
    return Bytes(begin, begin + in_data.GetLength());
}

class DSITypeUtilitiesTest : public ::testing::Test
{
  protected:
    void SetUp() override { Support::Platform::InitializePlatform(false, 0); }
    void TearDown() override { Support::Platform::UninitializePlatform(); }

    // An empty value of the type (UTF-8 or UTF-16LE text), owning its buffer.
    AutoPtr<SqlData> Make(std::int16_t in_sqlType) { return m_maker.Data(in_sqlType); }

    ClientTest::TypeMaker m_maker;
};

TEST(DSITypeUtilitiesHexTest, BytesAndHexTextConvertBothWays)
{
    const Bytes bytes = {0x00, 0xAB, 0x7F};
    std::string text(6, '?');
    DSITypeUtilities::BinaryToHexString(bytes.data(), 3, text.data());
    EXPECT_EQ("00AB7F", text);

    const std::vector<std::pair<std::string, Bytes>> cases = {
        {"0aF1", {0x0A, 0xF1}}, {"00AB7F", {0x00, 0xAB, 0x7F}}, {"", {}}, {"ffFF", {0xFF, 0xFF}}};
    for (const auto& [hex, expected] : cases)
    {
        Bytes out(expected.size() + 1, 0xEE);
        DSITypeUtilities::HexStringToBinary(hex.data(), static_cast<std::uint32_t>(hex.size()), out.data());
        EXPECT_EQ(expected, Bytes(out.begin(), out.end() - 1)) << hex;
        EXPECT_EQ(0xEE, out.back()) << hex;
    }

    const std::vector<std::tuple<std::string, std::string, std::vector<std::string>>> errors = {
        {"0G", "DSIHexToBinaryConversionInvalidCharacterError", {"G"}},
        {"a1 2", "DSIHexToBinaryConversionInvalidCharacterError", {" "}},
        {"0a1", "DSIHexToBinaryConversionOddLengthError", {}},
    };
    for (const auto& [hex, key, params] : errors)
    {
        Bytes out(4);
        const TestUtils::Thrown thrown = TestUtils::Capture(
            [&] {
                DSITypeUtilities::HexStringToBinary(hex.data(), static_cast<std::uint32_t>(hex.size()),
                                                    out.data());
            });
        EXPECT_EQ(key, thrown.key) << hex;
        EXPECT_EQ(params, thrown.params) << hex;
    }
}

TEST_F(DSITypeUtilitiesTest, BinaryPiecesFollowOffsetAndMaximum)
{
    const Bytes value = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    struct Case
    {
        std::intptr_t m_offset;
        std::intptr_t m_maxSize;
        Bytes m_piece;
        bool m_hasMore;
    };
    const std::vector<Case> cases = {
        {0, RETRIEVE_ALL_DATA, value, false}, {0, 4, {0, 1, 2, 3}, true}, {8, 4, {8, 9}, false},
        {6, 4, {6, 7, 8, 9}, false},          {10, 4, {}, false},         {3, 0, {}, true},
    };
    for (const Case& c : cases)
    {
        AutoPtr<SqlData> data = Make(SQL_VARBINARY);
        EXPECT_EQ(c.m_hasMore, DSITypeUtilities::OutputVarBinaryData(value.data(), 10, data.Get(), c.m_offset,
                                                                     c.m_maxSize));
        EXPECT_FALSE(data->IsNull());
        EXPECT_EQ(c.m_piece, BytesOf(*data)) << c.m_offset << " " << c.m_maxSize;
    }

    AutoPtr<SqlData> data = Make(SQL_VARBINARY);
    EXPECT_FALSE(DSITypeUtilities::OutputVarBinaryData(nullptr, 0, data.Get(), 0, RETRIEVE_ALL_DATA));
    EXPECT_TRUE(data->IsNull());

    AutoPtr<SqlData> text = Make(SQL_VARCHAR);
    EXPECT_TRUE(DSITypeUtilities::OutputVarCharStringData("abcdef", text.Get(), 2, 3));
    EXPECT_EQ((Bytes{'c', 'd', 'e'}), BytesOf(*text));
}

TEST_F(DSITypeUtilitiesTest, SameEncodingPiecesEndOnACodeUnit)
{
    const std::u16string value = u"abcde"; // 10 bytes
    const struct
    {
        std::intptr_t m_offset;
        std::size_t m_length;
        bool m_hasMore;
    } cases[] = {{0, 4, true}, {4, 4, true}, {8, 2, false}, {1, 5, true}, {3, 5, true}};
    for (const auto& c : cases)
    {
        AutoPtr<SqlData> data = Make(SQL_WVARCHAR);
        EXPECT_EQ(c.m_hasMore, DSITypeUtilities::OutputConvertedStringData(
                                   value.data(), 10, Support::ENC_UTF16_LE, data.Get(), c.m_offset, 5));
        const auto* source = reinterpret_cast<const std::uint8_t*>(value.data()) + c.m_offset;
        EXPECT_EQ(Bytes(source, source + c.m_length), BytesOf(*data)) << c.m_offset;
    }

    AutoPtr<SqlData> data = Make(SQL_WVARCHAR);
    const velmo_wstring null;
    EXPECT_FALSE(DSITypeUtilities::OutputWVarCharStringData(&null, data.Get(), 0, RETRIEVE_ALL_DATA));
    EXPECT_TRUE(data->IsNull());
    data->SetNull(false);
    EXPECT_FALSE(DSITypeUtilities::OutputWVarCharStringData(nullptr, data.Get(), 0, RETRIEVE_ALL_DATA));
    EXPECT_TRUE(data->IsNull());
}

TEST_F(DSITypeUtilitiesTest, ConvertedTextReadInPiecesJoinsToTheWhole)
{
    // Characters of one to four bytes in UTF-8.
    const velmo_wstring value(u"\u00e9\u20acx\U0001F600z");
    const std::string whole = value.GetAsUTF8();

    AutoPtr<SqlData> all = Make(SQL_VARCHAR);
    EXPECT_FALSE(DSITypeUtilities::OutputWVarCharStringData(&value, all.Get(), 0, RETRIEVE_ALL_DATA));
    EXPECT_EQ(Bytes(whole.begin(), whole.end()), BytesOf(*all));

    // From byte 1 the text starts inside its first character.
    AutoPtr<SqlData> tail = Make(SQL_VARCHAR);
    EXPECT_FALSE(DSITypeUtilities::OutputWVarCharStringData(&value, tail.Get(), 1, RETRIEVE_ALL_DATA));
    EXPECT_EQ(Bytes(whole.begin() + 1, whole.end()), BytesOf(*tail));

    // Read piece by piece, each call moving on, the text joins to the whole, also when a piece is shorter
    // than a character.
    const auto* units = reinterpret_cast<const std::uint8_t*>(value.GetConstBuffer());
    const Bytes utf16(units, units + 2 * value.GetLength());
    const Bytes utf8(whole.begin(), whole.end());
    struct Case
    {
        const Bytes& m_source;
        Support::EncodingType m_sourceEncoding;
        std::int16_t m_targetType;
        const Bytes& m_expected;
        std::intptr_t m_step;
    };
    for (const Case& c : {Case{utf16, Support::ENC_UTF16_LE, SQL_VARCHAR, utf8, 1},
                          Case{utf8, Support::ENC_UTF8, SQL_WVARCHAR, utf16, 2}})
    {
        for (std::intptr_t pieceSize = c.m_step; pieceSize <= 12; pieceSize += c.m_step)
        {
            SCOPED_TRACE(pieceSize);
            Bytes joined;
            bool hasMore = true;
            for (int guard = 0; hasMore && (guard < 40); ++guard)
            {
                AutoPtr<SqlData> piece = Make(c.m_targetType);
                hasMore = DSITypeUtilities::OutputConvertedStringData(
                    c.m_source.data(), static_cast<std::uint32_t>(c.m_source.size()), c.m_sourceEncoding,
                    piece.Get(), static_cast<std::intptr_t>(joined.size()), pieceSize);
                const Bytes bytes = BytesOf(*piece);
                EXPECT_LE(bytes.size(), static_cast<std::size_t>(pieceSize));
                EXPECT_TRUE(!hasMore || !bytes.empty()) << joined.size();
                joined.insert(joined.end(), bytes.begin(), bytes.end());
            }
            EXPECT_FALSE(hasMore);
            EXPECT_EQ(c.m_expected, joined);
        }
    }

    // The whole text at once from UTF-8 into UTF-16.
    AutoPtr<SqlData> wide = Make(SQL_WVARCHAR);
    EXPECT_FALSE(
        DSITypeUtilities::OutputConvertedStringData(utf8.data(), static_cast<std::uint32_t>(utf8.size()),
                                                    Support::ENC_UTF8, wide.Get(), 0, RETRIEVE_ALL_DATA));
    EXPECT_EQ(utf16, BytesOf(*wide));
}
} // namespace
} // namespace Velmo::DSI::TypeUtilitiesTestFile
