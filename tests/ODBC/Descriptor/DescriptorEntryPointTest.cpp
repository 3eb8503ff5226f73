// Explicit application descriptors reached by their handles through the driver's ODBC functions, ANSI and
// wide forms, with the application's buffers above 4 GiB.

#include "DescriptorTestSupport.h"
#include "ODBC/CInterface/CInterface.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace Velmo::ODBC::DescriptorTest::DescriptorEntryPointTestFile
{
namespace
{
using SetFieldFunction = SQLRETURN (*)(SQLHDESC, SQLSMALLINT, SQLSMALLINT, SQLPOINTER, SQLINTEGER);
using GetFieldFunction = SQLRETURN (*)(SQLHDESC, SQLSMALLINT, SQLSMALLINT, SQLPOINTER, SQLINTEGER,
                                       SQLINTEGER*);

// One page mapped at an address above 4 GiB, whichever allocator the build has: a program linked without
// position independence has its heap below 4 GiB, the sanitizers' allocators keep theirs far above it. The
// first hint that the kernel maps as asked is taken: 1 TiB lies in the range AddressSanitizer reserves for
// its shadow, 32 TiB in the one it leaves to the program, and ThreadSanitizer allows only the last (where it
// puts position-independent programs).
class PageAbove4GiB
{
  public:
    PageAbove4GiB()
    {
        for (const std::uintptr_t hint : {std::uintptr_t{1} << 40, std::uintptr_t{0x2000'0000'0000},
                                          std::uintptr_t{0x5600'0000'0000}})
        {
            void* const address = mmap(reinterpret_cast<void*>(hint), s_size, PROT_READ | PROT_WRITE,
                                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
            if (MAP_FAILED == address)
            {
                m_lastError = errno;
                continue;
            }
            // A kernel older than 4.17 takes the flag as a hint and may map elsewhere.
            if (reinterpret_cast<std::uintptr_t>(address) == hint)
            {
                m_address = address;
                return;
            }
            munmap(address, s_size);
        }
    }

    ~PageAbove4GiB()
    {
        if (nullptr != m_address)
            munmap(m_address, s_size);
    }

    PageAbove4GiB(const PageAbove4GiB&) = delete;
    PageAbove4GiB& operator=(const PageAbove4GiB&) = delete;

    void* GetAddress() const
    {
        return m_address;
    }

    int GetLastError() const
    {
        return m_lastError;
    }

  private:
    static constexpr std::size_t s_size = 4096;
    void* m_address = nullptr;
    int m_lastError = 0;
};

class DescriptorEntryPointTest : public DescriptorFixture
{
  protected:
    // A descriptor as SQLAllocHandle makes one: owned by the connection, found by its handle.
    SQLHANDLE AllocDescriptor()
    {
        ExplicitAppDescriptor* descriptor =
            new ExplicitAppDescriptor(GetMessageSource(), m_connection->GetLog(), m_connection);
        m_connection->AddExplicitAppDescriptor(descriptor);
        return Driver::GetDriverUnlocked()->RegisterAppDescriptor(descriptor);
    }
};

TEST_F(DescriptorEntryPointTest, HeapPointersRoundTripAndAreCopiedAtFullWidth)
{
    // The application's arrays of a three-row binding, on a page above 4 GiB: a pointer cut to 32 bits reads
    // back as another address.
    const PageAbove4GiB page;
    ASSERT_NE(nullptr, page.GetAddress()) << "no page above 4 GiB could be mapped: "
                                          << std::strerror(page.GetLastError());
    struct Arrays
    {
        SQLINTEGER m_values[3];
        SQLLEN m_indicators[3];
        SQLLEN m_lengths[3];
        SQLUSMALLINT m_statuses[3];
        SQLLEN m_bindOffset[1];
    };
    Arrays* const arrays = new (page.GetAddress()) Arrays{};
    const struct
    {
        SQLSMALLINT m_record;
        SQLSMALLINT m_field;
        void* m_pointer;
    } pointers[] = {{1, SQL_DESC_DATA_PTR, arrays->m_values},
                    {1, SQL_DESC_INDICATOR_PTR, arrays->m_indicators},
                    {1, SQL_DESC_OCTET_LENGTH_PTR, arrays->m_lengths},
                    {0, SQL_DESC_ARRAY_STATUS_PTR, arrays->m_statuses},
                    {0, SQL_DESC_BIND_OFFSET_PTR, arrays->m_bindOffset}};
    for (const auto& pointer : pointers)
        ASSERT_GT(reinterpret_cast<std::uintptr_t>(pointer.m_pointer), std::uintptr_t{0xFFFFFFFF});

    const struct
    {
        const char* m_form;
        SetFieldFunction m_set;
        GetFieldFunction m_get;
    } forms[] = {{"ANSI", &CInterface::SQLSetDescField, &CInterface::SQLGetDescField},
                 {"wide", &CInterface::SQLSetDescFieldW, &CInterface::SQLGetDescFieldW}};
    for (const auto& form : forms)
    {
        SCOPED_TRACE(form.m_form);
        const SQLHANDLE source = AllocDescriptor();
        const SQLHANDLE target = AllocDescriptor();
        ASSERT_EQ(SQL_SUCCESS, form.m_set(source, 1, SQL_DESC_CONCISE_TYPE,
                                          reinterpret_cast<SQLPOINTER>(SQLLEN{SQL_C_SLONG}), 0));
        const SQLULEN arraySize = (SQLULEN{1} << 33) + 3;
        ASSERT_EQ(SQL_SUCCESS,
                  form.m_set(source, 0, SQL_DESC_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(arraySize), 0));
        for (const auto& pointer : pointers)
        {
            ASSERT_EQ(SQL_SUCCESS, form.m_set(source, pointer.m_record, pointer.m_field, pointer.m_pointer,
                                              SQL_IS_POINTER))
                << pointer.m_field;
        }

        ASSERT_EQ(SQL_SUCCESS, CInterface::SQLCopyDesc(source, target));
        for (const SQLHANDLE descriptor : {source, target})
        {
            for (const auto& pointer : pointers)
            {
                SQLPOINTER read = nullptr;
                SQLINTEGER length = 0;
                EXPECT_EQ(SQL_SUCCESS, form.m_get(descriptor, pointer.m_record, pointer.m_field, &read,
                                                  SQL_IS_POINTER, &length))
                    << pointer.m_field;
                EXPECT_EQ(pointer.m_pointer, read) << pointer.m_field;
                EXPECT_EQ(8, length) << pointer.m_field;
            }
            SQLULEN readSize = 0;
            EXPECT_EQ(SQL_SUCCESS, form.m_get(descriptor, 0, SQL_DESC_ARRAY_SIZE, &readSize, 0, nullptr));
            EXPECT_EQ(arraySize, readSize);
        }
    }

    // A handle that is no descriptor.
    SQLPOINTER read = nullptr;
    EXPECT_EQ(SQL_INVALID_HANDLE, CInterface::SQLGetDescFieldW(m_connection->GetHandle(), 1,
                                                               SQL_DESC_DATA_PTR, &read, 0, nullptr));
}
} // namespace
} // namespace Velmo::ODBC::DescriptorTest::DescriptorEntryPointTestFile
