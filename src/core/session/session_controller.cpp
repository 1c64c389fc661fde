/*
 * Wraps the engine's commands so that one request gives one `changed` signal and a matching
 * history record. Public calls open an Action, which counts nesting; what the engine reports
 * meanwhile only sets a flag, and the outermost Action emits when it closes. Starts are recorded
 * by _started() and ends by the engine's own signal, so a session the engine ends by itself is
 * recorded too.
 */
#include "core/session/session_controller.h"

#include <exception>
#include <utility>

namespace lumivo {

class SessionController::Action {
public:
    explicit Action(SessionController& owner) : _owner(owner) { ++_owner._actionDepth; }
    ~Action() {
        // Turning on over a running session goes to depth 1, then 2 inside turnOff(), and emits
        // once on the way back to 0. The flag is cleared before emitting, so a listener that
        // starts another action finds a clean state.
        if (--_owner._actionDepth == 0 && std::exchange(_owner._changedInAction, false)) {
            _owner.changed.emit();
        }
    }
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

private:
    SessionController& _owner;
};

// The connections are the last members: the state their callbacks use exists before them and is
// destroyed after them.
SessionController::SessionController(LumivoService& engine, SessionHistory& history)
    : _engine(engine),
      _history(history),
      _statusConnection(engine.statusChanged.connect(
          [this](const std::string& status) { _onEngineStatus(status); })),
      _endedConnection(engine.sessionEnded.connect([this] { _onEngineSessionEnded(); })) {}

bool SessionController::turnOn(std::int64_t minutes, SessionOrigin origin) {
    Action action(*this);
    // Ends the old session before the new one starts, so their history records do not overlap. If
    // the engine then refuses the start, the old session is still gone.
    turnOff();
    _engine.turnOn(minutes, std::move(origin));
    return _started();
}

bool SessionController::turnOnUntil(TimePoint deadline, SessionOrigin origin) {
    Action action(*this);
    turnOff();
    _engine.turnOnUntil(deadline, std::move(origin));
    return _started();
}

bool SessionController::turnOnWith(SessionOrigin origin,
                                   std::unique_ptr<SessionAttachment> attachment) {
    Action action(*this);
    turnOff();
    _engine.turnOn(0, std::move(origin));
    _engine.attachToSession(std::move(attachment));
    return _started();
}

bool SessionController::toggle(std::int64_t minutes, SessionOrigin origin) {
    if (!_engine.isOn()) return turnOn(minutes, std::move(origin));
    turnOff();
    return false;
}

void SessionController::turnOff(TurnOffOptions options) {
    // Turning off while off records nothing and signals nothing.
    if (!_engine.isOn()) return;
    Action action(*this);
    _engine.turnOff(options);
    _announce();
}

void SessionController::rename(SessionOrigin origin) {
    Action action(*this);
    _engine.renameSession(std::move(origin));
}

bool SessionController::_started() {
    _announce();
    if (!_engine.isOn()) return false;
    _history.sessionStarted(_engine.origin().source);
    return true;
}

void SessionController::_onEngineStatus(const std::string& status) {
    // Stored before announcing, so listeners of `changed` read the new line.
    _statusLine = status;
    _announce();
}

void SessionController::_onEngineSessionEnded() {
    // A failed write must not keep `ended` and `changed` from going out.
    try {
        _history.sessionEnded();
    } catch (const std::exception& error) {
        historyWriteFailed.emit(error.what());
    }
    ended.emit();
    _announce();
}

void SessionController::_announce() {
    if (_actionDepth > 0) {
        _changedInAction = true;
        return;
    }
    changed.emit();
}

}  // namespace lumivo
