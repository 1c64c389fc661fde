// What the task timer panel's controls do: start and stop the timer, and choose, clear and test
// its sound.
#include <optional>
#include <string>

#include "core/i18n/translation.h"
#include "core/page_fields.h"
#include "core/path.h"
#include "core/path_text.h"
#include "core/services/lumivo_service.h"
#include "core/services/settings_service.h"
#include "core/services/sound_import.h"
#include "core/services/sound_service.h"
#include "ui/page/home_page_state.h"
#include "win32/wide_text.h"

namespace lumivo {

void HomePage::setFileDialog(FileDialog& dialog) { _state->useFileDialog(dialog); }

void HomePage::State::_startTask() {
    // The field keeps what was typed; the timer and the setting get the clamped value.
    const std::int64_t minutes = taskMinutesFrom(win32::narrow(_taskTimer->minutesText()));
    _s().taskMinutes = minutes;
    if (!_saveSettings()) return;
    // Loaded now, so that the end of the timer plays at once.
    _sound().preload(_s().customSoundPath);
    _service.startTaskTimer(minutes);
    _taskStatus =
        fill(tr("TASK {remaining}"), {{"remaining", _service.taskRemainingHms().value_or("")}});
    rebuild();
}

void HomePage::State::_stopTask() {
    _service.clearTaskTimer();
    _taskStatus = tr("NO TASK");
    rebuild();
}

void HomePage::State::_onTimerSound(bool value) {
    _s().soundEnabled = value;
    if (!_saveSettings()) return;
    rebuild();
}

void HomePage::State::_pickMusic() {
    const std::optional<Path> picked = _fileDialog->chooseFile(sound_import::pickerFilter());
    if (!picked || picked->empty()) return;
    _sound().importCustomSound(*picked, [this, alive = std::weak_ptr<int>(_lifetime)](auto copy) {
        if (alive.expired() || !copy) return;
        _s().customSoundPath = pathText(*copy);
        _s().soundEnabled = true;
        _saveSettings();
        rebuild();
    });
}

void HomePage::State::_clearMusic() {
    _sound().unload(_whileMounted([this] {
        // The copy in the data folder stays; the next import replaces it.
        _s().customSoundPath.clear();
        _saveSettings();
        rebuild();
    }));
}

void HomePage::State::_testSound() {
    SoundService& sound = _sound();
    // The label follows isPlaying once the sound has started or stopped.
    const std::function<void()> relabel = _whileMounted([this] { rebuild(); });
    if (sound.isPlaying()) {
        sound.stop(relabel);
        return;
    }
    const std::string path = _s().customSoundPath;
    sound.preload(path, [&sound, path, relabel] { sound.playTaskDone(path, relabel); });
}

}  // namespace lumivo
