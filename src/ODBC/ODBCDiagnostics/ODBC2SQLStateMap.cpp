#include "ODBC/ODBCDiagnostics/ODBC2SQLStateMap.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace Velmo::ODBC
{
using namespace Support;

namespace
{
struct StatePair
{
    const char* m_odbc3;
    const char* m_odbc2;
};

// The ODBC 3 states whose ODBC 2 form differs, sorted by their ODBC 3 text. 01000-01007, 07001, 07006,
// 08xxx, 21xxx, 22001/3/5/8/12/26, 23000, 24000, 25000, 28000, 34000, 37000, 3C000, 40001, 70100, S1002,
// S1094, S1108, S1T00 and IM007-IM009 keep their text, as does any state not listed.
constexpr StatePair CHANGED_STATES[] = {
    {"01001", "01000"}, {"01003", "01000"}, {"01007", "01000"}, {"01S06", "01000"}, {"01S07", "01000"},
    {"01S08", "01000"}, {"01S09", "01000"}, {"07002", "S1000"}, {"07005", "24000"}, {"07009", "S1002"},
    {"07S01", "S1000"}, {"22002", "S1000"}, {"22007", "S1000"}, {"22015", "S1000"}, {"22018", "22005"},
    {"22019", "S1000"}, {"22025", "S1000"}, {"25S01", "S1000"}, {"25S02", "S1000"}, {"25S03", "S1000"},
    {"3D000", "S1000"}, {"3F000", "S1000"}, {"40003", "S1000"}, {"42000", "37000"}, {"42S01", "S0001"},
    {"42S02", "S0002"}, {"42S11", "S0011"}, {"42S12", "S0012"}, {"42S21", "S0021"}, {"42S22", "S0022"},
    {"44000", "S1000"}, {"HY000", "S1000"}, {"HY001", "S1001"}, {"HY003", "S1003"}, {"HY004", "S1004"},
    {"HY007", "S1000"}, {"HY008", "S1008"}, {"HY009", "S1009"}, {"HY010", "S1010"}, {"HY011", "S1011"},
    {"HY012", "S1012"}, {"HY013", "S1000"}, {"HY014", "S1000"}, {"HY015", "S1015"}, {"HY016", "S1000"},
    {"HY017", "S1000"}, {"HY018", "S1000"}, {"HY019", "S1000"}, {"HY020", "S1000"}, {"HY021", "S1000"},
    {"HY024", "S1009"}, {"HY090", "S1090"}, {"HY091", "S1091"}, {"HY092", "S1092"}, {"HY093", "S1093"},
    {"HY095", "S1095"}, {"HY096", "S1096"}, {"HY097", "S1097"}, {"HY098", "S1098"}, {"HY099", "S1099"},
    {"HY100", "S1100"}, {"HY101", "S1101"}, {"HY103", "S1103"}, {"HY104", "S1104"}, {"HY105", "S1105"},
    {"HY106", "S1106"}, {"HY107", "S1107"}, {"HY109", "S1109"}, {"HY110", "S1110"}, {"HY111", "S1111"},
    {"HYC00", "S1C00"}, {"HYT00", "S1T00"}, {"HYT01", "S1T01"}};

constexpr bool IsSortedByOdbc3State()
{
    for (std::size_t i = 1; i < std::size(CHANGED_STATES); ++i)
    {
        if (!(std::string_view(CHANGED_STATES[i - 1].m_odbc3) < std::string_view(CHANGED_STATES[i].m_odbc3)))
            return false;
    }
    return true;
}
static_assert(IsSortedByOdbc3State(), "searched by binary search");

// The states whose subclass ODBC itself defines.
constexpr DiagState ODBC_DEFINED_SUBCLASSES[] = {DIAG_INVALID_CONN_STR_ATTR,            // 01S00
                                                 DIAG_ERR_IN_ROW,                       // 01S01
                                                 DIAG_OPT_VAL_CHANGED,                  // 01S02
                                                 DIAG_FETCH_BEFORE_FIRST_RESULT_SET,    // 01S06
                                                 DIAG_FRACTIONAL_TRUNC,                 // 01S07
                                                 DIAG_INVALID_DFLT_PARAM,               // 07S01
                                                 DIAG_COMM_LINK_FAILURE,                // 08S01
                                                 DIAG_INSERT_VAL_LIST_MISMATCH,         // 21S01
                                                 DIAG_DEGREE_MISMATCH,                  // 21S02
                                                 DIAG_TRANSACTION_STATE_UNKNOWN,        // 25S01
                                                 DIAG_TRANSACTION_STILL_ACTIVE,         // 25S02
                                                 DIAG_TRANSACTION_ROLLED_BACK,          // 25S03
                                                 DIAG_TABLE_OR_VIEW_EXISTS,             // 42S01
                                                 DIAG_TABLE_OR_VIEW_NOT_FOUND,          // 42S02
                                                 DIAG_INDEX_EXISTS,                     // 42S11
                                                 DIAG_INDEX_NOT_FOUND,                  // 42S12
                                                 DIAG_COLUMN_EXISTS,                    // 42S21
                                                 DIAG_COLUMN_NOT_FOUND,                 // 42S22
                                                 DIAG_FUNC_TYPE_OUT_OF_RANGE,           // HY095
                                                 DIAG_COLUMN_TYPE_OUT_OF_RANGE,         // HY097
                                                 DIAG_SCOPE_TYPE_OUT_OF_RANGE,          // HY098
                                                 DIAG_NULLABLE_TYPE_OUT_OF_RANGE,       // HY099
                                                 DIAG_UNIQUENESS_OPT_TYPE_OUT_OF_RANGE, // HY100
                                                 DIAG_ACCURACY_OPT_TYPE_OUT_OF_RANGE,   // HY101
                                                 DIAG_INVALID_PARAM_TYPE,               // HY105
                                                 DIAG_ROW_VAL_OUT_OF_RANGE,             // HY107
                                                 DIAG_INVALID_CURSOR_POS,               // HY109
                                                 DIAG_INVALID_DRIVER_COMPLETION,        // HY110
                                                 DIAG_INVALID_BOOKMARK_VAL,             // HY111
                                                 DIAG_TIMEOUT_EXPIRED,                  // HYT00
                                                 DIAG_CONN_TIMEOUT_EXPIRED,             // HYT01
                                                 DIAG_DIALOG_PROHIBITED,                // IM007
                                                 DIAG_DIALOG_FAILED};                   // IM008

constexpr std::array<bool, LAST_ERROR + 1> MakeSubclassFlags()
{
    std::array<bool, LAST_ERROR + 1> flags{};
    for (DiagState state : ODBC_DEFINED_SUBCLASSES)
        flags[static_cast<std::size_t>(state)] = true;
    return flags;
}
constexpr std::array<bool, LAST_ERROR + 1> IS_ODBC_SUBCLASS = MakeSubclassFlags();
} // namespace

SQLState ODBC2SQLStateMap::MapODBC3ToODBC2(const SQLState& in_sqlState)
{
    const std::string_view state(in_sqlState.GetState());
    const auto* end = std::end(CHANGED_STATES);
    const auto* found = std::lower_bound(std::begin(CHANGED_STATES), end, state,
                                         [](const StatePair& in_pair, std::string_view in_state)
                                         { return std::string_view(in_pair.m_odbc3) < in_state; });
    if ((end != found) && (state == found->m_odbc3))
        return SQLState(found->m_odbc2);
    return in_sqlState;
}

const char* ODBC2SQLStateMap::GetClassOrigin(const SQLState& in_sqlState)
{
    const char* state = in_sqlState.GetState();
    return (('I' == state[0]) && ('M' == state[1])) ? ODBC_ORIGIN : ISO_ORIGIN;
}

const char* ODBC2SQLStateMap::GetSubclassOrigin(DiagState in_diagState)
{
    return IsODBCDefinedSubclass(in_diagState) ? ODBC_ORIGIN : ISO_ORIGIN;
}

bool ODBC2SQLStateMap::IsODBCDefinedSubclass(DiagState in_diagState)
{
    return IsValidDiagState(in_diagState) && IS_ODBC_SUBCLASS[static_cast<std::size_t>(in_diagState)];
}
} // namespace Velmo::ODBC
