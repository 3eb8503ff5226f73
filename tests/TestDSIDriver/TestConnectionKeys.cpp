#include "TestDSIDriver/TestConnectionKeys.h"

#include "Support/Exceptions/ErrorException.h"
#include "TestDSIDriver/TestDriver.h"
#include "Tools/Trace.h"

#include <string>

namespace Velmo::TestDSIDriver
{
using namespace Support;

namespace
{
// FailConnect=<SQLSTATE>[:<text>]: the connect fails with that state and text (native error 1).
void FailConnect(TestConnection&, const velmo_wstring& in_value)
{
    const std::string value = in_value.GetAsUTF8();
    const std::size_t colon = value.find(':');
    const std::string state = value.substr(0, colon);
    const std::string text =
        (std::string::npos == colon) ? std::string("connect refused") : value.substr(colon + 1);
    VELMO_THROW(
        ErrorException(PREFORMATTED, SQLState(state.c_str()), 1, velmo_wstring::FromUTF8(text.c_str())));
}

struct ConnectionKey
{
    const char16_t* m_name;
    void (*m_apply)(TestConnection&, const velmo_wstring&);
};

const ConnectionKey CONNECTION_KEYS[] = {{u"FailConnect", FailConnect}};
} // namespace

void ApplyConnectionKeys(TestConnection& io_connection, const DSI::DSIConnSettingRequestMap& in_settings)
{
    for (const ConnectionKey& key : CONNECTION_KEYS)
    {
        auto found = in_settings.find(velmo_wstring(key.m_name));
        if (in_settings.end() != found)
            key.m_apply(io_connection, found->second.GetWStringValue());
    }
}
} // namespace Velmo::TestDSIDriver
