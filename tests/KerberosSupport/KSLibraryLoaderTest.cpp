#include "KerberosSupport/KSLibraryLoader.h"

#include "KerberosSupport/GSSAPI/KSGSSAPIWrapper.h"
#include "KerberosSupport/GSSAPI/KSSecurity.h"
#include "KerberosSupport/KSKrb5API.h"
#include "KerberosSupport/KSUtilities.h"
#include "Support/Security/KerberosLibraryNames.h"
#include "Support/PlatformAbstraction/Files/FileTestUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace Velmo::KerberosSupport::KSLibraryLoaderTestFile
{
namespace
{
using Support::FileTest::CatchDiagnostic;
using Support::FileTest::Diagnostic;

constexpr const char* MISSING = "libvelmo-no-such-kerberos.so.9";

void ExpectLoadFailed(const std::function<void()>& in_action, const std::string& in_library)
{
    const Diagnostic d = CatchDiagnostic(in_action);
    EXPECT_EQ("GSSAPILoadFailed", d.m_key);
    EXPECT_EQ(3, d.m_component);
    EXPECT_EQ(std::vector<std::string>{in_library}, d.m_params);
}

TEST(KSLibraryLoaderTest, AMissingLibraryIsNullOrGSSAPILoadFailedNamingIt)
{
    Support::FileTest::RecordingLogger log;
    KSLibraryLoader loader(MISSING, false);
    EXPECT_EQ(nullptr, loader.GetModuleHandle(&log, false));
    ExpectLoadFailed([&] { loader.GetModuleHandle(&log, true); }, MISSING);
    // Tried once only: one failure line for the three requests.
    EXPECT_EQ(1u, log.Count(Support::LOG_ERROR, std::string("Failed to load ") + MISSING));

    KSLibraryLoader retrying(MISSING, true);
    retrying.GetModuleHandle(&log, false);
    retrying.GetModuleHandle(&log, false);
    EXPECT_EQ(3u, log.Count(Support::LOG_ERROR, std::string("Failed to load ") + MISSING));
}

TEST(KSLibraryLoaderTest, TheProcessLoadsTheMITLibraries)
{
    void* const handle = KSUtilities::GetGssapiModuleHandle(false);
    EXPECT_NE(nullptr, handle);
    EXPECT_EQ(handle, KSUtilities::GetGssapiModuleHandle(true));
    EXPECT_EQ(Support::GSSAPI_LIBRARY_NAME, KSUtilities::GetGssapiLoader().GetFileName());
    EXPECT_EQ(Support::KRB5_LIBRARY_NAME, KSUtilities::GetKrb5Loader().GetFileName());
    EXPECT_NE(nullptr, KSUtilities::GetKrb5Loader().GetModuleHandle(nullptr, true));
}

TEST(KSLibraryLoaderTest, TablesFailWithTheLibraryMissingOrLackingAnEntryPoint)
{
    // Missing altogether, and present without the entry points.
    KSLibraryLoader missing(MISSING, false);
    KSLibraryLoader krb5Only(Support::KRB5_LIBRARY_NAME, false);
    KSLibraryLoader mathOnly("libm.so.6", true);

    KSGSSAPIWrapper noLibrary(missing);
    ExpectLoadFailed([&] { noLibrary.CheckDelayLoad(); }, MISSING);
    KSGSSAPIWrapper wrongLibrary(krb5Only);
    // A failed resolution is tried again on the next use, and fails again.
    for (int attempt = 0; attempt < 2; ++attempt)
        ExpectLoadFailed([&] { wrongLibrary.CheckDelayLoad(); }, Support::KRB5_LIBRARY_NAME);

    KSKrb5API noKrb5(missing);
    ExpectLoadFailed([&] { noKrb5.Call(&KSKrb5Functions::krb5_free_context, krb5_context{}); }, MISSING);
    KSKrb5API wrongKrb5(mathOnly);
    ExpectLoadFailed([&] { wrongKrb5.Call(&KSKrb5Functions::krb5_free_context, krb5_context{}); },
                     "libm.so.6");
}

TEST(KSGSSAPIWrapperTest, StatusCodesBecomeTheLibrarysText)
{
    KSGSSAPIWrapper& wrapper = KSSecurity::GetInstance().GetWrapper();
    struct Case
    {
        OM_uint32 major;
        OM_uint32 minor;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "Major: 0 Minor: 0"},
        {GSS_S_NO_CRED, 0,
         "Routine Error: \nNo credentials were supplied, or the credentials were unavailable or "
         "inaccessible\n"
         "Major: 458752 Minor: 0"},
        {GSS_S_CONTINUE_NEEDED, 0,
         "Supplementary Info: \nThe routine must be called again to complete its function\nMajor: 1 Minor: "
         "0"},
        {GSS_S_CALL_BAD_STRUCTURE | GSS_S_BAD_NAME, 0,
         "Routine Error: \nAn invalid name was supplied\nCalling Error: \nA parameter was malformed\n"
         "Major: 50462720 Minor: 0"},
        // The library knows a mechanism code only from the call that returned it: this one has no text.
        {GSS_S_FAILURE, 2529639107u,
         "Routine Error: \nUnspecified GSS failure.  Minor code may provide more information\n"
         "Mechanism Info: \nError retrieving GSS error message.\nMajor: 851968 Minor: 2529639107"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, wrapper.GetErrorMessage(c.major, c.minor).GetAsUTF8());
}
TEST(KSGSSAPIWrapperTest, ThreadsResolvingTheTableAtOnceAllCallThroughIt)
{
    KSGSSAPIWrapper wrapper(KSUtilities::GetGssapiLoader());
    std::vector<std::string> texts(8);
    {
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < texts.size(); ++i)
            threads.emplace_back([&, i]
                                 { texts[i] = wrapper.GetErrorMessage(GSS_S_BAD_NAME, 0).GetAsUTF8(); });
        for (std::thread& thread : threads)
            thread.join();
    }
    for (const std::string& text : texts)
        EXPECT_EQ("Routine Error: \nAn invalid name was supplied\nMajor: 131072 Minor: 0", text);
}

TEST(KSGSSAPIWrapperDeathTest, TheTableStaysUsableWhileTheProcessExits)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A handler registered before the table is made runs after everything destroyed at exit that was made
    // later: the table must still work then.
    EXPECT_EXIT(
        {
            std::atexit(
                []
                {
                    const std::string text =
                        KSSecurity::GetInstance().GetWrapper().GetErrorMessage(GSS_S_BAD_NAME, 0).GetAsUTF8();
                    std::_Exit(std::string::npos != text.find("An invalid name was supplied") ? 7 : 1);
                });
            KSSecurity::GetInstance().GetWrapper().CheckDelayLoad();
            std::exit(0);
        },
        ::testing::ExitedWithCode(7), "");
}
} // namespace
} // namespace Velmo::KerberosSupport::KSLibraryLoaderTestFile
