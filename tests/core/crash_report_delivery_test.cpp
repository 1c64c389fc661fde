// What the program and the child that sends a crash report say to each other.
#include "core/services/crash_report_delivery.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/http/http_child_lines.h"

namespace lumivo {
namespace {

using namespace std::chrono_literals;

TEST(CrashReportDelivery, ThePostTravelsUnchangedOnOneLine) {
    const EnvelopePost post{"https://o1.ingest.example/api/42/envelope/",
                            "Sentry sentry_version=7, sentry_key=abc", 5s};
    const std::string line = envelopePostLine(post);
    // The child can take the whole message as one line only if line breaks within a field never
    // reach the text.
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    const EnvelopePost back = parseEnvelopePostLine(line);
    EXPECT_EQ(back.url, post.url);
    EXPECT_EQ(back.authHeader, post.authHeader);
    EXPECT_EQ(back.timeLimit, post.timeLimit);
    // Empty text, a cut-off object, an array and an object without its time limit all throw, so a
    // post is never handed back half filled.
    for (const char* bad : {"", "{", "[]", "{\"url\":\"u\",\"auth\":\"a\"}"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parseEnvelopePostLine(bad), std::invalid_argument);
    }
}

TEST(CrashReportDelivery, TheAnswerIsTheStatusOrWhyNothingCameBack) {
    EXPECT_EQ(parseEnvelopeAnswer(envelopeStatusLine(200)), 200);
    EXPECT_EQ(parseEnvelopeAnswer(envelopeStatusLine(429)), 429);
    try {
        // A told failure arrives as runtime_error with its text unchanged. A malformed line throws
        // invalid_argument, which is a logic_error, so the handler below cannot mistake one for
        // the other.
        parseEnvelopeAnswer(httpFailureLine("No answer to the crash report (12002)"));
        ADD_FAILURE() << "a failure is no status";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "No answer to the crash report (12002)");
    }
    // "status 2x" shows that digits followed by anything else are refused, not read as 2.
    for (const char* bad : {"", "status ", "status 2x", "status -", "done", "head {}"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parseEnvelopeAnswer(bad), std::invalid_argument);
    }
}

}  // namespace
}  // namespace lumivo
