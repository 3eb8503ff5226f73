#pragma once
// The floating-point guard of every exported entry point. An application may run with floating-point
// exceptions unmasked; for the duration of a call the guard masks all of them on the calling thread (in the
// SSE control register MXCSR, the denormal mask included, and in the x87 control word), and afterwards
// clears the exception flags the call raised and puts the application's masks back. Rounding and precision
// are never touched. "SkipFPExceptionDisable" switches the guard off for the process.

#include "ODBC/Driver/DriverState.h"

#include <cstdint>
#include <xmmintrin.h>

namespace Velmo::ODBC
{
class FPExceptionDisabler
{
  public:
    // Masks every exception when the guard is enabled and the thread has one unmasked. Inline: every call of
    // the driver passes here, and nearly all find the masks set.
    FPExceptionDisabler()
        : m_isEnabled(DriverState::s_fpExceptionDisablerEnabled.load(std::memory_order_relaxed))
    {
        if (m_isEnabled && CurrentEnvRequiresDisabling())
            DisableFPExceptions();
    }
    // Restores the masks when this guard changed them.
    ~FPExceptionDisabler()
    {
        if (m_isEnabled && m_exceptionsDisabled)
            RestoreFPExceptions();
    }

    FPExceptionDisabler(const FPExceptionDisabler&) = delete;
    FPExceptionDisabler& operator=(const FPExceptionDisabler&) = delete;

    // Clears the pending exception flags, then writes the saved mask bits back. Done by the destructor
    // when needed; a second call does nothing.
    void RestoreFPExceptions();

    // The exception-mask bits of MXCSR (invalid, denormal, divide by zero, overflow, underflow, precision)
    // and of the x87 control word.
    static constexpr std::uint32_t MXCSR_EXCEPTION_MASKS = 0x1F80;
    static constexpr std::uint16_t X87_EXCEPTION_MASKS = 0x003F;

  private:
    // Reads both control words; true when an exception is unmasked in either.
    bool CurrentEnvRequiresDisabling()
    {
        m_oldMxcsr = _mm_getcsr();
        __asm__ __volatile__("fnstcw %0" : "=m"(m_oldX87ControlWord));
        return (MXCSR_EXCEPTION_MASKS != (m_oldMxcsr & MXCSR_EXCEPTION_MASKS)) ||
               (X87_EXCEPTION_MASKS != (m_oldX87ControlWord & X87_EXCEPTION_MASKS));
    }
    // Masks every exception; traced once per process.
    void DisableFPExceptions();

    std::uint32_t m_oldMxcsr = 0;
    std::uint16_t m_oldX87ControlWord = 0;
    bool m_isEnabled;
    bool m_exceptionsDisabled = false;
};
} // namespace Velmo::ODBC
