#pragma once
// An application descriptor (ARD or APD): the implicit one of a statement, or one the application allocates
// on a connection. Its records describe the application's buffers; readers keep snapshots of its change
// counters and identity to tell whether the bindings changed.

#include "ODBC/Descriptor/Descriptor.h"
#include "ODBC/QueryManager/ParameterSets.h"

#include <array>
#include <cstdint>

namespace Velmo::ODBC
{
class AppDescriptorRecord;

class AppDescriptor : public Descriptor
{
  public:
    // in_hasBookmarks: whether record 0 (the bookmark record) may be used.
    AppDescriptor(Support::SharedPtr<Support::IMessageSource> in_messageSource, Support::ILogger* in_log,
                  bool in_hasBookmarks, Support::CriticalSection* in_lock, Connection* in_parentConnection);
    ~AppDescriptor() override;

    // SQLBindCol on this descriptor.
    void BindColumn(std::uint16_t in_recNumber, std::int16_t in_cType, SQLPOINTER in_targetValue,
                    SQLLEN in_bufferLength, SQLLEN* in_strLenOrInd);

    // 07002 "DescRecNotSeq" unless records 1 to in_count are bound.
    void CheckRecordsSequential(std::uint16_t in_count);
    // The number of records bound without a gap from record 1.
    std::uint16_t GetContiguousRecordCount();

    // Moves the iterator to the record's next data-at-execution row; false when there is none.
    bool LocateDataAtExecRow(std::uint16_t in_recNumber, ParameterSets::Iterator& io_rows);

    // The bound record, or null.
    AppDescriptorRecord* GetRecord(std::uint16_t in_recNumber);

    // Change counters of the descriptor and of one record, and the descriptor's identity.
    std::uint64_t GetChangeCounter();
    std::uint64_t GetRecordChangeCounter(std::uint16_t in_recNumber);
    const std::array<std::uint8_t, 16>& GetIdentity();

    // The bind offset of the execution in progress.
    SQLLEN GetExecutionBindOffset();
    void SetExecutionBindOffset(SQLLEN in_offset);

    // Header fields, typed.
    SQLULEN GetArraySize();
    SQLINTEGER GetBindType();
    SQLLEN* GetBindOffsetPtr();
    SQLUSMALLINT* GetArrayStatusPtr();

  private:
    bool m_hasBookmarks;
};
} // namespace Velmo::ODBC
