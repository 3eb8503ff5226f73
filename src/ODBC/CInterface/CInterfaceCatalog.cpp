// The bodies of the catalog functions: each hands its names and numbers to the dispatch of its catalog task.

#include "ODBC/CInterface/CInterface.h"
#include "ODBC/CInterface/CatalogTasks.h"
#include "ODBC/CInterface/DoTask.h"
#include "ODBC/Statement/Statement.h"

namespace Velmo::ODBC::CInterface
{
SQLRETURN SQLColumnPrivileges(SQLHSTMT in_statementHandle, SQLCHAR* in_catalogName,
                              SQLSMALLINT in_nameLength1, SQLCHAR* in_schemaName, SQLSMALLINT in_nameLength2,
                              SQLCHAR* in_tableName, SQLSMALLINT in_nameLength3, SQLCHAR* in_columnName,
                              SQLSMALLINT in_nameLength4)
{
    SQLColumnPrivilegesTask<0>::Parameters parameters{
        {in_catalogName, in_schemaName, in_tableName, in_columnName},
        {in_nameLength1, in_nameLength2, in_nameLength3, in_nameLength4},
        {}};
    return DoTask<SQLColumnPrivilegesTask<0>>("SQLColumnPrivileges", in_statementHandle, parameters);
}

SQLRETURN SQLColumnPrivilegesW(SQLHSTMT in_statementHandle, SQLWCHAR* in_catalogName,
                               SQLSMALLINT in_nameLength1, SQLWCHAR* in_schemaName,
                               SQLSMALLINT in_nameLength2, SQLWCHAR* in_tableName, SQLSMALLINT in_nameLength3,
                               SQLWCHAR* in_columnName, SQLSMALLINT in_nameLength4)
{
    SQLColumnPrivilegesTask<1>::Parameters parameters{
        {in_catalogName, in_schemaName, in_tableName, in_columnName},
        {in_nameLength1, in_nameLength2, in_nameLength3, in_nameLength4},
        {}};
    return DoTask<SQLColumnPrivilegesTask<1>>("SQLColumnPrivilegesW", in_statementHandle, parameters);
}

SQLRETURN SQLColumns(SQLHSTMT in_statementHandle, SQLCHAR* in_catalogName, SQLSMALLINT in_nameLength1,
                     SQLCHAR* in_schemaName, SQLSMALLINT in_nameLength2, SQLCHAR* in_tableName,
                     SQLSMALLINT in_nameLength3, SQLCHAR* in_columnName, SQLSMALLINT in_nameLength4)
{
    SQLColumnsTask<0>::Parameters parameters{{in_catalogName, in_schemaName, in_tableName, in_columnName},
                                             {in_nameLength1, in_nameLength2, in_nameLength3, in_nameLength4},
                                             {}};
    return DoTask<SQLColumnsTask<0>>("SQLColumns", in_statementHandle, parameters);
}

SQLRETURN SQLColumnsW(SQLHSTMT in_statementHandle, SQLWCHAR* in_catalogName, SQLSMALLINT in_nameLength1,
                      SQLWCHAR* in_schemaName, SQLSMALLINT in_nameLength2, SQLWCHAR* in_tableName,
                      SQLSMALLINT in_nameLength3, SQLWCHAR* in_columnName, SQLSMALLINT in_nameLength4)
{
    SQLColumnsTask<1>::Parameters parameters{{in_catalogName, in_schemaName, in_tableName, in_columnName},
                                             {in_nameLength1, in_nameLength2, in_nameLength3, in_nameLength4},
                                             {}};
    return DoTask<SQLColumnsTask<1>>("SQLColumnsW", in_statementHandle, parameters);
}

SQLRETURN SQLForeignKeys(SQLHSTMT in_statementHandle, SQLCHAR* in_pkCatalogName, SQLSMALLINT in_nameLength1,
                         SQLCHAR* in_pkSchemaName, SQLSMALLINT in_nameLength2, SQLCHAR* in_pkTableName,
                         SQLSMALLINT in_nameLength3, SQLCHAR* in_fkCatalogName, SQLSMALLINT in_nameLength4,
                         SQLCHAR* in_fkSchemaName, SQLSMALLINT in_nameLength5, SQLCHAR* in_fkTableName,
                         SQLSMALLINT in_nameLength6)
{
    SQLForeignKeysTask<0>::Parameters parameters{
        {in_pkCatalogName, in_pkSchemaName, in_pkTableName, in_fkCatalogName, in_fkSchemaName,
         in_fkTableName},
        {in_nameLength1, in_nameLength2, in_nameLength3, in_nameLength4, in_nameLength5, in_nameLength6},
        {}};
    return DoTask<SQLForeignKeysTask<0>>("SQLForeignKeys", in_statementHandle, parameters);
}

SQLRETURN SQLForeignKeysW(SQLHSTMT in_statementHandle, SQLWCHAR* in_pkCatalogName, SQLSMALLINT in_nameLength1,
                          SQLWCHAR* in_pkSchemaName, SQLSMALLINT in_nameLength2, SQLWCHAR* in_pkTableName,
                          SQLSMALLINT in_nameLength3, SQLWCHAR* in_fkCatalogName, SQLSMALLINT in_nameLength4,
                          SQLWCHAR* in_fkSchemaName, SQLSMALLINT in_nameLength5, SQLWCHAR* in_fkTableName,
                          SQLSMALLINT in_nameLength6)
{
    SQLForeignKeysTask<1>::Parameters parameters{
        {in_pkCatalogName, in_pkSchemaName, in_pkTableName, in_fkCatalogName, in_fkSchemaName,
         in_fkTableName},
        {in_nameLength1, in_nameLength2, in_nameLength3, in_nameLength4, in_nameLength5, in_nameLength6},
        {}};
    return DoTask<SQLForeignKeysTask<1>>("SQLForeignKeysW", in_statementHandle, parameters);
}

SQLRETURN SQLGetTypeInfo(SQLHSTMT in_statementHandle, SQLSMALLINT in_dataType)
{
    SQLGetTypeInfoTask::Parameters parameters{{}, {}, {static_cast<SQLUSMALLINT>(in_dataType)}};
    return DoTask<SQLGetTypeInfoTask>("SQLGetTypeInfo", in_statementHandle, parameters);
}

SQLRETURN SQLGetTypeInfoW(SQLHSTMT in_statementHandle, SQLSMALLINT in_dataType)
{
    SQLGetTypeInfoTask::Parameters parameters{{}, {}, {static_cast<SQLUSMALLINT>(in_dataType)}};
    return DoTask<SQLGetTypeInfoTask>("SQLGetTypeInfoW", in_statementHandle, parameters);
}

SQLRETURN SQLPrimaryKeys(SQLHSTMT in_statementHandle, SQLCHAR* in_catalogName, SQLSMALLINT in_nameLength1,
                         SQLCHAR* in_schemaName, SQLSMALLINT in_nameLength2, SQLCHAR* in_tableName,
                         SQLSMALLINT in_nameLength3)
{
    SQLPrimaryKeysTask<0>::Parameters parameters{
        {in_catalogName, in_schemaName, in_tableName}, {in_nameLength1, in_nameLength2, in_nameLength3}, {}};
    return DoTask<SQLPrimaryKeysTask<0>>("SQLPrimaryKeys", in_statementHandle, parameters);
}

SQLRETURN SQLPrimaryKeysW(SQLHSTMT in_statementHandle, SQLWCHAR* in_catalogName, SQLSMALLINT in_nameLength1,
                          SQLWCHAR* in_schemaName, SQLSMALLINT in_nameLength2, SQLWCHAR* in_tableName,
                          SQLSMALLINT in_nameLength3)
{
    SQLPrimaryKeysTask<1>::Parameters parameters{
        {in_catalogName, in_schemaName, in_tableName}, {in_nameLength1, in_nameLength2, in_nameLength3}, {}};
    return DoTask<SQLPrimaryKeysTask<1>>("SQLPrimaryKeysW", in_statementHandle, parameters);
}

SQLRETURN SQLProcedureColumns(SQLHSTMT in_statementHandle, SQLCHAR* in_catalogName,
                              SQLSMALLINT in_nameLength1, SQLCHAR* in_schemaName, SQLSMALLINT in_nameLength2,
                              SQLCHAR* in_procName, SQLSMALLINT in_nameLength3, SQLCHAR* in_columnName,
                              SQLSMALLINT in_nameLength4)
{
    SQLProcedureColumnsTask<0>::Parameters parameters{
        {in_catalogName, in_schemaName, in_procName, in_columnName},
        {in_nameLength1, in_nameLength2, in_nameLength3, in_nameLength4},
        {}};
    return DoTask<SQLProcedureColumnsTask<0>>("SQLProcedureColumns", in_statementHandle, parameters);
}

SQLRETURN SQLProcedureColumnsW(SQLHSTMT in_statementHandle, SQLWCHAR* in_catalogName,
                               SQLSMALLINT in_nameLength1, SQLWCHAR* in_schemaName,
                               SQLSMALLINT in_nameLength2, SQLWCHAR* in_procName, SQLSMALLINT in_nameLength3,
                               SQLWCHAR* in_columnName, SQLSMALLINT in_nameLength4)
{
    SQLProcedureColumnsTask<1>::Parameters parameters{
        {in_catalogName, in_schemaName, in_procName, in_columnName},
        {in_nameLength1, in_nameLength2, in_nameLength3, in_nameLength4},
        {}};
    return DoTask<SQLProcedureColumnsTask<1>>("SQLProcedureColumnsW", in_statementHandle, parameters);
}

SQLRETURN SQLProcedures(SQLHSTMT in_statementHandle, SQLCHAR* in_catalogName, SQLSMALLINT in_nameLength1,
                        SQLCHAR* in_schemaName, SQLSMALLINT in_nameLength2, SQLCHAR* in_procName,
                        SQLSMALLINT in_nameLength3)
{
    SQLProceduresTask<0>::Parameters parameters{
        {in_catalogName, in_schemaName, in_procName}, {in_nameLength1, in_nameLength2, in_nameLength3}, {}};
    return DoTask<SQLProceduresTask<0>>("SQLProcedures", in_statementHandle, parameters);
}

SQLRETURN SQLProceduresW(SQLHSTMT in_statementHandle, SQLWCHAR* in_catalogName, SQLSMALLINT in_nameLength1,
                         SQLWCHAR* in_schemaName, SQLSMALLINT in_nameLength2, SQLWCHAR* in_procName,
                         SQLSMALLINT in_nameLength3)
{
    SQLProceduresTask<1>::Parameters parameters{
        {in_catalogName, in_schemaName, in_procName}, {in_nameLength1, in_nameLength2, in_nameLength3}, {}};
    return DoTask<SQLProceduresTask<1>>("SQLProceduresW", in_statementHandle, parameters);
}

SQLRETURN SQLSpecialColumns(SQLHSTMT in_statementHandle, SQLUSMALLINT in_identifierType,
                            SQLCHAR* in_catalogName, SQLSMALLINT in_nameLength1, SQLCHAR* in_schemaName,
                            SQLSMALLINT in_nameLength2, SQLCHAR* in_tableName, SQLSMALLINT in_nameLength3,
                            SQLUSMALLINT in_scope, SQLUSMALLINT in_nullable)
{
    SQLSpecialColumnsTask<0>::Parameters parameters{{in_catalogName, in_schemaName, in_tableName},
                                                    {in_nameLength1, in_nameLength2, in_nameLength3},
                                                    {in_identifierType, in_scope, in_nullable}};
    return DoTask<SQLSpecialColumnsTask<0>>("SQLSpecialColumns", in_statementHandle, parameters);
}

SQLRETURN SQLSpecialColumnsW(SQLHSTMT in_statementHandle, SQLUSMALLINT in_identifierType,
                             SQLWCHAR* in_catalogName, SQLSMALLINT in_nameLength1, SQLWCHAR* in_schemaName,
                             SQLSMALLINT in_nameLength2, SQLWCHAR* in_tableName, SQLSMALLINT in_nameLength3,
                             SQLUSMALLINT in_scope, SQLUSMALLINT in_nullable)
{
    SQLSpecialColumnsTask<1>::Parameters parameters{{in_catalogName, in_schemaName, in_tableName},
                                                    {in_nameLength1, in_nameLength2, in_nameLength3},
                                                    {in_identifierType, in_scope, in_nullable}};
    return DoTask<SQLSpecialColumnsTask<1>>("SQLSpecialColumnsW", in_statementHandle, parameters);
}

SQLRETURN SQLStatistics(SQLHSTMT in_statementHandle, SQLCHAR* in_catalogName, SQLSMALLINT in_nameLength1,
                        SQLCHAR* in_schemaName, SQLSMALLINT in_nameLength2, SQLCHAR* in_tableName,
                        SQLSMALLINT in_nameLength3, SQLUSMALLINT in_unique, SQLUSMALLINT in_reserved)
{
    SQLStatisticsTask<0>::Parameters parameters{{in_catalogName, in_schemaName, in_tableName},
                                                {in_nameLength1, in_nameLength2, in_nameLength3},
                                                {in_unique, in_reserved}};
    return DoTask<SQLStatisticsTask<0>>("SQLStatistics", in_statementHandle, parameters);
}

SQLRETURN SQLStatisticsW(SQLHSTMT in_statementHandle, SQLWCHAR* in_catalogName, SQLSMALLINT in_nameLength1,
                         SQLWCHAR* in_schemaName, SQLSMALLINT in_nameLength2, SQLWCHAR* in_tableName,
                         SQLSMALLINT in_nameLength3, SQLUSMALLINT in_unique, SQLUSMALLINT in_reserved)
{
    SQLStatisticsTask<1>::Parameters parameters{{in_catalogName, in_schemaName, in_tableName},
                                                {in_nameLength1, in_nameLength2, in_nameLength3},
                                                {in_unique, in_reserved}};
    return DoTask<SQLStatisticsTask<1>>("SQLStatisticsW", in_statementHandle, parameters);
}

SQLRETURN SQLTablePrivileges(SQLHSTMT in_statementHandle, SQLCHAR* in_catalogName, SQLSMALLINT in_nameLength1,
                             SQLCHAR* in_schemaName, SQLSMALLINT in_nameLength2, SQLCHAR* in_tableName,
                             SQLSMALLINT in_nameLength3)
{
    SQLTablePrivilegesTask<0>::Parameters parameters{
        {in_catalogName, in_schemaName, in_tableName}, {in_nameLength1, in_nameLength2, in_nameLength3}, {}};
    return DoTask<SQLTablePrivilegesTask<0>>("SQLTablePrivileges", in_statementHandle, parameters);
}

SQLRETURN SQLTablePrivilegesW(SQLHSTMT in_statementHandle, SQLWCHAR* in_catalogName,
                              SQLSMALLINT in_nameLength1, SQLWCHAR* in_schemaName, SQLSMALLINT in_nameLength2,
                              SQLWCHAR* in_tableName, SQLSMALLINT in_nameLength3)
{
    SQLTablePrivilegesTask<1>::Parameters parameters{
        {in_catalogName, in_schemaName, in_tableName}, {in_nameLength1, in_nameLength2, in_nameLength3}, {}};
    return DoTask<SQLTablePrivilegesTask<1>>("SQLTablePrivilegesW", in_statementHandle, parameters);
}

SQLRETURN SQLTables(SQLHSTMT in_statementHandle, SQLCHAR* in_catalogName, SQLSMALLINT in_nameLength1,
                    SQLCHAR* in_schemaName, SQLSMALLINT in_nameLength2, SQLCHAR* in_tableName,
                    SQLSMALLINT in_nameLength3, SQLCHAR* in_tableType, SQLSMALLINT in_nameLength4)
{
    SQLTablesTask<0>::Parameters parameters{{in_catalogName, in_schemaName, in_tableName, in_tableType},
                                            {in_nameLength1, in_nameLength2, in_nameLength3, in_nameLength4},
                                            {}};
    return DoTask<SQLTablesTask<0>>("SQLTables", in_statementHandle, parameters);
}

SQLRETURN SQLTablesW(SQLHSTMT in_statementHandle, SQLWCHAR* in_catalogName, SQLSMALLINT in_nameLength1,
                     SQLWCHAR* in_schemaName, SQLSMALLINT in_nameLength2, SQLWCHAR* in_tableName,
                     SQLSMALLINT in_nameLength3, SQLWCHAR* in_tableType, SQLSMALLINT in_nameLength4)
{
    SQLTablesTask<1>::Parameters parameters{{in_catalogName, in_schemaName, in_tableName, in_tableType},
                                            {in_nameLength1, in_nameLength2, in_nameLength3, in_nameLength4},
                                            {}};
    return DoTask<SQLTablesTask<1>>("SQLTablesW", in_statementHandle, parameters);
}
} // namespace Velmo::ODBC::CInterface
