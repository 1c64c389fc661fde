// What an organisation's policies do to the page: Start with Windows forced and locked, the
// nudge field locked or narrowed, the auto-off field bounded, each with a small line that says
// who decided.
#include <exception>
#include <string>

#include "core/ports/run_value.h"
#include "ui/page/home_page_state.h"
#include "win32/sentry_bootstrap.h"
#include "win32/wide_text.h"

namespace lumivo {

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
        _ports.runValue.bringInLine(forced.value_or(_s().startWithWindows), _s().startHidden);
    } catch (const std::exception& error) {
        // Not what the user just asked for, and under a policy nothing they could change: it is
        // reported instead of shown.
        ::OutputDebugStringW(
            (L"Lumivo: Start with Windows not applied: " + win32::widen(error.what()) + L"\n")
                .c_str());
        captureError(std::current_exception());
    }
}

void HomePage::State::_fitNudgeFieldToPolicy() {
    if (_policy().nudgeIntervalNarrowed()) _controls->fitNudgeField(_policy().nudgeIntervalRange());
}

}  // namespace lumivo
