#pragma once
// Writes a wide string into an application output buffer as SQLWCHAR text in the Driver Manager's encoding:
// cut on a whole character so that a terminator fits, the full length reported, and a 01004
// "StrRightTruncWarn" warning posted on the given listener when the text was cut.

#include "ODBC/ODBCHeaders.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

namespace Velmo::Support
{
class IWarningListener;
}

namespace Velmo::ODBC
{
class VelmoWStringHelper
{
  public:
    // in_isLengthInChars: lengths count code units of the Driver Manager's encoding, else bytes.
    // With a target, a negative target length (SQL_NTS included) throws HY090 "InvalidStrOrBuffLen" before
    // anything is written or measured. Without a target nothing is written and out_isTruncated (when given)
    // is cleared. out_length (when given) receives the full length of the text; the 16-bit form saturates at
    // 32767. in_warningListener may be null.
    static void DoExtract(const Support::velmo_wstring& in_text, bool in_isLengthInChars,
                          SQLPOINTER out_target, SQLSMALLINT in_targetLength, SQLSMALLINT* out_length,
                          Support::IWarningListener* in_warningListener, bool* out_isTruncated);

    static void DoExtract(const Support::velmo_wstring& in_text, bool in_isLengthInChars,
                          SQLPOINTER out_target, SQLINTEGER in_targetLength, SQLINTEGER* out_length,
                          Support::IWarningListener* in_warningListener, bool* out_isTruncated);
};
} // namespace Velmo::ODBC
