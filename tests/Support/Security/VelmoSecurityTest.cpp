#include "Support/Security/VelmoSecurity.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/Security/AbstractCredentials.h"
#include "Support/Security/KerberosLibraryNames.h"
#include "Support/Security/VelmoCredentialFactory.h"
#include "Support/Security/VelmoLocalCredentials.h"
#include "Support/SingletonWrapperT.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace Velmo::Support::VelmoSecurityTestFile
{
namespace
{
using Holder = SingletonWrapperT<VelmoSecurity>;

// Runs in_action and reports the SupportException it throws as "key/diag state/component", or "".
template <class TAction> std::string SupportFailure(TAction in_action)
{
    try
    {
        in_action();
    }
    catch (const SupportException& e)
    {
        return e.GetMessageKeyOrText().GetAsUTF8() + "/" + std::to_string(e.GetDiagState()) + "/" +
               std::to_string(e.GetComponentId());
    }
    return "";
}

SecurityToken MakeToken(std::uint32_t in_count, unsigned char in_fill)
{
    SecurityToken token(in_count);
    std::memset(token.Get(), in_fill, in_count);
    return token;
}

class ReturnsSeven : public IExecutable
{
  public:
    std::int32_t Execute() override { return 7; }
};

TEST(VelmoSecurityTest, SingletonInstallsAndReleasesWithTheLifecycle)
{
    ASSERT_FALSE(Holder::HasInstance());

    // First start-up: created and installed.
    Holder::SetInstance(new VelmoSecurity);
    VelmoSecurity* first = Holder::GetInstance();
    ASSERT_NE(nullptr, first);
    EXPECT_NE(nullptr, first->GetSecurityApi());

    // Last shut-down: destroyed, slot empty.
    Holder::DeleteInstance();
    EXPECT_FALSE(Holder::HasInstance());

    // A later start-up creates a new singleton with its own security-API object.
    Holder::SetInstance(new VelmoSecurity);
    EXPECT_TRUE(Holder::HasInstance());
    EXPECT_NE(nullptr, Holder::GetInstance()->GetSecurityApi());
    Holder::DeleteInstance();
    EXPECT_FALSE(Holder::HasInstance());
}

TEST(VelmoSecurityTest, EachCallMakesANewIndependentFactory)
{
    VelmoSecurity security;
    AutoPtr<ICredentialFactory> first = security.CreateCredentialFactory(nullptr);
    AutoPtr<ICredentialFactory> second = security.CreateCredentialFactory(nullptr);
    ASSERT_FALSE(first.IsNull());
    ASSERT_FALSE(second.IsNull());
    EXPECT_NE(first.Get(), second.Get());

    auto* concrete = dynamic_cast<VelmoCredentialFactory*>(second.Get());
    ASSERT_NE(nullptr, concrete);
    EXPECT_EQ(security.GetSecurityApi(), concrete->GetSecurityApi());

    first.Reset();
    EXPECT_EQ("NoSecurityAPI/63/3", SupportFailure([&] { second->GetLocalCredentials()->GetName(); }));
    EXPECT_NE(nullptr, security.GetSecurityApi());
}

TEST(VelmoSecurityTest, DefaultFactoryReportsThatNoSecurityApiIsAvailable)
{
    EXPECT_FALSE(SSPIWrapper::IsAvailable());
    VelmoSecurity security;
    AutoPtr<ICredentialFactory> factory = security.CreateCredentialFactory(nullptr);

    // What a connection allocation asks for succeeds: nothing is acquired yet.
    AutoPtr<ICredentials> credentials = factory->GetLocalCredentials();
    ASSERT_FALSE(credentials.IsNull());
    auto* local = dynamic_cast<VelmoLocalCredentials*>(credentials.Get());
    ASSERT_NE(nullptr, local);

    // Acquiring is what fails, whichever operation asks for it first.
    const velmo_wstring service("HTTP/server.example");
    const std::function<void()> uses[] = {
        [&] { credentials->GetName(); },
        [&] { credentials->GetSecurityContext(service); },
        [&] { credentials->GetSecurityContext(velmo_wstring("alice"), service); },
        [&] { local->GetCredentialHandle(); },
        [&] { local->GetCredentialHandle(velmo_wstring("alice")); },
        [&] { local->GetName(nullptr); },
    };
    for (const auto& use : uses)
        EXPECT_EQ("NoSecurityAPI/63/3", SupportFailure(use));
    ReturnsSeven executable;
    EXPECT_EQ(7, credentials->ExecuteAs(executable));

    SecurityToken reply = MakeToken(8, 0xAB);
    EXPECT_EQ("NoSecurityAPI/63/3",
              SupportFailure([&] { factory->GetAuthenticatedCredentials(MakeToken(16, 0x01), reply); }));
    // No reply is produced.
    EXPECT_EQ(0u, reply.GetCount());
    EXPECT_EQ(nullptr, reply.Get());
}

TEST(VelmoSecurityTest, StatusCodesBecomeText)
{
    SSPIWrapper api;
    struct Case
    {
        std::int32_t code;
        const char* text;
    };
    for (const Case& c : {Case{0, "Status Code: 0"}, Case{590610, "Status Code: 590610"},
                          Case{-2146893044, "Status Code: 2148074252"}})
    {
        EXPECT_EQ(c.text, api.GetErrorMessage(c.code).GetAsUTF8());
    }
}

TEST(VelmoSecurityTest, KerberosLibraryNames)
{
    EXPECT_STREQ("libgssapi_krb5.so.2", GSSAPI_LIBRARY_NAME);
    EXPECT_STREQ("libkrb5.so.3", KRB5_LIBRARY_NAME);
}

// The smallest credentials of a security library, to check what the abstract base keeps.
class FakeCredentials : public AbstractCredentials
{
  public:
    using AbstractCredentials::AbstractCredentials;

    AutoPtr<ISecurityContext> GetSecurityContext(const velmo_wstring&, const velmo_wstring&) override
    {
        return {};
    }
    AutoPtr<ISecurityContext> GetSecurityContext(const velmo_wstring&) override { return {}; }
    velmo_wstring GetName() override { return velmo_wstring("fake"); }
    std::int32_t ExecuteAs(IExecutable& in_executable) override { return in_executable.Execute(); }
    CredentialHandle GetCredentialHandle(const velmo_wstring&) override { return this; }
    CredentialHandle GetCredentialHandle() override { return this; }

    ILogger* Log() const { return m_log; }
    SSPIWrapper* Api() const { return m_securityApi; }
};

TEST(VelmoSecurityTest, AbstractCredentialsKeepLoggerAndSecurityApi)
{
    SSPIWrapper api;
    AutoPtr<ICredentials> credentials(new FakeCredentials(nullptr, &api));
    auto* fake = static_cast<FakeCredentials*>(credentials.Get());
    EXPECT_EQ(nullptr, fake->Log());
    EXPECT_EQ(&api, fake->Api());
    ReturnsSeven executable;
    EXPECT_EQ(7, credentials->ExecuteAs(executable));
    // Destroyed through the interface.
    credentials.Reset();
}

class VelmoSecurityDeathTest : public ::testing::Test
{
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(VelmoSecurityDeathTest, GetInstanceWithoutSingletonIsFatal)
{
    ASSERT_FALSE(Holder::HasInstance());
    EXPECT_DEATH(Holder::GetInstance(), "Assertion Failed: s_instance");

    // Also after the last shut-down.
    Holder::SetInstance(new VelmoSecurity);
    Holder::DeleteInstance();
    EXPECT_DEATH(Holder::GetInstance()->CreateCredentialFactory(nullptr), "Assertion Failed: s_instance");
}

TEST_F(VelmoSecurityDeathTest, SetInstanceWithNullIsFatal)
{
    EXPECT_DEATH(Holder::SetInstance(static_cast<VelmoSecurity*>(nullptr)), "Assertion Failed: in_instance");
}
} // namespace
} // namespace Velmo::Support::VelmoSecurityTestFile
