#include "ODBC/Driver/AsyncConfig.h"

#include "Tools/Abort.h"

#include <atomic>

namespace Velmo::ODBC
{
namespace
{
constexpr std::uint32_t ALLOWED = 0xFFFFFFFFu;
constexpr std::uint32_t NOT_ALLOWED = 0;

// Filled at load: every ID but ASYNC_NUM_PARAMS (18) and ASYNC_NUM_RESULT_COLS (19).
std::atomic<std::uint32_t> s_isAllowed[AsyncConfig::MAX_ID + 1] = {
    ALLOWED, ALLOWED, ALLOWED, ALLOWED, ALLOWED, ALLOWED, ALLOWED, ALLOWED,     ALLOWED,     ALLOWED, ALLOWED,
    ALLOWED, ALLOWED, ALLOWED, ALLOWED, ALLOWED, ALLOWED, ALLOWED, NOT_ALLOWED, NOT_ALLOWED, ALLOWED, ALLOWED,
    ALLOWED, ALLOWED, ALLOWED, ALLOWED, ALLOWED, ALLOWED, ALLOWED, ALLOWED,     ALLOWED,     ALLOWED};

void CheckId(std::uint32_t in_functionID)
{
    // MIN_ID is 0: only the upper bound can fail for an unsigned ID.
    if (in_functionID > AsyncConfig::MAX_ID)
        VELMO_FATAL("Assertion Failed: %s", "(MIN_ID <= in_functionID) && (in_functionID <= MAX_ID)");
}
} // namespace

bool AsyncConfig::IsAsyncAllowed(std::uint32_t in_functionID)
{
    CheckId(in_functionID);
    return ALLOWED == s_isAllowed[in_functionID].load(std::memory_order_relaxed);
}

void AsyncConfig::AllowAsync(std::uint32_t in_functionID, bool in_isAllowed)
{
    CheckId(in_functionID);
    s_isAllowed[in_functionID].store(in_isAllowed ? ALLOWED : NOT_ALLOWED, std::memory_order_relaxed);
}
} // namespace Velmo::ODBC
