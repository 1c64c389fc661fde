#pragma once

#include <vector>

#include "core/ports/rule_sensors.h"

namespace lumivo::win32 {

// Bytes received + sent by each network adapter. Loopback and the filter layers that Windows
// stacks on an adapter (which repeat that adapter's counts) are left out, so that each byte
// counts once. Throws std::runtime_error when Windows refuses the table.
std::vector<InterfaceOctets> networkInterfaceOctets();

}  // namespace lumivo::win32
