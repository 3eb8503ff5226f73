// The catalog functions of a statement of the test driver, called through the driver's ODBC functions: the
// columns and rows of every result, pattern and identifier arguments, and the ODBC 2 form.

#include "ODBC/CInterface/CInterface.h"
#include "ODBC/StatementTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Velmo::ODBC::CatalogResultsTestFile
{
namespace
{
// An application's ANSI name argument; null stays a null pointer.
SQLCHAR* A(const char* in_name)
{
    return reinterpret_cast<SQLCHAR*>(const_cast<char*>(in_name));
}

// The length an application passes with the name.
SQLSMALLINT L(const char* in_name)
{
    return (nullptr == in_name) ? 0 : SQL_NTS;
}

using CatalogCall = std::function<SQLRETURN(SQLHSTMT)>;

CatalogCall Tables(const char* in_catalog, const char* in_schema, const char* in_table, const char* in_type)
{
    return [=](SQLHSTMT in_statement)
    {
        return CInterface::SQLTables(in_statement, A(in_catalog), L(in_catalog), A(in_schema), L(in_schema),
                                     A(in_table), L(in_table), A(in_type), L(in_type));
    };
}

CatalogCall Columns(const char* in_catalog, const char* in_schema, const char* in_table,
                    const char* in_column)
{
    return [=](SQLHSTMT in_statement)
    {
        return CInterface::SQLColumns(in_statement, A(in_catalog), L(in_catalog), A(in_schema), L(in_schema),
                                      A(in_table), L(in_table), A(in_column), L(in_column));
    };
}

CatalogCall TablePrivileges(const char* in_schema, const char* in_table)
{
    return [=](SQLHSTMT in_statement)
    {
        return CInterface::SQLTablePrivileges(in_statement, nullptr, 0, A(in_schema), L(in_schema),
                                              A(in_table), L(in_table));
    };
}

CatalogCall ColumnPrivileges(const char* in_table, const char* in_column)
{
    return [=](SQLHSTMT in_statement)
    {
        return CInterface::SQLColumnPrivileges(in_statement, nullptr, 0, nullptr, 0, A(in_table), L(in_table),
                                               A(in_column), L(in_column));
    };
}

CatalogCall ForeignKeys(const char* in_pkTable, const char* in_fkTable)
{
    return [=](SQLHSTMT in_statement)
    {
        return CInterface::SQLForeignKeys(in_statement, nullptr, 0, nullptr, 0, A(in_pkTable), L(in_pkTable),
                                          nullptr, 0, nullptr, 0, A(in_fkTable), L(in_fkTable));
    };
}

CatalogCall PrimaryKeys(const char* in_table)
{
    return [=](SQLHSTMT in_statement)
    { return CInterface::SQLPrimaryKeys(in_statement, nullptr, 0, nullptr, 0, A(in_table), L(in_table)); };
}

CatalogCall SpecialColumns(SQLUSMALLINT in_identifierType, const char* in_table, SQLUSMALLINT in_scope)
{
    return [=](SQLHSTMT in_statement)
    {
        return CInterface::SQLSpecialColumns(in_statement, in_identifierType, nullptr, 0, nullptr, 0,
                                             A(in_table), L(in_table), in_scope, SQL_NULLABLE);
    };
}

CatalogCall Statistics(const char* in_table, SQLUSMALLINT in_unique)
{
    return [=](SQLHSTMT in_statement)
    {
        return CInterface::SQLStatistics(in_statement, nullptr, 0, nullptr, 0, A(in_table), L(in_table),
                                         in_unique, SQL_QUICK);
    };
}

CatalogCall Procedures(const char* in_catalog, const char* in_schema, const char* in_procedure)
{
    return [=](SQLHSTMT in_statement)
    {
        return CInterface::SQLProcedures(in_statement, A(in_catalog), L(in_catalog), A(in_schema),
                                         L(in_schema), A(in_procedure), L(in_procedure));
    };
}

CatalogCall ProcedureColumns(const char* in_procedure, const char* in_column)
{
    return [=](SQLHSTMT in_statement)
    {
        return CInterface::SQLProcedureColumns(in_statement, nullptr, 0, nullptr, 0, A(in_procedure),
                                               L(in_procedure), A(in_column), L(in_column));
    };
}

CatalogCall TypeInfo(SQLSMALLINT in_dataType)
{
    return [=](SQLHSTMT in_statement) { return CInterface::SQLGetTypeInfo(in_statement, in_dataType); };
}

class CatalogResultsTest : public ODBCTest::StatementFixture
{
  protected:
    // A statement of a connected connection.
    void SetUp() override
    {
        m_connection = AllocConnection(m_scope.AllocEnvironment(m_odbcVersion));
        ConnectToDataSource(m_connection);
        m_statement = AllocStatement(m_connection);
    }

    // Runs the call; its result's column names, or its rows (cells joined by "|", NULL as "NULL", or only the
    // cell of column in_column). The cursor is closed afterwards.
    SQLRETURN Run(const CatalogCall& in_call)
    {
        const SQLRETURN result = in_call(m_statement->GetHandle());
        EXPECT_EQ(SQL_SUCCESS, result) << ::testing::PrintToString(States());
        return result;
    }

    std::vector<std::string> ColumnNames()
    {
        SQLSMALLINT count = 0;
        EXPECT_EQ(SQL_SUCCESS, m_statement->SQLNumResultCols(&count));
        std::vector<std::string> names;
        for (SQLUSMALLINT column = 1; column <= count; ++column)
        {
            SQLWCHAR name[64] = {};
            EXPECT_EQ(SQL_SUCCESS, m_statement->SQLDescribeColW(column, name, 64, nullptr, nullptr, nullptr,
                                                                nullptr, nullptr));
            names.push_back(ODBCTest::ToUTF8(name));
        }
        return names;
    }

    std::vector<std::string> Rows(SQLUSMALLINT in_column = 0)
    {
        SQLSMALLINT count = 0;
        EXPECT_EQ(SQL_SUCCESS, m_statement->SQLNumResultCols(&count));
        std::vector<std::string> rows;
        for (SQLRETURN result = m_statement->SQLFetch(); SQL_NO_DATA != result;
             result = m_statement->SQLFetch())
        {
            EXPECT_EQ(SQL_SUCCESS, result) << ::testing::PrintToString(States());
            if (SQL_SUCCESS != result)
                break;
            std::string row;
            for (SQLUSMALLINT column = 1; column <= count; ++column)
            {
                if ((0 != in_column) && (column != in_column))
                    continue;
                SQLWCHAR text[128] = {};
                SQLLEN length = 0;
                EXPECT_EQ(SQL_SUCCESS,
                          m_statement->SQLGetData(column, SQL_C_WCHAR, text, sizeof(text), &length));
                row += ((1 == column) || (0 != in_column)) ? "" : "|";
                row += (SQL_NULL_DATA == length) ? std::string("NULL") : ODBCTest::ToUTF8(text);
            }
            rows.push_back(row);
        }
        EXPECT_EQ(SQL_SUCCESS, m_statement->SQLFreeStmt(SQL_CLOSE));
        return rows;
    }

    void SetMetadataId(SQLULEN in_value)
    {
        ASSERT_EQ(SQL_SUCCESS, m_statement->SQLSetStmtAttrW(SQL_ATTR_METADATA_ID,
                                                            reinterpret_cast<SQLPOINTER>(in_value), 0));
    }
};

TEST_F(CatalogResultsTest, EveryResultHasItsODBC3ColumnsAndTheDataSourceRows)
{
    struct ResultCase
    {
        const char* m_name;
        CatalogCall m_call;
        std::vector<std::string> m_columns;
        std::vector<std::string> m_rows;
    };
    const ResultCase cases[] = {
        {"SQLTables",
         Tables(nullptr, "%", "%", nullptr),
         {"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "TABLE_TYPE", "REMARKS"},
         {"cat|sales|Lines|TABLE|NULL", "cat|sales|Orders|TABLE|NULL", "cat|hr|Staff|VIEW|NULL"}},
        {"SQLTables, catalogs",
         Tables("%", "", "", ""),
         {"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "TABLE_TYPE", "REMARKS"},
         {"cat|NULL|NULL|NULL|NULL"}},
        {"SQLTables, schemas",
         Tables("", "%", "", ""),
         {"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "TABLE_TYPE", "REMARKS"},
         {"NULL|hr|NULL|NULL|NULL", "NULL|sales|NULL|NULL|NULL"}},
        {"SQLTables, table types",
         Tables("", "", "", "%"),
         {"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "TABLE_TYPE", "REMARKS"},
         {"NULL|NULL|NULL|TABLE|NULL", "NULL|NULL|NULL|SYSTEM TABLE|NULL", "NULL|NULL|NULL|VIEW|NULL"}},
        {"SQLColumns",
         Columns(nullptr, "%", "%", "%"),
         {"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "COLUMN_NAME", "DATA_TYPE", "TYPE_NAME", "COLUMN_SIZE",
          "BUFFER_LENGTH", "DECIMAL_DIGITS", "NUM_PREC_RADIX", "NULLABLE", "REMARKS", "COLUMN_DEF",
          "SQL_DATA_TYPE", "SQL_DATETIME_SUB", "CHAR_OCTET_LENGTH", "ORDINAL_POSITION", "IS_NULLABLE",
          "USER_DATA_TYPE"},
         {"cat|hr|Staff|staff_id|-5|BIGINT|19|8|0|10|0|NULL|NULL|-5|NULL|NULL|1|NO|0",
          "cat|hr|Staff|full_name|12|VARCHAR|50|50|NULL|NULL|0|NULL|NULL|12|NULL|50|2|NO|0",
          "cat|hr|Staff|hired|91|DATE|10|6|NULL|NULL|1|NULL|NULL|9|1|NULL|3|YES|0",
          "cat|sales|Lines|order_id|4|INTEGER|10|4|0|10|0|NULL|NULL|4|NULL|NULL|1|NO|0",
          "cat|sales|Lines|line_no|4|INTEGER|10|4|0|10|0|NULL|NULL|4|NULL|NULL|2|NO|0",
          "cat|sales|Lines|amount|3|DECIMAL|12|14|3|10|0|NULL|NULL|3|NULL|NULL|3|NO|0",
          "cat|sales|Lines|shipped_at|93|TIMESTAMP|23|16|3|NULL|1|NULL|NULL|9|3|NULL|4|YES|0",
          "cat|sales|Orders|id|4|INTEGER|10|4|0|10|0|NULL|NULL|4|NULL|NULL|1|NO|0",
          "cat|sales|Orders|name|12|VARCHAR|20|20|NULL|NULL|1|NULL|NULL|12|NULL|20|2|YES|0",
          "cat|sales|Orders|total|3|DECIMAL|10|12|2|10|1|NULL|NULL|3|NULL|NULL|3|YES|0",
          "cat|sales|Orders|ordered_on|91|DATE|10|6|NULL|NULL|1|NULL|NULL|9|1|NULL|4|YES|0"}},
        {"SQLGetTypeInfo",
         TypeInfo(SQL_ALL_TYPES),
         {"TYPE_NAME",        "DATA_TYPE",          "COLUMN_SIZE",        "LITERAL_PREFIX",
          "LITERAL_SUFFIX",   "CREATE_PARAMS",      "NULLABLE",           "CASE_SENSITIVE",
          "SEARCHABLE",       "UNSIGNED_ATTRIBUTE", "FIXED_PREC_SCALE",   "AUTO_UNIQUE_VALUE",
          "LOCAL_TYPE_NAME",  "MINIMUM_SCALE",      "MAXIMUM_SCALE",      "SQL_DATA_TYPE",
          "SQL_DATETIME_SUB", "NUM_PREC_RADIX",     "INTERVAL_PRECISION", "USER_DATA_TYPE"},
         {"BIGINT|-5|19|NULL|NULL|NULL|1|0|2|0|0|0|BIGINT|0|0|-5|NULL|10|NULL|0",
          "DECIMAL|3|38|NULL|NULL|precision,scale|1|0|2|0|0|0|DECIMAL|0|38|3|NULL|10|NULL|0",
          "INTEGER|4|10|NULL|NULL|NULL|1|0|2|0|0|0|INTEGER|0|0|4|NULL|10|NULL|0",
          "VARCHAR|12|65535|'|'|max length|1|1|3|NULL|0|NULL|VARCHAR|NULL|NULL|12|NULL|NULL|NULL|0",
          "DATE|91|10|DATE '|'|NULL|1|0|2|NULL|0|NULL|DATE|NULL|NULL|9|1|NULL|NULL|0",
          "TIMESTAMP|93|29|TIMESTAMP '|'|precision|1|0|2|NULL|0|NULL|TIMESTAMP|0|9|9|3|NULL|NULL|0"}},
        {"SQLPrimaryKeys",
         PrimaryKeys("Lines"),
         {"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "COLUMN_NAME", "KEY_SEQ", "PK_NAME"},
         {"cat|sales|Lines|order_id|1|pk_lines", "cat|sales|Lines|line_no|2|pk_lines"}},
        {"SQLForeignKeys",
         ForeignKeys("Orders", nullptr),
         {"PKTABLE_CAT", "PKTABLE_SCHEM", "PKTABLE_NAME", "PKCOLUMN_NAME", "FKTABLE_CAT", "FKTABLE_SCHEM",
          "FKTABLE_NAME", "FKCOLUMN_NAME", "KEY_SEQ", "UPDATE_RULE", "DELETE_RULE", "FK_NAME", "PK_NAME",
          "DEFERRABILITY"},
         {"cat|sales|Orders|id|cat|sales|Lines|order_id|1|3|0|fk_lines_orders|pk_orders|7"}},
        {"SQLStatistics",
         Statistics("Orders", SQL_INDEX_ALL),
         {"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "NON_UNIQUE", "INDEX_QUALIFIER", "INDEX_NAME", "TYPE",
          "ORDINAL_POSITION", "COLUMN_NAME", "ASC_OR_DESC", "CARDINALITY", "PAGES", "FILTER_CONDITION"},
         {"cat|sales|Orders|NULL|NULL|NULL|0|NULL|NULL|NULL|3|1|NULL",
          "cat|sales|Orders|0|NULL|pk_orders|3|1|id|A|3|NULL|NULL",
          "cat|sales|Orders|1|NULL|ix_orders_ordered_on|3|1|ordered_on|A|2|NULL|NULL"}},
        {"SQLSpecialColumns",
         SpecialColumns(SQL_BEST_ROWID, "Orders", SQL_SCOPE_CURROW),
         {"SCOPE", "COLUMN_NAME", "DATA_TYPE", "TYPE_NAME", "COLUMN_SIZE", "BUFFER_LENGTH", "DECIMAL_DIGITS",
          "PSEUDO_COLUMN"},
         {"2|id|4|INTEGER|10|4|0|1"}},
        {"SQLProcedures",
         Procedures(nullptr, "%", "%"),
         {"PROCEDURE_CAT", "PROCEDURE_SCHEM", "PROCEDURE_NAME", "NUM_INPUT_PARAMS", "NUM_OUTPUT_PARAMS",
          "NUM_RESULT_SETS", "REMARKS", "PROCEDURE_TYPE"},
         {"cat|hr|hire|NULL|NULL|NULL|NULL|1", "cat|sales|add_order|NULL|NULL|NULL|Adds an order|1",
          "cat|sales|order_total|NULL|NULL|NULL|NULL|2"}},
        {"SQLProcedureColumns",
         ProcedureColumns("%", "%"),
         {"PROCEDURE_CAT",     "PROCEDURE_SCHEM",  "PROCEDURE_NAME", "COLUMN_NAME",
          "COLUMN_TYPE",       "DATA_TYPE",        "TYPE_NAME",      "COLUMN_SIZE",
          "BUFFER_LENGTH",     "DECIMAL_DIGITS",   "NUM_PREC_RADIX", "NULLABLE",
          "REMARKS",           "COLUMN_DEF",       "SQL_DATA_TYPE",  "SQL_DATETIME_SUB",
          "CHAR_OCTET_LENGTH", "ORDINAL_POSITION", "IS_NULLABLE",    "IS RESULT SET COLUMN",
          "USER_DATA_TYPE"},
         {"cat|hr|hire|full_name|1|12|VARCHAR|50|50|NULL|NULL|0|NULL|NULL|12|NULL|50|1|NO|0|0",
          "cat|sales|add_order|customer|1|12|VARCHAR|20|20|NULL|NULL|1|NULL|NULL|12|NULL|20|1|YES|0|0",
          "cat|sales|add_order|new_id|4|4|INTEGER|10|4|0|10|0|NULL|NULL|4|NULL|NULL|2|NO|0|0",
          "cat|sales|order_total||5|3|DECIMAL|12|14|3|10|1|NULL|NULL|3|NULL|NULL|0|YES|0|0",
          "cat|sales|order_total|order_id|1|4|INTEGER|10|4|0|10|0|NULL|NULL|4|NULL|NULL|1|NO|0|0"}},
        {"SQLTablePrivileges",
         TablePrivileges("%", "%"),
         {"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "GRANTOR", "GRANTEE", "PRIVILEGE", "IS_GRANTABLE"},
         {"cat|hr|Staff|admin|hr|SELECT|YES", "cat|sales|Lines|admin|clerk|SELECT|NO",
          "cat|sales|Orders|admin|clerk|INSERT|NO", "cat|sales|Orders|admin|clerk|SELECT|NO",
          "cat|sales|Orders|admin|manager|UPDATE|YES"}},
        {"SQLColumnPrivileges",
         ColumnPrivileges("Orders", "%"),
         {"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "COLUMN_NAME", "GRANTOR", "GRANTEE", "PRIVILEGE",
          "IS_GRANTABLE"},
         {"cat|sales|Orders|id|admin|clerk|SELECT|NO", "cat|sales|Orders|name|admin|clerk|SELECT|NO",
          "cat|sales|Orders|name|admin|manager|UPDATE|YES"}},
    };
    for (const ResultCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        if (SQL_SUCCESS != Run(c.m_call))
            continue;
        EXPECT_EQ(c.m_columns, ColumnNames());
        EXPECT_EQ(c.m_rows, Rows());
    }
}

TEST_F(CatalogResultsTest, ArgumentsSelectRowsAsPatternsOrAsIdentifiers)
{
    struct FilterCase
    {
        const char* m_name;
        SQLULEN m_metadataId;
        CatalogCall m_call;
        // The column whose values are compared.
        SQLUSMALLINT m_column;
        std::vector<std::string> m_values;
    };
    const std::vector<std::string> none;
    const FilterCase cases[] = {
        // Patterns: % and _, the escape, byte comparison.
        {"table pattern %s", SQL_FALSE, Tables(nullptr, "sales", "%s", nullptr), 3, {"Lines", "Orders"}},
        {"table pattern _taff", SQL_FALSE, Tables(nullptr, "%", "_taff", nullptr), 3, {"Staff"}},
        {"table pattern is case sensitive", SQL_FALSE, Tables(nullptr, "%", "orders", nullptr), 3, none},
        {"null patterns select everything",
         SQL_FALSE,
         Tables(nullptr, nullptr, nullptr, nullptr),
         3,
         {"Lines", "Orders", "Staff"}},
        {"table type list", SQL_FALSE, Tables(nullptr, nullptr, nullptr, "VIEW"), 3, {"Staff"}},
        {"quoted table type list",
         SQL_FALSE,
         Tables(nullptr, nullptr, nullptr, "'TABLE', 'VIEW'"),
         3,
         {"Lines", "Orders", "Staff"}},
        {"schema pattern h_", SQL_FALSE, Tables(nullptr, "h_", "%", nullptr), 3, {"Staff"}},
        {"column pattern %_%",
         SQL_FALSE,
         Columns(nullptr, "sales", "Orders", "%_%"),
         4,
         {"id", "name", "total", "ordered_on"}},
        {"column pattern with escaped _",
         SQL_FALSE,
         Columns(nullptr, "sales", "Orders", "%\\_%"),
         4,
         {"ordered_on"}},
        {"column pattern %\\_id over all tables",
         SQL_FALSE,
         Columns(nullptr, "%", "%", "%\\_id"),
         4,
         {"staff_id", "order_id"}},
        {"escaped % matches only itself", SQL_FALSE, Columns(nullptr, "%", "%", "id\\%"), 4, none},
        {"procedure pattern",
         SQL_FALSE,
         Procedures(nullptr, "%", "%order%"),
         3,
         {"add_order", "order_total"}},
        {"procedure escaped", SQL_FALSE, Procedures(nullptr, "sales", "add\\_order"), 3, {"add_order"}},
        {"procedure columns of a function", SQL_FALSE, ProcedureColumns("order%", "%"), 5, {"5", "1"}},
        {"column privileges by column pattern",
         SQL_FALSE,
         ColumnPrivileges("Orders", "n%"),
         6,
         {"clerk", "manager"}},
        // Identifiers: no wildcards, trailing blanks dropped, quotes stripped, case ignored.
        {"identifier ignores case", SQL_TRUE, Tables("cat", "SALES", "orders", nullptr), 3, {"Orders"}},
        {"quoted identifier", SQL_TRUE, Tables("cat", "sales", "\"Orders\"", nullptr), 3, {"Orders"}},
        {"identifier loses trailing blanks",
         SQL_TRUE,
         Tables("cat", "sales", "Orders  ", nullptr),
         3,
         {"Orders"}},
        {"quoted identifier keeps its blanks", SQL_TRUE, Tables("cat", "sales", "\"Orders \"", nullptr), 3,
         none},
        {"% is no wildcard in an identifier", SQL_TRUE, Tables("cat", "sales", "%", nullptr), 3, none},
        {"table type stays a list", SQL_TRUE, Tables("cat", "hr", "Staff", "TABLE"), 3, none},
        {"column identifier", SQL_TRUE, Columns("cat", "sales", "Orders", "NAME"), 4, {"name"}},
        {"_ is no wildcard in a column identifier", SQL_TRUE, Columns("cat", "sales", "Orders", "ordered_o_"),
         4, none},
        {"procedure identifier", SQL_TRUE, Procedures("cat", "sales", "ADD_ORDER"), 3, {"add_order"}},
        // Numeric arguments and exact names.
        {"best row id",
         SQL_FALSE,
         SpecialColumns(SQL_BEST_ROWID, "Lines", SQL_SCOPE_TRANSACTION),
         2,
         {"order_id", "line_no"}},
        {"scope wider than the row id's", SQL_FALSE,
         SpecialColumns(SQL_BEST_ROWID, "Lines", SQL_SCOPE_SESSION), 2, none},
        {"no row version columns", SQL_FALSE, SpecialColumns(SQL_ROWVER, "Orders", SQL_SCOPE_CURROW), 2,
         none},
        {"unique indexes only", SQL_FALSE, Statistics("Orders", SQL_INDEX_UNIQUE), 6, {"NULL", "pk_orders"}},
        {"statistics of a table without indexes", SQL_FALSE, Statistics("Staff", SQL_INDEX_ALL), 6, none},
        {"a table name is no pattern in SQLStatistics", SQL_FALSE, Statistics("%", SQL_INDEX_ALL), 6, none},
        {"one type", SQL_FALSE, TypeInfo(SQL_TYPE_DATE), 1, {"DATE"}},
        {"the ODBC 2 code of a type", SQL_FALSE, TypeInfo(SQL_TIMESTAMP), 1, {"TIMESTAMP"}},
        {"a type the data source lacks", SQL_FALSE, TypeInfo(SQL_WCHAR), 1, none},
        {"foreign keys of a table", SQL_FALSE, ForeignKeys(nullptr, "Lines"), 8, {"order_id"}},
        {"foreign keys between two tables",
         SQL_FALSE,
         ForeignKeys("Orders", "Lines"),
         12,
         {"fk_lines_orders"}},
        {"no foreign keys point at Lines", SQL_FALSE, ForeignKeys("Lines", nullptr), 8, none},
        {"a view has no primary key", SQL_FALSE, PrimaryKeys("Staff"), 4, none},
        {"a table name is no pattern in SQLPrimaryKeys", SQL_FALSE, PrimaryKeys("Order_"), 4, none},
    };
    for (const FilterCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        SetMetadataId(c.m_metadataId);
        if (SQL_SUCCESS == Run(c.m_call))
        {
            EXPECT_EQ(c.m_values, Rows(c.m_column));
        }
    }
}

class CatalogResultsODBC2Test : public CatalogResultsTest
{
  protected:
    CatalogResultsODBC2Test() { m_odbcVersion = SQL_OV_ODBC2; }
};

TEST_F(CatalogResultsODBC2Test, AnODBC2ApplicationSeesItsNamesAndTypeCodes)
{
    ASSERT_EQ(SQL_SUCCESS, Run(Columns(nullptr, "sales", "Orders", "ordered_on")));
    const std::vector<std::string> names = ColumnNames();
    EXPECT_EQ((std::vector<std::string>{"TABLE_QUALIFIER", "TABLE_OWNER", "TABLE_NAME", "COLUMN_NAME",
                                        "DATA_TYPE", "TYPE_NAME", "PRECISION", "LENGTH", "SCALE", "RADIX"}),
              std::vector<std::string>(names.begin(), names.begin() + 10));
    EXPECT_EQ(std::vector<std::string>{"9"}, Rows(5));

    // SQLGetTypeInfo lists the types by their ODBC 2 codes and finds them by either code.
    ASSERT_EQ(SQL_SUCCESS, Run(TypeInfo(SQL_ALL_TYPES)));
    EXPECT_EQ((std::vector<std::string>{"-5", "3", "4", "9", "11", "12"}), Rows(2));
    for (SQLSMALLINT type : {SQL_TIMESTAMP, SQL_TYPE_TIMESTAMP})
    {
        SCOPED_TRACE(type);
        ASSERT_EQ(SQL_SUCCESS, Run(TypeInfo(type)));
        EXPECT_EQ(std::vector<std::string>{"11"}, Rows(2));
    }
}
} // namespace
} // namespace Velmo::ODBC::CatalogResultsTestFile
