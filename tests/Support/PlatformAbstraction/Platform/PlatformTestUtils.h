#pragma once
// Helpers shared by the platform tests.

#include "Support/PlatformAbstraction/ICU/ICUUtils.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <gtest/gtest.h>

#include <unicode/ucnv.h>

#include <cstdint>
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

// Sets the driver-manager encoding for the lifetime of the object and then puts the previous one back.
class ScopedDriverManagerEncoding
{
  public:
    explicit ScopedDriverManagerEncoding(EncodingType in_encoding)
        : m_previous(velmo_wstring::GetDriverManagerEncoding())
    {
        velmo_wstring::SetDriverManagerEncoding(in_encoding);
    }
    ~ScopedDriverManagerEncoding() { velmo_wstring::SetDriverManagerEncoding(m_previous); }
    ScopedDriverManagerEncoding(const ScopedDriverManagerEncoding&) = delete;
    ScopedDriverManagerEncoding& operator=(const ScopedDriverManagerEncoding&) = delete;

  private:
    EncodingType m_previous;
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

// Bytes of UTF-16 text in an encoding, through plain ICU.
inline std::vector<unsigned char> IcuEncode(const std::u16string& in_text, EncodingType in_encoding)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(ICUUtils::GetEncoding(in_encoding), &status);
    std::vector<unsigned char> out(in_text.size() * 4 + 8);
    status = U_ZERO_ERROR;
    const std::int32_t length =
        ucnv_fromUChars(converter, reinterpret_cast<char*>(out.data()), static_cast<std::int32_t>(out.size()),
                        in_text.data(), static_cast<std::int32_t>(in_text.size()), &status);
    ucnv_close(converter);
    out.resize(static_cast<std::size_t>(length));
    return out;
}

inline velmo_wstring U16(const std::u16string& in_text)
{
    return velmo_wstring(in_text);
}
} // namespace Velmo::Support::Test
