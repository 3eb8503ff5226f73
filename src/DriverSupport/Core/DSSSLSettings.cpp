#include "DriverSupport/Core/DSSSLSettings.h"

#include "DriverSupport/Product/DSProductHelper.h"

#include <filesystem>
#include <system_error>

namespace Velmo::DriverSupport
{
DSSSLSettings::DSSSLSettings()
    : m_useSystemTrustStore(DSProductHelper::GetDefaultUseSystemTrustStore()),
      m_checkCertRevocation(DSProductHelper::GetDefaultCheckCertRevocation())
{
}

bool DSSSLSettings::UsesDefaultVerifyPaths() const
{
    if (m_useSystemTrustStore)
        return true;
    if (!m_isTrustedCertsPathDefault)
        return false;
    std::error_code error;
    return !std::filesystem::exists(m_trustedCertsPath, error);
}
} // namespace Velmo::DriverSupport
