#pragma once
// The process-wide holder of the GSSAPI entry-point table, and maker of GSSAPI credential factories.

#include "KerberosSupport/GSSAPI/KSGSSAPIWrapper.h"
#include "Support/AutoPtr.h"
#include "Support/Security/ICredentialFactory.h"

namespace Velmo::Support
{
class ILogger;
}

namespace Velmo::KerberosSupport
{
class KSSecurity
{
  public:
    // Made on first use over the process-wide loader of libgssapi_krb5.so.2 and kept until the library is
    // unloaded: the table must stay valid while any thread may be inside a GSSAPI call, also at exit.
    static KSSecurity& GetInstance();

    // The wrapper is not owned; it must outlive the security object's users.
    explicit KSSecurity(KSGSSAPIWrapper& in_wrapper);

    KSSecurity(const KSSecurity&) = delete;
    KSSecurity& operator=(const KSSecurity&) = delete;

    // A new KSCredentialFactory owned by the caller; in_log may be null.
    Support::AutoPtr<Support::ICredentialFactory> CreateCredentialFactory(Support::ILogger* in_log);

    KSGSSAPIWrapper& GetWrapper() noexcept { return m_wrapper; }

  private:
    KSGSSAPIWrapper& m_wrapper;
};
} // namespace Velmo::KerberosSupport
