// SQLGetTypeInfo rows of the Trino driver, read through the DSI catalog result as the ODBC layer reads them:
// the rows by the requested type, the server's capabilities and the character-type setting.

#include "Core/PRConnectionSettings.h"
#include "DSI/Client/CatalogTestSupport.h"
#include "DSI/Client/DSIMetadataTableID.h"
#include "DataEngine/Metadata/PRTypeInfoMetadataSource.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace PRTypeInfoMetadataSourceTestFile
{
namespace
{
using Velmo::DSI::DSIMetadataRestrictions;
using Velmo::DSI::DSIMetadataSource;
using Velmo::DSI::IResult;
using Velmo::Ravori::PRConnectionSettings;
using Velmo::Ravori::PRTypeInfoMetadataSource;
using Velmo::Support::AutoPtr;
using Velmo::Support::Variant;
using Velmo::Support::velmo_wstring;
using Table = std::vector<std::vector<std::u16string>>;

constexpr const char16_t* N = u"<NULL>";

// One expected row: TYPE_NAME to INTERVAL_PRECISION, the nineteen columns of the ODBC 3 result.
std::vector<std::u16string> Row(std::initializer_list<const char16_t*> in_values)
{
    return std::vector<std::u16string>(in_values.begin(), in_values.end());
}

// The rows of a server with every capability and Unicode character types, as the driver documents them, in
// the order of ODBC: by DATA_TYPE, and within one DATA_TYPE in the documented order (the best match first).
// Time and timestamp carry up to nine fraction digits, as their ODBC structures do.
const Table& AllTypesUnicode()
{
    static const Table rows = {
        Row({u"varchar", u"-9", u"2048", u"'", u"'", u"max length", u"1", u"0", u"3", N, u"0", N, u"varchar",
             N, N, u"-9", N, N, N}),
        Row({u"array", u"-9", u"4000", u"'", u"'", u"max length", u"1", u"1", u"3", N, u"0", N, u"array", N,
             N, u"-9", N, N, N}),
        Row({u"map", u"-9", u"4000", u"'", u"'", u"max length", u"1", u"1", u"3", N, u"0", N, u"map", N, N,
             u"-9", N, N, N}),
        Row({u"row", u"-9", u"4000", u"'", u"'", u"max length", u"1", u"1", u"3", N, u"0", N, u"row", N, N,
             u"-9", N, N, N}),
        Row({u"json", u"-9", u"4000", u"'", u"'", u"max length", u"1", u"1", u"3", N, u"0", N, u"json", N, N,
             u"-9", N, N, N}),
        Row({u"time with time zone", u"-9", u"2048", u"'", u"'", u"max length", u"1", u"0", u"3", N, u"0", N,
             u"time with time zone", N, N, u"-9", N, N, N}),
        Row({u"timestamp with time zone", u"-9", u"2048", u"'", u"'", u"max length", u"1", u"0", u"3", N,
             u"0", N, u"timestamp with time zone", N, N, u"-9", N, N, N}),
        Row({u"ipaddress", u"-9", u"2048", u"'", u"'", u"max length", u"1", u"0", u"3", N, u"0", N,
             u"ipaddress", N, N, u"-9", N, N, N}),
        Row({u"uuid", u"-9", u"2048", u"'", u"'", u"max length", u"1", u"0", u"3", N, u"0", N, u"uuid", N, N,
             u"-9", N, N, N}),
        Row({u"char", u"-8", u"255", u"'", u"'", u"LENGTH", u"1", u"0", u"3", N, u"0", N, u"char", N, N,
             u"-8", N, N, N}),
        Row({u"boolean", u"-7", u"1", N, N, N, u"1", u"0", u"2", N, u"0", N, u"boolean", N, N, u"-7", N, N,
             N}),
        Row({u"tinyint", u"-6", u"3", N, N, N, u"1", u"0", u"2", u"0", u"0", N, u"tinyint", N, N, u"-6", N,
             u"10", N}),
        Row({u"bigint", u"-5", u"19", N, N, N, u"1", u"0", u"2", u"0", u"0", N, u"bigint", N, N, u"-5", N,
             u"10", N}),
        Row({u"varbinary", u"-3", u"2048", u"0x'", N, u"max length", u"1", u"0", u"2", N, u"0", N,
             u"varbinary", N, N, u"-3", N, N, N}),
        Row({u"hyperloglog", u"-3", u"2048", u"0x'", N, u"max length", u"1", u"0", u"2", N, u"0", N,
             u"hyperloglog", N, N, u"-3", N, N, N}),
        Row({u"p4hyperloglog", u"-3", u"2048", u"0x'", N, u"max length", u"1", u"0", u"2", N, u"0", N,
             u"p4hyperloglog", N, N, u"-3", N, N, N}),
        Row({u"setdigest", u"-3", u"2048", u"0x'", N, u"max length", u"1", u"0", u"2", N, u"0", N,
             u"setdigest", N, N, u"-3", N, N, N}),
        Row({u"qdigest", u"-3", u"2048", u"0x'", N, u"max length", u"1", u"0", u"2", N, u"0", N, u"qdigest",
             N, N, u"-3", N, N, N}),
        Row({u"tdigest", u"-3", u"2048", u"0x'", N, u"max length", u"1", u"0", u"2", N, u"0", N, u"tdigest",
             N, N, u"-3", N, N, N}),
        Row({u"decimal", u"3", u"38", N, N, N, u"1", u"0", u"2", u"0", u"0", N, u"decimal", u"0", u"28", u"3",
             N, u"10", N}),
        Row({u"integer", u"4", u"10", N, N, N, u"1", u"0", u"2", u"0", u"0", N, u"integer", N, N, u"4", N,
             u"10", N}),
        Row({u"smallint", u"5", u"5", N, N, N, u"1", u"0", u"2", u"0", u"0", N, u"smallint", N, N, u"5", N,
             u"10", N}),
        Row({u"real", u"7", u"24", N, N, N, u"1", u"0", u"2", u"0", u"0", N, u"real", u"0", u"0", u"7", N,
             u"2", N}),
        Row({u"double", u"8", u"53", N, N, N, u"1", u"0", u"2", u"0", u"0", N, u"double", u"0", u"0", u"8", N,
             u"2", N}),
        Row({u"date", u"91", u"10", N, N, N, u"1", u"0", u"2", N, u"0", N, u"date", N, N, u"9", u"1", N, N}),
        Row({u"time", u"92", u"18", N, N, N, u"1", u"0", u"2", N, u"0", N, u"time", u"0", u"9", u"9", u"2", N,
             N}),
        Row({u"timestamp", u"93", u"29", N, N, N, u"1", u"0", u"2", N, u"0", N, u"timestamp", u"0", u"9",
             u"9", u"3", N, N}),
        Row({u"interval year to month", u"107", u"12", N, N, N, u"1", u"0", u"2", N, u"0", N,
             u"interval year to month", N, N, u"10", u"7", N, N}),
        Row({u"interval day to second", u"110", u"22", N, N, N, u"1", u"0", u"2", N, u"0", N,
             u"interval day to second", N, N, u"10", u"10", N, N}),
    };
    return rows;
}

class PRTypeInfoMetadataSourceTest : public Velmo::DSI::CatalogTest::CatalogTestBase
{
  protected:
    PRTypeInfoMetadataSourceTest()
    {
        m_prSettings.m_serverCapabilities.UpdateFromServerVersion(400, 0, Velmo::Ravori::Community);
        m_prSettings.m_maxComplexTypeColumnLength = 4000;
        m_statement.m_maker =
            [this](Velmo::DSI::DSIMetadataTableID, const DSIMetadataRestrictions& in_restrictions)
        {
            return AutoPtr<DSIMetadataSource>(
                new PRTypeInfoMetadataSource(in_restrictions, nullptr, m_isODBC3Behavior, &m_prSettings));
        };
    }

    AutoPtr<IResult> TypeInfo(std::int16_t in_type)
    {
        m_engine = AutoPtr<Velmo::DSI::CatalogTest::CatalogDataEngine>(
            new Velmo::DSI::CatalogTest::CatalogDataEngine(&m_statement, m_statement.m_maker));
        return m_engine->MakeNewMetadataResult(Velmo::DSI::DSI_TYPE_INFO_METADATA, {Variant(in_type)},
                                               velmo_wstring(u"\\"), velmo_wstring(u"\""), false);
    }

    // Every remaining row, each column read in its own type and written as text.
    Table Read(IResult& in_result)
    {
        Table rows;
        Velmo::DSI::IColumns* columns = in_result.GetSelectColumns();
        while (in_result.Move(Velmo::DSI::DSI_DIR_NEXT, 0))
        {
            rows.emplace_back();
            for (std::uint16_t column = 0; column < 19; ++column)
            {
                const std::int16_t type = columns->GetColumn(column)->GetTypeMetadata()->GetSqlType();
                AutoPtr<Velmo::Support::SqlData> data = MakeData(type);
                in_result.RetrieveData(column, data.Get(), std::int64_t{0}, Velmo::DSI::RETRIEVE_ALL_DATA);
                std::u16string text = N;
                if (data->IsNull())
                    text = N;
                else if (SQL_SMALLINT == type)
                    text = velmo_wstring(std::to_string(*static_cast<const std::int16_t*>(data->GetBuffer())))
                               .GetAsU16String();
                else if (SQL_INTEGER == type)
                    text = velmo_wstring(std::to_string(*static_cast<const std::int32_t*>(data->GetBuffer())))
                               .GetAsU16String();
                else
                    text = velmo_wstring(*data).GetAsU16String();
                rows.back().push_back(text);
            }
        }
        return rows;
    }

    std::mutex m_capabilitiesLock;
    PRConnectionSettings m_prSettings{&m_capabilitiesLock};
    bool m_isODBC3Behavior = true;
    AutoPtr<Velmo::DSI::CatalogTest::CatalogDataEngine> m_engine;
};

TEST_F(PRTypeInfoMetadataSourceTest, AllTypesGiveEveryRowInOrderAndAgainAfterCloseCursor)
{
    AutoPtr<IResult> result = TypeInfo(SQL_ALL_TYPES);
    EXPECT_GE(result->GetSelectColumns()->GetColumnCount(), 19);
    EXPECT_EQ(u"INTERVAL_PRECISION", result->GetSelectColumns()->GetColumn(18)->GetName().GetAsU16String());
    EXPECT_EQ(AllTypesUnicode(), Read(*result));
    result->CloseCursor();
    EXPECT_EQ(AllTypesUnicode().size(), Read(*result).size());
}

TEST_F(PRTypeInfoMetadataSourceTest, NarrowCharacterTypesAndOdbc2CodesAreOrderedByTheirOwnDataType)
{
    // The character rows move with their narrow codes (1 and 12), the date-time rows with the ODBC 2 codes
    // (9, 10, 11); within a code the documented order stays.
    const std::vector<std::u16string> binary = {u"varbinary", u"hyperloglog", u"p4hyperloglog",
                                                u"setdigest", u"qdigest",     u"tdigest"};
    const std::vector<std::u16string> characters = {
        u"varchar",   u"array", u"map", u"row", u"json", u"time with time zone", u"timestamp with time zone",
        u"ipaddress", u"uuid"};
    std::vector<std::u16string> names = {u"boolean", u"tinyint", u"bigint"};
    names.insert(names.end(), binary.begin(), binary.end());
    for (const char16_t* name : {u"char", u"decimal", u"integer", u"smallint", u"real", u"double"})
        names.push_back(name);
    std::vector<std::u16string> types = {u"-7", u"-6", u"-5"};
    types.insert(types.end(), 6, u"-3");
    for (const char16_t* type : {u"1", u"3", u"4", u"5", u"7", u"8"})
        types.push_back(type);
    const std::vector<std::u16string> dateTimes = {u"date", u"time", u"timestamp"};
    const std::vector<std::u16string> intervals = {u"interval year to month", u"interval day to second"};

    m_prSettings.m_useUnicodeSqlCharacterTypes = false;
    for (const bool isODBC3 : {true, false})
    {
        SCOPED_TRACE(isODBC3);
        m_isODBC3Behavior = isODBC3;
        std::vector<std::u16string> expectedNames = names;
        std::vector<std::u16string> expectedTypes = types;
        const std::vector<std::u16string> dateTimeCodes =
            isODBC3 ? std::vector<std::u16string>{u"91", u"92", u"93"}
                    : std::vector<std::u16string>{u"9", u"10", u"11"};
        if (!isODBC3)
        {
            expectedNames.insert(expectedNames.end(), dateTimes.begin(), dateTimes.end());
            expectedTypes.insert(expectedTypes.end(), dateTimeCodes.begin(), dateTimeCodes.end());
        }
        expectedNames.insert(expectedNames.end(), characters.begin(), characters.end());
        expectedTypes.insert(expectedTypes.end(), characters.size(), u"12");
        if (isODBC3)
        {
            expectedNames.insert(expectedNames.end(), dateTimes.begin(), dateTimes.end());
            expectedTypes.insert(expectedTypes.end(), dateTimeCodes.begin(), dateTimeCodes.end());
        }
        expectedNames.insert(expectedNames.end(), intervals.begin(), intervals.end());
        expectedTypes.insert(expectedTypes.end(), {u"107", u"110"});

        std::vector<std::u16string> readNames;
        std::vector<std::u16string> readTypes;
        for (const std::vector<std::u16string>& row : Read(*TypeInfo(SQL_ALL_TYPES)))
        {
            readNames.push_back(row[0]);
            readTypes.push_back(row[1]);
        }
        EXPECT_EQ(expectedNames, readNames);
        EXPECT_EQ(expectedTypes, readTypes);
    }
}

TEST_F(PRTypeInfoMetadataSourceTest, RequestedTypesPickTheirRows)
{
    struct Case
    {
        std::int16_t type;
        bool isUnicode;
        std::vector<std::u16string> names;
        std::vector<std::u16string> types;
    };
    const std::vector<std::u16string> charGroup = {
        u"varchar",   u"array", u"map", u"row", u"json", u"time with time zone", u"timestamp with time zone",
        u"ipaddress", u"uuid"};
    const Case cases[] = {
        {SQL_VARCHAR, true, {}, {}},
        {SQL_VARCHAR, false, charGroup, std::vector<std::u16string>(9, u"12")},
        {SQL_WVARCHAR, true, charGroup, std::vector<std::u16string>(9, u"-9")},
        {SQL_CHAR, false, {u"char"}, {u"1"}},
        {SQL_WCHAR, true, {u"char"}, {u"-8"}},
        {SQL_DATE, true, {u"date"}, {u"91"}},
        {SQL_TYPE_TIMESTAMP, true, {u"timestamp"}, {u"93"}},
        {SQL_FLOAT, true, {}, {}},
        {SQL_VARBINARY,
         true,
         {u"varbinary", u"hyperloglog", u"p4hyperloglog", u"setdigest", u"qdigest", u"tdigest"},
         std::vector<std::u16string>(6, u"-3")},
        {SQL_INTERVAL_DAY_TO_SECOND, true, {u"interval day to second"}, {u"110"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.type);
        m_prSettings.m_useUnicodeSqlCharacterTypes = test.isUnicode;
        AutoPtr<IResult> result = TypeInfo(test.type);
        std::vector<std::u16string> names;
        std::vector<std::u16string> types;
        for (const std::vector<std::u16string>& row : Read(*result))
        {
            names.push_back(row[0]);
            types.push_back(row[1]);
        }
        EXPECT_EQ(test.names, names);
        EXPECT_EQ(test.types, types);
    }
}

TEST_F(PRTypeInfoMetadataSourceTest, OlderServersOfferFewerRows)
{
    struct Case
    {
        std::uint32_t minor;
        std::int16_t type;
        std::vector<std::u16string> names;
    };
    const Case cases[] = {
        // Before 0.148 neither TINYINT nor SMALLINT, also when exactly one of them is requested.
        {147, SQL_TINYINT, {}},
        {147, SQL_SMALLINT, {}},
        {148, SQL_SMALLINT, {u"smallint"}},
        // REAL was called FLOAT from 0.149 to 0.151, and was missing before.
        {150, SQL_REAL, {u"float"}},
        {148, SQL_REAL, {}},
        {152, SQL_REAL, {u"real"}},
        {144, SQL_DECIMAL, {}},
        {144, SQL_INTEGER, {}},
        {152, SQL_WCHAR, {}},
        {153, SQL_WCHAR, {u"char"}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.minor);
        m_prSettings.m_serverCapabilities.UpdateFromServerVersion(0, test.minor, Velmo::Ravori::Community);
        AutoPtr<IResult> result = TypeInfo(test.type);
        std::vector<std::u16string> names;
        for (const std::vector<std::u16string>& row : Read(*result))
            names.push_back(row[0]);
        EXPECT_EQ(test.names, names);
    }
    m_prSettings.m_serverCapabilities.UpdateFromServerVersion(0, 147, Velmo::Ravori::Community);
    EXPECT_EQ(AllTypesUnicode().size() - 4, Read(*TypeInfo(SQL_ALL_TYPES)).size());
}

TEST_F(PRTypeInfoMetadataSourceTest, UnknownTagsAndNonNumericTypesAreRefused)
{
    PRTypeInfoMetadataSource source(DSIMetadataRestrictions(), nullptr, true, &m_prSettings);
    ASSERT_TRUE(source.Move(Velmo::DSI::DSI_DIR_NEXT, 0));
    AutoPtr<Velmo::Support::SqlData> data = MakeData(SQL_WVARCHAR);
    EXPECT_EQ("InvalidColumnNum",
              Velmo::TestUtils::Capture([&] { source.GetMetadata(2, data.Get(), 0, -1); }).key);

    DSIMetadataRestrictions restrictions;
    restrictions[15] = velmo_wstring(u"abc");
    EXPECT_TRUE(Velmo::TestUtils::Capture(
                    [&] { PRTypeInfoMetadataSource refused(restrictions, nullptr, true, &m_prSettings); })
                    .thrown);
}
} // namespace
} // namespace PRTypeInfoMetadataSourceTestFile
