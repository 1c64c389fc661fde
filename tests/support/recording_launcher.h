#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "core/ports/process_launcher.h"

namespace lumivo::testing {

// Notes the programs it is asked to start instead of starting them; can be told to refuse.
class RecordingLauncher final : public ProcessLauncher {
public:
    struct Start {
        std::string program;
        std::vector<std::string> arguments;
        bool operator==(const Start&) const = default;
    };

    void startDetached(const std::string& program,
                       const std::vector<std::string>& arguments) override {
        if (refuse) throw std::runtime_error("Cannot start cmd.exe (2)");
        starts.push_back({program, arguments});
    }

    std::vector<Start> starts;
    bool refuse = false;
};

}  // namespace lumivo::testing
