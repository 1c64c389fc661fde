#pragma once

#include <chrono>
#include <string>

#include "core/path.h"
#include "core/services/crash_report.h"

namespace lumivo::win32 {

// Sends one envelope to the project's endpoint from a child, `program` (the program's own
// executable, by its full path) started with kSendCrashReportSwitch, and waits for its answer:
// at most `timeLimit` for each step of the exchange, and a little longer for the whole. Blocks:
// call it from the thread pool, or from a thread that is about to end the program. Returns the
// HTTP status; throws std::runtime_error naming what failed (never the key) when nothing came
// back.
int sendEnvelopeFromChild(const Path& program, const SentryDsn& dsn, const std::string& envelope,
                          std::chrono::milliseconds timeLimit);

}  // namespace lumivo::win32
