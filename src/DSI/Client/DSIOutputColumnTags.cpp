#include "DSI/Client/DSIOutputColumnTags.h"

#include "DSI/DSIConnProperties.h"
#include "DSI/DSIException.h"
#include "Support/NumberConverter.h"

#include <sqlext.h>

#include <algorithm>
#include <iterator>

namespace Velmo::DSI
{
namespace
{
constexpr DSITagNullability NO = DSI_TAG_NO_NULLS;
constexpr DSITagNullability YES = DSI_TAG_NULLABLE;

constexpr std::int32_t CAT = DSI_CONN_MAX_CATALOG_NAME_LEN;
constexpr std::int32_t SCH = DSI_CONN_MAX_SCHEMA_NAME_LEN;
constexpr std::int32_t TBL = DSI_CONN_MAX_TABLE_NAME_LEN;
constexpr std::int32_t COL = DSI_CONN_MAX_COLUMN_NAME_LEN;
constexpr std::int32_t USR = DSI_CONN_MAX_USER_NAME_LEN;
constexpr std::int32_t PRC = DSI_CONN_MAX_PROCEDURE_NAME_LEN;
constexpr std::int32_t IDN = DSI_CONN_MAX_IDENTIFIER_LEN;

// A wide character column whose length is a connection property, or a constant.
constexpr DSIOutputColumnTagInfo Wide(std::int32_t in_tag, const char16_t* in_name,
                                      DSITagNullability in_nullable, std::int32_t in_lengthProperty,
                                      std::int16_t in_sqlType = SQL_WVARCHAR)
{
    return {in_tag, in_name, in_sqlType, false, in_nullable, in_lengthProperty, 0, in_tag};
}

constexpr DSIOutputColumnTagInfo Wide(std::int32_t in_tag, const char16_t* in_name,
                                      DSITagNullability in_nullable, std::uint16_t in_length,
                                      std::int16_t in_sqlType = SQL_WVARCHAR)
{
    return {in_tag, in_name, in_sqlType, false, in_nullable, 0, in_length, in_tag};
}

// Any other column; the length is kept only where a column has one.
constexpr DSIOutputColumnTagInfo Fixed(std::int32_t in_tag, const char16_t* in_name, std::int16_t in_sqlType,
                                       DSITagNullability in_nullable, bool in_isUnsigned = false,
                                       std::int32_t in_sourceTag = -1, std::uint16_t in_length = 0)
{
    return {in_tag,      in_name, in_sqlType, in_isUnsigned,
            in_nullable, 0,       in_length,  (in_sourceTag < 0) ? in_tag : in_sourceTag};
}

constexpr bool UNSIGNED = true;
constexpr std::uint16_t L1 = 1, L3 = 3, L32 = 32, L128 = 128, L254 = 254, L4000 = 4000;

// Sorted by tag.
constexpr DSIOutputColumnTagInfo TAGS[] = {
    Wide(0, u"TABLE_CAT", YES, CAT),
    Wide(1, u"TABLE_SCHEM", YES, SCH),
    Wide(2, u"TABLE_NAME", DSI_TAG_NULLABLE_IN_TABLES, TBL),
    Wide(3, u"TABLE_TYPE", YES, L32),
    Wide(4, u"REMARKS", YES, L254),
    Wide(5, u"PROCEDURE_NAME", NO, PRC),
    Fixed(6, u"NUM_INPUT_PARAMS", SQL_INTEGER, YES),
    Fixed(7, u"NUM_OUTPUT_PARAMS", SQL_INTEGER, YES),
    Fixed(8, u"NUM_RESULT_SETS", SQL_INTEGER, YES),
    Fixed(9, u"PROCEDURE_TYPE", SQL_SMALLINT, YES),
    Wide(10, u"COLUMN_NAME", NO, COL),
    Wide(11, u"GRANTOR", YES, USR),
    Wide(12, u"GRANTEE", NO, USR),
    Wide(13, u"PRIVILEGE", NO, L32),
    Wide(14, u"IS_GRANTABLE", YES, L3),
    Fixed(15, u"DATA_TYPE", SQL_SMALLINT, NO),
    Wide(16, u"TYPE_NAME", NO, L128),
    Fixed(17, u"COLUMN_SIZE", SQL_INTEGER, YES),
    Fixed(18, u"BUFFER_LENGTH", SQL_INTEGER, YES),
    Fixed(19, u"DECIMAL_DIGITS", SQL_SMALLINT, YES),
    Fixed(20, u"NUM_PREC_RADIX", SQL_INTEGER, YES),
    Fixed(21, u"NULLABLE", SQL_SMALLINT, NO),
    Wide(22, u"COLUMN_DEF", YES, L4000),
    Fixed(23, u"SQL_DATA_TYPE", SQL_SMALLINT, NO),
    Fixed(24, u"SQL_DATETIME_SUB", SQL_SMALLINT, YES),
    Fixed(25, u"CHAR_OCTET_LENGTH", SQL_INTEGER, YES),
    Fixed(26, u"ORDINAL_POSITION", SQL_INTEGER, NO),
    Wide(27, u"IS_NULLABLE", YES, L254),
    Fixed(28, u"COLUMN_TYPE", SQL_SMALLINT, NO),
    Wide(29, u"TABLE_CAT", YES, CAT),
    Wide(30, u"TABLE_SCHEM", YES, SCH),
    Wide(31, u"TABLE_NAME", NO, TBL),
    Wide(32, u"COLUMN_NAME", NO, COL),
    Wide(33, u"PK_NAME", YES, COL),
    Wide(34, u"FKTABLE_CAT", YES, CAT),
    Wide(35, u"FKTABLE_SCHEM", YES, SCH),
    Wide(36, u"FKTABLE_NAME", NO, TBL),
    Wide(37, u"FKCOLUMN_NAME", NO, COL),
    Fixed(38, u"KEY_SEQ", SQL_SMALLINT, NO),
    Fixed(39, u"UPDATE_RULE", SQL_SMALLINT, YES),
    Fixed(40, u"DELETE_RULE", SQL_SMALLINT, YES),
    Wide(41, u"FK_NAME", YES, COL),
    Fixed(42, u"DEFERRABILITY", SQL_SMALLINT, YES),
    Fixed(43, u"NON_UNIQUE", SQL_SMALLINT, YES),
    Wide(44, u"INDEX_QUALIFIER", YES, IDN),
    Wide(45, u"INDEX_NAME", YES, COL),
    Fixed(46, u"TYPE", SQL_SMALLINT, NO),
    Wide(47, u"ASC_OR_DESC", YES, L1, SQL_WCHAR),
    Fixed(48, u"CARDINALITY", SQL_INTEGER, YES),
    Fixed(49, u"PAGES", SQL_INTEGER, YES),
    Wide(50, u"FILTER_CONDITION", YES, COL),
    Wide(53, u"LITERAL_PREFIX", YES, L32),
    Wide(54, u"LITERAL_SUFFIX", YES, L32),
    Wide(55, u"CREATE_PARAMS", YES, L32),
    Fixed(56, u"CASE_SENSITIVE", SQL_SMALLINT, NO),
    Fixed(57, u"SEARCHABLE", SQL_SMALLINT, NO),
    Fixed(58, u"UNSIGNED_ATTRIBUTE", SQL_SMALLINT, YES),
    Fixed(59, u"FIXED_PREC_SCALE", SQL_SMALLINT, NO),
    Fixed(60, u"AUTO_UNIQUE_VALUE", SQL_SMALLINT, YES),
    Wide(61, u"LOCAL_TYPE_NAME", YES, L128),
    Fixed(62, u"MINIMUM_SCALE", SQL_SMALLINT, YES),
    Fixed(63, u"MAXIMUM_SCALE", SQL_SMALLINT, YES),
    Fixed(64, u"INTERVAL_PRECISION", SQL_SMALLINT, YES),
    Fixed(65, u"SCOPE", SQL_SMALLINT, YES),
    Fixed(66, u"PSEUDO_COLUMN", SQL_SMALLINT, YES),
    Fixed(71, u"IS RESULT SET COLUMN", SQL_SMALLINT, NO, UNSIGNED),
    Fixed(72, u"USER_DATA_TYPE", SQL_SMALLINT, NO, UNSIGNED),
    Wide(73, u"SPECIFIC_NAME", YES, PRC),
    Fixed(75, u"DATE_CREATED", SQL_TYPE_TIMESTAMP, YES),
    Fixed(76, u"DATE_MODIFIED", SQL_TYPE_TIMESTAMP, YES),
    Fixed(77, u"COLUMN_HASDEFAULT", SQL_BIT, NO),
    Fixed(78, u"COLUMN_FLAGS", SQL_INTEGER, NO, UNSIGNED),
    Fixed(79, u"NUMERIC_PRECISION", SQL_INTEGER, YES),
    Fixed(80, u"NUMERIC_SCALE", SQL_SMALLINT, YES),
    Fixed(81, u"DATETIME_PRECISION", SQL_INTEGER, YES, UNSIGNED),
    Wide(82, u"CHARACTER_SET_CATALOG", YES, CAT),
    Wide(83, u"CHARACTER_SET_SCHEMA", YES, SCH),
    Wide(84, u"COLLATION_CATALOG", YES, CAT),
    Wide(85, u"COLLATION_SCHEMA", YES, SCH),
    Wide(86, u"COLLATION_NAME", YES, L128),
    Wide(87, u"DOMAIN_CATALOG", YES, CAT),
    Wide(88, u"DOMAIN_SCHEMA", YES, SCH),
    Wide(89, u"DOMAIN_NAME", YES, L128),
    Wide(90, u"CHARACTER_SET_NAME", YES, L128),
    Wide(91, u"PROCEDURE_DEFINITION", NO, L4000),
    Wide(92, u"SCHEMA_OWNER", NO, USR),
    Fixed(93, u"IS_LONG", SQL_BIT, NO),
    Fixed(94, u"BEST_MATCH", SQL_BIT, NO),
    Fixed(95, u"IS_FIXEDLENGTH", SQL_BIT, NO),
    Fixed(96, u"PK_COLUMN_GUID", SQL_GUID, NO),
    Fixed(97, u"FK_COLUMN_GUID", SQL_GUID, NO),
    Fixed(98, u"TABLE_GUID", SQL_GUID, NO),
    Fixed(99, u"TYPE_GUID", SQL_GUID, NO),
    Fixed(100, u"COLUMN_PROPID", SQL_INTEGER, NO, UNSIGNED),
    Fixed(101, u"ROWSET_NUMBER", SQL_INTEGER, NO, UNSIGNED),
    Wide(102, u"TYPELIB", NO, L128, SQL_WCHAR),
    Wide(103, u"VERSION", NO, L128, SQL_WCHAR),
    Wide(104, u"DEFAULT_CHARACTER_SET_CATALOG", NO, CAT, SQL_WCHAR),
    Wide(105, u"DEFAULT_CHARACTER_SET_SCHEMA", NO, SCH, SQL_WCHAR),
    Wide(106, u"DEFAULT_CHARACTER_SET_NAME", NO, L128, SQL_WCHAR),
    Fixed(107, u"CHARACTER_MAXIMUM_LENGTH", SQL_INTEGER, YES, UNSIGNED, -1, L128),
    Fixed(108, u"PK_COLUMN_PROPID", SQL_INTEGER, NO, UNSIGNED),
    Fixed(109, u"FK_COLUMN_PROPID", SQL_INTEGER, NO, UNSIGNED),
    Fixed(110, u"IS_NULLABLE", SQL_BIT, YES, false, -1, L254),
    Wide(111, u"COLUMN_USAGE", NO, L254),
    Wide(112, u"SUPERTABLE_NAME", NO, TBL),
    Wide(113, u"TYPE_CAT", YES, CAT),
    Wide(114, u"TYPE_SCHEM", YES, SCH),
    Wide(115, u"TYPE_NAME", YES, L128),
    Wide(116, u"SUPERTYPE_CAT", YES, CAT),
    Wide(117, u"SUPERTYPE_SCHEM", YES, SCH),
    Wide(118, u"SUPERTYPE_NAME", YES, L128),
    Fixed(119, u"DATA_TYPE", SQL_INTEGER, NO, false, DSI_TAG_DATA_TYPE),
    Wide(120, u"CLASS_NAME", YES, L128),
    Fixed(121, u"BASE_TYPE", SQL_SMALLINT, NO, UNSIGNED),
    Wide(122, u"ATTR_NAME", YES, COL),
    Wide(123, u"ATTR_TYPE_NAME", YES, L128),
    Fixed(124, u"ATTR_SIZE", SQL_INTEGER, YES, false, DSI_TAG_COLUMN_SIZE),
    Wide(125, u"ATTR_DEF", YES, L4000),
    Wide(126, u"SCOPE_CATALOG", YES, CAT),
    Wide(127, u"SCOPE_SCHEMA", YES, SCH),
    Wide(128, u"SCOPE_TABLE", YES, TBL),
    Fixed(129, u"SOURCE_DATA_TYPE", SQL_SMALLINT, YES),
};

constexpr bool IsSortedByTag()
{
    for (std::size_t index = 1; index < std::size(TAGS); ++index)
    {
        if (TAGS[index - 1].m_tag >= TAGS[index].m_tag)
            return false;
    }
    return true;
}
static_assert(IsSortedByTag());
} // namespace

const DSIOutputColumnTagInfo* FindOutputColumnTag(std::int32_t in_tag)
{
    const auto found = std::lower_bound(std::begin(TAGS), std::end(TAGS), in_tag,
                                        [](const DSIOutputColumnTagInfo& in_info, std::int32_t in_wanted)
                                        { return in_info.m_tag < in_wanted; });
    return ((std::end(TAGS) != found) && (found->m_tag == in_tag)) ? found : nullptr;
}

const DSIOutputColumnTagInfo& GetOutputColumnTag(std::int32_t in_tag)
{
    const DSIOutputColumnTagInfo* info = FindOutputColumnTag(in_tag);
    if (nullptr == info)
    {
        ThrowGeneralError(velmo_wstring(u"InvalidColumnTag"),
                          {Support::NumberConverter::ConvertInt32ToWString(in_tag)});
    }
    return *info;
}

void ThrowInvalidMetadataTableID(std::int32_t in_tableId)
{
    ThrowGeneralError(velmo_wstring(u"InvalidMetadataTableID"),
                      {Support::NumberConverter::ConvertInt32ToWString(in_tableId)});
}
} // namespace Velmo::DSI
