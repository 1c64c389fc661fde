#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports/http_client.h"
#include "core/ports/scheduler.h"
#include "core/site_links.h"

namespace lumivo {

// Where package managers keep what they installed on this PC, as the system tells it.
struct PackageManagerFolders {
    std::wstring localAppData;  // below it, winget's default folder for portable packages
    // The folders winget's own uninstall entries name: where it put a package that was given
    // a location of its own, or installed for the whole machine.
    std::vector<std::wstring> wingetInstalls;
    // Whether one of Lumivo's MSIs installed the running copy (installedByMsi), for the machine
    // or for its user: Windows Installer owns it, wherever the folder is.
    bool msiInstalled = false;
};

// What the vendor's manifest offers. The four optional texts are kept exactly as the manifest
// gives them.
struct UpdateInfo {
    std::string version;                     // trimmed, never empty
    std::optional<std::string> downloadUrl;  // web page for the browser
    std::optional<std::string> packageUrl;   // ZIP package for the in-place update
    std::optional<std::string> sha256;       // expected digest of the package, hexadecimal
    std::optional<std::string> notes;        // release notes for the offer
    bool isNewer = false;                    // newer than the running version

    // Whether the update can be installed in place: a package address that is not blank.
    bool canSilentUpdate() const;
    // The same for the Lumivo that runs from `installDir`, which also must not be a folder that
    // Scoop (…\apps\lumivo\current or …\apps\lumivo\<version>), winget (below
    // <localAppData>\Microsoft\WinGet\Packages, or one of `wingetInstalls`) or an MSI
    // (`msiInstalled`) installed: they update their own copies, and an update in place would
    // leave them out of step. Windows paths, either separator, ASCII case ignored; a blank folder
    // recognises nothing.
    bool canSilentUpdate(std::wstring_view installDir, const PackageManagerFolders& managed) const;

    bool operator==(const UpdateInfo&) const = default;
};

// Asks the vendor's web site whether a newer release exists. Made afresh for each check;
// destroying it abandons a check in progress without calling its completion.
class UpdateService final : private HttpResponseHandler {
public:
    using Completion = std::function<void(std::optional<UpdateInfo>)>;

    static constexpr std::chrono::seconds kTimeLimit{8};

    UpdateService(HttpClient& http, Scheduler& scheduler,
                  std::string siteUrl = std::string(kSiteUrl));
    UpdateService(const UpdateService&) = delete;
    UpdateService& operator=(const UpdateService&) = delete;
    ~UpdateService();

    // Fetches "/lumivo/latest.json" and completes, on the UI loop and never from inside check(),
    // with the manifest's offer or with none. Never fails: errors become none, and the unexpected
    // ones (network, time limit, a manifest that cannot be read) go to captureError first.
    // One check per instance.
    void check(Completion done);

    // The crash reporter's capture operation; may be empty.
    std::function<void(std::exception_ptr)> captureError;

private:
    void onResponse(const HttpResponseHead& head) override;
    void onBodyChunk(std::string_view bytes) override;
    void onComplete() override;
    void onFailure(std::exception_ptr error) override;

    void _complete(std::optional<UpdateInfo> info, std::exception_ptr error = nullptr);
    static std::optional<UpdateInfo> _readManifest(std::string_view body);
    static bool _isNewer(std::string_view version);

    HttpClient& _http;
    Scheduler& _scheduler;
    std::string _siteUrl;
    Completion _done;
    std::unique_ptr<HttpExchange> _exchange;
    ScheduledTimer _timer;
    std::string _contentType;  // decides how the body is read as text
    std::string _body;
};

}  // namespace lumivo
