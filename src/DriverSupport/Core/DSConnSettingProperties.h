#pragma once
// Where the setting readers of DSConnectionUtils look for a connection setting: alias names, the driver-wide
// configuration and the identity file's defaults. A connection makes one per connect.

#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <map>
#include <vector>

namespace Velmo::DriverSupport
{
// Setting name -> alias names, tried in order. Names compare exactly: the caller spells a key as it looks it
// up.
using DSSettingAliasMap = std::map<Support::velmo_wstring, std::vector<Support::velmo_wstring>>;

struct DSConnSettingProperties
{
    DSSettingAliasMap m_aliasMap;
    // The driver-wide configuration applies to this connect even when the identity file does not enable it.
    bool m_forceDriverWideConfigurations = false;
    // When the driver-wide configuration applies, it is read before the connection's settings.
    bool m_isDriverWideFirst = false;
    // ReadUInt32Setting lets a conversion error escape instead of ignoring the setting.
    bool m_rethrowConversionErrors = false;
    // A product property of the identity file named like the setting is its default.
    bool m_useProductPropertyAsDefault = false;
};
} // namespace Velmo::DriverSupport
