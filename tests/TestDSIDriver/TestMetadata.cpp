#include "TestDSIDriver/TestMetadata.h"

#include "DSI/Client/DSIOutputColumnTags.h"
#include "DSI/Client/DSIOutputMetadataColumnFactory.h"
#include "Support/NumberConverter.h"
#include "TestDSIDriver/TestDSIDriverControl.h"
#include "TestDSIDriver/TestStatement.h"
#include "TestUtils/VectorMetadataSource.h"

#include <sqlext.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>
#include <vector>

namespace Velmo::TestDSIDriver
{
using namespace Support;
using TestUtils::VectorMetadataSource;
using Row = VectorMetadataSource::Row;

namespace
{
// Marks a number the data source does not have (NULL in the result).
constexpr std::int32_t NONE = std::numeric_limits<std::int32_t>::min();

// One value of a metadata row: text (a null pointer is NULL), or a number (NONE is NULL).
struct Cell
{
    Cell(std::nullptr_t) {}
    Cell(const char16_t* in_text) : m_text((nullptr == in_text) ? velmo_wstring() : velmo_wstring(in_text)) {}
    Cell(std::int32_t in_number)
        : m_text((NONE == in_number) ? velmo_wstring() : NumberConverter::ConvertInt32ToWString(in_number))
    {
    }

    velmo_wstring m_text;
};

Row MakeRow(std::initializer_list<Cell> in_cells)
{
    Row row;
    row.reserve(in_cells.size());
    for (const Cell& cell : in_cells)
        row.push_back(cell.m_text);
    return row;
}

constexpr const char16_t* CATALOG = TEST_TABLES[0][0];

// A type of the test data source, as SQLGetTypeInfo lists it and as its columns and parameters describe it.
struct TestType
{
    const char16_t* m_name;
    // The ODBC 3 code.
    std::int16_t m_dataType;
    std::int32_t m_maxColumnSize;
    const char16_t* m_literalPrefix;
    const char16_t* m_literalSuffix;
    const char16_t* m_createParams;
    std::int32_t m_isCaseSensitive;
    std::int32_t m_searchable;
    std::int32_t m_isUnsigned;
    std::int32_t m_minimumScale;
    std::int32_t m_maximumScale;
    std::int32_t m_sqlDataType;
    std::int32_t m_dateTimeSub;
    std::int32_t m_radix;
    // The bytes of a value in its default C type; 0: the column size (characters), -1: the precision plus 2
    // (the sign and the decimal point of the character form).
    std::int32_t m_bufferLength;
};

// In the order of SQLGetTypeInfo for an ODBC 3 application (by data type).
constexpr TestType TYPES[] = {
    {u"BIGINT", SQL_BIGINT, 19, nullptr, nullptr, nullptr, SQL_FALSE, SQL_PRED_BASIC, SQL_FALSE, 0, 0,
     SQL_BIGINT, NONE, 10, 8},
    {u"DECIMAL", SQL_DECIMAL, 38, nullptr, nullptr, u"precision,scale", SQL_FALSE, SQL_PRED_BASIC, SQL_FALSE,
     0, 38, SQL_DECIMAL, NONE, 10, -1},
    {u"INTEGER", SQL_INTEGER, 10, nullptr, nullptr, nullptr, SQL_FALSE, SQL_PRED_BASIC, SQL_FALSE, 0, 0,
     SQL_INTEGER, NONE, 10, 4},
    {u"VARCHAR", SQL_VARCHAR, 65535, u"'", u"'", u"max length", SQL_TRUE, SQL_SEARCHABLE, NONE, NONE, NONE,
     SQL_VARCHAR, NONE, NONE, 0},
    {u"DATE", SQL_TYPE_DATE, 10, u"DATE '", u"'", nullptr, SQL_FALSE, SQL_PRED_BASIC, NONE, NONE, NONE,
     SQL_DATETIME, SQL_CODE_DATE, NONE, 6},
    {u"TIMESTAMP", SQL_TYPE_TIMESTAMP, 29, u"TIMESTAMP '", u"'", u"precision", SQL_FALSE, SQL_PRED_BASIC,
     NONE, 0, 9, SQL_DATETIME, SQL_CODE_TIMESTAMP, NONE, 16},
};

const TestType& FindType(std::int16_t in_dataType)
{
    return *std::find_if(std::begin(TYPES), std::end(TYPES),
                         [in_dataType](const TestType& in_type)
                         { return in_type.m_dataType == in_dataType; });
}

// The type code an application of the ODBC version sees: ODBC 2 has its own date and timestamp codes.
std::int32_t DataTypeFor(std::int16_t in_dataType, bool in_isODBC3)
{
    if (!in_isODBC3 && (SQL_TYPE_DATE == in_dataType))
        return SQL_DATE;
    if (!in_isODBC3 && (SQL_TYPE_TIMESTAMP == in_dataType))
        return SQL_TIMESTAMP;
    return in_dataType;
}

// A column of a table, or a parameter of a procedure (m_owner is then the procedure).
struct TestColumn
{
    const char16_t* m_schema;
    const char16_t* m_owner;
    const char16_t* m_name;
    std::int16_t m_dataType;
    std::int32_t m_columnSize;
    std::int32_t m_decimalDigits;
    bool m_isNullable;
};

// Ordered by schema, table and position, as SQLColumns returns them.
constexpr TestColumn COLUMNS[] = {
    {u"hr", u"Staff", u"staff_id", SQL_BIGINT, 19, 0, false},
    {u"hr", u"Staff", u"full_name", SQL_VARCHAR, 50, NONE, false},
    {u"hr", u"Staff", u"hired", SQL_TYPE_DATE, 10, NONE, true},
    {u"sales", u"Lines", u"order_id", SQL_INTEGER, 10, 0, false},
    {u"sales", u"Lines", u"line_no", SQL_INTEGER, 10, 0, false},
    {u"sales", u"Lines", u"amount", SQL_DECIMAL, 12, 3, false},
    {u"sales", u"Lines", u"shipped_at", SQL_TYPE_TIMESTAMP, 23, 3, true},
    {u"sales", u"Orders", u"id", SQL_INTEGER, 10, 0, false},
    {u"sales", u"Orders", u"name", SQL_VARCHAR, 20, NONE, true},
    {u"sales", u"Orders", u"total", SQL_DECIMAL, 10, 2, true},
    {u"sales", u"Orders", u"ordered_on", SQL_TYPE_DATE, 10, NONE, true},
};

// The position of a column in its table, from 1.
std::int32_t OrdinalOf(const TestColumn& in_column)
{
    const auto first =
        std::find_if(std::begin(COLUMNS), &in_column,
                     [&](const TestColumn& in_other)
                     { return velmo_wstring(in_other.m_owner) == velmo_wstring(in_column.m_owner); });
    return static_cast<std::int32_t>(&in_column - first) + 1;
}

struct TestParameter
{
    TestColumn m_column;
    std::int16_t m_columnType;
    std::int32_t m_ordinal;
};

constexpr TestParameter PARAMETERS[] = {
    {{u"hr", u"hire", u"full_name", SQL_VARCHAR, 50, NONE, false}, SQL_PARAM_INPUT, 1},
    {{u"sales", u"add_order", u"customer", SQL_VARCHAR, 20, NONE, true}, SQL_PARAM_INPUT, 1},
    {{u"sales", u"add_order", u"new_id", SQL_INTEGER, 10, 0, false}, SQL_PARAM_OUTPUT, 2},
    {{u"sales", u"order_total", u"", SQL_DECIMAL, 12, 3, true}, SQL_RETURN_VALUE, 0},
    {{u"sales", u"order_total", u"order_id", SQL_INTEGER, 10, 0, false}, SQL_PARAM_INPUT, 1},
};

// A key column: table, column, position in the key, key name; and the scope SQLSpecialColumns reports.
struct TestKeyColumn
{
    const char16_t* m_schema;
    const char16_t* m_table;
    const char16_t* m_column;
    std::int32_t m_keySequence;
    const char16_t* m_keyName;
    std::int32_t m_scope;
};

constexpr TestKeyColumn PRIMARY_KEYS[] = {
    {u"sales", u"Lines", u"order_id", 1, u"pk_lines", SQL_SCOPE_TRANSACTION},
    {u"sales", u"Lines", u"line_no", 2, u"pk_lines", SQL_SCOPE_TRANSACTION},
    {u"sales", u"Orders", u"id", 1, u"pk_orders", SQL_SCOPE_SESSION},
};

const TestColumn& FindColumn(const TestKeyColumn& in_key)
{
    return *std::find_if(std::begin(COLUMNS), std::end(COLUMNS),
                         [&](const TestColumn& in_column)
                         {
                             return (velmo_wstring(in_column.m_owner) == velmo_wstring(in_key.m_table)) &&
                                    (velmo_wstring(in_column.m_name) == velmo_wstring(in_key.m_column));
                         });
}

std::int32_t BufferLength(const TestColumn& in_column)
{
    const std::int32_t length = FindType(in_column.m_dataType).m_bufferLength;
    if (0 == length)
        return in_column.m_columnSize;
    return (-1 == length) ? in_column.m_columnSize + 2 : length;
}

// The description shared by SQLColumns and SQLProcedureColumns, from DATA_TYPE to IS_NULLABLE (tags 15 to
// 27, REMARKS and COLUMN_DEF NULL), after the leading cells of the result.
Row DescribeColumn(std::initializer_list<Cell> in_leading, const TestColumn& in_column,
                   std::int32_t in_ordinal, bool in_isODBC3)
{
    const TestType& type = FindType(in_column.m_dataType);
    Row row = MakeRow(in_leading);
    const Row description =
        MakeRow({DataTypeFor(in_column.m_dataType, in_isODBC3), type.m_name, in_column.m_columnSize,
                 BufferLength(in_column), in_column.m_decimalDigits, type.m_radix,
                 in_column.m_isNullable ? SQL_NULLABLE : SQL_NO_NULLS, nullptr, nullptr, type.m_sqlDataType,
                 type.m_dateTimeSub, (0 == type.m_bufferLength) ? in_column.m_columnSize : NONE, in_ordinal,
                 in_column.m_isNullable ? u"YES" : u"NO"});
    row.insert(row.end(), description.begin(), description.end());
    return row;
}

using Tags = std::vector<std::int32_t>;

// The numeric argument of SQLSpecialColumns or SQLStatistics that the restriction map holds under the tag.
std::int32_t ArgumentOf(const DSI::DSIMetadataRestrictions& in_restrictions, std::int32_t in_tag)
{
    const auto found = in_restrictions.find(in_tag);
    return (in_restrictions.end() == found) ? NONE : std::stoi(found->second.GetAsUTF8());
}

// The tags of the columns a result reads from its source, in the order of the result and of the cells of the
// rows below; the tags the call's filters read besides come first.
Tags SourceTagsOf(DSI::DSIMetadataTableID in_tableId, Tags in_filterTags)
{
    std::size_t length = 0;
    const DSI::OutputColumnEntry* entries =
        DSI::DSIOutputMetadataColumnFactory::GetOutputColumnTagList(in_tableId, false, length);
    for (const DSI::OutputColumnEntry& entry : std::span<const DSI::OutputColumnEntry>(entries, length))
    {
        if (DSI::DSI_OUTPUT_COLUMN_FROM_SOURCE == entry.m_kind)
            in_filterTags.push_back(entry.m_tag);
    }
    return in_filterTags;
}

// Ordered by type, catalog, schema and name.
std::vector<Row> TableRows()
{
    std::vector<Row> rows;
    for (const auto& table : TEST_TABLES)
        rows.push_back(MakeRow({table[3], table[0], table[1], table[2], nullptr}));
    std::sort(rows.begin(), rows.end());
    for (Row& row : rows)
        std::rotate(row.begin(), row.begin() + 1, row.begin() + 4);
    return rows;
}

// The schemas of the tables, each once, in order.
std::vector<Row> SchemaRows()
{
    std::vector<Row> rows;
    for (const auto& table : TEST_TABLES)
        rows.push_back(MakeRow({table[1]}));
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

std::vector<Row> TablePrivilegeRows()
{
    return {MakeRow({CATALOG, u"hr", u"Staff", u"admin", u"hr", u"SELECT", u"YES"}),
            MakeRow({CATALOG, u"sales", u"Lines", u"admin", u"clerk", u"SELECT", u"NO"}),
            MakeRow({CATALOG, u"sales", u"Orders", u"admin", u"clerk", u"INSERT", u"NO"}),
            MakeRow({CATALOG, u"sales", u"Orders", u"admin", u"clerk", u"SELECT", u"NO"}),
            MakeRow({CATALOG, u"sales", u"Orders", u"admin", u"manager", u"UPDATE", u"YES"})};
}

std::vector<Row> ColumnRows(bool in_isODBC3)
{
    std::vector<Row> rows;
    for (const TestColumn& column : COLUMNS)
    {
        Row row = DescribeColumn({CATALOG, column.m_schema, column.m_owner, column.m_name}, column,
                                 OrdinalOf(column), in_isODBC3);
        // Every type is a standard one (USER_DATA_TYPE 0).
        row.push_back(velmo_wstring(u"0"));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<Row> ColumnPrivilegeRows()
{
    return {MakeRow({CATALOG, u"sales", u"Orders", u"id", u"admin", u"clerk", u"SELECT", u"NO"}),
            MakeRow({CATALOG, u"sales", u"Orders", u"name", u"admin", u"clerk", u"SELECT", u"NO"}),
            MakeRow({CATALOG, u"sales", u"Orders", u"name", u"admin", u"manager", u"UPDATE", u"YES"})};
}

std::vector<Row> ForeignKeyRows()
{
    return {MakeRow({CATALOG, u"sales", u"Orders", u"id", CATALOG, u"sales", u"Lines", u"order_id", 1,
                     SQL_NO_ACTION, SQL_CASCADE, u"fk_lines_orders", u"pk_orders", SQL_NOT_DEFERRABLE})};
}

std::vector<Row> PrimaryKeyRows()
{
    std::vector<Row> rows;
    for (const TestKeyColumn& key : PRIMARY_KEYS)
        rows.push_back(
            MakeRow({CATALOG, key.m_schema, key.m_table, key.m_column, key.m_keySequence, key.m_keyName}));
    return rows;
}

// The best row identifier is the primary key; no column is updated by the data source itself (SQL_ROWVER).
std::vector<Row> SpecialColumnRows(const DSI::DSIMetadataRestrictions& in_restrictions, bool in_isODBC3)
{
    std::vector<Row> rows;
    if (SQL_BEST_ROWID != ArgumentOf(in_restrictions, DSI::DSI_TAG_IDENTIFIER_TYPE))
        return rows;
    for (const TestKeyColumn& key : PRIMARY_KEYS)
    {
        const TestColumn& column = FindColumn(key);
        rows.push_back(
            MakeRow({CATALOG, key.m_schema, key.m_table, key.m_scope, column.m_name,
                     DataTypeFor(column.m_dataType, in_isODBC3), FindType(column.m_dataType).m_name,
                     column.m_columnSize, BufferLength(column), column.m_decimalDigits, SQL_PC_NOT_PSEUDO}));
    }
    return rows;
}

// Per table: the table's statistics row, then its unique indexes, then the others (SQL_INDEX_UNIQUE leaves
// those out).
std::vector<Row> StatisticsRows(const DSI::DSIMetadataRestrictions& in_restrictions)
{
    const bool isAll = SQL_INDEX_UNIQUE != ArgumentOf(in_restrictions, DSI::DSI_TAG_UNIQUE_ARGUMENT);
    const auto index = [](const char16_t* in_table, std::int32_t in_nonUnique, const char16_t* in_index,
                          std::int32_t in_position, const char16_t* in_column, std::int32_t in_cardinality)
    {
        return MakeRow({CATALOG, u"sales", in_table, in_nonUnique, nullptr, in_index, SQL_INDEX_OTHER,
                        in_position, in_column, u"A", in_cardinality, NONE, nullptr});
    };
    const auto table = [](const char16_t* in_table, std::int32_t in_cardinality)
    {
        return MakeRow({CATALOG, u"sales", in_table, NONE, nullptr, nullptr, SQL_TABLE_STAT, NONE, nullptr,
                        nullptr, in_cardinality, 1, nullptr});
    };
    std::vector<Row> rows = {table(u"Lines", 5), index(u"Lines", SQL_FALSE, u"pk_lines", 1, u"order_id", 5),
                             index(u"Lines", SQL_FALSE, u"pk_lines", 2, u"line_no", 5), table(u"Orders", 3),
                             index(u"Orders", SQL_FALSE, u"pk_orders", 1, u"id", 3)};
    if (isAll)
        rows.push_back(index(u"Orders", SQL_TRUE, u"ix_orders_ordered_on", 1, u"ordered_on", 2));
    return rows;
}

std::vector<Row> ProcedureRows()
{
    return {MakeRow({CATALOG, u"hr", u"hire", NONE, NONE, NONE, nullptr, SQL_PT_PROCEDURE}),
            MakeRow({CATALOG, u"sales", u"add_order", NONE, NONE, NONE, u"Adds an order", SQL_PT_PROCEDURE}),
            MakeRow({CATALOG, u"sales", u"order_total", NONE, NONE, NONE, nullptr, SQL_PT_FUNCTION})};
}

std::vector<Row> ProcedureColumnRows(bool in_isODBC3)
{
    std::vector<Row> rows;
    for (const TestParameter& parameter : PARAMETERS)
    {
        const TestColumn& column = parameter.m_column;
        Row row =
            DescribeColumn({CATALOG, column.m_schema, column.m_owner, column.m_name, parameter.m_columnType},
                           column, parameter.m_ordinal, in_isODBC3);
        // No parameter is a result set column; every type is a standard one.
        row.push_back(velmo_wstring(u"0"));
        row.push_back(velmo_wstring(u"0"));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<Row> TypeInfoRows(bool in_isODBC3)
{
    std::vector<const TestType*> types;
    for (const TestType& type : TYPES)
        types.push_back(&type);
    // Ordered by the code the application sees.
    std::stable_sort(types.begin(), types.end(),
                     [in_isODBC3](const TestType* in_left, const TestType* in_right) {
                         return DataTypeFor(in_left->m_dataType, in_isODBC3) <
                                DataTypeFor(in_right->m_dataType, in_isODBC3);
                     });
    std::vector<Row> rows;
    for (const TestType* type : types)
    {
        const bool isNumeric = (NONE != type->m_radix);
        rows.push_back(MakeRow({type->m_name,
                                DataTypeFor(type->m_dataType, in_isODBC3),
                                type->m_maxColumnSize,
                                type->m_literalPrefix,
                                type->m_literalSuffix,
                                type->m_createParams,
                                SQL_NULLABLE,
                                type->m_isCaseSensitive,
                                type->m_searchable,
                                type->m_isUnsigned,
                                SQL_FALSE,
                                isNumeric ? SQL_FALSE : NONE,
                                type->m_name,
                                type->m_minimumScale,
                                type->m_maximumScale,
                                type->m_sqlDataType,
                                type->m_dateTimeSub,
                                type->m_radix,
                                NONE,
                                0}));
    }
    return rows;
}
// The rows with one more row per name of the driver switch (names separated by '|'; \N is a NULL).
std::vector<Row> WithExtraRows(std::vector<Row> in_rows, const char* in_switch)
{
    const std::string names = TestDSIDriverControl::GetDriverSwitch(in_switch);
    std::size_t start = 0;
    while (!names.empty() && (start <= names.size()))
    {
        std::size_t end = names.find('|', start);
        if (std::string::npos == end)
            end = names.size();
        const std::string name = names.substr(start, end - start);
        in_rows.push_back(Row{
            ("\\N" == name) ? velmo_wstring()
                            : velmo_wstring::FromUTF8(name.data(), static_cast<std::int32_t>(name.size()))});
        start = end + 1;
    }
    return in_rows;
}
} // namespace

AutoPtr<DSI::DSIMetadataSource> MakeTestMetadataSource(DSI::DSIMetadataTableID in_tableId,
                                                       const DSI::DSIMetadataRestrictions& in_restrictions,
                                                       bool in_isODBC3)
{
    const auto source = [&](std::vector<Row> in_rows, Tags in_filterTags = {})
    {
        return AutoPtr<DSI::DSIMetadataSource>(new VectorMetadataSource(
            in_restrictions, SourceTagsOf(in_tableId, std::move(in_filterTags)), std::move(in_rows)));
    };
    switch (in_tableId)
    {
    case DSI::DSI_TABLES_METADATA:
        return source(TableRows());
    case DSI::DSI_CATALOGONLY_METADATA:
        return source(WithExtraRows({MakeRow({CATALOG})}, "ExtraCatalogs"));
    case DSI::DSI_SCHEMAONLY_METADATA:
        return source(WithExtraRows(SchemaRows(), "ExtraSchemas"));
    case DSI::DSI_TABLETYPEONLY_METADATA:
        return AutoPtr<DSI::DSIMetadataSource>(new DSI::DSITableTypeOnlyMetadataSource(in_restrictions));
    case DSI::DSI_TABLE_PRIVILEGES_METADATA:
        return source(TablePrivilegeRows());
    case DSI::DSI_COLUMNS_METADATA:
        return source(ColumnRows(in_isODBC3));
    case DSI::DSI_COLUMN_PRIVILEGES_METADATA:
        return source(ColumnPrivilegeRows());
    case DSI::DSI_FOREIGN_KEYS_METADATA:
        return source(ForeignKeyRows());
    case DSI::DSI_PRIMARY_KEYS_METADATA:
        return source(PrimaryKeyRows());
    case DSI::DSI_SPECIAL_COLUMNS_METADATA:
        // The result has no table names; the filters of the call read them.
        return source(SpecialColumnRows(in_restrictions, in_isODBC3),
                      {DSI::DSI_TAG_TABLE_CAT, DSI::DSI_TAG_TABLE_SCHEM, DSI::DSI_TAG_TABLE_NAME});
    case DSI::DSI_STATISTICS_METADATA:
        return source(StatisticsRows(in_restrictions));
    case DSI::DSI_PROCEDURES_METADATA:
        return source(ProcedureRows());
    case DSI::DSI_PROCEDURE_COLUMNS_METADATA:
        return source(ProcedureColumnRows(in_isODBC3));
    case DSI::DSI_TYPE_INFO_METADATA:
        return source(TypeInfoRows(in_isODBC3));
    default:
        return AutoPtr<DSI::DSIMetadataSource>();
    }
}
} // namespace Velmo::TestDSIDriver
