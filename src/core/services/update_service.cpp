/*
 * Fetches the release manifest over HTTP, reads it into an offer and decides whether that offer is
 * newer and may be installed in place. check() sets the time limit and starts the exchange; the
 * response callbacks then gather the content type and the body, which are decoded only once the
 * body is complete. Success, failure and timeout alike end in _complete(), which lets go of the
 * exchange and the timer before handing over the result. The folder helpers take no part in the
 * check: they serve UpdateInfo, which compares the running copy's folder with those of package
 * managers.
 */
#include "core/services/update_service.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

#include "core/app_version.h"
#include "core/http_body_text.h"
#include "core/services/json_values.h"
#include "core/text_trim.h"

namespace lumivo {

namespace {

using nlohmann::ordered_json;

// "version" in any JSON type, as trimmed text; absent or null gives the empty text.
std::string versionIn(const ordered_json& manifest) {
    const auto found = manifest.find("version");
    if (found == manifest.end() || found->is_null()) return {};
    return std::string(trimmed(textFormOf(*found, "version")));
}

// An optional text member: absent or null gives none; any type but a string is unreadable.
std::optional<std::string> optionalTextIn(const ordered_json& manifest, const char* key) {
    const auto found = manifest.find(key);
    if (found == manifest.end() || found->is_null()) return std::nullopt;
    if (!found->is_string()) throwUnreadable(key, "is not a string");
    return found->get<std::string>();
}

// The runs of ASCII digits in the text, as numbers; letters and other characters only separate
// them. Throws std::out_of_range for a run beyond the signed 64-bit range.
std::vector<std::int64_t> numbersIn(std::string_view version) {
    // "v1.10.0-rc2" gives {1, 10, 0, 2}; a text without digits gives an empty list.
    std::vector<std::int64_t> numbers;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t at = 0;
    while (at < version.size()) {
        if (!isDigit(version[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < version.size() && isDigit(version[end])) ++end;
        std::int64_t number = 0;
        const auto [stop, error] =
            std::from_chars(version.data() + at, version.data() + end, number);
        // 9223372036854775808 is one too many for the type and throws. For a manifest's version,
        // onComplete() catches that, so the check ends with no offer.
        if (error != std::errc{} || stop != version.data() + end) {
            throw std::out_of_range("Version number " + std::string(version.substr(at, end - at)) +
                                    " is too large");
        }
        numbers.push_back(number);
        at = end;
    }
    return numbers;
}

// A Windows folder as the package managers' folders are compared: '\\' separators, ASCII
// letters in lower case, and a closing separator so that names match whole.
std::wstring comparableFolder(std::wstring_view folder) {
    // "C:/Apps/Lumivo" becomes "c:\apps\lumivo\". An empty folder becomes a lone "\", so callers
    // test for empty before they convert.
    std::wstring text;
    for (const wchar_t c : folder) {
        text += c == L'/' ? L'\\'
                          : (c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c);
    }
    if (text.empty() || text.back() != L'\\') text += L'\\';
    return text;
}

// Expects a folder already in comparableFolder() form; the pattern is lower case and would miss
// any other spelling.
bool installedByScoop(std::wstring_view folder) {
    constexpr std::wstring_view apps = L"\\apps\\lumivo\\";
    // Searching on from at + 1 also finds a match that shares a separator with the previous one,
    // as in "\apps\lumivo\apps\lumivo\current\".
    for (auto at = folder.find(apps); at != folder.npos; at = folder.find(apps, at + 1)) {
        const auto start = at + apps.size();
        // In "d:\scoop\apps\lumivo\1.4.2\" the name is "1.4.2". When nothing follows the pattern,
        // start equals the length and the name is empty, hence the test before front().
        const auto name = folder.substr(start, folder.find(L'\\', start) - start);
        const bool version = !name.empty() && name.front() >= L'0' && name.front() <= L'9';
        if (name == L"current" || version) return true;
    }
    return false;
}

bool installedByWinget(std::wstring_view folder, const PackageManagerFolders& managed) {
    // An empty base would turn into "\microsoft\winget\packages\", a folder nobody named.
    if (!managed.localAppData.empty()) {
        const auto packages =
            comparableFolder(managed.localAppData) + L"microsoft\\winget\\packages\\";
        // Strictly longer, so the packages folder itself does not count, only what lies below it.
        if (folder.size() > packages.size() && folder.starts_with(packages)) return true;
    }
    return std::any_of(managed.wingetInstalls.begin(), managed.wingetInstalls.end(),
                       [folder](const std::wstring& installed) {
                           // Whole folders are compared here: a folder below an entry does not
                           // match. Without the empty test, a blank entry would equal a blank
                           // install folder, both being "\".
                           return !installed.empty() && comparableFolder(installed) == folder;
                       });
}

}  // namespace

bool UpdateInfo::canSilentUpdate() const { return packageUrl && !trimmed(*packageUrl).empty(); }

bool UpdateInfo::canSilentUpdate(std::wstring_view installDir,
                                 const PackageManagerFolders& managed) const {
    // Converted once, since both helpers compare against this form.
    const auto folder = comparableFolder(installDir);
    return canSilentUpdate() && !managed.msiInstalled && !installedByScoop(folder) &&
           !installedByWinget(folder, managed);
}

UpdateService::UpdateService(HttpClient& http, Scheduler& scheduler, std::string siteUrl)
    : _http(http), _scheduler(scheduler), _siteUrl(std::move(siteUrl)) {}

UpdateService::~UpdateService() = default;

void UpdateService::check(Completion done) {
    if (_done) throw std::logic_error("UpdateService::check() called twice");
    _done = std::move(done);
    HttpRequest request{_siteUrl + "/lumivo/latest.json", {{"User-Agent", updateUserAgent()}}, {}};
    request.limits.total = kTimeLimit;
    try {
        // Set before the request starts, and within the same try, so a failure to schedule it is
        // reported like a failure to send.
        _timer = ScheduledTimer(_scheduler, _scheduler.after(kTimeLimit, [this] {
            _complete(std::nullopt, std::make_exception_ptr(std::runtime_error(
                                        "The update check had no answer in time")));
        }));
        _exchange = _http.get(request, *this);
    } catch (...) {
        // Completed from the loop as well, never from inside check().
        const std::exception_ptr error = std::current_exception();
        // The task captures this, so it is held in _timer, which goes when the service does.
        _exchange.reset();
        _timer = ScheduledTimer(
            _scheduler, _scheduler.after(std::chrono::milliseconds::zero(),
                                         [this, error] { _complete(std::nullopt, error); }));
    }
}

void UpdateService::onResponse(const HttpResponseHead& head) {
    if (head.status != 200) {
        // Any other status is an ordinary "no offer": no error is passed, so captureError stays
        // silent. Return at once, as the completion may have destroyed this service.
        _complete(std::nullopt);
        return;
    }
    _contentType = head.contentType;
}

void UpdateService::onBodyChunk(std::string_view bytes) {
    try {
        _body.append(bytes);
    } catch (...) {
        _complete(std::nullopt, std::current_exception());
    }
}

void UpdateService::onComplete() {
    // Declared outside the try so that the final _complete() runs outside it too; otherwise an
    // exception from the completion would be caught here and complete the check a second time.
    std::optional<UpdateInfo> info;
    try {
        info = _readManifest(httpBodyAsUtf8(_body, _contentType));
    } catch (...) {
        _complete(std::nullopt, std::current_exception());
        return;
    }
    _complete(std::move(info));
}

void UpdateService::onFailure(std::exception_ptr error) { _complete(std::nullopt, error); }

// The callback is moved out of _done before it is called, so it outlives a service it destroys,
// and a repeated call finds nothing left to run.
void UpdateService::_complete(std::optional<UpdateInfo> info, std::exception_ptr error) {
    _exchange.reset();
    _timer.reset();
    if (error && captureError) {
        try {
            captureError(error);
        } catch (...) {
            // A failing report must not keep the check from completing.
        }
    }
    // Last: the completion may destroy this service.
    if (auto done = std::exchange(_done, nullptr)) done(std::move(info));
}

std::optional<UpdateInfo> UpdateService::_readManifest(std::string_view body) {
    const ordered_json manifest = decodeJsonText(body);
    if (manifest.is_discarded()) throw std::runtime_error("The update manifest is not JSON");
    if (!manifest.is_object()) throw std::runtime_error("The update manifest is not a JSON object");

    UpdateInfo info;
    info.version = versionIn(manifest);
    // A manifest without a version means no offer rather than an error, and its other members are
    // not looked at.
    if (info.version.empty()) return std::nullopt;
    // One member of the wrong type makes the whole manifest unreadable, not just that text.
    info.downloadUrl = optionalTextIn(manifest, "download_url");
    info.packageUrl = optionalTextIn(manifest, "package_url");
    info.sha256 = optionalTextIn(manifest, "sha256");
    info.notes = optionalTextIn(manifest, "notes");
    // An offer that is not newer is still returned; callers must look at isNewer.
    info.isNewer = _isNewer(info.version);
    return info;
}

bool UpdateService::_isNewer(std::string_view version) {
    const std::vector<std::int64_t> candidate = numbersIn(version);
    const std::vector<std::int64_t> running = numbersIn(kAppVersion);
    // The shorter list is filled up with zeros, so 1.2 equals 1.2.0. The first difference decides,
    // by number and not by text: 1.10 is newer than 1.9.
    const std::size_t positions = std::max(candidate.size(), running.size());
    for (std::size_t i = 0; i < positions; ++i) {
        const std::int64_t a = i < candidate.size() ? candidate[i] : 0;
        const std::int64_t b = i < running.size() ? running[i] : 0;
        if (a != b) return a > b;
    }
    return false;
}

}  // namespace lumivo
