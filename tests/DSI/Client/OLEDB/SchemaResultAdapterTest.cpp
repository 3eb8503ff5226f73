#include "DSI/Client/OLEDB/SchemaResultAdapter.h"

#include "DSI/Client/CatalogTestSupport.h"
#include "DSI/Client/DSIDataEngine.h"
#include "DSI/Client/DSIResultSetColumns.h"
#include "DSI/Client/DSISimpleResultSet.h"
#include "DSI/Client/ICollationFactory.h"
#include "DSI/Client/OLEDB/ProviderTypesResultAdapter.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/DSIException.h"
#include "DSI/DSITestSupport.h"
#include "DSI/DSITypeUtilities.h"
#include "Support/PlatformAbstraction/Platform.h"
#include "Support/SingletonWrapperT.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <sqlext.h>

#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace Velmo::DSI::SchemaResultAdapterTestFile
{
namespace
{
using Support::AutoPtr;
using Support::SingletonWrapperT;
using Support::SqlData;
using Support::Variant;
using CatalogTest::TypeServicesScope;
using TestUtils::Capture;

constexpr std::int32_t OLEDB = DSI_CLIENT_OLEDB;

using Value = std::optional<std::variant<std::int64_t, std::u16string>>;
const Value NUL;

Value Int(std::int64_t in_value)
{
    return Value(in_value);
}

Value Text(const char16_t* in_text)
{
    return Value(std::u16string(in_text));
}

// A column of the wrapped result that matters to a test; the others are wide text.
struct TypedColumn
{
    std::uint16_t m_index;
    std::int16_t m_sqlType;
    bool m_isUnsigned = false;
};

// Writes an integer as the holder's type wants it.
void WriteInteger(SqlData* io_data, std::int64_t in_value)
{
    io_data->SetNull(false);
    std::uint8_t bytes[8];
    std::size_t size = 8;
    switch (io_data->GetMetadata()->GetSqlType())
    {
    case SQL_BIT:
    case SQL_TINYINT:
        size = 1;
        break;
    case SQL_SMALLINT:
        size = 2;
        break;
    case SQL_INTEGER:
        size = 4;
        break;
    default:
        break;
    }
    std::memcpy(bytes, &in_value, size); // little-endian: the low bytes
    io_data->SetLength(static_cast<std::uint32_t>(size));
    std::memcpy(io_data->GetBuffer(), bytes, size);
}

// A catalog result of fixed rows: in_columnCount columns, wide text unless typed otherwise.
class TableResult : public DSISimpleResultSet
{
  public:
    TableResult(std::uint16_t in_columnCount, const std::vector<TypedColumn>& in_typed,
                std::vector<std::vector<Value>> in_rows)
        : m_rows(std::move(in_rows))
    {
        std::vector<TypedColumn> types(in_columnCount);
        for (std::uint16_t i = 0; i < in_columnCount; ++i)
            types[i] = {i, SQL_WVARCHAR};
        for (const TypedColumn& typed : in_typed)
            types.at(typed.m_index) = typed;
        for (const TypedColumn& type : types)
        {
            AutoPtr<DSIColumnMetadata> record(new DSIColumnMetadata());
            record->m_name = velmo_wstring("C" + std::to_string(type.m_index));
            record->m_unnamed = false;
            m_columns.AddColumn(AutoPtr<IColumn>(new DSISimpleColumn(
                SingletonWrapperT<Support::SqlTypeMetadataFactory>::GetInstance()->CreateNewSqlTypeMetadata(
                    type.m_sqlType, type.m_isUnsigned),
                std::move(record))));
        }
    }

    bool HasRowCount() override { return false; }
    IColumns* GetSelectColumns() override { return &m_columns; }
    void SetCursorType(DSICursorType in_cursorType) override
    {
        m_cursorTypes.push_back(in_cursorType);
        DSISimpleResultSet::SetCursorType(in_cursorType);
    }

    using DSISimpleResultSet::RetrieveData;
    bool RetrieveData(std::uint16_t in_column, SqlData* io_data, std::int32_t in_offset,
                      std::intptr_t in_maxSize) override
    {
        if (GetCurrentRow() == m_failAtRow)
            throw std::runtime_error("the source failed");
        const std::vector<Value>& row = m_rows.at(static_cast<std::size_t>(GetCurrentRow()));
        const Value& value = (in_column < row.size()) ? row[in_column] : NUL;
        if (!value)
        {
            io_data->SetNull(true);
            return false;
        }
        if (const auto* number = std::get_if<std::int64_t>(&*value))
        {
            WriteInteger(io_data, *number);
            return false;
        }
        const std::u16string& text = std::get<std::u16string>(*value);
        const std::size_t bytes = text.size() * 2;
        const std::size_t offset = std::min<std::size_t>(static_cast<std::size_t>(in_offset), bytes);
        const std::size_t piece =
            (in_maxSize < 0) ? bytes - offset
                             : std::min<std::size_t>(static_cast<std::size_t>(in_maxSize), bytes - offset);
        io_data->SetNull(false);
        io_data->SetLength(static_cast<std::uint32_t>(piece));
        std::memcpy(io_data->GetBuffer(), reinterpret_cast<const std::uint8_t*>(text.data()) + offset, piece);
        return offset + piece < bytes;
    }

    int m_closed = 0;
    std::int32_t m_failAtRow = -1;
    std::vector<DSICursorType> m_cursorTypes;

  protected:
    void DoCloseCursor() override { ++m_closed; }
    bool MoveToNextRow() override { return static_cast<std::size_t>(GetCurrentRow()) < m_rows.size(); }

  private:
    DSIResultSetColumns m_columns;
    std::vector<std::vector<Value>> m_rows;
};

// A column's value on the current row as text: "NULL", the number, or the text in UTF-8.
std::string Read(IResult& in_result, std::uint16_t in_column)
{
    AutoPtr<SqlData> data = SingletonWrapperT<Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(
        in_result.GetSelectColumns()->GetColumn(in_column)->GetTypeMetadata());
    EXPECT_FALSE(in_result.RetrieveData(in_column, data.Get(), std::int32_t{0}, RETRIEVE_ALL_DATA));
    if (data->IsNull())
        return "NULL";
    const std::int16_t type = data->GetMetadata()->GetSqlType();
    if ((SQL_WVARCHAR == type) || (SQL_WCHAR == type) || (SQL_VARCHAR == type))
        return velmo_wstring(*data).GetAsUTF8();
    std::int64_t value = 0;
    std::memcpy(&value, data->GetBuffer(), data->GetLength());
    if ((SQL_SMALLINT == type) && !data->GetMetadata()->IsUnsigned())
        value = static_cast<std::int16_t>(value);
    return std::to_string(value);
}

class SchemaResultAdapterTest : public ::testing::Test
{
  protected:
    TypeServicesScope m_services;
};

TEST_F(SchemaResultAdapterTest, ConvertedColumnsChangeTheirValues)
{
    struct Case
    {
        const char* m_name;
        DSIMetadataTableID m_table;
        std::uint16_t m_columnCount;
        std::vector<TypedColumn> m_typed;
        std::uint16_t m_column;
        std::uint16_t m_companion; // a second column of the row, for the unsigned attribute
        std::vector<std::pair<std::vector<Value>, const char*>> m_values; // (column, companion) -> output
    };
    const Case cases[] = {
        {"table privileges",
         DSI_TABLE_PRIVILEGES_METADATA,
         7,
         {},
         6,
         0,
         {{{Text(u"YES")}, "1"}, {{Text(u"yes")}, "0"}, {{Text(u"NO")}, "0"}, {{NUL}, "NULL"}}},
        {"column privileges",
         DSI_COLUMN_PRIVILEGES_METADATA,
         10,
         {},
         9,
         0,
         {{{Text(u"YES")}, "1"}, {{Text(u"No")}, "0"}, {{NUL}, "NULL"}}},
        {"columns: IS_NULLABLE",
         DSI_COLUMNS_METADATA,
         29,
         {},
         10,
         0,
         {{{Text(u"YES")}, "1"}, {{Text(u"")}, "0"}}},
        {"columns: DATA_TYPE",
         DSI_COLUMNS_METADATA,
         29,
         {{11, SQL_SMALLINT}, {28, SQL_SMALLINT}},
         11,
         28,
         {{{Int(SQL_INTEGER), Int(1)}, "19"},
          {{Int(SQL_INTEGER), Int(0)}, "3"},
          {{Int(SQL_INTEGER), NUL}, "3"},
          {{Int(SQL_WVARCHAR), NUL}, "130"},
          {{NUL, Int(1)}, "NULL"}}},
        {"procedure columns: IS_NULLABLE as a bit",
         DSI_PROCEDURE_COLUMNS_METADATA,
         17,
         {{8, SQL_BIT}},
         8,
         0,
         {{{Int(1)}, "1"}, {{Int(0)}, "0"}, {{NUL}, "NULL"}}},
        {"procedure columns: DATA_TYPE",
         DSI_PROCEDURE_COLUMNS_METADATA,
         17,
         {{9, SQL_SMALLINT}, {16, SQL_SMALLINT}},
         9,
         16,
         {{{Int(SQL_SMALLINT), Int(1)}, "18"}, {{Int(SQL_BIGINT), Int(0)}, "20"}}},
        {"foreign keys: UPDATE_RULE",
         DSI_FOREIGN_KEYS_METADATA,
         18,
         {{13, SQL_SMALLINT}},
         13,
         0,
         {{{Int(0)}, "CASCADE"},
          {{Int(1)}, "NULL"},
          {{Int(2)}, "SET NULL"},
          {{Int(3)}, "NO ACTION"},
          {{Int(4)}, "SET DEFAULT"},
          {{Int(5)}, "NULL"},
          {{NUL}, "NULL"}}},
        {"foreign keys: DELETE_RULE",
         DSI_FOREIGN_KEYS_METADATA,
         18,
         {{14, SQL_SMALLINT}},
         14,
         0,
         {{{Int(4)}, "SET DEFAULT"}, {{Int(1)}, "NULL"}}},
        {"procedures: PROCEDURE_TYPE",
         DSI_PROCEDURES_METADATA,
         8,
         {{3, SQL_SMALLINT}},
         3,
         0,
         {{{Int(0)}, "1"}, {{Int(2)}, "3"}, {{NUL}, "NULL"}}},
        {"columns: ORDINAL_POSITION is forwarded",
         DSI_COLUMNS_METADATA,
         29,
         {{6, SQL_INTEGER}},
         6,
         0,
         {{{Int(7)}, "7"}, {{NUL}, "NULL"}}},
        {"primary keys: ORDINAL is forwarded",
         DSI_PRIMARY_KEYS_METADATA,
         8,
         {{6, SQL_SMALLINT}},
         6,
         0,
         {{{Int(2)}, "2"}}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::vector<Value>> rows;
        for (const auto& [values, expected] : c.m_values)
        {
            std::vector<Value> row(c.m_columnCount);
            row[c.m_column] = values[0];
            if (values.size() > 1)
                row[c.m_companion] = values[1];
            rows.push_back(row);
        }
        AutoPtr<IResult> adapter = CreateSchemaResultAdapter(
            OLEDB, c.m_table, {}, AutoPtr<IResult>(new TableResult(c.m_columnCount, c.m_typed, rows)));
        adapter->SetCursorType(DSI_FORWARD_ONLY);
        for (const auto& [values, expected] : c.m_values)
        {
            ASSERT_TRUE(adapter->Move(DSI_DIR_NEXT, 0)) << c.m_name;
            EXPECT_EQ(expected, Read(*adapter, c.m_column)) << c.m_name << " / " << expected;
        }
        EXPECT_FALSE(adapter->Move(DSI_DIR_NEXT, 0)) << c.m_name;
    }
}

TEST_F(SchemaResultAdapterTest, ARuleIsDeliveredInPieces)
{
    AutoPtr<IResult> adapter = CreateSchemaResultAdapter(
        OLEDB, DSI_FOREIGN_KEYS_METADATA, {},
        AutoPtr<IResult>(
            new TableResult(18, {{13, SQL_SMALLINT}},
                            {{NUL, NUL, NUL, NUL, NUL, NUL, NUL, NUL, NUL, NUL, NUL, NUL, NUL, Int(4)}})));
    ASSERT_TRUE(adapter->Move(DSI_DIR_NEXT, 0));
    AutoPtr<SqlData> data = SingletonWrapperT<Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(
        adapter->GetSelectColumns()->GetColumn(13)->GetTypeMetadata());
    std::u16string joined;
    std::int32_t offset = 0;
    for (bool more = true; more; offset += static_cast<std::int32_t>(data->GetLength()))
    {
        more = adapter->RetrieveData(13, data.Get(), offset, 4);
        EXPECT_LE(data->GetLength(), 4u);
        joined.append(static_cast<const char16_t*>(data->GetBuffer()), data->GetLength() / 2);
    }
    EXPECT_EQ(u"SET DEFAULT", joined);
}

TEST_F(SchemaResultAdapterTest, ReplacedColumnsAreDeclaredAnewAndTheOthersForwarded)
{
    struct Case
    {
        DSIMetadataTableID m_table;
        std::uint16_t m_columnCount;
        std::uint16_t m_index;
        const char* m_name;
        std::int16_t m_sqlType;
        bool m_isUnsigned;
        DSINullable m_nullable;
    };
    const Case cases[] = {
        {DSI_TABLE_PRIVILEGES_METADATA, 7, 6, "IS_GRANTABLE", SQL_BIT, false, DSI_NO_NULLS},
        {DSI_COLUMN_PRIVILEGES_METADATA, 10, 9, "IS_GRANTABLE", SQL_BIT, false, DSI_NO_NULLS},
        {DSI_COLUMNS_METADATA, 29, 6, "ORDINAL_POSITION", SQL_INTEGER, true, DSI_NULLABLE},
        {DSI_COLUMNS_METADATA, 29, 11, "DATA_TYPE", SQL_SMALLINT, true, DSI_NO_NULLS},
        {DSI_COLUMNS_METADATA, 29, 15, "NUMERIC_PRECISION", SQL_SMALLINT, true, DSI_NULLABLE},
        {DSI_PROCEDURE_COLUMNS_METADATA, 17, 12, "CHARACTER_OCTET_LENGTH", SQL_INTEGER, true, DSI_NO_NULLS},
        {DSI_PROCEDURE_COLUMNS_METADATA, 17, 13, "NUMERIC_PRECISION", SQL_INTEGER, true, DSI_NO_NULLS},
        {DSI_FOREIGN_KEYS_METADATA, 18, 12, "ORDINAL", SQL_INTEGER, true, DSI_NO_NULLS},
        {DSI_FOREIGN_KEYS_METADATA, 18, 14, "DELETE_RULE", SQL_WVARCHAR, false, DSI_NULLABLE},
        {DSI_PRIMARY_KEYS_METADATA, 8, 6, "ORDINAL", SQL_INTEGER, true, DSI_NO_NULLS},
        {DSI_TYPE_INFO_METADATA, 21, 8, "SEARCHABLE", SQL_INTEGER, true, DSI_NO_NULLS},
        {DSI_TYPE_INFO_METADATA, 21, 9, "UNSIGNED_ATTRIBUTE", SQL_BIT, false, DSI_NULLABLE},
    };
    for (const Case& c : cases)
    {
        auto* inner = new TableResult(c.m_columnCount, {{1, SQL_SMALLINT}}, {});
        AutoPtr<IResult> adapter = CreateSchemaResultAdapter(OLEDB, c.m_table, {}, AutoPtr<IResult>(inner));
        IColumns* columns = adapter->GetSelectColumns();
        ASSERT_NE(inner->GetSelectColumns(), columns) << c.m_name;
        EXPECT_EQ(c.m_columnCount, columns->GetColumnCount()) << c.m_name;
        IColumn* column = columns->GetColumn(c.m_index);
        EXPECT_EQ(c.m_name, column->GetName().GetAsUTF8()) << c.m_name;
        EXPECT_EQ(c.m_name, column->GetLabel().GetAsUTF8()) << c.m_name;
        EXPECT_EQ(c.m_sqlType, column->GetTypeMetadata()->GetSqlType()) << c.m_name;
        EXPECT_TRUE(!c.m_isUnsigned || column->GetTypeMetadata()->IsUnsigned()) << c.m_name;
        EXPECT_EQ(c.m_nullable, column->GetNullable()) << c.m_name;
        EXPECT_EQ(DSI_PRED_NONE, column->GetSearchable()) << c.m_name;
        EXPECT_EQ(DSI_READONLY, column->GetUpdatable()) << c.m_name;
        EXPECT_FALSE(column->IsUnnamed() || column->IsAutoUnique() || column->IsCaseSensitive()) << c.m_name;
        EXPECT_EQ(inner->GetSelectColumns()->GetColumn(0), columns->GetColumn(0)) << c.m_name;
    }

    // The procedure list replaces no column.
    auto* inner = new TableResult(8, {{3, SQL_SMALLINT}}, {});
    AutoPtr<IResult> procedures =
        CreateSchemaResultAdapter(OLEDB, DSI_PROCEDURES_METADATA, {}, AutoPtr<IResult>(inner));
    EXPECT_EQ(inner->GetSelectColumns(), procedures->GetSelectColumns());
}

TEST_F(SchemaResultAdapterTest, OnlyOleDbClientsOfTheEightTablesGetAnAdapter)
{
    struct Case
    {
        std::int32_t m_client;
        DSIMetadataTableID m_table;
        bool m_isAdapted;
    };
    const Case cases[] = {
        {OLEDB, DSI_TABLE_PRIVILEGES_METADATA, true},
        {OLEDB, DSI_COLUMNS_METADATA, true},
        {OLEDB, DSI_COLUMN_PRIVILEGES_METADATA, true},
        {OLEDB, DSI_FOREIGN_KEYS_METADATA, true},
        {OLEDB, DSI_PRIMARY_KEYS_METADATA, true},
        {OLEDB, DSI_PROCEDURES_METADATA, true},
        {OLEDB, DSI_PROCEDURE_COLUMNS_METADATA, true},
        {OLEDB, DSI_TYPE_INFO_METADATA, true},
        {OLEDB, DSI_TABLES_METADATA, false},
        {OLEDB, DSI_SPECIAL_COLUMNS_METADATA, false},
        {OLEDB, DSI_STATISTICS_METADATA, false},
        {DSI_CLIENT_ODBC, DSI_COLUMNS_METADATA, false},
        {DSI_CLIENT_ODBC, DSI_TYPE_INFO_METADATA, false},
        {1, DSI_TABLE_PRIVILEGES_METADATA, false},
    };
    for (const Case& c : cases)
    {
        auto* inner = new TableResult(29, {{1, SQL_SMALLINT}, {3, SQL_SMALLINT}}, {});
        AutoPtr<IResult> result =
            CreateSchemaResultAdapter(c.m_client, c.m_table, {}, AutoPtr<IResult>(inner));
        EXPECT_EQ(c.m_isAdapted, result.Get() != inner) << c.m_client << " / " << c.m_table;
    }
}

TEST_F(SchemaResultAdapterTest, TheCursorIsTheWrappedResultsAndBulkFetchIsRefused)
{
    auto* inner = new TableResult(29, {{11, SQL_SMALLINT}, {28, SQL_SMALLINT}},
                                  {std::vector<Value>(29), std::vector<Value>(29)});
    AutoPtr<IResult> adapter =
        CreateSchemaResultAdapter(OLEDB, DSI_COLUMNS_METADATA, {}, AutoPtr<IResult>(inner));
    EXPECT_EQ(RESULT_SET, adapter->GetResultType());
    EXPECT_FALSE(adapter->HasRowCount());
    adapter->SetDataNeeded(11, true);
    EXPECT_TRUE(inner->GetDataNeeded(11));
    EXPECT_TRUE(inner->GetDataNeeded(28));
    EXPECT_TRUE(adapter->GetDataNeeded(28));
    adapter->SetDataNeeded(10, true);
    EXPECT_FALSE(inner->GetDataNeeded(9));
    adapter->SetCursorType(DSI_FORWARD_ONLY);
    EXPECT_EQ(std::vector<DSICursorType>{DSI_FORWARD_ONLY}, inner->m_cursorTypes);
    EXPECT_TRUE(adapter->Move(DSI_DIR_NEXT, 0));
    EXPECT_EQ(0, inner->GetCurrentRow());
    adapter->CloseCursor();
    EXPECT_EQ(1, inner->m_closed);
    EXPECT_FALSE(adapter->SupportsBulkFetch({0}));
    EXPECT_EQ("InvalidOperation", Capture([&] { adapter->BulkFetch(1, {}); }).key);
}

// The type list: TYPE_NAME, DATA_TYPE, ..., NULLABLE (6), CASE_SENSITIVE, SEARCHABLE, UNSIGNED_ATTRIBUTE,
// FIXED_PREC_SCALE, AUTO_UNIQUE_VALUE, ..., BEST_MATCH (19), IS_FIXEDLENGTH.
const std::vector<TypedColumn> TYPE_LIST_TYPES = {{1, SQL_SMALLINT},  {6, SQL_SMALLINT},  {7, SQL_SMALLINT},
                                                  {8, SQL_SMALLINT},  {9, SQL_SMALLINT},  {10, SQL_SMALLINT},
                                                  {11, SQL_SMALLINT}, {13, SQL_SMALLINT}, {14, SQL_SMALLINT},
                                                  {18, SQL_BIT},      {19, SQL_BIT},      {20, SQL_BIT}};

// A type-list row: name, SQL type, unsigned attribute and best match; the rest plain.
std::vector<Value> TypeRow(const char16_t* in_name, std::int16_t in_sqlType, Value in_unsigned = NUL,
                           Value in_bestMatch = Int(1))
{
    std::vector<Value> row(21);
    row[0] = Text(in_name);
    row[1] = Int(in_sqlType);
    row[6] = Int(SQL_NULLABLE);
    row[7] = Int(0);
    row[8] = Int(SQL_SEARCHABLE);
    row[9] = in_unsigned;
    row[10] = Int(0);
    row[11] = Int(0);
    row[19] = in_bestMatch;
    return row;
}

// "name:OLE DB type:best match" of every row the cursor visits.
std::string Visit(IResult& in_result)
{
    std::string visited;
    in_result.SetCursorType(DSI_FORWARD_ONLY);
    while (in_result.Move(DSI_DIR_NEXT, 0))
        visited += Read(in_result, 0) + ":" + Read(in_result, 1) + ":" + Read(in_result, 19) + " ";
    return visited;
}

TEST_F(SchemaResultAdapterTest, TheTypeListHasOneBestMatchPerOleDbType)
{
    struct Case
    {
        const char* m_name;
        std::vector<std::vector<Value>> m_rows;
        const char* m_visited;
    };
    const Case cases[] = {
        {"VARCHAR replaces CHAR; LONGVARCHAR loses",
         {TypeRow(u"char", SQL_CHAR), TypeRow(u"varchar", SQL_VARCHAR), TypeRow(u"clob", SQL_LONGVARCHAR)},
         "varchar:129:1 char:129:0 clob:129:0 "},
        {"any narrow type replaces LONGVARCHAR",
         {TypeRow(u"clob", SQL_LONGVARCHAR), TypeRow(u"char", SQL_CHAR), TypeRow(u"varchar", SQL_VARCHAR)},
         "varchar:129:1 clob:129:0 char:129:0 "},
        {"LONGVARCHAR does not replace VARCHAR",
         {TypeRow(u"varchar", SQL_VARCHAR), TypeRow(u"clob", SQL_LONGVARCHAR), TypeRow(u"char", SQL_CHAR)},
         "varchar:129:1 clob:129:0 char:129:0 "},
        {"wide: WLONGVARCHAR does not replace WCHAR, WVARCHAR does",
         {TypeRow(u"nchar", SQL_WCHAR), TypeRow(u"nclob", SQL_WLONGVARCHAR),
          TypeRow(u"nvarchar", SQL_WVARCHAR)},
         "nvarchar:130:1 nclob:130:0 nchar:130:0 "},
        {"binary: VARBINARY replaces LONGVARBINARY",
         {TypeRow(u"blob", SQL_LONGVARBINARY), TypeRow(u"varbinary", SQL_VARBINARY),
          TypeRow(u"binary", SQL_BINARY)},
         "varbinary:128:1 blob:128:0 binary:128:0 "},
        {"two INTEGER rows: the first is the best",
         {TypeRow(u"int", SQL_INTEGER), TypeRow(u"integer", SQL_INTEGER)},
         "int:3:1 integer:3:0 "},
        {"an interval is never the best match",
         {TypeRow(u"interval year", SQL_INTERVAL_YEAR), TypeRow(u"int", SQL_INTEGER)},
         "int:3:1 interval year:3:0 "},
        {"a NULL best match counts as 1, a 0 is no candidate",
         {TypeRow(u"bigint", SQL_BIGINT, NUL, Int(0)), TypeRow(u"long", SQL_BIGINT, NUL, NUL)},
         "long:20:1 bigint:20:0 "},
        {"the unsigned attribute chooses the OLE DB type; types in ascending order",
         {TypeRow(u"uint", SQL_INTEGER, Int(1)), TypeRow(u"varchar", SQL_VARCHAR),
          TypeRow(u"int", SQL_INTEGER, Int(0)), TypeRow(u"smallint", SQL_SMALLINT)},
         "smallint:2:1 int:3:1 uint:19:1 varchar:129:1 "},
    };
    for (const Case& c : cases)
    {
        auto* inner = new TableResult(21, TYPE_LIST_TYPES, c.m_rows);
        AutoPtr<IResult> adapter =
            CreateSchemaResultAdapter(OLEDB, DSI_TYPE_INFO_METADATA, {}, AutoPtr<IResult>(inner));
        EXPECT_EQ(c.m_visited, Visit(*adapter)) << c.m_name;
        EXPECT_EQ(1, inner->m_closed) << c.m_name;
        // Rewound by the cursor type, the same rows again.
        EXPECT_EQ(c.m_visited, Visit(*adapter)) << c.m_name;
    }
}

TEST_F(SchemaResultAdapterTest, TheTypeListRestrictionsChooseTheRows)
{
    const std::vector<std::vector<Value>> rows = {
        TypeRow(u"interval year", SQL_INTERVAL_YEAR), TypeRow(u"int", SQL_INTEGER),
        TypeRow(u"integer", SQL_INTEGER), TypeRow(u"varchar", SQL_VARCHAR), TypeRow(u"char", SQL_CHAR)};
    struct Case
    {
        std::vector<Variant> m_restrictions;
        const char* m_visited;
        std::uint64_t m_rowCount;
    };
    const Case cases[] = {
        {{}, "int:3:1 interval year:3:0 integer:3:0 varchar:129:1 char:129:0 ", 5},
        {{Variant(), Variant()}, "int:3:1 interval year:3:0 integer:3:0 varchar:129:1 char:129:0 ", 5},
        {{Variant(u"3")}, "int:3:1 interval year:3:0 integer:3:0 ", 3},
        {{Variant(u"3"), Variant(u"1")}, "int:3:1 ", 1},
        {{Variant(u"3"), Variant(u"0")}, "interval year:3:0 integer:3:0 ", 2},
        {{Variant(), Variant(u"1")}, "int:3:1 varchar:129:1 ", 5},
        {{Variant(), Variant(u"0")}, "interval year:3:0 integer:3:0 char:129:0 ", 5},
        {{Variant(u"130")}, "", 0},
    };
    for (const Case& c : cases)
    {
        AutoPtr<IResult> adapter =
            CreateSchemaResultAdapter(OLEDB, DSI_TYPE_INFO_METADATA, c.m_restrictions,
                                      AutoPtr<IResult>(new TableResult(21, TYPE_LIST_TYPES, rows)));
        EXPECT_EQ(c.m_visited, Visit(*adapter)) << c.m_visited;
        std::uint64_t count = 99;
        EXPECT_TRUE(adapter->GetRowCount(count));
        EXPECT_EQ(c.m_rowCount, count) << c.m_visited;
    }
}

TEST_F(SchemaResultAdapterTest, TheTypeListCellsHoldTheOleDbForms)
{
    std::vector<Value> plain = TypeRow(u"decimal", SQL_DECIMAL);
    plain[6] = Int(SQL_NO_NULLS);
    plain[7] = Int(1);
    plain[8] = Int(SQL_PRED_NONE);
    plain[11] = Int(2);
    std::vector<Value> odd = TypeRow(u"odd", SQL_DOUBLE, Int(1));
    odd[6] = Int(SQL_NULLABLE_UNKNOWN);
    odd[8] = Int(4);
    odd[7] = NUL;
    odd[13] = Int(-3);
    struct Case
    {
        std::uint16_t m_column;
        const char* m_odd;
        const char* m_plain;
    };
    const Case cases[] = {
        {0, "odd", "decimal"}, {1, "5", "14"}, {6, "NULL", "0"}, {7, "NULL", "1"},   {8, "NULL", "1"},
        {9, "1", "NULL"},      {10, "0", "0"}, {11, "0", "0"},   {13, "-3", "NULL"},
    };
    AutoPtr<IResult> adapter =
        CreateSchemaResultAdapter(OLEDB, DSI_TYPE_INFO_METADATA, {},
                                  AutoPtr<IResult>(new TableResult(21, TYPE_LIST_TYPES, {plain, odd})));
    adapter->SetCursorType(DSI_FORWARD_ONLY);
    ASSERT_TRUE(adapter->Move(DSI_DIR_NEXT, 0));
    // DOUBLE (OLE DB 5) comes before DECIMAL (14).
    for (const Case& c : cases)
        EXPECT_EQ(c.m_odd, Read(*adapter, c.m_column)) << c.m_column;
    ASSERT_TRUE(adapter->Move(DSI_DIR_NEXT, 0));
    for (const Case& c : cases)
        EXPECT_EQ(c.m_plain, Read(*adapter, c.m_column)) << c.m_column;

    // A piece of a cell from an offset, and the refusals of a forward-only list.
    AutoPtr<SqlData> name = SingletonWrapperT<Support::SqlDataFactory>::GetInstance()->CreateNewSqlData(
        adapter->GetSelectColumns()->GetColumn(0)->GetTypeMetadata());
    EXPECT_TRUE(adapter->RetrieveData(0, name.Get(), std::int32_t{2}, 2));
    EXPECT_EQ("e", velmo_wstring(*name).GetAsUTF8());
    EXPECT_FALSE(adapter->RetrieveData(0, name.Get(), std::int32_t{4}, 100));
    EXPECT_EQ("cimal", velmo_wstring(*name).GetAsUTF8());
    EXPECT_FALSE(adapter->RetrieveData(0, name.Get(), std::int32_t{20}, 2));
    EXPECT_EQ(0u, name->GetLength());
    EXPECT_EQ("InvalidColumnNum",
              Capture([&] { adapter->RetrieveData(21, name.Get(), std::int32_t{0}, 2); }).key);
    EXPECT_EQ("ResultSetTraverseDirNotSupported",
              Capture([&] { adapter->Move(static_cast<DSIDirection>(1), 0); }).key);
    EXPECT_EQ("CursorTypeNotSupported",
              Capture([&] { adapter->SetCursorType(static_cast<DSICursorType>(1)); }).key);
    adapter->CloseCursor();
    EXPECT_FALSE(adapter->Move(DSI_DIR_NEXT, 0));
}

TEST_F(SchemaResultAdapterTest, AFailureWhileLoadingTheTypeListClosesTheWrappedCursor)
{
    auto* inner =
        new TableResult(21, TYPE_LIST_TYPES, {TypeRow(u"int", SQL_INTEGER), TypeRow(u"char", SQL_CHAR)});
    inner->m_failAtRow = 1;
    AutoPtr<IResult> owned(inner);
    ProviderTypesResultAdapter adapter(false, 0, false, false);
    EXPECT_THROW(adapter.SetResult(std::move(owned)), std::runtime_error);
    EXPECT_EQ(1, inner->m_closed);
}

// The type list of a driver: TYPE_NAME (tag 16), DATA_TYPE (15), UNSIGNED_ATTRIBUTE (58) and BEST_MATCH (94)
// per row; NULLABLE (21) 1, the flags 0 and SEARCHABLE (57) 3; everything else NULL.
class TypeListSource : public DSIMetadataSource
{
  public:
    struct Row
    {
        const char16_t* m_name;
        std::int16_t m_sqlType;
        Value m_bestMatch;
    };

    TypeListSource(const DSIMetadataRestrictions& in_restrictions, std::vector<Row> in_rows)
        : DSIMetadataSource(in_restrictions), m_rows(std::move(in_rows))
    {
    }

    void CloseCursor() override { m_isStarted = false; }
    bool Move(DSIDirection /*in_direction*/, std::intptr_t /*in_offset*/) override
    {
        m_current = m_isStarted ? m_current + 1 : 0;
        m_isStarted = true;
        return m_current < m_rows.size();
    }
    bool GetMetadata(std::int32_t in_columnTag, SqlData* io_data, std::int64_t /*in_offset*/,
                     std::intptr_t /*in_maxSize*/) override
    {
        const Row& row = m_rows.at(m_current);
        Value value;
        switch (in_columnTag)
        {
        case 16:
            value = Text(row.m_name);
            break;
        case 15:
            value = Int(row.m_sqlType);
            break;
        case 94:
            value = row.m_bestMatch;
            break;
        case 21:
            value = Int(SQL_NULLABLE);
            break;
        case 57:
            value = Int(SQL_SEARCHABLE);
            break;
        case 56:
        case 59:
        case 60:
            value = Int(0);
            break;
        default:
            break;
        }
        if (!value)
        {
            io_data->SetNull(true);
        }
        else if (const auto* number = std::get_if<std::int64_t>(&*value))
        {
            WriteInteger(io_data, *number);
        }
        else
        {
            const velmo_wstring text(std::get<std::u16string>(*value));
            DSITypeUtilities::OutputWVarCharStringData(&text, io_data, 0, RETRIEVE_ALL_DATA);
        }
        return false;
    }

  private:
    std::vector<Row> m_rows;
    std::size_t m_current = 0;
    bool m_isStarted = false;
};

class TypeListEngine : public DSIDataEngine
{
  public:
    using DSIDataEngine::DSIDataEngine;

    AutoPtr<DSIMetadataSource> MakeNewMetadataTable(DSIMetadataTableID /*in_tableId*/,
                                                    const DSIMetadataRestrictions& in_restrictions,
                                                    const velmo_wstring& /*in_escapeChar*/,
                                                    const velmo_wstring& /*in_identifierQuoteChar*/,
                                                    bool /*in_filterAsIdentifier*/) override
    {
        return AutoPtr<DSIMetadataSource>(
            new TypeListSource(in_restrictions, {{u"clob", SQL_LONGVARCHAR, Int(1)},
                                                 {u"int", SQL_INTEGER, NUL},
                                                 {u"char", SQL_CHAR, Int(1)},
                                                 {u"varchar", SQL_VARCHAR, Int(1)}}));
    }
    using DSIDataEngine::MakeNewMetadataTable;
    AutoPtr<IQueryExecutor> Prepare(const velmo_wstring& /*in_sqlQuery*/) override { return {}; }
    using DSIDataEngine::Prepare;
};

// A statement of an OLE DB environment, over the real catalog result.
class OleDbCatalogTest : public SchemaResultAdapterTest
{
  protected:
    void SetUp() override
    {
        m_environment.SetProperty(
            DSI_ENV_CLIENT_INTERFACE,
            AutoPtr<AttributeData>(AttributeData::MakeNewUInt16AttrData(DSI_CLIENT_OLEDB)));
    }

    DSITest::SettingsScope m_settings;
    DSITest::TestDriver m_driver;
    DSITest::TestEnvironment m_environment{&m_driver};
    DSITest::TestConnection m_connection{&m_environment};
    DSITest::TestStatement m_statement{&m_connection};
};

TEST_F(OleDbCatalogTest, TheTypeListOfAnOleDbCatalogCallIsTheProviderTypesRowset)
{
    TypeListEngine engine(&m_statement);
    const velmo_wstring escape(u"\\"), quote(u"\"");
    AutoPtr<IResult> types = engine.MakeNewMetadataResult(
        DSI_TYPE_INFO_METADATA, {Variant(static_cast<unsigned short>(129))}, escape, quote, true);
    ASSERT_NE(nullptr, dynamic_cast<ProviderTypesResultAdapter*>(types.Get()));
    IColumns* columns = types->GetSelectColumns();
    EXPECT_EQ(21, columns->GetColumnCount());
    EXPECT_EQ("BEST_MATCH", columns->GetColumn(19)->GetName().GetAsUTF8());
    EXPECT_EQ(SQL_BIT, columns->GetColumn(19)->GetTypeMetadata()->GetSqlType());
    EXPECT_EQ(SQL_SMALLINT, columns->GetColumn(1)->GetTypeMetadata()->GetSqlType());
    EXPECT_TRUE(columns->GetColumn(1)->GetTypeMetadata()->IsUnsigned());
    EXPECT_EQ("varchar:129:1 clob:129:0 char:129:0 ", Visit(*types));
    std::uint64_t count = 0;
    EXPECT_TRUE(types->GetRowCount(count));
    EXPECT_EQ(3u, count);

    // All types, the best matches only.
    types =
        engine.MakeNewMetadataResult(DSI_TYPE_INFO_METADATA, {Variant(), Variant(u"1")}, escape, quote, true);
    EXPECT_EQ("int:3:1 varchar:129:1 ", Visit(*types));

    // Without the identifier flag the call is not an OLE DB one: the catalog result itself.
    types = engine.MakeNewMetadataResult(DSI_TYPE_INFO_METADATA, {Variant(static_cast<short>(0))}, escape,
                                         quote, false);
    EXPECT_EQ(nullptr, dynamic_cast<SchemaResultAdapter*>(types.Get()));
}
} // namespace
} // namespace Velmo::DSI::SchemaResultAdapterTestFile
