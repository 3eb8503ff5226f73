#pragma once
// The implementation row descriptor (IRD) of a statement: the columns of the current result, borrowed from
// it, as descriptor records. It keeps no records of its own; the application may set only its two header
// pointers.

#include "ODBC/Descriptor/Descriptor.h"

#include <cstdint>

namespace Velmo::DSI
{
class IColumn;
class IColumns;
} // namespace Velmo::DSI

namespace Velmo::Support
{
class IWarningListener;
}

namespace Velmo::ODBC
{
class Statement;

class ImplRowDescriptor : public Descriptor
{
  public:
    // in_statement may be null; it tells whether bookmarks are in use (none without it).
    ImplRowDescriptor(Support::SharedPtr<Support::IMessageSource> in_messageSource, Support::ILogger* in_log,
                      Support::CriticalSection* in_lock, Connection* in_parentConnection,
                      Statement* in_statement);
    ~ImplRowDescriptor() override;

    // The columns of the result that became current (borrowed), or none.
    void SetColumns(DSI::IColumns* in_columns);
    void ClearColumns();
    bool IsPopulated();

    // A column (1-based); NoDataException "DescRecNotFound" past the last.
    DSI::IColumn* GetColumn(std::uint16_t in_column);

    // One field of a column into an application buffer (SQLColAttribute, SQLDescribeCol): integers in their
    // field's width (DescriptorHelper.h), strings with the full length and 01004 on truncation.
    void GetRecordField(Support::IWarningListener* in_diagnostics, DSI::IColumn* in_column,
                        SQLSMALLINT in_fieldIdentifier, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                        SQLINTEGER* out_stringLength, bool in_isLengthInChars);

    SQLULEN* GetRowsProcessedPtr();
    SQLUSMALLINT* GetArrayStatusPtr();
    // Both cells a fetch fills, read under one hold of the lock.
    struct FetchCells
    {
        SQLUSMALLINT* m_arrayStatus;
        SQLULEN* m_rowsProcessed;
    };
    FetchCells GetFetchCells();

    // Descriptor
    void GetField(Support::IWarningListener* in_diagnostics, SQLSMALLINT in_recNumber,
                  SQLSMALLINT in_fieldIdentifier, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                  SQLINTEGER* out_stringLength, bool in_isLengthInChars) override;
    void SetField(SQLSMALLINT in_recNumber, SQLSMALLINT in_fieldIdentifier, SQLPOINTER in_value,
                  SQLINTEGER in_bufferLength) override;
    bool HasRecord(SQLSMALLINT in_recNumber) override;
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
    // HY007 "StmtNotPrep" before a result was described.
    void CheckPopulated();
    // SQL_ATTR_USE_BOOKMARKS of the statement is on.
    bool AreBookmarksInUse();

    DSI::IColumns* m_columns = nullptr;
    bool m_isPopulated = false;
    Statement* m_statement;
};
} // namespace Velmo::ODBC
