#pragma once

// The page's state and handlers; private to the page's own source files.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/i18n/translation.h"
#include "core/page/page_model.h"
#include "core/policy/managed_policies.h"
#include "core/ports/file_dialog.h"
#include "core/ports/scheduler.h"
#include "core/services/app_settings.h"
#include "core/services/update_service.h"
#include "core/signal.h"
#include "ui/dialogs/dialog_stack.h"
#include "ui/history/history_view.h"
#include "ui/home_page.h"
#include "ui/logo_image.h"
#include "ui/options/options_dialog.h"
#include "ui/page/controls_panel.h"
#include "ui/page/page_footer.h"
#include "ui/page/status_section.h"
#include "ui/page/task_timer_panel.h"
#include "win32/bound_window.h"

namespace lumivo {

class Painter;

class HomePage::State : public win32::BoundWindow {
public:
    State(HWND parent, SettingsService& settings, SessionController& sessions,
          LumivoService& service, Scheduler& scheduler, PagePorts ports,
          std::function<void()> onQuit, const UpdateEnvironment* updates,
          const ManagedPolicies& policies);
    ~State() override;
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    void rebuild();
    // rebuild() after reading the power, status and task lines afresh; the tick runs again.
    void refresh();
    bool handleDialogMessage(MSG& message);
    void focusFirstControl();
    void applyPolicies();
    void openOptions() { _options->open(); }
    bool optionsOpen() const { return _options->isOpen(); }
    void openLanguage() { _options->openLanguage(); }
    bool languageOpen() const { return _options->languageOpen(); }
    void openHistory();
    void showNotice(const std::wstring& body) { _showNotice(body); }
    void onSystemColorsChanged();
    void onHidden();
    // Keeps the page's UI state and hands a change on to every window inside the page.
    void updateUiState(WPARAM change);
    WORD uiState() const { return _uiState; }

    std::function<void(const std::string&)> openUrl;
    void useFileDialog(FileDialog& dialog) { _fileDialog = &dialog; }
    // What the page shows, as of the latest rebuild().
    const PageModel& model() const { return _model; }
    std::string _status = tr("OFF");
    std::string _power;
    std::string _taskStatus = tr("NO TASK RUNNING");

private:
    // Window and view (home_page_view.cpp).
    void _createWindow(HWND parent);
    LRESULT onMessage(UINT message, WPARAM wp, LPARAM lp) override;
    // The panels, created in reading order, which is the order Tab walks them in.
    void _createControls();
    void _layoutControls();
    void _paint(HDC dc);
    void _paintHeader(Painter& painter);
    UINT _dpi() const;

    // Life of the page (home_page.cpp).
    void _initState();
    void _startupSequence();
    void _tick();
    // Starts the one-second tick unless it runs.
    void _keepTicking();
    void _togglePower();
    // Saves the settings; a failure is shown in a notice and yields false.
    bool _saveSettings();
    bool _mounted() const { return static_cast<bool>(_window); }
    std::function<void()> _whileMounted(std::function<void()> action);

    // What the controls panel's switches and fields do (home_page_controls.cpp).
    void _onBatteryToggle(bool value);
    void _storeControlFields();
    void _saveControlFields();
    void _onStartup(bool value);
    // Brings the Run value in line; a refusal of the registry is shown in a notice and yields
    // false.
    bool _writeRunValue(bool startWithWindows, bool startHidden);

    // What the organisation's policies lock or narrow (page_policies.cpp).
    const EffectivePolicies& _policy() const { return _policies.effective(); }
    void _bringRunValueInLine(bool atStart = false);
    void _fitNudgeFieldToPolicy();

    // What the task timer panel's controls do (home_page_task.cpp).
    void _startTask();
    void _stopTask();
    void _onTimerSound(bool value);
    void _pickMusic();
    void _clearMusic();
    void _testSound();

    // Notices (page_notices.cpp).
    void _onStillOn();
    void _onBatteryLow();
    void _showNotice(const std::wstring& body);
    void _onTaskDone();
    void _showTaskDoneNotice();

    // History (page_history.cpp).
    void _syncHistory();
    // The dialog or history view that has the keyboard, none when the page itself has it.
    HWND _modalTop() const;

    // Updates (page_updates.cpp).
    void _checkForUpdates();
    void _promptUpdate(const UpdateInfo& info);
    void _installUpdate(const UpdateInfo& info);

    AppSettings& _s();
    // The sound player; throws std::logic_error for a page given none.
    SoundService& _sound();

    SettingsService& _settings;
    SessionController& _sessions;
    LumivoService& _service;
    Scheduler& _scheduler;
    PagePorts _ports;
    std::function<void()> _onQuit;
    const UpdateEnvironment* _updates;
    const ManagedPolicies& _policies;

    PageModel _model;
    LogoImage _logo;
    std::unique_ptr<DialogStack> _dialogs;
    std::unique_ptr<OptionsDialog> _options;
    WORD _uiState = UISF_HIDEFOCUS;  // focus cues show once the keyboard is used
    std::unique_ptr<StatusSection> _statusSection;
    std::unique_ptr<ControlsPanel> _controls;
    std::unique_ptr<TaskTimerPanel> _taskTimer;
    std::unique_ptr<PageFooter> _footer;
    bool _startupForced = false;  // the Run value is the organisation's, not the setting's
    std::unique_ptr<FileDialog> _systemFileDialog;
    FileDialog* _fileDialog = nullptr;           // the system's, or a test's
    std::unique_ptr<HistoryView> _history;       // made when first opened
    std::optional<UpdateInfo> _availableUpdate;  // a newer release that the check found
    std::unique_ptr<UpdateService> _updateCheck;
    bool _updateCheckSkipped = false;  // the organisation's policy was against it
    ScheduledTimer _timer;
    // The session's and the engine's events, for as long as the page lives.
    std::vector<Connection> _listening;
    // Lets posted work find out that the page has gone before it runs.
    std::shared_ptr<int> _lifetime = std::make_shared<int>(0);
};

}  // namespace lumivo
