#include "Support/Exceptions/SQLState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <set>
#include <string>

namespace SQLStateTestFile
{
using namespace Velmo::Support;

TEST(SQLStateTest, NamedDiagStatesMapToTheirSqlStates)
{
    const std::vector<std::pair<DiagState, const char*>> cases = {
        {DIAG_GENERAL_WARNING, "01000"},
        {DIAG_STR_RIGHT_TRUNC_WARNING, "01004"},
        {DIAG_FRACTIONAL_TRUNC, "01S07"},
        {DIAG_INVALID_KEYWORD, "01S09"},
        {DIAG_WRONG_NUM_PARAMS, "07001"},
        {DIAG_WRONG_COUNT_FIELD, "07002"},
        {DIAG_PREPD_STMT_NOT_CURSOR_SPEC, "07005"},
        {DIAG_RESTRICTED_DATA_TYPE_ATTR_VIOLATION, "07006"},
        {DIAG_INVALID_DSCPTR_INDEX, "07009"},
        {DIAG_INVALID_DFLT_PARAM, "07S01"},
        {DIAG_STR_RIGHT_TRUNC_ERR, "22001"},
        {DIAG_NUMERIC_VAL_OUT_OF_RANGE, "22003"},
        {DIAG_INVALID_DATETIME_FORMAT, "22007"},
        {DIAG_DATETIME_FIELD_OVERFLOW, "22008"},
        {DIAG_INTERVAL_FIELD_OVERFLOW, "22015"},
        {DIAG_INVALID_CHAR_VAL_FOR_CAST, "22018"},
        {DIAG_INVALID_ESC_CHAR, "22019"},
        {DIAG_INVALID_ESC_SQNCE, "22025"},
        {DIAG_INVALID_CURSOR_STATE, "24000"},
        {DIAG_INVALID_CURSOR_NAME, "34000"},
        {DIAG_DUPLICATE_CURSOR_NAME, "3C000"},
        {DIAG_GENERAL_ERROR, "HY000"},
        {DIAG_MEM_ALLOC_ERR, "HY001"},
        {DIAG_INVALID_APP_BUFFER_TYPE, "HY003"},
        {DIAG_INVALID_SQL_DATA_TYPE, "HY004"},
        {DIAG_STMT_NOT_PREPARED, "HY007"},
        {DIAG_INVALID_NULL_PTR, "HY009"},
        {DIAG_FUNC_SQNCE_ERR, "HY010"},
        {DIAG_INVALID_TRANSACTION_OPCODE, "HY012"},
        {DIAG_MEM_MGMT_ERR, "HY013"},
        {DIAG_CANT_MODIFY_ROW_DSCPTR, "HY016"},
        {DIAG_NON_CHAR_NON_BINARY_SENT_IN_PIECES, "HY019"},
        {DIAG_NULL_CONCAT, "HY020"},
        {DIAG_INCONSISTENT_DSCPTR_INFO, "HY021"},
        {DIAG_INVALID_ATTR_VAL, "HY024"},
        {DIAG_INVALID_STR_OR_BUFFER_LENGTH, "HY090"},
        {DIAG_INVALID_DSCPTR_FIELD_IDENT, "HY091"},
        {DIAG_INVALID_ATTR_OPT_IDENT, "HY092"},
        {DIAG_INVALID_PRECISION_OR_SCALE, "HY104"},
        {DIAG_INVALID_PARAM_TYPE, "HY105"},
        {DIAG_INVALID_CURSOR_POS, "HY109"},
        {DIAG_OPTL_FEAT_NOT_IMPLD, "HYC00"},
        {DIAG_UNABLE_TO_LOAD_TRANSLATION_LIB, "IM009"},
    };
    for (const auto& [state, text] : cases)
    {
        const SQLState s(state);
        EXPECT_TRUE(s.IsSet());
        EXPECT_STREQ(text, s.GetState()) << "DiagState " << static_cast<int>(state);
    }
}

TEST(SQLStateTest, TableShape)
{
    std::set<std::string> seen;
    for (std::size_t i = 0; i < SQL_STATE_TABLE.size(); ++i)
    {
        const std::string text = SQL_STATE_TABLE[i];
        EXPECT_EQ(5u, text.size());
        EXPECT_EQ(i <= LAST_WARNING, text.rfind("01", 0) == 0) << text;
        EXPECT_TRUE(seen.insert(text).second) << "duplicate " << text;
    }
    EXPECT_EQ(107u, SQL_STATE_TABLE.size());
    EXPECT_EQ(14, LAST_WARNING);
    EXPECT_EQ(15, FIRST_ERROR);
    EXPECT_EQ(106, LAST_ERROR);
}

// Every DiagState in index order: a swapped or shifted entry would report the wrong SQLSTATE for a whole
// range of diagnostics.
TEST(SQLStateTest, EveryDiagStateHasItsOdbc3State)
{
    const char* const expected[] = {
        "01000", "01001", "01002", "01003", "01004", "01006", "01007", "01S00", "01S01", "01S02", "01S05",
        "01S06", "01S07", "01S08", "01S09", "07001", "07002", "07005", "07006", "07009", "07S01", "08001",
        "08002", "08003", "08004", "08007", "08S01", "21000", "21S01", "21S02", "22001", "22002", "22003",
        "22007", "22008", "22012", "22015", "22018", "22019", "22025", "22026", "23000", "24000", "25000",
        "25S01", "25S02", "25S03", "28000", "34000", "3C000", "3D000", "3F000", "40001", "40002", "40003",
        "42000", "42S01", "42S02", "42S11", "42S12", "42S21", "42S22", "44000", "HY000", "HY001", "HY003",
        "HY004", "HY007", "HY008", "HY009", "HY010", "HY011", "HY012", "HY013", "HY014", "HY015", "HY016",
        "HY017", "HY018", "HY019", "HY020", "HY021", "HY024", "HY090", "HY091", "HY092", "HY095", "HY096",
        "HY097", "HY098", "HY099", "HY100", "HY101", "HY103", "HY104", "HY105", "HY106", "HY107", "HY109",
        "HY110", "HY111", "HYC00", "HYT00", "HYT01", "IM007", "IM008", "IM009"};
    ASSERT_EQ(std::size(expected), static_cast<std::size_t>(LAST_ERROR) + 1);
    for (std::size_t i = 0; i < std::size(expected); ++i)
    {
        EXPECT_STREQ(expected[i], SQLState(static_cast<DiagState>(i)).GetState()) << "DiagState " << i;
    }
}

TEST(SQLStateTest, FromTextAndUnset)
{
    const SQLState unset;
    EXPECT_FALSE(unset.IsSet());
    EXPECT_STREQ("", unset.GetState());

    const SQLState s("42S02 and more");
    EXPECT_TRUE(s.IsSet());
    EXPECT_STREQ("42S02", s.GetState());
    const char expected[] = "42S02";
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(expected[i], s[i]);
    EXPECT_TRUE(SQLState("HY000") == SQLState(DIAG_GENERAL_ERROR));

    // A short text is not read past its end.
    const SQLState shortState("42");
    EXPECT_TRUE(shortState.IsSet());
    EXPECT_STREQ("42", shortState.GetState());
    EXPECT_FALSE(SQLState("").IsSet());
}

TEST(SQLStateDeathTest, InvalidUse)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH((void)SQLState(static_cast<DiagState>(107)),
                 "Assertion Failed: .*FIRST_WARNING <= in_diagState");
    EXPECT_DEATH((void)SQLState(DIAG_INVALID), "Assertion Failed");
    EXPECT_DEATH((void)SQLState(static_cast<const char*>(nullptr)), "Assertion Failed: in_sqlState");
    const SQLState unset;
    EXPECT_DEATH((void)unset[0], "Assertion Failed: IsSet\\(\\)");
    const SQLState s("HY000");
    EXPECT_DEATH((void)s[5], "Assertion Failed: in_index < 5");
}
} // namespace SQLStateTestFile
