/*
 * Keeps the commands it is sent and picks each answer by matching the command's beginning against
 * failing.
 */
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/ports/mci.h"

namespace lumivo::testing {

// Notes every command; answers 0 unless a command starts with one of the failing texts.
class FakeMci final : public Mci {
public:
    static constexpr std::uint32_t kCannotOpen = 277;

    std::uint32_t sendString(const std::string& command) override {
        if (unavailable) throw std::runtime_error("Cannot load winmm.dll (126)");
        // Recorded before the answer is chosen, so failed commands are listed too; an unavailable
        // player throws earlier and records nothing.
        commands.push_back(command);
        for (const auto& [start, code] : failing) {
            // The first matching entry decides: after refuseOpens(), "open x" returns 277 and
            // "play x" returns 0.
            if (command.rfind(start, 0) == 0) return code;
        }
        return 0;
    }

    void refuseOpens() { failing.emplace_back("open ", kCannotOpen); }
    void acceptOpens() {
        // Removes every "open " entry, even after repeated refusals, and keeps the other failures.
        std::erase_if(failing, [](const auto& f) { return f.first == "open "; });
    }
    std::vector<std::string> takeCommands() { return std::exchange(commands, {}); }

    std::vector<std::string> commands;
    std::vector<std::pair<std::string, std::uint32_t>> failing;
    bool unavailable = false;
};

}  // namespace lumivo::testing
