/*
 * Makes the power plan follow a condition: update() compares what is wanted with what is held and
 * calls _take() or _putBack(). Session and settings signals call it, as do the constructor and
 * outside callers. `_saved` is set only while the plan carries the change, and the restore file
 * covers the same span on disk, written before the plan is changed and removed after it is
 * restored.
 */
#include "core/session/lid_action_hold.h"

#include <system_error>

#include "core/i18n/translation.h"
#include "core/policy/managed_policies.h"
#include "core/services/settings_service.h"
#include "core/session/lid_action_file.h"
#include "core/session/lid_close_behavior.h"
#include "core/session/session_controller.h"

namespace lumivo {

LidActionHold::LidActionHold(const SettingsService& settings, const ManagedPolicies& policies,
                             SessionController& sessions, Ports ports)
    : _settings(settings),
      _policies(policies),
      _sessions(sessions),
      _ports(std::move(ports)),
      _sessionsChanged(sessions.changed.connect([this] { update(); })),
      _settingsChanged(settings.changed.connect([this] { update(); })) {
    // The signals report later changes only; a session may already be running.
    update();
}

LidActionHold::~LidActionHold() { _putBack(); }

void LidActionHold::update() {
    if (_wanted()) {
        // Without this test a repeated update() would find the hold's own file in _take() and give
        // up.
        if (!holding()) _take();
    } else {
        _putBack();
    }
}

bool LidActionHold::_wanted() const {
    // `_refused` is never cleared, so one refusal lasts as long as this object.
    return !_refused && _sessions.isOn() &&
           lidCloseBehavior(_settings.settings, _policies.effective()) == "keep_running_on_ac" &&
           _ports.onAc();
}

void LidActionHold::_take() {
    // A file still there holds a value an earlier run could not put back: writing over it
    // would lose the user's own action for good.
    if (_ports.file.exists()) {
        _giveUp(
            tr("Lumivo has not yet put back what closing the lid did before, so it leaves the "
               "lid to Windows."));
        return;
    }
    const std::optional<LidAction> own = _ports.scheme.activeLidAction();
    if (!own) {
        _giveUp(
            tr("Windows did not tell Lumivo what closing the lid does, so the lid does what "
               "Windows decides."));
        return;
    }
    // `_saved` stays empty, so holding() is false and a later update() looks at the plan again.
    if (own->onAc == LidAction::kDoNothing) return;  // nothing to change, nothing to put back
    try {
        _ports.file.save(*own);
    } catch (const std::system_error&) {
        _giveUp(
            tr("Lumivo could not keep a copy of what closing the lid does, so it leaves the lid "
               "to Windows."));
        return;
    }
    if (!_ports.scheme.writeLidAction({own->scheme, LidAction::kDoNothing})) {
        // The plan was not changed, and a file left behind would make the next _take() stop at its
        // first check.
        _ports.file.remove();
        _giveUp(
            tr("Windows did not let Lumivo change what closing the lid does (the power plan may "
               "be managed), so the lid does what Windows decides."));
        return;
    }
    _saved = own;
}

void LidActionHold::_putBack() {
    if (!_saved) return;
    // A refused write keeps the file, so that the next start tries again.
    if (!_ports.scheme.writeLidAction(*_saved)) return;
    _ports.file.remove();
    _saved.reset();
}

void LidActionHold::_giveUp(const std::string& why) {
    // Set before the notice goes out, so a listener that calls update() does not start another
    // attempt.
    _refused = true;
    notice.emit(why);
}

}  // namespace lumivo
