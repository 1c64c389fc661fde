#pragma once

#include "core/power_info.h"

namespace lumivo {

// The Windows calls that keep the machine awake, as seen by the engine.
class AwakePrimitives {
public:
    virtual ~AwakePrimitives() = default;
    // true: system and display required; false: ES_CONTINUOUS alone.
    virtual void setLumivo(bool on) = 0;
    // One unit right, then back; throws std::runtime_error("SendInput failed") when rejected.
    virtual void jiggleCursor() = 0;
    // Never throws: a failed status call gives unknownPowerInfo().
    virtual PowerInfo getPowerInfo() = 0;
};

}  // namespace lumivo
