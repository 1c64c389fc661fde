#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/power_info.h"

namespace lumivo {

// What a session keeps awake: the system always, the display unless the user lets it sleep.
enum class AwakeScope { system, systemAndDisplay };

// The Windows calls that keep the machine awake, as seen by the engine.
class AwakePrimitives {
public:
    virtual ~AwakePrimitives() = default;
    // true: what `scope` names is required; false: ES_CONTINUOUS alone, whatever the scope.
    virtual void setLumivo(bool on, AwakeScope scope) = 0;
    // One unit right, then back; throws std::runtime_error("SendInput failed") when rejected.
    virtual void jiggleCursor() = 0;
    // Never throws: a failed status call gives unknownPowerInfo().
    virtual PowerInfo getPowerInfo() = 0;
    // Holds a power request for what `scope` names that gives `reason` to whoever asks Windows
    // why the PC stays awake (`powercfg /requests`), replacing any request held before; none
    // clears it. Never throws: the request only explains, the execution state keeps the PC
    // awake, so a refused request leaves the session running unexplained.
    virtual void setPowerRequest(std::optional<std::string> reason, AwakeScope scope) = 0;
    // How long ago Windows last saw keyboard or mouse input in this session; none when it cannot
    // tell. Never throws.
    virtual std::optional<std::uint32_t> millisecondsSinceLastInput() = 0;
    // Whether the user's session is locked right now; false when Windows cannot tell. Never
    // throws. The engine asks once, as it starts: from then on the lock notifications tell it.
    virtual bool sessionIsLocked() = 0;
};

}  // namespace lumivo
