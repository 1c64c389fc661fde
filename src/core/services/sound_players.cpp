// The PowerShell players of SoundService: the media host that stays loaded between plays, the
// one-shot player, and the end of either with its children.
#include <string>
#include <utility>

#include "core/services/media_player_scripts.h"
#include "core/services/sound_service.h"
#include "core/text_trim.h"

namespace lumivo {

namespace players = media_players;

// The wait for the host's READY: completed once, by READY, the host's exit or the time limit.
struct SoundService::HostStart {
    Started started;
    ScheduledTimer timeLimit;

    void complete(bool ok) {
        if (!started) return;
        timeLimit.reset();
        const Started callback = std::exchange(started, nullptr);
        callback(ok);
    }
};

void SoundService::_startHost(const Path& abs, Started started) {
    auto start = std::make_shared<HostStart>();
    start->started = std::move(started);
    auto host = std::make_shared<std::weak_ptr<ChildProcess>>();

    ChildProcessEvents events;
    events.onOutputLine = _whileAlive([start](std::string_view line) {
        if (trimmed(line) == "READY") start->complete(true);
    });
    events.onExit = _whileAlive([this, start, host](std::uint32_t) {
        start->complete(false);
        _onHostExit(host->lock());
    });
    std::shared_ptr<ChildProcess> process;
    try {
        const std::string script = players::hostScript(players::psMediaUri(abs));
        process = _ports.processes.start(_programs.powershell, players::powershellArguments(script),
                                         std::move(events));
    } catch (const std::exception&) {
        start->complete(false);
        return;
    }
    *host = process;
    _process = process;
    _outputLines = process;
    _oneShot = false;
    // A host still loading at the limit would hold the file open, and once ready play for no
    // one: it is given up for good. The timer holds the wait weakly: the wait owns the timer.
    const std::weak_ptr<HostStart> wait = start;
    auto giveUp = _whileAlive([this, wait, host] {
        const auto pending = wait.lock();
        if (!pending) return;
        if (_process && _process == host->lock()) _endProcess();
        pending->complete(false);
    });
    start->timeLimit = ScheduledTimer(_ports.scheduler,
                                      _ports.scheduler.after(kHostReadyLimit, std::move(giveUp)));
}

void SoundService::_onHostExit(const std::shared_ptr<ChildProcess>& host) {
    if (!host || host != _process) return;
    _isPlaying = false;
    _loaded = false;
    _process.reset();
}

bool SoundService::_playOneShot(const Path& abs) {
    // Whatever player is still there would otherwise run on unseen, holding the file.
    _endProcess();
    ChildProcessEvents events;
    // Whichever one-shot player ends, the flag alone decides.
    events.onExit = _whileAlive([this](std::uint32_t) {
        if (!_oneShot) return;
        _isPlaying = false;
        _oneShot = false;
        _loaded = false;
        _process.reset();
    });
    std::shared_ptr<ChildProcess> process;
    try {
        const std::string script = players::oneShotScript(players::psMediaUri(abs));
        process = _ports.processes.start(_programs.powershell, players::powershellArguments(script),
                                         std::move(events));
    } catch (const std::exception&) {
        return false;
    }
    _process = process;
    _oneShot = true;
    _loadedPath = abs;
    return true;
}

void SoundService::_endProcess() {
    if (_outputLines) std::exchange(_outputLines, nullptr)->stopReading();
    const std::shared_ptr<ChildProcess> process = std::exchange(_process, nullptr);
    if (!process) return;
    try {
        process->writeLine("quit");
    } catch (const std::exception&) {
        // Its input is closed: it is ending anyway, and the kill below makes sure.
    }
    try {
        process->kill();
    } catch (const std::exception&) {
        // Already gone.
    }
}

void SoundService::_killHostProcess(Done done) {
    if (!_process) {
        done();
        return;
    }
    const std::shared_ptr<ChildProcess> process = _process;
    try {
        process->writeLine("quit");
    } catch (const std::exception&) {
        // Its input is closed; taskkill follows all the same.
    }
    ChildProcessEvents events;
    events.onExit = _whileAlive([this, process, done](std::uint32_t exitCode) {
        _endKilledProcess(process, exitCode != 0, done);
    });
    try {
        // Started directly: no command shell between us and the process id.
        _ports.processes.start(_programs.taskkill,
                               {"/F", "/T", "/PID", std::to_string(process->id())},
                               std::move(events));
    } catch (const std::exception&) {
        _endKilledProcess(process, true, std::move(done));
    }
}

void SoundService::_endKilledProcess(const std::shared_ptr<ChildProcess>& process,
                                     bool taskkillFailed, Done done) {
    // taskkill that could not run, or ran and failed, leaves the process itself to us.
    if (taskkillFailed) {
        try {
            process->kill();
        } catch (const std::exception&) {
            // Already gone.
        }
    }
    _process.reset();
    if (_outputLines) std::exchange(_outputLines, nullptr)->stopReading();
    done();
}

}  // namespace lumivo
