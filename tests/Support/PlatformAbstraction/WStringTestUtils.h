#pragma once
// Helpers shared by the string and encoding tests.

#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/EncodingInfo.h"
#include "Support/PlatformAbstraction/ICU/ICUUtils.h"
#include "Support/PlatformAbstraction/IWStringConverter.h"
#include "Support/PlatformAbstraction/WStringConverterRegistry.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <unicode/ucnv.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace Velmo::Support
{
// Lets test failures show the text ("<null>" for a null string).
inline void PrintTo(const velmo_wstring& in_string, std::ostream* out_stream)
{
    if (in_string.IsNull())
        *out_stream << "<null>";
    else
        *out_stream << '"' << in_string.GetAsUTF8() << '"';
}
} // namespace Velmo::Support

namespace Velmo::Support::Test
{
// The message key of the ErrorException that in_action throws, or a marker when it throws none.
inline std::string KeyOfThrown(const std::function<void()>& in_action)
{
    try
    {
        in_action();
    }
    catch (const ErrorException& e)
    {
        return e.GetDiagnostic().GetMessageKey().GetAsUTF8();
    }
    return "<nothing thrown>";
}

// Parameters of the ErrorException that in_action throws, as UTF-8.
inline std::vector<std::string> ParamsOfThrown(const std::function<void()>& in_action)
{
    std::vector<std::string> params;
    try
    {
        in_action();
    }
    catch (const ErrorException& e)
    {
        for (const velmo_wstring& param : e.GetMessageParams())
            params.push_back(param.GetAsUTF8());
    }
    return params;
}

inline EncodingType Utf8Source()
{
    return ENC_UTF8;
}

inline EncodingType Latin1Source()
{
    return ENC_LATIN1;
}

// Sets the application encoding the tests rely on (ICU's default would follow the process locale).
inline void UseAppEncoding(WStringConverterRegistry::AppCharEncodingSource in_source)
{
    WStringConverterRegistry::SetAppCharEncodingSource(in_source);
    velmo_wstring::InitializeAppCharEncoding();
}

// A minimal platform converter over plain ICU converters, standing in for the platform's pooled one.
class IcuTestConverter : public IWStringConverter
{
  public:
    int m_toWStringCalls = 0;
    int m_fromWStringCalls = 0;

    void ConvertToWString(const void* in_buffer, std::int32_t in_lengthInBytes, EncodingType in_encoding,
                          velmo_wstring& out_string) override
    {
        ++m_toWStringCalls;
        if (nullptr == in_buffer)
        {
            out_string.Clear();
            return;
        }
        if (VELMO_NTS == in_lengthInBytes)
            in_lengthInBytes = EncodingInfo::GetNullTerminatedStringLength(in_buffer, in_encoding);
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open(ICUUtils::GetEncoding(in_encoding), &status);
        status = U_ZERO_ERROR;
        const std::int32_t capacity = 2 * in_lengthInBytes + 2;
        velmo_wstring result(velmo_wstring::GetEmptyString());
        char16_t* buffer = result.GetWritableBuffer(2 * capacity);
        const std::int32_t length = ucnv_toUChars(
            converter, buffer, capacity, static_cast<const char*>(in_buffer), in_lengthInBytes, &status);
        result.ReleaseWritableBuffer(2 * length);
        ucnv_close(converter);
        out_string.Swap(result);
    }

    std::int32_t GetUpperBoundLengthAsEncoding(const char16_t*, std::int32_t in_length,
                                               EncodingType in_encoding) override
    {
        return in_length * EncodingInfo::GetMaxBytesInCodePoint(in_encoding);
    }
    using IWStringConverter::GetUpperBoundLengthAsEncoding;

    std::int32_t GetLengthAsEncoding(const char16_t* in_buffer, std::int32_t in_length,
                                     EncodingType in_encoding) override
    {
        std::vector<char> scratch(
            static_cast<std::size_t>(GetUpperBoundLengthAsEncoding(in_buffer, in_length, in_encoding)) + 1);
        bool truncated = false;
        return ConvertFromWString(in_buffer, in_length, scratch.data(),
                                  static_cast<std::int32_t>(scratch.size()), in_encoding, truncated);
    }
    using IWStringConverter::GetLengthAsEncoding;

    std::int32_t ConvertFromWString(const char16_t* in_buffer, std::int32_t in_length, void* out_buffer,
                                    std::int32_t in_bufferLength, EncodingType in_encoding,
                                    bool& out_truncated) override
    {
        ++m_fromWStringCalls;
        out_truncated = false;
        if (nullptr == in_buffer)
            return 0;
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open(ICUUtils::GetEncoding(in_encoding), &status);
        status = U_ZERO_ERROR;
        const std::int32_t written = ucnv_fromUChars(converter, static_cast<char*>(out_buffer),
                                                     in_bufferLength, in_buffer, in_length, &status);
        ucnv_close(converter);
        out_truncated = (U_BUFFER_OVERFLOW_ERROR == status);
        return out_truncated ? in_bufferLength : written;
    }
    using IWStringConverter::ConvertFromWString;

    std::int32_t GetNullTerminatedStringLength(const void* in_buffer, EncodingType in_encoding) override
    {
        return EncodingInfo::GetNullTerminatedStringLength(in_buffer, in_encoding);
    }

    bool ConvertFromASCIIString(const char*, std::int32_t, void*, std::int32_t, EncodingType, bool) override
    {
        return false;
    }

    bool ConvertToASCIIString(const void*, std::int32_t, EncodingType, char*, std::int32_t) override
    {
        return false;
    }
};

// Installs a converter for the life of the object.
class ScopedConverterInstall
{
  public:
    explicit ScopedConverterInstall(IWStringConverter* in_converter)
    {
        WStringConverterRegistry::SetConverter(in_converter);
    }
    ~ScopedConverterInstall() { WStringConverterRegistry::SetConverter(nullptr); }
    ScopedConverterInstall(const ScopedConverterInstall&) = delete;
    ScopedConverterInstall& operator=(const ScopedConverterInstall&) = delete;
};
} // namespace Velmo::Support::Test
