/*
 * Converts one finished session to a JSON object and back. Both times must be present and parse,
 * or the whole record is rejected, while the minutes and the source may be absent.
 */
#include "session_record.h"

#include <nlohmann/json.hpp>
#include <string>

#include "core/services/json_values.h"

namespace lumivo {

namespace {

using nlohmann::ordered_json;

DateTime readTime(const ordered_json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) throwUnreadable(key, "is missing");
    auto time = parseDateTime(textFormOf(*found, key));
    if (!time) throwUnreadable(key, "is not a date-time");
    return *time;
}

}  // namespace

ordered_json SessionRecord::toJson() const {
    ordered_json object = ordered_json::object();
    object["started_at"] = formatDateTime(startedAt);
    object["ended_at"] = formatDateTime(endedAt);
    object["minutes"] = minutes;
    // With no source the key is left out, and fromJson reads that back as none. A name that
    // fromJson did not know is therefore gone once the record is written again.
    if (source) object["source"] = std::string(sessionSourceName(*source));
    return object;
}

SessionRecord SessionRecord::fromJson(const ordered_json& object) {
    if (!object.is_object()) throw UnreadableJson("a session record is not a JSON object");
    SessionRecord record;
    record.startedAt = readTime(object, "started_at");
    record.endedAt = readTime(object, "ended_at");
    const auto minutes = object.find("minutes");
    if (minutes != object.end() && !minutes->is_null()) {
        record.minutes = integerPartOf(*minutes, "minutes");
    }
    const auto source = object.find("source");
    // The type is tested first because get<std::string>() throws on a number or null, which would
    // lose the record over an optional field.
    if (source != object.end() && source->is_string()) {
        record.source = sessionSourceNamed(source->get<std::string>());
    }
    return record;
}

}  // namespace lumivo
