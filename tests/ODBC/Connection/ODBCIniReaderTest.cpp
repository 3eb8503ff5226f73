// The sections of odbc.ini and odbcinst.ini as the installer library reads them.

#include "ConnectionTestSupport.h"

#include "ODBC/Connection/ODBCIniReader.h"

#include <gtest/gtest.h>

#include <string>

namespace Velmo::ODBC::ConnectionTest
{
namespace IniReaderTest
{
using namespace Support;

std::string Get(const ConnectionSettingMap& in_pairs, const char16_t* in_key)
{
    auto found = in_pairs.find(velmo_wstring(in_key));
    return (in_pairs.end() == found) ? std::string("<none>") : found->second.GetWStringValue().GetAsUTF8();
}

TEST(ODBCIniReaderTest, ASectionsPairsJoinTheMap)
{
    InstallerFiles files("[Sales]\nDriver=/lib/x.so\nHost = db.example\nuid=first\nUID=second\n"
                         "Kommentar=Grüße €\n\n[Other]\nHost=elsewhere\n",
                         "[VelmoTest]\nDriver=/lib/velmo.so\n");
    ConnectionSettingMap pairs;
    pairs.emplace(velmo_wstring(u"Host"), Variant(velmo_wstring(u"given")));
    pairs.emplace(velmo_wstring(u"Kept"), Variant(velmo_wstring(u"yes")));
    ODBCIniReader::GetKeyValuePairs(ODBCIniReader::ODBC_INI, velmo_wstring(u"Sales"), pairs, nullptr);
    EXPECT_EQ("/lib/x.so", Get(pairs, u"DRIVER"));
    EXPECT_EQ("db.example", Get(pairs, u"host"));
    // Keys that differ only in case are one entry; the installer answers the first one's value for both.
    EXPECT_EQ("first", Get(pairs, u"Uid"));
    EXPECT_EQ("Grüße €", Get(pairs, u"Kommentar"));
    EXPECT_EQ("yes", Get(pairs, u"Kept"));
    EXPECT_EQ(5u, pairs.size());

    ConnectionSettingMap none;
    ODBCIniReader::GetKeyValuePairs(ODBCIniReader::ODBC_INI, velmo_wstring(u"Missing"), none, nullptr);
    EXPECT_TRUE(none.empty());

    ConnectionSettingMap driver;
    ODBCIniReader::GetKeyValuePairs(ODBCIniReader::ODBCINST_INI, velmo_wstring(u"VelmoTest"), driver,
                                    nullptr);
    EXPECT_EQ("/lib/velmo.so", Get(driver, u"Driver"));
}

// The installer lists a section's keys only as far as whole names fit its buffer; a long list is read whole.
TEST(ODBCIniReaderTest, ASectionWithManyKeysIsReadWhole)
{
    std::string section = "[Wide]\n";
    for (int i = 0; i < 400; ++i)
        section += "Setting_number_" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    InstallerFiles files(section);
    ConnectionSettingMap pairs;
    ODBCIniReader::GetKeyValuePairs(ODBCIniReader::ODBC_INI, velmo_wstring(u"Wide"), pairs, nullptr);
    EXPECT_EQ(400u, pairs.size());
    EXPECT_EQ("399", Get(pairs, u"Setting_number_399"));
}
} // namespace IniReaderTest
} // namespace Velmo::ODBC::ConnectionTest
