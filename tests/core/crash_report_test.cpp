/*
 * Pins the text that crash and timing reports are sent as, and the reading of the address they go
 * to. Each envelope test scripts the random numbers and fixes the times, builds the text, takes it
 * apart with split and compares JSON fields, so ids and timestamps are known in advance. Ids use
 * up the scripted numbers in order, which makes the order of the draws part of what is tested. The
 * address tests also check that the key stays out of URLs and error messages.
 */
#include "core/services/crash_report.h"

#include <gtest/gtest.h>

#include <deque>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace lumivo {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr const char* kKey = "f00dfeedcafe4bb1a11ce5ec7e7d00d5";

// Hands out the numbers it was given, then zeros.
class ScriptedRandom final : public RandomSource {
public:
    explicit ScriptedRandom(std::deque<std::uint64_t> numbers = {})
        : _numbers(std::move(numbers)) {}
    // The empty check comes first because front on an empty deque is undefined. Too few scripted
    // numbers therefore give ids of zeros, not a failure.
    std::uint64_t next() override {
        if (_numbers.empty()) return 0;
        const std::uint64_t number = _numbers.front();
        _numbers.pop_front();
        return number;
    }

private:
    std::deque<std::uint64_t> _numbers;
};

// The payload is kept as text too, because the item header's length counts its bytes and printing
// the parsed JSON again could change them.
struct Envelope {
    json header;
    json itemHeader;
    std::string payloadText;
    json payload;
};

// Expects one JSON document a line. A missing line leaves an empty string, which json::parse
// rejects by throwing, so a short envelope fails the test. getline drops the newline, so
// payloadText holds just the payload's own bytes.
Envelope split(const std::string& text) {
    std::istringstream lines(text);
    std::string header, itemHeader, payload;
    std::getline(lines, header);
    std::getline(lines, itemHeader);
    std::getline(lines, payload);
    return {json::parse(header), json::parse(itemHeader), payload, json::parse(payload)};
}

// The last path segment is the project and what stands before it stays as a prefix: /sentry/7/
// becomes /sentry/api/7/envelope/. Outer blanks and a closing slash are dropped, and a port is
// kept.
TEST(SentryDsn, ReadsTheProjectEndpointAndKeepsTheKeyToTheAuthHeader) {
    const struct {
        std::string dsn;
        const char* envelopeUrl;
    } cases[] = {
        {std::string("https://") + kKey + "@o1.ingest.example/42",
         "https://o1.ingest.example/api/42/envelope/"},
        {std::string("  http://") + kKey + "@127.0.0.1:8765/sentry/7/ \n",
         "http://127.0.0.1:8765/sentry/api/7/envelope/"},
        {std::string("https://") + kKey + ":oldsecret@host.example/a/b/9",
         "https://host.example/a/b/api/9/envelope/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dsn);
        const auto dsn = parseSentryDsn(c.dsn);
        ASSERT_TRUE(dsn);
        EXPECT_EQ(dsn->envelopeUrl(), c.envelopeUrl);
        EXPECT_EQ(dsn->authHeader(),
                  std::string("Sentry sentry_version=7, sentry_client=lumivo/1.5.3, "
                              "sentry_key=") +
                      kKey);
        EXPECT_EQ(dsn->envelopeUrl().find(kKey), std::string::npos);
        EXPECT_EQ(dsn->envelopeUrl().find("oldsecret"), std::string::npos);
    }
}

// Blank text gives an empty result while a malformed address throws, so a caller can tell
// reporting switched off from a typing mistake.
TEST(SentryDsn, BlankMeansOffAndAMalformedOneIsRefusedWithoutRepeatingIt) {
    for (const char* blank : {"", "   ", "\t\n"}) EXPECT_FALSE(parseSentryDsn(blank)) << blank;

    const std::string key = kKey;
    for (const std::string& bad : std::vector<std::string>{
             key, "ftp://" + key + "@host/1", "https://host.example/1", "https://@host/1",
             "https://" + key + "@/1", "https://" + key + "@host", "https://" + key + "@host/",
             "https://" + key + "@ho st/1", "https://host/" + key + "@x/1"}) {
        SCOPED_TRACE(bad);
        try {
            parseSentryDsn(bad);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()).find(kKey), std::string::npos);
        }
    }
}

TEST(CrashReport, ErrorEnvelopeCarriesTheErrorTheStackAndTheRelease) {
    ErrorReport report = describeError(std::make_exception_ptr(std::runtime_error("disk full")));
    report.mechanism = "unhandled_error";
    report.handled = false;
    // Frames go in innermost first as address, module and module base, and come out the other way
    // round. The offset is address less base: 0x7ff600001a2b less 0x7ff600000000 reads
    // Lumivo.exe+0x1a2b. The last frame names no module and keeps just its address.
    report.frames = {{0x7ff600001a2b, "Lumivo.exe", 0x7ff600000000},
                     {0x7ffb00000010, "KERNEL32.DLL", 0x7ffb00000000},
                     {0x7ff600000100, "Lumivo.exe", 0x7ff600000000},
                     {0x1234, "", 0}};
    // Each number becomes 16 hex digits with leading zeros kept, and the two together make the
    // event id.
    ScriptedRandom random({0x0123456789abcdef, 0xfedcba9876543210});
    const TimePoint when = TimePoint{} + 1'700'000'000s + 250ms;

    const std::string text = errorEnvelope(report, when, random);
    const Envelope envelope = split(text);
    const json& event = envelope.payload;

    EXPECT_EQ(envelope.header["event_id"], "0123456789abcdeffedcba9876543210");
    EXPECT_EQ(envelope.itemHeader["type"], "event");
    EXPECT_EQ(envelope.itemHeader["length"], envelope.payloadText.size());
    EXPECT_EQ(event["event_id"], envelope.header["event_id"]);
    EXPECT_EQ(event["release"], "lumivo@1.5.3+153");
    EXPECT_EQ(event["environment"], "production");
    EXPECT_EQ(event["level"], "error");
    EXPECT_DOUBLE_EQ(event["timestamp"].get<double>(), 1'700'000'000.25);

    const json& exception = event["exception"]["values"][0];
    EXPECT_EQ(exception["type"], "std::runtime_error");
    EXPECT_EQ(exception["value"], "disk full");
    EXPECT_EQ(exception["mechanism"], (json{{"type", "unhandled_error"}, {"handled", false}}));

    const json& frames = exception["stacktrace"]["frames"];
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0], (json{{"instruction_addr", "0x0000000000001234"}})) << "outermost first";
    EXPECT_EQ(frames[1]["function"], "Lumivo.exe+0x100");
    EXPECT_EQ(frames[2]["package"], "KERNEL32.DLL");
    EXPECT_EQ(frames[2]["function"], "KERNEL32.DLL+0x10");
    EXPECT_EQ(frames[3]["instruction_addr"], "0x00007ff600001a2b");
    EXPECT_EQ(frames[3]["function"], "Lumivo.exe+0x1a2b");

    // Two frames lie in Lumivo.exe, yet it is listed once, and the frame without a module adds no
    // image.
    EXPECT_EQ(
        event["debug_meta"]["images"],
        (json{{{"type", "pe"}, {"code_file", "Lumivo.exe"}, {"image_addr", "0x00007ff600000000"}},
              {{"type", "pe"},
               {"code_file", "KERNEL32.DLL"},
               {"image_addr", "0x00007ffb00000000"}}}));
}

// A thrown int has no what() to read, so the type falls back to unknown. Without frames, the
// stacktrace and debug_meta keys are left out rather than sent empty.
TEST(CrashReport, ACrashIsFatalAndAnErrorOfNoKnownTypeIsStillReported) {
    ErrorReport report = describeError(std::make_exception_ptr(42));
    EXPECT_EQ(report.type, "unknown");
    report.fatal = true;
    ScriptedRandom random;
    const json event = split(errorEnvelope(report, TimePoint{}, random)).payload;
    EXPECT_EQ(event["level"], "fatal");
    EXPECT_FALSE(event["exception"]["values"][0].contains("stacktrace"));
    EXPECT_FALSE(event.contains("debug_meta"));
}

TEST(CrashReport, TransactionEnvelopeTimesTheOperation) {
    // The trace id takes the third and fourth number and the span id the fifth, so two numbers
    // must be drawn before them.
    ScriptedRandom random({1, 2, 3, 4, 5});
    const TimePoint start = TimePoint{} + 1'700'000'000s;
    const std::string text =
        transactionEnvelope({"update check", "update.check", "ok", start, start + 1500ms}, random);
    const Envelope envelope = split(text);
    const json& event = envelope.payload;
    EXPECT_EQ(envelope.itemHeader["type"], "transaction");
    EXPECT_EQ(envelope.itemHeader["length"], envelope.payloadText.size());
    EXPECT_EQ(event["type"], "transaction");
    EXPECT_EQ(event["transaction"], "update check");
    EXPECT_EQ(event["release"], "lumivo@1.5.3+153");
    EXPECT_DOUBLE_EQ(event["timestamp"].get<double>() - event["start_timestamp"].get<double>(),
                     1.5);
    const json& trace = event["contexts"]["trace"];
    EXPECT_EQ(trace["op"], "update.check");
    EXPECT_EQ(trace["status"], "ok");
    EXPECT_EQ(trace["trace_id"], "00000000000000030000000000000004");
    EXPECT_EQ(trace["span_id"], "0000000000000005");
}

TEST(CrashReport, SamplingTakesTheRateAsAProbability) {
    const std::uint64_t fifth = 0x3333333333333333;  // just below 0.2 of the range
    // At the edges, the largest draw must pass at rate 1.0 and draw 0 must fail at rate 0.0. Above
    // a fifth the step is 0x1000, or 4096, because doubles of this size lie 512 apart and a step
    // of one could vanish in rounding.
    const struct {
        std::uint64_t draw;
        double rate;
        bool sampled;
    } cases[] = {
        {0, 0.2, true},      {fifth, 0.2, true}, {fifth + 0x1000, 0.2, false},
        {~0ull, 0.2, false}, {~0ull, 1.0, true}, {0, 0.0, false},
    };
    for (const auto& c : cases) {
        ScriptedRandom random({c.draw});
        EXPECT_EQ(sampledAt(c.rate, random), c.sampled) << c.draw << " at " << c.rate;
    }
}

}  // namespace
}  // namespace lumivo
