#include "ui/page/controls_panel.h"

#include <string>
#include <string_view>
#include <utility>

#include "core/i18n/translation.h"
#include "core/page/page_model.h"
#include "core/page_fields.h"
#include "core/services/app_settings.h"
#include "ui/brand.h"
#include "ui/home_page_ids.h"
#include "ui/page/panel_frame.h"
#include "ui/painter.h"
#include "win32/wide_text.h"

namespace lumivo {

namespace layout = page_layout;

namespace {

// The rows a policy can lock. The numbers index _managedNotes and must match the rows used in
// layout() and kRowLabels.
enum ControlsRow { kNudgeRow = 0, kAutoOffRow = 1, kStartWithWindowsRow = 2 };

constexpr std::string_view kRowLabels[] = {translatable("Nudge (sec)"),
                                           translatable("Auto-off (min)"),
                                           translatable("Start with Windows"),
                                           translatable("Battery auto-off"),
                                           translatable("Below %"),
                                           translatable("Still-on (h)")};

std::wstring rowLabel(int row) { return win32::widen(tr(kRowLabels[row])); }

std::unique_ptr<NumField> numField(HWND parent, int id, std::int64_t value,
                                   const std::wstring& name) {
    return std::make_unique<NumField>(
        NumField::CreateArgs{parent, id, std::to_wstring(value), name});
}

std::unique_ptr<PillToggle> pill(HWND parent, int id, bool value, const std::wstring& name,
                                 std::function<void(bool)> onChanged) {
    auto toggle = std::make_unique<PillToggle>(PillToggle::CreateArgs{parent, id, value, name});
    toggle->onChanged = std::move(onChanged);
    return toggle;
}

// A field can hold the focus in a child window of its own, so comparing with window() alone would
// miss it.
bool holdsFocus(const Widget& control) {
    const HWND focus = ::GetFocus();
    return focus && (focus == control.window() || ::IsChild(control.window(), focus));
}

}  // namespace

ControlsPanel::ControlsPanel(HWND page, const AppSettings& settings, Actions actions)
    : _nudge(numField(page, page_ids::kNudgeField, settings.intervalSeconds, rowLabel(0))),
      _autoOff(numField(page, page_ids::kAutoOffField, settings.timedMinutes, rowLabel(1))),
      _startWithWindows(pill(page, page_ids::kStartWithWindowsToggle, settings.startWithWindows,
                             rowLabel(2), std::move(actions.startWithWindows))),
      _batteryAutoOff(pill(page, page_ids::kBatteryAutoOffToggle, settings.batteryAutoOffEnabled,
                           rowLabel(3), std::move(actions.batteryAutoOff))),
      _batteryPct(numField(page, page_ids::kBatteryPercentField, settings.batteryThresholdPercent,
                           rowLabel(4))),
      _stillOnHrs(
          numField(page, page_ids::kStillOnField, settings.stillOnReminderHours, rowLabel(5))) {}

void ControlsPanel::layout(UINT dpi) {
    const auto place = [&](Widget& control, int row, int width) {
        control.place(layout::rowControl(layout::panelRow(layout::kControlsPanel, row), width),
                      dpi);
    };
    place(*_nudge, 0, layout::kNumFieldWidth);
    place(*_autoOff, 1, layout::kNumFieldWidth);
    place(*_startWithWindows, 2, layout::kPillWidth);
    place(*_batteryAutoOff, 3, layout::kPillWidth);
    place(*_batteryPct, 4, layout::kNumFieldWidth);
    place(*_stillOnHrs, 5, layout::kNumFieldWidth);
}

void ControlsPanel::paint(Painter& painter) const {
    paintPanelFrame(painter, layout::kControlsPanel, win32::widen(tr("CONTROLS")));
    const TextStyle labelStyle = Brand::mono(9).withHeight(1.0f);
    const TextStyle managedNote = Brand::mono(7, Brand::muted).withHeight(1.0f);
    for (int row = 0; row < layout::kControlsRows; ++row) {
        const RECT bounds = layout::panelRow(layout::kControlsPanel, row);
        RECT label = layout::rowLabel(bounds, layout::kNumFieldWidth);
        const std::wstring& note = _managedNotes[static_cast<std::size_t>(row)];
        if (!note.empty()) {
            // The label moves up to make room for the line under it.
            const RECT line{label.left, label.bottom - layout::kManagedNoteHeight, label.right,
                            label.bottom};
            label.bottom = line.top;
            painter.text(line, note, managedNote, TextAlign::left, true);
        }
        painter.text(label, rowLabel(row), labelStyle, TextAlign::left, true);
    }
}

// The text of the number fields is not set here: the page calls this every second while visible,
// and that would overwrite what the user is typing.
void ControlsPanel::sync(const PageModel& model, const std::function<void()>& keyboardAway) {
    _batteryAutoOff->setValue(model.batteryAutoOff);
    _batteryPct->setEnabled(model.batteryPercentEnabled);
    _manage(*_nudge, kNudgeRow, model.nudge, keyboardAway);
    _manage(*_autoOff, kAutoOffRow, model.autoOff, keyboardAway);
    _startWithWindows->setValue(model.startWithWindowsValue);
    _manage(*_startWithWindows, kStartWithWindowsRow, model.startWithWindows, keyboardAway);
}

// The page stores nudgeSecondsFrom() of the same text and range, so the field ends up showing the
// stored number. Text that already matches is left alone.
void ControlsPanel::fitNudgeField(NudgeIntervalRange range) {
    const std::wstring used =
        std::to_wstring(nudgeSecondsFrom(win32::narrow(_nudge->text()), range));
    if (_nudge->text() != used) _nudge->setText(used);
}

// The current setting is passed along as the value to keep when the text is not valid. This only
// changes the struct; saving is up to the caller.
void ControlsPanel::storeFields(AppSettings& settings) const {
    settings.batteryThresholdPercent =
        batteryThresholdFrom(win32::narrow(_batteryPct->text()), settings.batteryThresholdPercent);
    settings.stillOnReminderHours =
        stillOnHoursFrom(win32::narrow(_stillOnHrs->text()), settings.stillOnReminderHours);
}

void ControlsPanel::_manage(Widget& control, int row, const ManagedControl& managed,
                            const std::function<void()>& keyboardAway) {
    // Asked before setEnabled(), because disabling a window can take the focus away and the answer
    // would be lost.
    const bool hadFocus = managed.locked && holdsFocus(control);
    control.setEnabled(!managed.locked);
    // A control locked under the keyboard's focus would leave the keyboard nowhere.
    if (hadFocus) keyboardAway();
    const std::wstring note = win32::widen(managed.note);
    // Set on every sync, blank notes included, so the description and the painted line both go
    // when a policy is lifted.
    control.setDescription(note);
    _managedNotes[static_cast<std::size_t>(row)] = note;
}

}  // namespace lumivo
