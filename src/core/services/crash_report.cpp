/*
 * Builds the texts that crash reporting sends to a Sentry endpoint, without sending them. A parsed
 * DSN supplies the request's URL and authentication header. A caught exception becomes an
 * ErrorReport, to which the caller adds mechanism and frames before it is written as an envelope;
 * a timed operation becomes a transaction envelope, with sampledAt giving the decision whether to
 * trace it. Nothing is kept between calls: times and random numbers are passed in, so the same
 * input and the same draws give the same text.
 */
#include "core/services/crash_report.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <typeinfo>

#include "core/app_version.h"
#include "core/text_trim.h"

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define LUMIVO_DEMANGLE 1
#endif

namespace lumivo {

namespace {

using nlohmann::ordered_json;

constexpr int kSentryProtocolVersion = 7;

// The compiler's name of a type as C++ spells it (MSVC's names are readable already).
std::string readableTypeName(const std::type_info& type) {
#ifdef LUMIVO_DEMANGLE
    // __cxa_demangle allocates the name with malloc, hence the release through std::free. A
    // nonzero status means that the name could not be decoded, and the raw name below is used.
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    if (status == 0 && name) return name.get();
#endif
    return type.name();
}

// Fills the digits from the right and stops once the value is used up, so the zeros on the left
// remain: 0x1a2b with 16 digits gives "0000000000001a2b". A value too large for `digits` loses its
// high digits.
std::string hex(std::uint64_t value, int digits) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0 && value != 0; --i, value >>= 4) {
        text[static_cast<std::size_t>(i)] = kDigits[value & 0xF];
    }
    return text;
}

// Without leading zeros: "1a2b".
std::string shortHex(std::uint64_t value) {
    const std::string digits = hex(value, 16);
    // For zero no other digit is found and the search gives npos; the limit of size - 1 then keeps
    // the last digit, so the result is "0" and not an error.
    return digits.substr(std::min(digits.find_first_not_of('0'), digits.size() - 1));
}

std::string address(std::uint64_t value) { return "0x" + hex(value, 16); }

// 32 lowercase hexadecimal digits, as event and trace ids are written.
std::string newId(RandomSource& random) {
    // Drawn in a statement of its own because the operands of + may be evaluated in either order;
    // this way the first draw is always the left half.
    const std::uint64_t high = random.next();
    return hex(high, 16) + hex(random.next(), 16);
}

double unixSeconds(TimePoint when) {
    return std::chrono::duration<double>(when.time_since_epoch()).count();
}

// Frames outermost first, as the endpoint expects them, each named by module and offset since
// the program ships without symbols.
ordered_json stacktraceOf(const std::vector<StackFrame>& frames) {
    ordered_json list = ordered_json::array();
    for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
        ordered_json entry;
        entry["instruction_addr"] = address(frame->address);
        if (!frame->module.empty()) {
            // An address of 0x5000 in a module loaded at 0x4000 gives "<module>+0x1000", which
            // stays the same wherever the module is loaded. A frame outside any module carries its
            // address alone.
            entry["package"] = frame->module;
            entry["function"] =
                frame->module + "+0x" + shortHex(frame->address - frame->moduleBase);
        }
        list.push_back(std::move(entry));
    }
    return ordered_json{{"frames", std::move(list)}};
}

// The modules the frames lie in, so that the endpoint can place the addresses.
ordered_json imagesOf(const std::vector<StackFrame>& frames) {
    ordered_json images = ordered_json::array();
    std::vector<std::uint64_t> seen;
    for (const StackFrame& frame : frames) {
        if (frame.module.empty()) continue;
        // The load address identifies a module: frames with bases A, B and A give two images, in
        // the order of first appearance.
        if (std::find(seen.begin(), seen.end(), frame.moduleBase) != seen.end()) continue;
        seen.push_back(frame.moduleBase);
        images.push_back({{"type", "pe"},
                          {"code_file", frame.module},
                          {"image_addr", address(frame.moduleBase)}});
    }
    return images;
}

std::string envelope(const std::string& eventId, const char* itemType, const ordered_json& item) {
    const std::string payload = item.dump();
    const ordered_json header{{"event_id", eventId}};
    // The length counts the payload's bytes, not its characters, and leaves out the line feed that
    // follows. The payload is therefore dumped once, and that same text is measured and sent.
    const ordered_json itemHeader{{"type", itemType}, {"length", payload.size()}};
    return header.dump() + "\n" + itemHeader.dump() + "\n" + payload + "\n";
}

// The id must be the one that the envelope's header carries, so both callers pass the same
// `eventId` to each.
ordered_json commonFields(const std::string& eventId) {
    return ordered_json{{"event_id", eventId},
                        {"platform", "native"},
                        {"release", sentryRelease()},
                        {"environment", kSentryEnvironment}};
}

[[noreturn]] void notADsn(const char* problem) {
    throw std::invalid_argument(std::string("The crash-reporting address is not valid: ") +
                                problem);
}

}  // namespace

std::string sentryRelease() {
    return "lumivo@" + std::string(kAppVersion) + "+" + std::string(kAppBuild);
}

std::string SentryDsn::envelopeUrl() const {
    // No slash is added before the prefix: parseSentryDsn leaves it empty or starting with one.
    // Prefix "/a" and project "42" end in "/a/api/42/envelope/".
    return scheme + "://" + host + pathPrefix + "/api/" + projectId + "/envelope/";
}

std::string SentryDsn::authHeader() const {
    return "Sentry sentry_version=" + std::to_string(kSentryProtocolVersion) +
           ", sentry_client=lumivo/" + std::string(kAppVersion) + ", sentry_key=" + publicKey;
}

// The views only walk over `text`; the result holds copies. After the scheme, "k:s@h:90/a/42/"
// gives key "k", host "h:90", prefix "/a" and project "42".
std::optional<SentryDsn> parseSentryDsn(std::string_view text) {
    text = trimmed(text);
    if (text.empty()) return std::nullopt;

    SentryDsn dsn;
    const auto schemeEnd = text.find("://");
    if (schemeEnd == std::string_view::npos) notADsn("no scheme");
    dsn.scheme = text.substr(0, schemeEnd);
    if (dsn.scheme != "https" && dsn.scheme != "http") notADsn("the scheme is not http(s)");
    std::string_view rest = text.substr(schemeEnd + 3);

    const auto at = rest.find('@');
    const auto firstSlash = rest.find('/');
    // An @ behind the first slash belongs to the path and does not end a key.
    if (at == std::string_view::npos || (firstSlash != std::string_view::npos && firstSlash < at)) {
        notADsn("no public key");
    }
    // "key:secret" was once allowed; only the key is used.
    dsn.publicKey = rest.substr(0, std::min(rest.find(':'), at));
    if (dsn.publicKey.empty()) notADsn("no public key");
    rest = rest.substr(at + 1);

    const auto pathStart = rest.find('/');
    dsn.host = rest.substr(0, pathStart);
    if (dsn.host.empty()) notADsn("no host");
    if (pathStart == std::string_view::npos) notADsn("no project id");
    std::string_view path = rest.substr(pathStart);
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    // A path of slashes alone is empty by now, so rfind gives npos; npos + 1 wraps to 0, the
    // project id comes out empty and is refused below.
    const auto lastSlash = path.rfind('/');
    dsn.projectId = path.substr(lastSlash + 1);
    dsn.pathPrefix = path.substr(0, lastSlash);
    if (dsn.projectId.empty()) notADsn("no project id");
    if (dsn.host.find_first_of(" \t?#") != std::string::npos ||
        dsn.projectId.find_first_of(" \t?#") != std::string::npos) {
        notADsn("unexpected characters");
    }
    return dsn;
}

ErrorReport describeError(std::exception_ptr error) {
    ErrorReport report;
    try {
        // Rethrowing is the way to reach the object behind the pointer, which must not be null.
        // Catching by reference keeps the dynamic type, so typeid names the derived class and not
        // std::exception.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        report.type = readableTypeName(typeid(e));
        report.message = e.what();
    } catch (...) {
        report.type = "unknown";
        report.message = "An exception that is not a std::exception";
    }
    return report;
}

bool sampledAt(double rate, RandomSource& random) {
    // The top 53 bits make a uniform fraction in [0, 1) that a double holds exactly.
    const double draw = static_cast<double>(random.next() >> 11) * 0x1.0p-53;
    // The draw can be 0 but never 1, so with the strict comparison a rate of 0 traces nothing and
    // a rate of 1 traces everything.
    return draw < rate;
}

std::string errorEnvelope(const ErrorReport& report, TimePoint when, RandomSource& random) {
    const std::string eventId = newId(random);
    ordered_json event = commonFields(eventId);
    event["timestamp"] = unixSeconds(when);
    event["level"] = report.fatal ? "fatal" : "error";
    ordered_json exception{
        {"type", report.type},
        {"value", report.message},
        {"mechanism", {{"type", report.mechanism}, {"handled", report.handled}}}};
    if (!report.frames.empty()) exception["stacktrace"] = stacktraceOf(report.frames);
    // "values" is a list even for a single exception; array() makes that explicit instead of
    // leaving it to the braces.
    event["exception"] = {{"values", ordered_json::array({std::move(exception)})}};
    const ordered_json images = imagesOf(report.frames);
    // Left out when there are no frames or none of them lies in a module.
    if (!images.empty()) event["debug_meta"] = {{"images", images}};
    return envelope(eventId, "event", event);
}

std::string transactionEnvelope(const TransactionReport& transaction, RandomSource& random) {
    const std::string eventId = newId(random);
    ordered_json event = commonFields(eventId);
    event["type"] = "transaction";
    event["transaction"] = transaction.name;
    event["start_timestamp"] = unixSeconds(transaction.start);
    event["timestamp"] = unixSeconds(transaction.end);
    // Braced lists are evaluated from left to right, so the draws have a fixed order: two for the
    // event id above, two for the trace id, one for the span id.
    event["contexts"] = {{"trace",
                          {{"trace_id", newId(random)},
                           {"span_id", hex(random.next(), 16)},
                           {"op", transaction.operation},
                           {"status", transaction.status}}}};
    // The operation is reported as a whole, with no steps inside it; the empty list is still
    // written.
    event["spans"] = ordered_json::array();
    return envelope(eventId, "transaction", event);
}

}  // namespace lumivo
