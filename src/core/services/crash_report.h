#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports/clock.h"

namespace lumivo {

// What every report says about the program, and how many update operations are traced.
constexpr std::string_view kSentryEnvironment = "production";
constexpr double kTraceSampleRate = 0.2;
// "lumivo@1.5.3+153".
std::string sentryRelease();

// The project that crash reports go to, read from the build's reporting address (DSN):
// "<scheme>://<public key>@<host>[:<port>][/<path>]/<project id>".
struct SentryDsn {
    std::string scheme;      // "https", or "http" for a local server
    std::string publicKey;   // travels in the authentication header only
    std::string host;        // with ":<port>" when the DSN gives one
    std::string pathPrefix;  // "" or "/<path>"
    std::string projectId;

    // The project's envelope endpoint. It carries no key.
    std::string envelopeUrl() const;
    // The value of the "X-Sentry-Auth" request header: the one place where the key goes.
    std::string authHeader() const;
};

// None for a blank text: crash reporting is off. Throws std::invalid_argument for a text that
// is no DSN; the message never repeats the text, which holds the key.
std::optional<SentryDsn> parseSentryDsn(std::string_view text);

// One frame of a stack: an instruction address and the module (file name only) it lies in.
struct StackFrame {
    std::uint64_t address = 0;
    std::string module;  // empty when the address lies in no module
    std::uint64_t moduleBase = 0;

    bool operator==(const StackFrame&) const = default;
};

// An error as a report carries it.
struct ErrorReport {
    std::string type;  // "std::runtime_error", or a structured exception's name
    std::string message;
    std::string mechanism;  // how it was caught: "update", "unhandled_error", "seh"
    bool handled = true;
    bool fatal = false;              // the program ends with it
    std::vector<StackFrame> frames;  // innermost first
};

// Type and message of a C++ error; mechanism and frames are left to the caller.
ErrorReport describeError(std::exception_ptr error);

// A timed operation, for performance tracing.
struct TransactionReport {
    std::string name;       // "update check"
    std::string operation;  // "update.check"
    std::string status;     // "ok", "internal_error", …
    TimePoint start;
    TimePoint end;
};

// Random numbers for report ids and the sampling decision.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual std::uint64_t next() = 0;
};

// Whether an operation is traced: with probability `rate`, from one draw of `random`.
bool sampledAt(double rate, RandomSource& random);

// The envelopes sent to the endpoint: a header line, an item header line and the item.
std::string errorEnvelope(const ErrorReport& report, TimePoint when, RandomSource& random);
std::string transactionEnvelope(const TransactionReport& transaction, RandomSource& random);

}  // namespace lumivo
