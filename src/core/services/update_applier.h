#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/path.h"
#include "core/ports/http_client.h"
#include "core/ports/process_launcher.h"
#include "core/ports/scheduler.h"
#include "core/ports/sha256.h"

namespace lumivo {

class ZipArchive;

// The outcome of downloading and staging, in the words the user sees.
struct UpdateApplyResult {
    bool ok = false;  // the staging folder holds a complete release ready to install
    std::string message;

    bool operator==(const UpdateApplyResult&) const = default;
};

// The in-place update: downloads, verifies and stages the release package in the work folder,
// then hands the installation to a batch script that runs once the program has ended.
// Made once per update attempt; destroying it abandons a download in progress without calling
// its completion.
class UpdateApplier final : private HttpResponseHandler {
public:
    using ProgressCallback = std::function<void(double)>;
    using ResultCallback = std::function<void(UpdateApplyResult)>;

    static constexpr std::chrono::seconds kResponseTimeLimit{600};

    // `installDir`: the folder of the running executable. `workDir`: where the package, the
    // staged release and the script go; cleared at the start of every download. None: the
    // default one, worked out by the download, so that a temporary folder that is missing or
    // unusable fails the attempt rather than whoever makes the applier.
    UpdateApplier(HttpClient& http, Scheduler& scheduler, const Sha256Provider& sha256,
                  ProcessLauncher& launcher, Path installDir,
                  std::optional<Path> workDir = std::nullopt);
    UpdateApplier(const UpdateApplier&) = delete;
    UpdateApplier& operator=(const UpdateApplier&) = delete;
    ~UpdateApplier();

    // "LumivoUpdate" in the user's temporary folder, which need not exist. Throws when the
    // system names no temporary folder.
    static Path defaultWorkDir();

    // Downloads `packageUrl` into the work folder, checks it against `sha256` and unpacks it into
    // the staging folder. Reports growing fractions to onProgress (also before this returns) and
    // completes once with the outcome, on the UI loop and never from inside this call. Never
    // fails: an unexpected error (file system, network, time limit, unreadable archive) goes to
    // captureError and ends as "Update download failed.". One download per instance.
    void downloadAndStage(const std::string& packageUrl, const std::optional<std::string>& sha256,
                          ProgressCallback onProgress, ResultCallback done);

    static constexpr const char* kInstallerScriptName = "apply_update.bat";

    // Writes "apply_update.bat" into the work folder and starts it detached through the
    // system's cmd.exe, in the work folder, with the folders it needs in its environment.
    // Call only after a successful downloadAndStage(). Throws when the script cannot be written
    // or started.
    void applyAndRestart();

    const Path& installDir() const { return _installDir; }

    // The crash reporter's capture operation; may be empty.
    std::function<void(std::exception_ptr)> captureError;

private:
    struct Attempt;
    using Step = std::optional<UpdateApplyResult> (UpdateApplier::*)();

    void onResponse(const HttpResponseHead& head) override;
    void onBodyChunk(std::string_view bytes) override;
    void onComplete() override;
    void onFailure(std::exception_ptr error) override;

    void _startDownload(const std::string& packageUrl);
    std::optional<UpdateApplyResult> _verifyPackage();
    std::optional<UpdateApplyResult> _unpackPackage();
    void _runLater(Step step);
    void _report(double fraction);
    void _finish(UpdateApplyResult result, std::exception_ptr error = nullptr);
    void _fail(std::exception_ptr error);

    UpdateApplyResult _stage(const ZipArchive& archive) const;
    static std::optional<std::string> _singleRootPrefix(const ZipArchive& archive);

    const Path& _workFolder() const;
    Path _stagingDir() const { return _workFolder() / "staged"; }
    Path _packageFile() const { return _workFolder() / "update.zip"; }

    HttpClient& _http;
    Scheduler& _scheduler;
    const Sha256Provider& _sha256;
    ProcessLauncher& _launcher;
    const Path _installDir;
    std::optional<Path> _workDir;  // worked out by the download when none
    std::unique_ptr<Attempt> _attempt;
};

}  // namespace lumivo
