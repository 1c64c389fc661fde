// The task timer panel: its status and sound file lines, the minutes field, the timer sound
// switch, the sound buttons (MUSIC, CLEAR, TEST/STOP) and START TASK / STOP.
#include <filesystem>
#include <optional>
#include <string>

#include "core/page_fields.h"
#include "core/path_text.h"
#include "core/services/lumivo_service.h"
#include "core/services/settings_service.h"
#include "core/services/sound_import.h"
#include "core/services/sound_service.h"
#include "core/utf8_path.h"
#include "ui/brand.h"
#include "ui/home_page_ids.h"
#include "ui/home_page_layout.h"
#include "ui/home_page_state.h"
#include "ui/painter.h"
#include "win32/open_file_dialog.h"
#include "win32/wide_text.h"

namespace lumivo {

namespace layout = page_layout;

namespace {

// Shared by each button that miniButtonLook styles; it rounds the fill and the outline alike.
constexpr float kMiniButtonRadius = 4;
// `accent` at 12 % opacity.
constexpr std::uint32_t kAccentWash = (Brand::accent & 0x00FFFFFF) | 0x1F000000;

// The first option that is set decides the look.
ButtonLook miniButtonLook(bool filled, bool accent, bool muted) {
    // The looks differ only in fill, outline and text colour; the label font and the corner radius
    // are the same for all.
    const auto look = [](std::optional<std::uint32_t> fill, std::optional<std::uint32_t> outline,
                         std::uint32_t text) {
        return ButtonLook{fill, outline, Brand::mono(8, text, Brand::bold), kMiniButtonRadius};
    };
    // START TASK asks for both accent and filled. Because filled is tested first, it gets the
    // solid accent face without an outline, not the wash.
    if (filled) return look(Brand::accent, std::nullopt, Brand::onAccent);
    if (accent) return look(kAccentWash, Brand::accent, Brand::accent);
    // muted changes nothing but the text colour: CLEAR and MUSIC share this face and border, and
    // only CLEAR has the muted label.
    return look(Brand::panelInset, Brand::border, muted ? Brand::muted : Brand::textPrimary);
}

// No installed service counts as not playing, so the panel can be synced without one.
bool soundIsPlaying() {
    const SoundService* sound = SoundService::installed();
    return sound && sound->isPlaying();
}

// Only the last part of the path is shown: "C:\Music\bell.mp3" gives "bell.mp3".
std::wstring fileNameOf(const std::string& path) { return utf8Path(path).filename().wstring(); }

}  // namespace

void HomePage::setFileDialog(FileDialog& dialog) { _state->useFileDialog(dialog); }

std::unique_ptr<FlatButton> HomePage::State::_miniBtn(int id, const wchar_t* label,
                                                      const MiniBtn& options) {
    return std::make_unique<FlatButton>(FlatButton::CreateArgs{
        _window.get(), id, label, miniButtonLook(options.filled, options.accent, options.muted)});
}

// Creates the controls with their first values and connects their handlers, but gives them no
// positions; _layoutTaskTimerPanel does that and needs them all to exist.
void HomePage::State::_createTaskTimerPanel() {
    HWND page = _window.get();
    _taskText = std::make_unique<TextLabel>(TextLabel::CreateArgs{
        page, 0, L"", Brand::mono(9, Brand::muted, Brand::bold), Brand::panelInset});
    _taskMins = std::make_unique<NumField>(NumField::CreateArgs{
        page, page_ids::kTaskMinutesField, std::to_wstring(_s().taskMinutes), L"Minutes"});
    _timerSound = std::make_unique<PillToggle>(PillToggle::CreateArgs{
        page, page_ids::kTimerSoundToggle, _s().soundEnabled, L"Timer sound"});
    // The pill does not flip itself. _onTimerSound stores the new value, and the switch shows it
    // when _syncTaskTimerPanel sets it.
    _timerSound->onChanged = [this](bool value) { _onTimerSound(value); };
    _musicButton = _miniBtn(page_ids::kMusicButton, L"MUSIC", {});
    _musicButton->onClick = [this] { _pickMusic(); };
    _clearSoundButton = _miniBtn(page_ids::kClearSoundButton, L"CLEAR", {.muted = true});
    _clearSoundButton->onClick = [this] { _clearMusic(); };
    _testSoundButton = _miniBtn(page_ids::kTestSoundButton, L"TEST", {.muted = true});
    _testSoundButton->onClick = [this] { _testSound(); };
    _startTaskButton =
        _miniBtn(page_ids::kStartTaskButton, L"START TASK", {.accent = true, .filled = true});
    _startTaskButton->onClick = [this] { _startTask(); };
    _stopTaskButton = _miniBtn(page_ids::kStopTaskButton, L"STOP", {.muted = true});
    _stopTaskButton->onClick = [this] { _stopTask(); };
    // GA_ROOT walks up to the top-level window, so the dialog is given that window and not the
    // page inside it.
    _systemFileDialog = std::make_unique<win32::OpenFileDialog>(GetAncestor(page, GA_ROOT));
    // A plain pointer that owns nothing: _systemFileDialog must stay alive for as long as it
    // points there.
    _fileDialog = _systemFileDialog.get();
}

void HomePage::State::_layoutTaskTimerPanel() {
    const UINT dpi = _dpi();
    // Remembered so that _syncTaskTimerPanel can tell when the sound file line has appeared or
    // gone and the controls have to move.
    _taskTimerLaidOutWithSoundFile = !_s().customSoundPath.empty();
    const layout::TaskTimerLayout panel = layout::taskTimerLayout(_taskTimerLaidOutWithSoundFile);
    _taskText->place(panel.statusLine, dpi);
    _taskMins->place(layout::rowControl(panel.minutesRow, layout::kNumFieldWidth), dpi);
    _timerSound->place(layout::rowControl(panel.timerSoundRow, layout::kPillWidth), dpi);

    // The slot moves from left to right: each button gets its natural width, and the next starts
    // one gap after it. With a width of 50 and a gap of 6, the second button starts 56 to the
    // right of the first.
    RECT slot = panel.soundButtonsRow;
    for (FlatButton* button :
         {_musicButton.get(), _clearSoundButton.get(), _testSoundButton.get()}) {
        slot.right = slot.left + button->naturalWidth96();
        button->place(slot, dpi);
        slot.left = slot.right + layout::kMiniButtonGap;
    }

    // START TASK takes what STOP leaves; the lower STOP sits in the middle of the row.
    const RECT row = panel.taskButtonsRow;
    // Half the difference in height goes above STOP: were START TASK 40 high and STOP 28, STOP
    // would start 6 below the top of the row.
    const int stopTop = row.top + (layout::kStartTaskHeight - layout::kMiniButtonHeight) / 2;
    const RECT stop{row.right - _stopTaskButton->naturalWidth96(), stopTop, row.right,
                    stopTop + layout::kMiniButtonHeight};
    _stopTaskButton->place(stop, dpi);
    _startTaskButton->place(RECT{row.left, row.top, stop.left - layout::kMiniButtonGap, row.bottom},
                            dpi);
}

// Draws only the frame and the texts that are not controls. It works out the layout again from the
// current setting, so the labels line up with the controls only if those were placed with the same
// answer about the sound file.
void HomePage::State::_paintTaskTimerPanel(Painter& painter) {
    const bool withSoundFile = !_s().customSoundPath.empty();
    const layout::TaskTimerLayout panel = layout::taskTimerLayout(withSoundFile);
    _panel(painter, panel.panel, L"TASK TIMER");
    if (withSoundFile) {
        painter.text(panel.soundFileLine, fileNameOf(_s().customSoundPath),
                     Brand::mono(7, Brand::muted), TextAlign::left, true);
    }
    const TextStyle rowLabel = Brand::mono(9).withHeight(1.0f);
    // The label's rectangle is worked out from the width of the control in the same row, the width
    // that _layoutTaskTimerPanel used to place it.
    painter.text(layout::rowLabel(panel.minutesRow, layout::kNumFieldWidth), L"Minutes", rowLabel,
                 TextAlign::left, true);
    painter.text(layout::rowLabel(panel.timerSoundRow, layout::kPillWidth), L"Timer sound",
                 rowLabel, TextAlign::left, true);
}

// Brings the controls in line with the model and the settings. The minutes field is left out on
// purpose of this pass, so a rebuild does not overwrite what is being typed.
void HomePage::State::_syncTaskTimerPanel() {
    _taskText->setText(win32::widen(_model.taskLine));
    _timerSound->setValue(_s().soundEnabled);
    _clearSoundButton->setEnabled(!_s().customSoundPath.empty());
    _testSoundButton->setEnabled(_canTestSound());
    const std::wstring soundLabel = soundIsPlaying() ? L"STOP" : L"TEST";
    // Compared first, so that a sync with nothing new does not set the label again.
    if (_testSoundButton->label() != soundLabel) _testSoundButton->setLabel(soundLabel);
    // Only a change between having a file and having none moves the rows; replacing one file with
    // another keeps the layout.
    if (_taskTimerLaidOutWithSoundFile != !_s().customSoundPath.empty()) _layoutTaskTimerPanel();
}

// Either is enough: a chosen file can be tried while the switch is off, and with the switch on
// TEST works without a chosen file.
bool HomePage::State::_canTestSound() { return _s().soundEnabled || !_s().customSoundPath.empty(); }

void HomePage::State::_startTask() {
    // The field keeps what was typed; the timer and the setting get the clamped value.
    const std::int64_t minutes = taskMinutesFrom(win32::narrow(_taskMins->text()));
    _s().taskMinutes = minutes;
    // The timer starts only after the setting is saved; when saving fails, neither the timer nor
    // the status line changes.
    if (!_saveSettings()) return;
    // Loaded now, so that the end of the timer plays at once.
    SoundService::instance().preload(_s().customSoundPath);
    _service.startTaskTimer(minutes);
    // Read after the start, since the remaining time belongs to the new timer. If the service has
    // none to give, only "TASK " is shown.
    _taskStatus = "TASK " + _service.taskRemainingHms().value_or("");
    rebuild();
}

// Ends the timer only; the minutes setting and the text in the field stay.
void HomePage::State::_stopTask() {
    _service.clearTaskTimer();
    _taskStatus = "NO TASK";
    rebuild();
}

void HomePage::State::_onTimerSound(bool value) {
    _s().soundEnabled = value;
    if (!_saveSettings()) return;
    rebuild();
}

void HomePage::State::_pickMusic() {
    const std::optional<std::filesystem::path> picked =
        _fileDialog->chooseFile(sound_import::pickerFilter());
    // No choice, or an empty path, leaves the current sound as it is.
    if (!picked || picked->empty()) return;
    // The import reports through a callback, which may come after the page has gone. The weak
    // pointer to _lifetime tells it so, and it must be checked before anything is reached through
    // this.
    SoundService::instance().importCustomSound(
        *picked, [this, alive = std::weak_ptr<int>(_lifetime)](auto copy) {
            if (alive.expired() || !copy) return;
            // The path of the imported copy is stored, not that of the picked file. An import
            // without a copy has returned above and keeps the old setting.
            _s().customSoundPath = pathText(*copy);
            // Picking a sound also turns the timer sound on, even if the switch was off.
            _s().soundEnabled = true;
            _saveSettings();
            rebuild();
        });
}

void HomePage::State::_clearMusic() {
    // The path is cleared only when the service calls back from unloading. soundEnabled is not
    // touched, so TEST stays enabled if the switch is on.
    SoundService::instance().unload(_whileMounted([this] {
        // The copy in the data folder stays; the next import replaces it.
        _s().customSoundPath.clear();
        _saveSettings();
        rebuild();
    }));
}

void HomePage::State::_testSound() {
    SoundService& sound = SoundService::instance();
    // The label follows isPlaying once the sound has started or stopped.
    const std::function<void()> relabel = _whileMounted([this] { rebuild(); });
    // One button both starts and stops, and the service's state at the click decides which, not
    // the label.
    if (sound.isPlaying()) {
        sound.stop(relabel);
        return;
    }
    // A copy, because the setting may change before preload calls back; the sound played is then
    // still the one that was loaded.
    const std::string path = _s().customSoundPath;
    // Playing waits for the load to finish. The callback captures no this, so only relabel depends
    // on the page.
    sound.preload(path, [path, relabel] { SoundService::instance().playTaskDone(path, relabel); });
}

}  // namespace lumivo
