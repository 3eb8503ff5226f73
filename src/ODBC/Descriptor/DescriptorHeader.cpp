#include "ODBC/Descriptor/DescriptorHeader.h"

#include "ODBC/Descriptor/DescriptorHelper.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "Tools/Trace.h"

namespace Velmo::ODBC
{
using namespace Support;

void DescriptorHeader::GetField(SQLSMALLINT in_field, SQLPOINTER out_value,
                                SQLINTEGER* out_stringLength) const
{
    switch (in_field)
    {
    case SQL_DESC_ALLOC_TYPE:
        DescriptorHelper::WriteFieldValue(in_field, m_allocType, out_value, out_stringLength);
        return;
    case SQL_DESC_COUNT:
        DescriptorHelper::WriteFieldValue(in_field, m_count, out_value, out_stringLength);
        return;
    case SQL_DESC_ARRAY_SIZE:
        DescriptorHelper::WriteFieldValue(in_field, static_cast<std::int64_t>(m_arraySize), out_value,
                                          out_stringLength);
        return;
    case SQL_DESC_BIND_TYPE:
        DescriptorHelper::WriteFieldValue(in_field, m_bindType, out_value, out_stringLength);
        return;
    case SQL_DESC_ARRAY_STATUS_PTR:
        DescriptorHelper::WritePointerField(m_arrayStatusPtr, out_value, out_stringLength);
        return;
    case SQL_DESC_BIND_OFFSET_PTR:
        DescriptorHelper::WritePointerField(m_bindOffsetPtr, out_value, out_stringLength);
        return;
    case SQL_DESC_ROWS_PROCESSED_PTR:
        DescriptorHelper::WritePointerField(m_rowsProcessedPtr, out_value, out_stringLength);
        return;
    default:
        ThrowODBCInternalException(
            ODBCInternalException(OdbcErrInvalidDescFieldIdent, NumberParameter(in_field)));
    }
}

void DescriptorHeader::SetField(SQLSMALLINT in_field, SQLPOINTER in_value)
{
    switch (in_field)
    {
    case SQL_DESC_ARRAY_SIZE:
        m_arraySize = static_cast<SQLULEN>(DescriptorHelper::ReadFieldValue(in_field, in_value));
        return;
    case SQL_DESC_BIND_TYPE:
    {
        // A row size: a negative one would address the rows backwards from the application's buffers.
        const std::int64_t bindType = DescriptorHelper::ReadFieldValue(in_field, in_value);
        if (bindType < 0)
            VELMO_THROW(ErrorException(DIAG_INVALID_ATTR_VAL, ODBC_ERROR, OdbcErrInvalidAttrVal));
        m_bindType = static_cast<SQLINTEGER>(bindType);
        return;
    }
    case SQL_DESC_COUNT:
    {
        const std::int64_t count = DescriptorHelper::ReadFieldValue(in_field, in_value);
        if (count < 0)
        {
            VELMO_THROW(ErrorException(DIAG_INVALID_DSCPTR_INDEX, ODBC_ERROR, OdbcErrIllegalArgument,
                                       {velmo_wstring(u"SQL_DESC_COUNT")}));
        }
        m_count = static_cast<std::uint16_t>(count);
        return;
    }
    case SQL_DESC_ARRAY_STATUS_PTR:
        m_arrayStatusPtr = static_cast<SQLUSMALLINT*>(in_value);
        return;
    case SQL_DESC_BIND_OFFSET_PTR:
        m_bindOffsetPtr = static_cast<SQLLEN*>(in_value);
        return;
    case SQL_DESC_ROWS_PROCESSED_PTR:
        m_rowsProcessedPtr = static_cast<SQLULEN*>(in_value);
        return;
    case SQL_DESC_ALLOC_TYPE:
        ThrowODBCInternalException(ODBCInternalException(OdbcErrCannotSetDescAllocType));
    default:
        ThrowODBCInternalException(
            ODBCInternalException(OdbcErrInvalidDescFieldIdent, NumberParameter(in_field)));
    }
}
} // namespace Velmo::ODBC
