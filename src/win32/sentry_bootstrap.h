#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/path.h"
#include "core/services/crash_report.h"

namespace lumivo {

// The reporting address this build was made with (the LUMIVO_SENTRY_DSN build setting); blank
// unless the build names one.
std::string_view builtInSentryDsn();

// Crash reporting, for as long as this object exists. With a DSN that is blank after trimming it
// does nothing: errors that escape a handler go to the debugger output and the program goes on,
// and a crash takes the system's path. Otherwise errors that escape a handler or a callback
// (the unhandled-error hook) are printed to the debugger output and sent with the stack where
// they were caught; an unhandled structured exception is sent with the stack where it struck,
// and the program ends. Going away, it waits a moment for reports still on their way.
// Each report leaves from a short-lived child, `sender`: the program's own executable, by its
// full path, so that this process never loads the network stack for it.
class CrashReporting {
public:
    // Throws std::invalid_argument for a DSN that is neither blank nor valid.
    CrashReporting(std::string_view dsn, Path sender, double traceSampleRate = kTraceSampleRate);
    ~CrashReporting();
    CrashReporting(const CrashReporting&) = delete;
    CrashReporting& operator=(const CrashReporting&) = delete;

    bool enabled() const { return static_cast<bool>(_reporter); }

    struct Reporter;

private:
    std::unique_ptr<Reporter> _reporter;
};

// Crash reporting from a DSN (the built-in one) for as long as it is allowed: an organisation
// can turn it off, and on again, while the program runs. Off until allowed; a DSN that is not
// valid leaves it off, with a line in the debugger output.
class CrashReportingSwitch {
public:
    CrashReportingSwitch(std::string_view dsn, Path sender);

    // Starts or ends crash reporting; ending it waits a moment for reports on their way.
    void allow(bool allowed);
    bool enabled() const { return _reporting && _reporting->enabled(); }

private:
    std::string _dsn;
    Path _sender;
    bool _allowed = false;
    std::optional<CrashReporting> _reporting;
};

// Sends the error, with the stack it is captured from, when crash reporting is on; otherwise
// does nothing. Returns at once: the report travels on the thread pool.
void captureError(std::exception_ptr error);

// A timed operation for performance tracing. Whether it is traced is decided when it starts, at
// the trace sample rate, and only while crash reporting is on; finish() sends it then.
class PerformanceTransaction {
public:
    PerformanceTransaction(std::string name, std::string operation);

    // "ok", "not_found", "internal_error", … Once; later calls are ignored.
    void finish(std::string status);

private:
    std::optional<TransactionReport> _report;  // none when not traced
};

}  // namespace lumivo
