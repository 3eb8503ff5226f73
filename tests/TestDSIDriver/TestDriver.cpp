#include "TestDSIDriver/TestDriver.h"

#include "DSI/DSIConnProperties.h"
#include "DSI/DSIDriverProperties.h"
#include "DSI/DSIException.h"
#include "DSI/SharedSingletonManager.h"
#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"
#include "Support/TypedDataWrapper/Converters/ConverterLibrary.h"
#include "TestDSIDriver/TestCommonConnection.h"
#include "TestDSIDriver/TestConnectionKeys.h"
#include "TestDSIDriver/TestConverters.h"
#include "TestDSIDriver/TestCredentials.h"
#include "TestDSIDriver/TestDSIDriverControl.h"
#include "TestDSIDriver/TestEventHandler.h"
#include "TestDSIDriver/TestSemantics.h"
#include "TestDSIDriver/TestStatement.h"

#include <string>

namespace Velmo::DSI
{
// The library's driver factory: the test driver, reading its own settings file.
AutoPtr<IDriver> CreateDSIDriver(Support::ModuleHandle& out_moduleHandle)
{
    Support::VelmoSettingReader::SetConfiguration(
        velmo_wstring::FromUTF8(TestDSIDriver::TestDSIDriverControl::GetSettingsFile().c_str()),
        velmo_wstring(u"Velmo"), velmo_wstring(u"Driver"));
    // The converter library's tables serve every conversion they have; the test fillers only the rest.
    Support::InstallConverterTableFillers();
    out_moduleHandle = nullptr;
    return AutoPtr<IDriver>(new TestDSIDriver::TestDriver());
}
} // namespace Velmo::DSI

namespace Velmo::TestDSIDriver
{
using namespace Support;

namespace
{
// The last DSI driver property key.
constexpr std::int32_t LAST_DRIVER_PROPERTY = DSI::DSI_DRIVER_QUERY_LOG_LEVEL;

} // namespace

AutoPtr<AttributeData> ParsePropertyValue(const AttributeData& in_current, const std::string& in_text)
{
    switch (in_current.GetAttributeType())
    {
    case ATTR_WSTRING:
        return AutoPtr<AttributeData>(
            AttributeData::MakeNewWStringAttrData(velmo_wstring::FromUTF8(in_text.c_str())));
    case ATTR_INT16:
        return AutoPtr<AttributeData>(
            AttributeData::MakeNewInt16AttrData(static_cast<std::int16_t>(std::stol(in_text))));
    case ATTR_UINT16:
        return AutoPtr<AttributeData>(
            AttributeData::MakeNewUInt16AttrData(static_cast<std::uint16_t>(std::stoul(in_text))));
    case ATTR_INT32:
        return AutoPtr<AttributeData>(
            AttributeData::MakeNewInt32AttrData(static_cast<std::int32_t>(std::stol(in_text))));
    case ATTR_UINT32:
        return AutoPtr<AttributeData>(
            AttributeData::MakeNewUInt32AttrData(static_cast<std::uint32_t>(std::stoul(in_text))));
    case ATTR_INT_NATIVE:
        return AutoPtr<AttributeData>(
            AttributeData::MakeNewIntNativeAttrData(static_cast<std::intptr_t>(std::stoll(in_text))));
    case ATTR_UINT_NATIVE:
        return AutoPtr<AttributeData>(
            AttributeData::MakeNewUIntNativeAttrData(static_cast<std::uintptr_t>(std::stoull(in_text))));
    default:
        return AutoPtr<AttributeData>(AttributeData::MakeNewPointerAttrData(nullptr));
    }
}

std::string DescribeSettings(DSI::IConnection& in_connection,
                             const DSI::DSIConnSettingRequestMap& in_settings)
{
    std::string text;
    for (const auto& [name, value] : in_settings)
    {
        if (!text.empty())
            text += ';';
        text += name.GetAsUTF8() + '=';
        text += in_connection.IsSensitiveAttribute(name) ? std::string("*****")
                                                         : value.GetWStringValue().GetAsUTF8();
    }
    return text;
}

TestDriver::TestDriver()
    : m_credentialKind(TestDSIDriverControl::GetDriverSwitch("TestCredentials")),
      m_hasEventHandler("1" == TestDSIDriverControl::GetDriverSwitch("EventHandler"))
{
    TestDSIDriverControl::SetCallLogFile(TestDSIDriverControl::GetDriverSwitch("CallLog"));
    // The names applications read with SQLGetInfo; switches may change them.
    SetProperty(DSI::DSI_DRIVER_DRIVER_NAME, AutoPtr<AttributeData>(AttributeData::MakeNewWStringAttrData(
                                                 velmo_wstring(u"VelmoTestDriver"))));
    SetProperty(DSI::DSI_DRIVER_DRIVER_VER,
                AutoPtr<AttributeData>(AttributeData::MakeNewWStringAttrData(velmo_wstring(u"01.02.0003"))));
    ApplyDriverPropertySwitches();
    TestDSIDriverControl::AppendCall("TestDriver::TestDriver");
}

TestDriver::~TestDriver()
{
    TestDSIDriverControl::AppendCall("TestDriver::~TestDriver");
}

void TestDriver::ApplyDriverPropertySwitches()
{
    for (std::int32_t key = 1; key <= LAST_DRIVER_PROPERTY; ++key)
    {
        const std::string text =
            TestDSIDriverControl::GetDriverSwitch("DriverProperty." + std::to_string(key));
        if (!text.empty())
            SetProperty(key, ParsePropertyValue(*GetProperty(key), text));
    }
}

AutoPtr<DSI::DSIEnvironment> TestDriver::CreateEnvironment()
{
    return AutoPtr<DSI::DSIEnvironment>(new TestEnvironment(this));
}

AutoPtr<ICredentialFactory> TestDriver::CreateCredentialFactory()
{
    if ("NoSecurityAPI" == m_credentialKind)
        return AutoPtr<ICredentialFactory>(new TestCredentialFactory(false));
    if ("Owned" == m_credentialKind)
        return AutoPtr<ICredentialFactory>(new TestCredentialFactory(true));
    return DSIDriver::CreateCredentialFactory();
}

DSI::DriverEventHandler TestDriver::GetEventHandler()
{
    return m_hasEventHandler ? GetTestEventHandler() : nullptr;
}

AutoPtr<DSI::SharedSingletonFactory> TestDriver::CreateSharedSingletonFactory()
{
    return AutoPtr<DSI::SharedSingletonFactory>(new TestSharedSingletonFactory());
}

AutoPtr<DSI::ODBCSemantics> TestDriver::CreateODBCSemantics()
{
    return AutoPtr<DSI::ODBCSemantics>(new TestSemantics());
}

TestEnvironment::TestEnvironment(DSI::IDriver* in_driver) : DSIEnvironment(in_driver) {}

AutoPtr<DSI::IConnection> TestEnvironment::CreateConnection()
{
    return CreateConnection(nullptr);
}

AutoPtr<DSI::IConnection> TestEnvironment::CreateConnection(ICredentials* in_credentials)
{
    // CommonConnection=1: the connection on the driver-support connection base.
    if ("1" == TestDSIDriverControl::GetDriverSwitch("CommonConnection"))
        return AutoPtr<DSI::IConnection>(new TestCommonConnection(this));
    return AutoPtr<DSI::IConnection>(new TestConnection(this, in_credentials));
}

TestConnection::TestConnection(DSI::DSIEnvironment* in_environment, ICredentials* in_credentials)
    : TestCustomFieldConnection(in_environment), m_credentials(in_credentials)
{
    SetProperty(DSI::DSI_CONN_DBMS_NAME, AutoPtr<AttributeData>(AttributeData::MakeNewWStringAttrData(
                                             velmo_wstring(u"Velmo Test DBMS"))));
    SetProperty(DSI::DSI_CONN_DBMS_VER,
                AutoPtr<AttributeData>(AttributeData::MakeNewWStringAttrData(velmo_wstring(u"04.05.0006"))));
    TestDSIDriverControl::AppendCall(
        std::string("TestConnection::TestConnection ") +
        ((nullptr != in_credentials) ? "with credentials" : "without credentials"));
}

TestConnection::~TestConnection()
{
    TestDSIDriverControl::AppendCall("TestConnection::~TestConnection");
}

void TestConnection::Connect(const DSI::DSIConnSettingRequestMap& in_settings)
{
    TestDSIDriverControl::AppendCall("TestConnection::Connect " + DescribeSettings(*this, in_settings));
    ApplyConnectionKeys(*this, in_settings);
    m_settings = in_settings;
}

void TestConnection::Disconnect()
{
    TestDSIDriverControl::AppendCall("TestConnection::Disconnect");
    m_settings.clear();
}

DSI::BulkRangeFactoryCreators TestConnection::GetBulkRangeFactoryCreators()
{
    DSI::BulkRangeFactoryCreators creators = DSIConnection::GetBulkRangeFactoryCreators();
    if ("0" == TestDSIDriverControl::GetDriverSwitch("BulkHighRange"))
        creators.m_high = nullptr;
    return creators;
}

AutoPtr<DSI::IStatement> TestConnection::CreateStatement()
{
    return AutoPtr<DSI::IStatement>(new TestStatement(this));
}

void TestConnection::DoReset()
{
    TestDSIDriverControl::AppendCall("TestConnection::DoReset");
}
} // namespace Velmo::TestDSIDriver
