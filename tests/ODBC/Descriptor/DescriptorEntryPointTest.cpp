// Explicit application descriptors reached by their handles through the driver's ODBC functions, ANSI and
// wide forms, with the application's buffers on the heap.

#include "DescriptorTestSupport.h"
#include "ODBC/CInterface/CInterface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace Velmo::ODBC::DescriptorTest
{
namespace
{
using SetFieldFunction = SQLRETURN (*)(SQLHDESC, SQLSMALLINT, SQLSMALLINT, SQLPOINTER, SQLINTEGER);
using GetFieldFunction = SQLRETURN (*)(SQLHDESC, SQLSMALLINT, SQLSMALLINT, SQLPOINTER, SQLINTEGER,
                                       SQLINTEGER*);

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
    // The application's arrays of a three-row binding.
    std::vector<SQLINTEGER> values(3);
    std::vector<SQLLEN> indicators(3);
    std::vector<SQLLEN> lengths(3);
    std::vector<SQLUSMALLINT> statuses(3);
    std::vector<SQLLEN> bindOffset(1);
    const struct
    {
        SQLSMALLINT m_record;
        SQLSMALLINT m_field;
        void* m_pointer;
    } pointers[] = {{1, SQL_DESC_DATA_PTR, values.data()},
                    {1, SQL_DESC_INDICATOR_PTR, indicators.data()},
                    {1, SQL_DESC_OCTET_LENGTH_PTR, lengths.data()},
                    {0, SQL_DESC_ARRAY_STATUS_PTR, statuses.data()},
                    {0, SQL_DESC_BIND_OFFSET_PTR, bindOffset.data()}};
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
} // namespace Velmo::ODBC::DescriptorTest
