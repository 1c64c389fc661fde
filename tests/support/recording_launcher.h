#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "core/ports/process_launcher.h"

namespace lumivo::testing {

// Notes the programs it is asked to start instead of starting them; can be told to refuse.
class RecordingLauncher final : public ProcessLauncher {
public:
    Path systemFolder() const override { return kSystemFolder; }
    std::uint32_t ownProcessId() const override { return kProcessId; }

    void startDetached(const DetachedProgram& start) override {
        if (refuse) throw std::runtime_error("Cannot start cmd.exe (2)");
        starts.push_back(start);
    }

    static inline const Path kSystemFolder = "C:\\Windows\\System32";
    static constexpr std::uint32_t kProcessId = 4242;

    std::vector<DetachedProgram> starts;
    bool refuse = false;
};

}  // namespace lumivo::testing
