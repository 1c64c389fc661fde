/*
 * Turns the session's English status line into the text a person reads. A line equal to one of the
 * known OFF lines is translated whole; an ON line is split into its parts, which then fill a
 * translated pattern that has the same parts. What matches neither comes back unchanged.
 */
#include "core/session/status_display.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/i18n/translation.h"

namespace lumivo {

namespace {

// Every way a session ends, as the engine, the rules and the command line say it.
constexpr std::array kOffLines{
    translatable("OFF"),
    translatable("OFF - timer ended"),
    translatable("OFF - error"),
    translatable("OFF - battery low"),
    translatable("OFF - locked"),
    translatable("OFF - lid closed"),
    translatable("OFF - process ended"),
    translatable("OFF - rule ended"),
};

constexpr std::string_view kAwake = "ON - Awake ";
constexpr std::string_view kAutoOff = " - auto-off ";
constexpr std::string_view kSeparator = " - ";

// The parts of "ON - Awake 0:25:00 - auto-off 30m - schedule".
struct OnLine {
    std::string_view elapsed;
    std::optional<std::string_view> autoOffMinutes;
    std::optional<std::string_view> holder;  // what the session's origin appends
};

// Cuts off the part before the next separator but leaves the separator at the front of `rest`, so
// the caller can still tell " - auto-off " from a plain " - ". With no separator left, npos is
// clamped to the size and the part is all of `rest`.
std::string_view untilSeparator(std::string_view& rest) {
    const std::size_t end = std::min(rest.find(kSeparator), rest.size());
    const std::string_view part = rest.substr(0, end);
    rest.remove_prefix(end);
    return part;
}

// The parts are views into `line`, valid only as long as its text is. "ON - Awake 0:25:00 -
// auto-off 30m - schedule" gives "0:25:00", "30" and "schedule".
std::optional<OnLine> onLineOf(std::string_view line) {
    if (!line.starts_with(kAwake)) return std::nullopt;
    std::string_view rest = line.substr(kAwake.size());
    OnLine on{untilSeparator(rest), std::nullopt, std::nullopt};
    // Tested before the holder: this marker also begins with the separator, so "auto-off 30m"
    // would otherwise pass for a holder.
    if (rest.starts_with(kAutoOff)) {
        rest.remove_prefix(kAutoOff.size());
        const std::string_view minutes = untilSeparator(rest);
        if (!minutes.ends_with('m')) return std::nullopt;
        on.autoOffMinutes = minutes.substr(0, minutes.size() - 1);
    }
    // A remainder always starts with the separator, so the substr stays in range. The holder takes
    // all the rest, further " - " included.
    if (!rest.empty()) on.holder = rest.substr(kSeparator.size());
    return on;
}

// The rules' own words; a program's name stays as it is.
std::string holderText(std::string_view holder) {
    if (holder == "schedule") return tr("schedule");
    if (holder == "activity") return tr("activity");
    return std::string(holder);
}

std::string onText(const OnLine& on) {
    const std::string holder = on.holder ? holderText(*on.holder) : std::string();
    const std::string_view minutes = on.autoOffMinutes.value_or("");
    const Placeholders values{{"elapsed", on.elapsed}, {"minutes", minutes}, {"holder", holder}};
    if (on.autoOffMinutes && on.holder) {
        return fill(tr("ON - Awake {elapsed} - auto-off {minutes}m - {holder}"), values);
    }
    if (on.autoOffMinutes) return fill(tr("ON - Awake {elapsed} - auto-off {minutes}m"), values);
    if (on.holder) return fill(tr("ON - Awake {elapsed} - {holder}"), values);
    return fill(tr("ON - Awake {elapsed}"), values);
}

}  // namespace

std::string statusDisplayText(std::string_view statusLine) {
    if (std::find(kOffLines.begin(), kOffLines.end(), statusLine) != kOffLines.end()) {
        return tr(statusLine);
    }
    if (const std::optional<OnLine> on = onLineOf(statusLine)) return onText(*on);
    return std::string(statusLine);
}

}  // namespace lumivo
