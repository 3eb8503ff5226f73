#include "ODBC/CatalogFunctions/CatalogFunctionUtilities.h"

#include "DSI/DSIEnvironment.h"
#include "DSI/DSIPropertyUtilities.h"
#include "DSI/IConnection.h"
#include "DSI/ODBCSemantics.h"
#include "ODBC/Attributes/StatementAttributes.h"
#include "ODBC/CatalogFunctions/CatalogFunctionInfo.h"
#include "ODBC/CatalogFunctions/CatalogPatternFilterMap.h"
#include "ODBC/Connection/Connection.h"
#include "ODBC/Driver/Driver.h"
#include "ODBC/ODBCDiagnostics/ODBCMessageKeys.h"
#include "ODBC/Statement/Statement.h"
#include "Support/Exceptions/ErrorException.h"
#include "Tools/Abort.h"
#include "Tools/Trace.h"

#include <string_view>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
// The kinds of name a catalog function takes: the data source's length limit and the keys of the checks.
enum NameKind : std::uint8_t
{
    NAME_CATALOG,
    NAME_SCHEMA,
    NAME_TABLE,
    NAME_COLUMN,
    NAME_PROCEDURE
};

struct NameKindInfo
{
    SQLUSMALLINT m_limitInfoType;
    const char16_t* m_tooLongKey;
    const char16_t* m_nullKey;
};

constexpr NameKindInfo NAME_KINDS[] = {
    {SQL_MAX_CATALOG_NAME_LEN, OdbcErrCatalogNameTooLong, OdbcErrInvalidNullCatalogName},
    {SQL_MAX_SCHEMA_NAME_LEN, OdbcErrSchemaNameTooLong, OdbcErrInvalidNullSchemaName},
    {SQL_MAX_TABLE_NAME_LEN, OdbcErrTableNameTooLong, OdbcErrInvalidNullTableName},
    {SQL_MAX_COLUMN_NAME_LEN, OdbcErrColumnNameTooLong, OdbcErrInvalidNullColumnName},
    {SQL_MAX_PROCEDURE_NAME_LEN, OdbcErrProcNameTooLong, OdbcErrInvalidNullProcName},
};

// A name argument checked for its length: its place in the argument list, its kind, and the argument code
// that says whether it is a pattern (-1: the catalog of SQLTables, a pattern unless the application is ODBC
// 2).
struct LengthCheck
{
    std::uint8_t m_argument;
    NameKind m_kind;
    std::int32_t m_patternCode;
};

constexpr std::int32_t TABLES_CATALOG = -1;

std::u16string_view View(const velmo_wstring& in_text)
{
    return std::u16string_view(in_text.GetConstBuffer(), static_cast<std::size_t>(in_text.GetLength()));
}

const velmo_wstring& Name(const std::vector<Variant>& in_arguments, std::size_t in_index)
{
    return in_arguments[in_index].GetWStringValue();
}

bool IsODBC2Application(Statement* in_statement)
{
    DSI::DSIEnvironment* environment =
        in_statement->GetParentConnection()->GetDSIConnection()->GetParentEnvironment();
    const AttributeData* version = environment->GetProperty(DSI::DSI_ENV_ODBC_VERSION);
    return (nullptr != version) && (SQL_OV_ODBC2 == version->GetInt32Value());
}

bool IsSearchPatternArgument(std::int32_t in_catalogFunctionId, std::int32_t in_argumentCode)
{
    if ((CF_CATALOGS == in_catalogFunctionId) || (CF_TABLE_TYPES == in_catalogFunctionId))
        return false;
    return CatalogPatternFilterMap::SupportsSearchPattern(in_catalogFunctionId, in_argumentCode);
}

velmo_wstring GetSearchPatternEscape(Statement* in_statement)
{
    const DSI::ConnectionValueRef escape =
        in_statement->GetParentConnection()->GetInfo(SQL_SEARCH_PATTERN_ESCAPE);
    return (nullptr == escape) ? velmo_wstring() : escape->GetWStringValue();
}

void CheckNameLength(Statement* in_statement, const velmo_wstring& in_name, NameKind in_kind,
                     bool in_isMetadataId, bool in_isPattern)
{
    const NameKindInfo& info = NAME_KINDS[in_kind];
    const DSI::ConnectionValueRef limitValue =
        in_statement->GetParentConnection()->GetInfo(info.m_limitInfoType);
    const std::uint16_t limit = (nullptr == limitValue) ? 0 : limitValue->GetUInt16Value();
    if (0 == limit)
        return;
    const std::int32_t length =
        (!in_isMetadataId && in_isPattern)
            ? CatalogFunctionUtilities::GetPatternLength(in_name, GetSearchPatternEscape(in_statement))
            : in_name.GetLength();
    if (length > limit)
    {
        VELMO_THROW(ErrorException(DIAG_INVALID_STR_OR_BUFFER_LENGTH, ODBC_ERROR,
                                   velmo_wstring(info.m_tooLongKey), {in_name}));
    }
}

// HY009 for a null name. Catalog, schema, column and procedure names are checked only with the metadata-id
// flag on (catalogs only when the data source has them, schemas only when it supports them); table names
// always, the callers deciding when that applies.
void CheckNullName(Statement* in_statement, const velmo_wstring& in_name, NameKind in_kind,
                   bool in_isMetadataId)
{
    if (!in_name.IsNull())
        return;
    bool isRefused = in_isMetadataId;
    if (NAME_CATALOG == in_kind)
    {
        const DSI::ConnectionValueRef catalogName =
            in_statement->GetParentConnection()->GetInfo(SQL_CATALOG_NAME);
        isRefused = isRefused && (nullptr != catalogName) && (u"Y" == View(catalogName->GetWStringValue()));
    }
    else if (NAME_SCHEMA == in_kind)
    {
        isRefused = isRefused && DSI::DSIPropertyUtilities::HasSchemaSupport(
                                     in_statement->GetParentConnection()->GetDSIConnection());
    }
    else if (NAME_TABLE == in_kind)
    {
        isRefused = true;
    }
    if (isRefused)
        VELMO_THROW(
            ErrorException(DIAG_INVALID_NULL_PTR, ODBC_ERROR, velmo_wstring(NAME_KINDS[in_kind].m_nullKey)));
}

// The null checks of one function, in order: the argument and its kind.
struct NullCheck
{
    std::uint8_t m_argument;
    NameKind m_kind;
};

void RunLengthChecks(Statement* in_statement, std::int32_t in_catalogFunctionId,
                     const std::vector<Variant>& in_arguments, bool in_isMetadataId,
                     std::initializer_list<LengthCheck> in_checks)
{
    for (const LengthCheck& check : in_checks)
    {
        const bool isPattern = (TABLES_CATALOG == check.m_patternCode)
                                   ? !IsODBC2Application(in_statement)
                                   : IsSearchPatternArgument(in_catalogFunctionId, check.m_patternCode);
        CheckNameLength(in_statement, Name(in_arguments, check.m_argument), check.m_kind, in_isMetadataId,
                        isPattern);
    }
}

void RunNullChecks(Statement* in_statement, const std::vector<Variant>& in_arguments, bool in_isMetadataId,
                   std::initializer_list<NullCheck> in_checks)
{
    for (const NullCheck& check : in_checks)
        CheckNullName(in_statement, Name(in_arguments, check.m_argument), check.m_kind, in_isMetadataId);
}

void RequireArguments(const std::vector<Variant>& in_arguments, std::size_t in_minimum)
{
    VELMO_ASSERT(in_arguments.size() >= in_minimum);
}

// Whether a catalog or schema name asks for something: not empty and, as a pattern, not exactly "%".
bool IsSpecified(const velmo_wstring& in_name, bool in_isPattern)
{
    return !in_name.IsEmpty() && !(in_isPattern && (u"%" == View(in_name)));
}

// HYC00 for a catalog or schema name the data source cannot take.
void CheckSpecifiedButNotSupported(Statement* in_statement, const velmo_wstring& in_name, bool in_isPattern,
                                   bool (*in_hasSupport)(DSI::IConnection*), const char16_t* in_key)
{
    VELMO_ASSERT(in_statement);
    if (IsSpecified(in_name, in_isPattern) &&
        !in_hasSupport(in_statement->GetParentConnection()->GetDSIConnection()))
        VELMO_THROW(ErrorException(DIAG_OPTL_FEAT_NOT_IMPLD, ODBC_ERROR, velmo_wstring(in_key)));
}

void CheckCatalogSpecifiedButNotSupported(Statement* in_statement, const velmo_wstring& in_name,
                                          bool in_isPattern)
{
    CheckSpecifiedButNotSupported(in_statement, in_name, in_isPattern,
                                  &DSI::DSIPropertyUtilities::HasCatalogSupport,
                                  OdbcErrCatalogNameNotSupported);
}

void CheckSchemaSpecifiedButNotSupported(Statement* in_statement, const velmo_wstring& in_name,
                                         bool in_isPattern)
{
    CheckSpecifiedButNotSupported(in_statement, in_name, in_isPattern,
                                  &DSI::DSIPropertyUtilities::HasSchemaSupport, OdbcErrSchemaNotSupported);
}
} // namespace

void CatalogFunctionUtilities::ValidateParametersForCatalogFunction(Statement* in_statement,
                                                                    std::int32_t in_catalogFunctionId,
                                                                    const std::vector<Variant>& in_arguments,
                                                                    bool in_isMetadataId)
{
    const auto nulls = [&](std::initializer_list<NullCheck> in_checks)
    { RunNullChecks(in_statement, in_arguments, in_isMetadataId, in_checks); };
    const auto lengths = [&](std::initializer_list<LengthCheck> in_checks)
    { RunLengthChecks(in_statement, in_catalogFunctionId, in_arguments, in_isMetadataId, in_checks); };
    // The table name is refused only with the metadata-id flag on.
    const auto tableWithFlag = [&](std::uint8_t in_argument)
    {
        if (in_isMetadataId)
            CheckNullName(in_statement, Name(in_arguments, in_argument), NAME_TABLE, in_isMetadataId);
    };

    switch (in_catalogFunctionId)
    {
    case CF_TABLES:
    case CF_TABLE_PRIVILEGES:
        RequireArguments(in_arguments, 3);
        nulls({{0, NAME_CATALOG}, {1, NAME_SCHEMA}});
        tableWithFlag(2);
        lengths({{0, NAME_CATALOG,
                  (CF_TABLES == in_catalogFunctionId) ? TABLES_CATALOG : std::int32_t{CATALOG_ARG_CATALOG}},
                 {1, NAME_SCHEMA, CATALOG_ARG_SCHEMA},
                 {2, NAME_TABLE, CATALOG_ARG_TABLE}});
        break;
    case CF_CATALOGS:
    case CF_SCHEMAS:
    case CF_TABLE_TYPES:
        VELMO_ASSERT(4 == in_arguments.size());
        break;
    case CF_COLUMNS:
    case CF_COLUMN_PRIVILEGES:
        RequireArguments(in_arguments, 4);
        nulls({{0, NAME_CATALOG}, {1, NAME_SCHEMA}});
        if (CF_COLUMN_PRIVILEGES == in_catalogFunctionId)
            nulls({{2, NAME_TABLE}});
        else
            tableWithFlag(2);
        nulls({{3, NAME_COLUMN}});
        lengths({{0, NAME_CATALOG, CATALOG_ARG_CATALOG},
                 {1, NAME_SCHEMA, CATALOG_ARG_SCHEMA},
                 {2, NAME_TABLE, CATALOG_ARG_TABLE},
                 {3, NAME_COLUMN, CATALOG_ARG_COLUMN}});
        break;
    case CF_FOREIGN_KEYS:
        RequireArguments(in_arguments, 6);
        nulls({{0, NAME_CATALOG}, {1, NAME_SCHEMA}});
        if (in_isMetadataId)
        {
            nulls({{2, NAME_TABLE}, {5, NAME_TABLE}});
        }
        else if (Name(in_arguments, 2).IsNull() && Name(in_arguments, 5).IsNull())
        {
            VELMO_THROW(ErrorException(DIAG_INVALID_NULL_PTR, ODBC_ERROR, OdbcErrInvalidNullTableName));
        }
        lengths({{0, NAME_CATALOG, CATALOG_ARG_PK_CATALOG},
                 {1, NAME_SCHEMA, CATALOG_ARG_PK_SCHEMA},
                 {2, NAME_TABLE, CATALOG_ARG_PK_TABLE}});
        nulls({{3, NAME_CATALOG}, {4, NAME_SCHEMA}});
        lengths({{3, NAME_CATALOG, CATALOG_ARG_FK_CATALOG},
                 {4, NAME_SCHEMA, CATALOG_ARG_FK_SCHEMA},
                 {5, NAME_TABLE, CATALOG_ARG_FK_TABLE}});
        break;
    case CF_PRIMARY_KEYS:
    case CF_STATISTICS:
        RequireArguments(in_arguments, 3);
        nulls({{0, NAME_CATALOG}, {1, NAME_SCHEMA}, {2, NAME_TABLE}});
        // Both take the pattern flags of SQLStatistics.
        RunLengthChecks(in_statement, CF_STATISTICS, in_arguments, in_isMetadataId,
                        {{0, NAME_CATALOG, CATALOG_ARG_CATALOG},
                         {1, NAME_SCHEMA, CATALOG_ARG_SCHEMA},
                         {2, NAME_TABLE, CATALOG_ARG_TABLE}});
        break;
    case CF_SPECIAL_COLUMNS:
        RequireArguments(in_arguments, 4);
        nulls({{1, NAME_CATALOG}, {2, NAME_SCHEMA}, {3, NAME_TABLE}});
        lengths({{1, NAME_CATALOG, CATALOG_ARG_CATALOG},
                 {2, NAME_SCHEMA, CATALOG_ARG_SCHEMA},
                 {3, NAME_TABLE, CATALOG_ARG_TABLE}});
        break;
    case CF_PROCEDURES:
        RequireArguments(in_arguments, 3);
        nulls({{0, NAME_CATALOG}, {1, NAME_SCHEMA}, {2, NAME_PROCEDURE}});
        lengths({{0, NAME_CATALOG, CATALOG_ARG_CATALOG},
                 {1, NAME_SCHEMA, CATALOG_ARG_SCHEMA},
                 {2, NAME_PROCEDURE, CATALOG_ARG_PROCEDURE}});
        break;
    case CF_PROCEDURE_COLUMNS:
        RequireArguments(in_arguments, 4);
        nulls({{0, NAME_CATALOG}, {1, NAME_SCHEMA}, {2, NAME_PROCEDURE}, {3, NAME_COLUMN}});
        lengths({{0, NAME_CATALOG, CATALOG_ARG_CATALOG},
                 {1, NAME_SCHEMA, CATALOG_ARG_SCHEMA},
                 {2, NAME_PROCEDURE, CATALOG_ARG_PROCEDURE},
                 {3, NAME_COLUMN, CATALOG_ARG_COLUMN}});
        break;
    case CF_TYPE_INFO:
        break;
    default:
        VELMO_FATAL("Invalid enum value %ld", static_cast<long>(in_catalogFunctionId));
    }
}

void CatalogFunctionUtilities::CheckOptionalFeaturesSupportedForCatalogFunction(
    Statement* in_statement, std::int32_t in_catalogFunctionId, const std::vector<Variant>& in_arguments,
    bool in_isMetadataId)
{
    switch (in_catalogFunctionId)
    {
    case CF_TABLES:
    case CF_TABLE_PRIVILEGES:
    case CF_COLUMNS:
    case CF_COLUMN_PRIVILEGES:
    case CF_PRIMARY_KEYS:
    case CF_STATISTICS:
    case CF_PROCEDURES:
    case CF_PROCEDURE_COLUMNS:
    {
        RequireArguments(in_arguments, 2);
        if (!in_isMetadataId && (CF_TABLES == in_catalogFunctionId) && !IsODBC2Application(in_statement))
        {
            CheckCatalogSpecifiedButNotSupported(in_statement, Name(in_arguments, 0), true);
            CheckSchemaSpecifiedButNotSupported(in_statement, Name(in_arguments, 1), true);
            break;
        }
        CheckCatalogSpecifiedButNotSupported(in_statement, Name(in_arguments, 0), false);
        const bool isSchemaPattern =
            !in_isMetadataId &&
            ((CF_TABLES == in_catalogFunctionId) || (CF_TABLE_PRIVILEGES == in_catalogFunctionId) ||
             (CF_COLUMNS == in_catalogFunctionId) || (CF_PROCEDURES == in_catalogFunctionId) ||
             (CF_PROCEDURE_COLUMNS == in_catalogFunctionId));
        CheckSchemaSpecifiedButNotSupported(in_statement, Name(in_arguments, 1), isSchemaPattern);
        break;
    }
    case CF_FOREIGN_KEYS:
        RequireArguments(in_arguments, 5);
        CheckCatalogSpecifiedButNotSupported(in_statement, Name(in_arguments, 0), false);
        CheckSchemaSpecifiedButNotSupported(in_statement, Name(in_arguments, 1), false);
        CheckCatalogSpecifiedButNotSupported(in_statement, Name(in_arguments, 3), false);
        CheckSchemaSpecifiedButNotSupported(in_statement, Name(in_arguments, 4), false);
        break;
    case CF_SPECIAL_COLUMNS:
        RequireArguments(in_arguments, 3);
        CheckCatalogSpecifiedButNotSupported(in_statement, Name(in_arguments, 1), false);
        CheckSchemaSpecifiedButNotSupported(in_statement, Name(in_arguments, 2), false);
        break;
    case CF_CATALOGS:
    case CF_SCHEMAS:
    case CF_TABLE_TYPES:
    case CF_TYPE_INFO:
        break;
    default:
        VELMO_FATAL("Invalid enum value %ld", static_cast<long>(in_catalogFunctionId));
    }

    StatementAttributes* attributes = in_statement->GetAttributes();
    if ((SQL_UB_VARIABLE == attributes->GetAttribute(SQL_ATTR_USE_BOOKMARKS)->GetUIntNativeValue()) &&
        (SQL_CURSOR_FORWARD_ONLY == attributes->GetAttribute(SQL_ATTR_CURSOR_TYPE)->GetUIntNativeValue()))
    {
        VELMO_THROW(
            ErrorException(DIAG_OPTL_FEAT_NOT_IMPLD, ODBC_ERROR, OdbcErrBookmarkNotSupportedForCursorType));
    }
}

velmo_wstring CatalogFunctionUtilities::GetFilterForNullCatalog(std::int32_t in_catalogFunctionId,
                                                                Statement* in_statement, bool in_filterFlag)
{
    velmo_wstring filter;
    Driver::GetDriverUnlocked()->GetSemantics()->GetNullCatalogFilter(filter, in_catalogFunctionId,
                                                                      in_statement->GetDSIStatement());
    if (filter.IsEmpty() || !in_filterFlag)
        return filter;
    const DSI::ConnectionValueRef escape =
        in_statement->GetParentConnection()->GetInfo(SQL_SEARCH_PATTERN_ESCAPE);
    VELMO_ASSERT(escape);
    VELMO_ASSERT(!escape->GetWStringValue().IsEmpty());
    return EscapeAsPattern(filter, escape->GetWStringValue());
}

std::int32_t CatalogFunctionUtilities::GetPatternLength(const velmo_wstring& in_pattern,
                                                        const velmo_wstring& in_escape)
{
    if (1 != in_escape.GetLength())
        VELMO_THROW(ErrorException(SQLState("22019"), ODBC_ERROR, OdbcErrInvalidArgumentValue,
                                   std::vector<velmo_wstring>{in_escape}));
    const char16_t escape = in_escape.GetConstBuffer()[0];
    const std::u16string_view pattern = View(in_pattern);
    std::int32_t length = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i)
    {
        const char16_t c = pattern[i];
        if (escape == c)
        {
            ++length;
            if ((i + 1 < pattern.size()) &&
                ((escape == pattern[i + 1]) || (u'%' == pattern[i + 1]) || (u'_' == pattern[i + 1])))
            {
                ++i;
            }
        }
        else if (u'%' != c)
        {
            ++length;
        }
    }
    return length;
}

velmo_wstring CatalogFunctionUtilities::EscapeAsPattern(const velmo_wstring& in_text,
                                                        const velmo_wstring& in_escape)
{
    const std::u16string escape(View(in_escape));
    std::u16string text(View(in_text));
    const auto prefixAll = [&escape](std::u16string& io_text, const std::u16string& in_what)
    {
        for (std::size_t at = io_text.find(in_what); std::u16string::npos != at;
             at = io_text.find(in_what, at + escape.size() + in_what.size()))
        {
            io_text.insert(at, escape);
        }
    };
    // The escape first, so that the escapes added for the wildcards are not doubled.
    prefixAll(text, escape);
    prefixAll(text, u"%");
    prefixAll(text, u"_");
    return velmo_wstring(text);
}
} // namespace Velmo::ODBC
