#include "core/session/session_glance.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "core/i18n/locale_formats.h"
#include "core/i18n/translation.h"
#include "core/services/lumivo_service.h"
#include "core/session/status_display.h"
#include "core/utf8_text.h"

namespace lumivo {

namespace {

using std::chrono::minutes;

std::string twoDigits(std::int64_t value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

std::string timeOfDay(TimePoint at, const LocalCalendar& calendar) {
    const auto local = calendar.toLocal(at);
    const auto sinceMidnight = local - std::chrono::floor<std::chrono::days>(local);
    const auto total = std::chrono::duration_cast<minutes>(sinceMidnight).count();
    // As the user's locale writes a time ("5:30 PM"), where the platform says how.
    if (const auto& time = localeFormats().time) {
        if (std::string text = time(std::chrono::hh_mm_ss<minutes>{minutes{total}}); !text.empty())
            return text;
    }
    return twoDigits(total / 60) + ":" + twoDigits(total % 60);
}

std::string minutesLeftText(std::int64_t left) {
    const auto count = static_cast<unsigned long long>(left);
    const std::string minutes = std::to_string(left % 60);
    const std::string hours = std::to_string(left / 60);
    if (left < 60) {
        return fill(trPlural("{minutes} min left", "{minutes} min left", count),
                    {{"minutes", minutes}});
    }
    if (left % 60 == 0) {
        return fill(trPlural("{hours} h left", "{hours} h left", count / 60), {{"hours", hours}});
    }
    return fill(tr("{hours} h {minutes} min left"), {{"hours", hours}, {"minutes", minutes}});
}

struct Detail {
    std::string text;
    std::optional<TimePoint> changesAt;
};

// Why the session lasts and how long: what the user set it for, or what holds it.
Detail detailOf(const LumivoService& engine, const LocalCalendar& calendar) {
    const SessionOrigin& origin = engine.origin();
    if (engine.pausedByLock()) return {tr("paused while locked"), std::nullopt};
    if (!origin.reason.empty()) {
        if (origin.source == SessionSource::activity) {
            return {fill(tr("activity: {reason}"), {{"reason", origin.reason}}), std::nullopt};
        }
        return {origin.reason, std::nullopt};
    }
    const std::optional<TimePoint> endsAt = engine.autoOffAt();
    if (!endsAt) return {tr("until turned off"), std::nullopt};
    if (engine.endsAtTimeOfDay()) {
        return {fill(tr("until {time}"), {{"time", timeOfDay(*endsAt, calendar)}}), std::nullopt};
    }
    // Rounded up, as a countdown reads: "1 min left" until the very end, which the session's own
    // end changes, up to a tick after its deadline.
    const auto left = std::chrono::ceil<minutes>(*endsAt - engine.clock().now()).count();
    const std::int64_t shown = std::max<std::int64_t>(left, 1);
    if (shown == 1) return {minutesLeftText(shown), std::nullopt};
    return {minutesLeftText(shown), *endsAt - minutes(shown - 1)};
}

GlanceState stateOf(const LumivoService& engine) {
    if (!engine.isOn()) return GlanceState::off;
    if (engine.pausedByLock()) return GlanceState::paused;
    return isRuleSource(engine.origin().source) ? GlanceState::onByRule : GlanceState::on;
}

// A rule's reason holds a program's name, which comes from outside and has no length limit.
std::string fitted(const std::string& text) {
    constexpr std::size_t kEllipsis = 3;
    return printableExcerpt(text, kTooltipLength - kEllipsis);
}

}  // namespace

SessionGlance sessionGlanceOf(const LumivoService& engine, const std::string& statusLine,
                              const LocalCalendar& calendar) {
    SessionGlance glance;
    glance.state = stateOf(engine);
    if (glance.state == GlanceState::off) {
        glance.tooltip = tr("Lumivo - OFF");
        // "OFF - timer ended": the status line says how the session ended.
        const std::string off =
            statusDisplayText(statusLine.rfind("OFF", 0) == 0 ? statusLine : "OFF");
        glance.notice = fill(tr("Lumivo {status}"), {{"status", off}});
        return glance;
    }
    const Detail detail = detailOf(engine, calendar);
    const Placeholders values{{"detail", detail.text}};
    if (engine.keepsDisplayOn()) {
        glance.tooltip = fitted(fill(tr("Lumivo - ON, {detail}"), values));
        glance.notice = fill(tr("Lumivo ON - {detail}"), values);
    } else {
        glance.tooltip = fitted(fill(tr("Lumivo - ON (display may sleep), {detail}"), values));
        glance.notice = fill(tr("Lumivo ON (display may sleep) - {detail}"), values);
    }
    glance.changesAt = detail.changesAt;
    return glance;
}

}  // namespace lumivo
