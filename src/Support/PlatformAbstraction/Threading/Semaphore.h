#pragma once
// Counting semaphore over a POSIX unnamed semaphore.

#include <cstdint>
#include <semaphore.h>

namespace Velmo::Support
{
class Semaphore
{
  public:
    static constexpr std::uint32_t MAX_COUNT = 2147483647;

    // Throws SupportException VE_ERR_SEM_MAX_VALUE above MAX_COUNT, VE_ERR_SEM_INIT when the system refuses.
    explicit Semaphore(std::uint32_t in_initialCount);
    ~Semaphore();

    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Releases one unit; throws SupportException VE_ERR_SEM_MAX_VALUE beyond the maximum.
    void Up();

    // Takes one unit, waiting as long as needed; always true.
    bool Down();

    // Takes one unit, waiting at most in_milliseconds (0 only tests); false on time-out or failure.
    bool Down(std::uint32_t in_milliseconds);

  private:
    sem_t m_semaphore;
};
} // namespace Velmo::Support
