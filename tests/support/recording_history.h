#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "core/ports/session_history.h"

namespace lumivo::testing {

// Keeps what was recorded as "start:<source>" and "end", and can be told to fail its writes.
class RecordingHistory final : public SessionHistory {
public:
    void sessionStarted(SessionSource source) override {
        entries.push_back("start:" + std::string(sessionSourceName(source)));
    }
    void sessionEnded() override {
        entries.push_back("end");
        if (failWrites) throw std::runtime_error("disk full");
    }

    std::vector<std::string> entries;
    bool failWrites = false;
};

}  // namespace lumivo::testing
