#pragma once
// An application descriptor (ARD or APD): the implicit one of a statement, or one the application allocates
// on a connection (ExplicitAppDescriptor). Its records describe the application's buffers; readers keep
// snapshots of its change counters and identity to tell whether the bindings changed.
//
// Records are numbered from 1; record 0 is the bookmark record, usable only when the descriptor allows
// bookmarks (an ARD, an explicit descriptor). The records vector always has SQL_DESC_COUNT + 1 slots; a slot
// without a record reads as the default record.

#include "ODBC/Descriptor/AppDescriptorRecord.h"
#include "ODBC/Descriptor/Descriptor.h"
#include "ODBC/Descriptor/RecordSlots.h"
#include "ODBC/QueryManager/ParameterSets.h"
#include "Support/AutoPtr.h"

#include <array>
#include <cstdint>
#include <set>
#include <vector>

namespace Velmo::ODBC
{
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

    // Whether the parameter of the record is data-at-execution in the iterator's last row or, when not,
    // in one of the rows after it, on which the iterator is then left; false when no row is.
    bool LocateDataAtExecRow(std::uint16_t in_recNumber, ParameterSets::Iterator& io_rows);

    // The bound record, or null.
    AppDescriptorRecord* GetRecord(std::uint16_t in_recNumber);

    // Change counters of the descriptor and of one record (0 for a number never bound), and the
    // descriptor's identity. The record's counter moves when its values change; the descriptor's also when
    // the count changes or any record field is set, so that an unchanged counter means that every record
    // still has its values, its pointers and the row its cells were last pointed at.
    std::uint64_t GetChangeCounter();
    std::uint64_t GetRecordChangeCounter(std::uint16_t in_recNumber);
    const std::array<std::uint8_t, 16>& GetIdentity();

    // The bind offset of the execution in progress.
    SQLLEN GetExecutionBindOffset();
    void SetExecutionBindOffset(SQLLEN in_offset);
    // The value SQL_DESC_BIND_OFFSET_PTR points at now; 0 without one.
    SQLLEN GetCurrentBindOffset();

    // Where the rows of a row set about to be fetched lie: the bind type and the current bind offset, which
    // becomes the execution bind offset. One lock for the three, as this runs for every row set.
    struct RowSetBinding
    {
        SQLINTEGER m_bindType;
        SQLLEN m_bindOffset;
    };
    RowSetBinding StartRowSet();

    // Header fields, typed.
    SQLULEN GetArraySize();
    SQLINTEGER GetBindType();
    SQLLEN* GetBindOffsetPtr();
    SQLUSMALLINT* GetArrayStatusPtr();

    // The records' changes count here: the record's counter and the descriptor's.
    void OnRecordChanged(std::uint16_t in_recNumber);
    // A record field set without a change of the record's values (a pointer, or a value set again): the
    // descriptor's counter alone (AppDescriptorRecord.h).
    void OnRecordFieldSet();

    // The record (created, raising SQL_DESC_COUNT to its number, when missing).
    AppDescriptorRecord* GetOrCreateRecord(std::uint16_t in_recNumber);
    // The record, or the default record for a slot without one; NoDataException "InvalidDescIndex" past the
    // records.
    AppDescriptorRecord* GetRecordOrDefault(std::uint16_t in_recNumber);
    // The record when it exists and the connection declares the custom field for its C type; else null.
    AppDescriptorRecord* FindCustomFieldRecord(std::uint16_t in_recNumber, SQLSMALLINT in_fieldIdentifier);

    // Descriptor
    void GetField(Support::IWarningListener* in_diagnostics, SQLSMALLINT in_recNumber,
                  SQLSMALLINT in_fieldIdentifier, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                  SQLINTEGER* out_stringLength, bool in_isLengthInChars) override;
    void SetField(SQLSMALLINT in_recNumber, SQLSMALLINT in_fieldIdentifier, SQLPOINTER in_value,
                  SQLINTEGER in_bufferLength) override;
    bool HasRecord(SQLSMALLINT in_recNumber) override;
    // Destroys the record; dropping the last one lowers SQL_DESC_COUNT to the highest record left.
    void DropRecord(SQLSMALLINT in_recNumber) override;
    void SetDescField(SQLSMALLINT in_recNumber, SQLSMALLINT in_fieldIdentifier, SQLPOINTER in_value,
                      SQLINTEGER in_bufferLength) override;
    void CopyDesc(Descriptor* in_source) override;
    void GetRecord(Support::IWarningListener* in_diagnostics, SQLSMALLINT in_recNumber, SQLWCHAR* out_name,
                   SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength, SQLSMALLINT* out_type,
                   SQLSMALLINT* out_subType, SQLLEN* out_length, SQLSMALLINT* out_precision,
                   SQLSMALLINT* out_scale, SQLSMALLINT* out_nullable) override;
    void SetRecord(SQLSMALLINT in_recNumber, SQLSMALLINT in_type, SQLSMALLINT in_subType, SQLLEN in_length,
                   SQLSMALLINT in_precision, SQLSMALLINT in_scale, SQLPOINTER in_data,
                   SQLLEN* in_stringLength, SQLLEN* in_indicator) override;
    void RejectReadOnlyField(SQLSMALLINT in_fieldIdentifier) override;
    bool IsHeaderField(SQLSMALLINT in_fieldIdentifier) override;

  private:
    // The standard fields the records serve.
    static bool IsRecordField(SQLSMALLINT in_fieldIdentifier);
    // 07009 "BookmarkColumnNotSupported" for record 0 of a descriptor without bookmarks.
    void CheckBookmarkRecord(SQLSMALLINT in_recNumber);
    // Gives the records vector in_count + 1 slots, destroying the records above in_count, and counts the
    // change of every position it removes.
    void ResizeRecords(std::uint16_t in_count);
    void IncrementRecordCounter(std::uint16_t in_recNumber);
    // The bind offset's current value (0 without a bind offset pointer); under the descriptor's lock.
    SQLLEN ReadBindOffset();

    RecordSlots<AppDescriptorRecord> m_records;
    AppDescriptorRecord m_defaultRecord;
    bool m_hasBookmarks;
    SQLLEN m_executionBindOffset = 0;
    std::array<std::uint8_t, 16> m_identity{};
    std::vector<std::uint64_t> m_recordChangeCounters;
    std::uint64_t m_changeCounter = 0;
};

// The lock an explicit descriptor owns, built before the descriptor that uses it.
struct OwnDescriptorLock
{
    Support::CriticalSection m_ownLock;
};

// An application descriptor allocated by the application on a connection: its own lock, SQL_DESC_ALLOC_TYPE
// SQL_DESC_ALLOC_USER, bookmarks allowed, and the statements that use it as their ARD or APD. Freeing it
// tells each of them, so that they return to their implicit descriptors.
class ExplicitAppDescriptor : private OwnDescriptorLock, public AppDescriptor
{
  public:
    ExplicitAppDescriptor(Support::SharedPtr<Support::IMessageSource> in_messageSource,
                          Support::ILogger* in_log, Connection* in_parentConnection);
    // Calls DropDescriptor on every statement still registered; a failure of one is logged, not thrown.
    ~ExplicitAppDescriptor() override;

    bool IsExplicit() override;
    void RegisterListener(IDescriptorDeleteListener* in_listener) override;
    void UnregisterListener(IDescriptorDeleteListener* in_listener) override;

  private:
    std::set<IDescriptorDeleteListener*> m_listeners;
};
} // namespace Velmo::ODBC
