#include "TestDSIDriver/TestDSIDriverControl.h"

#include "Support/PlatformAbstraction/Settings/VelmoSettingReader.h"

#include <fstream>

namespace Velmo::TestDSIDriver
{
TestDSIDriverControl::State& TestDSIDriverControl::GetState()
{
    static State s_state;
    return s_state;
}

void TestDSIDriverControl::SetSettingsFile(const std::string& in_path)
{
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.m_lock);
    state.m_settingsFile = in_path;
}

std::string TestDSIDriverControl::GetSettingsFile()
{
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.m_lock);
    return state.m_settingsFile;
}

void TestDSIDriverControl::SetDriverSwitch(const std::string& in_name, const std::string& in_value)
{
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.m_lock);
    state.m_switches[in_name] = in_value;
}

void TestDSIDriverControl::ClearDriverSwitches()
{
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.m_lock);
    state.m_switches.clear();
}

std::string TestDSIDriverControl::GetDriverSwitch(const std::string& in_name)
{
    {
        State& state = GetState();
        std::lock_guard<std::mutex> lock(state.m_lock);
        auto found = state.m_switches.find(in_name);
        if (state.m_switches.end() != found)
            return found->second;
    }
    return Support::VelmoSettingReader::ReadSetting(in_name);
}

void TestDSIDriverControl::SetCallLogFile(const std::string& in_path)
{
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.m_lock);
    state.m_callLogFile = in_path;
}

void TestDSIDriverControl::AppendCall(const std::string& in_line)
{
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.m_lock);
    state.m_calls.push_back(in_line);
    if (!state.m_callLogFile.empty())
        std::ofstream(state.m_callLogFile, std::ios::app) << in_line << '\n';
}

std::vector<std::string> TestDSIDriverControl::GetCalls()
{
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.m_lock);
    return state.m_calls;
}

void TestDSIDriverControl::ClearCalls()
{
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.m_lock);
    state.m_calls.clear();
}

void TestDSIDriverControl::Reset()
{
    State& state = GetState();
    std::lock_guard<std::mutex> lock(state.m_lock);
    state.m_settingsFile = "velmotestdriver.ini";
    state.m_switches.clear();
    state.m_calls.clear();
    state.m_callLogFile.clear();
}
} // namespace Velmo::TestDSIDriver
