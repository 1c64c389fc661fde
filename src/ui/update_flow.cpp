#include "ui/update_flow.h"

#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "core/app_version.h"
#include "core/i18n/translation.h"
#include "core/text_trim.h"
#include "ui/brand.h"
#include "ui/dialogs/dialog_stack.h"
#include "win32/sentry_bootstrap.h"
#include "win32/wide_text.h"

namespace lumivo {

namespace {

constexpr double kInitialProgress = 0.02;

// Changes ASCII letters only, so the result does not depend on the locale and keeps its length.
std::string lowercase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// http only for a server on this computer: the test servers.
bool isLoopbackHttp(std::string_view url) {
    constexpr std::string_view kHttp = "http://";
    // A URL shorter than the prefix gives a shorter piece, which simply does not match.
    if (lowercase(url.substr(0, kHttp.size())) != kHttp) return false;
    const std::string_view rest = url.substr(kHttp.size());
    const std::string host = lowercase(rest.substr(0, rest.find_first_of("/?#")));
    for (const std::string_view loopback : {"127.0.0.1", "localhost", "[::1]"}) {
        if (host == loopback || host.starts_with(std::string(loopback) + ":")) return true;
    }
    return false;
}

bool isSafeToOpen(std::string_view url) {
    constexpr std::string_view kHttps = "https://";
    return (lowercase(url.substr(0, kHttps.size())) == kHttps && url.size() > kHttps.size()) ||
           isLoopbackHttp(url);
}

// One attempt: the progress dialog, then the restart question or the failure notice. It lives
// as long as a dialog of its own holds it, so it goes with the page's dialogs.
class SilentUpdateFlow final : public std::enable_shared_from_this<SilentUpdateFlow> {
public:
    SilentUpdateFlow(DialogStack& dialogs, const UpdateEnvironment& environment, UpdateInfo info,
                     std::function<void(bool)> done)
        : _dialogs(dialogs),
          _info(std::move(info)),
          _done(std::move(done)),
          _applier(environment.http, environment.scheduler, environment.sha256,
                   environment.launcher, environment.installDir, environment.workDir) {
        _applier.captureError = captureError;
    }

    // Must be called on an object already held by a shared_ptr, because _showProgress uses
    // shared_from_this; the constructor could not do this itself.
    void start() { _showProgress(); }

private:
    void _showProgress();
    void _onProgress(double fraction);
    void _onStaged(UpdateApplyResult result);
    void _afterProgress();
    void _askToRestart();
    void _showFailure(const std::string& message);
    void _finish(bool restarting);

    DialogStack& _dialogs;
    const UpdateInfo _info;
    std::function<void(bool)> _done;
    UpdateApplier _applier;
    DialogId _progressDialog = 0;
    std::wstring _label = win32::widen(tr("Downloading…"));
    std::optional<UpdateApplyResult> _result;
    std::optional<PerformanceTransaction> _trace;
};

void SilentUpdateFlow::_showProgress() {
    DialogSpec spec;
    spec.title = win32::widen(fill(tr("Updating to {version}"), {{"version", _info.version}}));
    spec.titleStyle = Brand::mono(13, {}, Brand::bold);
    spec.body = _label;
    spec.bodyStyle = Brand::mono(11, Brand::muted);
    spec.progress = kInitialProgress;
    spec.barrierDismissible = false;
    _progressDialog =
        _dialogs.open(std::move(spec), [self = shared_from_this()] { self->_afterProgress(); });
    // The dialog is on screen before the download reports anything.
    ::UpdateWindow(_dialogs.topWindow());

    _trace.emplace("update download", "update.download");
    _applier.downloadAndStage(
        _info.packageUrl.value_or(""), _info.sha256,
        [this](double fraction) { _onProgress(fraction); },
        [this](UpdateApplyResult result) { _onStaged(std::move(result)); });
}

void SilentUpdateFlow::_onProgress(double fraction) {
    // A report may come after the dialog has closed, and then there is nothing left to update.
    if (!_dialogs.isOpen(_progressDialog)) return;
    _label = updateProgressLabel(fraction);
    _dialogs.update(_progressDialog, _label, fraction);
    ::UpdateWindow(_dialogs.topWindow());
}

void SilentUpdateFlow::_onStaged(UpdateApplyResult result) {
    // Finished before the check below, so the measurement also ends when the dialog is already
    // gone.
    _trace->finish(result.ok ? "ok" : "internal_error");
    if (!_dialogs.isOpen(_progressDialog)) return;
    // Stored first: closing the dialog leads to _afterProgress, which reads it.
    _result = std::move(result);
    _dialogs.close(_progressDialog);
}

void SilentUpdateFlow::_afterProgress() {
    const UpdateApplyResult result =
        _result.value_or(UpdateApplyResult{false, tr("Update cancelled.")});
    if (result.ok) {
        _askToRestart();
    } else {
        _showFailure(result.message);
    }
}

void SilentUpdateFlow::_askToRestart() {
    const auto id = std::make_shared<DialogId>(0);
    const auto restart = std::make_shared<bool>(false);
    DialogSpec spec;
    spec.body = win32::widen(fill(tr("Lumivo {version} is ready.\nRestart now to install?"),
                                  {{"version", _info.version}}));
    spec.bodyStyle = Brand::mono(12);
    spec.actions = {
        {win32::widen(tr("LATER")), Brand::mono(12), [this, id] { _dialogs.close(*id); }},
        {win32::widen(tr("RESTART")), Brand::mono(12, Brand::accent),
         [this, id, restart] {
             *restart = true;
             _dialogs.close(*id);
         }},
    };
    *id = _dialogs.open(std::move(spec), [self = shared_from_this(), restart] {
        if (!*restart) {
            self->_finish(false);
            return;
        }
        // Throws when the script cannot be written or started: the program then stays.
        self->_applier.applyAndRestart();
        self->_finish(true);
    });
}

void SilentUpdateFlow::_showFailure(const std::string& message) {
    const auto id = std::make_shared<DialogId>(0);
    DialogSpec spec;
    spec.body = win32::widen(message);
    spec.bodyStyle = Brand::mono(12);
    spec.actions = {{win32::widen(tr("OK")), Brand::mono(12, Brand::accent),
                     [this, id] { _dialogs.close(*id); }}};
    *id = _dialogs.open(std::move(spec), [self = shared_from_this()] { self->_finish(false); });
}

void SilentUpdateFlow::_finish(bool restarting) {
    // Emptied before the call, so done runs at most once, even if _finish is reached again from
    // inside it.
    if (auto done = std::exchange(_done, nullptr)) done(restarting);
}

}  // namespace

std::wstring updateOfferText(const UpdateInfo& info) {
    const std::string_view notes = info.notes ? trimmed(*info.notes) : std::string_view();
    // The notes come from the release, in the language they were written in.
    const std::string second = notes.empty()
                                   ? fill(tr("You have {version}."), {{"version", kAppVersion}})
                                   : std::string(notes);
    return win32::widen(fill(tr("Lumivo {version} is available."), {{"version", info.version}}) +
                        "\n" + second);
}

std::wstring updateProgressLabel(double fraction) {
    if (fraction >= 1.0) return win32::widen(tr("Ready to install"));
    const auto percent = static_cast<long long>(std::trunc(fraction * 100));
    return win32::widen(
        fill(tr("Downloading… {percent}%"), {{"percent", std::to_string(percent)}}));
}

std::string updateDownloadPage(const UpdateInfo& info, std::string_view siteUrl) {
    if (info.downloadUrl && isSafeToOpen(*info.downloadUrl)) return *info.downloadUrl;
    return std::string(siteUrl) + "/lumivo";
}

void runSilentUpdateFlow(DialogStack& dialogs, const UpdateEnvironment& environment,
                         const UpdateInfo& info, std::function<void(bool restarting)> done) {
    std::make_shared<SilentUpdateFlow>(dialogs, environment, info, std::move(done))->start();
}

}  // namespace lumivo
