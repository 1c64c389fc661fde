#pragma once

namespace lumivo {

// The program started as the child that sends one crash report for the running copy (see
// core/services/crash_report_delivery.h): reads the post and the envelope from its standard
// input, sends it and writes the answer to its standard output. Returns the exit code: 0 once
// it answered, 1 when nobody listened.
int runCrashReportChild();

}  // namespace lumivo
