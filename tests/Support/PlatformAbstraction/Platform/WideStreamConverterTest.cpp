#include "PlatformTestUtils.h"

#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/IWideStreamConverter.h"
#include "Support/PlatformAbstraction/VeconvStreamConverter.h"
#include "Support/PlatformAbstraction/WStringTestUtils.h"
#include "Support/PlatformAbstraction/WideStreamBlitter.h"
#include "Support/PlatformAbstraction/WideStreamConverter.h"
#include "Support/PlatformAbstraction/WideStreamConverterFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace WideStreamConverterTestFile
{
using namespace Velmo::Support;
using namespace Velmo::Support::Test;

namespace
{
using Bytes_t = std::vector<unsigned char>;

enum class Kind
{
    Blitter,
    Kernel,
    Icu
};

std::unique_ptr<IWideStreamConverter> Make(Kind in_kind, EncodingType in_source, EncodingType in_target,
                                           bool in_nul)
{
    WideStreamConverterFactory factory(Kind::Icu != in_kind);
    std::unique_ptr<IWideStreamConverter> converter(factory.CreateConverter(in_source, in_target, in_nul));
    switch (in_kind)
    {
    case Kind::Blitter:
        EXPECT_NE(nullptr, dynamic_cast<WideStreamBlitter*>(converter.get()));
        break;
    case Kind::Kernel:
        EXPECT_NE(nullptr, dynamic_cast<VeconvStreamConverter*>(converter.get()));
        break;
    case Kind::Icu:
        EXPECT_NE(nullptr, dynamic_cast<WideStreamConverter*>(converter.get()));
        break;
    }
    return converter;
}

// Feeds the source in the given pieces and drains every target of in_targetSize bytes; returns the bytes of
// all targets in order. Checks that NUL-terminated targets end with a terminator and that nothing is
// written past a target.
Bytes_t Stream(IWideStreamConverter& io_converter, const Bytes_t& in_source,
               const std::vector<std::size_t>& in_pieces, std::int32_t in_targetSize, bool in_nul,
               std::uint8_t in_unit)
{
    Bytes_t output;
    std::size_t offset = 0;
    Bytes_t target(static_cast<std::size_t>(in_targetSize) + 8, 0xEE);
    io_converter.SetTargetBuffer(target.data(), in_targetSize);
    auto collect = [&](std::int32_t in_written)
    {
        EXPECT_LE(0, in_written);
        output.insert(output.end(), target.begin(), target.begin() + in_written);
        if (in_nul)
        {
            for (std::uint8_t i = 0; i < in_unit; ++i)
                EXPECT_EQ(0, target[static_cast<std::size_t>(in_written) + i]) << "terminator";
        }
        for (std::size_t i = static_cast<std::size_t>(in_targetSize); i < target.size(); ++i)
            EXPECT_EQ(0xEE, target[i]) << "written past the target";
        std::fill(target.begin(), target.end(), 0xEE);
        io_converter.SetTargetBuffer(target.data(), in_targetSize);
    };

    for (std::size_t p = 0; p < in_pieces.size(); ++p)
    {
        const bool last = (p + 1 == in_pieces.size());
        io_converter.SetSourceBuffer(in_source.data() + offset, static_cast<std::int32_t>(in_pieces[p]));
        offset += in_pieces[p];
        for (int guard = 0; guard < 10000; ++guard)
        {
            const std::int32_t written = io_converter.Convert(last);
            if (-1 == written)
                break; // source used up, more expected; the same target goes on
            collect(written);
            if (!io_converter.HasMoreToConvert())
                break;
        }
        if (!last)
            continue;
    }
    return output;
}

struct StreamCase
{
    const char* name;
    Kind kind;
    EncodingType source;
    EncodingType target;
};

const StreamCase STREAM_CASES[] = {
    {"blit UTF-8", Kind::Blitter, ENC_UTF8, ENC_UTF8},
    {"kernel UTF-8 to UTF-16LE", Kind::Kernel, ENC_UTF8, ENC_UTF16_LE},
    {"kernel UTF-16LE to UTF-8", Kind::Kernel, ENC_UTF16_LE, ENC_UTF8},
    {"kernel UTF-8 to UTF-32BE", Kind::Kernel, ENC_UTF8, ENC_UTF32_BE},
    {"icu UTF-8 to UTF-16LE", Kind::Icu, ENC_UTF8, ENC_UTF16_LE},
    {"icu UTF-16LE to UTF-8", Kind::Icu, ENC_UTF16_LE, ENC_UTF8},
    {"icu UTF-8 to EUC-JP", Kind::Icu, ENC_UTF8, ENC_EUC_JP},
    {"icu UTF-32LE to UTF-8", Kind::Icu, ENC_UTF32_LE, ENC_UTF8},
    // Stateful: escape sequences switch character sets, and the end of the text switches back.
    {"icu UTF-8 to ISO-2022-JP", Kind::Icu, ENC_UTF8, ENC_ISO_2022_LOCALE_JA_VERSION_0},
};
} // namespace

// Any split of the source and any target size give the one-shot conversion, characters whole.
TEST(WideStreamConverterTest, SplitsAnywhereGiveTheWholeText)
{
    const std::u16string text = u"a\u00E9\u20AC\U0001F600 \u4E2D\u6587 end\U0001F4A9\u00DF";
    std::mt19937 random(12345);
    for (const StreamCase& c : STREAM_CASES)
    {
        const Bytes_t source = IcuEncode(text, c.source);
        const Bytes_t expected = IcuEncode(text, c.target);
        const std::uint8_t unit = EncodingInfo::GetNumBytesInCodeUnit(c.target);
        const std::int32_t minTarget = EncodingInfo::GetMaxBytesInCodePoint(c.target);
        for (bool nul : {false, true})
        {
            std::unique_ptr<IWideStreamConverter> converter = Make(c.kind, c.source, c.target, nul);
            for (int round = 0; round < 40; ++round)
            {
                std::vector<std::size_t> pieces;
                std::size_t left = source.size();
                while (left > 0)
                {
                    const std::size_t piece = std::min<std::size_t>(left, 1 + random() % 7);
                    pieces.push_back(piece);
                    left -= piece;
                }
                // A NUL-terminated ICU or kernel target must be able to hold a whole character and the
                // terminator.
                const std::int32_t targetSize =
                    (nul && (Kind::Blitter != c.kind))
                        ? (minTarget + unit + static_cast<std::int32_t>(random() % 9))
                        : (nul ? unit + 1 + static_cast<std::int32_t>(random() % 9)
                               : 1 + static_cast<std::int32_t>(random() % 9));
                SCOPED_TRACE(::testing::Message() << c.name << (nul ? " NUL" : "") << " round " << round
                                                  << " target " << targetSize);
                converter->Reset();
                EXPECT_EQ(expected, Stream(*converter, source, pieces, targetSize, nul, unit));
            }
        }
    }
}

// A character split between two source buffers: held back while more source may come, then whole.
TEST(WideStreamConverterTest, CharacterSplitAcrossSourceBuffers)
{
    const unsigned char first[] = {'x', 0xC3};
    const unsigned char second[] = {0xA9, 'y'};
    for (Kind kind : {Kind::Kernel, Kind::Icu})
    {
        SCOPED_TRACE(Kind::Kernel == kind ? "kernel" : "icu");
        std::unique_ptr<IWideStreamConverter> converter = Make(kind, ENC_UTF8, ENC_UTF16_LE, false);
        char16_t target[8] = {};
        converter->SetTargetBuffer(target, sizeof(target));
        converter->SetSourceBuffer(first, 2);
        EXPECT_EQ(-1, converter->Convert(false));
        converter->SetSourceBuffer(second, 2);
        EXPECT_EQ(6, converter->Convert(true));
        EXPECT_EQ(std::u16string(u"x\u00E9y"), std::u16string(target, 3));
        EXPECT_FALSE(converter->HasMoreToConvert());

        // When the first piece was said to be final, the lone lead byte becomes U+FFFD.
        converter->Reset();
        char16_t again[8] = {};
        converter->SetTargetBuffer(again, sizeof(again));
        converter->SetSourceBuffer(first, 2);
        EXPECT_EQ(4, converter->Convert(true));
        EXPECT_EQ(std::u16string(u"x\uFFFD"), std::u16string(again, 2));
    }
}

// Two source pieces, split at every byte, the second one final, give the one-shot text. A character cut at
// the split waits for the second piece, also when that piece goes on well past the bytes completing it.
TEST(WideStreamConverterTest, EverySplitIntoTwoPiecesGivesTheWholeText)
{
    const std::u16string text = u"x\u00E9AAAA\u20ACz\U0001F600\u00DF!";
    const struct
    {
        EncodingType source;
        EncodingType target;
    } pairs[] = {{ENC_UTF8, ENC_UTF16_LE},
                 {ENC_UTF16_LE, ENC_UTF8},
                 {ENC_UTF8, ENC_UTF32_LE},
                 {ENC_UTF16_BE, ENC_UTF8}};
    for (Kind kind : {Kind::Kernel, Kind::Icu})
    {
        for (const auto& pair : pairs)
        {
            const Bytes_t source = IcuEncode(text, pair.source);
            const Bytes_t expected = IcuEncode(text, pair.target);
            const std::uint8_t unit = EncodingInfo::GetNumBytesInCodeUnit(pair.target);
            for (bool nul : {false, true})
            {
                std::unique_ptr<IWideStreamConverter> converter = Make(kind, pair.source, pair.target, nul);
                for (std::size_t split = 0; split <= source.size(); ++split)
                {
                    SCOPED_TRACE(::testing::Message()
                                 << (Kind::Kernel == kind ? "kernel " : "icu ") << pair.source << " to "
                                 << pair.target << (nul ? " NUL" : "") << " split " << split);
                    converter->Reset();
                    EXPECT_EQ(expected, Stream(*converter, source, {split, source.size() - split},
                                               static_cast<std::int32_t>(expected.size()) + 8, nul, unit));
                }
            }
        }
    }
}

// A UTF-16 source that ends with an odd byte: the kernels drop the byte, ICU substitutes it; either way the
// conversion ends, also when the source came in two pieces split inside a unit.
TEST(WideStreamConverterTest, OddLastByteOfUtf16Source)
{
    const unsigned char littleEndian[] = {'x', 0x00, 'y', 0x00, 'z'};
    const unsigned char bigEndian[] = {0x00, 'x', 0x00, 'y', 0x00};
    const struct
    {
        Kind kind;
        EncodingType source;
        const unsigned char* bytes;
        const char* expected;
    } cases[] = {
        {Kind::Kernel, ENC_UTF16_LE, littleEndian, "xy"},
        {Kind::Kernel, ENC_UTF16_BE, bigEndian, "xy"},
        {Kind::Icu, ENC_UTF16_LE, littleEndian, "xy\xEF\xBF\xBD"},
        {Kind::Icu, ENC_UTF16_BE, bigEndian, "xy\xEF\xBF\xBD"},
    };
    for (const auto& c : cases)
    {
        const Bytes_t expected = Bytes(std::string(c.expected));
        for (bool nul : {false, true})
        {
            std::unique_ptr<IWideStreamConverter> converter = Make(c.kind, c.source, ENC_UTF8, nul);
            for (std::size_t split : {std::size_t{5}, std::size_t{1}, std::size_t{3}})
            {
                SCOPED_TRACE(::testing::Message() << (Kind::Kernel == c.kind ? "kernel " : "icu ") << c.source
                                                  << (nul ? " NUL" : "") << " split " << split);
                converter->Reset();
                EXPECT_EQ(expected, Stream(*converter, Bytes(c.bytes, 5), {split, 5 - split}, 16, nul, 1));
                EXPECT_FALSE(converter->HasMoreToConvert());
            }
        }
    }
}

TEST(WideStreamConverterTest, BlitterSplitsCharacters)
{
    const unsigned char source[] = {0x61, 0xC3, 0xA9};
    std::unique_ptr<IWideStreamConverter> converter = Make(Kind::Blitter, ENC_UTF8, ENC_UTF8, false);
    unsigned char target[2];
    converter->SetSourceBuffer(source, 3);
    converter->SetTargetBuffer(target, 2);
    EXPECT_EQ(2, converter->Convert(true));
    EXPECT_EQ((Bytes_t{0x61, 0xC3}), Bytes(target, 2));
    EXPECT_TRUE(converter->HasMoreToConvert());
    converter->SetTargetBuffer(target, 2);
    EXPECT_EQ(1, converter->Convert(true));
    EXPECT_EQ(0xA9, target[0]);
    EXPECT_FALSE(converter->HasMoreToConvert());
}

// The UTF-8 bytes 61 C3 A9 into UTF-16LE: 3-byte targets without terminator split the character's code
// unit; 4-byte NUL-terminated targets carry whole characters.
TEST(WideStreamConverterTest, KernelTargetsWithAndWithoutTerminator)
{
    const unsigned char source[] = {0x61, 0xC3, 0xA9};
    for (Kind kind : {Kind::Kernel, Kind::Icu})
    {
        SCOPED_TRACE(Kind::Kernel == kind ? "kernel" : "icu");
        std::unique_ptr<IWideStreamConverter> plain = Make(kind, ENC_UTF8, ENC_UTF16_LE, false);
        unsigned char target[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        plain->SetSourceBuffer(source, 3);
        plain->SetTargetBuffer(target, 3);
        EXPECT_EQ(3, plain->Convert(true));
        EXPECT_EQ((Bytes_t{0x61, 0x00, 0xE9, 0xEE}), Bytes(target, 4));
        EXPECT_TRUE(plain->HasMoreToConvert());
        plain->SetTargetBuffer(target, 3);
        EXPECT_EQ(1, plain->Convert(true));
        EXPECT_EQ(0x00, target[0]);
        EXPECT_FALSE(plain->HasMoreToConvert());

        std::unique_ptr<IWideStreamConverter> nul = Make(kind, ENC_UTF8, ENC_UTF16_LE, true);
        nul->SetSourceBuffer(source, 3);
        nul->SetTargetBuffer(target, 4);
        EXPECT_EQ(2, nul->Convert(true));
        EXPECT_EQ((Bytes_t{0x61, 0x00, 0x00, 0x00}), Bytes(target, 4));
        EXPECT_TRUE(nul->HasMoreToConvert());
        nul->SetTargetBuffer(target, 4);
        EXPECT_EQ(2, nul->Convert(true));
        EXPECT_EQ((Bytes_t{0xE9, 0x00, 0x00, 0x00}), Bytes(target, 4));
        EXPECT_FALSE(nul->HasMoreToConvert());

        // A NUL-terminated target shorter than one code unit takes nothing.
        nul->Reset();
        nul->SetSourceBuffer(source, 3);
        unsigned char tiny[1] = {0xEE};
        nul->SetTargetBuffer(tiny, 1);
        EXPECT_EQ(0, nul->Convert(true));
        EXPECT_EQ(0xEE, tiny[0]);
        EXPECT_TRUE(nul->HasMoreToConvert());
    }
}

TEST(WideStreamConverterTest, ConvertProtocol)
{
    const char source[] = "fits";
    for (Kind kind : {Kind::Blitter, Kind::Kernel, Kind::Icu})
    {
        const EncodingType target = (Kind::Blitter == kind) ? ENC_UTF8 : ENC_UTF16_LE;
        std::unique_ptr<IWideStreamConverter> converter = Make(kind, ENC_UTF8, target, false);
        unsigned char out[32];
        converter->SetTargetBuffer(out, sizeof(out));
        converter->SetSourceBuffer(source, VELMO_NTS);
        EXPECT_EQ(-1, converter->Convert(false));
        EXPECT_EQ(4 * EncodingInfo::GetNumBytesInCodeUnit(target), converter->Convert(true));
        EXPECT_TRUE(converter->ConvertsBetween(ENC_UTF8, target));
        EXPECT_FALSE(converter->ConvertsBetween(target, ENC_LATIN1));
    }
}

TEST(WideStreamConverterTest, FactoryChoosesTheConverter)
{
    WideStreamConverterFactory factory;
    auto kindOf = [&](EncodingType in_source, EncodingType in_target)
    {
        std::unique_ptr<IWideStreamConverter> converter(factory.CreateConverter(in_source, in_target, false));
        if (dynamic_cast<WideStreamBlitter*>(converter.get()))
            return Kind::Blitter;
        if (dynamic_cast<VeconvStreamConverter*>(converter.get()))
            return Kind::Kernel;
        EXPECT_NE(nullptr, dynamic_cast<WideStreamConverter*>(converter.get()));
        return Kind::Icu;
    };
    EXPECT_EQ(Kind::Blitter, kindOf(ENC_US_ASCII, ENC_UTF8));
    EXPECT_EQ(Kind::Blitter, kindOf(ENC_US_ASCII, ENC_LATIN1));
    EXPECT_EQ(Kind::Blitter, kindOf(ENC_SJIS, ENC_SJIS));
    EXPECT_EQ(Kind::Icu, kindOf(ENC_US_ASCII, ENC_UTF16_LE));
    EXPECT_EQ(Kind::Kernel, kindOf(ENC_UTF8, ENC_UTF16_LE));
    EXPECT_EQ(Kind::Kernel, kindOf(ENC_IBM_5348, ENC_UTF8));
    EXPECT_EQ(Kind::Icu, kindOf(ENC_SJIS, ENC_UTF8));
    factory.SetUseFastKernels(false);
    EXPECT_EQ(Kind::Icu, kindOf(ENC_UTF8, ENC_UTF16_LE));
    EXPECT_EQ(Kind::Blitter, kindOf(ENC_US_ASCII, ENC_UTF8));

    // The platform's factory allows the kernels.
    ScopedPlatform platform;
    EXPECT_TRUE(platform->GetStreamConverterFactory()->GetUseFastKernels());
}

TEST(WideStreamConverterDeathTest, BufferChecks)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WideStreamBlitter blitter(ENC_UTF8, ENC_UTF8, false);
    EXPECT_DEATH(blitter.SetSourceBuffer(nullptr, 3), "in_buffer \\|\\| !in_length");
    char buffer[4];
    EXPECT_DEATH(blitter.SetTargetBuffer(buffer, -8), "0 <= in_length");
}
} // namespace WideStreamConverterTestFile
