#pragma once
// Temporary folders for the registry and settings tests, and a guard that points the registry's hives at
// them.

#include "Support/PlatformAbstraction/Registry/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace Velmo::Support::RegistryTest
{
// A fresh folder, removed with its content at the end.
class TempDirectory
{
  public:
    TempDirectory()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string((base && *base) ? base : "/tmp") + "/velmo_settings_XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (nullptr == ::mkdtemp(buffer.data()))
            ADD_FAILURE() << "mkdtemp failed";
        m_path = buffer.data();
    }
    ~TempDirectory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& in_name) const { return m_path + "/" + in_name; }

  private:
    std::string m_path;
};

inline void WriteFile(const std::string& in_path, const std::string& in_content)
{
    std::ofstream out(in_path, std::ios::binary | std::ios::trunc);
    out << in_content;
    ASSERT_TRUE(out.good()) << in_path;
}

inline std::string ReadFile(const std::string& in_path)
{
    std::ifstream in(in_path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Points both hives at folders below a temporary folder for its lifetime.
class HiveGuard
{
  public:
    HiveGuard() { Registry::SetHiveDirectories(UserDirectory(), MachineDirectory()); }
    ~HiveGuard() { Registry::ResetHiveDirectories(); }
    HiveGuard(const HiveGuard&) = delete;
    HiveGuard& operator=(const HiveGuard&) = delete;

    std::string UserDirectory() const { return m_root.Path() + "/user/Velmo"; }
    std::string MachineDirectory() const { return m_root.Path() + "/machine/Velmo"; }
    std::string HiveFile(RegistryHive in_hive) const
    {
        return ((REGISTRY_HIVE_CURRENT_USER == in_hive) ? UserDirectory() : MachineDirectory()) +
               "/registry.ini";
    }
    const TempDirectory& Root() const { return m_root; }

  private:
    TempDirectory m_root;
};

// Sets or unsets an environment variable for its lifetime, restoring the old state after.
class EnvironmentGuard
{
  public:
    EnvironmentGuard(const char* in_name, const char* in_value) : m_name(in_name)
    {
        if (const char* old = std::getenv(in_name))
            m_oldValue = old;
        if (nullptr == in_value)
            ::unsetenv(in_name);
        else
            ::setenv(in_name, in_value, 1);
    }
    ~EnvironmentGuard()
    {
        if (m_oldValue)
            ::setenv(m_name.c_str(), m_oldValue->c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

  private:
    std::string m_name;
    std::optional<std::string> m_oldValue;
};
} // namespace Velmo::Support::RegistryTest
