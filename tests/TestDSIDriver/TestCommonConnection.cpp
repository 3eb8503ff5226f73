#include "TestDSIDriver/TestCommonConnection.h"

#include "DriverSupport/Product/DSProductHelper.h"
#include "TestDSIDriver/TestConnectionKeys.h"
#include "TestDSIDriver/TestDSIDriverControl.h"
#include "TestDSIDriver/TestDriver.h"
#include "TestDSIDriver/TestStatement.h"

namespace Velmo::TestDSIDriver
{
using Support::AutoPtr;

TestCommonConnection::TestCommonConnection(DSI::DSIEnvironment* in_environment)
    : DSCommonConnection(in_environment)
{
    TestDSIDriverControl::AppendCall("TestCommonConnection::TestCommonConnection");
}

TestCommonConnection::~TestCommonConnection() = default;

void TestCommonConnection::Disconnect()
{
    TestDSIDriverControl::AppendCall("TestCommonConnection::Disconnect");
}

AutoPtr<DSI::IStatement> TestCommonConnection::CreateStatement()
{
    return AutoPtr<DSI::IStatement>(new TestStatement(this));
}

void TestCommonConnection::BeginTransaction()
{
    TestDSIDriverControl::AppendCall("TestCommonConnection::BeginTransaction");
    DSCommonConnection::BeginTransaction();
}

void TestCommonConnection::Commit()
{
    TestDSIDriverControl::AppendCall("TestCommonConnection::Commit");
    DSCommonConnection::Commit();
}

void TestCommonConnection::Rollback()
{
    TestDSIDriverControl::AppendCall("TestCommonConnection::Rollback");
    DSCommonConnection::Rollback();
}

DriverSupport::DSLogger* TestCommonConnection::GetConnectionLogger()
{
    if (m_logger.IsNull())
        m_logger.Reset(
            new DriverSupport::DSLogger(DriverSupport::DSProductHelper::GetConnectionLogFileName(0)));
    return m_logger.Get();
}

Support::ILogger* TestCommonConnection::GetLog()
{
    return m_logger.IsNull() ? DSCommonConnection::GetLog() : m_logger.Get();
}

void TestCommonConnection::HandleConnect(const DSI::DSIConnSettingRequestMap& in_settings)
{
    TestDSIDriverControl::AppendCall("TestCommonConnection::HandleConnect " +
                                     DescribeSettings(*this, in_settings));
    ApplyConnectionProperties(*this, in_settings);
}

void TestCommonConnection::HandleDoReset()
{
    TestDSIDriverControl::AppendCall("TestCommonConnection::HandleDoReset");
}

void TestCommonConnection::HandleUpdateConnectionSettings(const DSI::DSIConnSettingRequestMap&,
                                                          DSI::DSIConnSettingResponseMap&)
{
}
} // namespace Velmo::TestDSIDriver
