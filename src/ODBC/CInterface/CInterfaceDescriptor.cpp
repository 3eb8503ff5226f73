// The bodies of the descriptor functions.

#include "ODBC/CInterface/AnsiText.h"
#include "ODBC/CInterface/CInterface.h"
#include "ODBC/CInterface/CInterfaceBody.h"
#include "ODBC/Descriptor/DescriptorFieldTypes.h"
#include "ODBC/Driver/Driver.h"
#include "Support/Logging.h"

namespace Velmo::ODBC::CInterface
{
using namespace Support;

SQLRETURN SQLCopyDesc(SQLHDESC in_sourceDescHandle, SQLHDESC in_targetDescHandle)
{
    // Each counted on its connection until the copy returns (HandleCall), its trace lines and events
    // included.
    HandleCall<Descriptor> sourceCall(in_sourceDescHandle, "SQLCopyDesc");
    HandleCall<Descriptor> targetCall(in_targetDescHandle, "SQLCopyDesc");
    ProfileLogger profile("SQLCopyDesc");
    EventHandlerHelper events(SQL_API_SQLCOPYDESC);
    Descriptor* source = sourceCall.Get();
    Descriptor* target = targetCall.Get();
    if ((nullptr == source) || (nullptr == target))
    {
        if ((SQL_ERROR == sourceCall.GetFailure()) || (SQL_ERROR == targetCall.GetFailure()))
            return SQL_ERROR;
        return SQL_INVALID_HANDLE;
    }
    try
    {
        StartEvent(events, *target);
        return target->SQLCopyDesc(source);
    }
    catch (...)
    {
        // The application reads the diagnostics of a copy on the target.
        LogODBCApiException<Descriptor>(in_targetDescHandle, "SQLCopyDesc");
        return SQL_ERROR;
    }
}

SQLRETURN SQLGetDescField(SQLHDESC in_descriptorHandle, SQLSMALLINT in_recNumber,
                          SQLSMALLINT in_fieldIdentifier, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                          SQLINTEGER* out_stringLength)
{
    return RunHandleBody<Descriptor>(
        "SQLGetDescField", SQL_API_SQLGETDESCFIELD, in_descriptorHandle,
        [&](Descriptor& io_descriptor)
        {
            if (!DescriptorFieldTypes::IsStringField(in_fieldIdentifier))
            {
                return io_descriptor.SQLGetDescFieldW(in_recNumber, in_fieldIdentifier, out_value,
                                                      in_bufferLength, out_stringLength);
            }
            return CallWithAnsiOutput(
                io_descriptor.GetDiagManager(), io_descriptor.GetParentConnection()->GetAnsiEncoding(),
                out_value, in_bufferLength, out_stringLength, ANSI_BYTES_16,
                [&](SQLWCHAR* out_text, SQLINTEGER in_textBufferLength, auto* io_textLength)
                {
                    return io_descriptor.SQLGetDescFieldW(in_recNumber, in_fieldIdentifier, out_text,
                                                          in_textBufferLength, io_textLength);
                });
        });
}

SQLRETURN SQLGetDescFieldW(SQLHDESC in_descriptorHandle, SQLSMALLINT in_recNumber,
                           SQLSMALLINT in_fieldIdentifier, SQLPOINTER out_value, SQLINTEGER in_bufferLength,
                           SQLINTEGER* out_stringLength)
{
    return RunHandleBody<Descriptor>("SQLGetDescFieldW", SQL_API_SQLGETDESCFIELD, in_descriptorHandle,
                                     [&](Descriptor& io_descriptor)
                                     {
                                         return io_descriptor.SQLGetDescFieldW(
                                             in_recNumber, in_fieldIdentifier, out_value, in_bufferLength,
                                             out_stringLength);
                                     });
}

SQLRETURN SQLGetDescRec(SQLHDESC in_descriptorHandle, SQLSMALLINT in_recNumber, SQLCHAR* out_name,
                        SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength, SQLSMALLINT* out_type,
                        SQLSMALLINT* out_subType, SQLLEN* out_length, SQLSMALLINT* out_precision,
                        SQLSMALLINT* out_scale, SQLSMALLINT* out_nullable)
{
    return RunHandleBody<Descriptor>(
        "SQLGetDescRec", SQL_API_SQLGETDESCREC, in_descriptorHandle,
        [&](Descriptor& io_descriptor)
        {
            return CallWithAnsiOutput(
                io_descriptor.GetDiagManager(), io_descriptor.GetParentConnection()->GetAnsiEncoding(),
                out_name, in_bufferLength, out_stringLength, ANSI_CHARS_16,
                [&](SQLWCHAR* out_text, SQLINTEGER in_textBufferLength, auto* io_textLength)
                {
                    return io_descriptor.SQLGetDescRecW(
                        in_recNumber, out_text, static_cast<SQLSMALLINT>(in_textBufferLength), io_textLength,
                        out_type, out_subType, out_length, out_precision, out_scale, out_nullable);
                });
        });
}

SQLRETURN SQLGetDescRecW(SQLHDESC in_descriptorHandle, SQLSMALLINT in_recNumber, SQLWCHAR* out_name,
                         SQLSMALLINT in_bufferLength, SQLSMALLINT* out_stringLength, SQLSMALLINT* out_type,
                         SQLSMALLINT* out_subType, SQLLEN* out_length, SQLSMALLINT* out_precision,
                         SQLSMALLINT* out_scale, SQLSMALLINT* out_nullable)
{
    return RunHandleBody<Descriptor>(
        "SQLGetDescRecW", SQL_API_SQLGETDESCREC, in_descriptorHandle,
        [&]
        {
            ResetOutput<SQLSMALLINT>(out_stringLength, 0);
            ResetOutput<SQLSMALLINT>(out_type, 0);
            ResetOutput<SQLSMALLINT>(out_subType, 0);
            ResetOutput<SQLLEN>(out_length, 0);
            ResetOutput<SQLSMALLINT>(out_precision, 0);
            ResetOutput<SQLSMALLINT>(out_scale, 0);
            ResetOutput<SQLSMALLINT>(out_nullable, 0);
        },
        [&](Descriptor& io_descriptor)
        {
            return io_descriptor.SQLGetDescRecW(in_recNumber, out_name, in_bufferLength, out_stringLength,
                                                out_type, out_subType, out_length, out_precision, out_scale,
                                                out_nullable);
        });
}

SQLRETURN SQLSetDescField(SQLHDESC in_descriptorHandle, SQLSMALLINT in_recNumber,
                          SQLSMALLINT in_fieldIdentifier, SQLPOINTER in_value, SQLINTEGER in_bufferLength)
{
    return RunHandleBody<Descriptor>(
        "SQLSetDescField", SQL_API_SQLSETDESCFIELD, in_descriptorHandle,
        [&](Descriptor& io_descriptor)
        {
            if ((nullptr == in_value) || !DescriptorFieldTypes::IsStringField(in_fieldIdentifier))
                return io_descriptor.SQLSetDescFieldW(in_recNumber, in_fieldIdentifier, in_value,
                                                      in_bufferLength);
            AnsiInputText value(static_cast<const SQLCHAR*>(in_value), in_bufferLength, true);
            return io_descriptor.SQLSetDescFieldW(in_recNumber, in_fieldIdentifier, value.Get(),
                                                  value.GetLength());
        });
}

SQLRETURN SQLSetDescFieldW(SQLHDESC in_descriptorHandle, SQLSMALLINT in_recNumber,
                           SQLSMALLINT in_fieldIdentifier, SQLPOINTER in_value, SQLINTEGER in_bufferLength)
{
    return RunHandleBody<Descriptor>("SQLSetDescFieldW", SQL_API_SQLSETDESCFIELD, in_descriptorHandle,
                                     [&](Descriptor& io_descriptor) {
                                         return io_descriptor.SQLSetDescFieldW(
                                             in_recNumber, in_fieldIdentifier, in_value, in_bufferLength);
                                     });
}

SQLRETURN SQLSetDescRec(SQLHDESC in_descriptorHandle, SQLSMALLINT in_recNumber, SQLSMALLINT in_type,
                        SQLSMALLINT in_subType, SQLLEN in_length, SQLSMALLINT in_precision,
                        SQLSMALLINT in_scale, SQLPOINTER in_data, SQLLEN* in_stringLength,
                        SQLLEN* in_indicator)
{
    return RunHandleBody<Descriptor>("SQLSetDescRec", SQL_API_SQLSETDESCREC, in_descriptorHandle,
                                     [&](Descriptor& io_descriptor)
                                     {
                                         return io_descriptor.SQLSetDescRec(
                                             in_recNumber, in_type, in_subType, in_length, in_precision,
                                             in_scale, in_data, in_stringLength, in_indicator);
                                     });
}
} // namespace Velmo::ODBC::CInterface
