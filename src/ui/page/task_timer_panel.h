#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "ui/widgets/flat_button.h"
#include "ui/widgets/num_field.h"
#include "ui/widgets/pill_toggle.h"
#include "ui/widgets/text_label.h"

namespace lumivo {

class Painter;
struct AppSettings;
struct PageModel;

// The TASK TIMER panel: its status and sound file lines, the minutes field, the timer sound
// switch, the sound buttons (MUSIC, CLEAR, TEST/STOP) and START TASK / STOP.
class TaskTimerPanel {
public:
    // What the panel's controls do.
    struct Actions {
        std::function<void()> startTask;
        std::function<void()> stopTask;
        std::function<void(bool)> timerSound;
        std::function<void()> pickMusic;
        std::function<void()> clearMusic;
        std::function<void()> testSound;
    };

    // Creates the panel's controls in `page`, in reading order, showing `settings`.
    TaskTimerPanel(HWND page, const AppSettings& settings, Actions actions);

    void layout(UINT dpi);
    void paint(Painter& painter) const;
    // Lays the panel out again when a sound file came or went.
    void sync(const PageModel& model, UINT dpi);

    // The minutes as typed.
    std::wstring minutesText() const { return _taskMins->text(); }

private:
    std::unique_ptr<TextLabel> _taskText;
    std::unique_ptr<NumField> _taskMins;
    std::unique_ptr<PillToggle> _timerSound;
    std::unique_ptr<FlatButton> _musicButton;
    std::unique_ptr<FlatButton> _clearSoundButton;
    std::unique_ptr<FlatButton> _testSoundButton;
    std::unique_ptr<FlatButton> _startTaskButton;
    std::unique_ptr<FlatButton> _stopTaskButton;
    std::string _soundFile;  // as of the latest sync; blank for none
    bool _laidOutWithSoundFile = false;
};

}  // namespace lumivo
