// What an organisation's policies do to the page: Start with Windows forced and locked, the
// nudge field locked or narrowed, the auto-off field bounded, each with a small line that says
// who decided.
#include <exception>
#include <string>

#include "core/page_fields.h"
#include "ui/home_page_state.h"
#include "win32/sentry_bootstrap.h"
#include "win32/wide_text.h"

namespace lumivo {

namespace {

enum ControlsRow { kNudgeRow = 0, kAutoOffRow = 1, kStartWithWindowsRow = 2 };

bool holdsFocus(const Widget& control) {
    const HWND focus = ::GetFocus();
    return focus && (focus == control.window() || ::IsChild(control.window(), focus));
}

}  // namespace

void HomePage::State::applyPolicies() {
    if (!_mounted()) return;
    _bringRunValueInLine();
    _fitNudgeFieldToPolicy();
    if (_updateCheckSkipped && !_policy().updatesDisabled()) _checkForUpdates();
    refresh();
}

void HomePage::State::_bringRunValueInLine(bool atStart) {
    const std::optional<bool> forced = _policy().startWithWindows;
    // Once the policy is lifted, the user's own setting holds again. A policy lifted while
    // Lumivo was not running left the Run value as it forced it, so a start looks too.
    if (!forced && !_startupForced && !atStart) return;
    _startupForced = forced.has_value();
    try {
        _startup.bringInLine(forced.value_or(_s().startWithWindows), _s().startHidden);
    } catch (const std::exception& error) {
        // Not what the user just asked for, and under a policy nothing they could change: it is
        // reported instead of shown.
        ::OutputDebugStringW(
            (L"Lumivo: Start with Windows not applied: " + win32::widen(error.what()) + L"\n")
                .c_str());
        captureError(std::current_exception());
    }
}

// A field left outside the organisation's range shows the value that is used.
void HomePage::State::_fitNudgeFieldToPolicy() {
    if (!_policy().nudgeIntervalNarrowed()) return;
    const std::wstring used = std::to_wstring(
        nudgeSecondsFrom(win32::narrow(_nudge->text()), _policy().nudgeIntervalRange()));
    if (_nudge->text() != used) _nudge->setText(used);
}

void HomePage::State::_syncManagedControls() {
    _manage(*_nudge, kNudgeRow, _model.nudge);
    _manage(*_autoOff, kAutoOffRow, _model.autoOff);
    _startWithWindows->setValue(_model.startWithWindowsValue);
    _manage(*_startWithWindows, kStartWithWindowsRow, _model.startWithWindows);
}

void HomePage::State::_manage(Widget& control, int row, const ManagedControl& managed) {
    const bool hadFocus = managed.locked && holdsFocus(control);
    control.setEnabled(!managed.locked);
    // A control locked under the keyboard's focus would leave the keyboard nowhere.
    if (hadFocus) focusFirstControl();
    const std::wstring note = win32::widen(managed.note);
    control.setDescription(note);
    _managedNotes[static_cast<std::size_t>(row)] = note;
}

}  // namespace lumivo
