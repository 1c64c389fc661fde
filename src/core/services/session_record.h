#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include "core/date_time.h"
#include "core/services/session_origin.h"

namespace lumivo {

// One finished awake session of the history.
struct SessionRecord {
    DateTime startedAt;
    DateTime endedAt;
    std::int64_t minutes = 0;  // whole minutes from start to end; not range-checked on reading
    // How the session started; none in records written before the history kept it, and for a
    // name this release does not know.
    std::optional<SessionSource> source;

    // {"started_at", "ended_at", "minutes"}, in that order, then "source" when it is known.
    nlohmann::ordered_json toJson() const;

    // The times are parsed from the values' text form; "minutes" absent or null gives 0 and a
    // number its integer part. A "source" that is not one of the known names leaves the source
    // unknown and the record readable. Throws UnreadableJson when `object` is not an object, a
    // time is missing or does not parse, or "minutes" is not a number.
    static SessionRecord fromJson(const nlohmann::ordered_json& object);

    bool operator==(const SessionRecord&) const = default;
};

}  // namespace lumivo
