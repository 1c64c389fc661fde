// Dates in every ISO-8601 form: whatever parses is written back in the history's own form,
// which must parse to the same instant and zone and be written alike again.
#include "core/date_time.h"
#include "fuzz_contract.h"

using namespace lumivo;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::useZoneWithDaylightSaving();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto value = parseDateTime(fuzz::textOf(data, size));
    if (!value) return 0;
    const std::string written = formatDateTime(*value);
    const auto again = parseDateTime(written);
    fuzz::require(again.has_value(), "a written date-time does not parse: " + written);
    fuzz::require(*again == *value, "a written date-time parses to another instant: " + written);
    fuzz::require(formatDateTime(*again) == written, "a date-time is written two ways: " + written);
    return 0;
}
