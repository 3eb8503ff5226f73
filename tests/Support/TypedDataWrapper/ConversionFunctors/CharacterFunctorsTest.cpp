// Character and binary sources: copies and transcoding into C CHAR and C WCHAR, byte copies into C BINARY,
// hexadecimal text, and character text into value types.

#include "FunctorTestSupport.h"

#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/WideStringConverter.h"
#include "TestUtils/Utf8EdgeTexts.h"

namespace CharacterFunctorsTestFile
{
namespace
{
using namespace FunctorTest;

class CharacterFunctorsTest : public PlatformFixture
{
};

std::string Utf16(const std::u16string& in_text)
{
    return std::string(reinterpret_cast<const char*>(in_text.data()), 2 * in_text.size());
}

TEST_F(CharacterFunctorsTest, SameEncodingCopiesCutToWholeCodeUnits)
{
    const std::string seven = "abcdefg";
    GuardedTarget five(5);
    auto copy1 = CharToCharIdentEncCvtFunctor<1>::Make(MakeInputs(5));
    Outcome outcome = RunInto(copy1, five, seven.data(), 7, 5);
    EXPECT_EQ(7, outcome.m_length);
    EXPECT_EQ("StrRightTrunc", outcome.m_results);
    EXPECT_EQ("abcd", five.Text());
    GuardedTarget eight(8);
    copy1 = CharToCharIdentEncCvtFunctor<1>::Make(MakeInputs(8));
    outcome = RunInto(copy1, eight, seven.data(), 7, 8);
    EXPECT_EQ("", outcome.m_results);
    EXPECT_EQ("abcdefg", eight.Text());
    GuardedTarget none(0);
    EXPECT_EQ(7, RunInto(copy1, none, seven.data(), 7, 8, true).m_length);

    const std::string ten = Utf16(u"abcde");
    GuardedTarget seven2(7);
    auto copy2 = CharToCharIdentEncCvtFunctor<2>::Make(MakeInputs(7));
    outcome = RunInto(copy2, seven2, ten.data(), 10, 7);
    EXPECT_EQ(10, outcome.m_length);
    EXPECT_EQ("StrRightTrunc", outcome.m_results);
    EXPECT_EQ("ab", seven2.WideText());
    // Too short for the terminator: nothing written.
    GuardedTarget one(1);
    copy2 = CharToCharIdentEncCvtFunctor<2>::Make(MakeInputs(1));
    outcome = RunInto(copy2, one, ten.data(), 10, 1);
    EXPECT_EQ("StrRightTrunc", outcome.m_results);
    EXPECT_EQ(0xFF, one.Bytes()[0]);
}

TEST_F(CharacterFunctorsTest, TranscodingReportsTheWholeConvertedLength)
{
    const std::string ascii(3000, 'a');
    SqlToCFunctorInputs inputs = MakeInputs(100);
    inputs.m_sourceEncoding = ENC_UTF8;
    auto transcode = CharToFromWCharCvtFunctor::Make(inputs);
    GuardedTarget target(100);
    Outcome outcome = RunInto(transcode, target, ascii.data(), 3000, 100);
    EXPECT_EQ(6000, outcome.m_length);
    EXPECT_EQ("StrRightTrunc", outcome.m_results);
    EXPECT_EQ(std::string(49, 'a'), target.WideText());
    GuardedTarget none(0);
    outcome = RunInto(transcode, none, ascii.data(), 3000, 100, true);
    EXPECT_EQ(6000, outcome.m_length);
    EXPECT_EQ("", outcome.m_results);
    // The converter is kept for the next value.
    EXPECT_FALSE(transcode.m_streamConverter.IsNull());
}

// SQLGetData's way with a long value: chunks into a small buffer, one after another, give the text of one
// call into a buffer that holds it all, at every buffer size, for narrow and wide targets, with characters
// of one to four bytes.
TEST_F(CharacterFunctorsTest, ChunksOfAValueJoinIntoTheWholeText)
{
    const std::u16string text = u"Grüße, 世界! 𝄞 ok";
    const std::string utf16 = Utf16(text);
    std::string utf8(64, '\0');
    bool truncated = false;
    utf8.resize(static_cast<std::size_t>(Platform::GetPlatform()->GetWStringConverter()->ConvertFromWString(
        text.data(), static_cast<std::int32_t>(text.size()), utf8.data(), 64, ENC_UTF8, truncated)));

    struct Direction
    {
        const std::string* m_source;
        EncodingType m_sourceEncoding;
        EncodingType m_targetEncoding;
        const std::string* m_whole;
        std::int32_t m_unit;
    } directions[] = {{&utf8, ENC_UTF8, ENC_UTF16_LE, &utf16, 2}, {&utf16, ENC_UTF16_LE, ENC_UTF8, &utf8, 1}};
    for (const Direction& d : directions)
    {
        const std::int32_t wholeLength = static_cast<std::int32_t>(d.m_whole->size());
        // From the room of the longest character (four bytes) and a terminator.
        for (std::int32_t capacity = 4 + d.m_unit; capacity <= wholeLength + d.m_unit; ++capacity)
        {
            SqlToCFunctorInputs inputs = MakeInputs(capacity);
            inputs.m_sourceEncoding = d.m_sourceEncoding;
            inputs.m_targetEncoding = d.m_targetEncoding;
            auto transcode = CharToFromWCharCvtFunctor::Make(inputs);
            GuardedTarget first(static_cast<std::size_t>(capacity));
            const Outcome outcome = RunInto(transcode, first, d.m_source->data(),
                                            static_cast<std::int32_t>(d.m_source->size()), capacity);
            std::string joined;
            std::int32_t rest = wholeLength;
            std::int32_t length = outcome.m_length;
            const GuardedTarget* chunk = &first;
            GuardedTarget next(static_cast<std::size_t>(capacity));
            bool more = true;
            while (more)
            {
                EXPECT_EQ(rest, length) << "capacity " << capacity;
                // A chunk ends on a whole character, so it may hold fewer bytes than the buffer.
                const std::int32_t delivered = rest - transcode.m_remainingLength;
                ASSERT_GT(delivered, 0) << "capacity " << capacity;
                joined.append(reinterpret_cast<const char*>(chunk->Bytes()),
                              static_cast<std::size_t>(delivered));
                rest = transcode.m_remainingLength;
                next = GuardedTarget(static_cast<std::size_t>(capacity));
                RecordingListener listener;
                length = capacity;
                more = transcode.ConvertRest(next.Data(), &length, listener);
                EXPECT_TRUE(next.GuardsIntact());
                chunk = &next;
            }
            EXPECT_EQ(*d.m_whole, joined) << "capacity " << capacity;
        }
    }

    // The copy of equal encodings goes on from the bytes it delivered.
    for (std::int32_t capacity = 2; capacity <= 16; ++capacity)
    {
        auto copy1 = CharToCharIdentEncCvtFunctor<1>::Make(MakeInputs(capacity));
        std::string joined;
        std::size_t position = 0;
        while (position < utf8.size())
        {
            GuardedTarget chunk(static_cast<std::size_t>(capacity));
            const Outcome outcome = RunInto(copy1, chunk, utf8.data() + position,
                                            static_cast<std::int32_t>(utf8.size() - position), capacity);
            EXPECT_EQ(static_cast<std::int32_t>(utf8.size() - position), outcome.m_length);
            const std::string part = chunk.Text();
            joined += part;
            position += part.size();
        }
        EXPECT_EQ(utf8, joined);
    }
}

// A text that fits is transcoded straight by the kernel, any other by the stream converter: at every capacity
// from 0 to past the text, for ill-formed input and surrogate pairs, in pairs of encodings with a kernel, the
// straight path leaves the bytes of the whole buffer, the length, the results and the chunks after it exactly
// as the stream converter alone.
TEST_F(CharacterFunctorsTest, TextsThatFitAreTranscodedAsTheStreamConverterDoes)
{
    struct Chunk
    {
        std::string m_bytes;
        std::int32_t m_length;
        std::string m_results;
        std::int32_t m_remaining;
        bool operator==(const Chunk&) const = default;
    };
    // The first call and the next two ConvertRest, each into a fresh guarded buffer (the chunks after those
    // come from the stream converter alone).
    const auto run =
        [](CharToFromWCharCvtFunctor& io_functor, const std::string& in_source, std::int32_t in_capacity)
    {
        std::vector<Chunk> chunks;
        const auto bytesOf = [&](const GuardedTarget& in_target)
        {
            return std::string(reinterpret_cast<const char*>(in_target.Bytes()) - GuardedTarget::GUARD,
                               static_cast<std::size_t>(in_capacity) + 2 * GuardedTarget::GUARD);
        };
        GuardedTarget first(static_cast<std::size_t>(in_capacity));
        const Outcome outcome = RunInto(io_functor, first, in_source.data(),
                                        static_cast<std::int32_t>(in_source.size()), in_capacity);
        chunks.push_back({bytesOf(first), outcome.m_length, outcome.m_results, io_functor.m_remainingLength});
        for (int call = 0; call < 2; ++call)
        {
            GuardedTarget next(static_cast<std::size_t>(in_capacity));
            RecordingListener listener;
            std::int32_t length = in_capacity;
            if (!io_functor.ConvertRest(next.Data(), &length, listener))
                break;
            EXPECT_TRUE(next.GuardsIntact());
            chunks.push_back({bytesOf(next), length, listener.Joined(), io_functor.m_remainingLength});
        }
        return chunks;
    };
    // UTF-8 into every width, and the same bytes read as UTF-16 (lone and reversed surrogates, odd lengths)
    // and as Latin-1, which other columns and C types transcode.
    struct Pair
    {
        EncodingType m_source;
        EncodingType m_target;
        std::int32_t m_unit;
    };
    const Pair pairs[] = {{ENC_UTF8, ENC_UTF16_LE, 2}, {ENC_UTF8, ENC_UTF16_BE, 2},
                          {ENC_UTF8, ENC_UTF32_LE, 4}, {ENC_UTF16_LE, ENC_UTF8, 1},
                          {ENC_UTF16_BE, ENC_UTF8, 1}, {ENC_LATIN1, ENC_UTF16_LE, 2}};
    for (const auto& [sourceEncoding, targetEncoding, unit] : pairs)
    {
        for (const Velmo::TestUtils::Utf8EdgeText& text : Velmo::TestUtils::Utf8EdgeTexts())
        {
            SqlToCFunctorInputs inputs = MakeInputs(0);
            inputs.m_sourceEncoding = sourceEncoding;
            inputs.m_targetEncoding = targetEncoding;
            CharToFromWCharCvtFunctor straight = CharToFromWCharCvtFunctor::Make(inputs);
            ASSERT_NE(nullptr, straight.m_wholeKernel);
            CharToFromWCharCvtFunctor streamed = CharToFromWCharCvtFunctor::Make(inputs);
            streamed.m_wholeKernel = nullptr;
            const std::int32_t whole = run(streamed, text.m_bytes, 0).front().m_length;
            for (std::int32_t capacity = 0; capacity <= whole + 3 * unit; ++capacity)
            {
                SCOPED_TRACE(std::string(text.m_name) + ", encodings " +
                             std::to_string(static_cast<int>(sourceEncoding)) + " to " +
                             std::to_string(static_cast<int>(targetEncoding)) + ", capacity " +
                             std::to_string(capacity));
                EXPECT_TRUE(run(streamed, text.m_bytes, capacity) == run(straight, text.m_bytes, capacity));
            }
            // Only the length asked for.
            GuardedTarget none(0);
            EXPECT_EQ(whole, RunInto(straight, none, text.m_bytes.data(),
                                     static_cast<std::int32_t>(text.m_bytes.size()), 64, true)
                                 .m_length);
        }
    }
}

TEST_F(CharacterFunctorsTest, ByteCopiesAndHexadecimalText)
{
    const std::string bytes("\x0A\xFF", 2);
    const struct
    {
        std::int32_t m_capacity;
        const char* m_text;
        const char* m_results;
    } hex[] = {
        {5, "0AFF", ""}, {4, "0A", "StrRightTrunc"}, {1, "", "StrRightTrunc"}, {0, "", "StrRightTrunc"}};
    for (const auto& c : hex)
    {
        GuardedTarget target(static_cast<std::size_t>(c.m_capacity));
        auto functor = HexTextFunctor::Make(MakeInputs(c.m_capacity));
        const Outcome outcome = RunInto(functor, target, bytes.data(), 2, c.m_capacity);
        EXPECT_EQ(4, outcome.m_length);
        EXPECT_EQ(c.m_results, outcome.m_results);
        if (0 != c.m_capacity)
        {
            EXPECT_EQ(c.m_text, target.Text());
        }
    }
    const struct
    {
        std::int32_t m_capacity;
        const char* m_text;
        const char* m_results;
    } wideHex[] = {
        {10, "0AFF", ""}, {8, "0A", "StrRightTrunc"}, {2, "", "StrRightTrunc"}, {1, "", "StrRightTrunc"}};
    for (const auto& c : wideHex)
    {
        GuardedTarget target(static_cast<std::size_t>(c.m_capacity));
        auto functor = HexWTextFunctor::Make(MakeInputs(c.m_capacity));
        const Outcome outcome = RunInto(functor, target, bytes.data(), 2, c.m_capacity);
        EXPECT_EQ(8, outcome.m_length);
        EXPECT_EQ(c.m_results, outcome.m_results);
        EXPECT_EQ(c.m_text, target.WideText());
    }

    const std::string ten = "0123456789";
    auto copy = ByteCopyFunctor::Make(MakeInputs(4));
    GuardedTarget four(4);
    Outcome outcome = RunInto(copy, four, ten.data(), 10, 4);
    EXPECT_EQ(10, outcome.m_length);
    EXPECT_EQ("StrRightTrunc", outcome.m_results);
    EXPECT_EQ("0123", std::string(reinterpret_cast<const char*>(four.Bytes()), 4));
    // A negative length marks a value already cut short.
    copy = ByteCopyFunctor::Make(MakeInputs(8));
    GuardedTarget eight(8);
    outcome = RunInto(copy, eight, ten.data(), -6, 8);
    EXPECT_EQ(6, outcome.m_length);
    EXPECT_EQ("StrRightTrunc", outcome.m_results);
    GuardedTarget none(0);
    outcome = RunInto(copy, none, ten.data(), 10, 8, true);
    EXPECT_EQ(10, outcome.m_length);
    EXPECT_EQ("", outcome.m_results);
}

TEST_F(CharacterFunctorsTest, WideTextIntoValuesNeedsSingleByteCharacters)
{
    const std::string date = Utf16(u"2024-02-29");
    GuardedTarget target(6);
    auto dateFunctor = SqlToCFunctor<TDW_SQL_WVARCHAR, TDW_C_TYPE_DATE>::Make(MakeInputs(6));
    Outcome outcome = RunInto(dateFunctor, target, date.data(), static_cast<std::int32_t>(date.size()), 6);
    EXPECT_EQ("", outcome.m_results);
    EXPECT_EQ(6, outcome.m_length);
    const SQL_DATE_STRUCT value = target.As<SQL_DATE_STRUCT>();
    EXPECT_EQ(2024, value.year);
    EXPECT_EQ(29, value.day);

    const std::string beyondLatin1 = Utf16(u"12€");
    GuardedTarget slong(4);
    auto longFunctor = SqlToCFunctor<TDW_SQL_WCHAR, TDW_C_SLONG>::Make(MakeInputs(4));
    outcome = RunInto(longFunctor, slong, beyondLatin1.data(), 6, 4);
    EXPECT_EQ("InvalidCharValForCast", outcome.m_results);
    EXPECT_EQ(4, outcome.m_length);
    auto wideDate = SqlToCFunctor<TDW_SQL_WCHAR, TDW_C_TYPE_DATE>::Make(MakeInputs(6));
    outcome = RunInto(wideDate, target, beyondLatin1.data(), 6, 99);
    EXPECT_EQ(6, outcome.m_length);
    GuardedTarget interval(28);
    auto day = SqlToCFunctor<TDW_SQL_WCHAR, TDW_C_INTERVAL_DAY>::Make(MakeInputs(28));
    outcome = RunInto(day, interval, beyondLatin1.data(), 6, 28);
    EXPECT_EQ("InvalidCharValForCast", outcome.m_results);
    EXPECT_TRUE(interval.Untouched());

    // Narrow text into an integer without a buffer: the length and the results only.
    const std::string twelve = "12";
    auto narrowLong = SqlToCFunctor<TDW_SQL_CHAR, TDW_C_SLONG>::Make(MakeInputs(4));
    GuardedTarget none(0);
    outcome = RunInto(narrowLong, none, twelve.data(), 2, 99, true);
    EXPECT_EQ(4, outcome.m_length);
    EXPECT_EQ("", outcome.m_results);
    outcome = RunInto(narrowLong, none, "x", 1, 99, true);
    EXPECT_EQ("InvalidCharValForCast", outcome.m_results);

    // The interval functors keep one parser for all their values.
    const std::string literal = "INTERVAL -'5' DAY";
    auto narrowDay = SqlToCFunctor<TDW_SQL_VARCHAR, TDW_C_INTERVAL_DAY>::Make(MakeInputs(28));
    EXPECT_FALSE(narrowDay.m_parser.HasParser());
    outcome = RunInto(narrowDay, interval, literal.data(), static_cast<std::int32_t>(literal.size()), 28);
    EXPECT_EQ("", outcome.m_results);
    EXPECT_TRUE(narrowDay.m_parser.HasParser());
    EXPECT_EQ(5U, interval.As<SQL_INTERVAL_STRUCT>().intval.day_second.day);
    EXPECT_EQ(1, interval.As<SQL_INTERVAL_STRUCT>().interval_sign);
}
} // namespace
} // namespace CharacterFunctorsTestFile
