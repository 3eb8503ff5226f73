#pragma once
// The floating-point guard of every exported entry point. An application may run with floating-point
// exceptions unmasked; for the duration of a call the guard masks all of them on the calling thread (in the
// SSE control register MXCSR, the denormal mask included, and in the x87 control word), and afterwards
// clears the exception flags the call raised and puts the application's masks back. Rounding and precision
// are never touched. "SkipFPExceptionDisable" switches the guard off for the process.

#include <cstdint>

namespace Velmo::ODBC
{
class FPExceptionDisabler
{
  public:
    // Masks every exception when the guard is enabled and the thread has one unmasked.
    FPExceptionDisabler();
    // Restores the masks when this guard changed them.
    ~FPExceptionDisabler();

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
    bool CurrentEnvRequiresDisabling();
    void DisableFPExceptions();

    std::uint32_t m_oldMxcsr = 0;
    std::uint16_t m_oldX87ControlWord = 0;
    bool m_isEnabled;
    bool m_exceptionsDisabled = false;
};
} // namespace Velmo::ODBC
