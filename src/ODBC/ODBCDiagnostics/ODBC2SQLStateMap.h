#pragma once
// SQLSTATEs for applications that declared ODBC 2 behaviour, and the origin texts of the diagnostic fields
// SQL_DIAG_CLASS_ORIGIN and SQL_DIAG_SUBCLASS_ORIGIN. Constant tables; no lock, nothing built at load.

#include "Support/Exceptions/DiagState.h"
#include "Support/Exceptions/SQLState.h"

namespace Velmo::ODBC
{
class ODBC2SQLStateMap
{
  public:
    // The ODBC 2 form of an ODBC 3 SQLSTATE; a state without one (40002, custom states not listed) unchanged.
    static Support::SQLState MapODBC3ToODBC2(const Support::SQLState& in_sqlState);

    // "ODBC 3.0" for class "IM", else "ISO 9075".
    static const char* GetClassOrigin(const Support::SQLState& in_sqlState);

    // "ODBC 3.0" for a state whose subclass ODBC defines, else "ISO 9075" (also for a value out of range).
    static const char* GetSubclassOrigin(Support::DiagState in_diagState);

    static bool IsODBCDefinedSubclass(Support::DiagState in_diagState);

    static constexpr const char* ISO_ORIGIN = "ISO 9075";
    static constexpr const char* ODBC_ORIGIN = "ODBC 3.0";
};
} // namespace Velmo::ODBC
