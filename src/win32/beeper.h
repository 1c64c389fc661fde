#pragma once

#include "core/ports/beeper.h"

namespace lumivo::win32 {

// MessageBeep of user32 and Beep of kernel32.
class Win32Beeper final : public Beeper {
public:
    bool messageBeep(std::uint32_t type) override;
    bool beep(std::uint32_t hertz, std::uint32_t milliseconds) override;
};

}  // namespace lumivo::win32
