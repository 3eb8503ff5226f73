#include "KerberosSupport/GSSAPI/KSCredentialFactory.h"

#include "KerberosSupport/GSSAPI/KSLocalCredentials.h"
#include "KerberosSupport/GSSAPI/KSSecurity.h"
#include "KerberosSupport/KSUtilities.h"
#include "KerberosSupport/KdcTestUtils.h"

#include <gtest/gtest.h>

#include <thread>

namespace Velmo::KerberosSupport::KSCredentialsTestFile
{
namespace
{
using namespace KdcTest;
using Support::AutoPtr;
using Support::ICredentialFactory;
using Support::ICredentials;
using Support::ISecurityContext;
using Support::SecurityToken;
using Support::velmo_wstring;

class KSCredentialsTest : public KdcTestBase
{
  protected:
    void SetUp() override
    {
        KdcTestBase::SetUp();
        m_factory = KSSecurity::GetInstance().CreateCredentialFactory(&m_log);
    }

    void KinitAlice(bool in_forwardable)
    {
        KSUtilities::Kinit(&m_log, "alice", AlicePassword().c_str(), in_forwardable);
    }

    // What an acceptor with the service keytab learns from a first token: the client's name and the
    // context flags, through the raw GSSAPI table.
    struct Accepted
    {
        std::string client;
        OM_uint32 flags = 0;
    };
    Accepted AcceptRaw(const SecurityToken& in_token)
    {
        KSGSSAPIWrapper& gss = KSSecurity::GetInstance().GetWrapper();
        OM_uint32 minor = 0;
        gss_ctx_id_t context = GSS_C_NO_CONTEXT;
        gss_buffer_desc input{in_token.GetCount(), const_cast<unsigned char*>(in_token.Get())};
        gss_buffer_desc output = GSS_C_EMPTY_BUFFER;
        gss_name_t client = GSS_C_NO_NAME;
        gss_cred_id_t delegated = GSS_C_NO_CREDENTIAL;
        Accepted accepted;
        const OM_uint32 major =
            gss.Call(&KSGSSAPIFunctions::gss_accept_sec_context, &minor, &context, GSS_C_NO_CREDENTIAL,
                     &input, GSS_C_NO_CHANNEL_BINDINGS, &client, static_cast<gss_OID*>(nullptr), &output,
                     &accepted.flags, static_cast<OM_uint32*>(nullptr), &delegated);
        EXPECT_FALSE(KSGSSAPIWrapper::IsError(major)) << gss.GetErrorMessage(major, minor).GetAsUTF8();
        if (!KSGSSAPIWrapper::IsError(major))
        {
            OM_uint32 nameMajor = 0;
            accepted.client = KSGSS::DisplayName(gss, client, nameMajor, minor).GetAsUTF8();
        }
        gss.Call(&KSGSSAPIFunctions::gss_release_buffer, &minor, &output);
        gss.Call(&KSGSSAPIFunctions::gss_release_name, &minor, &client);
        gss.Call(&KSGSSAPIFunctions::gss_release_cred, &minor, &delegated);
        gss.Call(&KSGSSAPIFunctions::gss_delete_sec_context, &minor, &context, GSS_C_NO_BUFFER);
        return accepted;
    }

    AutoPtr<ICredentialFactory> m_factory;
};

TEST_F(KSCredentialsTest, ATokenForTheServiceIsAcceptedAndBothSidesNameTheUser)
{
    KinitAlice(false);
    AutoPtr<ICredentials> credentials = m_factory->GetLocalCredentials();
    EXPECT_EQ(ALICE, credentials->GetName().GetAsUTF8());

    for (const bool mutual : {false, true})
    {
        SCOPED_TRACE(mutual);
        AutoPtr<ISecurityContext> context = credentials->GetSecurityContext(velmo_wstring(SERVICE));
        context->SetRequestMutualAuthentication(mutual);
        SecurityToken token = context->GetToken();
        ASSERT_LT(0u, token.GetCount());

        // The accepting side: one step; with mutual authentication it answers with a token that completes
        // the client's context.
        AutoPtr<ICredentialFactory> acceptor = KSSecurity::GetInstance().CreateCredentialFactory(&m_log);
        SecurityToken reply;
        AutoPtr<ICredentials> client = acceptor->GetAuthenticatedCredentials(std::move(token), reply);
        ASSERT_FALSE(client.IsNull());
        EXPECT_EQ(0u, token.GetCount());
        EXPECT_EQ(ALICE, client->GetName().GetAsUTF8());
        EXPECT_EQ(mutual, reply.GetCount() > 0);
        if (mutual)
        {
            EXPECT_EQ(0u, context->UpdateToken(std::move(reply)).GetCount());
        }
    }
    EXPECT_LE(2u, m_log.Count(Support::LOG_INFO, "Security context has been established."));
}

TEST_F(KSCredentialsTest, TheAcceptorSeesDelegationOnlyWithAForwardableTicketAndTheRequest)
{
    struct Case
    {
        bool forwardable;
        bool requested;
        bool delegated;
    };
    for (const Case& c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}})
    {
        SCOPED_TRACE(std::to_string(c.forwardable) + std::to_string(c.requested));
        KinitAlice(c.forwardable);
        AutoPtr<ICredentials> credentials = m_factory->GetLocalCredentials();
        AutoPtr<ISecurityContext> context = credentials->GetSecurityContext(velmo_wstring(SERVICE));
        context->SetRequestDelegation(c.requested);
        EXPECT_EQ(c.requested, context->GetRequestDelegation());
        const Accepted accepted = AcceptRaw(context->GetToken());
        EXPECT_EQ(ALICE, accepted.client);
        EXPECT_EQ(c.delegated, 0 != (accepted.flags & GSS_C_DELEG_FLAG));
    }
}

TEST_F(KSCredentialsTest, RequestFlagsCanBeSetOnlyBeforeTheFirstToken)
{
    KinitAlice(true);
    AutoPtr<ICredentials> credentials = m_factory->GetLocalCredentials();
    AutoPtr<ISecurityContext> context = credentials->GetSecurityContext(velmo_wstring(SERVICE));
    context->SetRequestDelegation(true);
    context->SetRequestMutualAuthentication(true);
    context->SetRequestMutualAuthentication(false);
    EXPECT_FALSE(context->GetRequestMutualAuthentication());
    ASSERT_LT(0u, context->GetToken().GetCount());

    for (const auto& set :
         std::vector<std::function<void()>>{[&] { context->SetRequestDelegation(false); },
                                            [&] { context->SetRequestMutualAuthentication(true); }})
    {
        const auto d = Failure(set);
        EXPECT_EQ("SecurityContextInProgress", d.m_key);
        EXPECT_TRUE(d.m_params.empty());
    }
    EXPECT_TRUE(context->GetRequestDelegation());
    EXPECT_FALSE(context->GetRequestMutualAuthentication());
}

TEST_F(KSCredentialsTest, EightThreadsMakeTheFirstContextsOfOneCredentialsObject)
{
    KinitAlice(false);
    AutoPtr<ICredentials> credentials = m_factory->GetLocalCredentials();
    constexpr int THREADS = 8;
    std::vector<SecurityToken> tokens(THREADS);
    std::vector<std::string> errors(THREADS);
    {
        std::vector<std::thread> threads;
        for (int i = 0; i < THREADS; ++i)
        {
            threads.emplace_back(
                [&, i]
                {
                    try
                    {
                        AutoPtr<ISecurityContext> context =
                            credentials->GetSecurityContext(velmo_wstring(SERVICE));
                        tokens[i] = context->GetToken();
                    }
                    catch (const std::exception& e)
                    {
                        errors[i] = e.what();
                    }
                });
        }
        for (std::thread& thread : threads)
            thread.join();
    }
    // One acquisition served all eight; every token is accepted.
    EXPECT_EQ(1u, m_log.Count(Support::LOG_INFO, "Successfully acquired credentials for current user."));
    for (int i = 0; i < THREADS; ++i)
    {
        EXPECT_EQ("", errors[i]);
        EXPECT_EQ(ALICE, AcceptRaw(tokens[i]).client);
    }
}

TEST_F(KSCredentialsTest, HandlesAreAcquiredOncePerPrincipalWhateverTheLetterCase)
{
    KinitAlice(false);
    AutoPtr<ICredentials> owner = m_factory->GetLocalCredentials();
    auto* credentials = static_cast<KSLocalCredentials*>(owner.Get());
    const Support::CredentialHandle named = credentials->GetCredentialHandle(velmo_wstring(ALICE));
    EXPECT_EQ(named, credentials->GetCredentialHandle(velmo_wstring("ALICE@test.local")));
    // The default principal is the same one: its new handle is released and the named one serves.
    EXPECT_EQ(named, credentials->GetCredentialHandle());
    EXPECT_EQ(named, credentials->GetCredentialHandle());
    EXPECT_EQ(ALICE, credentials->GetName(named).GetAsUTF8());
    EXPECT_EQ(2u, m_log.Count(Support::LOG_INFO, "Successfully acquired credentials for current user."));

    AutoPtr<ISecurityContext> context =
        credentials->GetSecurityContext(velmo_wstring("alice"), velmo_wstring(SERVICE));
    EXPECT_EQ(ALICE, AcceptRaw(context->GetToken()).client);
}

TEST_F(KSCredentialsTest, FailuresCarryTheLibrarysText)
{
    struct Case
    {
        const char* name;
        bool withTicket;
        std::function<void(ICredentials&)> action;
        std::string key;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"no ticket: name", false, [](ICredentials& c) { c.GetName(); }, "FailedToAcquireCredentials",
         "No Kerberos credentials available"},
        {"no ticket: context", false, [](ICredentials& c) { c.GetSecurityContext(velmo_wstring(SERVICE)); },
         "FailedToAcquireCredentials", "No Kerberos credentials available"},
        {"unknown service", true,
         [](ICredentials& c) { c.GetSecurityContext(velmo_wstring("HTTP/nohost.invalid"))->GetToken(); },
         "IntegratedSecurityAuthFailed",
         "Server HTTP/nohost.invalid@TEST.LOCAL not found in Kerberos database"},
        {"principal not in the cache", true,
         [](ICredentials& c) { c.GetSecurityContext(velmo_wstring("bob"), velmo_wstring(SERVICE)); },
         "FailedToAcquireCredentials", "Major: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.withTicket)
            KinitAlice(false);
        AutoPtr<ICredentials> credentials = m_factory->GetLocalCredentials();
        const auto d = Failure([&] { c.action(*credentials); });
        EXPECT_EQ(c.key, d.m_key);
        EXPECT_EQ(3, d.m_component);
        ASSERT_EQ(1u, d.m_params.size());
        EXPECT_NE(std::string::npos, d.m_params[0].find(c.text)) << d.m_params[0];
    }
}

TEST_F(KSCredentialsTest, AcceptedCredentialsRefuseEverythingButTheirName)
{
    KinitAlice(false);
    AutoPtr<ICredentials> credentials = m_factory->GetLocalCredentials();
    SecurityToken reply;
    AutoPtr<ICredentials> client = m_factory->GetAuthenticatedCredentials(
        credentials->GetSecurityContext(velmo_wstring(SERVICE))->GetToken(), reply);
    ASSERT_FALSE(client.IsNull());
    auto* accepted = static_cast<KSCredentials*>(client.Get());

    struct Refusal
    {
        const char* operation;
        std::function<void()> call;
    };
    struct Nothing : Support::IExecutable
    {
        std::int32_t Execute() override { return 0; }
    } nothing;
    const std::vector<Refusal> refusals = {
        {"KSAuthenticatedCredentials::GetSecurityContext",
         [&] { accepted->GetSecurityContext(velmo_wstring(SERVICE)); }},
        {"KSAuthenticatedCredentials::GetSecurityContext",
         [&] { accepted->GetSecurityContext(velmo_wstring("alice"), velmo_wstring(SERVICE)); }},
        {"KSAuthenticatedCredentials::GetCredentialHandle", [&] { accepted->GetCredentialHandle(); }},
        {"KSAuthenticatedCredentials::GetCredentialHandle",
         [&] { accepted->GetCredentialHandle(velmo_wstring("alice")); }},
        {"KSAuthenticatedCredentials::ExecuteAs", [&] { accepted->ExecuteAs(nothing); }},
    };
    for (const Refusal& r : refusals)
    {
        const auto d = Failure(r.call);
        EXPECT_EQ("InvalidOperation", d.m_key);
        ASSERT_EQ(3u, d.m_params.size());
        EXPECT_EQ(r.operation, d.m_params[0]);
    }
    EXPECT_EQ(ALICE, client->GetName().GetAsUTF8());

    // A token that is no token is refused, and the factory starts the next exchange afresh.
    SecurityToken garbage(16);
    std::fill_n(garbage.Get(), 16, 0x5A);
    EXPECT_EQ("IntegratedSecurityAuthFailed",
              Failure([&] { m_factory->GetAuthenticatedCredentials(std::move(garbage), reply); }).m_key);
    EXPECT_FALSE(m_factory
                     ->GetAuthenticatedCredentials(
                         credentials->GetSecurityContext(velmo_wstring(SERVICE))->GetToken(), reply)
                     .IsNull());
}

TEST_F(KSCredentialsTest, AMissingLibraryFailsAtFirstUseWithGSSAPILoadFailed)
{
    KSLibraryLoader loader("libvelmo-no-such-gssapi.so.2", false);
    KSGSSAPIWrapper wrapper(loader);
    KSSecurity security(wrapper);
    AutoPtr<ICredentialFactory> factory = security.CreateCredentialFactory(&m_log);
    // Credentials are made without touching the library, as at connection allocation.
    AutoPtr<ICredentials> credentials = factory->GetLocalCredentials();
    ASSERT_FALSE(credentials.IsNull());
    for (const auto& use :
         std::vector<std::function<void()>>{[&] { credentials->GetName(); },
                                            [&] { credentials->GetSecurityContext(velmo_wstring(SERVICE)); }})
    {
        const auto d = Failure(use);
        EXPECT_EQ("GSSAPILoadFailed", d.m_key);
        EXPECT_EQ(std::vector<std::string>{"libvelmo-no-such-gssapi.so.2"}, d.m_params);
    }
}
} // namespace
} // namespace Velmo::KerberosSupport::KSCredentialsTestFile
