/*
 * Reads a post line, then the envelope behind it, and turns the send's status or a thrown
 * exception into one answer line.
 */
#include "app/crash_report_child.h"

#include <exception>
#include <stdexcept>
#include <string>

#include "core/http/http_child_lines.h"
#include "core/services/crash_report_delivery.h"
#include "win32/sentry_transport.h"
#include "win32/standard_streams.h"

namespace lumivo {

namespace {

constexpr std::size_t kPostLimit = 64 * 1024;
// Far beyond any report the program writes.
constexpr std::size_t kEnvelopeLimit = 8 * 1024 * 1024;

int sendPostedEnvelope() {
    const EnvelopePost post = parseEnvelopePostLine(win32::readInputLine(kPostLimit).value_or(""));
    // Must come after the line read: both take from the same input, and the envelope is what
    // remains.
    const auto envelope = win32::readInputToEnd(kEnvelopeLimit);
    if (!envelope) throw std::length_error("Crash report too large");
    return win32::sendEnvelope(post, *envelope);
}

}  // namespace

int runCrashReportChild() {
    std::string answer;
    try {
        answer = envelopeStatusLine(sendPostedEnvelope());
    } catch (const std::exception& error) {
        // An oversized envelope ends here too; once this line is written, the exit code is still
        // 0.
        answer = httpFailureLine(error.what());
    }
    return win32::writeOutputLine(answer) ? 0 : 1;
}

}  // namespace lumivo
