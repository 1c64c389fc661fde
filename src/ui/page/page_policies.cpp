// What an organisation's policies do to the page: Start with Windows forced and locked, the
// nudge field locked or narrowed, the auto-off field bounded, each with a small line that says
// who decided.
#include <exception>
#include <string>

#include "ui/page/home_page_state.h"
#include "win32/sentry_bootstrap.h"
#include "win32/wide_text.h"

namespace lumivo {

void HomePage::State::applyPolicies() {
    if (!_mounted()) return;
    _enforceStartupPolicy();
    _fitNudgeFieldToPolicy();
    if (_updateCheckSkipped && !_policy().updatesDisabled()) _checkForUpdates();
    refresh();
}

void HomePage::State::_enforceStartupPolicy() {
    const std::optional<bool> forced = _policy().startWithWindows;
    // Once the policy is lifted, the user's own setting holds again.
    if (!forced && !_startupForced) return;
    _startupForced = forced.has_value();
    try {
        _startup.setEnabled(forced.value_or(_s().startWithWindows), _s().startHidden);
    } catch (const std::exception& error) {
        // Nothing the user could do about it: the organisation decided. It is reported instead.
        ::OutputDebugStringW((L"Lumivo: Start with Windows policy not applied: " +
                              win32::widen(error.what()) + L"\n")
                                 .c_str());
        captureError(std::current_exception());
    }
}

void HomePage::State::_fitNudgeFieldToPolicy() {
    if (_policy().nudgeIntervalNarrowed()) _controls->fitNudgeField(_policy().nudgeIntervalRange());
}

}  // namespace lumivo
