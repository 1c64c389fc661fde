#pragma once

#include "core/http/child_http_client.h"
#include "core/path.h"
#include "core/path_text.h"
#include "core/services/sound_service.h"
#include "ui/update_flow.h"
#include "win32/bcrypt_sha256.h"
#include "win32/beeper.h"
#include "win32/child_process.h"
#include "win32/detached_process.h"
#include "win32/dispatcher.h"
#include "win32/executable_path.h"
#include "win32/mci.h"
#include "win32/sound_programs.h"

namespace lumivo {

// The timer sound and the update machinery over the real system, wired as the program runs
// them. Created before the window, so that the page can still stop the sound when it goes.
class SystemServices {
public:
    // `program`: the full path of Lumivo.exe, which makes each HTTP exchange in a child.
    SystemServices(win32::Dispatcher& dispatcher, const Path& program)
        : _childProcesses(dispatcher),
          _sound({_mci, _beeper, _childProcesses, dispatcher}, win32::soundPrograms()),
          _http(_childProcesses, pathText(program)),
          _updates{_http, dispatcher, _sha256, _launcher, win32::executablePath().parent_path()} {}
    SystemServices(const SystemServices&) = delete;
    SystemServices& operator=(const SystemServices&) = delete;

    // What the page's update check and the in-place update work with.
    const UpdateEnvironment& updates() const { return _updates; }
    // What plays the task timer's sound.
    SoundService& sound() { return _sound; }

private:
    win32::WinmmMci _mci;
    win32::Win32Beeper _beeper;
    win32::ChildProcesses _childProcesses;
    SoundService _sound;
    // Each exchange in a child of its own: this process never loads the network stack.
    ChildHttpClient _http;
    const win32::BcryptSha256Provider _sha256;
    win32::DetachedProcessLauncher _launcher;
    const UpdateEnvironment _updates;
};

}  // namespace lumivo
