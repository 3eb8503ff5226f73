#include "ODBC/CatalogFunctions/CatalogFunctionUtilities.h"

#include "ODBC/ODBCDiagnostics/OperationFrame.h"

namespace Velmo::ODBC
{
void CatalogFunctionUtilities::ValidateParametersForCatalogFunction(Statement*, std::int32_t,
                                                                    const std::vector<Support::Variant>&,
                                                                    bool)
{
    ThrowFuncNotSupported();
}

void CatalogFunctionUtilities::CheckOptionalFeaturesSupportedForCatalogFunction(
    Statement*, std::int32_t, const std::vector<Support::Variant>&, bool)
{
    ThrowFuncNotSupported();
}

Support::velmo_wstring CatalogFunctionUtilities::GetFilterForNullCatalog(std::int32_t, Statement*, bool)
{
    ThrowFuncNotSupported();
}
} // namespace Velmo::ODBC
