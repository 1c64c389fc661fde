#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/path.h"
#include "core/services/update_applier.h"
#include "core/services/update_service.h"
#include "core/site_links.h"

namespace lumivo {

class DialogStack;

// What the update check and the in-place update work with. The references outlive the page.
struct UpdateEnvironment {
    HttpClient& http;
    Scheduler& scheduler;  // the loop that the HTTP client delivers on
    const Sha256Provider& sha256;
    ProcessLauncher& launcher;
    Path installDir;  // the folder of the running executable
    // None: "LumivoUpdate" in the user's temporary folder, worked out by each attempt.
    std::optional<Path> workDir{};
    std::string siteUrl = std::string(kSiteUrl);
};

// The offer's text: the release's notes when it has any, else the running version.
std::wstring updateOfferText(const UpdateInfo& info);

// The progress dialog's line: "Downloading… 32%", and "Ready to install" at 1.
std::wstring updateProgressLabel(double fraction);

// Where the browser goes when the release cannot be installed in place: the manifest's
// download address if it is https (or http on this computer, for local servers), otherwise the
// product page on the vendor's web site.
std::string updateDownloadPage(const UpdateInfo& info, std::string_view siteUrl);

// The in-place update of `info`: downloads and stages it under a progress dialog, then asks to
// restart or shows why it failed. done(true) only once the user chose to restart and the
// installer script has been started; done is never called if the dialogs go away first. A
// failure to write or start the script propagates out of the restart question's action, to the
// handling of unhandled errors.
void runSilentUpdateFlow(DialogStack& dialogs, const UpdateEnvironment& environment,
                         const UpdateInfo& info, std::function<void(bool restarting)> done);

}  // namespace lumivo
