#include "DSI/DSIEnvironment.h"

#include "DSI/DSIMessageSource.h"
#include "DSI/DSITestSupport.h"
#include "DSI/IConnection.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

namespace Velmo::DSI::EnvironmentTestFile
{
namespace
{
using DSITest::PropertyCase;
using DSITest::ValueText;

using DSIEnvironmentTest = DSITest::ConnectionTestBase;

TEST_F(DSIEnvironmentTest, PropertiesStartWithTheirDefaultsAndTheClientInterfaceIsAbsent)
{
    const std::vector<PropertyCase> cases = {
        {DSI_ENV_OUTPUT_NTS, Support::ATTR_UINT32, "1"},
        {DSI_ENV_MAX_DRIVER_CONNECTIONS, Support::ATTR_UINT16, "0"},
        {DSI_ENV_ODBC_VERSION, Support::ATTR_INT32, "3"},
        {DSI_ENV_APPLICATION_KEY, Support::ATTR_WSTRING, ""},
        {DSI_ENV_PRIVATE_DRIVER_LOCATION, Support::ATTR_WSTRING, ""},
    };
    for (const PropertyCase& c : cases)
    {
        SCOPED_TRACE(c.m_key);
        AttributeData* value = m_environment.GetProperty(c.m_key);
        EXPECT_EQ(c.m_type, value->GetAttributeType());
        EXPECT_EQ(c.m_value, ValueText(*value));
    }

    const TestUtils::Thrown absent =
        TestUtils::Capture([&] { m_environment.GetProperty(DSI_ENV_CLIENT_INTERFACE); });
    EXPECT_EQ("DSIEnvPropNotFound", absent.key);
    EXPECT_EQ(std::vector<std::string>{"4"}, absent.params);

    m_environment.SetProperty(DSI_ENV_CLIENT_INTERFACE,
                              AutoPtr<AttributeData>(AttributeData::MakeNewUInt16AttrData(DSI_CLIENT_ODBC)));
    EXPECT_EQ(DSI_CLIENT_ODBC, m_environment.GetProperty(DSI_ENV_CLIENT_INTERFACE)->GetUInt16Value());
}

TEST_F(DSIEnvironmentTest, NullTerminatedOutputCanBeConfirmedButNotSwitchedOff)
{
    const std::string state = DSITest::ThrownState(
        [&]
        {
            m_environment.SetProperty(DSI_ENV_OUTPUT_NTS,
                                      AutoPtr<AttributeData>(AttributeData::MakeNewUInt32AttrData(0)));
        });
    EXPECT_EQ("HYC00", state);
    EXPECT_EQ(1U, m_environment.GetProperty(DSI_ENV_OUTPUT_NTS)->GetUInt32Value());

    m_environment.SetProperty(DSI_ENV_OUTPUT_NTS,
                              AutoPtr<AttributeData>(AttributeData::MakeNewUInt32AttrData(5)));
    EXPECT_EQ(1U, m_environment.GetProperty(DSI_ENV_OUTPUT_NTS)->GetUInt32Value());
}

TEST_F(DSIEnvironmentTest, OtherKeysAreStoredAsGiven)
{
    m_environment.SetProperty(DSI_ENV_ODBC_VERSION,
                              AutoPtr<AttributeData>(AttributeData::MakeNewInt32AttrData(2)));
    EXPECT_EQ(2, m_environment.GetProperty(DSI_ENV_ODBC_VERSION)->GetInt32Value());
    m_environment.SetProperty(7, AutoPtr<AttributeData>(AttributeData::MakeNewInt32AttrData(-9)));
    EXPECT_EQ(-9, m_environment.GetProperty(7)->GetInt32Value());
}

TEST_F(DSIEnvironmentTest, ConnectionsComeFromTheDriversEnvironmentAndShareItsServices)
{
    AutoPtr<IConnection> connection = m_environment.CreateConnection();
    ASSERT_FALSE(connection.IsNull());
    EXPECT_EQ(&m_environment, connection->GetParentEnvironment());
    EXPECT_EQ(&m_driver, m_environment.GetParentDriver());
    EXPECT_EQ(m_driver.GetDriverLog(), m_environment.GetLog());
    EXPECT_EQ(m_driver.GetMessageSource().Get(), m_environment.GetMessageSource().Get());

    const TestUtils::Thrown refused = TestUtils::Capture(
        [&] { m_environment.CreateConnection(static_cast<Support::ICredentials*>(nullptr)); });
    EXPECT_EQ("FuncNotSupported", refused.key);
}
} // namespace
} // namespace Velmo::DSI::EnvironmentTestFile
