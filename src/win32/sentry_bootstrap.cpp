/*
 * Turns errors, crashes and timed operations into envelopes that a child process sends.
 * CrashReporting publishes its Reporter through activeReporter(), where the crash filter,
 * captureError() and PerformanceTransaction look it up; when there is none, they send nothing.
 * Errors and transactions travel as a Delivery on the thread pool, while a crash is sent on the
 * thread that runs the filter, under a shorter limit. The inFlight count ties the two ends
 * together: deliverLater() raises it, the pool callback lowers it, and the destructor waits on it.
 */
#include "win32/sentry_bootstrap.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <stdexcept>

#include "win32/crash_report_sender.h"
#include "win32/stack_capture.h"
#include "win32/unhandled_error.h"
#include "win32/wide_text.h"

#ifndef LUMIVO_SENTRY_DSN
#error "LUMIVO_SENTRY_DSN is the crash-reporting address; the build sets it (blank: off)"
#endif

namespace lumivo {

namespace {

using namespace std::chrono_literals;

// A report in the background may take this long; one sent while the program crashes, less.
constexpr auto kSendTimeLimit = 10s;
constexpr auto kCrashSendTimeLimit = 5s;
// How long the end of crash reporting waits for reports still under way.
constexpr auto kFlushTimeLimit = 3s;

// The C runtime's random device draws on the system's generator (RtlGenRandom), without
// loading BCrypt and what it pulls in.
class SystemRandom final : public RandomSource {
public:
    // Each draw gives 32 bits, so two of them fill the upper and lower halves.
    std::uint64_t next() override {
        std::random_device device;
        return (std::uint64_t{device()} << 32) | std::uint64_t{device()};
    }
};

void debugOutput(const std::string& line) {
    ::OutputDebugStringW(win32::widen(line + "\n").c_str());
}

// Does not own the reporter. The reference lets CrashReporting set the pointer and clear it again.
CrashReporting::Reporter*& activeReporter() {
    static CrashReporting::Reporter* active = nullptr;
    return active;
}

}  // namespace

struct CrashReporting::Reporter {
    SentryDsn dsn;
    Path sender;
    double traceSampleRate;
    SystemRandom random;
    // Shared with each Delivery, so a callback that finishes after the wait has run out can still
    // lower the count when the Reporter is gone.
    std::shared_ptr<std::atomic<int>> inFlight = std::make_shared<std::atomic<int>>(0);
    LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;

    void deliverLater(std::string envelope);
    void send(ErrorReport report, std::chrono::milliseconds timeLimit = {});
    void onUnhandledError(std::exception_ptr error);
    void waitForDeliveries() const;
};

namespace {

// Failures end in the debugger output, since neither the pool callback nor the crash filter has a
// caller that could handle them. Any status outside 200 to 299 counts as refused: 202 passes
// silently, 429 is printed.
void deliverNow(const SentryDsn& dsn, const Path& sender, const std::string& envelope,
                std::chrono::milliseconds timeLimit) {
    try {
        const int status = win32::sendEnvelopeFromChild(sender, dsn, envelope, timeLimit);
        if (status < 200 || status > 299) {
            debugOutput("Lumivo: crash report refused (" + std::to_string(status) + ")");
        }
    } catch (const std::exception& error) {
        debugOutput(std::string("Lumivo: crash report not sent: ") + error.what());
    }
}

// Everything a report in the background needs, so that it can outlive crash reporting.
struct Delivery {
    SentryDsn dsn;
    Path sender;
    std::string envelope;
    std::shared_ptr<std::atomic<int>> inFlight;
};

// Takes ownership of the Delivery that deliverLater() released. The count drops only after the
// attempt has ended, so waitForDeliveries() covers the whole send and not just its start.
void CALLBACK deliverOnPool(PTP_CALLBACK_INSTANCE, PVOID context) {
    const std::unique_ptr<Delivery> delivery(static_cast<Delivery*>(context));
    deliverNow(delivery->dsn, delivery->sender, delivery->envelope, kSendTimeLimit);
    --*delivery->inFlight;
}

std::string structuredExceptionName(DWORD code) {
    switch (code) {
        case EXCEPTION_ACCESS_VIOLATION:
            return "EXCEPTION_ACCESS_VIOLATION";
        case EXCEPTION_STACK_OVERFLOW:
            return "EXCEPTION_STACK_OVERFLOW";
        case EXCEPTION_ILLEGAL_INSTRUCTION:
            return "EXCEPTION_ILLEGAL_INSTRUCTION";
        case EXCEPTION_INT_DIVIDE_BY_ZERO:
            return "EXCEPTION_INT_DIVIDE_BY_ZERO";
        case EXCEPTION_IN_PAGE_ERROR:
            return "EXCEPTION_IN_PAGE_ERROR";
        // Other codes are written as "0x" and eight hex digits: ten characters and the terminator,
        // which fit the 16 bytes.
        default: {
            char text[16];
            std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(code));
            return text;
        }
    }
}

LONG WINAPI onCrash(EXCEPTION_POINTERS* pointers) {
    if (CrashReporting::Reporter* reporter = activeReporter()) {
        try {
            ErrorReport report;
            report.type = structuredExceptionName(pointers->ExceptionRecord->ExceptionCode);
            report.message = "Lumivo crashed: unhandled structured exception " + report.type;
            report.mechanism = "seh";
            report.handled = false;
            report.fatal = true;
            report.frames = win32::stackOf(*pointers->ContextRecord);
            debugOutput("Lumivo: " + report.message);
            // The time limit makes send() block here. The process ends once this filter returns,
            // so a delivery left to the pool might never run.
            reporter->send(std::move(report), kCrashSendTimeLimit);
        } catch (...) {
            // Crashing already: nothing more to do.
        }
    }
    // Ends the program without the system's crash dialog: the report has gone.
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

void CrashReporting::Reporter::deliverLater(std::string envelope) {
    auto delivery =
        std::make_unique<Delivery>(Delivery{dsn, sender, std::move(envelope), inFlight});
    // Counted before the submit, because the callback may run and lower the count before
    // TrySubmitThreadpoolCallback() even returns.
    ++*inFlight;
    if (!::TrySubmitThreadpoolCallback(deliverOnPool, delivery.get(), nullptr)) {
        // No callback will run, so the count is taken back here, and the unique_ptr, not yet
        // released, frees the Delivery.
        --*inFlight;
        debugOutput("Lumivo: crash report not sent (" + std::to_string(::GetLastError()) + ")");
        return;
    }
    (void)delivery.release();  // the pool's callback owns it now
}

// A time limit sends at once on this thread; none sends in the background.
void CrashReporting::Reporter::send(ErrorReport report, std::chrono::milliseconds timeLimit) {
    std::string envelope = errorEnvelope(report, std::chrono::system_clock::now(), random);
    if (timeLimit.count() > 0) {
        deliverNow(dsn, sender, envelope, timeLimit);
    } else {
        deliverLater(std::move(envelope));
    }
}

void CrashReporting::Reporter::onUnhandledError(std::exception_ptr error) {
    ErrorReport report = describeError(error);
    debugOutput("Lumivo: unhandled error: " + report.message);
    report.mechanism = "unhandled_error";
    report.handled = false;
    // The 1 leaves this function's own frame out of the report.
    report.frames = win32::captureStack(1);
    send(std::move(report));
}

// Looks every 10 ms until the count is zero or the time limit is over. Deliveries still running
// then go on with their own copies of the address, sender and envelope.
void CrashReporting::Reporter::waitForDeliveries() const {
    const auto deadline = std::chrono::steady_clock::now() + kFlushTimeLimit;
    while (*inFlight > 0 && std::chrono::steady_clock::now() < deadline) ::Sleep(10);
}

std::string_view builtInSentryDsn() { return LUMIVO_SENTRY_DSN; }

// A blank DSN leaves _reporter null and installs no hook, which is also what the destructor
// checks. An invalid one throws before anything global has changed.
CrashReporting::CrashReporting(std::string_view dsn, Path sender, double traceSampleRate) {
    std::optional<SentryDsn> parsed = parseSentryDsn(dsn);
    if (!parsed) return;
    _reporter = std::make_unique<Reporter>(
        Reporter{std::move(*parsed), std::move(sender), traceSampleRate, {}});
    // Set before the crash filter is installed, since onCrash() finds the reporter only through
    // this pointer. The Reporter lives on the heap, so the raw pointers to it hold until _reporter
    // is destroyed.
    activeReporter() = _reporter.get();
    Reporter* reporter = _reporter.get();
    win32::setUnhandledErrorHandler(
        [reporter](std::exception_ptr error) { reporter->onUnhandledError(error); });
    reporter->previousFilter = ::SetUnhandledExceptionFilter(onCrash);
}

// The hooks and the shared pointer go before the wait, so errors that come up meanwhile find no
// reporter and add no deliveries. The Reporter itself is freed after this body, when the member is
// destroyed.
CrashReporting::~CrashReporting() {
    if (!_reporter) return;
    ::SetUnhandledExceptionFilter(_reporter->previousFilter);
    win32::setUnhandledErrorHandler({});
    activeReporter() = nullptr;
    _reporter->waitForDeliveries();
}

CrashReportingSwitch::CrashReportingSwitch(std::string_view dsn, Path sender)
    : _dsn(dsn), _sender(std::move(sender)) {}

void CrashReportingSwitch::allow(bool allowed) {
    if (allowed == _allowed) return;
    // Recorded even if the start below fails: another allow(true) then returns early, and only
    // allow(false) followed by allow(true) tries again.
    _allowed = allowed;
    if (!allowed) {
        // Runs ~CrashReporting(), so this call can block for up to kFlushTimeLimit.
        _reporting.reset();
        return;
    }
    try {
        _reporting.emplace(_dsn, _sender);
    } catch (const std::exception& error) {
        debugOutput(std::string("Lumivo: crash reporting is off: ") + error.what());
    }
}

void captureError(std::exception_ptr error) {
    CrashReporting::Reporter* reporter = activeReporter();
    if (!reporter) return;
    ErrorReport report = describeError(error);
    report.mechanism = "captured";
    report.frames = win32::captureStack(1);
    // Without a time limit, send() hands the envelope to the pool and the caller goes on.
    reporter->send(std::move(report));
}

// An operation that is not sampled leaves _report empty, and finish() takes that as nothing to
// send. The end time is a placeholder until finish() sets it.
PerformanceTransaction::PerformanceTransaction(std::string name, std::string operation) {
    CrashReporting::Reporter* reporter = activeReporter();
    if (!reporter || !sampledAt(reporter->traceSampleRate, reporter->random)) return;
    const TimePoint now = std::chrono::system_clock::now();
    _report = TransactionReport{std::move(name), std::move(operation), {}, now, now};
}

void PerformanceTransaction::finish(std::string status) {
    if (!_report) return;
    TransactionReport report = std::move(*_report);
    // Emptied before the reporter is looked up, so a second call does nothing even when the first
    // found reporting off.
    _report.reset();
    // Looked up anew, because crash reporting may have ended since the operation started; the
    // transaction is then dropped.
    CrashReporting::Reporter* reporter = activeReporter();
    if (!reporter) return;
    report.status = std::move(status);
    report.end = std::chrono::system_clock::now();
    reporter->deliverLater(transactionEnvelope(report, reporter->random));
}

}  // namespace lumivo
