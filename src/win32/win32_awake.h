#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/ports/awake_primitives.h"
#include "core/power_info.h"
#include "win32/power_request.h"

namespace lumivo::win32 {

struct AwakeApi;

// true: the system, and the display when `scope` says so, are required; false: ES_CONTINUOUS
// alone, so Windows may sleep and blank the display again under its own rules. The state
// belongs to the calling thread.
void setLumivo(bool on, AwakeScope scope = AwakeScope::systemAndDisplay);

// Moves the cursor one unit right and, 20 ms later, back; blocks for about 40 ms. Throws
// std::runtime_error("SendInput failed") when Windows rejects an event (the rest is not sent),
// std::invalid_argument when the input buffer cannot be allocated.
void jiggleCursor();

// Never throws for a failed status call: that gives unknownPowerInfo().
PowerInfo getPowerInfo();

// The engine's port onto the functions above, and the power request that names the session.
class Win32Awake final : public AwakePrimitives {
public:
    Win32Awake();
    // Through `api` (which must outlive this) instead of the system's entry points.
    explicit Win32Awake(const AwakeApi& api);
    ~Win32Awake() override;
    Win32Awake(const Win32Awake&) = delete;
    Win32Awake& operator=(const Win32Awake&) = delete;

    void setLumivo(bool on, AwakeScope scope) override;
    void jiggleCursor() override;
    PowerInfo getPowerInfo() override;
    // A refused request goes to the debugger output; the session goes on without it.
    void setPowerRequest(std::optional<std::string> reason, AwakeScope scope) override;
    std::optional<std::uint32_t> millisecondsSinceLastInput() override;
    bool sessionIsLocked() override;

private:
    const AwakeApi& _calls() const;

    const AwakeApi* _api = nullptr;  // none: the system's
    std::optional<PowerRequest> _powerRequest;
};

}  // namespace lumivo::win32
