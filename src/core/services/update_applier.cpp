#include "core/services/update_applier.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "core/app_version.h"
#include "core/atomic_file.h"
#include "core/file_system.h"
#include "core/i18n/translation.h"
#include "core/output_file.h"
#include "core/platform/temp_folder.h"
#include "core/services/installer_script.h"
#include "core/services/release_files.h"
#include "core/text_trim.h"
#include "core/zip_reader.h"

namespace lumivo {

namespace {

// The download's share of the progress bar: from 0.05 to 0.60 while the body arrives.
constexpr double kDownloadStart = 0.05;
constexpr double kDownloadShare = 0.55;
constexpr double kDownloaded = 0.65;
constexpr double kVerified = 0.75;
constexpr double kStaged = 1.0;

constexpr std::string_view kIntegrityMessage =
    translatable("Update package failed integrity check.");
constexpr std::string_view kFailedMessage = translatable("Update download failed.");

std::string lowercaseAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// The package must come with a digest, and match it.
bool digestMatches(std::string_view package, const std::optional<std::string>& expected,
                   const Sha256Provider& provider) {
    const std::string wanted = expected ? lowercaseAscii(trimmed(*expected)) : std::string();
    if (wanted.empty()) return false;
    const auto digest = provider.start();
    digest->update(package);
    return digest->finish() == wanted;
}

}  // namespace

struct UpdateApplier::Attempt {
    std::optional<std::string> expectedSha256;
    ProgressCallback onProgress;
    ResultCallback done;
    std::unique_ptr<HttpExchange> exchange;
    ScheduledTimer timer;  // the response's time limit, then the next step
    std::optional<OutputFile> package;
    std::uint64_t received = 0;
    std::uint64_t total = 0;   // 0: no declared length
    std::string packageBytes;  // read back once for the digest and the unpacking
};

UpdateApplier::UpdateApplier(HttpClient& http, Scheduler& scheduler, const Sha256Provider& sha256,
                             ProcessLauncher& launcher, Path installDir,
                             std::optional<Path> workDir)
    : _http(http),
      _scheduler(scheduler),
      _sha256(sha256),
      _launcher(launcher),
      _installDir(std::move(installDir)),
      _workDir(std::move(workDir)) {}

UpdateApplier::~UpdateApplier() = default;

Path UpdateApplier::defaultWorkDir() { return platform::temporaryFolder() / "LumivoUpdate"; }

const Path& UpdateApplier::_workFolder() const {
    if (!_workDir) throw std::logic_error("The update's work folder is known once it downloads");
    return *_workDir;
}

void UpdateApplier::downloadAndStage(const std::string& packageUrl,
                                     const std::optional<std::string>& sha256,
                                     ProgressCallback onProgress, ResultCallback done) {
    if (_attempt) throw std::logic_error("UpdateApplier::downloadAndStage() called twice");
    _attempt = std::make_unique<Attempt>();
    _attempt->expectedSha256 = sha256;
    _attempt->onProgress = std::move(onProgress);
    _attempt->done = std::move(done);
    try {
        _startDownload(packageUrl);
    } catch (...) {
        // Completed from the loop, never from inside this call.
        const std::exception_ptr error = std::current_exception();
        _attempt->exchange.reset();
        _attempt->timer = ScheduledTimer(
            _scheduler,
            _scheduler.after(std::chrono::milliseconds::zero(), [this, error] { _fail(error); }));
    }
}

void UpdateApplier::_startDownload(const std::string& packageUrl) {
    if (!_workDir) _workDir = defaultWorkDir();
    // Whatever an earlier attempt left (package, staged files, script) goes. The folders above it
    // are made again if they have gone.
    files::removeAll(*_workDir);
    files::createDirectories(_stagingDir());
    _report(kDownloadStart);

    HttpRequest request{packageUrl, {{"User-Agent", updateUserAgent()}}, {}};
    request.limits.untilResponse = kResponseTimeLimit;
    _attempt->timer = ScheduledTimer(_scheduler, _scheduler.after(kResponseTimeLimit, [this] {
        _fail(std::make_exception_ptr(
            std::runtime_error("The update package's server did not answer in time")));
    }));
    _attempt->exchange = _http.get(request, *this);
}

void UpdateApplier::onResponse(const HttpResponseHead& head) {
    _attempt->timer.reset();  // the body has no time limit
    if (head.status != 200) {
        _finish({false, fill(tr("Download failed ({status})."),
                             {{"status", std::to_string(head.status)}})});
        return;
    }
    try {
        _attempt->total = head.contentLength.value_or(0);
        _attempt->package.emplace(_packageFile());
    } catch (...) {
        _fail(std::current_exception());
    }
}

void UpdateApplier::onBodyChunk(std::string_view bytes) {
    try {
        if (!_attempt->package) throw std::logic_error("Package data before the response");
        _attempt->package->write(bytes);
        _attempt->received += bytes.size();
        if (_attempt->total > 0) {
            const auto received = std::min(_attempt->received, _attempt->total);
            _report(kDownloadStart + kDownloadShare * (static_cast<double>(received) /
                                                       static_cast<double>(_attempt->total)));
        }
    } catch (...) {
        _fail(std::current_exception());
    }
}

void UpdateApplier::onComplete() {
    try {
        if (!_attempt->package) throw std::logic_error("Package completed without a response");
        _attempt->package->close();
        _attempt->exchange.reset();
        _report(kDownloaded);
        _runLater(&UpdateApplier::_verifyPackage);
    } catch (...) {
        _fail(std::current_exception());
    }
}

void UpdateApplier::onFailure(std::exception_ptr error) { _fail(error); }

std::optional<UpdateApplyResult> UpdateApplier::_verifyPackage() {
    _attempt->packageBytes = readFile(_packageFile());
    if (!digestMatches(_attempt->packageBytes, _attempt->expectedSha256, _sha256)) {
        return UpdateApplyResult{false, tr(kIntegrityMessage)};
    }
    _report(kVerified);
    _runLater(&UpdateApplier::_unpackPackage);
    return std::nullopt;
}

std::optional<UpdateApplyResult> UpdateApplier::_unpackPackage() {
    const ZipArchive archive(_attempt->packageBytes);
    UpdateApplyResult result = _stage(archive);
    if (result.ok) _report(kStaged);
    return result;
}

// Each step after the download runs as a task of its own, so the progress dialog can repaint
// in between. A step ends the attempt with its outcome, or leaves it to the next step.
void UpdateApplier::_runLater(Step step) {
    _attempt->timer = ScheduledTimer(
        _scheduler, _scheduler.after(std::chrono::milliseconds::zero(), [this, step] {
            std::optional<UpdateApplyResult> outcome;
            try {
                outcome = (this->*step)();
            } catch (...) {
                _fail(std::current_exception());
                return;
            }
            if (outcome) _finish(std::move(*outcome));
        }));
}

void UpdateApplier::_report(double fraction) {
    if (_attempt->onProgress) _attempt->onProgress(fraction);
}

void UpdateApplier::_finish(UpdateApplyResult result, std::exception_ptr error) {
    ResultCallback done = std::move(_attempt->done);
    _attempt.reset();  // closes the package file, cancels the exchange and the timer
    if (error && captureError) {
        try {
            captureError(error);
        } catch (...) {
            // A failing report must not keep the attempt from ending.
        }
    }
    // Last: the completion may destroy this applier.
    if (done) done(std::move(result));
}

void UpdateApplier::_fail(std::exception_ptr error) { _finish({false, tr(kFailedMessage)}, error); }

void UpdateApplier::applyAndRestart() {
    if (!_workDir) _workDir = defaultWorkDir();
    const Path staging = _stagingDir();

    const std::vector<std::string> incoming = releaseFilesIn(staging);
    const ReleaseRemovals removals =
        obsoleteReleaseFiles(_installDir, listedReleaseFiles(_installDir), incoming);
    writeReleaseFileList(staging, incoming);
    writeFileAtomically(*_workDir / kInstallerScriptName,
                        installerScriptText(removals, _launcher.ownProcessId()));

    const Path system = _launcher.systemFolder();
    DetachedProgram cmd;
    cmd.program = system / "cmd.exe";
    // Run from the work folder by a name relative to it, so that the command line holds no
    // folder name for cmd to expand; /d keeps AutoRun commands from changing folder first.
    cmd.arguments = {"/d", "/c", std::string(".\\") + kInstallerScriptName};
    cmd.workingFolder = *_workDir;
    cmd.environment =
        installerScriptEnvironment({_installDir, staging, _installDir / "Lumivo.exe", system});
    _launcher.startDetached(cmd);
}

}  // namespace lumivo
