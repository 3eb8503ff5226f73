#include "DSI/Client/CatalogTestSupport.h"
#include "DSI/Client/DSIOutputMetadataColumnFactory.h"
#include "DSI/DSIConnProperties.h"
#include "TestUtils/CaptureThrown.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

namespace Velmo::DSI::OutputColumnFactoryTestFile
{
namespace
{
// Maximum name lengths the test gives the connection, one per kind of name.
constexpr std::uint16_t CAT = 31, SCH = 32, TBL = 33, COL = 34, USR = 35, PRC = 36, IDN = 37;

constexpr std::int16_t W = SQL_WVARCHAR, WC = SQL_WCHAR, I = SQL_INTEGER, S = SQL_SMALLINT, B = SQL_BIT,
                       G = SQL_GUID, TS = SQL_TYPE_TIMESTAMP;

// A catalog column by tag, as the column table describes it: type, unsigned mark, nullability ('Y', 'N', or
// 'T' for nullable only in the SQLTables result) and length.
struct TagRow
{
    std::int16_t m_type;
    bool m_isUnsigned;
    char m_nullable;
    std::uint16_t m_length;
};

const std::map<std::int32_t, TagRow>& TagTable()
{
    constexpr bool U = true;
    static const std::map<std::int32_t, TagRow> tags = {
        {0, {W, false, 'Y', CAT}},    {1, {W, false, 'Y', SCH}},    {2, {W, false, 'T', TBL}},
        {3, {W, false, 'Y', 32}},     {4, {W, false, 'Y', 254}},    {5, {W, false, 'N', PRC}},
        {6, {I, false, 'Y', 0}},      {7, {I, false, 'Y', 0}},      {8, {I, false, 'Y', 0}},
        {9, {S, false, 'Y', 0}},      {10, {W, false, 'N', COL}},   {11, {W, false, 'Y', USR}},
        {12, {W, false, 'N', USR}},   {13, {W, false, 'N', 32}},    {14, {W, false, 'Y', 3}},
        {15, {S, false, 'N', 0}},     {16, {W, false, 'N', 128}},   {17, {I, false, 'Y', 0}},
        {18, {I, false, 'Y', 0}},     {19, {S, false, 'Y', 0}},     {20, {I, false, 'Y', 0}},
        {21, {S, false, 'N', 0}},     {22, {W, false, 'Y', 4000}},  {23, {S, false, 'N', 0}},
        {24, {S, false, 'Y', 0}},     {25, {I, false, 'Y', 0}},     {26, {I, false, 'N', 0}},
        {27, {W, false, 'Y', 254}},   {28, {S, false, 'N', 0}},     {29, {W, false, 'Y', CAT}},
        {30, {W, false, 'Y', SCH}},   {31, {W, false, 'N', TBL}},   {32, {W, false, 'N', COL}},
        {33, {W, false, 'Y', COL}},   {34, {W, false, 'Y', CAT}},   {35, {W, false, 'Y', SCH}},
        {36, {W, false, 'N', TBL}},   {37, {W, false, 'N', COL}},   {38, {S, false, 'N', 0}},
        {39, {S, false, 'Y', 0}},     {40, {S, false, 'Y', 0}},     {41, {W, false, 'Y', COL}},
        {42, {S, false, 'Y', 0}},     {43, {S, false, 'Y', 0}},     {44, {W, false, 'Y', IDN}},
        {45, {W, false, 'Y', COL}},   {46, {S, false, 'N', 0}},     {47, {WC, false, 'Y', 1}},
        {48, {I, false, 'Y', 0}},     {49, {I, false, 'Y', 0}},     {50, {W, false, 'Y', COL}},
        {53, {W, false, 'Y', 32}},    {54, {W, false, 'Y', 32}},    {55, {W, false, 'Y', 32}},
        {56, {S, false, 'N', 0}},     {57, {S, false, 'N', 0}},     {58, {S, false, 'Y', 0}},
        {59, {S, false, 'N', 0}},     {60, {S, false, 'Y', 0}},     {61, {W, false, 'Y', 128}},
        {62, {S, false, 'Y', 0}},     {63, {S, false, 'Y', 0}},     {64, {S, false, 'Y', 0}},
        {65, {S, false, 'Y', 0}},     {66, {S, false, 'Y', 0}},     {71, {S, U, 'N', 0}},
        {72, {S, U, 'N', 0}},         {73, {W, false, 'Y', PRC}},   {75, {TS, false, 'Y', 0}},
        {76, {TS, false, 'Y', 0}},    {77, {B, false, 'N', 0}},     {78, {I, U, 'N', 0}},
        {79, {I, false, 'Y', 0}},     {80, {S, false, 'Y', 0}},     {81, {I, U, 'Y', 0}},
        {82, {W, false, 'Y', CAT}},   {83, {W, false, 'Y', SCH}},   {84, {W, false, 'Y', CAT}},
        {85, {W, false, 'Y', SCH}},   {86, {W, false, 'Y', 128}},   {87, {W, false, 'Y', CAT}},
        {88, {W, false, 'Y', SCH}},   {89, {W, false, 'Y', 128}},   {90, {W, false, 'Y', 128}},
        {91, {W, false, 'N', 4000}},  {92, {W, false, 'N', USR}},   {93, {B, false, 'N', 0}},
        {94, {B, false, 'N', 0}},     {95, {B, false, 'N', 0}},     {96, {G, false, 'N', 0}},
        {97, {G, false, 'N', 0}},     {98, {G, false, 'N', 0}},     {99, {G, false, 'N', 0}},
        {100, {I, U, 'N', 0}},        {101, {I, U, 'N', 0}},        {102, {WC, false, 'N', 128}},
        {103, {WC, false, 'N', 128}}, {104, {WC, false, 'N', CAT}}, {105, {WC, false, 'N', SCH}},
        {106, {WC, false, 'N', 128}}, {107, {I, U, 'Y', 128}},      {108, {I, U, 'N', 0}},
        {109, {I, U, 'N', 0}},        {110, {B, false, 'Y', 254}},  {111, {W, false, 'N', 254}},
        {112, {W, false, 'N', TBL}},  {113, {W, false, 'Y', CAT}},  {114, {W, false, 'Y', SCH}},
        {115, {W, false, 'Y', 128}},  {116, {W, false, 'Y', CAT}},  {117, {W, false, 'Y', SCH}},
        {118, {W, false, 'Y', 128}},  {119, {I, false, 'N', 0}},    {120, {W, false, 'Y', 128}},
        {121, {S, U, 'N', 0}},        {122, {W, false, 'Y', COL}},  {123, {W, false, 'Y', 128}},
        {124, {I, false, 'Y', 0}},    {125, {W, false, 'Y', 4000}}, {126, {W, false, 'Y', CAT}},
        {127, {W, false, 'Y', SCH}},  {128, {W, false, 'Y', TBL}},  {129, {S, false, 'Y', 0}},
    };
    return tags;
}

// The column lists of the catalog results: the ODBC 3 name, "/" and the ODBC 2 name where it differs, the tag
// in parentheses and "derived" for a column that is not read from the source. A second list per table id is
// the OLE DB one.
struct LayoutRow
{
    DSIMetadataTableID m_tableId;
    bool m_isOLEDB;
    const char* m_columns;
};

const LayoutRow LAYOUTS[] = {
    {DSI_TABLES_METADATA, false,
     "TABLE_CAT/TABLE_QUALIFIER (0), TABLE_SCHEM/TABLE_OWNER (1), TABLE_NAME (2), TABLE_TYPE (3), REMARKS "
     "(4)"},
    {DSI_TABLES_METADATA, true,
     "TABLE_CATALOG (0), TABLE_SCHEMA (1), TABLE_NAME (2), TABLE_TYPE (3), TABLE_GUID (98, derived), "
     "DESCRIPTION (4), TABLE_PROPID (100, derived), DATE_CREATED (75, derived), DATE_MODIFIED (76, derived)"},
    {DSI_CATALOGONLY_METADATA, false,
     "TABLE_CAT/TABLE_QUALIFIER (0), TABLE_SCHEM/TABLE_OWNER (1, derived), TABLE_NAME (2, derived), "
     "TABLE_TYPE (3, derived), REMARKS (4, derived)"},
    {DSI_CATALOGONLY_METADATA, true, "CATALOG_NAME (0), DESCRIPTION (4)"},
    {DSI_SCHEMAONLY_METADATA, false,
     "TABLE_CAT/TABLE_QUALIFIER (0, derived), TABLE_SCHEM/TABLE_OWNER (1), TABLE_NAME (2, derived), "
     "TABLE_TYPE (3, derived), REMARKS (4, derived)"},
    {DSI_SCHEMAONLY_METADATA, true,
     "TABLE_CATALOG (0, derived), TABLE_SCHEMA (1), SCHEMA_OWNER (92, derived), "
     "DEFAULT_CHARACTER_SET_CATALOG (104, derived), DEFAULT_CHARACTER_SET_SCHEMA (105, derived), "
     "DEFAULT_CHARACTER_SET_NAME (106, derived)"},
    {DSI_TABLETYPEONLY_METADATA, false,
     "TABLE_CAT/TABLE_QUALIFIER (0, derived), TABLE_SCHEM/TABLE_OWNER (1, derived), TABLE_NAME (2, derived), "
     "TABLE_TYPE (3), REMARKS (4, derived)"},
    {DSI_TABLE_PRIVILEGES_METADATA, false,
     "TABLE_CAT/TABLE_QUALIFIER (0), TABLE_SCHEM/TABLE_OWNER (1), TABLE_NAME (2), GRANTOR (11), GRANTEE "
     "(12), "
     "PRIVILEGE (13), IS_GRANTABLE (14)"},
    {DSI_TABLE_PRIVILEGES_METADATA, true,
     "GRANTOR (11), GRANTEE (12), TABLE_CATALOG (0), TABLE_SCHEMA (1), TABLE_NAME (2), PRIVILEGE_TYPE (13), "
     "IS_GRANTABLE (14)"},
    {DSI_COLUMNS_METADATA, false,
     "TABLE_CAT/TABLE_QUALIFIER (0), TABLE_SCHEM/TABLE_OWNER (1), TABLE_NAME (2), COLUMN_NAME (10), "
     "DATA_TYPE (15), TYPE_NAME (16), COLUMN_SIZE/PRECISION (17), BUFFER_LENGTH/LENGTH (18), "
     "DECIMAL_DIGITS/SCALE (19), NUM_PREC_RADIX/RADIX (20), NULLABLE (21), REMARKS (4), COLUMN_DEF (22), "
     "SQL_DATA_TYPE (23), SQL_DATETIME_SUB (24), CHAR_OCTET_LENGTH (25), ORDINAL_POSITION (26), "
     "IS_NULLABLE (27), USER_DATA_TYPE (72)"},
    {DSI_COLUMNS_METADATA, true,
     "TABLE_CATALOG (0), TABLE_SCHEMA (1), TABLE_NAME (2), COLUMN_NAME (10), TABLE_GUID (98, derived), "
     "COLUMN_PROPID (100, derived), ORDINAL_POSITION (26), COLUMN_HASDEFAULT (77, derived), "
     "COLUMN_DEFAULT (22), COLUMN_FLAGS (78, derived), IS_NULLABLE (27), DATA_TYPE (15), "
     "TYPE_GUID (99, derived), CHARACTER_MAXIMUM_LENGTH (107, derived), CHARACTER_OCTET_LENGTH (25), "
     "NUMERIC_PRECISION (79, derived), NUMERIC_SCALE (80, derived), DATETIME_PRECISION (81, derived), "
     "CHARACTER_SET_CATALOG (82, derived), CHARACTER_SET_SCHEMA (83, derived), "
     "CHARACTER_SET_NAME (90, derived), COLLATION_CATALOG (84, derived), COLLATION_SCHEMA (85, derived), "
     "COLLATION_NAME (86, derived), DOMAIN_CATALOG (87, derived), DOMAIN_SCHEMA (88, derived), "
     "DOMAIN_NAME (89, derived), DESCRIPTION (4), UNSIGNED_ATTRIBUTE (58)"},
    {DSI_COLUMN_PRIVILEGES_METADATA, false,
     "TABLE_CAT/TABLE_QUALIFIER (0), TABLE_SCHEM/TABLE_OWNER (1), TABLE_NAME (2), COLUMN_NAME (10), "
     "GRANTOR (11), GRANTEE (12), PRIVILEGE (13), IS_GRANTABLE (14)"},
    {DSI_COLUMN_PRIVILEGES_METADATA, true,
     "GRANTOR (11), GRANTEE (12), TABLE_CATALOG (0), TABLE_SCHEMA (1), TABLE_NAME (2), COLUMN_NAME (10), "
     "TABLE_GUID (98, derived), COLUMN_PROPID (100, derived), PRIVILEGE_TYPE (13), IS_GRANTABLE (14)"},
    {DSI_FOREIGN_KEYS_METADATA, false,
     "PKTABLE_CAT/PKTABLE_QUALIFIER (29), PKTABLE_SCHEM/PKTABLE_OWNER (30), PKTABLE_NAME (31), "
     "PKCOLUMN_NAME (32), FKTABLE_CAT/FKTABLE_QUALIFIER (34), FKTABLE_SCHEM/FKTABLE_OWNER (35), "
     "FKTABLE_NAME (36), FKCOLUMN_NAME (37), KEY_SEQ (38), UPDATE_RULE (39), DELETE_RULE (40), FK_NAME (41), "
     "PK_NAME (33), DEFERRABILITY (42)"},
    {DSI_FOREIGN_KEYS_METADATA, true,
     "PK_TABLE_CATALOG (29), PK_TABLE_SCHEMA (30), PK_TABLE_NAME (31), PK_COLUMN_NAME (32), "
     "PK_COLUMN_GUID (96, derived), PK_COLUMN_PROPID (108, derived), FK_TABLE_CATALOG (34), "
     "FK_TABLE_SCHEMA (35), FK_TABLE_NAME (36), FK_COLUMN_NAME (37), FK_COLUMN_GUID (97, derived), "
     "FK_COLUMN_PROPID (109, derived), ORDINAL (38), UPDATE_RULE (39), DELETE_RULE (40), PK_NAME (33), "
     "FK_NAME (41), DEFERRABILITY (42)"},
    {DSI_PRIMARY_KEYS_METADATA, false,
     "TABLE_CAT/TABLE_QUALIFIER (29), TABLE_SCHEM/TABLE_OWNER (30), TABLE_NAME (31), COLUMN_NAME (32), "
     "KEY_SEQ (38), PK_NAME (33)"},
    {DSI_PRIMARY_KEYS_METADATA, true,
     "TABLE_CATALOG (29), TABLE_SCHEMA (30), TABLE_NAME (31), COLUMN_NAME (32), TABLE_GUID (98, derived), "
     "COLUMN_PROPID (100, derived), ORDINAL (38), PK_NAME (33)"},
    {DSI_SPECIAL_COLUMNS_METADATA, false,
     "SCOPE (65), COLUMN_NAME (10), DATA_TYPE (15), TYPE_NAME (16), COLUMN_SIZE/PRECISION (17), "
     "BUFFER_LENGTH/LENGTH (18), DECIMAL_DIGITS/SCALE (19), PSEUDO_COLUMN (66)"},
    {DSI_STATISTICS_METADATA, false,
     "TABLE_CAT/TABLE_QUALIFIER (0), TABLE_SCHEM/TABLE_OWNER (1), TABLE_NAME (2), NON_UNIQUE (43), "
     "INDEX_QUALIFIER (44), INDEX_NAME (45), TYPE (46), ORDINAL_POSITION/SEQ_IN_INDEX (26), COLUMN_NAME "
     "(10), "
     "ASC_OR_DESC/COLLATION (47), CARDINALITY (48), PAGES (49), FILTER_CONDITION (50)"},
    {DSI_PROCEDURES_METADATA, false,
     "PROCEDURE_CAT/PROCEDURE_QUALIFIER (0), PROCEDURE_SCHEM/PROCEDURE_OWNER (1), PROCEDURE_NAME (5), "
     "NUM_INPUT_PARAMS (6), NUM_OUTPUT_PARAMS (7), NUM_RESULT_SETS (8), REMARKS (4), PROCEDURE_TYPE (9)"},
    {DSI_PROCEDURES_METADATA, true,
     "PROCEDURE_CATALOG (0), PROCEDURE_SCHEMA (1), PROCEDURE_NAME (5), PROCEDURE_TYPE (9), "
     "PROCEDURE_DEFINITION (91, derived), DESCRIPTION (4), DATE_CREATED (75, derived), "
     "DATE_MODIFIED (76, derived)"},
    {DSI_PROCEDURE_COLUMNS_METADATA, false,
     "PROCEDURE_CAT/PROCEDURE_QUALIFIER (0), PROCEDURE_SCHEM/PROCEDURE_OWNER (1), PROCEDURE_NAME (5), "
     "COLUMN_NAME (10), COLUMN_TYPE (28), DATA_TYPE (15), TYPE_NAME (16), COLUMN_SIZE/PRECISION (17), "
     "BUFFER_LENGTH/LENGTH (18), DECIMAL_DIGITS/SCALE (19), NUM_PREC_RADIX/RADIX (20), NULLABLE (21), "
     "REMARKS (4), COLUMN_DEF (22), SQL_DATA_TYPE (23), SQL_DATETIME_SUB (24), CHAR_OCTET_LENGTH (25), "
     "ORDINAL_POSITION (26), IS_NULLABLE (27), IS RESULT SET COLUMN (71), USER_DATA_TYPE (72)"},
    {DSI_PROCEDURE_COLUMNS_METADATA, true,
     "PROCEDURE_CATALOG (0), PROCEDURE_SCHEMA (1), PROCEDURE_NAME (5), COLUMN_NAME (10), "
     "TABLE_GUID (98, derived), COLUMN_PROPID (100, derived), ROWSET_NUMBER (101, derived), "
     "ORDINAL_POSITION (26), IS_NULLABLE (110), DATA_TYPE (15), TYPE_GUID (99, derived), "
     "CHARACTER_MAXIMUM_LENGTH (107, derived), CHARACTER_OCTET_LENGTH (25), NUMERIC_PRECISION (79, derived), "
     "NUMERIC_SCALE (80, derived), DESCRIPTION (4), UNSIGNED_ATTRIBUTE (58)"},
    {DSI_TYPE_INFO_METADATA, false,
     "TYPE_NAME (16), DATA_TYPE (15), COLUMN_SIZE/PRECISION (17), LITERAL_PREFIX (53), LITERAL_SUFFIX (54), "
     "CREATE_PARAMS (55), NULLABLE (21), CASE_SENSITIVE (56), SEARCHABLE (57), UNSIGNED_ATTRIBUTE (58), "
     "FIXED_PREC_SCALE/MONEY (59), AUTO_UNIQUE_VALUE/AUTO_INCREMENT (60), LOCAL_TYPE_NAME (61), "
     "MINIMUM_SCALE (62), MAXIMUM_SCALE (63), SQL_DATA_TYPE (23), SQL_DATETIME_SUB (24), "
     "NUM_PREC_RADIX/RADIX (20), INTERVAL_PRECISION (64), USER_DATA_TYPE (72)"},
    {DSI_TYPE_INFO_METADATA, true,
     "TYPE_NAME (16), DATA_TYPE (15), COLUMN_SIZE (17), LITERAL_PREFIX (53), LITERAL_SUFFIX (54), "
     "CREATE_PARAMS (55), NULLABLE (21), CASE_SENSITIVE (56), SEARCHABLE (57), UNSIGNED_ATTRIBUTE (58), "
     "FIXED_PREC_SCALE (59), AUTO_UNIQUE_VALUE (60), LOCAL_TYPE_NAME (61), MINIMUM_SCALE (62), "
     "MAXIMUM_SCALE (63), TABLE_GUID (98, derived), TYPELIB (102, derived), VERSION (103, derived), "
     "IS_LONG (93), BEST_MATCH (94), IS_FIXEDLENGTH (95)"},
    {DSI_CATALOGSCHEMAONLY_METADATA, false,
     "TABLE_CAT/TABLE_QUALIFIER (0), TABLE_SCHEM/TABLE_OWNER (1), TABLE_NAME (2, derived), "
     "TABLE_TYPE (3, derived), REMARKS (4, derived)"},
    {DSI_CATALOGSCHEMAONLY_METADATA, true,
     "CATALOG_NAME (0), SCHEMA_NAME (1), SCHEMA_OWNER (92, derived), DEFAULT_CHARACTER_SET_CATALOG (104, "
     "derived), "
     "DEFAULT_CHARACTER_SET_SCHEMA (105, derived), DEFAULT_CHARACTER_SET_NAME (106, derived)"},
    {DSI_FUNCTIONS_METADATA, false,
     "FUNCTION_CAT (0), FUNCTION_SCHEM (1), FUNCTION_NAME (5), REMARKS (4), PROCEDURE_TYPE (9), "
     "SPECIFIC_NAME (73)"},
    {DSI_FUNCTION_COLUMNS_METADATA, false,
     "FUNCTION_CAT (0), FUNCTION_SCHEM (1), FUNCTION_NAME (5), COLUMN_NAME (10), COLUMN_TYPE (28), "
     "DATA_TYPE (15), PRECISION (17), BUFFER_LENGTH/LENGTH (18), SCALE (19), RADIX (20), NULLABLE (21), "
     "REMARKS (4), CHAR_OCTET_LENGTH (25), ORDINAL_POSITION (26), IS_NULLABLE (27), SPECIFIC_NAME (73), "
     "USER_DATA_TYPE (72)"},
    {DSI_PSEUDO_COLUMNS_METADATA, false,
     "TABLE_CAT/TABLE_QUALIFIER (0), TABLE_SCHEM/TABLE_OWNER (1), TABLE_NAME (2), COLUMN_NAME (10), "
     "DATA_TYPE (15), COLUMN_SIZE/PRECISION (17), DECIMAL_DIGITS/SCALE (19), NUM_PREC_RADIX/RADIX (20), "
     "COLUMN_USAGE (111), REMARKS (4), CHAR_OCTET_LENGTH (25), IS_NULLABLE (27)"},
    {DSI_ATTRIBUTES_METADATA, false,
     "TYPE_CAT (113), TYPE_SCHEM (114), TYPE_NAME (115), ATTR_NAME (122), DATA_TYPE (119), "
     "ATTR_TYPE_NAME (123), ATTR_SIZE (124), DECIMAL_DIGITS/SCALE (19), NUM_PREC_RADIX/RADIX (20), "
     "NULLABLE (21), REMARKS (4), ATTR_DEF (125), SQL_DATA_TYPE (23), SQL_DATETIME_SUB (24), "
     "CHAR_OCTET_LENGTH (25), ORDINAL_POSITION (26), IS_NULLABLE (27), SCOPE_CATALOG (126), "
     "SCOPE_SCHEMA (127), SCOPE_TABLE (128), SOURCE_DATA_TYPE (129)"},
    {DSI_SUPERTABLES_METADATA, false,
     "TABLE_CAT/TABLE_QUALIFIER (0), TABLE_SCHEM/TABLE_OWNER (1), TABLE_NAME (2), SUPERTABLE_NAME (112)"},
    {DSI_SUPERTYPES_METADATA, false,
     "TYPE_CAT (113), TYPE_SCHEM (114), TYPE_NAME (115), SUPERTYPE_CAT (116), SUPERTYPE_SCHEM (117), "
     "SUPERTYPE_NAME (118)"},
    {DSI_UDTS_METADATA, false,
     "TYPE_CAT (113), TYPE_SCHEM (114), TYPE_NAME (115), CLASS_NAME (120), DATA_TYPE (119), REMARKS (4), "
     "BASE_TYPE (121)"},
};

struct ExpectedColumn
{
    std::string m_name;
    std::string m_odbc2Name;
    std::int32_t m_tag;
    bool m_isDerived;
};

std::vector<ExpectedColumn> Parse(const char* in_columns)
{
    static const std::regex entry(R"(([A-Z_ ]+?)(?:/([A-Z_]+))? \((\d+)(, derived)?\)(?:, |$))");
    std::vector<ExpectedColumn> columns;
    const std::string text(in_columns);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it)
    {
        const std::smatch& m = *it;
        columns.push_back({m[1], m[2].matched ? m[2].str() : m[1].str(), std::stoi(m[3]), m[4].matched});
    }
    return columns;
}

class OutputColumnFactoryTest : public CatalogTest::CatalogTestBase
{
  protected:
    OutputColumnFactoryTest()
    {
        const std::pair<std::int32_t, std::uint16_t> lengths[] = {
            {DSI_CONN_MAX_CATALOG_NAME_LEN, CAT}, {DSI_CONN_MAX_SCHEMA_NAME_LEN, SCH},
            {DSI_CONN_MAX_TABLE_NAME_LEN, TBL},   {DSI_CONN_MAX_COLUMN_NAME_LEN, COL},
            {DSI_CONN_MAX_USER_NAME_LEN, USR},    {DSI_CONN_MAX_PROCEDURE_NAME_LEN, PRC},
            {DSI_CONN_MAX_IDENTIFIER_LEN, IDN}};
        for (const auto& [key, length] : lengths)
            SetMaxLength(key, length);
    }

    void SetMaxLength(std::int32_t in_key, std::uint16_t in_length)
    {
        m_connection.SetProperty(in_key,
                                 AutoPtr<AttributeData>(AttributeData::MakeNewUInt16AttrData(in_length)));
    }

    DSIOutputMetadataColumns Columns(DSIMetadataTableID in_tableId, bool in_isOLEDB, bool in_isODBC3,
                                     DSIMetadataSource* in_source = nullptr)
    {
        DSIOutputMetadataColumns columns;
        DSIOutputMetadataColumnFactory::PopulateDSIOutputMetadataColumnList(
            &m_statement, in_tableId, in_isOLEDB, in_isODBC3, columns, m_helper, in_source);
        return columns;
    }

    static std::vector<std::string> Names(const DSIOutputMetadataColumns& in_columns)
    {
        std::vector<std::string> names;
        for (const auto& column : in_columns)
            names.push_back(column->GetName().GetAsUTF8());
        return names;
    }

    DSIDataEngine::CatalogFunctionHelper m_helper{&m_connection};
};

TEST_F(OutputColumnFactoryTest, EveryCatalogResultHasItsColumnsInEveryNaming)
{
    for (const LayoutRow& layout : LAYOUTS)
    {
        const std::vector<ExpectedColumn> expected = Parse(layout.m_columns);
        for (const bool isODBC3 : {true, false})
        {
            const std::string where = "table " + std::to_string(layout.m_tableId) +
                                      (layout.m_isOLEDB ? " OLE DB" : "") + (isODBC3 ? " ODBC 3" : " ODBC 2");
            if (layout.m_isOLEDB && !isODBC3)
                continue;
            const DSIOutputMetadataColumns columns = Columns(layout.m_tableId, layout.m_isOLEDB, isODBC3);
            ASSERT_EQ(expected.size(), columns.size()) << where;
            for (std::size_t index = 0; index < columns.size(); ++index)
            {
                const ExpectedColumn& want = expected[index];
                DSIOutputMetadataColumn& column = *columns[index];
                const TagRow& tag = TagTable().at(want.m_tag);
                const std::string at = where + " column " + std::to_string(index + 1) + " " + want.m_name;
                EXPECT_EQ(isODBC3 ? want.m_name : want.m_odbc2Name, column.GetName().GetAsUTF8()) << at;
                EXPECT_EQ(column.GetName(), column.GetLabel()) << at;
                EXPECT_FALSE(column.IsUnnamed()) << at;
                EXPECT_EQ(want.m_isDerived ? DSI_OUTPUT_COLUMN_DERIVED : DSI_OUTPUT_COLUMN_FROM_SOURCE,
                          column.GetColumnKind())
                    << at;
                const std::int32_t readUnder = (119 == want.m_tag)   ? 15
                                               : (124 == want.m_tag) ? 17
                                                                     : want.m_tag;
                EXPECT_EQ(readUnder, column.GetColumnTag()) << at;
                EXPECT_EQ(tag.m_type, column.GetTypeMetadata()->GetSqlType()) << at;
                // Non-numeric types are unsigned whatever the mark.
                if ((I == tag.m_type) || (S == tag.m_type))
                {
                    EXPECT_EQ(tag.m_isUnsigned, column.GetTypeMetadata()->IsUnsigned()) << at;
                }
                const bool isNullable =
                    ('Y' == tag.m_nullable) ||
                    (('T' == tag.m_nullable) && (DSI_TABLES_METADATA == layout.m_tableId));
                EXPECT_EQ(isNullable ? DSI_NULLABLE : DSI_NO_NULLS, column.GetNullable()) << at;
                EXPECT_EQ(tag.m_length, column.GetColumnMetadata()->m_columnLength) << at;
                if ((W == tag.m_type) || (WC == tag.m_type))
                {
                    EXPECT_EQ(tag.m_length, column.GetTypeMetadata()->GetLengthOrIntervalPrecision()) << at;
                }
                EXPECT_EQ(DSI_PRED_NONE, column.GetSearchable()) << at;
                EXPECT_EQ(DSI_READONLY, column.GetUpdatable()) << at;
                EXPECT_FALSE(column.IsAutoUnique() || column.IsCaseSensitive()) << at;
            }
        }
    }
}

TEST_F(OutputColumnFactoryTest, TheJDBCInterfaceRenamesTwoTypeInformationColumns)
{
    SetClientInterface(DSI_CLIENT_JDBC);
    const std::vector<std::string> names = Names(Columns(DSI_TYPE_INFO_METADATA, false, true));
    EXPECT_EQ("PRECISION", names[2]);
    EXPECT_EQ("AUTO_INCREMENT", names[11]);
    EXPECT_EQ("COLUMN_SIZE", Names(Columns(DSI_COLUMNS_METADATA, false, true))[6]);
}

TEST_F(OutputColumnFactoryTest, AMaximumNameLengthOfZeroReadsAs1024)
{
    for (const auto& [maximum, length] :
         std::vector<std::pair<std::uint16_t, std::uint16_t>>{{0, 1024}, {50, 50}})
    {
        SetMaxLength(DSI_CONN_MAX_CATALOG_NAME_LEN, maximum);
        const DSIOutputMetadataColumns columns = Columns(DSI_TABLES_METADATA, false, true);
        EXPECT_EQ(length, columns[0]->GetColumnMetadata()->m_columnLength);
        EXPECT_EQ(length, columns[0]->GetTypeMetadata()->GetLengthOrIntervalPrecision());
        EXPECT_EQ(length, m_helper.GetColumnSize(113, DSI_UDTS_METADATA));
    }
}

TEST_F(OutputColumnFactoryTest, UnknownTablesAndTagsAreRefused)
{
    for (const std::int32_t tableId : {22, -1})
    {
        DSIOutputMetadataColumns columns;
        const TestUtils::Thrown thrown = TestUtils::Capture(
            [&]
            {
                DSIOutputMetadataColumnFactory::PopulateDSIOutputMetadataColumnList(
                    &m_statement, static_cast<DSIMetadataTableID>(tableId), false, true, columns, m_helper,
                    nullptr);
            });
        EXPECT_EQ("InvalidMetadataTableID", thrown.key);
        EXPECT_EQ(std::vector<std::string>{std::to_string(tableId)}, thrown.params);
        EXPECT_TRUE(columns.empty());
    }
    for (const std::int32_t tag : {51, 52, 67, 70, 74, 130, -1})
    {
        const TestUtils::Thrown thrown = TestUtils::Capture(
            [&]
            {
                DSIOutputMetadataColumnFactory::CreateDSIMetadataColumn(&m_statement, DSI_TABLES_METADATA,
                                                                        tag, DSI_OUTPUT_COLUMN_FROM_SOURCE,
                                                                        m_helper, false, false, true);
            });
        EXPECT_EQ("InvalidColumnTag", thrown.key) << tag;
        EXPECT_EQ(std::vector<std::string>{std::to_string(tag)}, thrown.params);
    }
}

// Replaces the metadata of the TABLE_TYPE and REMARKS columns.
class ReplacingSource : public DSIEmptyMetadataSource
{
  public:
    explicit ReplacingSource(Support::SqlTypeMetadataFactory* in_factory)
        : DSIEmptyMetadataSource(DSIMetadataRestrictions()), m_factory(in_factory)
    {
    }

    void GetReplacementMetadata(DSIReplacementTypeMetadata& io_typeMetadata,
                                DSIReplacementColumnMetadata& io_columnMetadata) override
    {
        AutoPtr<DSIColumnMetadata> record(new DSIColumnMetadata());
        record->m_name = velmo_wstring(u"KIND");
        io_columnMetadata[3] = std::move(record);
        io_typeMetadata[4] = m_factory->CreateNewSqlTypeMetadata(SQL_WLONGVARCHAR, false);
        // A tag the result does not have is simply dropped.
        io_typeMetadata[99] = m_factory->CreateNewSqlTypeMetadata(SQL_INTEGER, false);
    }

    Support::SqlTypeMetadataFactory* m_factory;
};

TEST_F(OutputColumnFactoryTest, AMetadataSourceMayReplaceColumnMetadata)
{
    DSIEmptyMetadataSource plain{DSIMetadataRestrictions()};
    const std::vector<std::string> standard = Names(Columns(DSI_TABLES_METADATA, false, true, &plain));
    EXPECT_EQ((std::vector<std::string>{"TABLE_CAT", "TABLE_SCHEM", "TABLE_NAME", "TABLE_TYPE", "REMARKS"}),
              standard);

    ReplacingSource source(m_connection.GetTypeMetadataFactory());
    const DSIOutputMetadataColumns columns = Columns(DSI_TABLES_METADATA, false, true, &source);
    EXPECT_EQ("KIND", columns[3]->GetName().GetAsUTF8());
    EXPECT_EQ(SQL_WVARCHAR, columns[3]->GetTypeMetadata()->GetSqlType());
    EXPECT_EQ("REMARKS", columns[4]->GetName().GetAsUTF8());
    EXPECT_EQ(SQL_WLONGVARCHAR, columns[4]->GetTypeMetadata()->GetSqlType());
    EXPECT_EQ(SQL_WVARCHAR, columns[2]->GetTypeMetadata()->GetSqlType());
}
} // namespace
} // namespace Velmo::DSI::OutputColumnFactoryTestFile
