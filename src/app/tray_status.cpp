#include "app/tray_status.h"

#include <algorithm>
#include <chrono>

#include "app/tray_controller.h"
#include "app/tray_picture_icon.h"
#include "core/services/settings_service.h"
#include "core/session/session_controller.h"
#include "win32/wide_text.h"

namespace lumivo {

TrayStatus::TrayStatus(SessionController& sessions, const SettingsService& settings,
                       Scheduler& scheduler, TrayController& tray, const LocalCalendar& calendar)
    : _sessions(sessions), _scheduler(scheduler), _tray(tray), _calendar(calendar) {
    _listening.push_back(sessions.changed.connect([this] { refresh(); }));
    // "Keep the display on" shows in the tooltip.
    _listening.push_back(settings.changed.connect([this] { refresh(); }));
    _show(true);
}

void TrayStatus::refresh() { _show(false); }

void TrayStatus::redraw() { _show(true); }

void TrayStatus::_show(bool redraw) {
    const SessionGlance before = _glance;
    _glance = sessionGlanceOf(_sessions.engine(), _sessions.statusLine(), _calendar);
    if (redraw || _drawnState != _glance.state) {
        _drawnState = _glance.state;
        _tray.setImage([state = _glance.state](UINT dpi) { return trayIconFor(state, dpi); });
    }
    if (redraw || _glance.tooltip != before.tooltip) {
        _tray.setTooltip(win32::widen(_glance.tooltip));
    }
    // A timer that fired a little early leaves the text as it was: it is set again.
    if (redraw || !_nextChange || _glance.changesAt != before.changesAt) _scheduleNextChange();
}

void TrayStatus::_scheduleNextChange() {
    _nextChange.reset();
    if (!_glance.changesAt) return;
    // A countdown's text changes within the minute; a clock set meanwhile moves it, not this.
    const auto wait = std::clamp(std::chrono::ceil<std::chrono::milliseconds>(
                                     *_glance.changesAt - _sessions.engine().clock().now()),
                                 std::chrono::milliseconds(0), std::chrono::milliseconds(60'000));
    _nextChange = ScheduledTimer(_scheduler, _scheduler.after(wait, [this] {
        _nextChange = {};
        refresh();
    }));
}

}  // namespace lumivo
