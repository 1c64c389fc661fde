// The update manifest as any server may send it, in any charset: the first line of the input is
// the Content-Type, the rest the body. The check completes exactly once; what it offers is
// offered again, unchanged, when the program's release script writes the same offer.
#include <nlohmann/json.hpp>

#include "core/services/json_values.h"
#include "core/services/update_service.h"
#include "fuzz_contract.h"
#include "support/fake_http_client.h"
#include "support/manual_scheduler.h"

using namespace lumivo;
using nlohmann::ordered_json;

namespace {

// One update check against a server that answers with `body`, as UpdateService completes it.
std::optional<UpdateInfo> offerIn(std::string_view body, std::string_view contentType) {
    testing::ManualClock clock;
    testing::ManualScheduler loop(clock);
    testing::FakeHttpClient http(loop);
    http.server = [&](testing::FakeHttpClient::Exchange& e) {
        e.serve(200, std::string(body), true, 4096, std::string(contentType));
    };
    int completions = 0;
    std::optional<UpdateInfo> offer;
    UpdateService service(http, loop, "http://127.0.0.1:1");
    service.captureError = [](std::exception_ptr) {};
    service.check([&](std::optional<UpdateInfo> info) {
        ++completions;
        offer = std::move(info);
    });
    loop.advance(std::chrono::milliseconds::zero());
    fuzz::require(completions == 1, "the check did not complete exactly once");
    return offer;
}

// The manifest the release script writes for an offer: UTF-8 JSON, absent keys left out.
std::string manifestFor(const UpdateInfo& info) {
    ordered_json manifest = {{"version", info.version}};
    const auto put = [&](const char* key, const std::optional<std::string>& value) {
        if (value) manifest[key] = *value;
    };
    put("download_url", info.downloadUrl);
    put("package_url", info.packageUrl);
    put("sha256", info.sha256);
    put("notes", info.notes);
    return encodeJsonText(manifest);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::textOf(data, size);
    const std::size_t newline = input.find('\n');
    if (newline == std::string_view::npos) return 0;
    const auto offer = offerIn(input.substr(newline + 1), input.substr(0, newline));
    if (!offer) return 0;
    fuzz::require(!offer->version.empty(), "an offer without a version");
    fuzz::requireRoundTrip(
        *offer, manifestFor,
        [](const std::string& manifest) { return offerIn(manifest, "application/json"); },
        "the same offer written again reads differently");
    return 0;
}
