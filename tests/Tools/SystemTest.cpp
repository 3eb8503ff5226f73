#include "Tools/System.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>

namespace SystemTestFile
{
using namespace Velmo;

namespace
{
TEST(System, ErrnameTable)
{
    struct Case
    {
        int code;
        const char* name;
    } cases[] = {
        {0, ""},
        {2, "ENOENT"},
        {-2, "ENOENT"},
        {1, "EPERM"},
        {34, "ERANGE"},
        {-34, "ERANGE"},
        {10004, "EINTR"},
        {10035, "EWOULDBLOCK"},
        {10054, "ECONNRESET"},
        {-10054, "ECONNRESET"},
        {10060, "ETIMEDOUT"},
        {10071, "EREMOTE"},
        {10072, "10072"},
        {10090, "10090"},
        {10091, "SYSNOTREADY"},
        {10093, "NOTINITIALIZED"},
        {10094, "10094"},
        {10100, "10100"},
        {10101, "EDISCON"},
        {10112, "EREFUSED"},
        {10113, "Eunknown"},
        {20000, "Eunknown"},
        {9999, "Eunknown"},
        // This platform's own errno numbers above the classic range.
        {ECONNRESET, "ECONNRESET"},
        {EHOSTUNREACH, "EHOSTUNREACH"},
        {ENAMETOOLONG, "ENAMETOOLONG"},
        {EOVERFLOW, "EOVERFLOW"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(errname(c.code), c.name) << c.code;
    EXPECT_STREQ(errname(INT32_MIN), "Eunknown");
}

TEST(System, UuidIsVersion4AndRandom)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i)
    {
        unsigned char uuid[16];
        errno = EILSEQ;
        uuid_generate(uuid);
        EXPECT_EQ(errno, EILSEQ);
        EXPECT_EQ(uuid[6] >> 4, 4);
        EXPECT_EQ(uuid[8] >> 6, 2);
        seen.insert(std::string(reinterpret_cast<char*>(uuid), 16));
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(System, UptimeIsMonotonicSeconds)
{
    const double a = velmo_uptime_seconds();
    const double b = velmo_uptime_seconds();
    EXPECT_GT(a, 0.0);
    EXPECT_GE(b, a);
    EXPECT_LT(b - a, 5.0);
    // Millisecond resolution.
    EXPECT_DOUBLE_EQ(a * 1000.0, static_cast<double>(static_cast<long long>(a * 1000.0 + 0.5)));
}
} // namespace
} // namespace SystemTestFile
