// The page's side of updating: the check at start-up, the offer, and the footer's UPDATE.
#include <memory>
#include <string>

#include "core/i18n/translation.h"
#include "core/services/release_files.h"
#include "ui/page/home_page_state.h"
#include "ui/update_flow.h"
#include "win32/sentry_bootstrap.h"
#include "win32/wide_text.h"
#include "win32/winget_installs.h"

namespace lumivo {

namespace {

// The user's LOCALAPPDATA, below which winget keeps what it installed; blank when it is not set.
std::wstring localAppDataFolder() {
    const DWORD size = ::GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(L"LOCALAPPDATA", value.data(), size);
    value.resize(length < size ? length : 0);
    return value;
}

}  // namespace

void HomePage::State::_checkForUpdates() {
    if (!_updates) return;
    // The organisation updates Lumivo through its own channel.
    _updateCheckSkipped = _policy().updatesDisabled();
    if (_updateCheckSkipped) return;
    auto trace = std::make_shared<PerformanceTransaction>("update check", "update.check");
    _updateCheck =
        std::make_unique<UpdateService>(_updates->http, _updates->scheduler, _updates->siteUrl);
    _updateCheck->captureError = captureError;
    // The service belongs to the page: if the page goes first, this never runs.
    _updateCheck->check([this, trace](std::optional<UpdateInfo> info) {
        trace->finish(info ? "ok" : "unknown");
        _updateCheck.reset();
        if (!_mounted() || !info || !info->isNewer) return;
        _availableUpdate = std::move(info);
        rebuild();
        _promptUpdate(*_availableUpdate);
    });
}

void HomePage::State::_promptUpdate(const UpdateInfo& info) {
    if (!_mounted() || _policy().updatesDisabled()) return;
    const auto id = std::make_shared<DialogId>(0);
    const auto accepted = std::make_shared<bool>(false);
    DialogSpec spec;
    spec.title = win32::widen(tr("Update available"));
    spec.titleStyle = Brand::mono(12, Brand::accent, Brand::bold);
    spec.body = updateOfferText(info);
    spec.bodyStyle = Brand::mono(11);
    spec.actions = {
        {win32::widen(tr("LATER")), Brand::mono(11), [this, id] { _dialogs->close(*id); }},
        {win32::widen(tr("UPDATE")), Brand::mono(11, Brand::accent),
         [this, id, accepted] {
             *accepted = true;
             _dialogs->close(*id);
         }},
    };
    *id = _dialogs->open(std::move(spec), _whileMounted([this, accepted, info] {
                             if (*accepted) _installUpdate(info);
                         }));
}

void HomePage::State::_installUpdate(const UpdateInfo& info) {
    // The policy may have come while the offer was open.
    if (_policy().updatesDisabled()) return;
    // A copy that Scoop, winget or an MSI installed is theirs to update: the offer leads to the
    // page.
    const PackageManagerFolders managed{localAppDataFolder(), win32::wingetInstallFolders(),
                                        installedByMsi(_updates->installDir)};
    if (!info.canSilentUpdate(_updates->installDir.wstring(), managed)) {
        openUrl(updateDownloadPage(info, _updates->siteUrl));
        return;
    }
    // The flow lives in the page's dialogs: once the page has gone, done never runs.
    runSilentUpdateFlow(*_dialogs, *_updates, info, [this](bool restarting) {
        if (!restarting || !_mounted()) return;
        _availableUpdate.reset();
        rebuild();
        _onQuit();
    });
}

}  // namespace lumivo
