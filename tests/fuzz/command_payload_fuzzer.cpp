// A WM_COPYDATA payload from any program on the desktop. It decodes only to arguments that
// encode back to exactly the same bytes, within the limits; a reply is shown only when it is
// printable text within its limit.
#include "core/app_command_payload.h"
#include "core/utf8_text.h"
#include "fuzz_contract.h"

using namespace lumivo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view payload = fuzz::textOf(data, size);
    if (const auto arguments = decodeCommandArguments(payload)) {
        fuzz::require(payload.size() <= kMaxCommandPayloadBytes, "an oversized payload decoded");
        fuzz::require(arguments->size() <= kMaxCommandArguments, "too many arguments decoded");
        for (const std::string& argument : *arguments) {
            fuzz::require(isValidUtf8(argument), "an argument that is not UTF-8");
        }
        fuzz::require(encodeCommandArguments(*arguments) == payload,
                      "decoded arguments encode to another payload");
        fuzz::requireRoundTrip(*arguments, encodeCommandArguments, decodeCommandArguments,
                               "encoded arguments decode differently");
    }
    if (isShowableReply(payload)) {
        fuzz::require(payload.size() <= kMaxReplyBytes && isPrintableText(payload),
                      "an unprintable reply shown");
    }
    return 0;
}
