#pragma once
// A five-character SQLSTATE value, as carried by an exception with a custom state.

#include "Support/Exceptions/DiagState.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Velmo::Support
{
// The ODBC 3.x SQLSTATE of every DiagState, indexed by its value.
inline constexpr std::array<const char*, LAST_ERROR + 1> SQL_STATE_TABLE = {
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

class SQLState
{
  public:
    // Not set: all eight bytes zero.
    SQLState() = default;

    // Takes the first five characters of the text (fewer when it ends sooner).
    explicit SQLState(const char* in_sqlState);

    // The standard state of a diagnostic state.
    explicit SQLState(DiagState in_diagState);

    bool IsSet() const;

    char operator[](std::size_t in_index) const;

    // The state as a terminated text; an unset state gives the empty text.
    const char* GetState() const { return m_state.data(); }

    bool operator==(const SQLState& in_other) const { return m_state == in_other.m_state; }

  private:
    // Five state characters, then three zero bytes (so the first six bytes are a terminated text).
    std::array<char, 8> m_state{};
};
} // namespace Velmo::Support
