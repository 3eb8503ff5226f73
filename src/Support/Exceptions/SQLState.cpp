#include "Support/Exceptions/SQLState.h"

#include "Tools/Abort.h"

namespace Velmo::Support
{
SQLState::SQLState(const char* in_sqlState)
{
    VELMO_ASSERT(in_sqlState);
    // A shorter text stops at its terminator instead of reading past it.
    for (std::size_t i = 0; (i < 5) && ('\0' != in_sqlState[i]); ++i)
    {
        m_state[i] = in_sqlState[i];
    }
}

SQLState::SQLState(DiagState in_diagState)
{
    VELMO_ASSERT(((FIRST_WARNING <= in_diagState) && (LAST_WARNING >= in_diagState)) ||
                 ((FIRST_ERROR <= in_diagState) && (LAST_ERROR >= in_diagState)));
    const char* text = SQL_STATE_TABLE[static_cast<std::size_t>(in_diagState)];
    for (std::size_t i = 0; i < 5; ++i)
    {
        m_state[i] = text[i];
    }
}

bool SQLState::IsSet() const
{
    for (char c : m_state)
    {
        if (c != 0)
        {
            return true;
        }
    }
    return false;
}

char SQLState::operator[](std::size_t in_index) const
{
    VELMO_ASSERT(IsSet());
    VELMO_ASSERT(in_index < 5);
    return m_state[in_index];
}
} // namespace Velmo::Support
