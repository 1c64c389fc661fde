#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/policy/managed_policies.h"
#include "core/ports/awake_primitives.h"
#include "core/ports/clock.h"
#include "core/ports/scheduler.h"
#include "core/services/session_origin.h"
#include "core/signal.h"

namespace lumivo {

class SettingsService;

struct TurnOffOptions {
    bool silent = false;     // no "OFF" status line
    bool switching = false;  // a new session follows at once: no sessionEnded
    const char* status = "OFF";  // the status line reported, unless silent
};

// Something that belongs to one session alone, such as the wait on the process the session lasts
// for: the engine lets it go as that session ends, however it ends.
class SessionAttachment {
public:
    virtual ~SessionAttachment() = default;
};

// The awake engine: on/off state, the periodic tick that keeps the machine awake, the auto-off,
// battery and still-on rules, the status line, and the task timer's deadline.
class LumivoService {
public:
    // Deadlines further out are bounded to this, so no auto-off value can overflow the clock.
    static constexpr std::int64_t kMaxAutoOffMinutes = 10LL * 366 * 24 * 60;

    // policies, which must outlive the engine, are asked at each turn-on and tick.
    LumivoService(SettingsService& settings, const Clock& clock, Scheduler& scheduler,
                  AwakePrimitives& awake,
                  const ManagedPolicies& policies = ManagedPolicies::none());
    LumivoService(const LumivoService&) = delete;
    LumivoService& operator=(const LumivoService&) = delete;

    void toggle(std::int64_t minutes);
    void turnOn(std::int64_t minutes, SessionOrigin origin = {});
    void turnOff(TurnOffOptions options = {});
    // A timed session that ends at `deadline` itself ("until 17:30"), not at the first tick
    // after it; its status shows the minutes left at the start, rounded up.
    void turnOnUntil(TimePoint deadline, SessionOrigin origin = {});
    // The running session goes on under `origin`, which the status line and the power request
    // name from now on; with none running nothing changes.
    void renameSession(SessionOrigin origin);
    // Ties `attachment` to the running session; with none running it is let go at once.
    void attachToSession(std::unique_ptr<SessionAttachment> attachment);

    // The policies in force changed: a running session gets the new session limit at once
    // (and ends if it is already past it); the nudge follows at its next tick.
    void applyPolicies();

    // What Windows does to the user's session, as the shell hears it. While the session is locked
    // no nudge is sent (it could not reach the secure desktop and must not count as presence);
    // the setting "lock_behavior" decides the rest: "keep_awake" holds on, "pause" lets go
    // until unlock, "end" ends the running session ("OFF - locked"). Unlock and resume from
    // sleep hold on again and tick at once, so a deadline passed meanwhile ends the session.
    // Whether the session is locked at all is asked of `awake` as the engine is made.
    void onLocked();
    void onUnlocked();
    void onResumed();
    bool locked() const { return _locked; }
    // The laptop's lid, as Windows reports it. Under the lid-close choice "end" closing it ends
    // the running session ("OFF - lid closed"), so that Windows' own lid action takes over; only
    // a change counts, so a session started with the lid already closed (a docked laptop) runs.
    void onLidClosed();
    void onLidOpened();
    // True while a lock let go of the execution state and the power request.
    bool pausedByLock() const { return _pausedByLock; }

    int intervalSeconds() const;
    // Whether sessions keep the display on too, as the organisation or the user decided. When
    // they do not, a session holds the system alone and sends no nudges: a nudge is input, and
    // would keep the display on after all.
    bool keepsDisplayOn() const;
    std::string buildStatus() const;

    // The task timer: a passive deadline noticed by pollTaskTimer(), independent of sessions.
    void startTaskTimer(std::int64_t minutes);
    void pollTaskTimer();
    std::optional<std::string> taskRemainingHms() const;
    void clearTaskTimer();

    bool isOn() const { return _isOn; }
    // The engine's time, for views that must agree with its status line.
    const Clock& clock() const { return _clock; }
    std::optional<TimePoint> sessionStart() const { return _sessionStart; }
    std::optional<TimePoint> autoOffAt() const { return _autoOffAt; }
    // The session was turned on until a time of day, and ends at that time.
    bool endsAtTimeOfDay() const { return _exactDeadline && _autoOffAt == _exactDeadline; }
    std::int64_t sessionMinutes() const { return _sessionMinutes; }
    // The running session's origin; the default one while off.
    const SessionOrigin& origin() const { return _origin; }
    bool stillOnNotified() const { return _stillOnNotified; }
    std::optional<TimePoint> taskEndsAt() const { return _taskEndsAt; }

    // The status line changed.
    Signal<const std::string&> statusChanged;
    Signal<> taskDone;
    // The battery fell below its threshold and the session ended.
    Signal<> batteryLow;
    // The session has been on for the reminder's hours.
    Signal<> stillOn;
    // A session ended, however it ended (not when a new session replaces it at once).
    Signal<> sessionEnded;

private:
    // The cause decides what a rejected nudge means: on a timer tick the session ends with an
    // error; on a tick that an unlock or a resume asked for, the next timer tick tries again,
    // since the desktop may still be switching back.
    enum class TickCause { timer, wake };
    void _tick(TickCause cause = TickCause::timer);
    AwakeScope _scope() const;
    void _holdAwake();
    void _holdPowerRequest();
    void _letGo();
    void _endWithError();
    bool _inputIsFresh();
    void _applySessionLimit();
    bool _endIfPastDeadline();  // true when it ended the session
    void _nudge();
    void _maybeReschedule(int seconds);
    void _checkStillOn();
    bool _checkBattery();  // true when it ended the session
    void _startTickTimer(std::chrono::seconds period);
    void _armDeadline();
    void _emit(const std::string& status) const;
    static std::string _fmt(std::chrono::system_clock::duration d);

    SettingsService& _settings;
    const Clock& _clock;
    Scheduler& _scheduler;
    AwakePrimitives& _awake;
    const ManagedPolicies& _policies;

    bool _isOn = false;
    std::optional<TimePoint> _sessionStart;
    std::optional<TimePoint> _autoOffAt;
    std::int64_t _requestedMinutes = 0;       // what the session was turned on for; 0: until off
    std::optional<TimePoint> _exactDeadline;  // the time of day it was turned on until, if any
    std::int64_t _sessionMinutes = 0;         // that, within the organisation's session limit
    SessionOrigin _origin;
    bool _stillOnNotified = false;
    std::optional<TimePoint> _taskEndsAt;
    ScheduledTimer _tickTimer;
    ScheduledTimer _deadlineTimer;  // only for a session with an exact deadline
    std::unique_ptr<SessionAttachment> _attachment;
    std::optional<std::chrono::seconds> _tickInterval;
    bool _locked = false;
    bool _pausedByLock = false;
    std::optional<AwakeScope> _requestScope;  // of the power request held, if any
    bool _lidClosed = false;
};

}  // namespace lumivo
