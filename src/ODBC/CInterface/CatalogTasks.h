#pragma once
// The task classes of the catalog functions (see DoTask.h). Both variants convert their name arguments to
// wide strings when the call starts (a task owns them, so the application's buffers are not read again) and
// run one body: the restriction list in the catalog function's order (16-bit numbers before or after the
// names, the catalog name replaced by the null-catalog filter where the data source has catalogs), handed to
// the statement's connection.

#include "ODBC/CatalogFunctions/CatalogFunctionInfo.h"
#include "ODBC/CInterface/TaskDescription.h"
#include "Support/PlatformAbstraction/EncodingType.h"
#include "Support/PlatformAbstraction/velmo_wstring.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Velmo::ODBC
{
class Statement;

// The arguments of a catalog function: its names with their lengths, and its 16-bit numbers in order.
template <class TChar, std::size_t NNames, std::size_t NNumbers> struct CatalogParameters
{
    std::array<TChar*, NNames> m_names;
    std::array<SQLSMALLINT, NNames> m_nameLengths;
    std::array<SQLUSMALLINT, NNumbers> m_numbers;
};

// The shape of one catalog function, as its body needs it at run time.
struct CatalogShape
{
    std::int32_t m_catalogFunctionId;
    std::size_t m_nameCount;
    // How many of the numbers come before the names in the restriction list (the others follow them).
    std::size_t m_leadingNumbers;
    std::size_t m_numberCount;
};

// The name of SQLTables that its wide form cuts at the first NUL: the table type.
inline constexpr std::size_t TABLE_TYPE_NAME = 3;

// The body of every catalog task: builds the restriction list and runs the catalog function.
SQLRETURN RunCatalogFunction(Statement* in_statement, const CatalogShape& in_shape,
                             const Support::velmo_wstring* in_names, const SQLUSMALLINT* in_numbers);

// A name argument as a wide string (null for a null pointer). A wide name with in_stopAtNul ends at its first
// NUL within its length; an ANSI name is read in in_encoding.
Support::velmo_wstring ConvertCatalogName(const SQLWCHAR* in_name, SQLSMALLINT in_length, bool in_stopAtNul);
Support::velmo_wstring ConvertCatalogName(const SQLCHAR* in_name, SQLSMALLINT in_length,
                                          Support::EncodingType in_encoding);
// The ANSI encoding of the statement's connection.
Support::EncodingType GetStatementAnsiEncoding(Statement* in_statement);
// HY090 for a name length below 0 other than SQL_NTS.
void CheckCatalogNameLength(SQLSMALLINT in_length);
// HY004 for a data type of SQLGetTypeInfo that is neither SQL_ALL_TYPES nor an SQL type of ODBC or of the
// driver.
void CheckTypeInfoDataType(Statement* in_statement, SQLSMALLINT in_dataType);

template <class Shape, TextForm Form>
struct CatalogTask
    : TaskDescription<Statement,
                      CatalogParameters<std::conditional_t<TextForm::WIDE == Form, SQLWCHAR, SQLCHAR>,
                                        Shape::NAME_COUNT, Shape::NUMBER_COUNT>,
                      Shape::FUNCTION_ID, Shape::ASYNC_ID, Form>
{
    using Parameters = CatalogParameters<std::conditional_t<TextForm::WIDE == Form, SQLWCHAR, SQLCHAR>,
                                         Shape::NAME_COUNT, Shape::NUMBER_COUNT>;
    using Owned = std::array<Support::velmo_wstring, Shape::NAME_COUNT>;
    static constexpr const char* NAME = Shape::NAME;
    static constexpr CatalogShape SHAPE = {Shape::CATALOG_FUNCTION_ID, Shape::NAME_COUNT,
                                           Shape::LEADING_NUMBERS, Shape::NUMBER_COUNT};

    static void Check(Statement* in_statement, const Parameters& in_parameters)
    {
        for (SQLSMALLINT length : in_parameters.m_nameLengths)
            CheckCatalogNameLength(length);
        if constexpr (CF_TYPE_INFO == Shape::CATALOG_FUNCTION_ID)
            CheckTypeInfoDataType(in_statement, static_cast<SQLSMALLINT>(in_parameters.m_numbers[0]));
    }
    static SQLRETURN DoSynchronously(Statement* in_statement, Parameters& io_parameters)
    {
        Owned names;
        Prepare(in_statement, io_parameters, names);
        return RunAsTask(in_statement, io_parameters, names);
    }
    static void Prepare(Statement* in_statement, Parameters& io_parameters, Owned& out_names)
    {
        if constexpr (TextForm::WIDE == Form)
        {
            for (std::size_t i = 0; i < Shape::NAME_COUNT; ++i)
            {
                out_names[i] =
                    ConvertCatalogName(io_parameters.m_names[i], io_parameters.m_nameLengths[i],
                                       (CF_TABLES == Shape::CATALOG_FUNCTION_ID) && (TABLE_TYPE_NAME == i));
            }
        }
        else if constexpr (0 != Shape::NAME_COUNT)
        {
            const Support::EncodingType encoding = GetStatementAnsiEncoding(in_statement);
            for (std::size_t i = 0; i < Shape::NAME_COUNT; ++i)
                out_names[i] =
                    ConvertCatalogName(io_parameters.m_names[i], io_parameters.m_nameLengths[i], encoding);
        }
    }
    static SQLRETURN RunAsTask(Statement* in_statement, Parameters& io_parameters, Owned& in_names)
    {
        return RunCatalogFunction(in_statement, SHAPE, in_names.data(), io_parameters.m_numbers.data());
    }
};

// The shapes of the catalog functions.
#define VELMO_CATALOG_SHAPE(shape, catalogId, apiCode, asyncId, taskName, names, leading, numbers)           \
    struct shape                                                                                             \
    {                                                                                                        \
        static constexpr std::int32_t CATALOG_FUNCTION_ID = catalogId;                                       \
        static constexpr SQLUSMALLINT FUNCTION_ID = apiCode;                                                 \
        static constexpr std::uint32_t ASYNC_ID = asyncId;                                                   \
        static constexpr const char* NAME = taskName;                                                        \
        static constexpr std::size_t NAME_COUNT = names;                                                     \
        static constexpr std::size_t LEADING_NUMBERS = leading;                                              \
        static constexpr std::size_t NUMBER_COUNT = numbers;                                                 \
    };
// clang-format off
VELMO_CATALOG_SHAPE(ColumnPrivilegesShape, CF_COLUMN_PRIVILEGES, SQL_API_SQLCOLUMNPRIVILEGES, ASYNC_COLUMN_PRIVILEGES, "SQLColumnPrivilegesTask", 4, 0, 0)
VELMO_CATALOG_SHAPE(ColumnsShape, CF_COLUMNS, SQL_API_SQLCOLUMNS, ASYNC_COLUMNS, "SQLColumnsTask", 4, 0, 0)
VELMO_CATALOG_SHAPE(ForeignKeysShape, CF_FOREIGN_KEYS, SQL_API_SQLFOREIGNKEYS, ASYNC_FOREIGN_KEYS, "SQLForeignKeysTask", 6, 0, 0)
VELMO_CATALOG_SHAPE(GetTypeInfoShape, CF_TYPE_INFO, SQL_API_SQLGETTYPEINFO, ASYNC_GET_TYPE_INFO, "SQLGetTypeInfoTask", 0, 0, 1)
VELMO_CATALOG_SHAPE(PrimaryKeysShape, CF_PRIMARY_KEYS, SQL_API_SQLPRIMARYKEYS, ASYNC_PRIMARY_KEYS, "SQLPrimaryKeysTask", 3, 0, 0)
VELMO_CATALOG_SHAPE(ProcedureColumnsShape, CF_PROCEDURE_COLUMNS, SQL_API_SQLPROCEDURECOLUMNS, ASYNC_PROCEDURE_COLUMNS, "SQLProcedureColumnsTask", 4, 0, 0)
VELMO_CATALOG_SHAPE(ProceduresShape, CF_PROCEDURES, SQL_API_SQLPROCEDURES, ASYNC_PROCEDURES, "SQLProceduresTask", 3, 0, 0)
VELMO_CATALOG_SHAPE(SpecialColumnsShape, CF_SPECIAL_COLUMNS, SQL_API_SQLSPECIALCOLUMNS, ASYNC_SPECIAL_COLUMNS, "SQLSpecialColumnsTask", 3, 1, 3)
VELMO_CATALOG_SHAPE(StatisticsShape, CF_STATISTICS, SQL_API_SQLSTATISTICS, ASYNC_STATISTICS, "SQLStatisticsTask", 3, 0, 2)
VELMO_CATALOG_SHAPE(TablePrivilegesShape, CF_TABLE_PRIVILEGES, SQL_API_SQLTABLEPRIVILEGES, ASYNC_TABLE_PRIVILEGES, "SQLTablePrivilegesTask", 3, 0, 0)
VELMO_CATALOG_SHAPE(TablesShape, CF_TABLES, SQL_API_SQLTABLES, ASYNC_TABLES, "SQLTablesTask", 4, 0, 0)
// clang-format on
#undef VELMO_CATALOG_SHAPE

template <int N> using SQLColumnPrivilegesTask = CatalogTask<ColumnPrivilegesShape, TEXT_FORM_OF<N>>;
template <int N> using SQLColumnsTask = CatalogTask<ColumnsShape, TEXT_FORM_OF<N>>;
template <int N> using SQLForeignKeysTask = CatalogTask<ForeignKeysShape, TEXT_FORM_OF<N>>;
// One class for SQLGetTypeInfo and SQLGetTypeInfoW: its only argument is a number.
using SQLGetTypeInfoTask = CatalogTask<GetTypeInfoShape, TextForm::NONE>;
template <int N> using SQLPrimaryKeysTask = CatalogTask<PrimaryKeysShape, TEXT_FORM_OF<N>>;
template <int N> using SQLProcedureColumnsTask = CatalogTask<ProcedureColumnsShape, TEXT_FORM_OF<N>>;
template <int N> using SQLProceduresTask = CatalogTask<ProceduresShape, TEXT_FORM_OF<N>>;
template <int N> using SQLSpecialColumnsTask = CatalogTask<SpecialColumnsShape, TEXT_FORM_OF<N>>;
template <int N> using SQLStatisticsTask = CatalogTask<StatisticsShape, TEXT_FORM_OF<N>>;
template <int N> using SQLTablePrivilegesTask = CatalogTask<TablePrivilegesShape, TEXT_FORM_OF<N>>;
template <int N> using SQLTablesTask = CatalogTask<TablesShape, TEXT_FORM_OF<N>>;
} // namespace Velmo::ODBC
