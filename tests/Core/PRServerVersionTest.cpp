// The server's version text, and the capability flags the version rule derives from it.

#include "Core/PRServerCapabilities.h"
#include "Core/PRUtils.h"
#include "Support/PlatformAbstraction/Files/FileTestUtils.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>

namespace PRServerVersionTestFile
{
namespace
{
using Velmo::Ravori::Community;
using Velmo::Ravori::Enterprise;
using Velmo::Ravori::Foundation;
using Velmo::Ravori::PRServerCapabilities;
using Velmo::Ravori::PRUtils;
using Velmo::Ravori::ServerEdition;
using Velmo::Support::LOG_INFO;
using Velmo::Support::FileTest::RecordingLogger;

// The outputs before the call, to see that a refused text leaves them alone.
constexpr std::uint32_t UNTOUCHED = 99999;

struct VersionCase
{
    const char* m_text;
    bool m_isOk;
    std::uint32_t m_major;
    std::uint32_t m_minor;
    ServerEdition m_edition; // with Enterprise coming in, as the connect starts
    const char* m_suffix;
    const char* m_logPrefix; // the info line of a refusal
};

const VersionCase VERSION_CASES[] = {
    {"0.141", true, 0, 141, Community, "", nullptr},
    {"0.140", false, UNTOUCHED, UNTOUCHED, Enterprise, "",
     "Specified server version 0.140 is less than the minimum supported server version 0.141."},
    {"0.213-e.12", true, 0, 213, Enterprise, "e", nullptr},
    {"0.213-t", true, 0, 213, Enterprise, "t", nullptr},
    {"0.213-edge", true, 0, 213, Enterprise, "", nullptr},
    {"0.213-SNAPSHOT", true, 0, 213, Enterprise, "", nullptr},
    {"0.213.1-e", true, 0, 213, Enterprise, "e", nullptr},
    {"413", true, 413, 0, Foundation, "", nullptr},
    {"476-e", false, UNTOUCHED, UNTOUCHED, Enterprise, "", "Malformed server version string: 476-e."},
    {"2.1", true, 2, 1, Foundation, "", nullptr},
    {"1.2", true, 1, 2, Community, "", nullptr},
    {"413-e.1", false, UNTOUCHED, UNTOUCHED, Enterprise, "", "Malformed server version string: 413-e.1."},
    {".5", false, UNTOUCHED, UNTOUCHED, Enterprise, "", "Malformed server version string: .5."},
    {"5.", false, UNTOUCHED, UNTOUCHED, Enterprise, "", "Malformed server version string: 5.."},
    {"abc", false, UNTOUCHED, UNTOUCHED, Enterprise, "", "Malformed server version string: abc."},
    {"0.x", false, UNTOUCHED, UNTOUCHED, Enterprise, "", "Malformed server version string: 0.x."},
    {"-1.200", false, UNTOUCHED, UNTOUCHED, Enterprise, "", "Malformed server version string: -1.200."},
    {"99999999999.1", false, UNTOUCHED, UNTOUCHED, Enterprise, "",
     "Malformed server version string: 99999999999.1."},
    {"", false, UNTOUCHED, UNTOUCHED, Enterprise, "", "Malformed server version string. Empty string."},
};

TEST(PRServerVersionTest, VersionTextsGiveMajorMinorEditionAndSuffixOrAreRefused)
{
    for (const VersionCase& row : VERSION_CASES)
    {
        RecordingLogger logger;
        std::uint32_t major = UNTOUCHED;
        std::uint32_t minor = UNTOUCHED;
        ServerEdition edition = Enterprise;
        std::string suffix;
        EXPECT_EQ(row.m_isOk, PRUtils::ParseServerVersion(row.m_text, major, minor, edition, suffix, &logger))
            << row.m_text;
        EXPECT_EQ(row.m_major, major) << row.m_text;
        EXPECT_EQ(row.m_minor, minor) << row.m_text;
        EXPECT_EQ(row.m_edition, edition) << row.m_text;
        EXPECT_EQ(row.m_suffix, suffix) << row.m_text;
        if (nullptr != row.m_logPrefix)
        {
            EXPECT_EQ(1u, logger.Count(LOG_INFO, row.m_logPrefix)) << row.m_text;
        }
    }
}

struct FlagCase
{
    const char* m_version;
    ServerEdition m_incomingEdition;
    bool m_updateDescribedAsRows, m_char, m_decimal, m_integer, m_realNamedFloat, m_inBody, m_real, m_tinyint,
        m_charCastSkipped;
};

// The version rule's thresholds, each on both sides.
const FlagCase FLAG_CASES[] = {
    // version        edition     rows   char   dec    int    float  body   real   tiny   cast
    {"0.141", Enterprise, true, false, false, false, false, false, false, false, false},
    {"0.145", Enterprise, true, false, true, true, false, false, false, false, false},
    {"0.148-e", Enterprise, false, true, true, true, true, false, false, true, false},
    {"0.148", Enterprise, true, false, true, true, false, false, false, true, false},
    {"0.149", Enterprise, true, false, true, true, true, false, false, true, false},
    {"0.152-e", Enterprise, false, true, true, true, false, true, true, true, false},
    {"0.153", Enterprise, true, true, true, true, false, false, true, true, false},
    {"0.155-t", Enterprise, true, true, true, true, false, true, true, true, false},
    {"0.206", Enterprise, true, true, true, true, false, false, true, true, true},
    {"0.206-e", Enterprise, true, true, true, true, false, true, true, true, true},
    {"413", Enterprise, true, true, true, true, false, false, true, true, true},
    {"1.2", Enterprise, true, true, true, true, false, false, true, true, true},
    // A marker that is not an edition keeps the edition that came in.
    {"0.152-edge", Enterprise, false, true, true, true, false, true, true, true, false},
    {"0.152-edge", Community, true, false, true, true, false, false, true, true, false},
};

TEST(PRServerVersionTest, TheVersionRuleSetsEachFlagFromTheParsedVersion)
{
    for (const FlagCase& row : FLAG_CASES)
    {
        std::uint32_t major = 0;
        std::uint32_t minor = 0;
        ServerEdition edition = row.m_incomingEdition;
        std::string suffix;
        ASSERT_TRUE(PRUtils::ParseServerVersion(row.m_version, major, minor, edition, suffix, nullptr))
            << row.m_version;
        std::mutex lock;
        PRServerCapabilities capabilities(&lock);
        capabilities.UpdateFromServerVersion(major, minor, edition);
        const std::string name = std::string(row.m_version) + " edition " + std::to_string(edition);
        EXPECT_EQ(row.m_updateDescribedAsRows, capabilities.IsUpdateDescribedAsRows()) << name;
        EXPECT_EQ(row.m_char, capabilities.IsCharSupported()) << name;
        EXPECT_EQ(row.m_decimal, capabilities.IsDecimalSupported()) << name;
        EXPECT_EQ(row.m_integer, capabilities.IsIntegerSupported()) << name;
        EXPECT_EQ(row.m_realNamedFloat, capabilities.IsRealNamedFloat()) << name;
        EXPECT_EQ(row.m_inBody, capabilities.IsPreparedStatementInBody()) << name;
        EXPECT_EQ(row.m_real, capabilities.IsRealSupported()) << name;
        EXPECT_EQ(row.m_tinyint, capabilities.IsTinyintSmallintSupported()) << name;
        EXPECT_EQ(row.m_charCastSkipped, capabilities.IsCharCastSkipped()) << name;
        // The rule leaves the prepare flags alone.
        EXPECT_TRUE(capabilities.IsPrepareSupported()) << name;
        EXPECT_TRUE(capabilities.IsDescribeInputOutputSupported()) << name;
        EXPECT_FALSE(capabilities.IsPrepareSupportKnown()) << name;
    }
}

TEST(PRServerVersionTest, MarkingPrepareSupportKnownLeavesTheBodyModeToTheVersionRule)
{
    std::mutex lock;
    PRServerCapabilities capabilities(&lock);
    EXPECT_FALSE(capabilities.IsPreparedStatementInBody());
    capabilities.SetPrepareSupportKnown(true);
    EXPECT_TRUE(capabilities.IsPrepareSupportKnown());
    // A stock server would read a prepared statement sent in the body as SQL text.
    EXPECT_FALSE(capabilities.IsPreparedStatementInBody());
    capabilities.UpdateFromServerVersion(0, 152, Enterprise);
    capabilities.SetPrepareSupportKnown(false);
    EXPECT_TRUE(capabilities.IsPreparedStatementInBody());
    EXPECT_FALSE(capabilities.IsPrepareSupportKnown());
}
} // namespace
} // namespace PRServerVersionTestFile
