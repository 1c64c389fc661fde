#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/ports/awake_primitives.h"
#include "win32/win32_awake.h"

namespace lumivo::testing {

// The real awake calls, counted: the nudges really move the cursor and the execution state is
// really set, while the test sees how often and which power request is held (Wine's power
// requests are stubs that Windows' tools cannot be asked about).
class RecordingAwake final : public AwakePrimitives {
public:
    void setLumivo(bool on, AwakeScope scope) override {
        if (failSetLumivo && on) throw std::runtime_error("execution state refused");
        if (on) heldScope = scope;
        _real.setLumivo(on, scope);
    }
    void jiggleCursor() override {
        _real.jiggleCursor();
        ++nudges;
    }
    PowerInfo getPowerInfo() override { return power ? *power : _real.getPowerInfo(); }
    void setPowerRequest(std::optional<std::string> reason, AwakeScope scope) override {
        heldRequest = reason;
        if (reason) requestScope = scope;
        _real.setPowerRequest(std::move(reason), scope);
    }
    std::optional<std::uint32_t> millisecondsSinceLastInput() override {
        return _real.millisecondsSinceLastInput();
    }
    bool sessionIsLocked() override { return _real.sessionIsLocked(); }

    int nudges = 0;
    bool failSetLumivo = false;  // the engine then cannot start a session
    std::optional<std::string> heldRequest;
    // What the last execution state and power request that held anything held.
    std::optional<AwakeScope> heldScope;
    std::optional<AwakeScope> requestScope;
    std::optional<PowerInfo> power;  // the system's own when unset

private:
    win32::Win32Awake _real;
};

}  // namespace lumivo::testing
