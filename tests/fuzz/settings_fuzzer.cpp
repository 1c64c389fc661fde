// settings.json as any editor, older version or sync tool may leave it: either the settings
// come out and survive being saved and read again, or the file is refused as UnreadableJson.
#include <nlohmann/json.hpp>

#include "core/services/app_settings.h"
#include "core/services/json_values.h"
#include "fuzz_contract.h"

using namespace lumivo;

namespace {

AppSettings readSettings(std::string_view text) {
    return AppSettings::fromJson(decodeJsonText(text));
}

std::string writeSettings(const AppSettings& settings) { return encodeJsonText(settings.toJson()); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    AppSettings settings;
    try {
        settings = readSettings(fuzz::textOf(data, size));
    } catch (const UnreadableJson&) {
        return 0;
    }
    fuzz::requireRoundTrip(settings, writeSettings, readSettings,
                           "saved settings read back differ");
    return 0;
}
