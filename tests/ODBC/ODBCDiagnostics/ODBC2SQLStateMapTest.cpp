#include "ODBC/ODBCDiagnostics/ODBC2SQLStateMap.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Velmo::ODBC::ODBC2SQLStateMapTestFile
{
namespace
{
using Support::SQLState;

std::string Map(const char* in_state)
{
    return ODBC2SQLStateMap::MapODBC3ToODBC2(SQLState(in_state)).GetState();
}

TEST(ODBC2SQLStateMapTest, EveryODBC3StateHasItsODBC2Form)
{
    const std::vector<std::pair<std::vector<const char*>, const char*>> changed = {
        {{"01001", "01003", "01007", "01S06", "01S07", "01S08", "01S09"}, "01000"},
        {{"07002", "07S01", "22002", "22007", "22015", "22019", "22025", "25S01",
          "25S02", "25S03", "3D000", "3F000", "40003", "44000", "HY000", "HY007",
          "HY013", "HY014", "HY016", "HY017", "HY018", "HY019", "HY020", "HY021"},
         "S1000"},
        // ODBC 2 reports an invalid attribute value as an invalid argument value.
        {{"HY024"}, "S1009"},
        {{"07005"}, "24000"},
        {{"07009"}, "S1002"},
        {{"22018"}, "22005"},
        {{"42000"}, "37000"},
        {{"42S01"}, "S0001"},
        {{"42S02"}, "S0002"},
        {{"42S11"}, "S0011"},
        {{"42S12"}, "S0012"},
        {{"42S21"}, "S0021"},
        {{"42S22"}, "S0022"},
    };
    for (const auto& [states, odbc2] : changed)
    {
        for (const char* state : states)
            EXPECT_EQ(odbc2, Map(state)) << state;
    }
    // HYxxx becomes S1xxx.
    for (const char* state :
         {"HY001", "HY003", "HY004", "HY008", "HY009", "HY010", "HY011", "HY012", "HY015", "HY090", "HY091",
          "HY092", "HY093", "HY095", "HY096", "HY097", "HY098", "HY099", "HY100", "HY101", "HY103", "HY104",
          "HY105", "HY106", "HY107", "HY109", "HY110", "HY111", "HYC00", "HYT00", "HYT01"})
    {
        EXPECT_EQ("S1" + std::string(state + 2), Map(state)) << state;
    }
    // Kept as they are: the unchanged keys, states that are no key, and custom states.
    for (const char* state :
         {"01000", "01002", "01004", "01006", "01S00", "01S01", "01S02", "01S03", "01S04",
          "01S05", "07001", "07006", "08001", "08002", "08003", "08004", "08007", "08S01",
          "21000", "21S01", "21S02", "22001", "22003", "22005", "22008", "22012", "22026",
          "23000", "24000", "25000", "28000", "34000", "37000", "3C000", "40001", "70100",
          "S1002", "S1094", "S1108", "S1T00", "IM007", "IM008", "IM009", "40002", "XY123"})
    {
        EXPECT_EQ(state, Map(state)) << state;
    }
}

TEST(ODBC2SQLStateMapTest, OriginsFollowTheClassAndTheODBCDefinedSubclasses)
{
    EXPECT_STREQ("ODBC 3.0", ODBC2SQLStateMap::GetClassOrigin(SQLState("IM009")));
    EXPECT_STREQ("ISO 9075", ODBC2SQLStateMap::GetClassOrigin(SQLState("HY000")));
    EXPECT_STREQ("ISO 9075", ODBC2SQLStateMap::GetClassOrigin(SQLState("S1000")));

    const std::vector<std::pair<Support::DiagState, bool>> subclasses = {
        {Support::DIAG_OPT_VAL_CHANGED, true},
        {Support::DIAG_COMM_LINK_FAILURE, true},
        {Support::DIAG_TABLE_OR_VIEW_NOT_FOUND, true},
        {Support::DIAG_TIMEOUT_EXPIRED, true},
        {Support::DIAG_DIALOG_FAILED, true},
        {Support::DIAG_CANCEL_TREATED_AS_CLOSE, false},
        {Support::DIAG_ERR_SAVING_FILE_DSN, false},
        {Support::DIAG_INVALID_KEYWORD, false},
        {Support::DIAG_UNABLE_TO_LOAD_TRANSLATION_LIB, false},
        {Support::DIAG_GENERAL_ERROR, false},
        {static_cast<Support::DiagState>(107), false}};
    for (const auto& [state, isODBCDefined] : subclasses)
    {
        EXPECT_EQ(isODBCDefined, ODBC2SQLStateMap::IsODBCDefinedSubclass(state)) << state;
        EXPECT_STREQ(isODBCDefined ? "ODBC 3.0" : "ISO 9075", ODBC2SQLStateMap::GetSubclassOrigin(state))
            << state;
    }
}
} // namespace
} // namespace Velmo::ODBC::ODBC2SQLStateMapTestFile
