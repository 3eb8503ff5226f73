#include "DSI/Client/CatalogTestSupport.h"
#include "DSI/Client/DSIMetadataFilterFactory.h"
#include "DSI/Client/DSIOutputMetadataColumnFactory.h"
#include "DSI/Client/FilteredMetadataResult.h"
#include "DSI/DSIDriverProperties.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace Velmo::DSI::DataEngineTestFile
{
namespace
{
using CatalogTest::Rows;
using CatalogTest::Text;
using Row = TestUtils::VectorMetadataSource::Row;

std::vector<Variant> Args(std::initializer_list<const char16_t*> in_texts)
{
    std::vector<Variant> args;
    for (const char16_t* text : in_texts)
        args.push_back(text ? Variant(velmo_wstring(text)) : Variant());
    return args;
}

Row R(std::initializer_list<const char16_t*> in_texts)
{
    Row row;
    for (const char16_t* text : in_texts)
        row.push_back(Text(text));
    return row;
}

using Table = std::vector<std::vector<std::u16string>>;

class DataEngineTest : public CatalogTest::CatalogTestBase
{
  protected:
    AutoPtr<IResult> Catalog(DSIMetadataTableID in_tableId, const std::vector<Variant>& in_args,
                             bool in_isMetadataId = false)
    {
        m_engine = AutoPtr<CatalogTest::CatalogDataEngine>(
            new CatalogTest::CatalogDataEngine(&m_statement, m_maker));
        return m_engine->MakeNewMetadataResult(in_tableId, in_args, velmo_wstring(u"\\"),
                                               velmo_wstring(u"\""), in_isMetadataId);
    }

    std::map<std::int32_t, std::string> Restrictions() const
    {
        std::map<std::int32_t, std::string> texts;
        for (const auto& [tag, text] : m_engine->m_restrictions)
            texts[tag] = text.IsNull() ? "<NULL>" : text.GetAsUTF8();
        return texts;
    }

    CatalogTest::SourceMaker m_maker;
    AutoPtr<CatalogTest::CatalogDataEngine> m_engine;
};

const std::vector<std::int32_t> TABLE_TAGS = {0, 1, 2, 3, 4};
const std::vector<Row> TABLE_ROWS = {
    R({u"cat", u"SALES", u"TAB1", u"TABLE", nullptr}),
    R({u"cat", u"SALES", u"TXB", u"VIEW", nullptr}),
    R({u"cat", u"HR", u"TAB2", u"TABLE", nullptr}),
    R({u"cat", u"SALES", u"TAB3", u"SYSTEM TABLE", nullptr}),
    R({u"cat", u"sales", u"TAB4", u"TABLE", nullptr}),
    R({u"cat", u"SALES", u"TAB5", u"VIEW", u"note"}),
    R({u"cat", u"SALES", u"XAB6", u"TABLE", nullptr}),
};

TEST_F(DataEngineTest, ACatalogResultReturnsTheSourceRowsTheFiltersSelectInOrder)
{
    m_maker = Rows(TABLE_TAGS, TABLE_ROWS);
    AutoPtr<IResult> result = Catalog(DSI_TABLES_METADATA, Args({u"%", u"S%", u"T_B%", u"'TABLE', 'VIEW'"}));

    IColumns* columns = result->GetSelectColumns();
    ASSERT_EQ(5, columns->GetColumnCount());
    EXPECT_EQ(u"TABLE_SCHEM", columns->GetColumn(1)->GetName().GetAsU16String());
    EXPECT_EQ(RESULT_SET, result->GetResultType());
    std::uint64_t count = 0;
    EXPECT_FALSE(result->GetRowCount(count));
    EXPECT_FALSE(result->HasRowCount());
    // Patterns with wildcards and the type list are left to the result.
    EXPECT_TRUE(Restrictions().empty());

    const Table expected = {{u"cat", u"SALES", u"TAB1", u"TABLE", u"<NULL>"},
                            {u"cat", u"SALES", u"TXB", u"VIEW", u"<NULL>"},
                            {u"cat", u"SALES", u"TAB5", u"VIEW", u"note"}};
    EXPECT_EQ(expected, ReadRows(*result, {0, 1, 2, 3, 4}));
}

TEST_F(DataEngineTest, ExactArgumentsReachTheSourceAsRestrictions)
{
    m_maker = Rows(TABLE_TAGS, TABLE_ROWS);
    AutoPtr<IResult> result = Catalog(DSI_COLUMNS_METADATA, Args({u"cat", u"", u"TAB1", u"C%"}));
    EXPECT_EQ((std::map<std::int32_t, std::string>{{0, "cat"}, {1, "<NULL>"}, {2, "TAB1"}}), Restrictions());
}

TEST_F(DataEngineTest, WithoutFilteringInTheResultEverySourceRowIsReturned)
{
    SetDriverProperty(DSI_DRIVER_FILTER_CATALOG_RESULTS, AttributeData::MakeNewUInt32AttrData(0));
    m_maker = Rows(TABLE_TAGS, TABLE_ROWS);
    AutoPtr<IResult> result = Catalog(DSI_TABLES_METADATA, Args({u"%", u"S%", u"T_B%", u"TABLE"}));
    EXPECT_EQ((std::map<std::int32_t, std::string>{{0, "%"}, {1, "S%"}, {2, "T_B%"}, {3, "TABLE"}}),
              Restrictions());
    std::uint64_t count = 0;
    EXPECT_TRUE(result->GetRowCount(count));
    EXPECT_EQ(TABLE_ROWS.size(), count);
    EXPECT_EQ(TABLE_ROWS.size(), ReadRows(*result, {2}).size());
}

TEST_F(DataEngineTest, AMissingSourceGivesAnEmptyResultWithTheColumns)
{
    AutoPtr<IResult> result = Catalog(DSI_TABLE_PRIVILEGES_METADATA, Args({u"C", u"S", u"T"}));
    EXPECT_EQ(7, result->GetSelectColumns()->GetColumnCount());
    EXPECT_FALSE(result->Move(DSI_DIR_NEXT, 0));
}

TEST_F(DataEngineTest, TypeInformationRequestsUseTheApplicationsDateCodes)
{
    struct TypeCase
    {
        std::int32_t m_odbcVersion;
        std::uint16_t m_clientInterface;
        bool m_isMetadataId;
        short m_type;
        std::map<std::int32_t, std::string> m_restrictions;
    };
    const std::vector<TypeCase> cases = {
        {2, DSI_CLIENT_ODBC, false, 93, {{15, "11"}}},
        {2, DSI_CLIENT_ODBC, false, 9, {{15, "9"}}},
        {3, DSI_CLIENT_ODBC, false, 9, {{15, "91"}}},
        {3, DSI_CLIENT_ODBC, false, 93, {{15, "93"}}},
        {3, DSI_CLIENT_ODBC, false, 4, {{15, "4"}}},
        {2, DSI_CLIENT_ODBC, false, 4, {{15, "4"}}},
        {3, DSI_CLIENT_ODBC, false, 0, {}},
        // An OLE DB client asks for every type.
        {3, DSI_CLIENT_OLEDB, true, 4, {}},
        {3, DSI_CLIENT_OLEDB, false, 4, {{15, "4"}}},
    };
    // An OLE DB client's results come wrapped in adapters, which take the process's type services.
    CatalogTest::TypeServicesScope services;
    m_maker = [](DSIMetadataTableID, const DSIMetadataRestrictions& in_restrictions)
    { return AutoPtr<DSIMetadataSource>(new DSIEmptyMetadataSource(in_restrictions)); };
    for (const TypeCase& c : cases)
    {
        SetODBCVersion(c.m_odbcVersion);
        SetClientInterface(c.m_clientInterface);
        Catalog(DSI_TYPE_INFO_METADATA, {Variant(c.m_type)}, c.m_isMetadataId);
        EXPECT_EQ(c.m_restrictions, Restrictions()) << c.m_odbcVersion << " " << c.m_type;
    }
}

TEST_F(DataEngineTest, TheTableTypeSourceListsThreeTypes)
{
    m_maker = [](DSIMetadataTableID, const DSIMetadataRestrictions& in_restrictions)
    { return AutoPtr<DSIMetadataSource>(new DSITableTypeOnlyMetadataSource(in_restrictions)); };
    AutoPtr<IResult> result = Catalog(DSI_TABLETYPEONLY_METADATA, Args({u"", u"", u"", u"%"}));
    const Table expected = {{u"<NULL>", u"TABLE"}, {u"<NULL>", u"SYSTEM TABLE"}, {u"<NULL>", u"VIEW"}};
    EXPECT_EQ(expected, ReadRows(*result, {0, 3}));
    result->CloseCursor();
    EXPECT_EQ(3u, ReadRows(*result, {3}).size());

    DSITableTypeOnlyMetadataSource source{DSIMetadataRestrictions()};
    const TestUtils::Thrown direction =
        TestUtils::Capture([&] { source.Move(static_cast<DSIDirection>(1), 0); });
    EXPECT_EQ("ResultSetTraverseDirNotSupported", direction.key);
    EXPECT_EQ(std::vector<std::string>{"1"}, direction.params);
    AutoPtr<Support::SqlData> data = MakeData(SQL_WVARCHAR);
    const TestUtils::Thrown column = TestUtils::Capture([&] { source.GetMetadata(2, data.Get(), 0, -1); });
    EXPECT_EQ("InvalidColumnNum", column.key);
    EXPECT_EQ(std::vector<std::string>{"2"}, column.params);
}

// A source whose replacement metadata fails, and that counts its destruction.
class FailingSource : public DSIEmptyMetadataSource
{
  public:
    explicit FailingSource(int* io_destroyed)
        : DSIEmptyMetadataSource(DSIMetadataRestrictions()), m_destroyed(io_destroyed)
    {
    }
    ~FailingSource() override { ++*m_destroyed; }
    void GetReplacementMetadata(DSIReplacementTypeMetadata&, DSIReplacementColumnMetadata&) override
    {
        ThrowGeneralError(velmo_wstring(u"GenErr1"), {velmo_wstring(u"replacement")});
    }
    int* m_destroyed;
};

TEST_F(DataEngineTest, AFailureWhileBuildingTheColumnsPassesOnAndLeavesNothingBehind)
{
    int destroyed = 0;
    m_maker = [&destroyed](DSIMetadataTableID, const DSIMetadataRestrictions&)
    { return AutoPtr<DSIMetadataSource>(new FailingSource(&destroyed)); };
    const TestUtils::Thrown thrown = TestUtils::Capture(
        [&] {
            Catalog(DSI_TABLES_METADATA, Args({u"%", u"%", u"%", nullptr}));
        });
    EXPECT_EQ("GenErr1", thrown.key);
    EXPECT_EQ(std::vector<std::string>{"replacement"}, thrown.params);
    EXPECT_EQ(1, destroyed);

    EXPECT_EQ("CatFnTooFewFilters",
              TestUtils::Capture([&] { Catalog(DSI_TABLES_METADATA, Args({u"%"})); }).key);
    EXPECT_EQ(1, destroyed);
}

TEST_F(DataEngineTest, SetDirectExecuteMarksTheEngine)
{
    CatalogTest::CatalogDataEngine engine(&m_statement, m_maker);
    EXPECT_FALSE(engine.IsDirectExecute());
    engine.SetDirectExecute();
    EXPECT_TRUE(engine.IsDirectExecute());
    EXPECT_TRUE(engine.IsODBC3());
}

// Three output columns, one of them derived, and two custom columns whose values are their numbers.
class CustomSource : public TestUtils::VectorMetadataSource
{
  public:
    CustomSource(Support::SqlTypeMetadataFactory* in_typeFactory, std::vector<Row> in_rows)
        : VectorMetadataSource(DSIMetadataRestrictions(), {0, 1, 2}, std::move(in_rows)),
          m_typeFactory(in_typeFactory)
    {
    }

    void GetCustomColumns(DSICustomMetadataColumns& io_columns) override
    {
        for (const std::uint16_t tag : {7, 9})
        {
            AutoPtr<Support::SqlTypeMetadata> type =
                m_typeFactory->CreateNewSqlTypeMetadata(SQL_WVARCHAR, false);
            io_columns.emplace_back(new DSICustomMetadataColumn(
                std::move(type), AutoPtr<DSIColumnMetadata>(new DSIColumnMetadata()), tag));
        }
    }

    bool GetCustomMetadata(std::uint16_t in_columnTag, Support::SqlData* io_data, std::int64_t in_offset,
                           std::intptr_t in_maxSize) override
    {
        const velmo_wstring text = velmo_wstring(u"custom ") + velmo_wstring(std::to_string(in_columnTag));
        return DSITypeUtilities::OutputWVarCharStringData(&text, io_data, in_offset, in_maxSize);
    }

    Support::SqlTypeMetadataFactory* m_typeFactory;
};

class FilteredResultTest : public CatalogTest::CatalogTestBase
{
  protected:
    AutoPtr<FilteredMetadataResult> Make(std::vector<Row> in_rows, DSIMetadataFilters& io_filters,
                                         bool in_isFiltering)
    {
        DSIOutputMetadataColumns columns;
        const std::pair<std::int32_t, DSIOutputColumnKind> entries[] = {{0, DSI_OUTPUT_COLUMN_FROM_SOURCE},
                                                                        {1, DSI_OUTPUT_COLUMN_DERIVED},
                                                                        {2, DSI_OUTPUT_COLUMN_FROM_SOURCE}};
        for (const auto& [tag, kind] : entries)
        {
            columns.push_back(DSIOutputMetadataColumnFactory::CreateDSIMetadataColumn(
                &m_statement, DSI_TABLES_METADATA, tag, kind, m_helper, false, false, true));
        }
        AutoPtr<DSIMetadataSource> source(
            new CustomSource(m_connection.GetTypeMetadataFactory(), std::move(in_rows)));
        AutoPtr<FilteredMetadataResult> result(new FilteredMetadataResult(
            std::move(source), columns, io_filters, m_connection.GetLog(), in_isFiltering));
        EXPECT_TRUE(columns.empty());
        EXPECT_TRUE(io_filters.empty());
        return result;
    }

    DSIDataEngine::CatalogFunctionHelper m_helper{&m_connection};
};

TEST_F(FilteredResultTest, ColumnsRunOverTheOutputColumnsThenTheCustomOnes)
{
    DSIMetadataFilters filters;
    AutoPtr<FilteredMetadataResult> result = Make({R({u"c", u"s", u"t"})}, filters, true);
    IColumns* columns = result->GetSelectColumns();
    ASSERT_EQ(5, columns->GetColumnCount());
    EXPECT_EQ(u"TABLE_NAME", columns->GetColumn(2)->GetName().GetAsU16String());
    EXPECT_NE(nullptr, dynamic_cast<DSICustomMetadataColumn*>(columns->GetColumn(4)));
    EXPECT_EQ("InvalidColumnNum", TestUtils::Capture([&] { columns->GetColumn(5); }).key);

    // No filters: the count is the source's.
    std::uint64_t count = 0;
    EXPECT_TRUE(result->GetRowCount(count));
    EXPECT_EQ(1u, count);

    const Table expected = {{u"c", u"<NULL>", u"t", u"custom 7", u"custom 9"}};
    EXPECT_EQ(expected, ReadRows(*result, {0, 1, 2, 3, 4}));
    AutoPtr<Support::SqlData> data = MakeData(SQL_WVARCHAR);
    const TestUtils::Thrown thrown =
        TestUtils::Capture([&] { result->RetrieveData(5, data.Get(), std::int32_t{0}, -1); });
    EXPECT_EQ("InvalidColumnNum", thrown.key);
    EXPECT_EQ(std::vector<std::string>{"5"}, thrown.params);
}

TEST_F(FilteredResultTest, ItIsAForwardOnlyReadOnlyResult)
{
    DSIMetadataFilters filters;
    AutoPtr<FilteredMetadataResult> result = Make({}, filters, true);
    result->SetCursorType(DSI_FORWARD_ONLY);
    const TestUtils::Thrown cursor =
        TestUtils::Capture([&] { result->SetCursorType(static_cast<DSICursorType>(1)); });
    EXPECT_EQ("CursorTypeNotSupported", cursor.key);
    EXPECT_EQ(std::vector<std::string>{"1"}, cursor.params);
    EXPECT_EQ("FuncNotSupported", TestUtils::Capture([&] { result->BulkFetch(1, {}); }).key);
    EXPECT_FALSE(result->SupportsBulkFetch({0}));

    EXPECT_FALSE(result->GetDataNeeded(3));
    result->SetDataNeeded(3, true);
    EXPECT_TRUE(result->GetDataNeeded(3));
    EXPECT_FALSE(result->GetDataNeeded(2));
    EXPECT_FALSE(result->GetDataNeeded(40));

    DSIOutputMetadataColumns columns;
    EXPECT_EQ("MetadataSourceNotFound",
              TestUtils::Capture(
                  [&]
                  { FilteredMetadataResult(AutoPtr<DSIMetadataSource>(), columns, filters, nullptr, true); })
                  .key);
}

TEST_F(FilteredResultTest, RowsThatFailAFilterAreSkipped)
{
    DSIMetadataFilters filters;
    filters.emplace_back(m_connection.GetMetadataFilterFactory()->CreatePVFilter(
        velmo_wstring(u"T%"), velmo_wstring(u"\\"), velmo_wstring(), DSI_TABLES_METADATA, 2, true));
    AutoPtr<FilteredMetadataResult> result =
        Make({R({u"a", u"", u"X1"}), R({u"b", u"", u"T1"}), R({u"c", u"", u"X2"}), R({u"d", u"", u"T2"})},
             filters, true);
    std::uint64_t count = 0;
    EXPECT_FALSE(result->GetRowCount(count));
    EXPECT_EQ((Table{{u"b"}, {u"d"}}), ReadRows(*result, {0}));

    DSIMetadataFilters none;
    none.emplace_back(m_connection.GetMetadataFilterFactory()->CreateOAFilter(
        velmo_wstring(u"nothing"), velmo_wstring(), velmo_wstring(), DSI_TABLES_METADATA, 2, true));
    EXPECT_TRUE(ReadRows(*Make({R({u"a", u"", u"X1"}), R({u"b", u"", u"T1"})}, none, true), {0}).empty());
}
} // namespace
} // namespace Velmo::DSI::DataEngineTestFile
