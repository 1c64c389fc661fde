#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumivo {

// What started a session: the history keeps it, and the power request names it.
enum class SessionSource { manual, commandLine, schedule, app, activity };

// The history's name for each source.
constexpr std::string_view sessionSourceName(SessionSource source) {
    switch (source) {
        case SessionSource::manual:
            return "manual";
        case SessionSource::commandLine:
            return "command_line";
        case SessionSource::schedule:
            return "schedule";
        case SessionSource::app:
            return "app";
        case SessionSource::activity:
            return "activity";
    }
    return "manual";
}

// None for a name the history does not know, e.g. one written by a newer release.
constexpr std::optional<SessionSource> sessionSourceNamed(std::string_view name) {
    for (const SessionSource source :
         {SessionSource::manual, SessionSource::commandLine, SessionSource::schedule,
          SessionSource::app, SessionSource::activity}) {
        if (sessionSourceName(source) == name) return source;
    }
    return std::nullopt;
}

// Schedule, app and activity sessions belong to the rules; the others to the user.
constexpr bool isRuleSource(SessionSource source) {
    return source == SessionSource::schedule || source == SessionSource::app ||
           source == SessionSource::activity;
}

// Who asked for a session and why it lasts.
struct SessionOrigin {
    SessionSource source = SessionSource::manual;
    // Why the PC stays awake when the deadline alone does not say it ("while PID 4242 runs",
    // "while obs64.exe runs"); empty for a session that lasts until turned off or until its
    // auto-off.
    std::string reason{};
    // Appended to the status line while the session runs (" - schedule"); empty for most.
    std::string statusSuffix{};

    bool operator==(const SessionOrigin&) const = default;
};

}  // namespace lumivo
