#include "Support/ArrayHolder.h"

#include <gtest/gtest.h>

#include <numeric>
#include <utility>

namespace Velmo::Support::ArrayHolderTestFile
{
namespace
{
TEST(ArrayHolderTest, EmptyAndSizedHolders)
{
    ArrayHolder<unsigned char> empty;
    EXPECT_EQ(0u, empty.GetCount());
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(nullptr, empty.Get());

    ArrayHolder<unsigned char> none(0);
    EXPECT_EQ(nullptr, none.Get());

    ArrayHolder<int> sized(4);
    EXPECT_EQ(4u, sized.GetCount());
    ASSERT_NE(nullptr, sized.Get());
}

TEST(ArrayHolderTest, MovingHandsTheArrayOver)
{
    ArrayHolder<int> source(3);
    int* array = source.Get();
    ArrayHolder<int> target(std::move(source));
    EXPECT_EQ(array, target.Get());
    EXPECT_EQ(3u, target.GetCount());
    EXPECT_EQ(nullptr, source.Get());
    EXPECT_EQ(0u, source.GetCount());

    ArrayHolder<int> other(5);
    other = std::move(target);
    EXPECT_EQ(array, other.Get());
    EXPECT_EQ(3u, other.GetCount());
}

TEST(ArrayHolderTest, ResizeKeepsOrDropsContents)
{
    struct Case
    {
        std::uint32_t from;
        std::uint32_t to;
        bool keep;
    };
    for (const Case& c :
         {Case{4, 8, true}, Case{8, 3, true}, Case{4, 6, false}, Case{0, 5, true}, Case{5, 0, true}})
    {
        ArrayHolder<int> holder(c.from);
        std::iota(holder.Get(), holder.Get() + c.from, 100);
        holder.Resize(c.to, c.keep);
        EXPECT_EQ(c.to, holder.GetCount());
        EXPECT_EQ(c.to == 0, holder.Get() == nullptr);
        if (c.keep)
        {
            for (std::uint32_t i = 0; i < std::min(c.from, c.to); ++i)
                EXPECT_EQ(static_cast<int>(100 + i), holder[i]) << c.from << "->" << c.to << " at " << i;
        }
    }
}

TEST(ArrayHolderTest, ResizeToSameCountKeepsTheArray)
{
    ArrayHolder<int> holder(4);
    int* array = holder.Get();
    holder[2] = 42;
    holder.Resize(4);
    EXPECT_EQ(array, holder.Get());
    EXPECT_EQ(42, holder[2]);
}

TEST(ArrayHolderTest, AdoptDetachAndClear)
{
    ArrayHolder<char> holder(new char[6]{'t', 'o', 'k', 'e', 'n', '\0'}, 6);
    EXPECT_STREQ("token", holder.Get());
    char* array = holder.Detach();
    EXPECT_EQ(nullptr, holder.Get());
    EXPECT_EQ(0u, holder.GetCount());
    delete[] array;

    ArrayHolder<char> nothing(nullptr, 9);
    EXPECT_EQ(0u, nothing.GetCount());

    ArrayHolder<char> cleared(3);
    cleared.Clear();
    EXPECT_TRUE(cleared.IsEmpty());
    EXPECT_EQ(nullptr, cleared.Get());
}
} // namespace
} // namespace Velmo::Support::ArrayHolderTestFile
