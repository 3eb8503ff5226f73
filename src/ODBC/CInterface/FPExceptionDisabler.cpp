#include "ODBC/CInterface/FPExceptionDisabler.h"

#include "Tools/Trace.h"

#include <xmmintrin.h>

namespace Velmo::ODBC
{
namespace
{
// The exception status flags of MXCSR (the low six bits, the denormal flag among them).
constexpr std::uint32_t MXCSR_EXCEPTION_FLAGS = 0x003F;

std::uint16_t ReadX87ControlWord()
{
    std::uint16_t controlWord;
    __asm__ __volatile__("fnstcw %0" : "=m"(controlWord));
    return controlWord;
}

void WriteX87ControlWord(std::uint16_t in_controlWord)
{
    __asm__ __volatile__("fldcw %0" : : "m"(in_controlWord));
}
} // namespace

void FPExceptionDisabler::DisableFPExceptions()
{
    _mm_setcsr(_mm_getcsr() | MXCSR_EXCEPTION_MASKS);
    WriteX87ControlWord(ReadX87ControlWord() | X87_EXCEPTION_MASKS);
    m_exceptionsDisabled = true;
    // Read before the exchange: after the first time no call writes the shared flag.
    if (!DriverState::s_fpExceptionDisablerLogged.load(std::memory_order_relaxed) &&
        !DriverState::s_fpExceptionDisablerLogged.exchange(true, std::memory_order_relaxed))
        VELMO_TRACE(1, "FPExceptionDisabler enabled.");
}

void FPExceptionDisabler::RestoreFPExceptions()
{
    if (!m_exceptionsDisabled)
        return;
    m_exceptionsDisabled = false;
    // Flags first: an x87 exception left pending under a mask that is lifted would strike at the
    // application's next floating-point instruction.
    __asm__ __volatile__("fnclex");
    const std::uint32_t mxcsr = _mm_getcsr() & ~(MXCSR_EXCEPTION_FLAGS | MXCSR_EXCEPTION_MASKS);
    _mm_setcsr(mxcsr | (m_oldMxcsr & MXCSR_EXCEPTION_MASKS));
    const std::uint16_t controlWord = ReadX87ControlWord() & ~X87_EXCEPTION_MASKS;
    WriteX87ControlWord(controlWord | (m_oldX87ControlWord & X87_EXCEPTION_MASKS));
}
} // namespace Velmo::ODBC
