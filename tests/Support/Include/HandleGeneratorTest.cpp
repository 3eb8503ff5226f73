#include "Support/Include/HandleGenerator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace HandleGeneratorTestFile
{
using namespace Velmo::Support;

namespace
{
std::uintptr_t Next(HandleGenerator<void*>& io_generator)
{
    return reinterpret_cast<std::uintptr_t>(io_generator.GenerateHandle());
}

void GiveBack(HandleGenerator<void*>& io_generator, std::uintptr_t in_value)
{
    io_generator.RemoveHandle(reinterpret_cast<void*>(in_value));
}

TEST(HandleGeneratorTest, ValuesGivenBackComeAgainOldestFirstBeforeNewOnes)
{
    HandleGenerator<void*> generator;
    EXPECT_EQ(
        (std::vector<std::uintptr_t>{1, 2, 3, 4}),
        (std::vector<std::uintptr_t>{Next(generator), Next(generator), Next(generator), Next(generator)}));
    GiveBack(generator, 3);
    GiveBack(generator, 2);
    EXPECT_EQ(3u, Next(generator));
    GiveBack(generator, 4);
    EXPECT_EQ(2u, Next(generator));
    EXPECT_EQ(4u, Next(generator));
    EXPECT_EQ(5u, Next(generator));
}

TEST(HandleGeneratorTest, AnExhaustedGeneratorAnswersNullUntilAValueComesBack)
{
    HandleGenerator<void*> generator(3);
    for (std::uintptr_t expected = 1; expected <= 3; ++expected)
        EXPECT_EQ(expected, Next(generator));
    EXPECT_EQ(0u, Next(generator));
    GiveBack(generator, 2);
    EXPECT_EQ(2u, Next(generator));
    EXPECT_EQ(0u, Next(generator));
}

TEST(HandleGeneratorDeathTest, OnlyValuesHandedOutComeBack)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    HandleGenerator<void*> generator;
    Next(generator);
    EXPECT_DEATH(generator.RemoveHandle(nullptr), "Assertion Failed: in_handle");
    EXPECT_DEATH(GiveBack(generator, 2), "Freeing handle 0x2 that was never generated");
}
} // namespace
} // namespace HandleGeneratorTestFile
