#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/ports/awake_primitives.h"

namespace lumivo::testing {

// Records what the engine asks of Windows and can be told to fail.
class FakeAwake final : public AwakePrimitives {
public:
    void setLumivo(bool on, AwakeScope scope) override {
        if (failSetLumivo && on) throw std::runtime_error("execution state refused");
        if (!on) {
            calls.push_back("release");
        } else {
            calls.push_back(scope == AwakeScope::systemAndDisplay ? "awake" : "awake system");
        }
    }
    void jiggleCursor() override {
        if (failJiggle) throw std::runtime_error("SendInput failed");
        calls.push_back("jiggle");
    }
    PowerInfo getPowerInfo() override { return power; }
    void setPowerRequest(std::optional<std::string> reason, AwakeScope scope) override {
        requests.push_back(reason);
        heldRequest = std::move(reason);
        requestScope = scope;
    }
    std::optional<std::uint32_t> millisecondsSinceLastInput() override { return sinceInput; }
    bool sessionIsLocked() override { return locked; }

    int count(const std::string& call) const {
        int n = 0;
        for (const auto& c : calls) n += c == call;
        return n;
    }

    std::vector<std::string> calls;
    PowerInfo power{std::nullopt, true, "Desktop / no battery"};
    bool failJiggle = false;
    bool failSetLumivo = false;
    // Every power request set (a reason) or cleared (none), in order, and the one held now.
    std::vector<std::optional<std::string>> requests;
    std::optional<std::string> heldRequest;
    AwakeScope requestScope = AwakeScope::systemAndDisplay;  // of the last request set
    std::optional<std::uint32_t> sinceInput;  // none: Windows cannot tell
    bool locked = false;                      // the session is locked
};

}  // namespace lumivo::testing
