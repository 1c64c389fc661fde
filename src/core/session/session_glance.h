#pragma once

#include <optional>
#include <string>

#include "core/local_calendar.h"
#include "core/ports/clock.h"

namespace lumivo {

class LumivoService;

// The state as the notification area shows it; each has a picture of its own.
enum class GlanceState {
    off,
    on,        // turned on by the user: the page, the tray, the hotkey or the command line
    onByRule,  // a schedule, app or activity rule holds it
    paused,    // on, but let go while the PC is locked
};

// What the tray's icon, its tooltip and the change notice say about the session at one moment.
struct SessionGlance {
    GlanceState state = GlanceState::off;
    std::string tooltip;  // "Lumivo - ON, 25 min left"; always shorter than a tooltip may be
    std::string notice;   // "Lumivo ON - 25 min left", "Lumivo OFF - timer ended"
    // When the texts next change by themselves (a countdown passing a minute); none when only
    // an event can change them.
    std::optional<TimePoint> changesAt;

    bool operator==(const SessionGlance&) const = default;
};

// The tooltip's room, its terminating zero aside.
inline constexpr std::size_t kTooltipLength = 127;

// `statusLine` is the session's latest status line: while off, it says how the last one ended.
SessionGlance sessionGlanceOf(const LumivoService& engine, const std::string& statusLine,
                              const LocalCalendar& calendar);

}  // namespace lumivo
