#include "ui/home_page.h"

#include <exception>
#include <stdexcept>

#include "core/i18n/translation.h"
#include "core/page/page_model.h"
#include "core/page_fields.h"
#include "core/services/lumivo_service.h"
#include "core/services/settings_service.h"
#include "core/services/sound_service.h"
#include "core/session/session_controller.h"
#include "core/site_links.h"
#include "ui/onboarding_dialog.h"
#include "ui/page/home_page_state.h"
#include "ui/palette.h"
#include "win32/url_launcher.h"
#include "win32/wide_text.h"

namespace lumivo {

namespace {

BOOL CALLBACK sendUiStateChange(HWND window, LPARAM change) {
    SendMessageW(window, WM_UPDATEUISTATE, static_cast<WPARAM>(change), 0);
    return TRUE;
}

}  // namespace

HomePage::State::State(HWND parent, SettingsService& settings, SessionController& sessions,
                       LumivoService& service, Scheduler& scheduler, PagePorts ports,
                       std::function<void()> onQuit, const UpdateEnvironment* updates,
                       const ManagedPolicies& policies)
    : openUrl(win32::openInBrowser),
      _settings(settings),
      _sessions(sessions),
      _service(service),
      _scheduler(scheduler),
      _ports(std::move(ports)),
      _onQuit(std::move(onQuit)),
      _updates(updates),
      _policies(policies) {
    _createWindow(parent);
    _dialogs = std::make_unique<DialogStack>(_window.get());
    _options = std::make_unique<OptionsDialog>(
        *_dialogs, OptionsDialog::Services{
                       _s(), [this] { return _saveSettings(); },
                       [this](bool startHidden) {
                           // A policy's Start with Windows wins over the setting's; without
                           // either there is no Run value to write.
                           if (!_policy().startWithWindows.value_or(_s().startWithWindows)) {
                               return true;
                           }
                           return _writeRunValue(true, startHidden);
                       },
                       _policies, _ports.modernStandby});
    _initState();
}

HomePage::State::~State() {
    _timer.reset();
    _listening.clear();
    try {
        _saveControlFields();
    } catch (...) {
        // Going away: nobody is left to tell.
    }
    if (SoundService* sound = _ports.sound) {
        try {
            sound->stop();
        } catch (...) {
            // Going away: a sound that cannot be stopped plays to its end.
        }
    }
    _dialogs.reset();
}

AppSettings& HomePage::State::_s() { return _settings.settings; }

SoundService& HomePage::State::_sound() {
    if (!_ports.sound) throw std::logic_error("The page has no sound player");
    return *_ports.sound;
}

void HomePage::State::_initState() {
    _power = _ports.powerLine();
    _createControls();
    _bringRunValueInLine(true);
    _fitNudgeFieldToPolicy();
    // The line is the engine's as it says it: a silent end leaves the last one the page showed.
    _listening.push_back(_service.statusChanged.connect([this](const std::string& status) {
        _status = status;
        rebuild();
    }));
    _listening.push_back(_sessions.changed.connect([this] {
        // A session that ended while the history is open shows up in it at once.
        _syncHistory();
        rebuild();
    }));
    _listening.push_back(_service.stillOn.connect([this] { _onStillOn(); }));
    _listening.push_back(_service.batteryLow.connect([this] { _onBatteryLow(); }));
    _listening.push_back(_service.taskDone.connect([this] { _onTaskDone(); }));
    // Dialogs may open from here, so only once the page has been shown.
    _scheduler.post(_whileMounted([this] { _startupSequence(); }));
    _keepTicking();
    rebuild();
}

void HomePage::State::_keepTicking() {
    if (_timer) return;
    _timer =
        ScheduledTimer(_scheduler, _scheduler.every(std::chrono::seconds(1), [this] { _tick(); }));
}

std::function<void()> HomePage::State::_whileMounted(std::function<void()> action) {
    return [alive = std::weak_ptr<int>(_lifetime), action = std::move(action)] {
        if (!alive.expired()) action();
    };
}

void HomePage::State::_startupSequence() {
    if (!_s().customSoundPath.empty()) _sound().preload(_s().customSoundPath);
    if (_s().onboardingSeen) {
        _checkForUpdates();
        return;
    }
    showOnboardingDialog(*_dialogs, openUrl, _whileMounted([this] {
        _s().onboardingSeen = true;
        _saveSettings();
        _checkForUpdates();
    }));
}

void HomePage::State::_tick() {
    _service.pollTaskTimer();
    // Nothing of a page hidden in the tray can be seen, and refreshing it every second was most
    // of what the program cost while it waited; the shell refreshes it as it shows it again.
    if (IsWindowVisible(_window.get())) {
        refresh();
        return;
    }
    // Hidden with no countdown to watch, waking every second would be all the program does
    // while it waits: the tick stops until the page is refreshed for showing.
    if (!_service.taskEndsAt()) _timer.reset();
}

void HomePage::State::refresh() {
    // Before the window shows (the shell refreshes the page as it is about to appear).
    _keepTicking();
    const auto remaining = _service.taskRemainingHms();
    _power = _ports.powerLine();
    if (_service.isOn()) _status = _service.buildStatus();
    // The countdown keeps the wider gap the line has always had while it ticks.
    if (remaining) _taskStatus = fill(tr("TASK  {remaining}"), {{"remaining", *remaining}});
    _syncHistory();
    rebuild();
}

void HomePage::State::_togglePower() {
    const std::int64_t autoOff = autoOffMinutesFrom(win32::narrow(_controls->autoOffText()));
    _s().intervalSeconds =
        nudgeSecondsFrom(win32::narrow(_controls->nudgeText()), _policy().nudgeIntervalRange());
    _fitNudgeFieldToPolicy();
    _s().timedMinutes = autoOff;
    if (!_saveSettings()) return;
    _sessions.toggle(autoOff);
}

bool HomePage::State::_saveSettings() {
    try {
        _settings.save();
        return true;
    } catch (const std::exception& error) {
        // Said out loud: a button or switch that silently does nothing looks broken, and a full
        // or read-only data folder is something the user can fix.
        _showNotice(
            win32::widen(fill(tr("Could not save settings: {error}"), {{"error", error.what()}})));
        return false;
    }
}

void HomePage::State::rebuild() {
    if (!_mounted()) return;
    PageInputs inputs{_status, _power, _taskStatus};
    inputs.updateAvailable = _availableUpdate.has_value();
    inputs.soundPlaying = _ports.sound && _ports.sound->isPlaying();
    _model = pageModelOf(inputs, _s(), _policy());
    _statusSection->sync(_model);
    _controls->sync(_model, [this] { focusFirstControl(); });
    _taskTimer->sync(_model, _dpi());
    _footer->sync(_model);
    InvalidateRect(_window.get(), nullptr, FALSE);
    // The barrier shows a picture of the page; keep it current so the lines move behind it.
    if (_dialogs->size() > 0) _dialogs->relayout();
}

bool HomePage::State::handleDialogMessage(MSG& message) {
    const HWND page = _window.get();
    // Wine's dialog manager never ends its search for a mnemonic from inside a hidden window,
    // which is where the Enter that closed a dialog leaves its character.
    if (!page || !IsWindowVisible(message.hwnd)) return false;
    const bool keyPressed = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
    const bool onPage = message.hwnd == page || IsChild(page, message.hwnd);
    if (keyPressed && onPage && (_uiState & UISF_HIDEFOCUS)) {
        // Mouse users never see focus cues; the first key press shows them.
        updateUiState(MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS));
    }
    // A dialog keeps the keyboard inside itself; the page's controls are walked in the order
    // they were created, which is their reading order.
    const HWND top = _modalTop();
    return IsDialogMessageW(top ? top : page, &message) != FALSE;
}

void HomePage::State::updateUiState(WPARAM change) {
    _uiState = withUiStateChange(_uiState, change);
    // Every window inside, dialogs and the fields' text areas included.
    EnumChildWindows(_window.get(), sendUiStateChange, static_cast<LPARAM>(change));
}

void HomePage::State::focusFirstControl() {
    if (!_statusSection) return;  // still being created
    const HWND top = _modalTop();
    SetFocus(top ? top : _statusSection->powerButton());
}

void HomePage::State::onSystemColorsChanged() {
    if (!Palette::refresh()) return;
    RedrawWindow(_window.get(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    // The barriers show a picture of the page in the old colours.
    _dialogs->relayout();
    if (_history) _history->layout();
}

HomePage::HomePage(HWND parent, SettingsService& settings, SessionController& sessions,
                   LumivoService& service, Scheduler& scheduler, PagePorts ports,
                   std::function<void()> onQuit, const UpdateEnvironment* updates,
                   const ManagedPolicies* policies)
    : _state(std::make_unique<State>(parent, settings, sessions, service, scheduler,
                                     std::move(ports), std::move(onQuit), updates,
                                     policies ? *policies : ManagedPolicies::none())) {}

HomePage::~HomePage() = default;

HWND HomePage::window() const { return _state->window(); }

void HomePage::rebuild() { _state->refresh(); }

bool HomePage::handleDialogMessage(MSG& message) { return _state->handleDialogMessage(message); }

void HomePage::focusFirstControl() { _state->focusFirstControl(); }

void HomePage::applyPolicies() { _state->applyPolicies(); }

void HomePage::openOptions() { _state->openOptions(); }

bool HomePage::optionsOpen() const { return _state->optionsOpen(); }

void HomePage::openLanguage() { _state->openLanguage(); }

bool HomePage::languageOpen() const { return _state->languageOpen(); }

void HomePage::openHistory() { _state->openHistory(); }

void HomePage::showNotice(const std::wstring& body) { _state->showNotice(body); }

void HomePage::onSystemColorsChanged() { _state->onSystemColorsChanged(); }

void HomePage::onHidden() { _state->onHidden(); }

const std::string& HomePage::powerLine() const { return _state->model().powerLine; }

const std::string& HomePage::status() const { return _state->model().status; }

const std::string& HomePage::taskStatus() const { return _state->model().taskLine; }

void HomePage::setUrlOpener(std::function<void(const std::string&)> openUrl) {
    _state->openUrl = std::move(openUrl);
}

}  // namespace lumivo
