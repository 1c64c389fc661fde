#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace lumivo {

// A crash report leaves from a short-lived copy of the program, so that the one that keeps
// running never loads the network stack and TLS for it. This is what the two say to each
// other: the post goes to the child's standard input as one line, followed by the envelope
// up to the end of the input; the child answers with one line on its standard output.

// The switch that makes a start of the program this child.
constexpr const char* kSendCrashReportSwitch = "--send-crash-report";

struct EnvelopePost {
    std::string url;
    std::string authHeader;  // holds the key: it travels through the pipe, never a command line
    std::chrono::milliseconds timeLimit{};
};

std::string envelopePostLine(const EnvelopePost& post);
// Throws std::invalid_argument for a line that envelopePostLine() did not write.
EnvelopePost parseEnvelopePostLine(std::string_view line);

// The child's answer: the endpoint's HTTP status, or (httpFailureLine) why nothing came back.
std::string envelopeStatusLine(int status);
// The status; throws std::runtime_error with the child's message for its failure, and
// std::invalid_argument for a line it did not write.
int parseEnvelopeAnswer(std::string_view line);

}  // namespace lumivo
