#include "DSI/Client/DSIOutputMetadataColumnFactory.h"

#include "DSI/Client/DSICatalogSettings.h"
#include "DSI/Client/DSIColumnMetadata.h"
#include "DSI/Client/DSIMetadataSource.h"
#include "DSI/Client/DSIOutputColumnTags.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/DSIException.h"
#include "DSI/IConnection.h"
#include "DSI/IStatement.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

#include <sqlext.h>

#include <iterator>
#include <span>

namespace Velmo::DSI
{
namespace
{
constexpr OutputColumnEntry S(std::int32_t in_tag)
{
    return {in_tag, DSI_OUTPUT_COLUMN_FROM_SOURCE};
}

constexpr OutputColumnEntry D(std::int32_t in_tag)
{
    return {in_tag, DSI_OUTPUT_COLUMN_DERIVED};
}

// The column lists, in result order: the ODBC list of each table id and, where it differs, the OLE DB list.
constexpr OutputColumnEntry TABLES[] = {S(0), S(1), S(2), S(3), S(4)};
constexpr OutputColumnEntry TABLES_OLEDB[] = {S(0), S(1), S(2), S(3), D(98), S(4), D(100), D(75), D(76)};
constexpr OutputColumnEntry CATALOGS[] = {S(0), D(1), D(2), D(3), D(4)};
constexpr OutputColumnEntry CATALOGS_OLEDB[] = {S(0), S(4)};
constexpr OutputColumnEntry SCHEMAS[] = {D(0), S(1), D(2), D(3), D(4)};
constexpr OutputColumnEntry SCHEMAS_OLEDB[] = {D(0), S(1), D(92), D(104), D(105), D(106)};
constexpr OutputColumnEntry TABLE_TYPES[] = {D(0), D(1), D(2), S(3), D(4)};
constexpr OutputColumnEntry TABLE_PRIVILEGES[] = {S(0), S(1), S(2), S(11), S(12), S(13), S(14)};
constexpr OutputColumnEntry TABLE_PRIVILEGES_OLEDB[] = {S(11), S(12), S(0), S(1), S(2), S(13), S(14)};
constexpr OutputColumnEntry COLUMNS[] = {S(0),  S(1), S(2),  S(10), S(15), S(16), S(17), S(18), S(19), S(20),
                                         S(21), S(4), S(22), S(23), S(24), S(25), S(26), S(27), S(72)};
constexpr OutputColumnEntry COLUMNS_OLEDB[] = {
    S(0),  S(1),  S(2),  S(10), D(98), D(100), S(26), D(77), S(22), D(78), S(27), S(15), D(99), D(107), S(25),
    D(79), D(80), D(81), D(82), D(83), D(90),  D(84), D(85), D(86), D(87), D(88), D(89), S(4),  S(58)};
constexpr OutputColumnEntry COLUMN_PRIVILEGES[] = {S(0), S(1), S(2), S(10), S(11), S(12), S(13), S(14)};
constexpr OutputColumnEntry COLUMN_PRIVILEGES_OLEDB[] = {S(11), S(12), S(0),   S(1),  S(2),
                                                         S(10), D(98), D(100), S(13), S(14)};
constexpr OutputColumnEntry FOREIGN_KEYS[] = {S(29), S(30), S(31), S(32), S(34), S(35), S(36),
                                              S(37), S(38), S(39), S(40), S(41), S(33), S(42)};
constexpr OutputColumnEntry FOREIGN_KEYS_OLEDB[] = {S(29), S(30), S(31), S(32), D(96), D(108),
                                                    S(34), S(35), S(36), S(37), D(97), D(109),
                                                    S(38), S(39), S(40), S(33), S(41), S(42)};
constexpr OutputColumnEntry PRIMARY_KEYS[] = {S(29), S(30), S(31), S(32), S(38), S(33)};
constexpr OutputColumnEntry PRIMARY_KEYS_OLEDB[] = {S(29), S(30), S(31), S(32), D(98), D(100), S(38), S(33)};
constexpr OutputColumnEntry SPECIAL_COLUMNS[] = {S(65), S(10), S(15), S(16), S(17), S(18), S(19), S(66)};
constexpr OutputColumnEntry STATISTICS[] = {S(0),  S(1),  S(2),  S(43), S(44), S(45), S(46),
                                            S(26), S(10), S(47), S(48), S(49), S(50)};
constexpr OutputColumnEntry PROCEDURES[] = {S(0), S(1), S(5), S(6), S(7), S(8), S(4), S(9)};
constexpr OutputColumnEntry PROCEDURES_OLEDB[] = {S(0), S(1), S(5), S(9), D(91), S(4), D(75), D(76)};
constexpr OutputColumnEntry PROCEDURE_COLUMNS[] = {S(0),  S(1),  S(5),  S(10), S(28), S(15), S(16),
                                                   S(17), S(18), S(19), S(20), S(21), S(4),  S(22),
                                                   S(23), S(24), S(25), S(26), S(27), S(71), S(72)};
constexpr OutputColumnEntry PROCEDURE_COLUMNS_OLEDB[] = {S(0),   S(1),  S(5),   S(10), D(98), D(100),
                                                         D(101), S(26), S(110), S(15), D(99), D(107),
                                                         S(25),  D(79), D(80),  S(4),  S(58)};
constexpr OutputColumnEntry TYPE_INFO[] = {S(16), S(15), S(17), S(53), S(54), S(55), S(21),
                                           S(56), S(57), S(58), S(59), S(60), S(61), S(62),
                                           S(63), S(23), S(24), S(20), S(64), S(72)};
constexpr OutputColumnEntry TYPE_INFO_OLEDB[] = {S(16), S(15), S(17),  S(53),  S(54), S(55), S(21),
                                                 S(56), S(57), S(58),  S(59),  S(60), S(61), S(62),
                                                 S(63), D(98), D(102), D(103), S(93), S(94), S(95)};
constexpr OutputColumnEntry CATALOG_SCHEMAS[] = {S(0), S(1), D(2), D(3), D(4)};
constexpr OutputColumnEntry CATALOG_SCHEMAS_OLEDB[] = {S(0), S(1), D(92), D(104), D(105), D(106)};
constexpr OutputColumnEntry FUNCTIONS[] = {S(0), S(1), S(5), S(4), S(9), S(73)};
constexpr OutputColumnEntry FUNCTION_COLUMNS[] = {S(0),  S(1),  S(5),  S(10), S(28), S(15),
                                                  S(17), S(18), S(19), S(20), S(21), S(4),
                                                  S(25), S(26), S(27), S(73), S(72)};
constexpr OutputColumnEntry PSEUDO_COLUMNS[] = {S(0),  S(1),  S(2),   S(10), S(15), S(17),
                                                S(19), S(20), S(111), S(4),  S(25), S(27)};
constexpr OutputColumnEntry ATTRIBUTES[] = {S(113), S(114), S(115), S(122), S(119), S(123), S(124),
                                            S(19),  S(20),  S(21),  S(4),   S(125), S(23),  S(24),
                                            S(25),  S(26),  S(27),  S(126), S(127), S(128), S(129)};
constexpr OutputColumnEntry SUPERTABLES[] = {S(0), S(1), S(2), S(112)};
constexpr OutputColumnEntry SUPERTYPES[] = {S(113), S(114), S(115), S(116), S(117), S(118)};
constexpr OutputColumnEntry UDTS[] = {S(113), S(114), S(115), S(120), S(119), S(4), S(121)};

struct Layout
{
    std::span<const OutputColumnEntry> m_odbc;
    // Empty where the ODBC list serves every client interface.
    std::span<const OutputColumnEntry> m_oleDb;
};

// By table id, 0 to 21.
constexpr Layout LAYOUTS[] = {
    {TABLES, TABLES_OLEDB},
    {CATALOGS, CATALOGS_OLEDB},
    {SCHEMAS, SCHEMAS_OLEDB},
    {TABLE_TYPES, {}},
    {TABLE_PRIVILEGES, TABLE_PRIVILEGES_OLEDB},
    {COLUMNS, COLUMNS_OLEDB},
    {COLUMN_PRIVILEGES, COLUMN_PRIVILEGES_OLEDB},
    {FOREIGN_KEYS, FOREIGN_KEYS_OLEDB},
    {PRIMARY_KEYS, PRIMARY_KEYS_OLEDB},
    {SPECIAL_COLUMNS, {}},
    {STATISTICS, {}},
    {PROCEDURES, PROCEDURES_OLEDB},
    {PROCEDURE_COLUMNS, PROCEDURE_COLUMNS_OLEDB},
    {TYPE_INFO, TYPE_INFO_OLEDB},
    {CATALOG_SCHEMAS, CATALOG_SCHEMAS_OLEDB},
    {FUNCTIONS, {}},
    {FUNCTION_COLUMNS, {}},
    {PSEUDO_COLUMNS, {}},
    {ATTRIBUTES, {}},
    {SUPERTABLES, {}},
    {SUPERTYPES, {}},
    {UDTS, {}},
};
static_assert(std::size(LAYOUTS) == DSI_UDTS_METADATA + 1);

// When a naming rule applies, besides its tables.
enum Naming : std::uint8_t
{
    ANY,
    OLEDB,
    ODBC2,
    // Client interface 1.
    JDBC
};

// A tag's name in some results or under some naming. The first rule that fits the tag, the table and the
// naming wins; a tag without one has its name of the tag table.
struct NameRule
{
    std::int32_t m_tag;
    // Table ids as bits; 0 for every table.
    std::uint32_t m_tables;
    Naming m_naming;
    const char16_t* m_name;
};

template <class... TIds> constexpr std::uint32_t In(TIds... in_tableIds)
{
    return ((1u << in_tableIds) | ...);
}

constexpr std::uint32_t ALL = 0;
constexpr std::uint32_t PROCS = In(DSI_PROCEDURES_METADATA, DSI_PROCEDURE_COLUMNS_METADATA);
constexpr std::uint32_t FUNCS = In(DSI_FUNCTIONS_METADATA, DSI_FUNCTION_COLUMNS_METADATA);
constexpr std::uint32_t FKEYS = In(DSI_FOREIGN_KEYS_METADATA);
constexpr std::uint32_t FUNC_COLUMNS = In(DSI_FUNCTION_COLUMNS_METADATA);

// An OLE DB name comes before an ODBC 2 name of the same tag and tables, so it wins where both apply.
constexpr NameRule NAME_RULES[] = {
    {0, FUNCS, ANY, u"FUNCTION_CAT"},
    {0, PROCS, OLEDB, u"PROCEDURE_CATALOG"},
    {0, PROCS, ODBC2, u"PROCEDURE_QUALIFIER"},
    {0, PROCS, ANY, u"PROCEDURE_CAT"},
    {0, In(DSI_CATALOGONLY_METADATA, DSI_CATALOGSCHEMAONLY_METADATA), OLEDB, u"CATALOG_NAME"},
    {0, ALL, OLEDB, u"TABLE_CATALOG"},
    {0, ALL, ODBC2, u"TABLE_QUALIFIER"},
    {1, FUNCS, ANY, u"FUNCTION_SCHEM"},
    {1, PROCS, OLEDB, u"PROCEDURE_SCHEMA"},
    {1, PROCS, ODBC2, u"PROCEDURE_OWNER"},
    {1, PROCS, ANY, u"PROCEDURE_SCHEM"},
    {1, In(DSI_CATALOGSCHEMAONLY_METADATA), OLEDB, u"SCHEMA_NAME"},
    {1, ALL, OLEDB, u"TABLE_SCHEMA"},
    {1, ALL, ODBC2, u"TABLE_OWNER"},
    {4, ALL, OLEDB, u"DESCRIPTION"},
    {5, FUNCS, ANY, u"FUNCTION_NAME"},
    {13, ALL, OLEDB, u"PRIVILEGE_TYPE"},
    {17, ALL, ODBC2, u"PRECISION"},
    {17, FUNC_COLUMNS, ANY, u"PRECISION"},
    {17, In(DSI_TYPE_INFO_METADATA), JDBC, u"PRECISION"},
    {18, ALL, ODBC2, u"LENGTH"},
    {19, ALL, ODBC2, u"SCALE"},
    {19, FUNC_COLUMNS, ANY, u"SCALE"},
    {20, ALL, ODBC2, u"RADIX"},
    {20, FUNC_COLUMNS, ANY, u"RADIX"},
    {22, ALL, OLEDB, u"COLUMN_DEFAULT"},
    {25, ALL, OLEDB, u"CHARACTER_OCTET_LENGTH"},
    {26, In(DSI_STATISTICS_METADATA), ODBC2, u"SEQ_IN_INDEX"},
    {29, FKEYS, OLEDB, u"PK_TABLE_CATALOG"},
    {29, FKEYS, ODBC2, u"PKTABLE_QUALIFIER"},
    {29, FKEYS, ANY, u"PKTABLE_CAT"},
    {29, ALL, OLEDB, u"TABLE_CATALOG"},
    {29, ALL, ODBC2, u"TABLE_QUALIFIER"},
    {30, FKEYS, OLEDB, u"PK_TABLE_SCHEMA"},
    {30, FKEYS, ODBC2, u"PKTABLE_OWNER"},
    {30, FKEYS, ANY, u"PKTABLE_SCHEM"},
    {30, ALL, OLEDB, u"TABLE_SCHEMA"},
    {30, ALL, ODBC2, u"TABLE_OWNER"},
    {31, FKEYS, OLEDB, u"PK_TABLE_NAME"},
    {31, FKEYS, ANY, u"PKTABLE_NAME"},
    {32, FKEYS, OLEDB, u"PK_COLUMN_NAME"},
    {32, FKEYS, ANY, u"PKCOLUMN_NAME"},
    {34, ALL, OLEDB, u"FK_TABLE_CATALOG"},
    {34, ALL, ODBC2, u"FKTABLE_QUALIFIER"},
    {35, ALL, OLEDB, u"FK_TABLE_SCHEMA"},
    {35, ALL, ODBC2, u"FKTABLE_OWNER"},
    {36, ALL, OLEDB, u"FK_TABLE_NAME"},
    {37, ALL, OLEDB, u"FK_COLUMN_NAME"},
    {38, ALL, OLEDB, u"ORDINAL"},
    {47, ALL, ODBC2, u"COLLATION"},
    {59, ALL, ODBC2, u"MONEY"},
    {60, ALL, ODBC2, u"AUTO_INCREMENT"},
    {60, ALL, JDBC, u"AUTO_INCREMENT"},
    {100, In(DSI_TABLES_METADATA), ANY, u"TABLE_PROPID"},
};

const char16_t* ColumnName(const DSIOutputColumnTagInfo& in_info, DSIMetadataTableID in_tableId,
                           bool in_isOLEDB, bool in_isClientInterface1, bool in_isODBC3)
{
    const bool naming[] = {true, in_isOLEDB, !in_isODBC3, in_isClientInterface1};
    for (const NameRule& rule : NAME_RULES)
    {
        if ((rule.m_tag == in_info.m_tag) && naming[rule.m_naming] &&
            ((ALL == rule.m_tables) || (0 != (rule.m_tables & (1u << in_tableId)))))
        {
            return rule.m_name;
        }
    }
    return in_info.m_name;
}

AutoPtr<DSIColumnMetadata> MakeColumnMetadata(const velmo_wstring& in_name, DSINullable in_nullable,
                                              std::uint16_t in_length)
{
    AutoPtr<DSIColumnMetadata> metadata(new DSIColumnMetadata());
    metadata->m_name = in_name;
    metadata->m_label = in_name;
    metadata->m_nullable = in_nullable;
    metadata->m_searchable = DSI_PRED_NONE;
    metadata->m_updatable = DSI_READONLY;
    metadata->m_autoUnique = false;
    metadata->m_caseSensitive = false;
    metadata->m_unnamed = false;
    metadata->m_columnLength = in_length;
    return metadata;
}

} // namespace

const OutputColumnEntry* DSIOutputMetadataColumnFactory::GetOutputColumnTagList(DSIMetadataTableID in_tableId,
                                                                                bool in_isOLEDB,
                                                                                std::size_t& out_length)
{
    out_length = 0;
    if ((in_tableId < 0) || (in_tableId >= static_cast<std::int32_t>(std::size(LAYOUTS))))
        return nullptr;
    const Layout& layout = LAYOUTS[in_tableId];
    const std::span<const OutputColumnEntry> list =
        (in_isOLEDB && !layout.m_oleDb.empty()) ? layout.m_oleDb : layout.m_odbc;
    out_length = list.size();
    return list.data();
}

void DSIOutputMetadataColumnFactory::PopulateDSIOutputMetadataColumnList(
    IStatement* in_statement, DSIMetadataTableID in_tableId, bool in_isOLEDB, bool in_isODBC3,
    DSIOutputMetadataColumns& io_columns, DSIDataEngine::CatalogFunctionHelper& in_helper,
    DSIMetadataSource* in_source)
{
    std::size_t length = 0;
    const OutputColumnEntry* list = GetOutputColumnTagList(in_tableId, in_isOLEDB, length);
    if (nullptr == list)
        ThrowInvalidMetadataTableID(in_tableId);
    const bool isClientInterface1 =
        DSI_CLIENT_JDBC == ReadClientInterface(in_statement->GetParentConnection());
    for (const OutputColumnEntry& entry : std::span<const OutputColumnEntry>(list, length))
    {
        io_columns.push_back(CreateDSIMetadataColumn(in_statement, in_tableId, entry.m_tag, entry.m_kind,
                                                     in_helper, in_isOLEDB, isClientInterface1, in_isODBC3));
    }
    if (nullptr != in_source)
        ApplyCustomColumnMetadata(in_source, io_columns);
}

AutoPtr<DSIOutputMetadataColumn> DSIOutputMetadataColumnFactory::CreateDSIMetadataColumn(
    IStatement* in_statement, DSIMetadataTableID in_tableId, std::int32_t in_columnTag,
    DSIOutputColumnKind in_kind, DSIDataEngine::CatalogFunctionHelper& in_helper, bool in_isOLEDB,
    bool in_isClientInterface1, bool in_isODBC3)
{
    Support::SqlTypeMetadataFactory* factory = in_statement->GetParentConnection()->GetTypeMetadataFactory();
    const std::uint16_t length = in_helper.GetColumnSize(in_columnTag, in_tableId);
    const DSIOutputColumnTagInfo* info = &GetOutputColumnTag(in_columnTag);

    const velmo_wstring name(ColumnName(*info, in_tableId, in_isOLEDB, in_isClientInterface1, in_isODBC3));
    const bool isNullable =
        (DSI_TAG_NULLABLE == info->m_nullable) ||
        ((DSI_TAG_NULLABLE_IN_TABLES == info->m_nullable) && (DSI_TABLES_METADATA == in_tableId));
    const DSINullable nullable = isNullable ? DSI_NULLABLE : DSI_NO_NULLS;

    if ((SQL_WVARCHAR == info->m_sqlType) || (SQL_WCHAR == info->m_sqlType))
    {
        return CreateCharacterMetadataColumn(factory, in_columnTag, in_kind, length, name,
                                             in_helper.GetCollationFactory(in_columnTag, in_tableId),
                                             nullable, SQL_WVARCHAR == info->m_sqlType);
    }
    AutoPtr<DSIColumnMetadata> columnMetadata = MakeColumnMetadata(name, nullable, length);
    AutoPtr<Support::SqlTypeMetadata> metadata =
        factory->CreateNewSqlTypeMetadata(info->m_sqlType, info->m_isUnsigned);
    return AutoPtr<DSIOutputMetadataColumn>(new DSIOutputMetadataColumn(
        std::move(metadata), std::move(columnMetadata), info->m_sourceTag, in_kind));
}

AutoPtr<DSIOutputMetadataColumn> DSIOutputMetadataColumnFactory::CreateCharacterMetadataColumn(
    Support::SqlTypeMetadataFactory* in_factory, std::int32_t in_columnTag, DSIOutputColumnKind in_kind,
    std::uint16_t in_length, const velmo_wstring& in_name,
    Support::SharedPtr<ICollationFactory> in_collationFactory, DSINullable in_nullable, bool in_isVarying)
{
    AutoPtr<DSIColumnMetadata> columnMetadata = MakeColumnMetadata(in_name, in_nullable, in_length);
    columnMetadata->m_collationFactory = in_collationFactory;
    AutoPtr<Support::SqlTypeMetadata> metadata =
        in_factory->CreateNewSqlTypeMetadata(in_isVarying ? SQL_WVARCHAR : SQL_WCHAR, false);
    metadata->SetLengthOrIntervalPrecision(in_length);
    return AutoPtr<DSIOutputMetadataColumn>(
        new DSIOutputMetadataColumn(std::move(metadata), std::move(columnMetadata), in_columnTag, in_kind));
}

void DSIOutputMetadataColumnFactory::ApplyCustomColumnMetadata(DSIMetadataSource* in_source,
                                                               DSIOutputMetadataColumns& io_columns)
{
    DSIReplacementTypeMetadata typeMetadata;
    DSIReplacementColumnMetadata columnMetadata;
    in_source->GetReplacementMetadata(typeMetadata, columnMetadata);
    if (typeMetadata.empty() && columnMetadata.empty())
        return;
    for (auto& column : io_columns)
    {
        const auto tag = static_cast<std::uint16_t>(column->GetColumnTag());
        AutoPtr<Support::SqlTypeMetadata> type;
        AutoPtr<DSIColumnMetadata> record;
        if (auto found = typeMetadata.find(tag); typeMetadata.end() != found)
            type = std::move(found->second);
        if (auto found = columnMetadata.find(tag); columnMetadata.end() != found)
            record = std::move(found->second);
        column->ReplaceMetadata(std::move(type), std::move(record));
    }
}
} // namespace Velmo::DSI
