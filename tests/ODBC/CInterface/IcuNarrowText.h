// The ANSI text ODBC asks for, through plain ICU: a wide text's bytes in a narrow encoding, and the longest
// prefix of its whole characters that leaves room for the terminator in a buffer.
#pragma once

#include "Support/PlatformAbstraction/EncodingType.h"
#include "Support/PlatformAbstraction/ICU/ICUUtils.h"

#include <gtest/gtest.h>

#include <unicode/ucnv.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Velmo::ODBC::IcuNarrowText
{
// Bytes of UTF-16 text in a narrow encoding.
inline std::string Narrow(const std::u16string& in_text, Support::EncodingType in_encoding)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(Support::ICUUtils::GetEncoding(in_encoding), &status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    std::string narrow(in_text.size() * 4 + 4, '\0');
    status = U_ZERO_ERROR;
    const std::int32_t length =
        ucnv_fromUChars(converter, narrow.data(), static_cast<std::int32_t>(narrow.size()), in_text.data(),
                        static_cast<std::int32_t>(in_text.size()), &status);
    ucnv_close(converter);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    narrow.resize(static_cast<std::size_t>(std::max(length, 0)));
    return narrow;
}

// The narrow bytes of the text's whole characters while they leave room for the terminator in a buffer of
// in_bufferLength bytes (at least 1).
inline std::string WholeCharacterPrefix(const std::u16string& in_text, Support::EncodingType in_encoding,
                                        std::size_t in_bufferLength)
{
    std::string prefix;
    for (std::size_t i = 0; i < in_text.size();)
    {
        const std::size_t width = ((in_text[i] & 0xFC00) == 0xD800) ? 2 : 1;
        const std::string next = prefix + Narrow(in_text.substr(i, width), in_encoding);
        if (next.size() + 1 > in_bufferLength)
            break;
        prefix = next;
        i += width;
    }
    return prefix;
}
} // namespace Velmo::ODBC::IcuNarrowText
