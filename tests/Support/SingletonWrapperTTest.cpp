#include "Support/SingletonWrapperT.h"

#include <gtest/gtest.h>

namespace SingletonWrapperTTestFile
{
using namespace Velmo::Support;

namespace
{
struct Service
{
    static inline int destroyed = 0;
    explicit Service(int in_id = 0) : id(in_id) {}
    virtual ~Service() { ++destroyed; }
    int id;
};

struct NeverInstalled
{
};

TEST(SingletonWrapperTDeathTest, GetInstanceBeforeSetInstanceIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(SingletonWrapperT<NeverInstalled>::GetInstance(), "Assertion Failed: s_instance");
}

TEST(SingletonWrapperTDeathTest, NullArgumentsAreFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(SingletonWrapperT<Service>::SetInstance(static_cast<Service*>(nullptr)),
                 "Assertion Failed: in_instance");
    EXPECT_DEATH(SingletonWrapperT<Service>::SetInstance(AutoPtr<Service>()),
                 "Assertion Failed: !in_instance\\.IsNull\\(\\)");
}

TEST(SingletonWrapperTTest, InstallingASecondInstanceDestroysTheFirst)
{
    Service::destroyed = 0;
    auto* first = new Service(1);
    SingletonWrapperT<Service>::SetInstance(first);
    EXPECT_EQ(first, SingletonWrapperT<Service>::GetInstance());

    SingletonWrapperT<Service>::SetInstance(first); // the same object again: kept
    EXPECT_EQ(0, Service::destroyed);

    SingletonWrapperT<Service>::SetInstance(AutoPtr<Service>(new Service(2)));
    EXPECT_EQ(1, Service::destroyed);
    EXPECT_EQ(2, SingletonWrapperT<Service>::GetInstance()->id);

    auto* third = new Service(3);
    SingletonWrapperT<Service>::SetInstance(third);
    EXPECT_EQ(2, Service::destroyed);
    EXPECT_EQ(third, SingletonWrapperT<Service>::GetInstance());

    SingletonWrapperT<Service>::DeleteInstance();
    EXPECT_EQ(3, Service::destroyed);
    EXPECT_FALSE(SingletonWrapperT<Service>::HasInstance());

    auto* detached = new Service(4);
    SingletonWrapperT<Service>::SetInstance(detached);
    EXPECT_EQ(detached, SingletonWrapperT<Service>::DetachInstance());
    EXPECT_FALSE(SingletonWrapperT<Service>::HasInstance());
    delete detached;
}
} // namespace
} // namespace SingletonWrapperTTestFile
