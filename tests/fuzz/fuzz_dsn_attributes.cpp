// Fuzz target of the installer's attribute lists: the bytes, ended by the list's two NULs, as a narrow list
// and (in pairs of bytes) as a wide one, split into a data source's model. Only a refused data source name
// may be raised.

#include "DriverSupport/Resources/ConfigDSN.h"
#include "DriverSupport/Resources/Dialogs/DSDSNConfiguration.h"
#include "DriverSupport/Resources/Dialogs/DSSetupException.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
class FuzzConfiguration : public Velmo::DriverSupport::DSDSNConfiguration
{
  public:
    FuzzConfiguration()
        : DSDSNConfiguration(Velmo::Support::velmo_wstring("Driver"), nullptr,
                             Velmo::DriverSupport::DS_REQUEST_ADD_DSN, true, nullptr, nullptr, false)
    {
    }
    Velmo::DriverSupport::DSDefaultProperties GetDefaultDriverProperties() override { return {}; }
};

void Parse(const Velmo::Support::velmo_wstring& in_text)
{
    FuzzConfiguration configuration;
    try
    {
        configuration.ParseDSNAttribute(in_text);
    }
    catch (const Velmo::DriverSupport::DSSetupException& exception)
    {
        if (Velmo::DriverSupport::DS_SETUP_INVALID_DSN != exception.GetCode())
            std::abort();
        return;
    }
    catch (...)
    {
        std::abort();
    }
    // A key ends at its pair's first "=".
    for (const auto& [key, value] : configuration.GetSettings())
    {
        if (!key.IsNull() && (std::u16string::npos != key.GetAsU16String().find(u'=')))
            std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in_data, std::size_t in_size)
{
    std::vector<char> narrow(in_data, in_data + in_size);
    narrow.push_back('\0');
    narrow.push_back('\0');
    Parse(Velmo::DriverSupport::ConfigDSN::AttributeText(narrow.data()));

    std::vector<char16_t> wide(in_size / 2 + 2, u'\0');
    std::memcpy(wide.data(), in_data, (in_size / 2) * 2);
    Parse(Velmo::DriverSupport::ConfigDSN::AttributeText(wide.data()));
    return 0;
}
