#include "DSI/Client/DSIResultSetColumns.h"

#include "DSI/Client/ClientTestSupport.h"
#include "DSI/Client/DSIBinaryCollationFactory.h"
#include "DSI/DSIException.h"
#include "Support/Exceptions/InvalidArgumentException.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Velmo::DSI::ColumnsTestFile
{
namespace
{
TEST(DSIResultSetColumnsTest, ANameFindsItsFirstExactMatch)
{
    velmo_wstring::InitializeAppCharEncoding();
    ClientTest::TypeMaker maker;
    DSIResultSetColumns columns;
    for (const char16_t* name : {u"a", u"A", u"A", u"\u00e9"})
        columns.AddColumn(maker.Column(velmo_wstring(name)));

    const std::vector<std::pair<velmo_wstring, std::uint16_t>> cases = {{u"a", 0}, {u"A", 1}, {u"\u00e9", 3}};
    for (const auto& [name, index] : cases)
    {
        EXPECT_EQ(index, columns.GetColumnIndex(name)) << name.GetAsUTF8();
        EXPECT_EQ(columns.GetColumn(index), columns.GetColumn(name));
        EXPECT_EQ(index, columns.GetColumnIndex(name.GetAsAnsiString()));
    }

    const TestUtils::Thrown missing =
        TestUtils::Capture([&] { columns.GetColumnIndex(velmo_wstring(u"b")); });
    EXPECT_EQ("InvalidColumnName", missing.key);
    EXPECT_EQ(std::vector<std::string>{"b"}, missing.params);
    const TestUtils::Thrown pastEnd = TestUtils::Capture([&] { columns.GetColumn(std::uint16_t{4}); });
    EXPECT_EQ("InvalidColumnNum", pastEnd.key);
    EXPECT_EQ(std::vector<std::string>{"4"}, pastEnd.params);
    EXPECT_THROW(columns.GetColumn(std::uint16_t{4}), BadColumnException);
}

// A column that reports its deletion.
class WatchedColumn : public DSISimpleColumn
{
  public:
    WatchedColumn(ClientTest::TypeMaker& in_maker, bool& out_deleted)
        : DSISimpleColumn(in_maker.Metadata(SQL_INTEGER),
                          AutoPtr<DSIColumnMetadata>(new DSIColumnMetadata())),
          m_deleted(out_deleted)
    {
        m_deleted = false;
    }
    ~WatchedColumn() override { m_deleted = true; }

  private:
    bool& m_deleted;
};

TEST(DSIResultSetColumnsTest, OwnershipDecidesWhetherColumnsAreDeleted)
{
    ClientTest::TypeMaker maker;
    bool deleted = false;
    {
        AutoPtr<WatchedColumn> column(new WatchedColumn(maker, deleted));
        {
            DSIResultSetColumns borrowed(false);
            borrowed.AddColumn(column.Get());
            borrowed.Clear();
            EXPECT_EQ(0, borrowed.GetColumnCount());
            borrowed.AddColumn(column.Get());
        }
        EXPECT_FALSE(deleted);
    }
    EXPECT_TRUE(deleted);

    DSIResultSetColumns owned;
    owned.AddColumn(AutoPtr<IColumn>(new WatchedColumn(maker, deleted)));
    owned.Clear();
    EXPECT_TRUE(deleted);
    owned.AddColumn(new WatchedColumn(maker, deleted));
    EXPECT_EQ(1, owned.GetColumnCount());
}

TEST(DSIColumnTest, BaseNamesFallBackOnlyWhenNull)
{
    ClientTest::TypeMaker maker;
    struct Case
    {
        velmo_wstring m_base;
        const char* m_reported;
    };
    const std::vector<Case> cases = {
        {velmo_wstring(), "name"}, {velmo_wstring(u""), ""}, {velmo_wstring(u"b"), "b"}};
    for (const Case& c : cases)
    {
        AutoPtr<DSIColumnMetadata> record(new DSIColumnMetadata());
        record->m_name = u"name";
        record->m_tableName = u"table";
        record->m_baseColumnName = c.m_base;
        record->m_baseTableName = c.m_base;
        DSISimpleColumn column(maker.Metadata(SQL_VARCHAR), std::move(record));
        EXPECT_EQ(c.m_reported, column.GetBaseColumnName().GetAsUTF8());
        EXPECT_EQ(c.m_base.IsNull() ? "table" : c.m_reported, column.GetBaseTableName().GetAsUTF8());
    }
}

TEST(DSIColumnTest, ADefaultRecordIsUnnamedAndSearchable)
{
    ClientTest::TypeMaker maker;
    DSISimpleColumn column(maker.Metadata(SQL_INTEGER), AutoPtr<DSIColumnMetadata>(new DSIColumnMetadata()));
    EXPECT_EQ(DSI_NULLABLE_UNKNOWN, column.GetNullable());
    EXPECT_EQ(DSI_PRED_SEARCHABLE, column.GetSearchable());
    EXPECT_EQ(DSI_READONLY, column.GetUpdatable());
    EXPECT_TRUE(column.IsUnnamed());
    EXPECT_TRUE(column.GetName().IsEmpty());
    EXPECT_TRUE(column.GetLabel().IsNull());
    EXPECT_EQ(u"BINARY", column.GetCollationFactory()->GetName());

    AutoPtr<DSIColumnMetadata> withoutCollation(new DSIColumnMetadata());
    withoutCollation->m_collationFactory = nullptr;
    EXPECT_THROW(DSISimpleColumn(maker.Metadata(SQL_INTEGER), std::move(withoutCollation)),
                 Support::InvalidArgumentException);
}

TEST(DSIColumnMetadataTest, EveryFieldTakesPartInEquality)
{
    const DSIColumnMetadata base;
    const std::vector<std::function<void(DSIColumnMetadata&)>> changes = {
        [](DSIColumnMetadata& m) { m.m_extraFlag = false; },
        [](DSIColumnMetadata& m) { m.m_label = u""; },
        [](DSIColumnMetadata& m) { m.m_baseColumnName = u"x"; },
        [](DSIColumnMetadata& m) { m.m_catalogName = u"c"; },
        [](DSIColumnMetadata& m) { m.m_nullable = DSI_NO_NULLS; },
        [](DSIColumnMetadata& m) { m.m_columnLength = 10; },
        [](DSIColumnMetadata& m) { m.m_unnamed = false; },
        [](DSIColumnMetadata& m) { m.m_extraCode = 3; },
    };
    for (std::size_t i = 0; i < changes.size(); ++i)
    {
        DSIColumnMetadata changed(base);
        changes[i](changed);
        EXPECT_FALSE(changed == base) << i;
        AutoPtr<DSIColumnMetadata> clone = changed.Clone();
        EXPECT_TRUE(*clone == changed) << i;
        EXPECT_EQ(changed.m_collationFactory.Get(), clone->m_collationFactory.Get());
    }
    EXPECT_TRUE(DSIColumnMetadata(DSIBinaryCollationFactory::GetDefault()) == base);
}
} // namespace
} // namespace Velmo::DSI::ColumnsTestFile
