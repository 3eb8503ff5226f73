#include "Support/PlatformAbstraction/IWStringConverter.h"

#include "Support/PlatformAbstraction/velmo_wstring.h"

namespace Velmo::Support
{
IWStringConverter::~IWStringConverter() = default;

std::int32_t IWStringConverter::GetUpperBoundLengthAsEncoding(const velmo_wstring& in_string,
                                                              EncodingType in_encoding)
{
    return GetUpperBoundLengthAsEncoding(in_string.GetConstBuffer(), in_string.GetLength(), in_encoding);
}

std::int32_t IWStringConverter::GetLengthAsEncoding(const velmo_wstring& in_string, EncodingType in_encoding)
{
    return GetLengthAsEncoding(in_string.GetConstBuffer(), in_string.GetLength(), in_encoding);
}

std::int32_t IWStringConverter::ConvertFromWString(const velmo_wstring& in_string, void* out_buffer,
                                                   std::int32_t in_bufferLength, EncodingType in_encoding,
                                                   bool& out_truncated)
{
    return ConvertFromWString(in_string.GetConstBuffer(), in_string.GetLength(), out_buffer, in_bufferLength,
                              in_encoding, out_truncated);
}
} // namespace Velmo::Support
