#include "KerberosSupport/KSKinitSupport.h"

#include "KerberosSupport/GSSAPI/KSSecurity.h"
#include "KerberosSupport/KSUtilities.h"
#include "KerberosSupport/KdcTestUtils.h"
#include "Support/Security/KerberosLibraryNames.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Velmo::KerberosSupport::KSKinitSupportTestFile
{
namespace
{
using namespace KdcTest;
using Support::LOG_INFO;
using Support::FileTest::WriteAll;

class KSKinitSupportTest : public KdcTestBase
{
  protected:
    // The principal of the default credential cache, as GSSAPI reads it.
    std::string CachedPrincipal()
    {
        auto credentials = KSSecurity::GetInstance().CreateCredentialFactory(&m_log)->GetLocalCredentials();
        return credentials->GetName().GetAsUTF8();
    }

    // A copy of a fixture keytab under a path longer than 1100 bytes.
    std::string LongKeytabPath(const std::string& in_keytab)
    {
        std::filesystem::path folder = m_dir.Path();
        for (int level = 0; level < 6; ++level)
            folder /= std::string(200, static_cast<char>('a' + level));
        std::filesystem::create_directories(folder);
        const std::filesystem::path copy = folder / "long.keytab";
        std::filesystem::copy_file(KdcFile(in_keytab), copy);
        return copy.string();
    }
};

TEST_F(KSKinitSupportTest, ObtainsATicketFromKeytabPasswordDefaultKeytabOrMappingFile)
{
    const std::string password = AlicePassword();
    const std::string mappingFile = m_dir.File("mapping.json");
    struct Case
    {
        const char* name;
        std::string mapping;  // written to the mapping file when not empty
        std::string user;     // or principal, for the password form
        std::string keytab;   // keytab form
        const char* password; // password form when not null
        std::string defaultKeytab;
        std::string principal;
        std::string logLine; // an info line the kinit writes
    };
    const std::string longKeytab = LongKeytabPath("bob.keytab");
    const std::vector<Case> cases = {
        {"keytab", "", "alice", KdcFile("alice.keytab"), nullptr, "", ALICE, "User principal is: alice."},
        {"password", "", "alice", "", password.c_str(), "", ALICE, "Obtaining TGT."},
        {"password with realm", "", ALICE, "", password.c_str(), "", ALICE, "Obtaining TGT."},
        {"empty keytab path takes KRB5_KTNAME, however long", "", "bob", "", nullptr, "FILE:" + longKeytab,
         BOB, "Trying the default keytab."},
        {"mapping file names principal and keytabfile",
         R"({"odbc": {"principal": "bob", "keytab": "", "keytabfile": ")" + KdcFile("bob.keytab") +
             R"("}} trailing text ignored)",
         "odbc", KdcFile("alice.keytab"), nullptr, "", BOB, "The user principal from map file is bob"},
        {"user missing from the mapping file", R"({"someone": {"principal": "bob"}})", "alice",
         KdcFile("alice.keytab"), nullptr, "", ALICE, "The UID alice is not available in the mapping file."},
        {"mapping file with two roots", R"({"alice": {"principal": "bob"}} {"x": {}})", "alice",
         KdcFile("alice.keytab"), nullptr, "", ALICE,
         "The JSON file parsing error: DSkParseErrorDocumentRootNotSingular"},
        {"mapping entry of the wrong shape", R"({"alice": ["bob"]})", "alice", KdcFile("alice.keytab"),
         nullptr, "", ALICE, "User principal is: alice."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_log.ClearLines();
        if (!c.mapping.empty())
            WriteAll(mappingFile, c.mapping);
        if (!c.defaultKeytab.empty())
            ::setenv("KRB5_KTNAME", c.defaultKeytab.c_str(), 1);
        if (c.password)
            KSUtilities::Kinit(&m_log, c.user, c.password, false);
        else
            KSUtilities::Kinit(&m_log, c.mapping.empty() ? "" : mappingFile, c.user, c.keytab, false);
        ::setenv("KRB5_KTNAME", ("FILE:" + KdcFile("service.keytab")).c_str(), 1);

        EXPECT_EQ(c.principal, CachedPrincipal());
        EXPECT_EQ(1u, m_log.Count(LOG_INFO, c.logLine));
    }
}

TEST_F(KSKinitSupportTest, KerberosFailuresCarryTheLibrarysText)
{
    const std::string password = AlicePassword();
    struct Case
    {
        const char* name;
        std::function<void()> kinit;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"wrong password", [&] { KSUtilities::Kinit(&m_log, "alice", "not-the-password", false); },
         "Decrypt integrity check failed"},
        {"unknown principal", [&] { KSUtilities::Kinit(&m_log, "nobody", password.c_str(), false); },
         "Client 'nobody@TEST.LOCAL' not found in Kerberos database"},
        {"keytab without the user's key",
         [&] { KSUtilities::Kinit(&m_log, "", "alice", KdcFile("bob.keytab"), false); },
         "Keytab contains no suitable keys for alice@TEST.LOCAL"},
        {"missing keytab", [&] { KSUtilities::Kinit(&m_log, "", "alice", m_dir.File("none.keytab"), false); },
         "Key table file '" + m_dir.File("none.keytab") + "' not found"},
        {"unparsable principal", [&] { KSUtilities::Kinit(&m_log, "a@b@c", password.c_str(), false); },
         "Malformed representation of principal"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto d = Failure(c.kinit);
        EXPECT_EQ("KSKrbError", d.m_key);
        EXPECT_EQ(300, d.m_component);
        ASSERT_EQ(1u, d.m_params.size());
        EXPECT_NE(std::string::npos, d.m_params[0].find(c.text)) << d.m_params[0];
        EXPECT_LE(1u, m_log.Count(Support::LOG_ERROR, "Error message from Kerberos library: "));
    }
}

TEST_F(KSKinitSupportTest, AMissingKrb5LibraryFailsEveryKinit)
{
    for (const char* library : {"libvelmo-no-such-krb5.so.3", "libm.so.6"})
    {
        SCOPED_TRACE(library);
        KSLibraryLoader loader(library, true);
        KSKrb5API krb5(loader);
        KSKinitSupport kinit(&m_log, krb5);
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            const auto d = Failure([&] { kinit.Kinit(&m_log, "alice", AlicePassword().c_str(), false); });
            EXPECT_EQ("GSSAPILoadFailed", d.m_key);
            EXPECT_EQ(std::vector<std::string>{library}, d.m_params);
        }
    }
}

TEST_F(KSKinitSupportTest, KinitReplacesTheCachedTicket)
{
    KSUtilities::Kinit(&m_log, "", "bob", KdcFile("bob.keytab"), false);
    EXPECT_EQ(BOB, CachedPrincipal());
    KSUtilities::Kinit(&m_log, "alice", AlicePassword().c_str(), true);
    EXPECT_EQ(ALICE, CachedPrincipal());

    // A failed kinit before the cache is touched leaves the ticket there.
    Failure([&] { KSUtilities::Kinit(&m_log, "alice", "wrong", false); });
    EXPECT_EQ(ALICE, CachedPrincipal());
}
} // namespace
} // namespace Velmo::KerberosSupport::KSKinitSupportTestFile
