#include "analytics_service.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "core/atomic_file.h"
#include "core/file_system.h"
#include "core/services/json_values.h"
#include "core/services/settings_service.h"

namespace lumivo {

namespace {

using nlohmann::ordered_json;
using std::chrono::microseconds;

// Times are kept to the microsecond, as the file spells them.
TimePoint toMicroseconds(TimePoint t) { return std::chrono::floor<microseconds>(t); }

std::int64_t wholeMinutesBetween(TimePoint start, TimePoint end) {
    const auto elapsed = std::chrono::duration_cast<microseconds>(end.time_since_epoch()) -
                         std::chrono::duration_cast<microseconds>(start.time_since_epoch());
    return std::clamp<std::int64_t>(elapsed.count() / 60'000'000, 0, AnalyticsService::kMaxMinutes);
}

Path asideNameFor(const Path& file) {
    Path aside = file;
    aside += ".bad";
    return aside;
}

}  // namespace

AnalyticsService::AnalyticsService(const Clock& clock) : _clock(clock) {}

void AnalyticsService::load() {
    _historyFile = SettingsService::appDataDir() / "analytics.json";

    std::error_code error;
    if (!files::exists(*_historyFile, error) && !error) return;

    // From here on, leaving early means the file held more than was read.
    _keepFileAside = true;
    ordered_json history;
    try {
        history = decodeJsonText(readFile(*_historyFile));
    } catch (const std::exception&) {
        return;
    }
    if (!history.is_object()) return;  // also what did not decode

    const auto found = history.find("sessions");
    const bool none = found == history.end() || found->is_null();
    if (!none && !found->is_array()) return;

    sessions.clear();
    if (!none) {
        for (const auto& element : *found) {
            try {
                sessions.push_back(SessionRecord::fromJson(element));
            } catch (const std::exception&) {
                return;
            }
        }
    }
    _keepFileAside = false;
}

void AnalyticsService::sessionStarted(SessionSource source) {
    _currentStart = toMicroseconds(_clock.now());
    _currentSource = source;
}

void AnalyticsService::sessionEnded() {
    if (!_currentStart) return;
    const TimePoint start = *std::exchange(_currentStart, std::nullopt);
    const TimePoint end = toMicroseconds(_clock.now());
    const std::int64_t minutes = wholeMinutesBetween(start, end);
    // A rule that holds only for moments (a burst of traffic, a program that starts and quits)
    // would push the sessions worth keeping out of the history.
    if (minutes == 0 && isRuleSource(_currentSource)) return;

    sessions.push_back(SessionRecord{DateTime{start}, DateTime{end}, minutes, _currentSource});
    if (sessions.size() > kMaxSessions) {
        sessions.erase(sessions.begin(), sessions.end() - kMaxSessions);
    }
    _persist();
}

void AnalyticsService::_persist() {
    if (!_historyFile) return;

    ordered_json records = ordered_json::array();
    for (const auto& record : sessions) records.push_back(record.toJson());
    ordered_json history = ordered_json::object();
    history["sessions"] = std::move(records);
    const std::string text = encodeJsonText(history);

    // The folder exists since start-up unless it was deleted meanwhile; every later session
    // would be lost with it.
    files::createDirectories(_historyFile->parent_path());
    if (_keepFileAside) {
        std::error_code error;
        if (files::exists(*_historyFile, error) || error) {
            writeFileAtomically(asideNameFor(*_historyFile), readFile(*_historyFile));
        }
    }
    writeFileAtomically(*_historyFile, text);
    _keepFileAside = false;
}

}  // namespace lumivo
