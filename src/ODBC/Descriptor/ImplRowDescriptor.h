#pragma once
// The implementation row descriptor (IRD) of a statement: the columns of the current result, borrowed from
// it, as descriptor records.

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
    // in_statement may be null.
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

    // One field of a column into an application buffer (SQLColAttribute).
    void GetRecordField(Support::IWarningListener* in_diagnostics, DSI::IColumn* in_column,
                        SQLSMALLINT in_fieldIdentifier, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                        SQLINTEGER* out_stringLength, bool in_isLengthInChars);

    SQLULEN* GetRowsProcessedPtr();
    SQLUSMALLINT* GetArrayStatusPtr();

  private:
    Statement* m_statement;
};
} // namespace Velmo::ODBC
