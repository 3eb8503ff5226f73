// The Trino driver's DSI driver factory, kept in a library of its own (velmo_trino_factory): a program links
// exactly one CreateDSIDriver, and only the shipped library and the programs that run the Trino driver as
// their DSI driver link this one.

#include "Core/PRDriver.h"
#include "DSI/SharedSingletonManager.h"
#include "DriverSupport/Product/DSProductHelper.h"
#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"
#include "Support/TypedDataWrapper/Converters/ConverterLibrary.h"

#include <cstdlib>

namespace Velmo::DSI
{
namespace
{
// Stands for the driver library: its address identifies the library to the settings readers.
const char s_libraryAnchor = 0;
} // namespace

// The library's driver factory: registers the Trino product identity and makes the driver.
AutoPtr<IDriver> CreateDSIDriver(Support::ModuleHandle& out_moduleHandle)
{
    Support::InstallConverterTableFillers();
    out_moduleHandle = &s_libraryAnchor;
    DriverSupport::DSProductHelper::SetModuleHandle(&s_libraryAnchor);
    Ravori::SetETWProviderId(&Ravori::DRIVER_ETW_PROVIDER_ID);
    DriverSupport::DSProductHelper::SetProductInfo(
        velmo_wstring(u"QuintarisODBC.did"), velmo_wstring(u"Quintaris ODBC Driver"),
        velmo_wstring(u"2.1.10.1014"), velmo_wstring(u".quintarisodbc.ini"), velmo_wstring(u"Velmo"));
    // QUINTARISINI names the driver-wide settings file in place of the one beside the library.
    const char* iniFile = std::getenv("QUINTARISINI");
    if ((nullptr != iniFile) && ('\0' != *iniFile))
        Support::VelmoSettingReader::SetIniFileName(velmo_wstring::FromUTF8(iniFile));
    return AutoPtr<IDriver>(new Ravori::PRDriver());
}
} // namespace Velmo::DSI
