// The notices the engine can raise while the page is shown.
#include <memory>
#include <string>

#include "core/i18n/translation.h"
#include "core/reminder_texts.h"
#include "core/services/settings_service.h"
#include "core/services/sound_service.h"
#include "ui/page/home_page_state.h"
#include "win32/wide_text.h"

namespace lumivo {

void HomePage::State::_showNotice(const std::wstring& body) {
    DialogSpec spec;
    spec.body = body;
    spec.bodyStyle = Brand::mono(12);
    spec.actions.push_back(DialogAction{win32::widen(tr("OK")), Brand::mono(12, Brand::accent),
                                        [this] { _dialogs->closeTop(); }});
    _dialogs->open(std::move(spec));
}

void HomePage::State::_onStillOn() {
    if (!_mounted()) return;
    _showNotice(stillOnReminderText(_s().stillOnReminderHours));
}

void HomePage::State::_onBatteryLow() {
    if (!_mounted()) return;
    _showNotice(batteryLowReminderText(_s().batteryThresholdPercent));
}

void HomePage::State::_onTaskDone() {
    if (!_mounted()) return;
    _taskStatus = tr("TASK TIMER DONE");
    rebuild();
    const std::function<void()> showNotice = _whileMounted([this] { _showTaskDoneNotice(); });
    if (!_s().soundEnabled) {
        showNotice();
        return;
    }
    // Done once the sound has started (or the beep has sounded), not when it ends.
    _sound().playTaskDone(_s().customSoundPath, showNotice);
}

void HomePage::State::_showTaskDoneNotice() {
    // A click outside closes the notice and lets the sound play on; OK stops it first.
    const auto id = std::make_shared<DialogId>(0);
    DialogSpec spec;
    spec.body = taskDoneReminderText();
    spec.bodyStyle = Brand::mono(12);
    spec.actions.push_back(DialogAction{
        win32::widen(tr("OK")), Brand::mono(12, Brand::accent),
        [this, id] { _sound().stop(_whileMounted([this, id] { _dialogs->close(*id); })); }});
    *id = _dialogs->open(std::move(spec));
}

}  // namespace lumivo
