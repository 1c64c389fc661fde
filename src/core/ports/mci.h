#pragma once

#include <cstdint>
#include <string>

namespace lumivo {

// The media control interface of winmm, one command string at a time.
class Mci {
public:
    virtual ~Mci() = default;
    // Sends `command` (UTF-8) without a return buffer or a notification window and yields the
    // MCI error code, 0 for success. Blocks for as long as the command takes (a "stop ... wait"
    // until the device has stopped). Throws when the interface itself is not available.
    virtual std::uint32_t sendString(const std::string& command) = 0;
};

}  // namespace lumivo
