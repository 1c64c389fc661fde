#pragma once

#include <chrono>
#include <string>

#include "core/services/crash_report_delivery.h"

namespace lumivo::win32 {

// Sends one envelope to the project's endpoint over WinHTTP and waits for the answer, at most
// the post's time limit for each step. Blocks: the crash report's child calls it. Returns the
// HTTP status; throws std::runtime_error naming the failed step (never the key) when nothing
// came back.
int sendEnvelope(const EnvelopePost& post, const std::string& envelope);

}  // namespace lumivo::win32
