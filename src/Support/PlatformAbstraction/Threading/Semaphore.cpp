#include "Support/PlatformAbstraction/Threading/Semaphore.h"

#include "Support/Exceptions/SupportException.h"
#include "Support/PlatformAbstraction/Threading/MonotonicDeadline.h"
#include "Tools/Trace.h"

#include <cerrno>
#include <cstring>
#include <ctime>

namespace Velmo::Support
{
namespace
{
velmo_wstring ErrorText(int in_error)
{
    char buffer[256];
    return velmo_wstring(strerror_r(in_error, buffer, sizeof(buffer)));
}
} // namespace

Semaphore::Semaphore(std::uint32_t in_initialCount)
{
    if (in_initialCount > MAX_COUNT)
        VELMO_THROW(SupportException((VE_ERR_SEM_MAX_VALUE)));

    if (0 != sem_init(&m_semaphore, 0, in_initialCount))
    {
        const int error = errno;
        VELMO_THROW(SupportException(VE_ERR_SEM_INIT, {LocalizableString(ErrorText(error))}));
    }
}

Semaphore::~Semaphore()
{
    sem_destroy(&m_semaphore);
}

void Semaphore::Up()
{
    // EOVERFLOW: the count would pass SEM_VALUE_MAX, which is MAX_COUNT here.
    if (0 != sem_post(&m_semaphore))
        VELMO_THROW(SupportException((VE_ERR_SEM_MAX_VALUE)));
}

bool Semaphore::Down()
{
    while (0 != sem_wait(&m_semaphore) && EINTR == errno)
    {
    }
    return true;
}

bool Semaphore::Down(std::uint32_t in_milliseconds)
{
    if (0 == in_milliseconds)
    {
        while (0 != sem_trywait(&m_semaphore))
        {
            if (EINTR != errno)
                return false;
        }
        return true;
    }

    const timespec deadline = MonotonicDeadlineAfter(in_milliseconds);
    while (0 != sem_clockwait(&m_semaphore, CLOCK_MONOTONIC, &deadline))
    {
        if (EINTR != errno)
            return false;
    }
    return true;
}
} // namespace Velmo::Support
