#pragma once

#include <cstdint>

namespace lumivo {

// The system's own sounds: the last resort when no sound file can be played.
class Beeper {
public:
    virtual ~Beeper() = default;
    // The system sound of a message box type (MessageBeep); false when Windows refused.
    virtual bool messageBeep(std::uint32_t type) = 0;
    // A plain tone; blocks for its duration. false when Windows refused.
    virtual bool beep(std::uint32_t hertz, std::uint32_t milliseconds) = 0;
};

}  // namespace lumivo
