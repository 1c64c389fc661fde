#pragma once

#include <optional>
#include <string>

#include "core/ports/clock.h"
#include "core/services/session_origin.h"

namespace lumivo {

// What Windows is told about a session that keeps the PC awake: "Lumivo: while PID 4242 runs"
// when the origin says why, "Lumivo: until 17:30" (local time) for a session that ends within a
// day of `now` and "Lumivo: until 2025-03-08 17:30" for one that ends later, "Lumivo: until
// turned off" for a session without an end.
std::string powerRequestReason(const SessionOrigin& origin, std::optional<TimePoint> endsAt,
                               TimePoint now);

}  // namespace lumivo
