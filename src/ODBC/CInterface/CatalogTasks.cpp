#include "ODBC/CInterface/CatalogTasks.h"

#include "DSI/IConnection.h"
#include "ODBC/Attributes/EnvironmentAttributes.h"
#include "ODBC/CInterface/CInterfaceUtilities.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Environment/Environment.h"
#include "ODBC/ODBCDiagnostics/ODBCExceptions.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/Statement/Statement.h"
#include "Support/Exceptions/ErrorException.h"
#include "Support/PlatformAbstraction/ODBCStringConverter.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"
#include "Support/Variant.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <vector>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
// SQLTables replaces a null catalog name by a filter of all catalogs, except for an ODBC 2 application.
bool IsTablesFilterFlag(Statement* in_statement)
{
    Environment* environment = in_statement->GetParentConnection()->GetParentEnvironment();
    VELMO_ASSERT(environment);
    const AttributeData* attrData = environment->GetAttributes()->GetAttribute(SQL_ATTR_ODBC_VERSION);
    VELMO_ASSERT(attrData);
    return SQL_OV_ODBC2 != attrData->GetInt32Value();
}
} // namespace

SQLRETURN RunCatalogFunction(Statement* in_statement, const CatalogShape& in_shape,
                             const velmo_wstring* in_names, const SQLUSMALLINT* in_numbers)
{
    std::vector<Variant> arguments;
    arguments.reserve(in_shape.m_nameCount + in_shape.m_numberCount);
    if (CF_TYPE_INFO == in_shape.m_catalogFunctionId)
    {
        arguments.emplace_back(static_cast<short>(in_numbers[0]));
    }
    else
    {
        for (std::size_t i = 0; i < in_shape.m_leadingNumbers; ++i)
            arguments.emplace_back(static_cast<unsigned short>(in_numbers[i]));
        for (std::size_t i = 0; i < in_shape.m_nameCount; ++i)
        {
            // Foreign keys name two catalogs and replace neither.
            if ((0 == i) && (CF_FOREIGN_KEYS != in_shape.m_catalogFunctionId))
            {
                const bool flag = (CF_TABLES == in_shape.m_catalogFunctionId) && in_names[0].IsNull() &&
                                  IsTablesFilterFlag(in_statement);
                CInterfaceUtilities::AddCatalogArgument(in_shape.m_catalogFunctionId, in_statement,
                                                        in_names[0], flag, arguments);
            }
            else
            {
                arguments.emplace_back(in_names[i]);
            }
        }
        for (std::size_t i = in_shape.m_leadingNumbers; i < in_shape.m_numberCount; ++i)
            arguments.emplace_back(static_cast<unsigned short>(in_numbers[i]));
    }
    return in_statement->GetParentConnection()->ExecuteCatalogFunction(
        in_statement, in_shape.m_catalogFunctionId, arguments);
}

velmo_wstring ConvertCatalogName(const SQLWCHAR* in_name, SQLSMALLINT in_length, bool in_stopAtNul)
{
    velmo_wstring name;
    CInterfaceUtilities::GetODBCStringConverter()->ConvertSQLWCHARCharsToWString(in_name, in_length, false,
                                                                                 name, !in_stopAtNul);
    return name;
}

velmo_wstring ConvertCatalogName(const SQLCHAR* in_name, SQLSMALLINT in_length, EncodingType in_encoding)
{
    velmo_wstring name;
    CInterfaceUtilities::GetODBCStringConverter()->ConvertSQLCHARCharsToWString(
        reinterpret_cast<const char*>(in_name), in_encoding, in_length, true, name);
    return name;
}

EncodingType GetStatementAnsiEncoding(Statement* in_statement)
{
    return in_statement->GetParentConnection()->GetAnsiEncoding();
}

void CheckCatalogNameLength(SQLSMALLINT in_length)
{
    CInterfaceUtilities::CheckInputLength(in_length);
}

void CheckTypeInfoDataType(Statement* in_statement, SQLSMALLINT in_dataType)
{
    const TypeConversionInfo* types =
        in_statement->GetParentConnection()->GetDSIConnection()->GetTypeConversionInfo();
    if ((SQL_ALL_TYPES != in_dataType) && !types->IsSupportedSQLType(in_dataType))
    {
        VELMO_THROW(ErrorException(DIAG_INVALID_SQL_DATA_TYPE, ODBC_ERROR,
                                   velmo_wstring(OdbcErrSqlTypeNotSupported), NumberParameter(in_dataType)));
    }
}
} // namespace Velmo::ODBC
