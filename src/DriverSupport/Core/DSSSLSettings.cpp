#include "DriverSupport/Core/DSSSLSettings.h"

#include "DriverSupport/Product/DSProductHelper.h"

namespace Velmo::DriverSupport
{
DSSSLSettings::DSSSLSettings()
    : m_useSystemTrustStore(DSProductHelper::GetDefaultUseSystemTrustStore()),
      m_checkCertRevocation(DSProductHelper::GetDefaultCheckCertRevocation())
{
}
} // namespace Velmo::DriverSupport
