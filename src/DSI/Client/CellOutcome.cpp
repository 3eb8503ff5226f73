#include "DSI/Client/CellOutcome.h"

#include "Support/Exceptions/DiagState.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

namespace Velmo::DSI
{
namespace
{
// The key of the ODBC layer's message file (component ODBC_ERROR): "Indicator variable required but not
// supplied.", native error 10125.
constexpr char16_t NULL_IND_PTR_NOT_SUPPLIED_KEY[] = u"NullIndPtrNotSupplied";
} // namespace

void PostNullWithoutIndicator(Support::IWarningListener& in_diagnostics, Support::velmo_row_t in_row,
                              std::int32_t in_column)
{
    in_diagnostics.PostError(Support::DIAG_INDICATOR_VAR_REQUIRED, Support::ODBC_ERROR,
                             Support::velmo_wstring(NULL_IND_PTR_NOT_SUPPLIED_KEY), in_row, in_column);
}
} // namespace Velmo::DSI
