// analytics.json as a crash, a hand edit or another tool may leave it: each session record
// either reads into a record that survives being written and read again, or is refused as
// UnreadableJson, the one error on which the history stops reading.
#include <nlohmann/json.hpp>

#include "core/services/json_values.h"
#include "core/services/session_record.h"
#include "fuzz_contract.h"

using namespace lumivo;
using nlohmann::ordered_json;

namespace {

// What the history writes for one record, and reads back from that text.
std::string writeRecord(const SessionRecord& record) { return encodeJsonText(record.toJson()); }

SessionRecord readRecord(std::string_view text) {
    return SessionRecord::fromJson(decodeJsonText(text));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::useZoneWithDaylightSaving();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ordered_json history = decodeJsonText(fuzz::textOf(data, size));
    if (!history.is_object()) return 0;
    const auto sessions = history.find("sessions");
    if (sessions == history.end() || !sessions->is_array()) return 0;
    for (const auto& element : *sessions) {
        SessionRecord record;
        try {
            record = SessionRecord::fromJson(element);
        } catch (const UnreadableJson&) {
            return 0;
        }
        fuzz::requireRoundTrip(record, writeRecord, readRecord,
                               "a written record reads back differently");
    }
    return 0;
}
