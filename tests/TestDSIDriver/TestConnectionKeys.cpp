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

// FailBegin=<n>: the next n transaction begins fail.
void FailBegin(TestConnection& io_connection, const velmo_wstring& in_value)
{
    io_connection.SetBeginFailures(std::stoi(in_value.GetAsUTF8()));
}

// FailCommit=1: every commit fails (40001).
void FailCommit(TestConnection& io_connection, const velmo_wstring& in_value)
{
    io_connection.SetCommitFailing("1" == in_value.GetAsUTF8());
}

// BulkSegments=<rows>[:strided]: result sets offer column-wise delivery in segments of that many rows, in
// the pairs layout or, with ":strided", the strided one.
void BulkSegments(TestConnection& io_connection, const velmo_wstring& in_value)
{
    const std::string value = in_value.GetAsUTF8();
    const std::size_t colon = value.find(':');
    io_connection.SetBulkSegments(static_cast<std::uint32_t>(std::stoul(value.substr(0, colon))),
                                  (std::string::npos != colon) && ("strided" == value.substr(colon + 1)));
}

// ConnectionProperty.<key>=<value>: the DSI connection property <key> (DSIConnProperties.h), parsed in the
// property's own type; the way to set what SQLGetInfo answers (transaction support, names, limits).
constexpr char16_t CONNECTION_PROPERTY_PREFIX[] = u"ConnectionProperty.";

} // namespace

void ApplyConnectionProperties(DSI::DSIConnection& io_connection,
                               const DSI::DSIConnSettingRequestMap& in_settings)
{
    const velmo_wstring prefix(CONNECTION_PROPERTY_PREFIX);
    for (const auto& [name, value] : in_settings)
    {
        if (!name.StartsWith(prefix))
            continue;
        const std::int32_t key = std::stoi(name.Substr(prefix.GetLength()).GetAsUTF8());
        io_connection.SetProperty(
            key, ParsePropertyValue(*io_connection.GetProperty(key), value.GetWStringValue().GetAsUTF8()));
    }
}

namespace
{
struct ConnectionKey
{
    const char16_t* m_name;
    void (*m_apply)(TestConnection&, const velmo_wstring&);
};

const ConnectionKey CONNECTION_KEYS[] = {{u"FailConnect", FailConnect},
                                         {u"FailBegin", FailBegin},
                                         {u"FailCommit", FailCommit},
                                         {u"BulkSegments", BulkSegments}};
} // namespace

void ApplyConnectionKeys(TestConnection& io_connection, const DSI::DSIConnSettingRequestMap& in_settings)
{
    for (const ConnectionKey& key : CONNECTION_KEYS)
    {
        auto found = in_settings.find(velmo_wstring(key.m_name));
        if (in_settings.end() != found)
            key.m_apply(io_connection, found->second.GetWStringValue());
    }
    ApplyConnectionProperties(io_connection, in_settings);
}
} // namespace Velmo::TestDSIDriver
