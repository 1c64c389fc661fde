/*
 * Turns each sound request into a line of text in sounds, in call order, so a test can compare
 * whole sequences.
 */
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ports/beeper.h"

namespace lumivo::testing {

// Notes the sounds asked for ("MessageBeep 64", "Beep 880 180").
class FakeBeeper final : public Beeper {
public:
    bool messageBeep(std::uint32_t type) override {
        // Noted before the refusal, so a refused attempt still shows up in sounds.
        sounds.push_back("MessageBeep " + std::to_string(type));
        if (refuse) throw std::runtime_error("MessageBeep failed");
        return true;
    }
    bool beep(std::uint32_t hertz, std::uint32_t milliseconds) override {
        sounds.push_back("Beep " + std::to_string(hertz) + " " + std::to_string(milliseconds));
        if (refuse) throw std::runtime_error("Beep failed");
        return true;
    }

    // The full sequence to compare sounds with: one message beep, then two tones.
    static std::vector<std::string> theBeep() {
        return {"MessageBeep 64", "Beep 880 180", "Beep 1175 220"};
    }

    std::vector<std::string> sounds;
    bool refuse = false;
};

}  // namespace lumivo::testing
