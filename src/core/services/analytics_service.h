#pragma once

#include <optional>
#include <vector>

#include "core/path.h"
#include "core/ports/clock.h"
#include "core/ports/session_history.h"
#include "core/services/session_record.h"

namespace lumivo {

// The history of finished awake sessions, in memory and in "analytics.json" beside the settings.
class AnalyticsService : public SessionHistory {
public:
    static constexpr std::size_t kMaxSessions = 200;
    static constexpr std::int64_t kMaxMinutes = 100000;

    explicit AnalyticsService(const Clock& clock);

    std::vector<SessionRecord> sessions;  // oldest first

    // Points the service at "analytics.json" in the data folder and reads it. What cannot be
    // read is never reported: the history keeps the records read before the first fault.
    // Throws only when the data folder cannot be found or created.
    void load();

    // Remembers now as the start of the session in progress, and how it started (a second call
    // replaces both).
    void sessionStarted(SessionSource source = SessionSource::manual) override;

    // Records the session in progress, if any, keeps the newest 200 records and rewrites the
    // file, creating the data folder again if it was deleted. A rule's session shorter than a
    // minute leaves no record and writes nothing. Throws std::system_error when the write fails;
    // the record stays in memory and is written with the next session.
    void sessionEnded() override;

private:
    void _persist();

    const Clock& _clock;
    std::optional<Path> _historyFile;  // none until load(): nothing is written
    std::optional<TimePoint> _currentStart;
    SessionSource _currentSource = SessionSource::manual;
    // The file holds what load() could not read: it is copied aside before it is replaced.
    bool _keepFileAside = false;
};

}  // namespace lumivo
