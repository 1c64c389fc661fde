#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/ports/clock.h"
#include "core/ports/session_history.h"
#include "core/services/lumivo_service.h"
#include "core/signal.h"

namespace lumivo {

// The one way a session starts, changes and ends, whoever asks: the page, the tray, the hotkey,
// the command line or a rule. A new session ends the running one first, so each keeps a record
// of its own; a start is recorded only when the engine really turned on (an organisation's
// policy may refuse it), and every end the engine reports is recorded, however it came about.
class SessionController {
public:
    SessionController(LumivoService& engine, SessionHistory& history);
    SessionController(const SessionController&) = delete;
    SessionController& operator=(const SessionController&) = delete;

    // Each is true when a session runs afterwards.
    bool turnOn(std::int64_t minutes, SessionOrigin origin = {});
    // Ends at `deadline` itself ("until 17:30").
    bool turnOnUntil(TimePoint deadline, SessionOrigin origin = {});
    // Lasts until turned off or until `attachment` ends it (a watched process); the attachment
    // goes with the session, however it ends.
    bool turnOnWith(SessionOrigin origin, std::unique_ptr<SessionAttachment> attachment);
    // Off when on; otherwise on for `minutes` (0: until turned off).
    bool toggle(std::int64_t minutes, SessionOrigin origin = {});
    void turnOff(TurnOffOptions options = {});
    // The running session goes on as one, under a new origin (another program now holds it).
    void rename(SessionOrigin origin);

    const LumivoService& engine() const { return _engine; }
    bool isOn() const { return _engine.isOn(); }
    // The latest status line: while off, it says how the last session ended.
    const std::string& statusLine() const { return _statusLine; }

    // The session started, changed or ended, whatever caused it; once per action.
    Signal<> changed;
    // A session ended, after its record was taken.
    Signal<> ended;
    // The history could not be written; the record is kept and written with the next session.
    Signal<const std::string&> historyWriteFailed;

private:
    // Defers `changed` to the end of the outermost action, so one click is one change.
    class Action;

    bool _started();
    void _onEngineStatus(const std::string& status);
    void _onEngineSessionEnded();
    void _announce();

    LumivoService& _engine;
    SessionHistory& _history;
    std::string _statusLine = "OFF";
    int _actionDepth = 0;
    bool _changedInAction = false;
    Connection _statusConnection;
    Connection _endedConnection;
};

}  // namespace lumivo
