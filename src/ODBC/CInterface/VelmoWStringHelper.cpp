#include "ODBC/CInterface/VelmoWStringHelper.h"

#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "Support/PlatformAbstraction/ODBCStringConverter.h"
#include "Support/TypedDataWrapper/Conversions/IWarningListener.h"

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
// The full length of the text, after writing it into the target when there is one.
SQLINTEGER Extract(const velmo_wstring& in_text, bool in_isLengthInChars, SQLPOINTER out_target,
                   SQLINTEGER in_targetLength, IWarningListener* in_warningListener, bool* out_isTruncated)
{
    ODBCStringConverter* converter = CInterfaceUtilities::GetODBCStringConverter();
    bool isTruncated = false;
    if (nullptr != out_target)
    {
        // SQL_NTS would make the converter measure whatever the output buffer holds.
        CInterfaceUtilities::CheckOutputLength(in_targetLength);
        converter->ConvertWStringToSQLWCHARString(in_text, out_target, in_targetLength, !in_isLengthInChars,
                                                  isTruncated);
        if (isTruncated && (nullptr != in_warningListener))
        {
            in_warningListener->PostWarning(DIAG_STR_RIGHT_TRUNC_WARNING, ODBC_ERROR,
                                            velmo_wstring(OdbcErrStrRightTruncWarn), -1, -1);
        }
    }
    if (nullptr != out_isTruncated)
        *out_isTruncated = isTruncated;
    return converter->GetLengthAsSQLWCHARString(in_text, !in_isLengthInChars);
}
} // namespace

void VelmoWStringHelper::DoExtract(const velmo_wstring& in_text, bool in_isLengthInChars,
                                   SQLPOINTER out_target, SQLSMALLINT in_targetLength,
                                   SQLSMALLINT* out_length, IWarningListener* in_warningListener,
                                   bool* out_isTruncated)
{
    const SQLINTEGER length = Extract(in_text, in_isLengthInChars, out_target, in_targetLength,
                                      in_warningListener, out_isTruncated);
    if (nullptr != out_length)
        *out_length = CInterfaceUtilities::SaturateToSmallInt(length);
}

void VelmoWStringHelper::DoExtract(const velmo_wstring& in_text, bool in_isLengthInChars,
                                   SQLPOINTER out_target, SQLINTEGER in_targetLength, SQLINTEGER* out_length,
                                   IWarningListener* in_warningListener, bool* out_isTruncated)
{
    const SQLINTEGER length = Extract(in_text, in_isLengthInChars, out_target, in_targetLength,
                                      in_warningListener, out_isTruncated);
    if (nullptr != out_length)
        *out_length = length;
}
} // namespace Velmo::ODBC
