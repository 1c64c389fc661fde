#include "app/change_notices.h"

#include <shellapi.h>

#include <utility>

#include "core/services/settings_service.h"
#include "core/session/session_controller.h"
#include "core/session/session_glance.h"
#include "win32/wide_text.h"

namespace lumivo {

namespace {

// A full-screen program, a presentation, quiet hours or Focus Assist: no notice. When Windows
// cannot tell, the user gets it.
bool windowsAcceptsNotices() {
    QUERY_USER_NOTIFICATION_STATE state{};
    if (FAILED(SHQueryUserNotificationState(&state))) return true;
    return state == QUNS_ACCEPTS_NOTIFICATIONS;
}

}  // namespace

ChangeNotices::ChangeNotices(HWND frame, SessionController& sessions,
                             const SettingsService& settings, Scheduler& scheduler,
                             const LocalCalendar& calendar,
                             std::function<bool()> userSeesTheOutcome)
    : userAcceptsNotices(&windowsAcceptsNotices),
      _frame(frame),
      _sessions(sessions),
      _settings(settings),
      _scheduler(scheduler),
      _calendar(calendar),
      _userSeesTheOutcome(std::move(userSeesTheOutcome)),
      _seen{sessions.isOn(), sessions.engine().origin().source},
      _listening(sessions.changed.connect([this] { _onChanged(); })) {}

void ChangeNotices::_onChanged() {
    const LumivoService& engine = _sessions.engine();
    const Seen now{engine.isOn(), engine.origin().source};
    if (now == _seen) return;  // a status line, not a change of state
    _seen = now;
    // Decided now, while it is known who made the change.
    _composing = !_userSeesTheOutcome() && _settings.settings.showChangeNotice && !_frameShown();
    if (!_composing) return;
    // The task may find this gone.
    _scheduler.post([alive = std::weak_ptr(_alive)] {
        if (const auto self = alive.lock()) (*self)->_compose();
    });
}

void ChangeNotices::_compose() {
    if (!std::exchange(_composing, false)) return;  // a later change left nothing to tell
    const LumivoService& engine = _sessions.engine();
    const std::string text = sessionGlanceOf(engine, _sessions.statusLine(), _calendar).notice;
    if (engine.locked()) {
        _waitingForUnlock = text;
        return;
    }
    _show(text);
}

void ChangeNotices::onUnlocked() {
    if (!_waitingForUnlock) return;
    const std::string text = std::move(*_waitingForUnlock);
    _waitingForUnlock.reset();
    if (!_frameShown()) _show(text);
}

// The page says what changed.
bool ChangeNotices::_frameShown() const { return IsWindowVisible(_frame) && !IsIconic(_frame); }

void ChangeNotices::_show(const std::string& text) {
    if (userAcceptsNotices && !userAcceptsNotices()) return;
    _card.show(win32::widen(text));
}

}  // namespace lumivo
