#include "ui/page/task_timer_panel.h"

#include <optional>
#include <string_view>
#include <utility>

#include "core/i18n/translation.h"
#include "core/page/page_model.h"
#include "core/services/app_settings.h"
#include "core/utf8_path.h"
#include "ui/brand.h"
#include "ui/home_page_ids.h"
#include "ui/home_page_layout.h"
#include "ui/page/panel_frame.h"
#include "ui/painter.h"
#include "win32/wide_text.h"

namespace lumivo {

namespace layout = page_layout;

namespace {

constexpr float kMiniButtonRadius = 4;
// `accent` at 12 % opacity.
constexpr std::uint32_t kAccentWash = (Brand::accent & 0x00FFFFFF) | 0x1F000000;

// The look of a small panel button; the first option that is set decides it.
struct MiniButton {
    bool accent = false;
    bool filled = false;
    bool muted = false;
};

// The order of the tests is the priority: filled, then accent, then muted. START TASK sets both
// accent and filled, and so gets the solid accent fill without an outline.
ButtonLook miniButtonLook(const MiniButton& options) {
    const auto look = [](std::optional<std::uint32_t> fill, std::optional<std::uint32_t> outline,
                         std::uint32_t text) {
        return ButtonLook{fill, outline, Brand::mono(8, text, Brand::bold), kMiniButtonRadius};
    };
    if (options.filled) return look(Brand::accent, std::nullopt, Brand::onAccent);
    if (options.accent) return look(kAccentWash, Brand::accent, Brand::accent);
    return look(Brand::panelInset, Brand::border,
                options.muted ? Brand::muted : Brand::textPrimary);
}

std::unique_ptr<FlatButton> miniButton(HWND page, int id, std::string_view label,
                                       std::function<void()> onClick,
                                       const MiniButton& options = {}) {
    auto button = std::make_unique<FlatButton>(
        FlatButton::CreateArgs{page, id, win32::widen(tr(label)), miniButtonLook(options)});
    button->onClick = std::move(onClick);
    return button;
}

// Drops the folders, so C:\Music\bell.mp3 is shown as bell.mp3.
std::wstring fileNameOf(const std::string& path) { return utf8Path(path).filename().wstring(); }

}  // namespace

TaskTimerPanel::TaskTimerPanel(HWND page, const AppSettings& settings, Actions actions)
    : _taskText(std::make_unique<TextLabel>(TextLabel::CreateArgs{
          page, 0, L"", Brand::mono(9, Brand::muted, Brand::bold), Brand::panelInset})),
      _taskMins(std::make_unique<NumField>(NumField::CreateArgs{
          page, page_ids::kTaskMinutesField, std::to_wstring(settings.taskMinutes),
          win32::widen(tr("Minutes"))})),
      _timerSound(std::make_unique<PillToggle>(
          PillToggle::CreateArgs{page, page_ids::kTimerSoundToggle, settings.soundEnabled,
                                 win32::widen(tr("Timer sound"))})),
      _musicButton(miniButton(page, page_ids::kMusicButton, translatable("MUSIC"),
                              std::move(actions.pickMusic))),
      _clearSoundButton(miniButton(page, page_ids::kClearSoundButton, translatable("CLEAR"),
                                   std::move(actions.clearMusic), {.muted = true})),
      _testSoundButton(miniButton(page, page_ids::kTestSoundButton, translatable("TEST"),
                                  std::move(actions.testSound), {.muted = true})),
      _startTaskButton(miniButton(page, page_ids::kStartTaskButton, translatable("START TASK"),
                                  std::move(actions.startTask), {.accent = true, .filled = true})),
      _stopTaskButton(miniButton(page, page_ids::kStopTaskButton, translatable("STOP"),
                                 std::move(actions.stopTask), {.muted = true})),
      _soundFile(settings.customSoundPath) {
    _timerSound->onChanged = std::move(actions.timerSound);
}

void TaskTimerPanel::layout(UINT dpi) {
    // Remembers which layout the controls were placed with; sync compares it with the current
    // path.
    _laidOutWithSoundFile = !_soundFile.empty();
    const layout::TaskTimerLayout panel = layout::taskTimerLayout(_laidOutWithSoundFile);
    _taskText->place(panel.statusLine, dpi);
    _taskMins->place(layout::rowControl(panel.minutesRow, layout::kNumFieldWidth), dpi);
    _timerSound->place(layout::rowControl(panel.timerSoundRow, layout::kPillWidth), dpi);

    RECT slot = panel.soundButtonsRow;
    for (FlatButton* button :
         {_musicButton.get(), _clearSoundButton.get(), _testSoundButton.get()}) {
        // Each button is as wide as it asks to be, and the next starts one gap after it: from 10,
        // with a width of 50 and a gap of 6, the next left edge is 66.
        slot.right = slot.left + button->naturalWidth96();
        button->place(slot, dpi);
        slot.left = slot.right + layout::kMiniButtonGap;
    }

    // START TASK takes what STOP leaves; the lower STOP sits in the middle of the row.
    const RECT row = panel.taskButtonsRow;
    // Half the difference in height goes above STOP: heights of 30 and 22 would put it 4 below the
    // row's top.
    const int stopTop = row.top + (layout::kStartTaskHeight - layout::kMiniButtonHeight) / 2;
    const RECT stop{row.right - _stopTaskButton->naturalWidth96(), stopTop, row.right,
                    stopTop + layout::kMiniButtonHeight};
    _stopTaskButton->place(stop, dpi);
    _startTaskButton->place(RECT{row.left, row.top, stop.left - layout::kMiniButtonGap, row.bottom},
                            dpi);
}

void TaskTimerPanel::paint(Painter& painter) const {
    const bool withSoundFile = !_soundFile.empty();
    const layout::TaskTimerLayout panel = layout::taskTimerLayout(withSoundFile);
    paintPanelFrame(painter, panel.panel, win32::widen(tr("TASK TIMER")));
    if (withSoundFile) {
        painter.text(panel.soundFileLine, fileNameOf(_soundFile), Brand::mono(7, Brand::muted),
                     TextAlign::left, true);
    }
    const TextStyle rowLabel = Brand::mono(9).withHeight(1.0f);
    painter.text(layout::rowLabel(panel.minutesRow, layout::kNumFieldWidth),
                 win32::widen(tr("Minutes")), rowLabel, TextAlign::left, true);
    painter.text(layout::rowLabel(panel.timerSoundRow, layout::kPillWidth),
                 win32::widen(tr("Timer sound")), rowLabel, TextAlign::left, true);
}

// Leaves the minutes field alone, so what the user is typing survives a sync.
void TaskTimerPanel::sync(const PageModel& model, UINT dpi) {
    _soundFile = model.soundFile;
    _taskText->setText(win32::widen(model.taskLine));
    _timerSound->setValue(model.timerSound);
    _clearSoundButton->setEnabled(model.clearSoundEnabled);
    _testSoundButton->setEnabled(model.testSoundEnabled);
    const std::wstring soundLabel = win32::widen(model.testSoundLabel);
    if (_testSoundButton->label() != soundLabel) _testSoundButton->setLabel(soundLabel);
    // Needs the new _soundFile from above. Replacing one file by another moves nothing; only going
    // from none to one, or back, does.
    if (_laidOutWithSoundFile != !_soundFile.empty()) layout(dpi);
}

}  // namespace lumivo
