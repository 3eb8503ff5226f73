// Rules of the call bodies that need no handle.

#include "ODBC/CInterface/CInterface.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace CallBodyTestFile
{
namespace
{
using Velmo::ODBC::CInterface::GetSetParamValueMaxBufferLength;

TEST(CallBodyTest, AnUnknownParameterBufferLengthCoversTheAddressSpaceLeftButNeverMoreThanInt32Max)
{
    struct Case
    {
        const char* m_description;
        std::uintptr_t m_address;
        SQLLEN m_bufferLength;
    };
    const Case cases[] = {{"a low address", 0x1000, INT32_MAX},
                          {"an address above 4 GiB", std::uintptr_t{0x7ffd12345678}, INT32_MAX},
                          {"268435455 bytes below the top", UINTPTR_MAX - 268435455u, 268435455},
                          {"INT32_MAX bytes below the top", UINTPTR_MAX - INT32_MAX, INT32_MAX},
                          {"one byte below the top", UINTPTR_MAX - 1, 1},
                          {"null", 0, INT32_MAX}};
    for (const Case& row : cases)
    {
        EXPECT_EQ(row.m_bufferLength,
                  GetSetParamValueMaxBufferLength(reinterpret_cast<SQLPOINTER>(row.m_address)))
            << row.m_description;
    }
}
} // namespace
} // namespace CallBodyTestFile
