#include "Support/TypedDataWrapper/ISortKeyGetter.h"

#include "Support/Exceptions/ErrorException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace ISortKeyGetterTestFile
{
using Velmo::Support::ErrorException;
using Velmo::Support::ISortKeyGetter;

namespace
{
using Bytes = std::vector<std::uint8_t>;

Bytes Encode(const Bytes& in_input)
{
    Bytes out(ISortKeyGetter::GetEncodeNullsBufferLength(in_input.data(),
                                                         static_cast<std::uint32_t>(in_input.size())));
    const std::uint32_t n =
        ISortKeyGetter::EncodeNulls(in_input.data(), static_cast<std::uint32_t>(in_input.size()), out.data(),
                                    static_cast<std::uint32_t>(out.size()));
    EXPECT_EQ(out.size(), n);
    out.resize(n);
    return out;
}

Bytes Decode(const Bytes& in_encoded)
{
    Bytes out(ISortKeyGetter::GetDecodeNullsBufferLength(in_encoded.data(),
                                                         static_cast<std::uint32_t>(in_encoded.size())));
    const std::uint8_t dummy = 0;
    const std::uint32_t n = ISortKeyGetter::DecodeNulls(
        in_encoded.data(), static_cast<std::uint32_t>(in_encoded.size()),
        out.empty() ? const_cast<std::uint8_t*>(&dummy) : out.data(), static_cast<std::uint32_t>(out.size()));
    EXPECT_LE(n, out.size());
    out.resize(n);
    return out;
}

// Independent packing: the input's bits, most significant first, seven to a byte under a set top bit, the
// last byte padded with zero bits.
Bytes ReferenceEncode(const Bytes& in_input)
{
    std::vector<int> bits;
    for (std::uint8_t b : in_input)
        for (int i = 7; i >= 0; --i)
            bits.push_back((b >> i) & 1);
    while (bits.size() % 7)
        bits.push_back(0);
    Bytes out;
    for (std::size_t i = 0; i < bits.size(); i += 7)
    {
        std::uint8_t b = 0x80;
        for (int j = 0; j < 7; ++j)
            b = static_cast<std::uint8_t>(b | (bits[i + j] << (6 - j)));
        out.push_back(b);
    }
    return out;
}

int Sign(int in_value)
{
    return (in_value > 0) - (in_value < 0);
}

class PlainGetter : public ISortKeyGetter
{
  public:
    std::uint32_t GetSortKey(const std::uint8_t*, std::uint32_t, std::uint8_t*, std::uint32_t) override
    {
        return 0;
    }
    std::uint32_t GetSortKeyBufferLength(const std::uint8_t*, std::uint32_t) override { return 0; }
};
} // namespace

TEST(ISortKeyGetterTest, KnownEncodings)
{
    struct Case
    {
        Bytes input;
        Bytes encoded;
    };
    const Case cases[] = {
        {{0x00}, {0x80, 0x80}},
        {{0xFF}, {0xFF, 0xC0}},
        {{0x01}, {0x80, 0xC0}},
        {Bytes(7, 0x00), Bytes(8, 0x80)},
        {Bytes(8, 0x00), Bytes(10, 0x80)},
        {Bytes(7, 0xFF), Bytes(8, 0xFF)},
        {{0xAA, 0x55}, {0xD5, 0x95, 0xA0}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.encoded, Encode(c.input));
        EXPECT_EQ(c.encoded, ReferenceEncode(c.input));
        EXPECT_EQ(c.input, Decode(c.encoded));
    }
}

TEST(ISortKeyGetterTest, BufferLengths)
{
    const std::uint8_t b = 0;
    const std::uint32_t encodeCases[][2] = {{1, 2},   {6, 7},   {7, 8},   {8, 10},
                                            {13, 15}, {14, 16}, {15, 18}, {700, 800}};
    for (const auto& c : encodeCases)
        EXPECT_EQ(c[1], ISortKeyGetter::GetEncodeNullsBufferLength(&b, c[0])) << c[0];
    const std::uint32_t decodeCases[][2] = {{2, 1}, {7, 6}, {8, 7}, {10, 8}, {16, 14}, {18, 15}, {800, 700}};
    for (const auto& c : decodeCases)
        EXPECT_EQ(c[1], ISortKeyGetter::GetDecodeNullsBufferLength(&b, c[0])) << c[0];
}

TEST(ISortKeyGetterTest, RoundTripWithoutNulBytes)
{
    std::mt19937 rng(107);
    for (std::size_t length = 1; length <= 64; ++length)
    {
        for (int round = 0; round < 50; ++round)
        {
            Bytes input(length);
            for (auto& byte : input)
                byte = static_cast<std::uint8_t>(rng() % 4 == 0 ? 0 : rng());
            const Bytes encoded = Encode(input);
            EXPECT_EQ(ReferenceEncode(input), encoded);
            for (std::uint8_t e : encoded)
                EXPECT_GE(e, 0x80);
            EXPECT_EQ(input, Decode(encoded));
        }
    }
}

TEST(ISortKeyGetterTest, KeepsByteOrder)
{
    std::mt19937 rng(2107);
    for (int round = 0; round < 5000; ++round)
    {
        const std::size_t length = 1 + rng() % 20;
        Bytes a(length);
        Bytes b(length);
        for (std::size_t i = 0; i < length; ++i)
        {
            a[i] = static_cast<std::uint8_t>(rng() % 3);
            // Often share a prefix, so that the order is decided late.
            b[i] = (rng() % 4) ? a[i] : static_cast<std::uint8_t>(rng() % 3);
        }
        const Bytes ea = Encode(a);
        const Bytes eb = Encode(b);
        EXPECT_EQ(Sign(std::memcmp(a.data(), b.data(), length)),
                  Sign(std::memcmp(ea.data(), eb.data(), ea.size())));
        // As NUL-terminated keys (strcmp), as the binary sort-key getter stores them.
        std::string ka(ea.begin(), ea.end());
        std::string kb(eb.begin(), eb.end());
        EXPECT_EQ(Sign(std::memcmp(a.data(), b.data(), length)), Sign(std::strcmp(ka.c_str(), kb.c_str())));
    }
}

TEST(ISortKeyGetterTest, MalformedPaddingIsRejected)
{
    const Bytes bad = {0x80, 0xA0};
    std::uint8_t out[4];
    try
    {
        ISortKeyGetter::DecodeNulls(bad.data(), 2, out, sizeof out);
        FAIL() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("InvalidArgument", e.GetMessageKeyOrText().GetAsUTF8());
        EXPECT_EQ(63, e.GetDiagState());
        EXPECT_EQ(3, e.GetComponentId());
        EXPECT_EQ(-1, e.GetRowNumber());
        EXPECT_EQ(-1, e.GetColumnNumber());
    }
    EXPECT_EQ((Bytes{0x00}), Decode({0x80, 0x80}));
    EXPECT_EQ((Bytes{0x01}), Decode({0x80, 0xC0}));
    // A full group has no padding to check.
    EXPECT_EQ(Bytes(7, 0x00), Decode(Bytes(8, 0x80)));
}

TEST(ISortKeyGetterTest, BaseOperations)
{
    PlainGetter getter;
    EXPECT_FALSE(getter.GetSortKeyProperty(1));
    std::uint8_t key[2] = {0x80, 0x80};
    std::uint8_t out[2];
    std::uint32_t length = 0;
    try
    {
        getter.RetrieveData(key, 2, out, 2, length);
        FAIL() << "no exception";
    }
    catch (const ErrorException& e)
    {
        EXPECT_EQ("NotImplYet", e.GetMessageKeyOrText().GetAsUTF8());
        EXPECT_EQ(63, e.GetDiagState());
        EXPECT_EQ(3, e.GetComponentId());
    }
}

TEST(ISortKeyGetterDeathTest, FatalPreconditions)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::uint8_t in[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::uint8_t out[16];
    EXPECT_DEATH(ISortKeyGetter::EncodeNulls(in, 8, out, 9),
                 "Assertion Failed: in_nonNullSortKeyBufferLength >= "
                 "ISortKeyGetter::GetEncodeNullsBufferLength\\(in_variableSortKeyBuffer, in_length\\)");
    EXPECT_DEATH(ISortKeyGetter::EncodeNulls(in, 0, out, 16),
                 "Assertion Failed: in_length != 0 && in_nonNullSortKeyBufferLength != 0");
    EXPECT_DEATH(ISortKeyGetter::EncodeNulls(nullptr, 1, out, 16),
                 "Assertion Failed: in_variableSortKeyBuffer");
    EXPECT_DEATH(ISortKeyGetter::EncodeNulls(in, 1, nullptr, 16),
                 "Assertion Failed: out_nonNullSortKeyBuffer");
    const std::uint8_t enc[10] = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
    EXPECT_DEATH(ISortKeyGetter::DecodeNulls(enc, 10, out, 7),
                 "Assertion Failed: in_length >= "
                 "ISortKeyGetter::GetDecodeNullsBufferLength\\(in_nonNullSortKeyBuffer, "
                 "in_nonNullSortKeyBufferLength\\)");
    EXPECT_DEATH(ISortKeyGetter::DecodeNulls(nullptr, 2, out, 7),
                 "Assertion Failed: in_nonNullSortKeyBuffer");
    EXPECT_DEATH(ISortKeyGetter::GetEncodeNullsBufferLength(nullptr, 3),
                 "Assertion Failed: in_variableSortKeyBuffer");
    EXPECT_DEATH(ISortKeyGetter::GetDecodeNullsBufferLength(nullptr, 3),
                 "Assertion Failed: in_nonNullSortKeyBuffer");
}
} // namespace ISortKeyGetterTestFile
