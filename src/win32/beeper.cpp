/*
 * Passes beep requests straight to Windows and reports as a bool whether each call succeeded.
 */
#include "win32/beeper.h"

#include <windows.h>

namespace lumivo::win32 {

bool Win32Beeper::messageBeep(std::uint32_t type) { return ::MessageBeep(type) != FALSE; }

bool Win32Beeper::beep(std::uint32_t hertz, std::uint32_t milliseconds) {
    return ::Beep(hertz, milliseconds) != FALSE;
}

}  // namespace lumivo::win32
