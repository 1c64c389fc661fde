#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/local_calendar.h"
#include "core/ports/scheduler.h"
#include "core/session/session_glance.h"
#include "core/signal.h"

namespace lumivo {

class SessionController;
class SettingsService;
class TrayController;

// Keeps the tray icon's picture and tooltip in line with the session, whatever changed it: a
// start or an end from any surface or rule, a lock that pauses it, the display switch. A
// countdown's tooltip is brought up to date once a minute, by a timer set for the minute it
// changes, so a hidden Lumivo wakes no more often than its text does.
class TrayStatus {
public:
    // All must outlive this.
    TrayStatus(SessionController& sessions, const SettingsService& settings, Scheduler& scheduler,
               TrayController& tray, const LocalCalendar& calendar);
    TrayStatus(const TrayStatus&) = delete;
    TrayStatus& operator=(const TrayStatus&) = delete;

    // Something the session does not announce changed: the PC was locked or unlocked.
    void refresh();
    // The taskbar's colours changed (light or dark mode, high contrast): the picture is drawn
    // again.
    void redraw();

    const SessionGlance& glance() const { return _glance; }

private:
    void _show(bool redraw);
    void _scheduleNextChange();

    SessionController& _sessions;
    Scheduler& _scheduler;
    TrayController& _tray;
    const LocalCalendar& _calendar;
    SessionGlance _glance;
    std::optional<GlanceState> _drawnState;
    ScheduledTimer _nextChange;
    std::vector<Connection> _listening;
};

}  // namespace lumivo
