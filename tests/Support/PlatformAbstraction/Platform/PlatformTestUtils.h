#pragma once
// Helpers shared by the platform tests.

#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Velmo::Support::Test
{
// Starts the platform for the lifetime of the object.
class ScopedPlatform
{
  public:
    explicit ScopedPlatform(std::int32_t in_driverType = 0)
        : m_platform(Platform::InitializePlatform(false, in_driverType))
    {
    }
    ~ScopedPlatform() { Platform::UninitializePlatform(); }
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

    Platform* operator->() const { return m_platform; }
    Platform* Get() const { return m_platform; }

  private:
    Platform* m_platform;
};

inline std::vector<unsigned char> Bytes(const void* in_data, std::size_t in_length)
{
    const unsigned char* data = static_cast<const unsigned char*>(in_data);
    return std::vector<unsigned char>(data, data + in_length);
}

inline std::vector<unsigned char> Bytes(const std::string& in_text)
{
    return Bytes(in_text.data(), in_text.size());
}

inline velmo_wstring U16(const std::u16string& in_text)
{
    return velmo_wstring(in_text);
}
} // namespace Velmo::Support::Test
