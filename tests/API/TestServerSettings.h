#pragma once
// A connection settings record that points at the test server, with the locks it borrows.

#include "Core/PRConnectionSettings.h"
#include "TestUtils/TrinoTestServer.h"

#include <mutex>

namespace VelmoTest
{
struct TestServerSettings
{
    std::mutex m_capabilitiesLock;
    Velmo::Ravori::PRConnectionSettings m_record{&m_capabilitiesLock};

    explicit TestServerSettings(const TrinoTestServer& in_server)
    {
        m_record.m_host = "127.0.0.1";
        m_record.m_hostAndPort = in_server.GetHostAndPort();
        m_record.m_xRavoriUser = "alice";
        m_record.m_timezoneID = "UTC";
        m_record.m_userAgent = "Quintaris ODBC (test)";
    }
};
} // namespace VelmoTest
