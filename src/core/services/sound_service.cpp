/*
 * Keeps one sound file loaded ahead of time and works down a chain of players when it must be
 * heard. preload() opens the file through MCI or starts the media host. playTaskDone() loads first
 * when the file isn't ready, then passes through _playLoaded() and _playHostOrOneShot(), which try
 * the next player on each refusal. The steps share _usingMci, _loaded, _oneShot, _loadedPath and
 * _process; together these say which player has the file, so each path must update them before it
 * calls another step. Callbacks may run inside the call that receives them.
 */
#include "core/services/sound_service.h"

#include <system_error>
#include <utility>

#include "core/file_system.h"
#include "core/path_text.h"
#include "core/services/mci_commands.h"
#include "core/text_trim.h"
#include "core/utf8_path.h"

namespace lumivo {

namespace {

namespace mci = mci_commands;

bool isFile(const Path& path) {
    std::error_code error;
    return files::isRegularFile(path, error);
}

// The absolute path of an existing file named by `path` (trimmed), or none.
std::optional<Path> existingFile(const std::string& path) {
    const std::string_view wanted = trimmed(path);
    if (wanted.empty() || !isFile(utf8Path(wanted))) return std::nullopt;
    return files::absolute(utf8Path(wanted));
}

// Public operations default `done` to an empty function, and calling an empty std::function
// throws.
void notify(const SoundService::Done& done) {
    if (done) done();
}

}  // namespace

// The ports are held as references, so they must outlive the service.
SoundService::SoundService(Ports ports, Programs programs)
    : _ports(ports), _programs(std::move(programs)) {}

SoundService::~SoundService() = default;

void SoundService::preload(const std::string& path, Done done) {
    const auto abs = existingFile(path);
    if (!abs) {
        _unload();
        notify(done);
        return;
    }
    // After MCI opens a file but refuses to play it, a one-shot player runs with _usingMci and
    // _loaded still set; the _oneShot test makes that case load again.
    if (abs == _loadedPath && (_usingMci || _loaded) && !_oneShot) {
        notify(done);
        return;
    }
    if (_preloading) {
        if (done) _preloading->push_back(std::move(done));
        return;
    }
    // Set before loading starts: when MCI opens the file, _finishPreload() runs inside
    // _preloadImpl() and reads this list.
    _preloading.emplace();
    if (done) _preloading->push_back(std::move(done));
    try {
        _preloadImpl(*abs, [this] { _finishPreload(); });
    } catch (...) {
        // A list left behind would make later preloads join a load that never finishes.
        _preloading.reset();
        throw;
    }
}

// Runs after a failed load too. Waiters get no result and go by the flags: with _loaded false, a
// waiting play ends up at the one-shot player.
void SoundService::_finishPreload() {
    // Cleared first: a waiter may start the next preload.
    const std::vector<Done> waiting = std::move(*_preloading);
    _preloading.reset();
    for (const Done& done : waiting) done();
}

void SoundService::_preloadImpl(const Path& abs, Done done) {
    _unload();
    if (_mciOpen(abs)) {
        _usingMci = true;
        _loadedPath = abs;
        _loaded = true;
        done();
        return;
    }
    _startHost(abs, [this, abs, done = std::move(done)](bool ok) {
        if (ok) {
            _usingMci = false;
            _loadedPath = abs;
            _loaded = true;
        }
        done();
    });
}

bool SoundService::_mciOpen(const Path& abs) {
    try {
        _mciIgnoringResult(mci::kClose);
        const std::string media = mci::mediaPath(abs);
        for (const std::string_view device : mci::kOpenDeviceClauses) {
            // Zero is MCI's success code; a refusal moves on to the next device clause.
            if (_ports.mci.sendString(mci::openCommand(media, device)) == 0) return true;
        }
    } catch (const std::exception&) {
        // An interface that is not there opens nothing.
    }
    return false;
}

void SoundService::playTaskDone(const std::string& path, Done done) {
    const auto abs = existingFile(path);
    if (!abs) {
        stop([this, done = std::move(done)] {
            _playBeep();
            notify(done);
        });
        return;
    }
    if (!_loaded || _loadedPath != abs || _oneShot) {
        preload(pathText(*abs),
                [this, abs = *abs, done = std::move(done)] { _playLoaded(abs, done); });
        return;
    }
    _playLoaded(*abs, std::move(done));
}

void SoundService::_playLoaded(const Path& abs, Done done) {
    if (_usingMci && _loaded) {
        _mciIgnoringResult(mci::kSeekToStart);
        if (_mci(mci::kPlayFromStart) == 0 || _mci(mci::kPlay) == 0) {
            _isPlaying = true;
            notify(done);
            return;
        }
        // Loaded afresh; should MCI open it again, the one-shot player gets the file this time.
        _usingMci = false;
        // With either flag still set, preload() would take the file as loaded and return at once.
        // The callback skips _playLoaded(), so a device that opens but won't play can't cause a
        // loop.
        _loaded = false;
        preload(pathText(abs),
                [this, abs, done = std::move(done)] { _playHostOrOneShot(abs, done); });
        return;
    }
    _playHostOrOneShot(abs, std::move(done));
}

void SoundService::_playHostOrOneShot(const Path& abs, Done done) {
    if (!_usingMci && _loaded && _process && !_oneShot) {
        bool written = false;
        try {
            _process->writeLine("play");
            written = true;
        } catch (const std::exception&) {
            _loaded = false;
        }
        // Outside the try, so that an exception from `done` isn't mistaken for a failed write.
        if (written) {
            _isPlaying = true;
            notify(done);
            return;
        }
    }
    if (_playOneShot(abs)) {
        _isPlaying = true;
    } else {
        _playBeep();
    }
    notify(done);
}

void SoundService::_playBeep() {
    // Each sound on its own: a refused one does not silence the others.
    const auto attempt = [](auto sound) {
        try {
            sound();
        } catch (const std::exception&) {
        }
    };
    attempt([this] { _ports.beeper.messageBeep(kInformationSound); });
    attempt([this] { _ports.beeper.beep(880, 180); });
    attempt([this] { _ports.beeper.beep(1175, 220); });
}

void SoundService::stop(Done done) {
    // Copied now, because the callbacks below may run after taskkill ends, when another call may
    // have changed _loadedPath.
    const std::optional<Path> remembered = _loadedPath;
    _isPlaying = false;
    // Not an alternative to the process branch: a one-shot player can be running while the MCI
    // device is still open.
    if (_usingMci) {
        _mciIgnoringResult(mci::kStopAndWait);
        _mciIgnoringResult(mci::kClose);
        _usingMci = false;
        _loaded = false;
    }
    if (_process) {
        if (_oneShot) {
            _killHostProcess([this, remembered, done = std::move(done)] {
                _oneShot = false;
                _afterStop(remembered, done);
            });
            // The callback finishes the stop; going on would reload the file before the player has
            // ended.
            return;
        }
        try {
            _process->writeLine("stop");
        } catch (const std::exception&) {
            _killHostProcess(
                [this, remembered, done = std::move(done)] { _afterStop(remembered, done); });
            return;
        }
    }
    _afterStop(remembered, std::move(done));
}

void SoundService::_afterStop(const std::optional<Path>& remembered, Done done) {
    // A stopped MCI device or one-shot player has let go of the file: load it for the next play.
    // A media host that was told "stop" still holds it, and this returns at once.
    if (remembered && isFile(*remembered)) preload(pathText(*remembered));
    notify(done);
}

void SoundService::unload(Done done) {
    _unload();
    notify(done);
}

// Leaves _preloading alone, since _preloadImpl() calls this with its waiters already queued.
void SoundService::_unload() {
    _isPlaying = false;
    _loaded = false;
    _usingMci = false;
    _oneShot = false;
    _loadedPath.reset();
    // Sent whatever _usingMci said: _playLoaded() clears that flag with the device still open and
    // relies on this close.
    _mciIgnoringResult(mci::kStop);
    _mciIgnoringResult(mci::kClose);
    // Empties _process, so a late exit event from the old host no longer matches and can't reset
    // newer state.
    _endProcess();
}

std::uint32_t SoundService::_mci(std::string_view command) {
    constexpr std::uint32_t kNotAvailable = 0xFFFFFFFF;
    try {
        return _ports.mci.sendString(std::string(command));
    } catch (const std::exception&) {
        // Nonzero, so callers treat a missing interface like any refused command.
        return kNotAvailable;
    }
}

void SoundService::_mciIgnoringResult(std::string_view command) { (void)_mci(command); }

}  // namespace lumivo
