#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/services/app_settings.h"
#include "core/services/session_record.h"
#include "support/manual_clock.h"

namespace lumivo::testing {

// The two contents that killed_writer.exe writes in turn, known to the writer and to the test
// that kills it. They differ in length, so that neither a mix of the two nor a truncated file
// can pass for one of them, and are large enough that kills often land inside a write.

inline AppSettings killedWriterSettings(int which) {
    AppSettings settings;
    settings.intervalSeconds = which == 0 ? 11 : 99;
    settings.customSoundPath = std::string(which == 0 ? 150000 : 90000, which == 0 ? 'a' : 'b');
    return settings;
}

// The history before the writer records one more session of 0 minutes at its fixed time.
inline std::vector<SessionRecord> killedWriterEarlierSessions(int which) {
    const DateTime at{ManualClock().now()};
    return std::vector<SessionRecord>(which == 0 ? 2 : 199,
                                      SessionRecord{at, at, which + 1, std::nullopt});
}

// The minutes of every record of the history file that the writer leaves.
inline std::vector<std::int64_t> killedWriterMinutes(int which) {
    std::vector<std::int64_t> minutes;
    for (const SessionRecord& record : killedWriterEarlierSessions(which)) {
        minutes.push_back(record.minutes);
    }
    minutes.push_back(0);
    return minutes;
}

}  // namespace lumivo::testing
