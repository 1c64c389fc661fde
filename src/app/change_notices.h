#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/local_calendar.h"
#include "core/ports/scheduler.h"
#include "core/services/session_origin.h"
#include "core/signal.h"
#include "ui/notice_card/notice_card.h"

namespace lumivo {

class SessionController;
class SettingsService;

// Tells a user whose window is hidden that the state changed behind their back: the hotkey
// turned Lumivo on or off, a rule started or ended a session, a session ended by itself. A
// change the user made where they see its outcome (the tray menu, a command that answers) shows
// nothing. Nothing is shown while the user has asked Windows for quiet (a full-screen program
// or a presentation, Focus Assist); a change while the PC is locked is shown at the unlock.
class ChangeNotices {
public:
    // `frame` is the window whose visibility decides; while `userSeesTheOutcome` says so, a
    // change shows no notice. All must outlive this.
    ChangeNotices(HWND frame, SessionController& sessions, const SettingsService& settings,
                  Scheduler& scheduler, const LocalCalendar& calendar,
                  std::function<bool()> userSeesTheOutcome);
    ChangeNotices(const ChangeNotices&) = delete;
    ChangeNotices& operator=(const ChangeNotices&) = delete;

    // The PC was unlocked: a notice that waited for it is shown now.
    void onUnlocked();

    // Whether Windows would show a notification to the user now (SHQueryUserNotificationState);
    // tests stand in for it.
    std::function<bool()> userAcceptsNotices;

    const NoticeCard& card() const { return _card; }

private:
    // What a notice is about: a session's start or end, or a change of what holds it.
    struct Seen {
        bool on = false;
        SessionSource source = SessionSource::manual;
        bool operator==(const Seen&) const = default;
    };

    void _onChanged();
    void _compose();
    bool _frameShown() const;
    void _show(const std::string& text);

    HWND _frame;
    SessionController& _sessions;
    const SettingsService& _settings;
    Scheduler& _scheduler;
    const LocalCalendar& _calendar;
    std::function<bool()> _userSeesTheOutcome;
    NoticeCard _card;
    Seen _seen;
    // A change to tell of, composed once the event that made it is over, in a task posted
    // behind it: a session that ends by itself says why only after it has ended.
    bool _composing = false;
    std::shared_ptr<ChangeNotices*> _alive = std::make_shared<ChangeNotices*>(this);
    std::optional<std::string> _waitingForUnlock;
    Connection _listening;
};

}  // namespace lumivo
