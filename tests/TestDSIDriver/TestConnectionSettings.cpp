// What the test connection does with connection settings, prompting, transactions and replaced values.
//
// Settings keys, read from the settings the ODBC layer presents (connection string, DSN):
//   Require=<item>,<item>...   settings the connection requires; an item is [&]Name[:Label][=v1|v2][!], where
//                              the values are the ones allowed (any value without them), "!" refuses an empty
//                              value and "&" asks for the setting even when it is given (a faulty driver);
//   Optional=<item>,...        settings it offers, items as above;
//   Processed=Name=Value,...   settings it settles itself;
//   Unknown=<text>             posts 01S00 (an unknown attribute) on the connection's warning listener;
//   CanPrompt=1                the prompt dialog can be shown;
//   PromptAnswer={K=V;...}     the settings the dialog fills in, once; without it the user cancels.

#include "DSI/DSIConnProperties.h"
#include "DSI/DSIException.h"
#include "Support/ConnectionSettingParser.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/TypedDataWrapper/Conversions/IWarningListener.h"
#include "TestDSIDriver/TestDSIDriverControl.h"
#include "TestDSIDriver/TestDriver.h"
#include "Tools/Trace.h"

#include <string>
#include <vector>

namespace Velmo::TestDSIDriver
{
using namespace Support;
using DSI::DSIConnectionSetting;
using DSI::DSIConnSettingRequestMap;
using DSI::DSIConnSettingResponseMap;

namespace
{
constexpr std::uint32_t LARGEST_PACKET_SIZE = 1000;

std::string GetText(const DSIConnSettingRequestMap& in_settings, const char16_t* in_name)
{
    const Variant* value = DSI::DSIConnection::FindSetting(velmo_wstring(in_name), in_settings);
    return (nullptr == value) ? std::string() : value->GetWStringValue().GetAsUTF8();
}

std::vector<std::string> Split(const std::string& in_text, char in_separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= in_text.size() && !in_text.empty())
    {
        const std::size_t end = in_text.find(in_separator, start);
        parts.push_back(in_text.substr(start, (std::string::npos == end) ? std::string::npos : end - start));
        if (std::string::npos == end)
            break;
        start = end + 1;
    }
    return parts;
}

// Name[:Label][=v1|v2][!]: a required or optional setting, added to the response when it is not given.
void AddRequestedSetting(const std::string& in_item, DSIConnectionSetting::Kind in_kind,
                         const DSIConnSettingRequestMap& in_settings, DSIConnSettingResponseMap& io_response)
{
    std::string item = in_item;
    const bool isAlwaysAsked = !item.empty() && ('&' == item.front());
    if (isAlwaysAsked)
        item.erase(0, 1);
    const bool isEmptyAllowed = item.empty() || ('!' != item.back());
    if (!isEmptyAllowed)
        item.pop_back();
    const std::size_t equals = item.find('=');
    const std::string head = item.substr(0, equals);
    const std::size_t colon = head.find(':');
    const velmo_wstring name = velmo_wstring::FromUTF8(head.substr(0, colon).c_str());
    const bool isGiven =
        (DSIConnectionSetting::SETTING_REQUIRED == in_kind)
            ? DSI::DSIConnection::VerifyRequiredSetting(name, in_settings, io_response, isEmptyAllowed)
            : DSI::DSIConnection::VerifyOptionalSetting(name, in_settings, io_response, isEmptyAllowed);
    if (isGiven && !isAlwaysAsked)
        return;
    if (isGiven)
        io_response[name] = AutoPtr<DSIConnectionSetting>(new DSIConnectionSetting(in_kind));
    DSIConnectionSetting& setting = *io_response.find(name)->second;
    if (std::string::npos != colon)
        setting.SetLabel(velmo_wstring::FromUTF8(head.substr(colon + 1).c_str()));
    if (std::string::npos != equals)
    {
        setting.ClearValues();
        for (const std::string& value : Split(item.substr(equals + 1), '|'))
            setting.AddValue(Variant(velmo_wstring::FromUTF8(value.c_str())));
    }
}
} // namespace

void TestConnection::UpdateConnectionSettings(const DSIConnSettingRequestMap& in_settings,
                                              DSIConnSettingResponseMap& out_response)
{
    for (const std::string& item : Split(GetText(in_settings, u"Require"), ','))
        AddRequestedSetting(item, DSIConnectionSetting::SETTING_REQUIRED, in_settings, out_response);
    for (const std::string& item : Split(GetText(in_settings, u"Optional"), ','))
        AddRequestedSetting(item, DSIConnectionSetting::SETTING_OPTIONAL, in_settings, out_response);
    for (const std::string& pair : Split(GetText(in_settings, u"Processed"), ','))
    {
        const std::size_t equals = pair.find('=');
        AutoPtr<DSIConnectionSetting> setting(
            new DSIConnectionSetting(DSIConnectionSetting::SETTING_PROCESSED));
        setting->AddValue(Variant(velmo_wstring::FromUTF8(pair.substr(equals + 1).c_str())));
        out_response[velmo_wstring::FromUTF8(pair.substr(0, equals).c_str())] = std::move(setting);
    }
    const std::string unknown = GetText(in_settings, u"Unknown");
    if (!unknown.empty() && (nullptr != GetWarningListener()))
    {
        GetWarningListener()->PostWarning(PREFORMATTED, SQLState("01S00"), 1,
                                          velmo_wstring::FromUTF8(("unknown attribute " + unknown).c_str()),
                                          -1, -1);
    }
}

bool TestConnection::CanPromptDialog(const DSIConnSettingRequestMap& in_settings)
{
    return "1" == GetText(in_settings, u"CanPrompt");
}

bool TestConnection::PromptDialog(DSIConnSettingResponseMap& io_response,
                                  DSI::ConnectionSettingsRequest& io_request, std::intptr_t,
                                  bool in_isRequiredOnly)
{
    TestDSIDriverControl::AppendCall(std::string("TestConnection::PromptDialog ") +
                                     (in_isRequiredOnly ? "required" : "all") + " " +
                                     std::to_string(io_response.size()));
    const std::string answer = GetText(io_request.GetSettings(), u"PromptAnswer");
    if (answer.empty())
        return false;
    // A second dialog of the same connect is cancelled.
    io_request.RemoveSetting(velmo_wstring(u"PromptAnswer"));
    DSIConnSettingRequestMap values;
    DSIConnSettingRequestMap asWritten;
    ConnectionSettingParser::ParseConnectionString(velmo_wstring::FromUTF8(answer.c_str()), values,
                                                   asWritten);
    // What the user typed into the dialog counts as given by the user.
    for (const auto& [name, value] : values)
        io_request.SetSetting(name, value);
    return true;
}

const DSI::DSIStandardSettingNames& TestConnection::GetStandardSettingNames()
{
    if (m_standardSettingNames.empty())
    {
        m_standardSettingNames = DSIConnection::GetStandardSettingNames();
        m_standardSettingNames[DSI::DSI_SETTING_ROLE_QUERY_TIMEOUT] = velmo_wstring(u"QueryTimeout");
    }
    return m_standardSettingNames;
}

void TestConnection::BeginTransaction()
{
    TestDSIDriverControl::AppendCall("TestConnection::BeginTransaction");
    if (m_beginFailures > 0)
    {
        --m_beginFailures;
        VELMO_THROW(ErrorException(PREFORMATTED, SQLState("HY000"), 2, velmo_wstring(u"begin refused")));
    }
}

void TestConnection::Commit()
{
    TestDSIDriverControl::AppendCall("TestConnection::Commit");
    if (m_isCommitFailing)
        VELMO_THROW(ErrorException(PREFORMATTED, SQLState("40001"), 3, velmo_wstring(u"commit refused")));
}

void TestConnection::Rollback()
{
    TestDSIDriverControl::AppendCall("TestConnection::Rollback");
}

bool TestConnection::IsValueSupported(std::int32_t in_key, const AttributeData& in_value)
{
    if (DSI::DSI_CONN_PACKET_SIZE == in_key)
        return in_value.GetUInt32Value() <= LARGEST_PACKET_SIZE;
    return DSIConnection::IsValueSupported(in_key, in_value);
}

AutoPtr<AttributeData> TestConnection::GetNearestSupportedValue(std::int32_t in_key,
                                                                const AttributeData& in_value)
{
    if (DSI::DSI_CONN_PACKET_SIZE == in_key)
        return AutoPtr<AttributeData>(AttributeData::MakeNewUInt32AttrData(LARGEST_PACKET_SIZE));
    return DSIConnection::GetNearestSupportedValue(in_key, in_value);
}
} // namespace Velmo::TestDSIDriver
