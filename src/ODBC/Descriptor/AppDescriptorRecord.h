#pragma once
// A record of an application descriptor (ARD or APD): one bound column or parameter. Its C type and the
// type's length, precision, scale, octet length and encoding live in a SqlCData taken from the connection's
// pool, which also holds the data pointer and the current row's data offset; the record adds the length and
// indicator pointers and the strides of the current binding.
//
// A change of a field that really changes its value counts on the owning descriptor's change counters, the
// record's and the descriptor's. Any other set of a field (one of the three pointers, or a value set again)
// counts on the descriptor's counter alone: the record converts as before, but its cells may lie elsewhere
// (setting the C type, even the same one, clears the record's row addressing) or its column may be bound or
// unbound, which whoever keeps the bindings or their addressing must see before the next row.

#include "ODBC/Descriptor/DescriptorRecord.h"
#include "ODBC/Descriptor/RowBinding.h"
#include "Support/AutoPtr.h"

#include <cstdint>

namespace Velmo::Support
{
class IWarningListener;
class SqlCData;
class SqlCDataTypeUtilities;
class SqlTypeMetadata;
} // namespace Velmo::Support

namespace Velmo::ODBC
{
class AppDescriptor;

class AppDescriptorRecord : public DescriptorRecord
{
  public:
    // in_owner may be null only for a descriptor's default record, whose fields are never set.
    AppDescriptorRecord(DSI::IConnection* in_connection, AppDescriptor* in_owner, std::uint16_t in_recNumber);
    ~AppDescriptorRecord() override;

    AppDescriptorRecord(const AppDescriptorRecord&) = delete;
    AppDescriptorRecord& operator=(const AppDescriptorRecord&) = delete;

    // A C type the connection supports.
    bool IsValidType(SQLSMALLINT in_type) override;
    bool IsTypeOfData(SQLSMALLINT in_type) override;
    // InvalidCTypeException "IllegalDescConciseType" for a code that is no type. A code that is a SQL type
    // but no C type (an implementation descriptor's record copied here) is kept as the code, to be replaced
    // before the record is used.
    bool SetConciseType(SQLSMALLINT in_conciseType) override;

    // A standard field of the record in its width (DescriptorHelper.h); HY000 "InvalidDescFieldIdent" for a
    // field that is not one.
    void GetField(SQLSMALLINT in_field, SQLPOINTER out_value, SQLINTEGER* out_stringLength);
    // in_value: the address of the value in the field's width, or the pointer of a pointer field. Setting
    // SQL_DESC_DATA_PTR checks the record's consistency first (HY021, HY104).
    void SetField(SQLSMALLINT in_field, SQLPOINTER in_value);

    // A driver-defined field kept in the C type metadata; SQL_NO_DATA when it has no value.
    void GetCustomField(Support::IWarningListener* in_diagnostics, SQLSMALLINT in_field, SQLPOINTER out_value,
                        SQLINTEGER in_bufferLength, SQLINTEGER* out_stringLength, bool in_isLengthInChars);
    // The application's value (as SQLSetDescField passes it) in the type the connection declares.
    void SetCustomField(SQLSMALLINT in_field, SQLPOINTER in_value, SQLINTEGER in_bufferLength);

    // Points the record at 1-based row in_row of the application's arrays: the data offset goes into the C
    // data, the length/indicator offset and both strides into the record (RowBinding.h).
    void SetOffset(SQLINTEGER in_bindType, SQLLEN in_bindOffset, SQLULEN in_row);

    // For a parameter whose C type is SQL_C_DEFAULT: the encoding of its data follows the default C type of
    // the parameter's SQL type (the connection's application encoding for SQL_C_CHAR, the Driver Manager's
    // for SQL_C_WCHAR).
    void SetDefaultEncoding(const Support::SqlTypeMetadata* in_sqlType);

    Support::SqlCData* GetCData() { return m_cData.Get(); }
    SQLSMALLINT GetConciseType() const;
    SQLLEN* GetIndicatorPtr() const { return m_indicatorPtr; }
    SQLLEN* GetOctetLengthPtr() const { return m_octetLengthPtr; }
    SQLPOINTER GetDataPtr() const;

    // The cells of the row of the last SetOffset (null when the pointer is).
    SQLLEN* GetRowIndicatorPtr() const { return OffsetBoundPointer(m_indicatorPtr, m_lengthIndicatorOffset); }
    SQLLEN* GetRowOctetLengthPtr() const
    {
        return OffsetBoundPointer(m_octetLengthPtr, m_lengthIndicatorOffset);
    }
    SQLPOINTER GetRowDataPtr() const;

    SQLLEN GetBindBaseOffset() const { return m_bindBaseOffset; }
    SQLLEN GetLengthIndicatorOffset() const { return m_lengthIndicatorOffset; }
    SQLLEN GetLengthIndicatorStride() const { return m_lengthIndicatorStride; }
    SQLLEN GetDataStride() const { return m_dataStride; }
    std::uint16_t GetRecordNumber() const { return m_recNumber; }

  private:
    // Counts a change on the owner (the change counters) and marks the record unchecked.
    void OnChanged();
    // The size of one value in a column-wise array.
    SQLLEN GetColumnDataStride() const;

    Support::AutoPtr<Support::SqlCData> m_cData;
    SQLLEN* m_indicatorPtr = nullptr;
    SQLLEN* m_octetLengthPtr = nullptr;
    SQLLEN m_bindBaseOffset = 0;
    SQLLEN m_lengthIndicatorOffset = 0;
    SQLLEN m_lengthIndicatorStride = 0;
    SQLLEN m_dataStride = 0;
    AppDescriptor* m_owner;
    std::uint16_t m_recNumber;
    Support::SqlCDataTypeUtilities* m_cTypes;
};
} // namespace Velmo::ODBC
