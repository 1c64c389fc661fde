#pragma once

#include <chrono>
#include <string>

#include "core/services/crash_report.h"

namespace lumivo::win32 {

// Sends one envelope to the project's endpoint over WinHTTP and waits for the answer, at most
// `timeLimit` for each step. Blocks: call it from the thread pool, or from a thread that is
// about to end the program. Returns the HTTP status; throws std::runtime_error naming the
// failed step (never the key) when nothing came back.
int sendEnvelope(const SentryDsn& dsn, const std::string& envelope,
                 std::chrono::milliseconds timeLimit);

}  // namespace lumivo::win32
