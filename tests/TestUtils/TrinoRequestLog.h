#pragma once
// The test server's request log, read back as records (the server's JSON read with the driver's reader).

#include "API/PRJsonValue.h"
#include "TestUtils/TrinoTestServer.h"

#include <gtest/gtest.h>

#include <strings.h>

#include <string>
#include <utility>
#include <vector>

namespace VelmoTest
{
// One logged request: its method, path, port, headers in order and body.
struct LoggedRequest
{
    std::string m_method;
    std::string m_path;
    int m_port = 0;
    std::vector<std::pair<std::string, std::string>> m_headers;
    std::string m_body;
    // When the server took the request (seconds since the epoch).
    double m_time = 0;

    std::vector<std::string> Values(const std::string& in_name) const
    {
        std::vector<std::string> values;
        for (const auto& [name, value] : m_headers)
        {
            if (0 == strcasecmp(name.c_str(), in_name.c_str()))
                values.push_back(value);
        }
        return values;
    }
};

inline std::vector<LoggedRequest> ReadLog(VelmoTest::TrinoTestServer& io_server)
{
    std::vector<LoggedRequest> requests;
    Velmo::Ravori::PRJsonDocument document;
    EXPECT_TRUE(document.Parse(io_server.GetLog()));
    const Velmo::Ravori::PRJsonValue root = document.GetRoot();
    for (std::size_t i = 0; i < root.Size(); ++i)
    {
        const Velmo::Ravori::PRJsonValue entry = root.At(i);
        LoggedRequest request;
        request.m_method = entry.Member("method").GetString().value_or("");
        request.m_path = entry.Member("path").GetString().value_or("");
        request.m_port = entry.Member("port").GetInt32().value_or(0);
        request.m_body = entry.Member("body").GetString().value_or("");
        if (const rapidjson::Value* time = entry.Member("time").GetRaw(); time && time->IsNumber())
            request.m_time = time->GetDouble();
        const Velmo::Ravori::PRJsonValue headers = entry.Member("headers");
        for (std::size_t h = 0; h < headers.Size(); ++h)
        {
            request.m_headers.emplace_back(headers.At(h).At(0).GetString().value_or(""),
                                           headers.At(h).At(1).GetString().value_or(""));
        }
        requests.push_back(std::move(request));
    }
    return requests;
}

} // namespace VelmoTest
