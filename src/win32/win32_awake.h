#pragma once

#include "core/ports/awake_primitives.h"
#include "core/power_info.h"

namespace lumivo::win32 {

// true: the system and the display are required; false: ES_CONTINUOUS alone, so Windows may
// sleep and blank the display again under its own rules. The state belongs to the calling thread.
void setLumivo(bool on);

// Moves the cursor one unit right and, 20 ms later, back; blocks for about 40 ms. Throws
// std::runtime_error("SendInput failed") when Windows rejects an event (the rest is not sent),
// std::invalid_argument when the input buffer cannot be allocated.
void jiggleCursor();

// Never throws for a failed status call: that gives unknownPowerInfo().
PowerInfo getPowerInfo();

// The engine's port onto the functions above.
class Win32Awake final : public AwakePrimitives {
public:
    void setLumivo(bool on) override;
    void jiggleCursor() override;
    PowerInfo getPowerInfo() override;
};

}  // namespace lumivo::win32
