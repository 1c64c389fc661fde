#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/path.h"
#include "core/ports/beeper.h"
#include "core/ports/child_process.h"
#include "core/ports/mci.h"
#include "core/ports/scheduler.h"

namespace lumivo {

// What the sound service works through.
struct SoundPorts {
    Mci& mci;
    Beeper& beeper;
    ChildProcessLauncher& processes;
    Scheduler& scheduler;
};

// The programs the players start (UTF-8), by their full paths: a bare name would be looked for
// in the program's own folder first, where anything may lie. The Windows side gives the real
// ones; tests point the media host at a stand-in that speaks the same line protocol.
struct SoundPrograms {
    std::string powershell;
    std::string taskkill;
};

// Plays the task timer's sound. The file is loaded ahead of time into the MCI device or, when
// MCI cannot open it, into a hidden PowerShell media host; at play time a one-shot PowerShell
// player and then the system beep are the last resorts. Nothing here is ever shown to the user:
// every failure leads to the next way of playing.
// Runs on the UI loop; the operations complete through their `done` callbacks, which may run
// before the call returns. A failure escapes to the caller or, once the operation has waited
// for something, to the UI loop's error handling; `done` is then not called.
class SoundService {
public:
    using Done = std::function<void()>;
    using ImportDone = std::function<void(std::optional<Path> copy)>;

    using Ports = SoundPorts;
    using Programs = SoundPrograms;

    static constexpr std::chrono::seconds kHostReadyLimit{8};
    static constexpr std::uint32_t kInformationSound = 0x40;  // MB_ICONASTERISK

    SoundService(Ports ports, Programs programs);
    ~SoundService();
    SoundService(const SoundService&) = delete;
    SoundService& operator=(const SoundService&) = delete;

    // Loads the file ahead of playing; an empty path or a missing file unloads instead. A preload
    // requested while another is in progress joins that one, whatever file it is for.
    void preload(const std::string& path, Done done = {});
    // Plays the file now, falling back step by step down to the beep; an empty path or a missing
    // file stops what plays and beeps. Done once the sound has started (or the beep sounded).
    void playTaskDone(const std::string& path, Done done = {});
    // Stops what plays, then loads the last file afresh without waiting for that.
    void stop(Done done = {});
    // Releases the loaded sound and the media host.
    void unload(Done done = {});
    // Set when a play starts; cleared by stop(), by unloading and when the media host or a
    // one-shot player ends, but not when a sound simply reaches its end.
    bool isPlaying() const { return _isPlaying; }

    // Copies the file into the "sounds" folder of the data folder as the only "timer_sound" file
    // and preloads the copy; yields the copy, or none when there is no file at `source`.
    // Throws when the folder cannot be listed or the file cannot be copied.
    void importCustomSound(const Path& source, ImportDone done);

private:
    struct HostStart;
    using Started = std::function<void(bool ok)>;

    void _preloadImpl(const Path& abs, Done done);
    void _finishPreload();
    bool _mciOpen(const Path& abs);
    void _playLoaded(const Path& abs, Done done);
    void _playHostOrOneShot(const Path& abs, Done done);
    void _playBeep();
    void _unload();
    void _afterStop(const std::optional<Path>& remembered, Done done);

    // The PowerShell players.
    void _startHost(const Path& abs, Started started);
    void _onHostExit(const std::shared_ptr<ChildProcess>& host);
    bool _playOneShot(const Path& abs);
    // Ends the player in `_process` at once, not its children: told to quit, then killed.
    void _endProcess();
    void _killHostProcess(Done done);
    void _endKilledProcess(const std::shared_ptr<ChildProcess>& process, bool taskkillFailed,
                           Done done);

    std::uint32_t _mci(std::string_view command);
    void _mciIgnoringResult(std::string_view command);
    // Wraps a continuation so that it does nothing once this service has gone.
    template <class Function>
    auto _whileAlive(Function function);

    Ports _ports;
    Programs _programs;

    std::shared_ptr<ChildProcess> _process;      // the media host or a one-shot player
    std::shared_ptr<ChildProcess> _outputLines;  // the process whose output lines are read
    bool _loaded = false;
    bool _usingMci = false;
    bool _oneShot = false;
    bool _isPlaying = false;
    std::optional<Path> _loadedPath;
    // The preload in progress and whoever waits for it; none when no preload runs.
    std::optional<std::vector<Done>> _preloading;
    std::shared_ptr<int> _lifetime = std::make_shared<int>(0);
};

}  // namespace lumivo

namespace lumivo {

template <class Function>
auto SoundService::_whileAlive(Function function) {
    return [alive = std::weak_ptr<int>(_lifetime), function = std::move(function)](auto&&... args) {
        if (!alive.expired()) function(std::forward<decltype(args)>(args)...);
    };
}

}  // namespace lumivo
