#include "Support/AutoPtr.h"

#include <gtest/gtest.h>

namespace AutoPtrTestFile
{
using namespace Velmo::Support;

namespace
{
struct Tracked
{
    explicit Tracked(int* io_destroyed) : destroyed(io_destroyed) {}
    virtual ~Tracked() { ++*destroyed; }
    int* destroyed;
};

struct Derived : Tracked
{
    using Tracked::Tracked;
};

// A policy of the caller's own: counts the objects it is given and deletes them.
template <class T> struct CountingDeallocator
{
    static inline int calls = 0;
    static void Deallocate(T* in_object)
    {
        ++calls;
        delete in_object;
    }
};

TEST(AutoPtrTest, OwnsAndDeallocates)
{
    int destroyed = 0;
    {
        AutoPtr<Tracked> empty;
        EXPECT_TRUE(empty.IsNull());
        AutoPtr<Tracked> p(new Derived(&destroyed)); // through the virtual destructor
        EXPECT_FALSE(p.IsNull());
        EXPECT_EQ(&destroyed, p->destroyed);
    }
    EXPECT_EQ(1, destroyed);
}

TEST(AutoPtrTest, ConstructionFromAnotherTakesItsPointer)
{
    int destroyed = 0;
    auto* object = new Tracked(&destroyed);
    AutoPtr<Tracked> a(object);
    AutoPtr<Tracked> b(std::move(a));
    EXPECT_TRUE(a.IsNull());
    EXPECT_EQ(object, b.Get());
    AutoPtr<Tracked> c;
    c = std::move(b);
    EXPECT_TRUE(b.IsNull());
    EXPECT_EQ(object, c.Get());
    EXPECT_EQ(0, destroyed);
}

TEST(AutoPtrTest, AttachResetDetachTransfer)
{
    int destroyed = 0;
    auto* first = new Tracked(&destroyed);
    auto* second = new Tracked(&destroyed);
    AutoPtr<Tracked> p(first);

    EXPECT_EQ(first, p.Attach(first)); // the held pointer stays alive
    EXPECT_EQ(0, destroyed);
    EXPECT_EQ(&p, &p.Reset(first));
    EXPECT_EQ(0, destroyed);
    EXPECT_EQ(first, p.Get());

    EXPECT_EQ(second, p.Attach(second));
    EXPECT_EQ(1, destroyed);

    Tracked* detached = p.Detach();
    EXPECT_EQ(second, detached);
    EXPECT_TRUE(p.IsNull());
    EXPECT_EQ(1, destroyed);

    AutoPtr<Tracked> source(detached);
    p.Transfer(std::move(source));
    EXPECT_TRUE(source.IsNull());
    EXPECT_EQ(second, p.Get());

    p.Reset();
    EXPECT_EQ(2, destroyed);
    EXPECT_TRUE(p.IsNull());
}

struct Plain
{
};

struct PlainDerived : Plain
{
};

// A pointer never moves to an AutoPtr that would release it differently, nor to a base without a virtual
// destructor.
static_assert(std::is_constructible_v<AutoPtr<Tracked>, AutoPtr<Derived>&&>);
static_assert(std::is_constructible_v<AutoPtr<const Tracked>, AutoPtr<Tracked>&&>);
static_assert(
    std::is_constructible_v<AutoPtr<Tracked, NonDeleter<Tracked>>, AutoPtr<Derived, NonDeleter<Derived>>&&>);
static_assert(!std::is_constructible_v<AutoPtr<Tracked>, AutoPtr<Tracked, NonDeleter<Tracked>>&&>);
static_assert(!std::is_constructible_v<AutoPtr<Tracked>, AutoPtr<Derived, NonDeleter<Derived>>&&>);
static_assert(!std::is_constructible_v<AutoPtr<Tracked, NonDeleter<Tracked>>, AutoPtr<Tracked>&&>);
static_assert(!std::is_constructible_v<AutoPtr<Tracked>, AutoPtr<Tracked, CountingDeallocator<Tracked>>&&>);
static_assert(!std::is_constructible_v<AutoPtr<Plain>, AutoPtr<PlainDerived>&&>);
static_assert(!std::is_constructible_v<AutoPtr<Derived>, AutoPtr<Tracked>&&>);

TEST(AutoPtrTest, ConversionToBaseKeepsOwnership)
{
    int destroyed = 0;
    auto* object = new Derived(&destroyed);
    AutoPtr<Derived> derived(object);
    AutoPtr<Tracked> base(std::move(derived));
    EXPECT_TRUE(derived.IsNull());
    EXPECT_EQ(object, base.Get());
    AutoPtr<const Tracked> constant(std::move(base));
    EXPECT_TRUE(base.IsNull());
    EXPECT_EQ(0, destroyed);
    constant.Reset();
    EXPECT_EQ(1, destroyed);
}

TEST(AutoPtrTest, DeallocatorPolicies)
{
    int destroyed = 0;
    Tracked onStack(&destroyed);
    {
        AutoPtr<Tracked, NonDeleter<Tracked>> notOwning(&onStack);
    }
    EXPECT_EQ(0, destroyed);
    {
        AutoPtr<Tracked, CountingDeallocator<Tracked>> counted(new Tracked(&destroyed));
        counted.Reset(new Tracked(&destroyed));
        EXPECT_EQ(1, CountingDeallocator<Tracked>::calls);
    }
    EXPECT_EQ(2, CountingDeallocator<Tracked>::calls);
    EXPECT_EQ(2, destroyed);
}
} // namespace
} // namespace AutoPtrTestFile
