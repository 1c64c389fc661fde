#pragma once

namespace lumivo {

// Start with Windows as the system keeps it: what starts Lumivo when the user signs in.
class RunValue {
public:
    virtual ~RunValue() = default;
    // true makes the system start Lumivo (hidden in the tray with startHidden), false stops it;
    // already stopped is no error. Throws std::runtime_error naming the system's failure;
    // nothing is changed then.
    virtual void setEnabled(bool enabled, bool startHidden) = 0;
    // The same, but what already is as setEnabled would make it is left untouched, so that a
    // start does not write it each time.
    virtual void bringInLine(bool enabled, bool startHidden) = 0;
};

}  // namespace lumivo
