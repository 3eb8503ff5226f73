#pragma once
// Clients of the KDC fixture (tests/fixtures/kdc): the realm's principals and files, and a test base that
// points the Kerberos library at the fixture with a credential cache and replay cache of its own.

#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/Files/FileTestUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace Velmo::KerberosSupport::KdcTest
{
inline const std::string REALM = "TEST.LOCAL";
inline const std::string ALICE = "alice@TEST.LOCAL";
inline const std::string BOB = "bob@TEST.LOCAL";
inline const std::string SERVICE = "HTTP/localhost";

// The fixture's folder, from VELMO_KDC_DIR (set by CTest for tests that require the fixture "kdc").
inline std::string KdcDir()
{
    const char* dir = std::getenv("VELMO_KDC_DIR");
    return dir ? dir : "";
}

inline std::string KdcFile(const std::string& in_name)
{
    return KdcDir() + "/" + in_name;
}

inline std::string AlicePassword()
{
    return Support::FileTest::ReadAll(KdcFile("alice.password"));
}

// A client folder of its own inside the fixture's folder, removed with its contents at the end.
class ClientDir
{
  public:
    ClientDir()
    {
        std::string pattern = KdcFile("client-XXXXXX");
        if (nullptr != ::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~ClientDir()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    ClientDir(const ClientDir&) = delete;
    ClientDir& operator=(const ClientDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& in_name) const { return m_path + "/" + in_name; }

  private:
    std::string m_path;
};

// Each test gets the fixture's krb5.conf, the service keytab as default keytab, and a credential cache and
// replay cache in a client folder of its own (tests may run at the same time).
class KdcTestBase : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_FALSE(KdcDir().empty()) << "VELMO_KDC_DIR is not set: run through CTest (fixture kdc)";
        ASSERT_TRUE(Support::FileTest::Exists(KdcFile("kdc.pid"))) << "the KDC fixture is not running";
        ASSERT_FALSE(m_dir.Path().empty()) << "no client folder in " << KdcDir();
        ::setenv("KRB5_CONFIG", KdcFile("krb5.conf").c_str(), 1);
        ::setenv("KRB5_KTNAME", ("FILE:" + KdcFile("service.keytab")).c_str(), 1);
        ::setenv("KRB5CCNAME", ("FILE:" + m_dir.File("ccache")).c_str(), 1);
        ::setenv("KRB5RCACHEDIR", m_dir.Path().c_str(), 1);
    }

    ClientDir m_dir;
    Support::FileTest::RecordingLogger m_log;
};

// Key and parameters of the ErrorException a callable throws.
inline Support::FileTest::Diagnostic Failure(const std::function<void()>& in_action)
{
    return Support::FileTest::CatchDiagnostic(in_action);
}
} // namespace Velmo::KerberosSupport::KdcTest
