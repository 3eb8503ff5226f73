#include "DSI/Client/CatalogTestSupport.h"
#include "DSI/Client/DSIMetadataFilterFactory.h"
#include "DSI/Client/DSIMetadataRestrictionGenerator.h"
#include "DSI/Client/IDMetadataFilter.h"
#include "DSI/Client/IntegerSetMetadataFilter.h"
#include "DSI/Client/IsNullOrEmptyMetadataFilter.h"
#include "DSI/Client/OAMetadataFilter.h"
#include "DSI/Client/PVMetadataFilter.h"
#include "DSI/Client/SmallIntMetadataFilter.h"
#include "DSI/Client/VLMetadataFilter.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace Velmo::DSI::FilterFactoryTestFile
{
namespace
{
// A catalog argument: text, nullptr for a null argument.
Variant Arg(const char16_t* in_text)
{
    return in_text ? Variant(velmo_wstring(in_text)) : Variant();
}

std::vector<Variant> Args(std::initializer_list<const char16_t*> in_texts)
{
    std::vector<Variant> args;
    for (const char16_t* text : in_texts)
        args.push_back(Arg(text));
    return args;
}

// "KIND:tag" of each filter.
std::vector<std::string> Describe(const DSIMetadataFilters& in_filters)
{
    std::vector<std::string> kinds;
    for (const auto& filter : in_filters)
    {
        const DSIMetadataFilter* f = filter.Get();
        std::string kind = dynamic_cast<const PVMetadataFilter*>(f)              ? "PV"
                           : dynamic_cast<const OAMetadataFilter*>(f)            ? "OA"
                           : dynamic_cast<const IDMetadataFilter*>(f)            ? "ID"
                           : dynamic_cast<const VLMetadataFilter*>(f)            ? "VL"
                           : dynamic_cast<const IsNullOrEmptyMetadataFilter*>(f) ? "EMPTY"
                           : dynamic_cast<const SmallIntMetadataFilter*>(f)      ? "SMALL"
                           : dynamic_cast<const IntegerSetMetadataFilter*>(f)    ? "SET"
                                                                                 : "?";
        kinds.push_back(kind + ":" + std::to_string(f->GetColumnTag()));
    }
    return kinds;
}

struct FactoryCase
{
    std::string m_name;
    std::uint16_t m_clientInterface;
    std::int32_t m_odbcVersion;
    bool m_isMetadataId;
    DSIMetadataTableID m_tableId;
    std::vector<Variant> m_args;
    std::vector<std::string> m_filters;
};

class FilterFactoryTest : public CatalogTest::CatalogTestBase
{
  protected:
    DSIMetadataFilters Populate(DSIMetadataTableID in_tableId, const std::vector<Variant>& in_args,
                                bool in_isMetadataId)
    {
        DSIMetadataFilters filters;
        DSIMetadataFilterFactory::PopulateDSIMetadataFilterList(in_args, in_tableId, velmo_wstring(u"\\"),
                                                                velmo_wstring(u"\""), in_isMetadataId, true,
                                                                filters, &m_connection);
        return filters;
    }
};

TEST_F(FilterFactoryTest, EachArgumentBecomesTheFilterOfItsKind)
{
    const Variant all(static_cast<short>(0));
    const Variant integer(static_cast<short>(4));
    const std::vector<FactoryCase> cases = {
        // The catalog argument of SQLTables is a pattern for ODBC 3 applications of the ODBC interface only.
        {"tables ODBC 3",
         0,
         3,
         false,
         DSI_TABLES_METADATA,
         Args({u"%", nullptr, u"T%", u"TABLE"}),
         {"PV:0", "PV:1", "PV:2", "VL:3"}},
        {"tables ODBC 2",
         0,
         2,
         false,
         DSI_TABLES_METADATA,
         Args({u"%", nullptr, u"T%", u"TABLE"}),
         {"OA:0", "PV:1", "PV:2", "VL:3"}},
        {"tables OLE DB",
         3,
         3,
         false,
         DSI_TABLES_METADATA,
         Args({u"%", nullptr, u"T%", nullptr}),
         {"OA:0", "PV:1", "PV:2", "VL:3"}},
        {"tables metadata id",
         0,
         3,
         true,
         DSI_TABLES_METADATA,
         Args({u"C", u"S", u"T", u"TABLE"}),
         {"ID:0", "ID:1", "ID:2", "VL:3"}},
        {"tables empty names",
         0,
         3,
         true,
         DSI_TABLES_METADATA,
         Args({u"", u"", u"", nullptr}),
         {"EMPTY:0", "EMPTY:1", "ID:2", "VL:3"}},
        {"enumerations", 0, 3, false, DSI_CATALOGONLY_METADATA, Args({u"%", u"", u"", u""}), {}},
        {"schemas", 0, 3, false, DSI_SCHEMAONLY_METADATA, Args({u"", u"%", u"", u""}), {}},
        {"table types", 0, 3, false, DSI_TABLETYPEONLY_METADATA, Args({u"", u"", u"", u"%"}), {}},
        {"table privileges",
         0,
         3,
         false,
         DSI_TABLE_PRIVILEGES_METADATA,
         Args({u"C", u"S%", u"T%"}),
         {"OA:0", "PV:1", "PV:2"}},
        {"columns",
         0,
         3,
         false,
         DSI_COLUMNS_METADATA,
         Args({u"C", nullptr, u"T", u"C%"}),
         {"OA:0", "PV:1", "PV:2", "PV:10"}},
        {"columns metadata id",
         0,
         3,
         true,
         DSI_COLUMNS_METADATA,
         Args({u"C", u"S", u"T", u"C"}),
         {"ID:0", "ID:1", "ID:2", "ID:10"}},
        {"column privileges",
         0,
         3,
         false,
         DSI_COLUMN_PRIVILEGES_METADATA,
         Args({u"C", u"S", u"T", u"C%"}),
         {"OA:0", "OA:1", "OA:2", "PV:10"}},
        {"foreign keys",
         0,
         3,
         false,
         DSI_FOREIGN_KEYS_METADATA,
         Args({u"", u"S", u"P", nullptr, nullptr, u"F"}),
         {"EMPTY:29", "OA:30", "OA:31", "OA:34", "OA:35", "OA:36"}},
        {"primary keys",
         0,
         3,
         false,
         DSI_PRIMARY_KEYS_METADATA,
         Args({u"C", u"S", u"T"}),
         {"OA:29", "OA:30", "OA:31"}},
        {"special columns",
         0,
         3,
         false,
         DSI_SPECIAL_COLUMNS_METADATA,
         Args({u"1", u"C", u"S", u"T", u"2", u"1"}),
         {"OA:0", "OA:1", "OA:2", "SMALL:65"}},
        {"statistics",
         0,
         3,
         false,
         DSI_STATISTICS_METADATA,
         Args({u"C", u"S", u"T", u"0", u"1"}),
         {"OA:0", "OA:1", "OA:2"}},
        {"procedures",
         0,
         3,
         false,
         DSI_PROCEDURES_METADATA,
         Args({u"C", u"S%", u"P%"}),
         {"OA:0", "PV:1", "PV:5"}},
        {"procedure columns",
         0,
         3,
         false,
         DSI_PROCEDURE_COLUMNS_METADATA,
         Args({u"C", u"S", u"P", u"C"}),
         {"OA:0", "PV:1", "PV:5", "PV:10"}},
        {"type info all", 0, 3, false, DSI_TYPE_INFO_METADATA, {all}, {}},
        {"type info one", 0, 3, false, DSI_TYPE_INFO_METADATA, {integer}, {"SMALL:15"}},
        {"catalogs and schemas",
         0,
         3,
         false,
         DSI_CATALOGSCHEMAONLY_METADATA,
         Args({u"C", u"S"}),
         {"OA:0", "PV:1"}},
        {"functions",
         0,
         3,
         false,
         DSI_FUNCTIONS_METADATA,
         Args({u"C", u"S", u"F"}),
         {"OA:0", "PV:1", "PV:5"}},
        {"pseudo columns",
         0,
         3,
         false,
         DSI_PSEUDO_COLUMNS_METADATA,
         Args({u"C", u"S", u"T", u"C"}),
         {"OA:0", "PV:1", "PV:2", "PV:10"}},
        {"attributes",
         0,
         3,
         false,
         DSI_ATTRIBUTES_METADATA,
         Args({u"C", u"S", u"T", u"A"}),
         {"PV:113", "PV:114", "PV:115", "PV:122"}},
        {"super tables ODBC 2",
         0,
         2,
         false,
         DSI_SUPERTABLES_METADATA,
         Args({u"C", u"S", u"T"}),
         {"OA:0", "PV:1", "PV:2"}},
        {"super types",
         0,
         3,
         false,
         DSI_SUPERTYPES_METADATA,
         Args({u"C", u"S", u"T"}),
         {"PV:113", "PV:114", "PV:115"}},
        {"user types",
         0,
         3,
         false,
         DSI_UDTS_METADATA,
         Args({u"C", u"S", u"T", u"4", u"5"}),
         {"PV:113", "PV:114", "PV:115", "SET:119"}},
    };
    for (const FactoryCase& c : cases)
    {
        SetClientInterface(c.m_clientInterface);
        SetODBCVersion(c.m_odbcVersion);
        EXPECT_EQ(c.m_filters, Describe(Populate(c.m_tableId, c.m_args, c.m_isMetadataId))) << c.m_name;
    }
}

TEST_F(FilterFactoryTest, BadCallsLeaveTheListAsItWas)
{
    const std::vector<
        std::tuple<DSIMetadataTableID, std::vector<Variant>, std::string, std::vector<std::string>>>
        cases = {
            {static_cast<DSIMetadataTableID>(22), {}, "InvalidMetadataTableID", {"22"}},
            {static_cast<DSIMetadataTableID>(-1), {}, "InvalidMetadataTableID", {"-1"}},
            {DSI_TABLES_METADATA, Args({u"C", u"S", u"T"}), "CatFnTooFewFilters", {}},
            {DSI_SPECIAL_COLUMNS_METADATA,
             Args({u"1", u"C", u"S", u"T", u"x", u"1"}),
             "StrToNumConvFailed",
             {"x"}},
            {DSI_TABLES_METADATA, Args({u"C", u"S", u"T", u","}), "InvalidFilterVal", {}},
            {DSI_TABLES_METADATA, Args({u"C", u"S", u"T\\", nullptr}), "InvalidEscapeSequence", {}},
        };
    for (const auto& [tableId, args, key, params] : cases)
    {
        DSIMetadataFilters filters = Populate(DSI_PRIMARY_KEYS_METADATA, Args({u"C", u"S", u"T"}), false);
        const TestUtils::Thrown thrown = TestUtils::Capture(
            [&]
            {
                DSIMetadataFilterFactory::PopulateDSIMetadataFilterList(args, tableId, velmo_wstring(u"\\"),
                                                                        velmo_wstring(u"\""), false, true,
                                                                        filters, &m_connection);
            });
        EXPECT_TRUE(thrown.thrown) << key;
        EXPECT_EQ(key, thrown.key);
        EXPECT_EQ(params, thrown.params) << key;
        EXPECT_EQ(3u, filters.size()) << key;
    }
}

struct RestrictionCase
{
    std::string m_name;
    DSIMetadataTableID m_tableId;
    std::vector<Variant> m_args;
    bool m_isMetadataId;
    bool m_isFilterInResult;
    std::map<std::int32_t, std::string> m_restrictions;
};

TEST_F(FilterFactoryTest, TheRestrictionMapHoldsWhatTheSourceCanUse)
{
    const std::vector<RestrictionCase> cases = {
        // The result filters the rows itself: lists and patterns with wildcards are left to it.
        {"tables filtered",
         DSI_TABLES_METADATA,
         Args({u"cat", u"", u"T%", u"TABLE"}),
         false,
         true,
         {{0, "cat"}, {1, "<NULL>"}}},
        {"tables not filtered",
         DSI_TABLES_METADATA,
         Args({u"cat", u"", u"T%", u"TABLE"}),
         false,
         false,
         {{0, "cat"}, {1, "<NULL>"}, {2, "T%"}, {3, "TABLE"}}},
        {"exact table name",
         DSI_TABLES_METADATA,
         Args({nullptr, nullptr, u"TAB", nullptr}),
         false,
         true,
         {{2, "TAB"}}},
        {"escaped table name",
         DSI_TABLES_METADATA,
         Args({nullptr, nullptr, u"T\\_B", nullptr}),
         false,
         true,
         {}},
        {"identifiers",
         DSI_COLUMNS_METADATA,
         Args({u"\"Cat  \"", u"Sch  ", u"T%", nullptr}),
         true,
         true,
         {{0, "Cat  "}, {1, "Sch"}, {2, "T%"}}},
        {"special columns",
         DSI_SPECIAL_COLUMNS_METADATA,
         Args({u"1", nullptr, nullptr, u"T", u"2", u"0"}),
         false,
         true,
         {{2, "T"}, {65, "2"}, {67, "1"}, {68, "0"}}},
        {"statistics",
         DSI_STATISTICS_METADATA,
         Args({nullptr, nullptr, u"T", u"0", u"1"}),
         false,
         true,
         {{2, "T"}, {69, "0"}, {70, "1"}}},
        {"schemas", DSI_SCHEMAONLY_METADATA, Args({u"cat", u"%", u"", u""}), false, true, {{0, "cat"}}},
        {"type info", DSI_TYPE_INFO_METADATA, {Variant(static_cast<short>(-9))}, false, true, {{15, "-9"}}},
        {"user types",
         DSI_UDTS_METADATA,
         Args({nullptr, nullptr, nullptr, u"4", u"-5"}),
         false,
         true,
         {{119, "4,-5"}}},
    };
    for (const RestrictionCase& c : cases)
    {
        const DSIMetadataFilters filters = Populate(c.m_tableId, c.m_args, c.m_isMetadataId);
        DSIMetadataRestrictions restrictions;
        DSIMetadataRestrictionGenerator(restrictions, c.m_isFilterInResult)
            .GenerateRestrictions(c.m_tableId, c.m_args, filters);
        std::map<std::int32_t, std::string> texts;
        for (const auto& [tag, text] : restrictions)
            texts[tag] = text.IsNull() ? "<NULL>" : text.GetAsUTF8();
        EXPECT_EQ(c.m_restrictions, texts) << c.m_name;
    }

    DSIMetadataRestrictions restrictions;
    DSIMetadataRestrictionGenerator generator(restrictions, true);
    EXPECT_EQ("InvalidFilterInMetadataRestrictionGenerator",
              TestUtils::Capture([&] { generator.Visit(static_cast<PVMetadataFilter*>(nullptr)); }).key);
}
} // namespace
} // namespace Velmo::DSI::FilterFactoryTestFile
